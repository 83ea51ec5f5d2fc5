// The bathymetry files and graph.npt: the values read, a malformed block ending in the card error
// on the bathymetry file, a missing graph.npt that the run survives, and the faults left to the
// input library.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "pre_test_support.hpp"
#include "preprocessor/reading/bathymetry_graph.hpp"
#include "preprocessor/state/pre_state.hpp"
#include "runtime/errors.hpp"

namespace fs = std::filesystem;
using namespace pre_test;
using testing_support::read_file;
using testing_support::read_lines;
using testing_support::TempDir;
using testing_support::write_file;
using Lines = std::vector<std::string>;

namespace {

// A state that has read the control file of dir, with pre.err open as in a run.
struct ReadState {
    rt::FixedClock clock;
    rt::Screen screen;
    pre::PreState s;
    explicit ReadState(const TempDir& dir) : s(dir.path(), screen, clock) {
        screen.open(pre::SCREEN_UNIT, "preprocessor");
        s.units.open(pre::ERROR_UNIT, "pre.err", rt::Status::Replace);
        read_control_file(s);
    }
    Lines shown() { return screen.has(6) ? screen.window(6).lines() : Lines{}; }
};

void copy_fixture_dir(const std::string& sub, const TempDir& dir) {
    testing_support::copy_dir(fs::path(TAVRIN_FIXTURES) / "pre" / sub, dir.path());
}

TEST(BathymetryAndGraph, FixtureFilesAreReadIntoTheirArrays) {
    TempDir dir;
    write_fixture_case(dir, fixture_lines());
    ReadState r(dir);
    pre::READ_BATHYMETRY_BLOCKS(r.s);
    pre::READ_GRAPH_NAMES(r.s);
    const pre::PreState& s = r.s;

    // segments 1 to 12 (branches 2-6 and 9-11 with a boundary segment on each side), 10 layers
    EXPECT_FLOAT_EQ(s.DLX(1), 1000.0f);
    EXPECT_FLOAT_EQ(s.DLX(12), 1000.0f);  // on the block's second line
    EXPECT_FLOAT_EQ(s.ELWS(12), 107.5f);
    EXPECT_FLOAT_EQ(s.PHI0(7), 1.571f);
    EXPECT_FLOAT_EQ(s.FRIC(12), 70.0f);
    EXPECT_FLOAT_EQ(s.H(10, 1), 1.0f);
    EXPECT_FLOAT_EQ(s.B(1, 2), 0.0f);
    EXPECT_FLOAT_EQ(s.B(2, 2), 54.0f);
    EXPECT_FLOAT_EQ(s.B(9, 11), 35.0f);
    EXPECT_FLOAT_EQ(s.B(2, 8), 0.0f);
    EXPECT_EQ(s.CON, 22);
    EXPECT_FALSE(s.units.is_open(22));

    EXPECT_EQ(s.CNAMEL(1).trimmed(), "Total dissolved solids, g/m^3");
    EXPECT_EQ(s.CNAME2(1).trimmed(), "Total dissolved solids");
    EXPECT_TRUE(s.CNAME2(2).blank());  // "Generic constituent" holds no comma
    EXPECT_FLOAT_EQ(s.CMULT(4), 1000.0f);
    EXPECT_FLOAT_EQ(s.CMULT(18), 1.0f);
    EXPECT_EQ(s.HNAME(15).trimmed(), "Gravity term, m^3/s");
    EXPECT_EQ(s.HUNIT(2), "(F10.3)");
    EXPECT_EQ(s.CDNAMEL(23).trimmed(), "Carbonate, g/m^3");
    EXPECT_FLOAT_EQ(s.CDMULT(9), 1000.0f);
    EXPECT_FALSE(s.units.is_open(s.NUNIT));
    EXPECT_EQ(s.NERR, 0);

    const Lines headings{" Bathymetry file",          "   segment lengths",         "   water surface elevations",
                         "   segment orientation",    "   segment bottom friction", "   layer thickness",
                         "   segment widths"};
    const Lines shown = r.shown();
    ASSERT_GE(shown.size(), headings.size());
    EXPECT_EQ(Lines(shown.end() - static_cast<long>(headings.size()), shown.end()), headings);
}

// Two waterbodies: each file on its own unit (22, then 25), each over its own segment range.
TEST(BathymetryAndGraph, EachWaterbodyReadsItsOwnFileOverItsSegments) {
    TempDir dir;
    copy_fixture_dir("duplicates", dir);
    ReadState r(dir);
    // tell the two files apart
    std::string second = read_file(dir / "bth_wb2.npt");
    second.replace(second.find("  1000.0"), 8, "   500.0");
    write_file(dir / "bth_wb2.npt", second);
    pre::READ_BATHYMETRY_BLOCKS(r.s);
    const pre::PreState& s = r.s;
    EXPECT_FLOAT_EQ(s.DLX(5), 1000.0f);
    EXPECT_FLOAT_EQ(s.DLX(6), 500.0f);
    EXPECT_FLOAT_EQ(s.DLX(7), 1000.0f);
    EXPECT_FLOAT_EQ(s.H(6, 2), 1.0f);
    EXPECT_FLOAT_EQ(s.B(2, 7), 30.0f);
    EXPECT_FLOAT_EQ(s.B(5, 10), 0.0f);
    EXPECT_EQ(s.CON, 25);
    const Lines shown = r.shown();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "   segment widths"), 2);
}

