// The pre.opt report of whole runs: the report fixture's golden report, its volumes, water
// balance and residence times against a hand computation, the example's sections and numbers,
// and the variants that change what the report holds (no constituents, no printer, the listed
// report-grid segments).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "grid_test_support.hpp"
#include "pre_test_support.hpp"

namespace {

using pre_test::replace_line;

std::string report_fixture(const std::string& name) { return std::string(TAVRIN_FIXTURES) + "/pre_report/" + name; }

std::vector<std::string> report_fixture_lines() { return testing_support::read_lines(report_fixture("y4_con.npt")); }

// A run of the report fixture with the control file given; pre.opt as text and as lines.
struct ReportRun {
    testing_support::TempDir dir;
    pre_test::RunResult result;
    std::string text;
    std::vector<std::string> lines;

    explicit ReportRun(const std::vector<std::string>& control) {
        testing_support::copy_dir(report_fixture(""), dir.path());
        testing_support::write_file(dir / "y4_con.npt", pre_test::join(control));
        result = pre_test::run_in(dir);
        text = testing_support::read_file(dir / "pre.opt");
        lines = testing_support::read_lines(dir / "pre.opt");
    }
    // 1-based number of the first line at or after line from that starts with start; 0 if none.
    int find(const std::string& start, int from = 1) const {
        for (int k = std::max(from, 1); k <= static_cast<int>(lines.size()); ++k)
            if (lines[k - 1].rfind(start, 0) == 0) return k;
        return 0;
    }
    int count(const std::string& start) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
    }
    const std::string& line(int k) const { return lines.at(static_cast<std::size_t>(k - 1)); }
};

// The fixture's pre.opt, byte for byte. Each section of the golden was checked by hand against
// the report's record layouts and the fixture's inputs. To regenerate it, run tavrin-y4-pre in a
// copy of tests/fixtures/pre_report and review the differences section by section.
TEST(Report, FixtureReportMatchesItsGolden) {
    ReportRun run(report_fixture_lines());
    const std::vector<std::string> golden = testing_support::read_lines(report_fixture("expected/pre.opt"));
    for (std::size_t k = 0; k < std::min(golden.size(), run.lines.size()); ++k)
        ASSERT_EQ(run.lines[k], golden[k]) << "pre.opt line " << k + 1;
    EXPECT_EQ(run.lines.size(), golden.size());
    EXPECT_EQ(run.text, testing_support::read_file(report_fixture("expected/pre.opt")));
}

// The numbers of the fixture's last sections, computed by hand from its inputs.
//
// Grid: DLX = 1000 m and H = 1 m everywhere; ELWS = 107.5 m over a flat grid with layer tops
// 109, 108, 107, ..., so the surface layer is 3 and Z = 107 - 107.5 = -0.5 m: the surface cell
// holds 1.5 m. Widths fall by 4 m a layer; layer 3 has 50..54 m over segments 2..6 (sum 260) and
// 57..59 m over 9..11 (sum 174); layers 4..9 sum to 240+220+200+180+160+140 = 1140 in branch 1 and
// 162+150+138+126+114+102 = 792 in branch 2.
//   VOLB(1) = 1000 x (1.5 x 260 + 1140) = 1530000 m^3; VOLB(2) = 1000 x (1.5 x 174 + 792) = 1053000.
// Flows over days 100..103.5, each record's flow held until the next record: branch 1 inflow
// (5, 6, 7, then 8 for half a day) / 3.5 = 6.2857; tributary 2.0 (total 8.29); branch 2's
// distributed tributary 0.5; outlets 4 + 3 = 7.0 and the withdrawal 1.0, so the waterbody's
// outflow is 8.0 m^3/s. The maxima are the largest of the parts' maxima (9, 4).
// Residence time of layer 2: 2.832E6 m^3 / (8.0 m^3/s x 86400 s) = 4.097 days; layer 9:
// 0.242E6 / 691200 = 0.350 days.
TEST(Report, VolumesWaterBalanceAndResidenceTimeAgreeWithAHandComputation) {
    ReportRun run(report_fixture_lines());
    EXPECT_EQ(run.count(" Initial Branch Volume [VOLB] = 1530000.0 m^3"), 1);
    EXPECT_EQ(run.count(" Initial Branch Volume [VOLB] = 1053000.0 m^3"), 1);
    EXPECT_EQ(run.count(" Waterbody 1 Initial Volume [VOLG] = 2583000.0 m^3"), 1);

    const int balance = run.find(" Water Balance Summary");
    ASSERT_GT(balance, 0);
    EXPECT_EQ(run.line(balance + 4), "       8.79     9.00      8.00     4.00");
    const int branch1 = run.find("     Branch 1", balance);
    EXPECT_EQ(run.line(branch1 + 4), "             8.29     9.00");
    EXPECT_EQ(run.line(branch1 + 7), "            6.29     9.00      2.00     2.00         0.00     0.00         0.00     0.00");
    EXPECT_EQ(run.line(branch1 + 11), "            7.00     4.00      1.00     1.00");

    const int table = run.find("                                 Waterbody 1 Volume-Area-Elevation Table");
    ASSERT_GT(table, 0);
    EXPECT_EQ(run.line(table + 5), "   2        108.00        0.466        2.832        64            6.1            58.25           4.10");
    EXPECT_EQ(run.line(table + 6), "   3 KT     107.00        0.434        2.366        56            5.5            54.25           3.42");
    EXPECT_EQ(run.line(table + 12), "   9        101.00        0.242        0.242         8            1.0            30.25           0.35");
}

