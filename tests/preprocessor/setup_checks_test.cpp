// The set-up of the checks: switches, boundary flags, structure maps and active lists from the
// fixture's control file and from hand-set cases; the layer elevations of flat and sloping
// waterbodies along each kind of link, and the linkage and grid-range findings.
#include <gtest/gtest.h>

#include <cmath>

#include "grid_test_support.hpp"
#include "preprocessor/run/phases.hpp"
#include "preprocessor/setup/setup_checks.hpp"

using namespace pre_test;
using Lines = std::vector<std::string>;
using Floats = std::vector<float>;

namespace {

TEST(SetUpChecks, FixtureControlFileGivesItsSwitchesListsAndMaps) {
    CheckedFixture f(fixture_lines());
    f.read();
    pre::SET_UP_CHECKS(f.s);
    const pre::PreState& s = f.s;
    EXPECT_TRUE(s.WITHDRAWALS && s.TRIBUTARIES && s.PIPES && s.GATES && s.SPILLWAYS && s.PUMPS);
    EXPECT_TRUE(s.ISO_TEMP(1));
    EXPECT_FALSE(s.VERT_PROFILE(1) || s.LONG_PROFILE(1));
    EXPECT_TRUE(s.PRINTER_III);
    EXPECT_FALSE(s.PRINTER_II || s.PRINTER_IV || s.RESTART_IN);
    EXPECT_TRUE(s.SEDIMENT_CALC(1));
    EXPECT_FALSE(s.ICE_CALC(1));
    EXPECT_TRUE(s.DIST_TRIB(2));
    EXPECT_TRUE(s.UH_INTERNAL(2) && s.UP_FLOW(1) && s.DN_FLOW(2));
    // withdrawal at 4, tributary at 3, pipe 5 -> 9, gate 6 -> 9
    EXPECT_EQ(s.JBWD(1), 1);
    EXPECT_EQ(s.JBTR(1), 1);
    EXPECT_EQ((std::vector<int>{s.JBUPI(1), s.JBDPI(1), s.JBUGT(1), s.JBDGT(1)}), (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ((std::vector<int>{s.NUPI_IN_BRANCH(1), s.NDPI_IN_BRANCH(2), s.NUGT_IN_BRANCH(1), s.NDGT_IN_BRANCH(2)}),
              (std::vector<int>{1, 1, 1, 1}));
    // 18 constituents, particulate silica (8) and iron (9) off
    ASSERT_EQ(s.NAC, 16);
    EXPECT_EQ(s.CN(7), 7);
    EXPECT_EQ(s.CN(8), 10);
    EXPECT_EQ(s.CN(16), 18);
    EXPECT_EQ(s.NACIN(1), 16);
    EXPECT_EQ(s.NACIN(2), 16);
    EXPECT_EQ(s.INCN(8, 1), 10);
    EXPECT_EQ(s.NACTR(1), 16);
    EXPECT_EQ(s.NACDT(1), 0);
    EXPECT_EQ(s.NACDT(2), 16);
    EXPECT_EQ(s.NACPR(1), 0);
    // derived TOC, TP and PH
    ASSERT_EQ(s.NACD(1), 3);
    EXPECT_EQ((std::vector<int>{s.CDN(1, 1), s.CDN(2, 1), s.CDN(3, 1)}), (std::vector<int>{3, 12, 20}));
    EXPECT_EQ(s.NSS_ACTIVE, 1);
    EXPECT_EQ(s.NAL_ACTIVE, 1);
    EXPECT_TRUE(s.PO4_ON && s.DO_ON && s.GEN_ON && s.SS_ON && s.CBOD_ON && s.ALG_ON);
    EXPECT_FALSE(s.FE_ON);
    EXPECT_TRUE(s.CONV(1, 1).blank());
}

// Initial-condition switches, exact comparisons and right-adjusted keywords.
TEST(SetUpChecks, InitialConditionSwitchesAndProfileFlags) {
    HandGrid g(4, 4, 12, 5);
    pre::PreState& s = g.s;
    for (int jb = 1; jb <= 4; ++jb) g.branch(jb, 3 * jb - 1, 3 * jb);
    for (int jw = 1; jw <= 4; ++jw) g.waterbody(jw, jw, jw, jw);
    s.T2I(1) = 10.0f;
    s.T2I(2) = -1.0f;
    s.T2I(3) = -2.0f;
    s.T2I(4) = -3.0f;
    s.SEDCI(4) = -2.0f;
    s.SEDC(4) = "     OFF";
    s.CCC = "      ON";
    s.CAC(1) = "      ON";
    s.CAC(2) = "ON      ";  // left-adjusted: off
    s.C2IWB(1, 1) = -1.0f;  // active, vertical
    s.C2IWB(2, 1) = -1.0f;  // inactive: no profile
    s.C2IWB(2, 2) = 5.0f;   // inactive but uniform
    s.C2IWB(1, 3) = -4.0f;  // active, longitudinal
    s.PRINTC = "      IV";
    pre::SET_UP_CHECKS(s);

    EXPECT_TRUE(s.ISO_TEMP(1) && s.VERT_TEMP(2) && s.LONG_TEMP(3));
    EXPECT_FALSE(s.ISO_TEMP(4) || s.VERT_TEMP(4) || s.LONG_TEMP(4));
    EXPECT_TRUE(s.LONG_SEDIMENT(4) && s.LONG_PROFILE(4));
    EXPECT_FALSE(s.SEDIMENT_CALC(4));
    EXPECT_TRUE(s.VERT_CONC(1, 1) && s.VERT_PROFILE(1));
    EXPECT_FALSE(s.VERT_CONC(2, 1) || s.ISO_CONC(2, 1));
    EXPECT_TRUE(s.ISO_CONC(2, 2));
    EXPECT_TRUE(s.VERT_PROFILE(2) && !s.LONG_PROFILE(2));
    EXPECT_TRUE(s.LONG_CONC(1, 3) && s.LONG_PROFILE(3));
    EXPECT_EQ(s.NAC, 1);
    EXPECT_TRUE(s.TDS_ON);
    EXPECT_FALSE(s.GEN_ON);
    EXPECT_TRUE(s.PRINTER_IV);
}

TEST(SetUpChecks, BoundaryFlagsComeFromTheSignedHeadCodes) {
    HandGrid g(1, 4, 20, 5);
    pre::PreState& s = g.s;
    g.waterbody(1, 1, 4, 1);
    g.branch(1, 2, 4, -5, -1);
    g.branch(2, 7, 8, -1, 3);
    g.branch(3, 11, 12, 0, 0);
    g.branch(4, 15, 16, 12, 0);
    s.UQB(1) = 3;
    s.UQB(3) = 3;
    s.CCC = "     OFF";
    s.CAC(s.NPO4) = "      ON";
    pre::SET_UP_CHECKS(s);

    EXPECT_TRUE(s.UP_INTERNAL_FLOW(1));
    EXPECT_FALSE(s.UH_EXTERNAL(1) || s.DAM_INFLOW(1) || s.UH_INTERNAL(1) || s.UP_FLOW(1));
    EXPECT_TRUE(s.DH_EXTERNAL(1));
    EXPECT_EQ(s.UHS(1), 5);
    EXPECT_EQ(s.DHS(1), 1);
    EXPECT_TRUE(s.UH_EXTERNAL(2) && s.DH_INTERNAL(2));
    EXPECT_TRUE(s.UP_FLOW(3) && s.DN_FLOW(3) && s.DAM_INFLOW(3));
    EXPECT_TRUE(s.UH_INTERNAL(4));
    // constituents not computed: no lists, but the single switches follow CAC
    EXPECT_EQ(s.NAC, 0);
    EXPECT_TRUE(s.PO4_ON);
}

TEST(SetUpChecks, SegmentInTwoBranchesMapsToTheLaterOneAndCountsInBoth) {
    HandGrid g(1, 2, 12, 5);
    pre::PreState& s = g.s;
    s.NWD = 2;
    s.IWD.allocate(2);
    s.JBWD.allocate(2);
    g.waterbody(1, 1, 2, 1);
    g.branch(1, 2, 6);
    g.branch(2, 5, 10);  // overlaps segments 5 and 6
    s.IWD(1) = 6;
    s.IWD(2) = 12;       // in no branch
    pre::SET_UP_CHECKS(s);
    EXPECT_EQ(s.JBWD(1), 2);
    EXPECT_EQ(s.JBWD(2), 0);
    EXPECT_EQ(s.NWD_IN_BRANCH(1), 1);
    EXPECT_EQ(s.NWD_IN_BRANCH(2), 1);
}

// ---- layer elevations ----------------------------------------------------------------------

TEST(LayerElevations, FlatWaterbodyStacksTheLayerThicknessesOnTheBottom) {
    HandGrid g(1, 1, 5, 4);
    g.waterbody(1, 1, 1, 1, 10.0f);
    g.branch(1, 2, 4);
    for (int k = 1; k <= 4; ++k) g.s.H(k, 1) = static_cast<float>(k);
    pre::SET_UP_CHECKS(g.s);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(g.s.EL(4, i), 10.0f);
        EXPECT_EQ(g.s.EL(3, i), 13.0f);
        EXPECT_EQ(g.s.EL(1, i), 16.0f);
    }
    EXPECT_TRUE(g.errors().empty());
}

TEST(LayerElevations, SlopingBranchRisesUpstreamAndSpacesLayersAlongTheBedNormal) {
    HandGrid g(1, 1, 5, 4);
    g.waterbody(1, 1, 1, 1, 10.0f);
    g.branch(1, 2, 4, 0, 0, 0.1f);
    pre::SET_UP_CHECKS(g.s);
    // half the sum of neighbouring lengths (100 m) times the slope per segment; the boundary
    // columns copy their neighbours when there is no head link
    EXPECT_EQ(g.el_row(4, 1, 5), (Floats{30.0f, 30.0f, 20.0f, 10.0f, 10.0f}));
    const float c = std::cos(std::atan(0.1f));
    EXPECT_EQ(g.s.EL(3, 3), 20.0f + c);
    EXPECT_EQ(g.s.EL(1, 3), 20.0f + c + c + c);
    EXPECT_TRUE(g.errors().empty());
    EXPECT_TRUE(g.warnings().empty());
}

TEST(LayerElevations, BranchOnAnUpstreamHeadIsFilledFromUpstreamWithTheSlopeWarning) {
    HandGrid g(1, 2, 9, 4);
    g.waterbody(1, 1, 2, 1, 10.0f);
    g.branch(1, 2, 4);
    g.branch(2, 7, 8, 3, 0, 0.1f);  // starts from segment 3 of branch 1
    pre::SET_UP_CHECKS(g.s);
    EXPECT_EQ(g.el_row(4, 1, 9), (Floats{10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 15.0f, 5.0f, -5.0f, -5.0f}));
    EXPECT_EQ(g.warnings(), (Lines{"Branch 2 has non-zero slope and is only",
                                   "connected through a UHS BC. This may not be",
                                   "a problem:if it is,change branch to a waterbody"}));
    EXPECT_EQ(g.s.NWRN, 1);
    EXPECT_TRUE(g.errors().empty());
}

TEST(LayerElevations, JunctionFillsTheMainBranchBothWaysAndLeavesItsBoundaryColumns) {
    HandGrid g(1, 2, 11, 4);
    g.waterbody(1, 1, 2, 2, 10.0f);  // the walk starts at the tributary branch 2
    g.branch(1, 2, 6, 0, 0, 0.1f);
    g.branch(2, 9, 10, 4, 0, 0.1f);  // joins branch 1 at segment 4
    pre::SET_UP_CHECKS(g.s);
    EXPECT_EQ(g.el_row(4, 8, 11), (Floats{30.0f, 20.0f, 10.0f, 10.0f}));
    EXPECT_EQ(g.el_row(4, 1, 7), (Floats{0.0f, 45.0f, 35.0f, 25.0f, 15.0f, 5.0f, 0.0f}));
    EXPECT_TRUE(g.errors().empty());
    EXPECT_TRUE(g.warnings().empty());
}

// Branches the links cannot reach: one linkage error per fruitless pass (NBR - k of them when k
// branches were connected after JBDN), then the walk gives up; the next waterbody is still filled.
TEST(LayerElevations, UnreachableBranchesGiveLinkageErrorsPerPass) {
    const std::string linkage = "Error in grid linkage - check [US], [DS], [UHS], [DHS], and or [JBDN] for waterbody 1";
    const std::string not_logical = "Model linkage not logical for waterbody 1";
    {
        SCOPED_TRACE("nothing reachable from JBDN, NBR = 4");
        HandGrid g(2, 4, 18, 4);
        g.waterbody(1, 1, 3, 1);
        g.waterbody(2, 4, 4, 4, 50.0f);
        g.branch(1, 2, 3, 0, 0, 0.1f);
        g.branch(2, 6, 7);
        g.branch(3, 10, 11);
        g.branch(4, 14, 16, 0, 0, 0.1f);
        pre::SET_UP_CHECKS(g.s);
        EXPECT_EQ(g.errors(), (Lines{linkage, linkage, linkage, linkage, not_logical}));
        EXPECT_EQ(g.s.EL(4, 7), 0.0f);  // never connected
        EXPECT_EQ(g.s.EL(4, 16), 50.0f);
    }
    {
        SCOPED_TRACE("branch 2 reachable, branch 3 not, NBR = 3");
        HandGrid g(1, 3, 12, 4);
        g.waterbody(1, 1, 3, 1);
        g.branch(1, 2, 3, 0, 0, 0.1f);
        g.branch(2, 6, 7, 0, 2);  // its downstream head lies in branch 1
        g.branch(3, 10, 11);
        pre::SET_UP_CHECKS(g.s);
        EXPECT_EQ(g.errors(), (Lines{linkage, linkage, not_logical}));
        EXPECT_NE(g.s.EL(4, 7), 0.0f);
    }
}

// Index ranges that would reach outside the arrays are findings, and the grid work skips them.
TEST(LayerElevations, GridOutsideItsArraysIsReportedNeverIndexed) {
    {
        SCOPED_TRACE("JBDN outside the waterbody");
        HandGrid g(1, 1, 5, 4);
        g.waterbody(1, 1, 1, 3);
        g.branch(1, 2, 4, 0, 0, 0.1f);
        pre::SET_UP_CHECKS(g.s);
        EXPECT_EQ(g.errors(),
                  (Lines{"Error in grid linkage - check [US], [DS], [UHS], [DHS], and or [JBDN] for waterbody 1"}));
    }
    {
        SCOPED_TRACE("too few layers, branch past IMX, waterbody with no branch range");
        HandGrid g(2, 2, 5, 2);
        g.waterbody(1, 1, 1, 1);
        g.waterbody(2, 2, 1, 2);
        g.branch(1, 1, 4);
        g.branch(2, 3, 5);
        pre::SET_UP_CHECKS(g.s);
        EXPECT_EQ(g.errors(), (Lines{"Number of layers [KMX=2] < 3",
                                     "Branch segments [US-1=0] to [DS+1=5] outside segments 1 to 5 for branch 1",
                                     "Branch segments [US-1=2] to [DS+1=6] outside segments 1 to 5 for branch 2",
                                     "Waterbody branches [BS=2] to [BE=1] not a range inside branches 1 to 2 for waterbody 2"}));
        EXPECT_FALSE(g.s.WB_IN_GRID(1) || g.s.WB_IN_GRID(2));
    }
    {
        SCOPED_TRACE("upstream segment past the grid, downstream segment below it, segments reversed");
        HandGrid g(1, 3, 20, 5);
        g.waterbody(1, 1, 3, 3);
        g.branch(1, 70, 10);
        g.branch(2, 5, -1);
        g.branch(3, 15, 10);
        pre::SET_UP_CHECKS(g.s);
        pre::CHECK_BATHYMETRY(g.s);  // reads no width of these branches
        EXPECT_EQ(g.errors(), (Lines{"Branch segments [US-1=69] to [DS+1=11] outside segments 1 to 20 for branch 1",
                                     "Branch segments [US-1=4] to [DS+1=0] outside segments 1 to 20 for branch 2",
                                     "Branch upstream segment [US=15] > downstream segment [DS=10] for branch 3"}));
        EXPECT_FALSE(g.s.BRANCH_IN_GRID(1) || g.s.BRANCH_IN_GRID(2) || g.s.BRANCH_IN_GRID(3) || g.s.WB_IN_GRID(1));
    }
}

}  // namespace