// A width typed with a letter: the card error echoes the bathymetry file's five lines ending with
// the faulty one, and names the label line of its block.
TEST(BathymetryAndGraph, MalformedBlockEndsInTheCardErrorOnTheBathymetryFile) {
    TempDir dir;
    write_fixture_case(dir, fixture_lines());
    const Lines bth = read_lines(fixture_path("malformed_bth/bth.npt"));
    write_file(dir / "bth.npt", join(bth));
    const int fault = line_of(bth, "     0.0    56.0    5l.0");
    ASSERT_GT(fault, 5);

    RunResult r = run_in(dir);

    EXPECT_NE(r.status, 0);
    Lines expected{"Either illegal value or incorrect card somewhere in the following cards"};
    for (int k = fault - 4; k <= fault; ++k) expected.push_back(pad70(bth[k - 1]));
    expected.insert(expected.end(), {"", "Last value of card header was B SEG 4 ", ""});
    EXPECT_EQ(read_lines(dir / "pre.err"), expected);
    EXPECT_EQ(read_file(dir / "pre.wrn"), "");
    ASSERT_FALSE(r.screen.empty());
    EXPECT_EQ(r.screen.back(), "Last value of card header was B SEG 4");
    EXPECT_EQ(std::count(r.screen.begin(), r.screen.end(), "Normal termination"), 0);
}

TEST(BathymetryAndGraph, MissingBathymetryFileIsCountedAndStops) {
    TempDir dir;
    write_fixture_case(dir, fixture_lines());
    fs::remove(dir / "bth.npt");
    RunResult r = run_in(dir);
    EXPECT_NE(r.status, 0);
    const std::string line = "Could not open " + pre::N72("bth.npt").str();
    EXPECT_EQ(read_file(dir / "pre.err"), line + "\n");
    ASSERT_FALSE(r.screen.empty());
    EXPECT_EQ(r.screen.back(), line.substr(0, line.find_last_not_of(' ') + 1));
}

// Without graph.npt the run counts one error and goes on to its normal end.
TEST(BathymetryAndGraph, MissingGraphFileIsOneErrorAndTheRunGoesOn) {
    TempDir dir;
    write_fixture_case(dir, fixture_lines());
    fs::remove(dir / "graph.npt");
    RunResult r = run_in(dir);
    EXPECT_EQ(r.status, pre::FINDINGS_STATUS);  // errors counted
    EXPECT_EQ(read_file(dir / "pre.err"), "Could not open graph.npt\n");
    EXPECT_NE(std::find(r.screen.begin(), r.screen.end(), "Could not open graph.npt"), r.screen.end());
    ASSERT_GE(r.screen.size(), 3u);
    EXPECT_EQ(r.screen[r.screen.size() - 3], "Number of errors   = 1 - see the file pre.err for more information");
    EXPECT_EQ(r.screen.back(), "Normal termination");
}

// The multiplier field starts in column 47: a character in column 46, where the model's field
// begins, is lost.
TEST(BathymetryAndGraph, MultiplierIsReadFromColumns47To54) {
    TempDir dir;
    write_fixture_case(dir, fixture_lines());
    Lines graph = read_lines(dir / "graph.npt");
    graph[3] = std::string("Total dissolved solids, g/m^3").append(16, ' ') + "12345.67     0.0    10.0     OFF";
    write_file(dir / "graph.npt", join(graph));
    ReadState r(dir);
    pre::READ_GRAPH_NAMES(r.s);
    EXPECT_FLOAT_EQ(r.s.CMULT(1), 2345.67f);
}

// Faults the preprocessor does not catch itself: the input library's error names the file.
TEST(BathymetryAndGraph, FaultsLeftToTheInputLibraryNameTheFile) {
    struct Case {
        const char* name;
        const char* file;  // the file whose fault is reported
        std::function<void(const TempDir&)> edit;
        bool bathymetry;  // the fault is met by the bathymetry reader (else by the graph reader)
    };
    const auto cut = [](const char* file, int keep) {
        return [=](const TempDir& dir) {
            Lines l = read_lines(dir / file);
            l.resize(keep);
            write_file(dir / file, join(l));
        };
    };
    const Case cases[] = {
        {"bathymetry file ending inside the widths", "bth.npt", cut("bth.npt", 40), true},
        {"graph.npt ending inside the derived constituents", "graph.npt", cut("graph.npt", 50), false},
        {"letters in a multiplier of graph.npt", "graph.npt",
         [](const TempDir& dir) {
             Lines l = read_lines(dir / "graph.npt");
             l[5].replace(50, 3, "l.0");
             write_file(dir / "graph.npt", join(l));
         },
         false},
        {"a branch segment range that leaves the grid", "bth.npt",
         [](const TempDir& dir) {
             Lines l = read_lines(dir / "y4_con.npt");
             l.at(line_of(l, "BRANCH G")) = "BR1            2       6       0       0       0       0       1     0.0";
             l.at(line_of(l, "BRANCH G") + 1) = "BR2            9      12       6       0       0       0       1       5";
             write_file(dir / "y4_con.npt", join(l));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        write_fixture_case(dir, fixture_lines());
        c.edit(dir);
        ReadState r(dir);
        try {
            pre::READ_BATHYMETRY_BLOCKS(r.s);
            if (c.bathymetry) FAIL() << "no error";
            pre::READ_GRAPH_NAMES(r.s);
            FAIL() << "no error";
        } catch (const rt::InputError& e) {
            EXPECT_NE(e.where().file.find(c.file), std::string::npos) << e.what();
        }
        EXPECT_EQ(r.s.NERR, 0);
    }
}

}  // namespace