// The same numbers as the set-up and the input-file checks left them in the state: the fixture
// run phase by phase in-process, the report written last.
TEST(Report, VolumesAndFlowsAreTheChecksOwnNumbers) {
    pre_test::StateInDir run;
    testing_support::copy_dir(report_fixture(""), run.dir.path());
    pre::PreState& s = run.s;
    pre::OPEN_RUN_FILES(s);
    pre::READ_CARDS(s, pre::CardStage::Dimensions);
    pre::ALLOCATE_ARRAYS(s);
    pre::READ_CARDS(s, pre::CardStage::Rest);
    pre::READ_BATHYMETRY_BLOCKS(s);
    pre::READ_GRAPH_NAMES(s);
    pre::SET_UP_CHECKS(s);
    pre::CHECK_BATHYMETRY(s);
    pre::CHECK_INPUT_FILES(s);
    pre::CHECK_CONTROL_VALUES(s);
    pre::CHECK_VOLUME_AREA_ELEVATION(s);
    pre::CHECK_INITIAL_PROFILES(s);
    pre::WRITE_REPORT(s);
    s.units.close_all();
    const std::vector<std::string> lines = testing_support::read_lines(run.dir / "pre.opt");
    const auto find = [&](const std::string& start) {
        for (std::size_t k = 0; k < lines.size(); ++k)
            if (lines[k].rfind(start, 0) == 0) return k;
        return lines.size();
    };
    const auto number = [&](std::size_t line, std::size_t column, std::size_t width) {
        return line < lines.size() ? std::atof(lines[line].substr(column, width).c_str()) : -1.0;
    };
    const std::size_t volb = find(" Initial Branch Volume [VOLB] = ");
    EXPECT_NEAR(number(volb, 32, 12), s.VOLB(1), 0.05);
    EXPECT_NEAR(number(find(" Waterbody 1 Initial Volume [VOLG] = "), 37, 12), s.VOLG(1), 0.05);
    const std::size_t totals = find(" Water Balance Summary") + 4;
    EXPECT_NEAR(number(totals, 3, 8), s.QINW_AVG(1), 0.005);
    EXPECT_NEAR(number(totals, 12, 8), s.QINW_MAX(1), 0.005);
    EXPECT_NEAR(number(totals, 22, 8), s.QOUTW_AVG(1), 0.005);
    EXPECT_NEAR(number(totals, 31, 8), s.QOUTW_MAX(1), 0.005);
    const std::size_t layer2 = find("                                 Waterbody 1 Volume-Area-Elevation Table") + 5;
    EXPECT_NEAR(number(layer2, 92, 9), s.WB_VOLUME(2, 1) / (s.QOUTW_AVG(1) * 86400.0), 0.005);
}

