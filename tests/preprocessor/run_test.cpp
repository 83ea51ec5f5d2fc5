// Whole runs of the preprocessor: the normal end with its counts and screen, the start-up exits,
// and the values the card reader takes from a control file.
#include <gtest/gtest.h>

#include <filesystem>

#include "control_checks_support.hpp"
#include "grid_test_support.hpp"
#include "pre_test_support.hpp"
#include "preprocessor/reading/card_reader.hpp"
#include "preprocessor/state/allocate.hpp"
#include "preprocessor/state/pre_state.hpp"

namespace fs = std::filesystem;
using namespace pre_test;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

// The readers' and the bathymetry checks' headings, then the input files' heading.
const std::vector<std::string> kReadersAndChecksScreen = {
    " Control file",
    "   title cards",
    "   array dimensions",
    "   time control cards",
    "   grid definition cards",
    "   initial conditions cards",
    "   viscosity/friction cards",
    "   inflow/outflow cards",
    "   output control cards",
    "   constituent control cards",
    "   kinetic coefficient cards",
    "   input filename cards",
    "   output filename cards",
    " Bathymetry file",
    "   segment lengths",
    "   water surface elevations",
    "   segment orientation",
    "   segment bottom friction",
    "   layer thickness",
    "   segment widths",
    " Bathymetry file checks",
    "   water surface elevations",
    "   widths",
    "   layer thickness",
    " Input files",
};

const std::vector<std::string> kLaterScreen = {
    " Filenames",
    " Volume-area-elevation",
    " Initial conditions",
    " Preprocessor output",
    "",
    "Number of warnings = 0",
    "Number of errors   = 0",
    "",
    "Normal termination",
};

// The screen of a clean run: the readers' headings, the bathymetry checks', those of the input
// files that the case checks, the control-value checks' and the later phases', then the end.
std::vector<std::string> normal_screen(const std::vector<std::string>& input_files) {
    std::vector<std::string> lines = kReadersAndChecksScreen;
    lines.insert(lines.end(), input_files.begin(), input_files.end());
    lines.insert(lines.end(), kControlValueHeadings.begin(), kControlValueHeadings.end());
    lines.insert(lines.end(), kLaterScreen.begin(), kLaterScreen.end());
    return lines;
}

TEST(PreprocessorRun, FixtureRunsToNormalEndAndRemovesOldFindingFiles) {
    TempDir dir;
    write_fixture_case(dir, flat_fixture_lines());
    write_file(dir / "pre.err", "an old error\n");
    write_file(dir / "pre.wrn", "an old warning\n");

    RunResult r = run_in(dir);

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.screen, normal_screen({"   meteorology", "   inflow", "   inflow temperature",
                                       "   inflow concentrations", "   distributed tributary inflow",
                                       "   distributed tributary inflow temperature",
                                       "   distributed tributary concentrations", "   tributary inflows",
                                       "   tributary inflow temperatures", "   tributary inflow concentrations",
                                       "   outflows", "   withdrawals", "   gates", "   shading", "   restart"}));
    EXPECT_EQ(r.title, "TAVRIN-Y4 Version 3.1 preprocessor");
    EXPECT_TRUE(r.maximised);
    EXPECT_FALSE(fs::exists(dir / "pre.err"));
    EXPECT_FALSE(fs::exists(dir / "pre.wrn"));
    EXPECT_TRUE(fs::exists(dir / "pre.opt"));
}

// The shipped example runs to its normal end. Its bathymetry gives widths to layer 1 and to the
// boundary segments, which the width checks report; nothing else is found.
// Every shipped example passes: the preprocessor reaches its normal end with no error (a warning,
// such as the constituents example's tracer starting at 0, is the case's own choice).
TEST(PreprocessorRun, ExampleInputSetRunsToNormalEnd) {
    int examples = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(TAVRIN_EXAMPLES))) {
        if (!fs::exists(entry.path() / "y4_con.npt")) continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++examples;
        TempDir dir;
        testing_support::copy_dir(entry.path(), dir.path());

        RunResult r = run_in(dir);

        ASSERT_FALSE(r.screen.empty());
        EXPECT_EQ(r.screen.back(), "Normal termination");
        EXPECT_EQ(r.status, 0);
        EXPECT_FALSE(fs::exists(dir / "pre.err"));
        if (entry.path().filename() == "reservoir") {
            EXPECT_FALSE(fs::exists(dir / "pre.wrn"));
        }
    }
    EXPECT_GE(examples, 3);
}

