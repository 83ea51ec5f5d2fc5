// The two programs as a shell or a batch job sees them: each executable run in a temporary copy
// of a case, with the exit status it ends with (0 normal end, 1 a fatal end, 2 bad input or an
// argument, 4 the preprocessor's errors), the last line it writes off a terminal, and the files
// it leaves.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model/simd/path.hpp"
#include "support/test_support.hpp"
#include "tests/model/basin_case.hpp"
#include "tests/model/channel_cases.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

struct Ran {
    int status;
    std::string out, err;
};

// Runs program with args in dir (and the environment assignments given), standard output and
// error to files outside it.
Ran run(const char* program, const fs::path& dir, const std::string& args = "", const std::string& environment = "") {
    TempDir logs;
    const std::string command = "cd '" + dir.string() + "' && " + environment + " '" + program + "' " + args + " >'" +
                                (logs / "stdout.txt").string() + "' 2>'" + (logs / "stderr.txt").string() + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testing_support::read_file(logs / "stdout.txt"),
            testing_support::read_file(logs / "stderr.txt")};
}

std::set<std::string> files_of(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// The met.npt record of day `day` with an air temperature that is not a number.
std::function<void(const fs::path&)> bad_met_record(const std::string& day) {
    return [=](const fs::path& dir) { channel_cases::replace_in(dir / "met.npt", " " + day + "  10.000", " " + day + "  1x.000"); };
}

// The closed basin with a step the stability limit rejects at the minimum step: one warning.
void one_warning(const fs::path& dir) {
    basin::set_ax(dir, "100.0");
    basin::set_card(dir, "DLT CON", "               1  3000.0");
}

TEST(Programs, ExitStatusAndLastLineTellHowTheRunEnded) {
    const fs::path example = fs::path(TAVRIN_EXAMPLES) / "reservoir";
    const fs::path channel = fs::path(TAVRIN_FIXTURES) / "channel";
    struct Case {
        const char* what;
        const char* program;
        fs::path input;                              // empty: an empty directory
        std::function<void(const fs::path&)> edit;  // then applied to the copy
        int status;
        const char* out;  // standard output, whole
        const char* err;  // the start of standard error ("" when it must be empty)
        std::vector<const char*> kept, absent;  // files the end leaves behind, and does not
    };
    const Case cases[] = {
        {"model, normal end", TAVRIN_MODEL_PROGRAM, example, {}, 0, "Normal termination\n", "",
         {"snp.opt", "viewer_2.png", "viewer_4.png"}, {"y4.wrn", "y4.err"}},
        {"model, normal end with a warning", TAVRIN_MODEL_PROGRAM, basin::fixture(), one_warning, 0,
         "Normal termination, 1 warning in y4.wrn\n", "", {"y4.wrn"}, {"y4.err"}},
        {"model, no control file", TAVRIN_MODEL_PROGRAM, {}, {}, 2, "", "y4_con.npt:", {}, {"y4.wrn", "y4.err"}},
        {"model, bad input once the message files are open", TAVRIN_MODEL_PROGRAM, basin::fixture(),
         bad_met_record("100.000"), 2, "", "met.npt:4:9: expected a real number", {}, {"y4.wrn", "y4.err"}},
        {"model, bad input after a warning", TAVRIN_MODEL_PROGRAM, basin::fixture(),
         [](const fs::path& dir) {
             // an orientation beyond a turn is warned before the input files are read
             channel_cases::replace_in(dir / "bth.npt", "radians\n\n     1.6", "radians\n\n -1.0E30");
             bad_met_record("101.000")(dir);
         },
         2, "", "met.npt:8:9: expected a real number", {"y4.wrn"}, {"y4.err"}},
        {"model, fatal end: too few segments", TAVRIN_MODEL_PROGRAM, channel, channel_cases::draining_channel(9), 1, "",
         "Abnormal termination", {"y4.err"}, {}},
        {"preprocessor, normal end", TAVRIN_PRE_PROGRAM, example, {}, 0, "Normal termination, no errors, no warnings\n",
         "", {"pre.opt"}, {"pre.err", "pre.wrn"}},
        {"preprocessor, an error", TAVRIN_PRE_PROGRAM, example,
         [](const fs::path& dir) { basin::set_card(dir, "DLT CON", "               1     0.0"); }, 4,
         "Normal termination, 1 error in pre.err, no warnings\n", "", {"pre.err", "pre.opt"}, {"pre.wrn"}},
        {"preprocessor, no control file", TAVRIN_PRE_PROGRAM, {}, {}, 1, "", "tavrin-y4-pre: ", {}, {"pre.opt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (!c.input.empty()) testing_support::copy_dir(c.input, dir.path());
        if (c.edit) c.edit(dir.path());
        const Ran r = run(c.program, dir.path());
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        if (*c.err == '\0') {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(r.err.substr(0, std::string(c.err).size()), c.err) << r.err;
        }
        for (const char* name : c.kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
        for (const char* name : c.absent) EXPECT_FALSE(fs::exists(dir / name)) << name;
    }
}

// Both programs take no arguments: --help and --version are answered on standard output, any
// other argument is refused on standard error with exit status 2, and none of them runs the case
// (the run directory is left as it was).
TEST(Programs, ArgumentsAreAnsweredWithoutRunningTheCase) {
    const fs::path example = fs::path(TAVRIN_EXAMPLES) / "reservoir";
    struct Case {
        const char* program;
        const char* name;
        const char* args;
        int status;
        const char* out;  // the start of standard output
        const char* err;  // the start of standard error
    };
    const Case cases[] = {
        {TAVRIN_MODEL_PROGRAM, "tavrin-y4", "--help", 0, "Usage: tavrin-y4 [--help | --version]\n\nRuns a TAVRIN-Y4", ""},
        {TAVRIN_MODEL_PROGRAM, "tavrin-y4", "--version", 0, "tavrin-y4: the TAVRIN-Y4 model, version 3.1\n", ""},
        {TAVRIN_MODEL_PROGRAM, "tavrin-y4", "y4_con.npt", 2, "", "tavrin-y4: unknown argument \"y4_con.npt\"\n"},
        {TAVRIN_PRE_PROGRAM, "tavrin-y4-pre", "--help", 0, "Usage: tavrin-y4-pre [--help | --version]\n\nChecks", ""},
        {TAVRIN_PRE_PROGRAM, "tavrin-y4-pre", "--version", 0,
         "tavrin-y4-pre: the TAVRIN-Y4 preprocessor, version 3.1\n", ""},
        {TAVRIN_PRE_PROGRAM, "tavrin-y4-pre", "--help --version", 2, "", "tavrin-y4-pre: takes no arguments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.args);
        TempDir dir;
        testing_support::copy_dir(example, dir.path());
        const auto before = files_of(dir.path());
        const Ran r = run(c.program, dir.path(), c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out.substr(0, std::string(c.out).size()), c.out) << r.out;
        EXPECT_EQ(r.err.substr(0, std::string(c.err).size()), c.err) << r.err;
        if (c.status == 0) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(r.out, "");
            EXPECT_NE(r.err.find("Usage: " + std::string(c.name) + " [--help | --version]\n"), std::string::npos);
        }
        if (std::string(c.args) == "--help") {
            // What it does, where it runs, what it writes and its exit statuses.
            for (const char* part : {"y4_con.npt", "Exit status:", "  0  ", "  2  "})
                EXPECT_NE(r.out.find(part), std::string::npos) << part;
        }
        EXPECT_EQ(files_of(dir.path()), before);
    }
}

// A vector path the processor cannot take, or an unknown one, is told in y4.wrn (which the end
// keeps), and the run goes on on the widest path.
TEST(Programs, VectorPathCapTheProcessorCannotFollowWarnsInTheWarningFile) {
    const fs::path channel = fs::path(TAVRIN_FIXTURES) / "channel";
    TempDir dir;
    testing_support::copy_dir(channel, dir.path());
    const Ran r = run(TAVRIN_MODEL_PROGRAM, dir.path(), "", "TAVRIN_Y4_SIMD=neon");
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(fs::exists(dir.path() / "y4.wrn"));
    EXPECT_NE(testing_support::read_file(dir.path() / "y4.wrn").find("TAVRIN_Y4_SIMD = neon is not one of sse2, avx, avx512"),
              std::string::npos);
}

// A wind-driven basin with an internal weir (in no example or fixture) ends with the same
// outputs on every vector path the processor has: the face kernel of a weir's columns, written
// once for every width, gives each face the same bits four faces at a time (flows of both
// directions among them, so a set per face), two at a time and alone.
TEST(Programs, InternalWeirEndsTheSameOnEveryVectorPath) {
    const fs::path basin = fs::path(TAVRIN_FIXTURES) / "wind_basin";
    std::vector<std::string> paths{"sse2"};
    if (y4::simd::widest_path() >= y4::simd::Path::avx) paths.push_back("avx");
    if (y4::simd::widest_path() >= y4::simd::Path::avx512) paths.push_back("avx512");
    if (paths.size() == 1) GTEST_SKIP() << "one vector path only";
    // The run's files, less the lines that tell the wall clock.
    auto outputs = [&](const std::string& path) {
        TempDir dir;
        testing_support::copy_dir(basin, dir.path());
        // One weir at segment 6 over layers 2..7 (KTWR - 1 .. KBWR): NIW 1 and the data lines of
        // its three cards, each the blank line after the card's header; snapshots every 0.02
        // days and a restart file at day 100.05.
        const fs::path con = dir.path() / "y4_con.npt";
        std::string text = testing_support::read_file(con);
        auto put = [&](const std::string& after, const std::string& from, const std::string& to) {
            const auto at = text.find(after);
            EXPECT_NE(at, std::string::npos) << after;
            const auto p = text.find(from, at);
            EXPECT_NE(p, std::string::npos) << after;
            if (at != std::string::npos && p != std::string::npos) text.replace(p, from.size(), to);
        };
        put("IN/OUTFL", "\n               0       0       0", "\n               0       0       1");
        put("WEIR SEG", "IWR\n\n", "IWR\n               6\n");
        put("WEIR TOP", "KTWR\n\n", "KTWR\n               3\n");
        put("WEIR BOT", "KBWR\n\n", "KBWR\n               7\n");
        put("SNP PRIN", "WB 1         OFF", "WB 1          ON");
        put("SNP FREQ", "WB 1         1.0", "WB 1        0.02");
        put("RESTART ", "             OFF", "              ON");
        put("RSO DATE", "           100.0", "          100.05");
        testing_support::write_file(con, text);
        const Ran r = run(TAVRIN_MODEL_PROGRAM, dir.path(), "", "TAVRIN_Y4_SIMD=" + path);
        EXPECT_EQ(r.status, 0) << path << ": " << r.err;
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            std::string kept, line;
            std::istringstream in(testing_support::read_file(e.path()));
            while (std::getline(in, line))
                if (line.find("Model run at") == std::string::npos && line.find("Normal termination at") == std::string::npos &&
                    line.find("Total cpu runtime") == std::string::npos)
                    kept += line + "\n";
            files[e.path().filename().string()] = kept;
        }
        return files;
    };
    const auto widest = outputs(paths.back());
    ASSERT_TRUE(widest.count("snp.opt") && widest.count("rso100.opt"));
    for (std::size_t p = 0; p + 1 < paths.size(); ++p) {
        const auto narrower = outputs(paths[p]);
        ASSERT_EQ(narrower.size(), widest.size()) << paths[p];
        for (const auto& [name, text] : widest) EXPECT_TRUE(narrower.at(name) == text) << paths[p] << ": " << name;
    }
}

}  // namespace