// Derived grids of the fixture's initial state (every cell alike), by hand: DOM = 0.5 + 2.0,
// POM = 0.3 + 0.8, ORGN 0.08, ORGP 0.005, NH4 0.05, NO3 0.5, PO4 0.01, suspended solids 5.0 with
// PARTP 0.01, algae 0.2 with ACHLA 65.
//   Kjeldahl N = 3.6 x 0.08 + 0.05 = 0.338; total N = 0.838; total P = (3.6 x 0.005 + 0.01) x
//   1000 = 28.000 mg/m^3 (the phosphate sorbed on the solids is part of the PO4 itself);
//   chlorophyll a = 0.2 / 65 = 0.003; total algae 0.200.
//   Oxygen saturation at 10 degrees, surface 107.5 m: exp(7.7117 - 1.31403 ln 55.93) x
//   (1 - 0.1075 / 44.3)^5.25 = 11.2899 x 0.98733 = 11.1468, so 9.0 is 80.740 percent.
// Each grid stands under the name of its own derived variable.
TEST(Report, DerivedGridsShowTheQuantityTheirTitleNames) {
    ReportRun run(report_fixture_lines());
    const auto first_row = [&](const std::string& title) {
        const int k = run.find("     " + title);
        return k > 0 ? run.line(k + 3) : std::string("(no grid)");
    };
    EXPECT_EQ(first_row("Total Kjeldahl nitrogen"), "  3     0.338     0.338     0.338");
    EXPECT_EQ(first_row("Total nitrogen"), "  3     0.838     0.838     0.838");
    EXPECT_EQ(first_row("Total phosphorus"), "  3    28.000    28.000    28.000");
    EXPECT_EQ(first_row("Chlorophyll a"), "  3     0.003     0.003     0.003");
    EXPECT_EQ(first_row("Total algae"), "  3     0.200     0.200     0.200");
    EXPECT_EQ(first_row("Oxygen saturation"), "  3    80.740    80.740    80.740");
    EXPECT_EQ(first_row("pH"), "  3     0.000     0.000     0.000");  // a plane the report does not form
}

// With constituents the statistics stand twice, identically, around the water balance; without
// them the report goes from the output file names to the water balance.
TEST(Report, StatisticsStandTwiceOrNotAtAll) {
    ReportRun with(report_fixture_lines());
    const int first = with.find("  Inflow Constituent Statistics");
    const int balance = with.find(" Water Balance Summary");
    const int second = with.find("  Inflow Constituent Statistics", balance);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, balance);
    const int length = balance - 1 - first;
    for (int k = 0; k < length; ++k) EXPECT_EQ(with.line(first + k), with.line(second + k));
    // A constituent name without a comma is shown whole.
    EXPECT_EQ(with.count("       Generic constituent       1.000       1.000       1.000"), 4);

    std::vector<std::string> control = report_fixture_lines();
    ASSERT_TRUE(replace_line(control, "              ON      ON       2", "             OFF      ON       2"));
    ReportRun without(control);
    EXPECT_EQ(without.count("  Inflow Constituent Statistics"), 0);
    EXPECT_EQ(without.count(" Constituents [CCC]"), 0);
    const int names = without.find(" Output Filenames");
    ASSERT_GT(names, 0);
    EXPECT_EQ(without.line(names + 11), "");
    EXPECT_EQ(without.line(names + 12), " Water Balance Summary");
    // No derived grid without constituents; the temperature grid stays.
    EXPECT_EQ(without.count("     Total nitrogen"), 0);
    EXPECT_EQ(without.count("  Temperature, deg C"), 1);
}

