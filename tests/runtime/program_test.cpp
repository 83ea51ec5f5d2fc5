// How a program run ends: the exit status and the one line on stdout or stderr for each end; and
// the arguments, which both programs answer without running the case.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "runtime/errors.hpp"
#include "runtime/program.hpp"

namespace {

// What a caller can observe of a finished run: the exit status and the full text of both streams.
struct Ended {
    int status;
    std::string out, err;
};

// Runs the callable through run_program with both streams captured. The captures are ended only
// after it returns, so run_program has to turn every exception used here into a status rather than
// let it out.
Ended end_of(const std::function<int(const rt::Clock&, rt::Screen&)>& run, const rt::ProgramEnd& end) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = rt::run_program("prog", run, end);
    std::string out = testing::internal::GetCapturedStdout();
    return {status, out, testing::internal::GetCapturedStderr()};
}

TEST(Program, EachEndSaysHowTheRunEnded) {
    // With false the report of bad input leaves out the unit; with a default ProgramEnd the same
    // error ends in " (unit 40)". The two bad input cases differ only in this.
    const rt::ProgramEnd model{false};
    // The return type has to be written out: a body that only throws would be deduced as void,
    // which does not fit a std::function returning int.
    const auto bad_input = [](const rt::Clock&, rt::Screen&) -> int {
        throw rt::InputError({40, "met.npt", 7, 9}, "expected a real number in columns 9-16, found \"x\"");
    };
    // Builds a run that leaves its closing line with the screen and returns the given status. The
    // inner lambda captures by copy because it is called after closing has returned; the pointer
    // stays good since it refers to a string literal.
    const auto closing = [](int status, const char* line) {
        return [=](const rt::Clock&, rt::Screen& screen) {
            screen.set_closing_line(line);
            return status;
        };
    };
    struct Case {
        const char* what;
        std::function<int(const rt::Clock&, rt::Screen&)> run;
        rt::ProgramEnd end;
        Ended want;
    };
    // A run that returns keeps its own status, as the 4 shows, and its closing line goes to stdout
    // with a line end added. Of the exceptions, InputError gives 2, Stop gives 1 and any other
    // standard exception here gives 3 with the program's name in front. Failures leave stdout
    // empty.
    const Case cases[] = {
        {"normal end", closing(0, "Normal termination, 3 warnings in y4.wrn"), model,
         {0, "Normal termination, 3 warnings in y4.wrn\n", ""}},
        {"normal end with a status", closing(4, "Normal termination, 6 errors in pre.err, no warnings"), {},
         {4, "Normal termination, 6 errors in pre.err, no warnings\n", ""}},
        {"normal end, no line", [](const rt::Clock&, rt::Screen&) { return 0; }, {}, {0, "", ""}},
        {"bad input, the model", bad_input, model,
         {2, "", "met.npt:7:9: expected a real number in columns 9-16, found \"x\"\n"}},
        {"bad input, with the unit", bad_input, {},
         {2, "", "met.npt:7:9: expected a real number in columns 9-16, found \"x\" (unit 40)\n"}},
        {"fatal end", [](const rt::Clock&, rt::Screen&) -> int { throw rt::Stop("Abnormal termination"); }, model,
         {1, "", "Abnormal termination\n"}},
        {"other failure", [](const rt::Clock&, rt::Screen&) -> int { throw std::runtime_error("disk full"); }, model,
         {3, "", "prog: disk full\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ended got = end_of(c.run, c.end);
        EXPECT_EQ(got.status, c.want.status);
        EXPECT_EQ(got.out, c.want.out);
        EXPECT_EQ(got.err, c.want.err);
    }
}

// No argument runs the case (-1); --help and --version alone are answered on stdout with 0;
// anything else is refused on stderr with the usage and status 2.
TEST(Program, ArgumentsAreAnsweredWithoutRunningTheCase) {
    const rt::ProgramInfo info{"prog", "the test program", "Does nothing.\n"};
    const std::string usage = "Usage: prog [--help | --version]\n";
    const std::string refused_tail =
        usage + "Run it with no arguments in the directory that holds y4_con.npt; prog --help says more.\n";
    struct Case {
        std::vector<const char*> args;
        int status;
        std::string out, err;
    };
    // A status of -1 tells the caller to go on and run the case. Two arguments are refused even
    // though each would be answered alone, and an empty string still counts as an argument.
    const Case cases[] = {
        {{}, -1, "", ""},
        {{"--help"}, 0, usage + "\nDoes nothing.\n", ""},
        {{"--version"}, 0, "prog: the test program, version 3.1\n", ""},
        {{"-h"}, 2, "", "prog: unknown argument \"-h\"\n" + refused_tail},
        {{"run"}, 2, "", "prog: unknown argument \"run\"\n" + refused_tail},
        {{""}, 2, "", "prog: unknown argument \"\"\n" + refused_tail},
        {{"--help", "--version"}, 2, "", "prog: takes no arguments (2 given)\n" + refused_tail},
    };
    for (const Case& c : cases) {
        // The program's name takes the first place as in main, so two arguments make argc 3 and
        // are reported as "2 given". No null pointer follows the last entry, so the callee must go
        // by argc.
        std::vector<const char*> argv{"prog"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(argv.size() > 1 ? argv[1] : "(none)");
        // The answers go to the streams passed in, so no capture of stdout is needed here.
        std::ostringstream out, err;
        EXPECT_EQ(rt::answer_arguments(static_cast<int>(argv.size()), argv.data(), info, out, err), c.status);
        EXPECT_EQ(out.str(), c.out);
        EXPECT_EQ(err.str(), c.err);
    }
}

}  // namespace