// A run file that cannot be opened stops the run with its message, before the later files exist.
TEST(PreprocessorRun, RunFileThatCannotBeOpenedTakesItsExit) {
    struct Case {
        const char* blocked;  // made a directory so that it cannot be opened (empty: no control file)
        const char* message;
        std::vector<const char*> created, not_created;
    };
    const Case cases[] = {
        {"", " Could not open control file [CONFN=\"y4_con.npt\"]", {}, {"pre.err", "pre.wrn", "pre.opt"}},
        {"pre.err", " Could not open preprocessor error output file [ERRFN=\"pre.err\"]", {}, {"pre.wrn", "pre.opt"}},
        {"pre.wrn", " Could not open preprocessor warning output file [WRNFN=\"pre.wrn\"]", {"pre.err"}, {"pre.opt"}},
        {"pre.opt", " Could not open preprocessor output file [INIFN=\"pre.opt\"]", {"pre.err", "pre.wrn"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TempDir dir;
        if (*c.blocked) {
            write_file(dir / "y4_con.npt", join(fixture_lines()));
            fs::create_directory(dir / c.blocked);
        }
        testing::internal::CaptureStderr();
        RunResult r = run_in(dir);
        const std::string stderr_text = testing::internal::GetCapturedStderr();
        EXPECT_NE(r.status, 0);
        ASSERT_FALSE(r.screen.empty());
        EXPECT_EQ(r.screen.back(), c.message);
        // No window is drawn here (no terminal): the same message is said on standard error.
        EXPECT_EQ(stderr_text, "tavrin-y4-pre: " + std::string(c.message).substr(1) + "\n");
        for (const char* f : c.created) EXPECT_TRUE(fs::is_regular_file(dir / f)) << f;
        for (const char* f : c.not_created) EXPECT_FALSE(fs::exists(dir / f)) << f;
    }
}

// The values of cards 1 to 58, read into the preprocessor's own arrays.
TEST(CardReader, ReadsEveryKindOfCardIntoItsArrays) {
    TempDir dir;
    write_file(dir / "y4_con.npt", join(fixture_lines()));
    rt::FixedClock clock;
    rt::Screen screen;
    pre::PreState s(dir.path(), screen, clock);
    s.units.open(pre::CONTROL_UNIT, "y4_con.npt", rt::Status::Old);
    pre::READ_CARDS(s, pre::CardStage::Dimensions);
    pre::ALLOCATE_ARRAYS(s);
    pre::READ_CARDS(s, pre::CardStage::Rest);

    EXPECT_FALSE(s.units.is_open(pre::CONTROL_UNIT));  // closed after the last card
    EXPECT_EQ(s.CARD_HEADER, "WDO FILE");  // the label of the last card
    EXPECT_EQ(s.TITLE(1).trimmed(), "Fixture for the preprocessor's card reader");
    EXPECT_EQ(s.TITLE(10).trimmed(), "Last title line");
    EXPECT_EQ(s.TITLE.size(), 11);
    EXPECT_EQ((std::vector<int>{s.NWB, s.NBR, s.IMX, s.KMX}), (std::vector<int>{1, 2, 12, 10}));
    EXPECT_EQ(s.NTRT, 5);
    EXPECT_EQ(s.NWDT, 5);
    EXPECT_EQ(s.NCT, 18);
    // time control and lists
    EXPECT_FLOAT_EQ(s.TMEND, 103.5f);
    EXPECT_EQ(s.YEAR, 2001);
    EXPECT_EQ(s.NDLT, 2);
    EXPECT_FLOAT_EQ(s.DLTD(2), 101.0f);
    EXPECT_FLOAT_EQ(s.DLTF(2), 0.8f);
    // keywords keep the characters read, right-adjusted as in the file
    EXPECT_EQ(s.VISC(1), "      ON");
    EXPECT_EQ(s.SLTRC(1), "ULTIMATE");
    EXPECT_EQ(s.WTYPEC(1), "   FRESH");
    // per-branch lines and the SLOPE's implied decimals (F8.3)
    EXPECT_EQ(s.DS(2), 11);
    EXPECT_EQ(s.UHS(2), 6);
    EXPECT_FLOAT_EQ(s.SLOPE(2), 0.005f);
    EXPECT_EQ(s.QINIC(2), "      ON");
    EXPECT_FLOAT_EQ(s.CBHE(1), 7.0e-8f);
    // structure tables: branch 1 has two structures, branch 2 none (its rows are blank lines)
    EXPECT_EQ(s.NSTR(1), 2);
    EXPECT_EQ(s.NSTR(2), 0);
    EXPECT_EQ(s.STRIC(2, 1), "      ON");
    EXPECT_EQ(s.KTSTR(2, 1), 3);
    EXPECT_EQ(s.KBSTR(1, 1), 9);
    EXPECT_EQ(s.SINKC(2, 1), "   POINT");
    EXPECT_FLOAT_EQ(s.ESTR(2, 1), 103.5f);
    EXPECT_FLOAT_EQ(s.WSTR(1, 1), 10.0f);
    // structures; the model's extra keyword after the pipe, spillway, gate and pump fields is not read
    EXPECT_FLOAT_EQ(s.FMINPI(1), 0.1f);
    EXPECT_EQ(s.KBDPI(1), 9);
    EXPECT_FLOAT_EQ(s.B2SP(1), 1.5f);
    EXPECT_EQ(s.EQSP(1), 1);
    EXPECT_FLOAT_EQ(s.G2GT(1), 1.0f);
    EXPECT_FLOAT_EQ(s.GTB2(1), 1.5f);
    EXPECT_FLOAT_EQ(s.QPU(1), 2.0f);
    EXPECT_EQ(s.KBPU(1), 9);
    // lists of weirs, withdrawals and tributaries
    EXPECT_EQ(s.IWR(1), 10);
    EXPECT_EQ(s.KBWR(1), 8);
    EXPECT_FLOAT_EQ(s.EWD(1), 104.5f);
    EXPECT_EQ(s.KBWD(1), 9);
    EXPECT_EQ(s.PTRC(1), "   DISTR");
    EXPECT_EQ(s.ITR(1), 3);
    EXPECT_EQ(s.DTRC(2), "      ON");
    EXPECT_EQ(s.KBP, 0);
}

}  // namespace