// A run of no duration has no flow averages: the water balance says so and shows them as 0.00;
// it is no finding.
TEST(Report, ZeroDurationIsNotedInTheWaterBalanceNotCounted) {
    std::vector<std::string> control = report_fixture_lines();
    ASSERT_TRUE(replace_line(control, "           100.0   103.5    2001", "           100.0   100.0    2001"));
    ReportRun run(control);
    const int balance = run.find(" Water Balance Summary");
    ASSERT_GT(balance, 0);
    EXPECT_EQ(run.line(balance + 1), "   Simulation period [TMEND-TMSTRT=0.000] = 0 days: the inflow and outflow averages "
                                     "are not defined and are left at 0");
    EXPECT_EQ(run.line(balance + 5), "       0.00     6.00      0.00     4.00");
    EXPECT_EQ(testing_support::read_file(run.dir / "pre.wrn").find("Simulation period"), std::string::npos);
}

TEST(Report, WithoutAPrinterTheReportHoldsNoEscapeAndStartsWithItsTitle) {
    std::vector<std::string> control = report_fixture_lines();
    ASSERT_TRUE(replace_line(control, "             III", "                "));
    ReportRun run(control);
    EXPECT_EQ(run.text.find('\x1b'), std::string::npos);
    EXPECT_EQ(run.line(1), " TAVRIN-Y4 preprocessor - V3.1");
    EXPECT_EQ(run.line(2), "");
}

// The listed report-grid segments are used as listed: a segment twice gives two equal columns,
// a segment outside the grid a blank column (the snapshot checks warn about it).
TEST(Report, InitialStateGridsFollowTheListedSegments) {
    std::vector<std::string> control = report_fixture_lines();
    ASSERT_TRUE(replace_line(control, "WB 1          ON       2       3", "WB 1          ON       2       4"));
    ASSERT_TRUE(replace_line(control, "WB 1           2       4      10", "WB 1           2       4       4      99"));
    ReportRun run(control);
    const int surface = run.find("     Water Surface [Z], m");
    ASSERT_GT(surface, 0);
    EXPECT_EQ(run.line(surface + 2), "           2         4         4        99");
    EXPECT_EQ(run.line(surface + 3), "      -0.5000   -0.5000   -0.5000          ");
    EXPECT_EQ(run.line(surface + 5), "         Ice Thickness (m)");
    EXPECT_EQ(run.line(surface + 6), "       0.0500    0.0500    0.0500          ");
    const int temperature = run.find("  Temperature, deg C");
    EXPECT_EQ(run.line(temperature + 2), "           2         4         4        99");
    EXPECT_EQ(run.line(temperature + 3), "  3    10.000    10.000    10.000          ");
}

TEST(Report, WithNoListedSegmentTheGridsHaveNoColumns) {
    std::vector<std::string> control = report_fixture_lines();
    ASSERT_TRUE(replace_line(control, "WB 1          ON       2       3", "WB 1          ON       2       0"));
    ReportRun run(control);
    const int surface = run.find("     Water Surface [Z], m");
    ASSERT_GT(surface, 0);
    EXPECT_EQ(run.line(surface + 1), "");
    EXPECT_EQ(run.line(surface + 2), "");  // the segment line
    EXPECT_EQ(run.line(surface + 3), "");  // the water-surface line
    EXPECT_EQ(run.line(surface + 4), "");
    EXPECT_EQ(run.line(surface + 5), "         Ice Thickness (m)");
    const int temperature = run.find("  Temperature, deg C");
    EXPECT_EQ(run.line(temperature + 2), "");
    EXPECT_EQ(run.line(temperature + 3), "");  // the next grid's title block: no layer rows
    EXPECT_EQ(run.line(temperature + 4), "     Total dissolved solids, g/m^3        ");
}

