// The common frame of both programs' main(): the system clock, the screen (drawn only on a
// terminal), and the way a run ends: 0 at the normal end, the Stop's code at a fatal end, 2 for
// bad input, 3 for anything else. The message of an early end goes to stderr as one line; the
// normal end, when the program gives a line for it, says so on stdout, so that a log of a run
// without a terminal still shows how it ended.
#pragma once

#include <functional>

#include "runtime/clock.hpp"
#include "runtime/screen/screen.hpp"

namespace rt {

struct ProgramEnd {
    const char* normal_line = nullptr;  // written to stdout at the normal end; none when null
    // Bad input is reported as "file:line:column: what was wrong"; with this set, the unit number
    // follows as " (unit N)".
    bool unit_in_input_errors = true;
};

int run_program(const char* program, const std::function<int(const Clock&, Screen&)>& run,
                const ProgramEnd& end = {});

}  // namespace rt
