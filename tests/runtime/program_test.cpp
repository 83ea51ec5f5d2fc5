// How a program run ends: the exit status and the one line on stdout or stderr for each end.
#include <gtest/gtest.h>

#include <string>

#include "runtime/errors.hpp"
#include "runtime/program.hpp"

namespace {

struct Ended {
    int status;
    std::string out, err;
};

Ended end_of(const std::function<int(const rt::Clock&, rt::Screen&)>& run, const rt::ProgramEnd& end) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = rt::run_program("prog", run, end);
    std::string out = testing::internal::GetCapturedStdout();
    return {status, out, testing::internal::GetCapturedStderr()};
}

TEST(Program, EachEndSaysHowTheRunEnded) {
    const rt::ProgramEnd model{"Normal termination", false};
    const auto bad_input = [](const rt::Clock&, rt::Screen&) -> int {
        throw rt::InputError({40, "met.npt", 7, 9}, "expected a real number in columns 9-16, found \"x\"");
    };
    struct Case {
        const char* what;
        std::function<int(const rt::Clock&, rt::Screen&)> run;
        rt::ProgramEnd end;
        Ended want;
    };
    const Case cases[] = {
        {"normal end", [](const rt::Clock&, rt::Screen&) { return 0; }, model, {0, "Normal termination\n", ""}},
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

}  // namespace
