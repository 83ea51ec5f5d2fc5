// Wind and momentum terms of a branch on the started inflow_basin fixture (segments 2-11 of
// 500 m, 20 m wide, surface layer 3 with 1.5 m of water, bottom layer 11, wind measured at 10 m,
// Chezy 70): drag and wind stress, ice, friction, shear, the one-layer face, the column sums;
// and the junction momentum on the two-branch geometry fixture.
#include "model/hydro/momentum.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "model/hydro/branch_boundaries.hpp"
#include "model/hydro/eddy_viscosity.hpp"
#include "model/setup/geometry.hpp"
#include "model/setup/initial_conditions.hpp"
#include "model/setup/process_setup.hpp"
#include "model/setup/switches.hpp"
#include "model/state/start_values.hpp"
#include "tests/model/hydro_fixture.hpp"

namespace {

using hydro_fixture::FixtureRun;
namespace fs = std::filesystem;

struct Momentum : ::testing::Test {
    FixtureRun r{"inflow_basin"};
    y4::State& s = *r.s;
    void SetUp() override { r.at_branch(1, 1); }
    // The whole per-branch sequence of the step.
    void terms() {
        y4::BRANCH_BOUNDARIES(s);
        y4::WIND_AND_JUNCTION_TERMS(s);
        y4::VERTICAL_EDDY_VISCOSITY(s);
        y4::MOMENTUM_TERMS(s);
    }
};

// The wind is measured at 10 m, so W10 is the wind itself; along the segments (PHI = PHI0).
TEST_F(Momentum, DragAndWindStressFollowTheWindSpeedBands) {
    struct Case { float wind, cz; } cases[] = {
        {0.5f, 0.0f}, {0.999f, 0.0f}, {1.0f, 0.0005f}, {9.0f, 0.0015f}, {14.99f, 0.0005f * std::sqrt(14.99f)},
        {15.0f, 0.0026f}, {25.0f, 0.0026f}};
    for (const Case& c : cases) {
        s.WIND(1) = c.wind;
        s.PHI(1) = s.PHI0(5);
        y4::BRANCH_BOUNDARIES(s);
        y4::WIND_AND_JUNCTION_TERMS(s);
        EXPECT_NEAR(s.W10(5), c.wind, 1e-5f * c.wind);
        EXPECT_NEAR(s.CZ(5), c.cz, 1e-7f) << c.wind;
        const float stress = c.wind * c.wind * c.cz * 1.25f / 1000.0f;
        EXPECT_NEAR(s.WSHX(5), stress, 1e-6f * stress + 1e-12f) << c.wind;
        EXPECT_NEAR(s.WSHY(5), 0.0f, 1e-6f * stress + 1e-12f) << c.wind;
    }
    // A wind across the segments pushes sideways only; under ice nothing.
    s.WIND(1) = 10.0f;
    s.PHI(1) = s.PHI0(5) + 0.5f * y4::State::PI;
    terms();
    EXPECT_NEAR(s.WSHX(5), 0.0f, 1e-9f);
    EXPECT_GT(s.WSHY(5), 0.0f);
    s.PHI(1) = s.PHI0(5);
    for (int i = 1; i <= s.IMX; ++i) s.WIND_ICE(i) = 0.0f;
    terms();
    EXPECT_EQ(s.WSHX(5), 0.0f);
    EXPECT_EQ(s.WSHY(5), 0.0f);
    EXPECT_EQ(s.ST(s.KT, 5), 0.0f);
    EXPECT_EQ(s.SB(s.KB(5), 5), 0.0f);
}

// Still water without wind: every term of the momentum balance and every column sum is zero.
TEST_F(Momentum, StillWaterHasNoMomentum) {
    s.WIND(1) = 0.0f;
    terms();
    for (int i = s.IU; i <= s.ID - 1; ++i) {
        EXPECT_EQ(s.MOM_SUM(i), 0.0) << i;
        EXPECT_EQ(s.FLOW_SUM(i), 0.0) << i;
        for (int k = s.KT; k <= s.KB(i); ++k) {
            EXPECT_EQ(s.ST(k, i), 0.0f);
            EXPECT_EQ(s.SB(k, i), 0.0f);
            EXPECT_EQ(s.ADMX(k, i), 0.0f);
        }
        EXPECT_GT(s.BHRHO(i), 0.0);
    }
    // BHRHO: the areas of both columns over their densities, down to KBMIN.
    double bhrho = s.BHKTOLD(5) / s.RHO(s.KT, 5) + s.BHKTOLD(6) / s.RHO(s.KT, 6);
    for (int k = s.KT + 1; k <= s.KBMIN(5); ++k) bhrho += s.BH(k, 5) / s.RHO(k, 5) + s.BH(k, 6) / s.RHO(k, 6);
    EXPECT_NEAR(s.BHRHO(5), bhrho, 1e-9 * bhrho);
}

// A uniform flow of 0.1 m/s: bottom friction only in the bottom layer, side friction in every
// layer (Chezy: g/C^2 times the perimeter), no shear between layers, and advection only where
// the velocity changes (the inflow face is still).
TEST_F(Momentum, UniformFlowFeelsFrictionAtWallsAndBed) {
    s.WIND(1) = 0.0f;
    const float u = 0.1f;
    for (int i = s.IU; i <= s.ID; ++i)
        for (int k = s.KT; k <= s.KB(i); ++k) s.U(k, i) = u;
    terms();
    const int kt = s.KT, kb = s.KB(5);
    const float f = 9.81f / (70.0f * 70.0f);
    EXPECT_NEAR(s.SB(kt + 2, 5), u * u * f * 2.0f, 1e-9f);                 // two walls of 1 m
    EXPECT_NEAR(s.SB(kb, 5), u * u * f * (2.0f + 20.0f), 1e-8f);            // and the bed
    EXPECT_NEAR(s.SB(kt, 5), u * u * f * 2.0f * s.HRKT1(5), 1e-8f);
    EXPECT_NEAR(s.ADMX(kt + 2, 5), 0.0f, 1e-9f);
    EXPECT_GT(s.ADMX(kt + 2, 2), 0.0f);  // the still inflow face IU-1 upstream
    // Face flows: segment 5 passes as much as it receives.
    EXPECT_NEAR(s.FLOW_SUM(5), 0.0, 1e-4);
    double out = 0.0;
    for (int k = kt; k <= s.KB(2); ++k) out += u * (k == kt ? s.BHRKTOLD(2) : s.BHR(k, 2));
    EXPECT_NEAR(s.FLOW_SUM(2), out, 1e-4 * out);  // the upstream end: no flow in

    // Manning: the factor follows the hydraulic radius of each layer.
    s.MANNING(1) = true;
    for (int i = 1; i <= s.IMX; ++i) s.FRIC(i) = 0.03f;
    terms();
    const float p = 2.0f, rh = s.BHR(kt + 2, 5) / p;
    EXPECT_NEAR(s.SB(kt + 2, 5), u * u * p * 9.81f * 0.03f * 0.03f / std::cbrt(rh), 1e-7f);
}

// Explicit viscosity: the shear of a velocity jump enters ST and SB; with the implicit
// solution it is left to the velocities.
TEST_F(Momentum, InterfacialShearOnlyWhenExplicit) {
    s.WIND(1) = 0.0f;
    for (int i = s.IU; i <= s.ID; ++i) s.U(s.KT, i) = 0.2f;
    s.IMPLICIT_AZ(1) = false;
    terms();
    const int kt = s.KT;
    const float expected = 0.5f * (s.BR(kt, 5) + s.BR(kt + 1, 5)) * s.AZ(kt, 5) * 0.2f /
                           (0.5f * (s.AVHKT(5) + s.AVHKT(6)));
    EXPECT_NEAR(s.ST(kt + 1, 5), expected, 1e-6f * expected);
    EXPECT_GT(s.ST(kt + 1, 5), 0.0f);
    s.IMPLICIT_AZ(1) = true;
    terms();
    EXPECT_EQ(s.ST(kt + 1, 5), 0.0f);
}

// A face whose segment holds a single layer gets only the surface terms: ST at the top, the
// surface friction with the full-width perimeter and the wind that reaches the bottom.
TEST_F(Momentum, OneLayerFace) {
    s.WIND(1) = 10.0f;
    s.PHI(1) = s.PHI0(5);
    for (int i = s.IU; i <= s.ID; ++i) s.U(s.KT, i) = 0.1f;
    s.ONE_LAYER(5) = true;
    s.KBMIN(5) = s.KT;
    s.ST(s.KT + 1, 5) = 123.0f;  // left alone
    terms();
    const int kt = s.KT;
    EXPECT_FLOAT_EQ(s.ST(kt + 1, 5), 123.0f);
    const float f = 9.81f / (70.0f * 70.0f);
    const float p = 2.0f * s.HRKT1(5) + s.BR(s.KTI(5), 5);
    const float bottom_wind = 0.5f * s.WSHX(5) * s.DECAY(kt, 5) * (s.BR(kt - 1, 5) + s.BR(kt, 5));
    EXPECT_NEAR(s.SB(kt, 5), 0.01f * p * f + bottom_wind, 1e-7f);
    EXPECT_FLOAT_EQ(s.ST(kt, 5), s.WSHX(5) * s.BR(s.KTI(5), 5));
}

// The downstream flow boundary: the outflows leave through the face ID.
TEST_F(Momentum, DownstreamFlowEndCountsTheOutflow) {
    s.WIND(1) = 0.0f;
    for (int k = s.KT; k <= s.KB(11); ++k) s.QOUT(k, 1) = 0.5f, s.U(k, 10) = 0.01f;
    terms();
    double expected = 0.0;
    for (int k = s.KT; k <= s.KB(11); ++k) expected += 0.5 - 0.01f * (k == s.KT ? s.BHRKTOLD(10) : s.BHR(k, 10));
    EXPECT_NEAR(s.FLOW_SUM(11), expected, 1e-5);
}

// A branch of one segment: the face upstream of it (IU-1 = ID-1) carries the inflow, which the
// water surface adds at the upstream end, so the downstream end must not count it again.
TEST_F(Momentum, OneSegmentBranchCountsItsUpstreamFaceOnce) {
    s.WIND(1) = 0.0f;
    s.CUS(1) = 11;
    r.at_branch(1, 1);
    s.DLT = 10.0f;
    for (int k = s.KT; k <= s.KB(11); ++k) {
        s.U(k, 10) = 0.05f, s.U(k, 11) = 0.02f;
        s.ADMXJ(k, 10) = 0.5f, s.ADMXJ(k, 11) = 0.001f;
        s.QOUT(k, 1) = 0.3f;
    }
    struct Case { bool head; } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        s.DN_FLOW(1) = !c.head;
        s.DN_HEAD(1) = s.DH_EXTERNAL(1) = c.head;
        terms();
        double expected = 0.0;
        for (int k = s.KT; k <= s.KB(11); ++k)
            expected += 0.001f * 10.0f + (c.head ? 0.02f * (k == s.KT ? s.BHRKTOLD(11) : s.BHR(k, 11)) : 0.3f);
        EXPECT_NEAR(s.FLOW_SUM(11), expected, 1e-6 * std::fabs(expected)) << (c.head ? "head" : "flow");
    }
}

