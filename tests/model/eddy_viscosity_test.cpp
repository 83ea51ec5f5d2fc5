// The vertical eddy viscosity of a branch on the started inflow_basin fixture (9.5 m of water,
// layers of 1 m, surface layer 3, bottom layer 11, AZMAX 1.0): the floors without shear, the
// Richardson cap and the AZMAX bound, the formulations' keywords, internal weirs and density
// inversions.
#include "model/hydro/eddy_viscosity.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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

// Y4 at every interface of faces 1 to 8 interfaces deep (and the faces whose bottom is at or next
// to the surface), under a mixture of still, stable, strongly stable and unstable water, strong
// and weak shear and three AZMAX: AZ and SHEAR are the scalar formula's, bit for bit, and DZ of
// a stable layer is the mean of its interfaces' values.
TEST_F(Viscosity, Y4EveryInterfaceIsTheScalarFormula) {
    const int kt = s.KT, iu = s.IU, id = s.ID;
    ASSERT_EQ(kt, 3);
    const int kb[] = {11, 11, 10, 9, 8, 7, 6, 5, 4, 3};  // segments iu .. id
    ASSERT_EQ(id - iu + 1, 10);
    for (int i = iu; i <= id; ++i) s.KB(i) = kb[i - iu];
    for (int i = iu; i <= id - 1; ++i) {
        s.KBMIN(i) = std::min(s.KB(i), s.KB(i + 1));
        s.ONE_LAYER(i) = s.KB(i) == kt;
    }
    auto bits = [](float x) {
        std::uint32_t b;
        std::memcpy(&b, &x, 4);
        return b;
    };
    int capped = 0, still = 0, bounded = 0, unstable = 0;
    for (const float azmax : {1.0f, 1.0e-3f, 0.0f}) {
        std::uint32_t seed = 12345;
        auto uniform = [&](float lo, float hi) {
            seed = seed * 1664525u + 1013904223u;
            return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
        };
        s.AZMAX(1) = azmax;
        for (int i = iu; i <= id; ++i) {
            s.WSHY(i) = uniform(-1.0e-5f, 1.0e-5f);
            s.RHO(1, i) = 999.0f;
            for (int k = 1; k <= s.KMX; ++k) {
                s.U(k, i) = uniform(0.0f, 1.0f) < 0.3f && k > 1 ? s.U(k - 1, i) : uniform(-0.2f, 0.2f);
                // density steps by a pattern that faces 2m-1|2m meet shifted and faces 2m|2m+1 in step
                const int kind = (k + i / 2) % 4;
                if (k > 1)
                    s.RHO(k, i) = s.RHO(k - 1, i) + (kind == 0 ? 0.0f : kind == 1 ? 0.5f : kind == 2 ? 1.0e-4f : -0.01f);
                s.AZ(k, i) = std::pow(10.0f, uniform(-6.0f, -2.0f));
                s.DECAY(k, i) = uniform(0.0f, 1.0f);
                s.LAT_SHEAR(k, i) = uniform(-1.0e-4f, 1.0e-4f);
            }
        }
        // The scalar formula, from the inputs as they are before the call.
        std::vector<float> az(s.AZ.size()), shear(s.SHEAR.size()), dz(s.DZ.size());
        auto at = [&](int k, int i) { return static_cast<std::size_t>(k - 1) + static_cast<std::size_t>(i - 1) * s.KMX; };
        for (int i = iu; i <= id - 1; ++i) {
            if (s.ONE_LAYER(i)) continue;
            for (int k = kt; k <= std::max(s.KBMIN(i) - 1, kt); ++k) {
                const float den = k == kt ? 0.5f * (s.AVHKT(i) + s.AVHKT(i + 1)) : s.AVH(k, 1);
                const float hk = k == kt ? s.AVHKT(i) : s.AVH(k, 1);
                const float du = (s.U(k + 1, i) - s.U(k, i)) / den, sh = du * du;
                const float n = ((s.RHO(k + 1, i) - s.RHO(k, i)) + (s.RHO(k + 1, i + 1) - s.RHO(k, i + 1))) / (2.0f * hk);
                const float lateral = (s.WSHY(i) * s.DECAY(k, i) + s.LAT_SHEAR(k, i)) / (s.AZ(k, i) + 1.0e-20f);
                const float a0 = 0.4f * s.HMAX2 * std::sqrt(lateral * lateral + sh) + 1.4e-6f;
                float ri = 9.81f * n / (1000.0f * sh + 1.0e-20f);
                const float lower = std::log(a0 / azmax) / 1.5f;
                capped += ri >= 10.0f;
                still += ri == 0.0f;
                bounded += ri < lower && lower < 10.0f;
                unstable += ri < 0.0f;
                ri = std::min(std::max(ri, lower), 10.0f);
                const float e = std::exp(-1.5f * ri);
                shear[at(k, i)] = sh;
                az[at(k, i)] = std::max(1.4e-6f * (1.0f - e) + a0 * e, 1.4e-6f);
                dz[at(k, i)] = std::max(0.14f * (1.4e-7f * (1.0f - e) + a0 * e), 1.4e-7f);
            }
            const int km = s.KBMIN(i);
            if (km <= kt + 1 && s.KB(i) > km) az[at(km, i)] = 1.4e-6f;
        }
        y4::VERTICAL_EDDY_VISCOSITY(s);
        for (int i = iu; i <= id - 1; ++i) {
            if (s.ONE_LAYER(i)) continue;
            const int km = s.KBMIN(i), kend = std::max(km - 1, kt);
            const bool floor_at_km = km <= kt + 1 && s.KB(i) > km;
            for (int k = kt; k <= (floor_at_km ? km : kend); ++k) {
                const std::string where = "AZMAX " + std::to_string(azmax) + " k " + std::to_string(k) + " i " + std::to_string(i);
                EXPECT_EQ(bits(s.AZ(k, i)), bits(az[at(k, i)])) << where;
                if (k <= kend) {
                    EXPECT_EQ(bits(s.SHEAR(k, i)), bits(shear[at(k, i)])) << where;
                }
                if (k < kend && s.RHO(k, i) <= s.RHO(k + 1, i)) {
                    EXPECT_EQ(bits(s.DZ(k, i)), bits(0.5f * (dz[at(k, i)] + dz[at(k + 1, i)]))) << where;
                }
            }
        }
    }
    // Every way to the damping factor was taken.
    EXPECT_GT(capped, 0);
    EXPECT_GT(still, 0);
    EXPECT_GT(bounded, 0);
    EXPECT_GT(unstable, 0);
}

}  // namespace
