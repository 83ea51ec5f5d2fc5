// Findings: the eight message layouts as the checks use them, the counters, the normal end that
// keeps or deletes pre.err and pre.wrn, and the fatal exits that count an error.
#include <gtest/gtest.h>

#include <filesystem>

#include "pre_test_support.hpp"
#include "preprocessor/run/phases.hpp"
#include "preprocessor/state/card_error.hpp"
#include "preprocessor/state/findings.hpp"
#include "preprocessor/state/pre_state.hpp"
#include "runtime/errors.hpp"

namespace fs = std::filesystem;
using namespace pre_test;
using testing_support::read_lines;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

// A preprocessor state over a directory with a control file, its run files open.
struct Opened {
    TempDir dir;
    rt::FixedClock clock;
    rt::Screen screen;
    pre::PreState s{dir.path(), screen, clock};
    Opened() {
        write_file(dir / "y4_con.npt", "\n");
        pre::OPEN_RUN_FILES(s);
    }
    std::vector<std::string> shown() { return screen.window(6).lines(); }
};

TEST(Findings, EachLayoutWritesTheMessagesOfItsChecks) {
    Opened o;
    const pre::MessageLayouts& m = o.s.layouts;
    pre::report_error(o.s, m.A, {"Could not open graph.npt"});
    pre::report_error(o.s, m.REAL_INT, {"Channel slope [SLOPE=", 0.2f, "] > 0.1 for branch ", 2});
    pre::report_error(o.s, m.INT_REAL,
                      {"Timestep date [DLTD(", 1, ")=", 101.0f, "] < timestep date [DLTD(", 2, ")=", 100.5f, "]"});
    pre::report_error(o.s, m.REALS, {"Minimum timestep [DLTMIN=", 0.0f, "] <= 0.0"});
    pre::report_error(o.s, m.INTS,
                      {"Error in grid linkage - check [US], [DS], [UHS], [DHS], and/or [JBDN] for waterbody ", 1});
    pre::report_error(o.s, m.REALS_INT,
                      {"Ice initial thickness [ICEI=", 0.5f, "] < minimum ice thickness [ICEMIN=", 0.75f,
                       "] for waterbody ", 1});
    pre::report_error(o.s, m.REAL2_INTS, {"Layer thickness [H =", -1.5f, "] <= 0.0 m for layer ", 3, " in waterbody ", 1});
    pre::report_error(o.s, m.CELL_REAL,
                      {"Upstream boundary segment width [B(", 2, ",", 1, ")=", 12.5f, "] /= 0 for branch ", 1});
    // more items than one pass of the layout: the message goes on on a second line, counted once
    pre::report_error(o.s, m.INTS, {"a=", 1, " b=", 2, " c=", 3, " d=", 4, " e=", 5});
    o.s.units.close(pre::ERROR_UNIT);

    EXPECT_EQ(o.s.NERR, 9);
    EXPECT_FALSE(o.s.NO_ERRORS);
    EXPECT_TRUE(o.s.NO_WARNINGS);
    EXPECT_EQ(read_lines(o.dir / "pre.err"),
              (std::vector<std::string>{
                  "Could not open graph.npt",
                  "Channel slope [SLOPE=0.200] > 0.1 for branch 2",
                  "Timestep date [DLTD(1)=101.000] < timestep date [DLTD(2)=100.500]",
                  "Minimum timestep [DLTMIN=0.000] <= 0.0",
                  "Error in grid linkage - check [US], [DS], [UHS], [DHS], and/or [JBDN] for waterbody 1",
                  "Ice initial thickness [ICEI=0.500] < minimum ice thickness [ICEMIN=0.750] for waterbody 1",
                  "Layer thickness [H =-1.50] <= 0.0 m for layer 3 in waterbody 1",
                  "Upstream boundary segment width [B(2,1)=12.500] /= 0 for branch 1",
                  "a=1 b=2 c=3 d=4",
                  " e=5",
              }));
}