// Junction momentum on a grid of two branches in one waterbody (main stem 2-6, side arm 9-11,
// surface layer 4): a branch that ends in segment 4 or starts from it brings momentum into the
// main stem only in the layers whose velocity points into it, and lateral inflow from the angle
// between them; a branch that the main stem merely continues brings nothing.
TEST(JunctionMomentum, BranchesJoiningTheMainStem) {
    const auto geometry = fs::path(TAVRIN_FIXTURES) / "geometry";
    auto two_branch = [&] {
        auto s = std::make_unique<y4::State>(geometry);
        s->NWB = 1, s->NBR = 2, s->IMX = 12, s->KMX = 7, s->NDAY = 1;
        y4::allocate_state(*s);
        s->US(1) = 2, s->DS(1) = 6, s->US(2) = 9, s->DS(2) = 11;
        s->NL(1) = s->NL(2) = 1;
        s->BS(1) = 1, s->BE(1) = 2, s->JBDN(1) = 1, s->ELBOT(1) = 100.0f;
        s->BTHFN(1) = "bth_two_branch.npt";
        s->T2I(1) = 10.0f;
        y4::read_bathymetry(*s);
        y4::set_initial_condition_switches(*s);
        y4::set_start_values(*s, false);
        y4::set_control_switches(*s);
        y4::branch_slopes(*s);
        y4::initial_geometry(*s);
        y4::initial_conditions(*s);
        s->JW = 1, s->KT = s->KTWB(1), s->JB = 1, s->IU = s->CUS(1), s->ID = s->DS(1);
        s->WINDH(1) = 10.0f, s->FI(1) = 0.01f, s->DLT = 10.0f;
        return s;
    };
    const float third = y4::State::PI / 3.0f;
    struct Case {
        const char* what;
        int uhs2, dhs2, uhs1, at;
        float admxj_top, qlat_top;  // layer KT = 4 of segment `at`; layer 5 flows away and gets nothing
    } cases[] = {
        {"ends in 4", 0, 4, 0, 4, 0.5f * 0.2f * 30.0f / (10.0f * 1000.0f), std::sin(third) * 3.0f},
        {"starts from 4", 4, 0, 0, 4, 0.5f * 0.2f * 40.0f / (10.0f * 1000.0f), std::sin(third) * 4.0f},
        {"continued by the main stem", 0, 2, 11, 2, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sp = two_branch();
        y4::State& s = *sp;
        s.UHS(2) = c.uhs2, s.DHS(2) = c.dhs2, s.UHS(1) = c.uhs1;
        s.PHI0(11) = s.PHI0(c.at) - third;  // the arm's last segment meets the stem at 60 degrees
        s.PHI0(9) = s.PHI0(c.at) + third;   // and so does its first
        const int kt = s.KT;
        // Layer KT: towards the stem (down the arm at its end, up the arm at its start).
        s.U(kt, 11) = 0.2f, s.U(kt + 1, 11) = -0.1f;
        s.U(kt, 9) = -0.2f, s.U(kt + 1, 9) = 0.1f;
        s.VOLDH(kt, 2) = 30.0f, s.VOLDH(kt + 1, 2) = 20.0f;
        s.VOLUH(kt, 2) = 40.0f, s.VOLUH(kt + 1, 2) = 20.0f;

        y4::BRANCH_BOUNDARIES(s);
        y4::WIND_AND_JUNCTION_TERMS(s);
        y4::VERTICAL_EDDY_VISCOSITY(s);
        y4::MOMENTUM_TERMS(s);

        EXPECT_NEAR(s.ADMXJ(kt, c.at), c.admxj_top, 1e-6f * c.admxj_top + 1e-12f);
        EXPECT_NEAR(s.QLAT(kt, c.at), c.qlat_top, 1e-5f * c.qlat_top + 1e-12f);
        EXPECT_EQ(s.ADMXJ(kt + 1, c.at), 0.0f);
        EXPECT_EQ(s.QLAT(kt + 1, c.at), 0.0f);
        const float lat = 0.125f * 0.01f * s.RHO(kt, c.at) *
                          std::pow(c.qlat_top / (s.DLX(c.at) * s.HKTOLD(c.at)), 2.0f);
        EXPECT_NEAR(s.LAT_SHEAR(kt, c.at), lat, 1e-5f * lat + 1e-20f);
        for (int i = 2; i <= 6; ++i) {
            if (i == c.at) continue;
            EXPECT_EQ(s.ADMXJ(kt, i), 0.0f) << i;
        }
        // Still water in the stem: the junction momentum is all its segments' column sums hold,
        // into the segment at the junction and out of the next one.
        if (c.at != 2) {
            EXPECT_NEAR(s.FLOW_SUM(c.at), c.admxj_top * 10.0, 1e-6);
            EXPECT_NEAR(s.FLOW_SUM(c.at + 1), -c.admxj_top * 10.0, 1e-6);
        }
    }
}

}  // namespace
