// The common frame of both programs' main(): the arguments (none; --help and --version answered
// without running the case), the system clock, the screen (drawn only on a terminal), and the way
// a run ends: the run's status when it returns, the Stop's code at a fatal end, 2 for bad input,
// 3 for anything else. The message of an early end goes to stderr as one line; a run that returns
// says how it went in the screen's closing line, written to stdout, so that a log of a run
// without a terminal still shows how it ended.
#pragma once

#include <functional>
#include <ostream>

#include "runtime/clock.hpp"
#include "runtime/screen/screen.hpp"

namespace rt {

// The version both programs report.
inline constexpr const char* VERSION = "3.1";

// What a program says of itself for --help and --version.
struct ProgramInfo {
    const char* name;     // the executable's name, "tavrin-y4"
    const char* summary;  // one line: what the program is, for --version
    const char* help;     // the rest of --help: what it does, where it runs, what it writes, its exit statuses
};

// The exit status of a wrong argument.
inline constexpr int USAGE_STATUS = 2;

// Answers the arguments of a program that takes none. With none it returns -1: run the case.
// "--help" alone writes the usage line and the help to out and returns 0; "--version" alone the
// version to out and 0; anything else writes what was wrong and the usage to err and returns
// USAGE_STATUS.
int answer_arguments(int argc, const char* const* argv, const ProgramInfo& info, std::ostream& out,
                     std::ostream& err);

struct ProgramEnd {
    // Bad input is reported as "file:line:column: what was wrong"; with this set, the unit number
    // follows as " (unit N)".
    bool unit_in_input_errors = true;
};

int run_program(const char* program, const std::function<int(const Clock&, Screen&)>& run,
                const ProgramEnd& end = {});

// main() of a program: the arguments answered, then the run when there are none.
int program_main(int argc, const char* const* argv, const ProgramInfo& info,
                 const std::function<int(const Clock&, Screen&)>& run, const ProgramEnd& end = {});

}  // namespace rt
