// The report's sections on states built by hand: the flux switches of constituents past the last
// kinetic flux, the elevation column of the volume tables, the derived variables of the initial
// state, the initial-state grids of two waterbodies in turn and of more than 1000 segments, and
// the long lists of the run settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "grid_test_support.hpp"
#include "preprocessor/report/report.hpp"
#include "preprocessor/setup/setup_checks.hpp"

namespace {

// A state over a temporary directory with its run files open (pre.opt among them), dimensioned
// by the given set-up and allocated.
struct HandState : pre_test::StateInDir {
    explicit HandState(const std::function<void(pre::PreState&)>& dimensions) {
        testing_support::write_file(dir / "y4_con.npt", "\n");
        pre::OPEN_RUN_FILES(s);
        dimensions(s);
        pre::ALLOCATE_ARRAYS(s);
    }
    void branch(int jb, int us, int ds) {
        s.US(jb) = us;
        s.DS(jb) = ds;
    }
    void waterbody(int jw, int bs, int be, int jbdn) {
        s.BS(jw) = bs;
        s.BE(jw) = be;
        s.JBDN(jw) = jbdn;
    }
    std::vector<std::string> report_lines() {
        s.units.flush(pre::REPORT_UNIT);
        return testing_support::read_lines(dir / "pre.opt");
    }
};

std::vector<std::string> starting_with(const std::vector<std::string>& lines, const std::string& start) {
    std::vector<std::string> found;
    for (const auto& l : lines)
        if (l.rfind(start, 0) == 0) found.push_back(l);
    return found;
}

// The flux switches are kept per kinetic flux (73 of them): a constituent numbered past them
// shows a blank flux cell instead of reading past the switches.
TEST(ReportState, FluxCellOfAConstituentPastTheLastFluxIsBlank) {
    HandState h([](pre::PreState& s) {
        s.NWB = 1;
        s.NBR = 1;
        s.IMX = 5;
        s.KMX = 4;
        s.NGC = 60;  // 74 constituents
    });
    pre::PreState& s = h.s;
    ASSERT_EQ(s.NCT, 74);
    s.CONSTITUENTS = true;
    for (int jc = 1; jc <= s.NCT; ++jc) {
        s.CNAMEL(jc) = pre::T43("C" + std::to_string(jc));
        s.CAC(jc) = "      ON";
        s.CPRWBC(jc, 1) = "     OFF";
    }
    for (int j = 1; j <= pre::PreDims::NFL; ++j) s.CFWBC(j, 1) = "      ON";
    pre::report_constituents(s);
    const std::vector<std::string> lines = h.report_lines();
    const auto row = [&](int jc) {
        const std::vector<std::string> rows = starting_with(lines, "       C" + std::to_string(jc) + " ");
        return rows.empty() ? std::string() : rows.front();
    };
    EXPECT_EQ(row(73), "       C73                       ON           0.000        ON       OFF");
    EXPECT_EQ(row(74), "       C74                       ON           0.000                 OFF");
}

// The elevation column of waterbody 1's tables: the layer tops at the downstream segment of its
// downstream branch, or of its last branch when JBDN names no branch of it.
TEST(ReportState, VolumeTableElevationsComeFromTheWaterbodysOwnDownstreamBranch) {
    struct Case {
        int jbdn;
        const char* elevation;  // of layer 2
    };
    for (const Case c : {Case{1, "  42.00"}, Case{2, "  92.00"}, Case{3, "  92.00"}, Case{0, "  92.00"}}) {
        HandState h([](pre::PreState& s) {
            s.NWB = 2;
            s.NBR = 3;
            s.IMX = 16;
            s.KMX = 4;
        });
        pre::PreState& s = h.s;
        h.branch(1, 2, 4);
        h.branch(2, 7, 9);
        h.branch(3, 12, 14);
        h.waterbody(1, 1, 2, c.jbdn);
        h.waterbody(2, 3, 3, 3);
        pre::CHECK_GRID_RANGES(s);
        for (int i = 1; i <= s.IMX; ++i)
            for (int k = 1; k <= s.KMX; ++k) s.EL(k, i) = static_cast<float>(10 * i + k);
        s.KTWB.fill(2);
        pre::report_geometry(s);
        const std::vector<std::string> lines = h.report_lines();
        const std::vector<std::string> rows = starting_with(lines, "   2 KT");
        // Waterbody 1: its two branch tables, its own table and its bathymetry row; then waterbody
        // 2's branch table, own table and bathymetry row.
        ASSERT_EQ(rows.size(), 7u) << "JBDN " << c.jbdn;
        for (int t : {0, 1, 2}) EXPECT_EQ(rows[t].substr(11, 7), c.elevation) << "JBDN " << c.jbdn << ": " << rows[t];
        for (int t : {4, 5}) EXPECT_EQ(rows[t].substr(11, 7), " 142.00") << rows[t];
    }
}

// The derived variables of one waterbody: every cell of CUS(BS) .. DS(BE) and KT .. KB, with
// values chosen so that every plane is exact by hand.
TEST(ReportState, DerivedVariablesOfTheInitialState) {
    HandState h([](pre::PreState& s) {
        s.NWB = 1;
        s.NBR = 1;
        s.IMX = 13;
        s.KMX = 5;
        s.NAL = 2;
        s.NSS = 1;
    });
    pre::PreState& s = h.s;
    h.branch(1, 2, 11);
    h.waterbody(1, 1, 1, 1);
    pre::CHECK_GRID_RANGES(s);
    s.JW = 1;
    s.KTWB(1) = 2;
    s.CUS(1) = 2;  // FIRST 2, LAST 11: the middle segment is 6, not 7
    s.KB.fill(3);
    s.KB(8) = 1;  // no active cell
    s.EL.fill(500.0f);
    s.EL(2, 6) = 0.0f;  // E = 0 at the middle segment: PALT = 1
    s.ORGC(1) = 0.5f;
    s.ORGN(1) = 0.25f;
    s.ORGP(1) = 0.125f;
    s.PARTP(1) = 0.25f;
    s.ALGC(1) = 0.5f;
    s.ALGC(2) = 0.25f;
    s.ACHLA(1) = 0.0f;  // left out of chlorophyll a only
    s.ACHLA(2) = 50.0f;
    s.NAL_ACTIVE = 2;
    s.ALG_ACTIVE_LIST(1) = 1;
    s.ALG_ACTIVE_LIST(2) = 2;
    s.NSS_ACTIVE = 1;
    s.SS_ACTIVE_LIST(1) = 1;
    const float saturation = std::exp(7.7117f - 1.31403f * std::log(20.0f + 45.93f));
    for (int i = 1; i <= s.IMX; ++i)
        for (int k = 1; k <= s.KMX; ++k) {
            s.T2(k, i) = 20.0f;
            s.LDOM(k, i) = s.RDOM(k, i) = 1.0f;
            s.LPOM(k, i) = s.RPOM(k, i) = 0.5f;
            s.ALG(k, i, 1) = 2.0f;
            s.ALG(k, i, 2) = 4.0f;
            s.SS(k, i, 1) = 8.0f;
            s.PO4(k, i) = 1.0f;
            s.NH4(k, i) = 2.0f;
            s.NO3(k, i) = 4.0f;
            s.DO(k, i) = saturation;
            for (int jd = 1; jd <= pre::PreDims::NDC; ++jd) s.CD(k, i, jd) = -1.0f;  // left by an earlier call
        }
    pre::COMPUTE_DERIVED(s);

    struct Plane {
        int jd;
        float value;
    };
    // DOC, POC (with the algal carbon), TOC, DON, PON, TON, TKN, TN, DOP, POP, TOP, TP (organic
    // P and the phosphate, whose sorbed part PO4 already holds: the solids add nothing), algal
    // production (not formed), chlorophyll a, total algae, oxygen saturation, TSS, TISS.
    for (const Plane p : {Plane{1, 1.0f}, Plane{2, 2.5f}, Plane{3, 3.5f}, Plane{4, 0.5f}, Plane{5, 0.25f}, Plane{6, 0.75f},
                          Plane{7, 2.75f}, Plane{8, 6.75f}, Plane{9, 0.25f}, Plane{10, 0.125f}, Plane{11, 0.375f},
                          Plane{12, 1.375f}, Plane{13, -1.0f}, Plane{14, 4.0f / 50.0f}, Plane{15, 6.0f}, Plane{16, 100.0f},
                          Plane{17, 15.0f}, Plane{18, 8.0f}, Plane{19, -1.0f}, Plane{20, -1.0f}}) {
        EXPECT_FLOAT_EQ(s.CD(2, 2, p.jd), p.value) << "plane " << p.jd;
        EXPECT_FLOAT_EQ(s.CD(3, 11, p.jd), p.value) << "plane " << p.jd;
    }
    // Outside the loop (boundary segments, below KB, a segment without active cells) the
    // accumulated planes are cleared and the assigned ones keep what was there.
    for (const auto& [k, i] : {std::pair{2, 1}, std::pair{2, 12}, std::pair{4, 5}, std::pair{2, 8}}) {
        EXPECT_EQ(s.CD(k, i, 14), 0.0f);
        EXPECT_EQ(s.CD(k, i, 15), 0.0f);
        EXPECT_EQ(s.CD(k, i, 1), -1.0f);
        EXPECT_EQ(s.CD(k, i, 16), -1.0f);
    }
}

// Two waterbodies in turn: the text cells are blanked for each, so a column of the second shows
// nothing of the first below its own bottom layer.
TEST(ReportState, SecondWaterbodysGridsShowNothingOfTheFirst) {
    HandState h([](pre::PreState& s) {
        s.NWB = 2;
        s.NBR = 2;
        s.IMX = 10;
        s.KMX = 5;
    });
    pre::PreState& s = h.s;
    h.branch(1, 2, 3);
    h.branch(2, 6, 8);
    h.waterbody(1, 1, 1, 1);
    h.waterbody(2, 2, 2, 2);
    s.HPRWBC.fill("      ON");
    s.HNAME(4) = pre::T43("Temperature");
    s.KB.fill(4);
    s.KB(6) = 3;
    for (int i = 1; i <= s.IMX; ++i)
        for (int k = 1; k <= s.KMX; ++k) s.T2(k, i) = static_cast<float>(i) + 0.1f * static_cast<float>(k);
    s.SNP_NSEG(1) = 1;
    s.SNP_SEG(1, 1) = 2;
    s.SNP_KBMAX(1) = 4;
    s.SNP_NSEG(2) = 2;
    s.SNP_SEG(1, 2) = 6;  // bottom layer 3
    s.SNP_SEG(2, 2) = 7;
    s.SNP_KBMAX(2) = 4;
    for (int jw = 1; jw <= 2; ++jw) {
        s.JW = jw;
        pre::PRINT_GRID(s, 2);
    }
    const std::vector<std::string> lines = h.report_lines();
    const std::vector<std::string> rows = starting_with(lines, "  4");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "  4     2.400");
    EXPECT_EQ(rows[1], "  4               7.400");
}

