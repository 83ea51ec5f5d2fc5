// The branch boundaries of a time step: inflow mixing, the boundary columns of flow and head
// boundaries, and the densities, pressures and pressure-gradient terms, on the started
// inflow_basin and channel fixtures (segments 2-11, surface layer 3, bottom layer 11).
#include "model/hydro/branch_boundaries.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "model/hydro/density.hpp"
#include "tests/model/hydro_fixture.hpp"

namespace {

using hydro_fixture::FixtureRun;

// One active constituent (dissolved solids) so that the concentration columns are exercised.
void one_constituent(y4::State& s) {
    s.NAC = 1;
    s.CN(1) = 1;
}

TEST(BranchInflow, FileAndStructureFlowsAreMixedByFlow) {
    struct Case {
        float qfile, qstr, tfile, tstr, cfile, cstr;
        float qin, tin, cin;  // expected; cin of a non-positive total keeps the previous 7.0
    } cases[] = {
        {2.0f, 0.0f, 10.0f, 30.0f, 4.0f, 9.0f, 2.0f, 10.0f, 4.0f},
        {1.0f, 3.0f, 10.0f, 20.0f, 4.0f, 8.0f, 4.0f, 17.5f, 7.0f},
        {0.0f, 0.0f, 12.0f, 30.0f, 5.0f, 9.0f, 0.0f, 12.0f, 7.0f},
        {-2.0f, 1.0f, 12.0f, 30.0f, 5.0f, 9.0f, 0.0f, 12.0f, 7.0f},
    };
    for (const Case& c : cases) {
        FixtureRun r("inflow_basin");
        y4::State& s = *r.s;
        one_constituent(s);
        r.at_branch(1, 1);
        s.QIN_FILE(1) = c.qfile, s.QINSTR(1) = c.qstr;
        s.TIN_FILE(1) = c.tfile, s.TINSTR(1) = c.tstr;
        s.CIN_FILE(1, 1) = c.cfile, s.CINSTR(1, 1) = c.cstr;
        s.CIN(1, 1) = 7.0f;
        y4::BRANCH_BOUNDARIES(s);
        EXPECT_FLOAT_EQ(s.QIN(1), c.qin) << c.qfile << " " << c.qstr;
        EXPECT_FLOAT_EQ(s.TIN(1), c.tin) << c.qfile << " " << c.qstr;
        EXPECT_FLOAT_EQ(s.CIN(1, 1), c.cin) << c.qfile << " " << c.qstr;
        const float column_c = c.qfile + c.qstr > 0.0f ? c.cin : c.cfile;
        for (int k = s.KT; k <= s.KB(2); ++k) {
            EXPECT_FLOAT_EQ(s.T1(k, 1), c.tin);
            EXPECT_FLOAT_EQ(s.T2(k, 1), c.tin);
            EXPECT_FLOAT_EQ(s.C1(k, 1, 1), column_c);
        }
        EXPECT_EQ(s.IU, 2);
        EXPECT_EQ(s.ID, 11);
        EXPECT_EQ(s.I, 11);  // left at the last segment of the density pass
    }
}

TEST(BranchInflow, PumpBackCopiesTheFirstColumnWhateverTheFileHolds) {
    FixtureRun r("inflow_basin");
    y4::State& s = *r.s;
    one_constituent(s);
    r.at_branch(1, 1);
    s.PUMPBACK_UP(1) = true;
    s.QIN_FILE(1) = 50.0f, s.TIN_FILE(1) = 30.0f;
    s.QIN(1) = 3.0f;
    for (int k = s.KT; k <= s.KB(2); ++k) s.T1(k, 2) = s.T2(k, 2) = 4.0f + k, s.C1(k, 2, 1) = 0.5f * k;
    y4::BRANCH_BOUNDARIES(s);
    EXPECT_FLOAT_EQ(s.QIN(1), 3.0f);
    for (int k = s.KT; k <= s.KB(2); ++k) {
        EXPECT_FLOAT_EQ(s.T1(k, 1), 4.0f + k);
        EXPECT_FLOAT_EQ(s.C1(k, 1, 1), 0.5f * k);
    }
}

// Dam inflow from the outlet structures of another branch fills the column down to the bottom
// of the downstream segment; a same-waterbody inflow of another branch's face flow copies that
// segment's column. The single branch stands in for both ends here.
TEST(BranchInflow, DamInflowColumns) {
    FixtureRun r("inflow_basin");
    y4::State& s = *r.s;
    one_constituent(s);
    r.at_branch(1, 1);
    s.DAM_INFLOW(1) = true;
    s.UP_STRUCTURE_FLOW(1) = true;
    s.KB(2) = 6;  // shallower first segment: the column still reaches KB(ID) = 11
    s.QINSTR(1) = 6.0f, s.TINSTR(1) = 14.0f, s.CINSTR(1, 1) = 2.5f;
    y4::BRANCH_BOUNDARIES(s);
    EXPECT_FLOAT_EQ(s.QIN(1), 6.0f);
    EXPECT_FLOAT_EQ(s.TIN(1), 14.0f);
    for (int k = s.KT; k <= 11; ++k) EXPECT_FLOAT_EQ(s.T1(k, 1), 14.0f) << k;

    s.KB(2) = 11;
    s.UP_STRUCTURE_FLOW(1) = false;
    s.UHS(1) = 7;
    s.UH_BRANCH(1) = 1;
    for (int k = s.KT; k <= 11; ++k) s.T1(k, 7) = 1.0f, s.T2(k, 7) = 20.0f + k, s.C1(k, 7, 1) = 3.0f * k;
    y4::BRANCH_BOUNDARIES(s);
    EXPECT_FLOAT_EQ(s.TIN(1), 20.0f + s.KT);
    EXPECT_FLOAT_EQ(s.CIN(1, 1), 3.0f * s.KT);
    EXPECT_FLOAT_EQ(s.QIN(1), 6.0f);  // not set here
    for (int k = s.KT; k <= 11; ++k) {
        EXPECT_FLOAT_EQ(s.T1(k, 1), 20.0f + k);
        EXPECT_FLOAT_EQ(s.CONC_KIN(k, 1, 1), 3.0f * k);
    }
}

TEST(BranchOutflow, DownstreamColumnRepeatsTheLastSegmentOrThePumpedWater) {
    FixtureRun r("inflow_basin");
    y4::State& s = *r.s;
    one_constituent(s);
    r.at_branch(1, 1);
    for (int k = s.KT; k <= 11; ++k) s.T1(k, 11) = 5.0f + k, s.C1(k, 11, 1) = k;
    y4::BRANCH_BOUNDARIES(s);
    for (int k = s.KT; k <= 11; ++k) {
        EXPECT_FLOAT_EQ(s.T1(k, 12), 5.0f + k);
        EXPECT_FLOAT_EQ(s.T2(k, 12), 5.0f + k);
        EXPECT_FLOAT_EQ(s.C1(k, 12, 1), static_cast<float>(k));
    }
    s.PUMPBACK_DN(1) = true;
    s.TPB(1) = 3.0f, s.CPB(1, 1) = 0.25f;
    y4::BRANCH_BOUNDARIES(s);
    for (int k = s.KT; k <= 11; ++k) {
        EXPECT_FLOAT_EQ(s.T1(k, 12), 3.0f);
        EXPECT_FLOAT_EQ(s.C1(k, 12, 1), 0.25f);
    }
}

// The channel's external downstream head: the column ID+1 takes the head profile, its density
// is taken, and the face ID gets a pressure gradient; the inflow end has none beyond IU.
TEST(HeadBoundary, ExternalDownstreamHeadColumnAndItsFace) {
    FixtureRun r("channel");
    y4::State& s = *r.s;
    one_constituent(s);
    r.at_branch(1, 1);
    ASSERT_TRUE(s.DN_HEAD(1));
    ASSERT_TRUE(s.DH_EXTERNAL(1));
    EXPECT_EQ(y4::branch_first_column(s, 1, 2), 2);
    EXPECT_EQ(y4::branch_last_column(s, 1, 11), 12);
    for (int k = s.KT; k <= s.KB(12); ++k) s.TDH(k, 1) = 20.0f, s.CDH(k, 1, 1) = 1.5f;
    s.HDG(s.KT, 1) = -99.0f;  // the face IU-1 is not touched without an upstream head
    y4::BRANCH_BOUNDARIES(s);
    for (int k = s.KT; k <= s.KB(12); ++k) {
        EXPECT_FLOAT_EQ(s.T1(k, 12), 20.0f);
        EXPECT_FLOAT_EQ(s.C2(k, 12, 1), 1.5f);
        EXPECT_FLOAT_EQ(s.CONC_KIN(k, 12, 1), 1.5f);
        EXPECT_FLOAT_EQ(s.RHO(k, 12), y4::DENSITY(s, 20.0f, 1.5f, 0.0f));
    }
    EXPECT_EQ(s.I, 12);
    EXPECT_FLOAT_EQ(s.HDG(s.KT, 1), -99.0f);
    // Warmer, lighter water beyond the end: the pressure falls toward the head column at every
    // layer below the surface, and the surface-layer term is zero only where the columns match.
    for (int k = s.KT + 1; k <= s.KBMIN(11); ++k) EXPECT_LT(s.HDG(k, 11), 0.0f) << k;
    EXPECT_FLOAT_EQ(s.HDG(s.KT + 1, 10), 0.0f);
}

// Hydrostatic pressure with the full surface-layer height, and the pressure-gradient term of a
// face between two columns of different density, against values worked by hand.
TEST(Pressure, HydrostaticPressureAndGradientByHand) {
    FixtureRun r("inflow_basin");
    y4::State& s = *r.s;
    r.at_branch(1, 1);
    for (int k = 1; k <= s.KMX; ++k) s.T1(k, 5) = 25.0f;  // segment 5 warmer than the rest (10 C)
    y4::BRANCH_BOUNDARIES(s);
    const int kt = s.KT, jw = 1;
    const double g = 9.81, cold = y4::DENSITY(s, 10.0f, 0.0f, 0.0f), warm = y4::DENSITY(s, 25.0f, 0.0f, 0.0f);
    double p = 0.0;
    for (int k = kt; k <= s.KB(4); ++k) {
        p += g * cold * s.H(k, jw);
        EXPECT_NEAR(s.PHYD(k, 4), p, 1e-3 * p) << k;
    }
    // Face 4 (segments 4 and 5), layer kt+2: the mean of the differences at its top and bottom.
    const int k = kt + 2;
    const double dtop = g * (warm - cold) * (k - kt), dbot = g * (warm - cold) * (k - kt + 1);
    const double expected = s.PGFAC(4) * s.BHR(k, 4) * (dtop + dbot);
    EXPECT_NEAR(s.HDG(k, 4), expected, 2e-3 * std::fabs(expected));
    EXPECT_LT(s.HDG(k, 4), 0.0f);
    EXPECT_GT(s.HDG(k, 5), 0.0f);
    EXPECT_NEAR(s.HDG(k, 7), 0.0f, 1e-6);
}

}  // namespace