// The example's report: its sections in order and the numbers that follow from its grid, checked
// without a byte golden so that its bathymetry and flow files may change.
TEST(Report, ExampleReportHasEverySectionAndConsistentNumbers) {
    testing_support::TempDir dir;
    testing_support::copy_dir(std::string(TAVRIN_EXAMPLES) + "/reservoir", dir.path());
    pre_test::run_in(dir);
    const std::vector<std::string> lines = testing_support::read_lines(dir / "pre.opt");
    ASSERT_FALSE(lines.empty());
    const auto find = [&](const std::string& start, int from = 0) {
        for (int k = from; k < static_cast<int>(lines.size()); ++k)
            if (lines[k].rfind(start, 0) == 0) return k;
        return -1;
    };
    // Printer II: its codes first, the second code record before the waterbody's tables, the
    // landscape codes before its bathymetry.
    EXPECT_EQ(lines[0], "\x1b" "E\x1b(s16.66H\x1b(10U\x1b&a8L\x1b&l7E");
    EXPECT_EQ(lines[1], " TAVRIN-Y4 preprocessor - V3.1");
    int at = 0;
    for (const char* section : {" Time Control", " Initial Conditions", " Calculations", " Input Interpolations",
                                " Meteorlogical Parameters", " Transport Solution", " Hydraulic coefficients", " Ice cover",
                                " Output Control", "Inflow/Outflow", " Input Filenames", " Output Filenames",
                                " Water Balance Summary", "Geometry", "+\x1b" "E\x1b(s16.66H",
                                " Waterbody 1 Initial Volume [VOLG] = ", "\x1b&l1o4.8C\x1b&a8L",
                                "        Waterbody 1 Bathymetry [B], m", "     Water Surface [Z], m",
                                "  Temperature, deg C"}) {
        const int k = find(section, at);
        EXPECT_GE(k, at) << "section " << section;
        if (k >= 0) at = k;
    }
    // No tributaries and no withdrawals: their ":"-led layouts write no line at all.
    EXPECT_EQ(lines[static_cast<std::size_t>(find(" Meteorlogical Parameters") - 1)],
              "     Structure 1           [STRIC] = OFF");
    EXPECT_EQ(lines[static_cast<std::size_t>(find(" Output Filenames") - 1)].rfind("     Downstream head concentrations", 0),
              0u);
    // Constituents are off: no constituent sections, no statistics; one branch: no branch tables.
    EXPECT_EQ(find(" Constituents [CCC]"), -1);
    EXPECT_EQ(find("  Inflow Constituent Statistics"), -1);
    EXPECT_EQ(find(" Initial Branch Volume"), -1);
    EXPECT_GE(find("       segments [IMX] = 20"), 0);
    EXPECT_GE(find("       layers   [KMX] = 20"), 0);

    // The waterbody table: one row per layer 2..19, the surface layer marked, and residence times
    // that are the rows' volumes over the average outflow (or inflow) printed in the balance.
    const int balance = find(" Water Balance Summary");
    ASSERT_GE(balance, 0);
    const std::string& flows = lines[static_cast<std::size_t>(balance + 4)];
    const double qin = std::atof(flows.substr(3, 8).c_str()), qout = std::atof(flows.substr(22, 8).c_str());
    const double q = qout > 0.0 ? qout : qin;
    const int table = find("                                 Waterbody 1 Volume-Area-Elevation Table");
    ASSERT_GE(table, 0);
    int kt_rows = 0;
    for (int k = 2; k <= 19; ++k) {
        const std::string& row = lines[static_cast<std::size_t>(table + 4 + k - 1)];
        EXPECT_EQ(std::atoi(row.substr(1, 3).c_str()), k) << row;
        if (row.substr(4, 3) == " KT") ++kt_rows;
        const double volume = std::atof(row.substr(35, 9).c_str()) * 1.0E6;
        if (q > 0.0) {
            ASSERT_GE(row.size(), 101u) << row;
            const double days = std::atof(row.substr(92, 9).c_str());
            EXPECT_NEAR(days, volume / (q * 86400.0), 0.006 + 0.01 * days) << row;
        }
    }
    EXPECT_EQ(kt_rows, 1);
    // The bathymetry grid has a row for every layer 1..20 in each group of segments.
    const int grid = find("        Waterbody 1 Bathymetry [B], m");
    EXPECT_EQ(lines[static_cast<std::size_t>(grid + 2)].substr(0, 17), "                2");
    EXPECT_EQ(lines[static_cast<std::size_t>(grid + 4)].substr(0, 4), "   1");
    EXPECT_EQ(lines[static_cast<std::size_t>(grid + 23)].substr(0, 4), "  20");
}

}  // namespace