// More than 1000 report-grid segments: each line holds 1000 values and the rest continue on a
// line of their own in the same columns.
TEST(ReportState, MoreThanAThousandColumnsContinueOnLinesOfTheirOwn) {
    HandState h([](pre::PreState& s) {
        s.NWB = 1;
        s.NBR = 1;
        s.IMX = 1003;
        s.KMX = 3;
    });
    pre::PreState& s = h.s;
    h.branch(1, 2, 1002);
    h.waterbody(1, 1, 1, 1);
    s.JW = 1;
    s.HPRWBC.fill("      ON");
    s.KB.fill(2);
    s.T2.fill(1.5f);
    s.SNP_NSEG(1) = 1002;
    for (int m = 1; m <= 1002; ++m) s.SNP_SEG(m, 1) = m;
    s.SNP_KBMAX(1) = 2;
    pre::PRINT_GRID(s, 2);
    const std::vector<std::string> lines = h.report_lines();
    const std::string cell = "     1.500";
    std::string thousand;
    for (int m = 0; m < 1000; ++m) thousand += cell;
    const std::vector<std::string> rows = starting_with(lines, "  2" + cell);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], "  2" + thousand);
    const auto at = std::find(lines.begin(), lines.end(), rows[0]);
    ASSERT_NE(at + 1, lines.end());
    EXPECT_EQ(*(at + 1), "   " + cell + cell);
}