// The normal end: the flags decide which files stay and which count lines are shown; the closing
// line gives the same counts in one line.
TEST(Findings, FinishRunKeepsOnlyTheFilesOfCountedKinds) {
    struct Case {
        const char* name;
        int errors, warnings;
        std::vector<std::string> tail;  // the screen's last lines
        const char* closing;            // the closing line, written when no terminal shows the window
    };
    const Case cases[] = {
        {"nothing counted", 0, 0, {"", "Number of warnings = 0", "Number of errors   = 0", "", "Normal termination"},
         "Normal termination, no errors, no warnings"},
        {"three warnings", 0, 3,
         {"", "Number of warnings = 3 - see the file pre.wrn for more information", "Number of errors   = 0", "",
          "Normal termination"},
         "Normal termination, no errors, 3 warnings in pre.wrn"},
        {"one error", 1, 0,
         {"", "Number of warnings = 0", "Number of errors   = 1 - see the file pre.err for more information", "",
          "Normal termination"},
         "Normal termination, 1 error in pre.err, no warnings"},
        {"both kinds", 6, 1,
         {"", "Number of warnings = 1 - see the file pre.wrn for more information",
          "Number of errors   = 6 - see the file pre.err for more information", "", "Normal termination"},
         "Normal termination, 6 errors in pre.err, 1 warning in pre.wrn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened o;
        for (int k = 0; k < c.errors; ++k) pre::report_error(o.s, o.s.layouts.A, {"an error"});
        for (int k = 0; k < c.warnings; ++k) {
            pre::report_warning(o.s, o.s.layouts.A, {"a warning"});
            if (k == 0) {  // a warning of three lines counts once
                pre::write_warning_line(o.s, o.s.layouts.A, {"  its second line"});
                pre::write_warning_line(o.s, o.s.layouts.A, {"  its third line"});
            }
        }
        pre::FINISH_RUN(o.s);

        EXPECT_EQ(o.s.NWRN, c.warnings);
        EXPECT_EQ(fs::exists(o.dir / "pre.err"), c.errors > 0);
        EXPECT_EQ(fs::exists(o.dir / "pre.wrn"), c.warnings > 0);
        if (c.warnings > 0) {
            EXPECT_EQ(read_lines(o.dir / "pre.wrn").size(), static_cast<std::size_t>(c.warnings + 2));
        }
        EXPECT_TRUE(fs::exists(o.dir / "pre.opt"));
        const auto shown = o.shown();
        ASSERT_GE(shown.size(), c.tail.size());
        EXPECT_EQ(std::vector<std::string>(shown.end() - static_cast<long>(c.tail.size()), shown.end()), c.tail);
        EXPECT_EQ(o.screen.closing_line(), c.closing);
    }
}

// The fatal exits that count their error: the line in pre.err (and on the screen where it belongs),
// then the stop; nothing is deleted.
TEST(Findings, CountedFatalExitsWriteTheirLineAndStop) {
    struct Case {
        pre::FatalExit exit;
        int index;
        std::string line;
        bool on_screen;
    };
    const Case cases[] = {
        {pre::FatalExit::BathymetryFile, 1, "Could not open bth.npt" + std::string(65, ' '), true},
        {pre::FatalExit::GridLinkage, 2,
         "Error in grid linkage - check [US], [DS], [UHS], [DHS], and/or [JBDN] for waterbody 2", true},
        {pre::FatalExit::SurfaceBelowGrid, 7, "Initial water surface elevation below grid at segment 7", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Opened o;
        o.s.NWB = 2;
        o.s.BTHFN.allocate(2);
        o.s.BTHFN(1) = "bth.npt";
        const auto before = o.shown();
        EXPECT_THROW(pre::FATAL_STOP(o.s, c.exit, c.index), rt::Stop);
        o.s.units.close_all();
        EXPECT_EQ(o.s.NERR, 1);
        EXPECT_EQ(read_lines(o.dir / "pre.err"), std::vector<std::string>{c.line});
        EXPECT_TRUE(fs::exists(o.dir / "pre.wrn"));
        const auto after = o.shown();
        if (c.on_screen) {  // the window wraps a line longer than its width
            std::string added;
            for (std::size_t k = before.size(); k < after.size(); ++k) added += after[k];
            std::string trimmed = c.line;
            while (trimmed.back() == ' ') trimmed.pop_back();
            EXPECT_EQ(added, trimmed);
        } else {
            EXPECT_EQ(after, before);
        }
    }
}

}  // namespace
