// The vertical eddy viscosity of a branch on the started inflow_basin fixture (9.5 m of water,
// layers of 1 m, surface layer 3, bottom layer 11, AZMAX 1.0): the floors without shear, the
// Richardson cap and the AZMAX bound, the formulations' keywords, internal weirs and density
// inversions.
#include "model/hydro/eddy_viscosity.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "model/hydro/branch_boundaries.hpp"
#include "model/hydro/momentum.hpp"
#include "tests/model/hydro_fixture.hpp"

namespace {

using hydro_fixture::FixtureRun;
using y4::EddyViscosity;

struct Viscosity : ::testing::Test {
    FixtureRun r{"inflow_basin"};
    y4::State& s = *r.s;
    void SetUp() override {
        r.at_branch(1, 1);
        s.WIND(1) = 0.0f;
    }
    void run(const char* azc) {
        s.AZC(1) = azc;
        y4::BRANCH_BOUNDARIES(s);
        y4::WIND_AND_JUNCTION_TERMS(s);
        y4::VERTICAL_EDDY_VISCOSITY(s);
    }
};

TEST(EddyViscosityKeyword, FourNamesAndEverythingElseIsY4) {
    struct Case { const char* azc; EddyViscosity form; } cases[] = {
        {"    NICK", EddyViscosity::Nick}, {"   PARAB", EddyViscosity::Parabolic},
        {"     RNG", EddyViscosity::Rng},  {"     Y4N", EddyViscosity::Y4N},
        {"      Y4", EddyViscosity::Y4},   {"    nick", EddyViscosity::Y4},
        {"NICK    ", EddyViscosity::Y4},   {"     TKE", EddyViscosity::Y4}};
    for (const Case& c : cases) EXPECT_EQ(y4::eddy_viscosity_formulation(rt::Keyword(c.azc)), c.form) << c.azc;
}

// Still, mixed water: no shear and no density gradient, so the viscosity is the unlimited
// value itself: the floor for the mixing-length forms, the wind term for Y4.
TEST_F(Viscosity, StillMixedWaterGivesTheFloorsOrTheWindTerm) {
    for (const char* azc : {"    NICK", "   PARAB", "     Y4N"}) {
        run(azc);
        EXPECT_FLOAT_EQ(s.AZ(s.KT + 3, 5), 1.4e-6f) << azc;
        EXPECT_FLOAT_EQ(s.DZ(s.KT + 3, 5), 1.96e-7f) << azc;
        EXPECT_FLOAT_EQ(s.DZQ(s.KT + 3, 5), 1.96e-7f) << azc;
    }
    // Y4 with a cross wind at the surface interface: A0 = 0.4*HMAX^2*WSHY*DECAY/AZ_old + 1.4e-6.
    s.WIND(1) = 5.0f;
    s.PHI(1) = s.PHI0(5) + 0.5f * y4::State::PI;
    const int k = s.KT;
    s.AZ(k, 5) = 1.0e-8f;
    run("      Y4");
    const float a0 = 0.4f * s.HMAX2 * s.WSHY(5) * s.DECAY(k, 5) / 1.0e-8f + 1.4e-6f;
    ASSERT_GT(a0, 2.0e-6f);
    ASSERT_LT(a0, s.AZMAX(1));
    EXPECT_NEAR(s.AZ(k, 5), a0, 1e-5f * a0);
}

// A strong stable step with little shear: Ri reaches its cap of 10 and AZ stays just above the
// floor, by about 3.06e-7 times A0. A0 above AZMAX in mixed water is brought down to AZMAX.
TEST_F(Viscosity, RichardsonCapAndAzmaxBound) {
    const int kt = s.KT, k = kt + 3;
    for (int i = 1; i <= s.IMX; ++i)
        for (int kk = 1; kk <= s.KMX; ++kk) s.T1(kk, i) = kk <= k ? 25.0f : 5.0f;
    for (int i = s.IU; i <= s.ID; ++i) s.U(k, i) = 0.01f;
    run("    NICK");
    const float shear = s.SHEAR(k, 5);
    ASSERT_GT(shear, 0.0f);
    // Depth and height above the bed of interface k (taken at the top of its layer).
    const int kb = s.KB(5);
    const float d = static_cast<float>(s.H(kb, 1) + s.EL(kt, 5) - s.Z(5) - s.EL(kb, 5));
    const float h = s.H(kb, 1) + s.EL(k, 5) - s.EL(kb, 5);
    const float r = h / d, q = 1.0f - r, l = d * (0.14f - 0.08f * q * q - 0.06f * q * q * q * q);
    const float a0 = std::max(l * l * std::sqrt(shear), 1.4e-6f);
    const float e = std::exp(-15.0f);
    EXPECT_NEAR(s.AZ(k, 5), 1.4e-6f * (1.0f - e) + a0 * e, 1e-12f);
    EXPECT_LT(s.AZ(k, 5), 1.5e-6f);

    // Mixed water, strong shear, a small AZMAX: damped down to AZMAX exactly.
    for (int i = 1; i <= s.IMX; ++i)
        for (int kk = 1; kk <= s.KMX; ++kk) s.T1(kk, i) = 10.0f, s.U(kk, i) = kk <= k ? 0.5f : -0.5f;
    s.AZMAX(1) = 1.0e-4f;
    run("    NICK");
    EXPECT_NEAR(s.AZ(k, 5), 1.0e-4f + 1.4e-6f, 2e-8f);
}

// PARAB's shear velocity: from a bed slope of either sign, SQRT(HBAR*g*|SLOPE|); without one,
// the mean over the layers of SQRT(SQRT(SHEAR)*AZ) of the interface above, AZ being a kinematic
// viscosity (no further division by the density). Mixed water, so AZ is A0 itself.
TEST_F(Viscosity, ParabolicShearVelocity) {
    const int kt = s.KT, i = 5, k = kt + 3;
    for (int ii = 1; ii <= s.IMX; ++ii)
        for (int kk = 1; kk <= s.KMX; ++kk) s.U(kk, ii) = 0.02f * (s.KMX - kk);
    const int kb = s.KB(i), km = s.KBMIN(i);
    const float d = static_cast<float>(s.H(kb, 1) + s.EL(kt, i) - s.Z(i) - s.EL(kb, i));
    const float h = s.H(kb, 1) + s.EL(k, i) - s.EL(kb, i), r = h / d;
    struct Case { float slope; } cases[] = {{0.0f}, {2.0e-4f}, {-2.0e-4f}};
    for (const Case& c : cases) {
        s.SLOPE(1) = c.slope;
        for (int kk = 1; kk <= s.KMX; ++kk) s.AZ(kk, i) = 1.0e-3f;
        const float shear_above_surface = s.SHEAR(kt - 1, i);
        run("   PARAB");
        EXPECT_NEAR(s.SHEAR(kt + 1, i), 4.0e-4f, 1e-9f);
        float ustar = std::sqrt(d * 9.81f * std::fabs(c.slope));
        if (c.slope == 0.0f) {
            float sum = std::sqrt(std::sqrt(shear_above_surface) * 1.0e-3f);
            for (int kk = kt + 1; kk <= km; ++kk) sum += std::sqrt(std::sqrt(s.SHEAR(kk - 1, i)) * 1.0e-3f);
            ustar = sum / static_cast<float>(km - kt + 1);
        }
        const float a0 = 0.41f * ustar * h * (1.0f - r);
        ASSERT_GT(a0, 1.0e-5f) << c.slope;
        EXPECT_NEAR(s.AZ(k, i), a0, 1e-5f * a0) << c.slope;
    }
}

TEST_F(Viscosity, InternalWeirAndInversion) {
    const int kt = s.KT, k = kt + 2;
    // Lighter water under heavier water at interface k of segment 6 only.
    for (int kk = 1; kk <= s.KMX; ++kk) s.T1(kk, 6) = kk <= k ? 4.0f : 20.0f;
    s.INTERNAL_WEIR(k, 5) = true;
    run("     Y4N");
    EXPECT_EQ(s.AZ(k, 5), 0.0f);
    EXPECT_GT(s.DZ(k, 5), 0.0f);
    EXPECT_FLOAT_EQ(s.DZ(k, 6), 1000.0f);
    EXPECT_LE(s.DZQ(k, 6), 1.0e-4f);
    EXPECT_GT(s.DZQ(k, 6), 1.0e-7f);
    EXPECT_LT(s.DZ(k, 8), 1000.0f);
}

}  // namespace