// Long lists in the run settings: the axis orientation in blocks of 19 segments (2-20, 21-39,
// 40-44 for 45 segments), and twelve snapshot dates as eleven and one, the label repeated.
TEST(ReportState, LongListsOfTheSettingsContinueUnderTheirLabels) {
    HandState h([](pre::PreState& s) {
        s.NWB = 1;
        s.NBR = 1;
        s.IMX = 45;
        s.KMX = 4;
        s.NDAY = 12;
    });
    pre::PreState& s = h.s;
    s.SNPC(1) = "      ON";
    s.NSNP(1) = 12;
    for (int j = 1; j <= 12; ++j) s.SNPD(j, 1) = 100.0f + static_cast<float>(j);
    pre::report_settings(s);
    const std::vector<std::string> lines = h.report_lines();
    const std::vector<std::string> blocks = starting_with(lines, "     Segment #");
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].substr(0, 24), "     Segment #         2");
    EXPECT_EQ(blocks[0].substr(blocks[0].size() - 5), "   20");
    EXPECT_EQ(blocks[1].substr(0, 24), "     Segment #        21");
    EXPECT_EQ(blocks[2], "     Segment #        40   41   42   43   44");
    const std::vector<std::string> dates = starting_with(lines, "       Date  (Julian day)       [SNPD] =");
    ASSERT_EQ(dates.size(), 2u);
    EXPECT_EQ(dates[0].size(), 40u + 11u * 7u);
    EXPECT_EQ(dates[1], "       Date  (Julian day)       [SNPD] = 112.00");
}

}  // namespace
