// Wind and momentum terms of a branch on the started inflow_basin fixture (segments 2-11 of
// 500 m, 20 m wide, surface layer 3 with 1.5 m of water, bottom layer 11, wind measured at 10 m,
// Chezy 70): drag and wind stress, ice, friction, shear, the one-layer face, the column sums.
#include "model/driver/momentum.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "model/driver/branch_boundaries.hpp"
#include "model/driver/eddy_viscosity.hpp"
#include "tests/model/hydro_fixture.hpp"

namespace {

using hydro_fixture::FixtureRun;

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

}  // namespace
