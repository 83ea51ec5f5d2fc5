// Whole runs: the example and the closed basin to their normal end, the life of y4.wrn and
// y4.err, and the runtime statistics in the snapshot file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/driver/run.hpp"
#include "model/driver/time_loop.hpp"
#include "model/state/state.hpp"
#include "support/test_support.hpp"
#include "tests/model/basin_case.hpp"

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

int run(const TempDir& dir, const rt::Clock& clock = rt::FixedClock()) {
    rt::Screen screen;
    return y4::run_model(dir.path(), clock, screen);
}

TEST(Run, ExampleRunsToItsNormalEnd) {
    TempDir dir;
    testing_support::copy_dir(fs::path(TAVRIN_EXAMPLES) / "reservoir", dir.path());
    ASSERT_EQ(run(dir), 0);
    EXPECT_FALSE(fs::exists(dir / "y4.err"));
    if (fs::exists(dir / "y4.wrn")) {
        EXPECT_FALSE(testing_support::read_file(dir / "y4.wrn").empty());
    }
}

// What a user looks at after running the example: the normal end in the snapshot, every output
// file the control file asks for, no warning or error file, and every branch's volume balance
// closed at the last step.
TEST(Run, ExampleGivesTheOutputsAUserLooksFor) {
    TempDir dir;
    testing_support::copy_dir(fs::path(TAVRIN_EXAMPLES) / "reservoir", dir.path());
    struct LastStep : y4::LoopObserver {
        std::vector<double> stored, booked;  // VOLSBR and VOLTBR of every branch
        void step_ends(const y4::State& s) override {
            stored.assign(s.VOLSBR.data(), s.VOLSBR.data() + s.VOLSBR.size());
            booked.assign(s.VOLTBR.data(), s.VOLTBR.data() + s.VOLTBR.size());
        }
    } last;
    rt::Screen screen;
    ASSERT_EQ(y4::run_model(dir.path(), rt::FixedClock(), screen, &last), 0);

    for (const char* name : {"snp.opt", "tsr_1.opt", "tsr_2.opt", "spr.opt"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(dir / name));
        EXPECT_GT(testing_support::read_lines(dir / name).size(), 2u);
    }
    EXPECT_NE(testing_support::read_file(dir / "snp.opt").find("Normal termination at "), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "y4.err"));
    EXPECT_FALSE(fs::exists(dir / "y4.wrn"));
    ASSERT_FALSE(last.stored.empty());
    for (std::size_t jb = 0; jb < last.stored.size(); ++jb) {
        EXPECT_NE(last.stored[jb], 0.0) << "branch " << jb + 1;  // water did move
        EXPECT_NEAR(last.stored[jb], last.booked[jb], 1e-3 * std::fabs(last.stored[jb])) << "branch " << jb + 1;
    }
}

// Two models run one after the other in one process, with another case between them, write the
// same files byte for byte: nothing of a run outlives it.
TEST(Run, TwoRunsInOneProcessWriteIdenticalOutputs) {
    const fs::path example = fs::path(TAVRIN_EXAMPLES) / "reservoir";
    TempDir first, between, second;
    testing_support::copy_dir(example, first.path());
    testing_support::copy_dir(fs::path(TAVRIN_FIXTURES) / "wind_basin", between.path());
    testing_support::copy_dir(example, second.path());
    ASSERT_EQ(run(first), 0);
    ASSERT_EQ(run(between), 0);
    ASSERT_EQ(run(second), 0);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(first.path())) {
        const fs::path name = entry.path().filename();
        SCOPED_TRACE(name.string());
        ASSERT_TRUE(fs::exists(second / name));
        EXPECT_EQ(testing_support::read_file(first / name), testing_support::read_file(second / name));
        ++files;
    }
    int second_files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(second.path())) ++second_files;
    EXPECT_EQ(second_files, files);
}

// y4.err is always deleted at the normal end; y4.wrn is kept only when a warning was written.
TEST(Run, WarningFileIsKeptOnlyWhenAWarningWasWritten) {
    struct Case {
        const char* what;
        const char* ax;
        const char* dltmin;  // the DLT CON card
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"no warning", "1.0", "               1     1.0", {}},
        {"a rejected step repeated at the minimum step",
         "100.0",
         "               1  3000.0",
         {"Computational warning at Julian day = 100.000", " timestep = 2205.000 sec"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        testing_support::copy_dir(basin::fixture(), dir.path());
        basin::set_ax(dir.path(), c.ax);
        basin::set_card(dir.path(), "DLT CON", c.dltmin);
        ASSERT_EQ(run(dir), 0);
        EXPECT_FALSE(fs::exists(dir / "y4.err"));
        ASSERT_EQ(fs::exists(dir / "y4.wrn"), !c.warnings.empty());
        if (!c.warnings.empty()) {
            const auto wrn = testing_support::read_lines(dir / "y4.wrn");
            ASSERT_GE(wrn.size(), 2u);
            EXPECT_EQ(wrn[0], c.warnings[0]);
            EXPECT_EQ(wrn[1].substr(0, 12), c.warnings[1].substr(0, 12)) << wrn[1];
            EXPECT_EQ(wrn[1].substr(wrn[1].size() - 4), " sec");
        }
    }
}

TEST(Run, NormalEndWritesTheRuntimeStatisticsToTheSnapshotFile) {
    TempDir dir;
    testing_support::copy_dir(basin::fixture(), dir.path());
    basin::set_card(dir.path(), "SNP PRIN", "WB 1          ON       1       3");
    basin::set_ax(dir.path(), "100.0");  // one rejected step
    const rt::FixedClock clock("20260315", "093015.500", 0.0);
    ASSERT_EQ(run(dir, clock), 0);

    const auto lines = testing_support::read_lines(dir / "snp.opt");
    ASSERT_GE(lines.size(), 16u);
    const std::vector<std::string> tail(lines.end() - 16, lines.end());
    const std::vector<std::string> want = {
        "",
        "Normal termination at 09:30:15 on 03/15/26",
        "",
        "Runtime statistics",
        "  Grid                 = 8 x 10",
        "  Maximum active cells = 29",
        "  Minimum active cells = 29",
        "  Segment lengths, m   = 700.0-1500.0",
        "  Layer heights, m     = 1.0-1.0",
        "  Timestep",
        "    Total iterations   = 80",
        "    # of violations    = 1",
        "    % violations       = 1.25",  // a real percentage, not an integer division
        "    Average timestep   = 2160 sec",
        "  Simulation time      = 2 days 0.00 hours",
        "  Total cpu runtime    = 0.00 min",
    };
    EXPECT_EQ(tail, want);
}

}  // namespace
