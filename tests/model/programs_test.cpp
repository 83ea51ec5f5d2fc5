// The two programs as a shell or a batch job sees them: each executable run in a temporary copy
// of a case, with the exit status it ends with (0 normal end, 1 a fatal end, 2 bad input).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "support/test_support.hpp"
#include "tests/model/channel_cases.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

int exit_status(const char* program, const fs::path& dir, const std::string& environment = "") {
    const std::string command =
        "cd '" + dir.string() + "' && " + environment + " '" + program + "' >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Programs, ExitStatusTellsHowTheRunEnded) {
    const fs::path example = fs::path(TAVRIN_EXAMPLES) / "reservoir";
    const fs::path channel = fs::path(TAVRIN_FIXTURES) / "channel";
    struct Case {
        const char* what;
        const char* program;
        fs::path input;                              // empty: an empty directory
        std::function<void(const fs::path&)> edit;  // then applied to the copy
        int status;
        const char* kept;  // a file the end leaves behind, or null
        bool tells_stderr;  // an early end says why on stderr
    };
    const Case cases[] = {
        {"model, normal end", TAVRIN_MODEL_PROGRAM, example, {}, 0, "snp.opt", false},
        {"model, no control file", TAVRIN_MODEL_PROGRAM, {}, {}, 2, nullptr, true},
        {"model, fatal end: too few segments", TAVRIN_MODEL_PROGRAM, channel, channel_cases::draining_channel(9), 1,
         "y4.err", true},
        {"preprocessor, normal end", TAVRIN_PRE_PROGRAM, example, {}, 0, nullptr, false},
        // The preprocessor's message goes to its window, which is drawn only on a terminal.
        {"preprocessor, no control file", TAVRIN_PRE_PROGRAM, {}, {}, 1, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (!c.input.empty()) testing_support::copy_dir(c.input, dir.path());
        if (c.edit) c.edit(dir.path());
        EXPECT_EQ(exit_status(c.program, dir.path()), c.status)
            << testing_support::read_file(dir.path() / "stderr.txt");
        if (c.kept) {
            EXPECT_TRUE(fs::exists(dir.path() / c.kept)) << c.kept;
        }
        if (c.tells_stderr) {
            EXPECT_FALSE(testing_support::read_file(dir.path() / "stderr.txt").empty());
        }
    }
}

// A vector path the processor cannot take, or an unknown one, is told in y4.wrn (which the end
// keeps), and the run goes on on the widest path.
TEST(Programs, VectorPathCapTheProcessorCannotFollowWarnsInTheWarningFile) {
    const fs::path channel = fs::path(TAVRIN_FIXTURES) / "channel";
    TempDir dir;
    testing_support::copy_dir(channel, dir.path());
    EXPECT_EQ(exit_status(TAVRIN_MODEL_PROGRAM, dir.path(), "TAVRIN_Y4_SIMD=neon"), 0)
        << testing_support::read_file(dir.path() / "stderr.txt");
    ASSERT_TRUE(fs::exists(dir.path() / "y4.wrn"));
    EXPECT_NE(testing_support::read_file(dir.path() / "y4.wrn").find("TAVRIN_Y4_SIMD = neon is not one of sse2, avx, avx512"),
              std::string::npos);
}

}  // namespace
