// DENSITY against an independent double-precision evaluation of the one-atmosphere equation of
// state and against published reference densities.
#include "model/hydro/density.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "model/state/state.hpp"

namespace {

enum class Water { Pure, Fresh, Salt };

// The published polynomial evaluated term by term in double, with no 4-byte rounding.
double reference(double t, double s, double ss, Water water, bool solids) {
    double r = 999.842594 + 6.793952e-2 * t - 9.095290e-3 * t * t + 1.001685e-4 * std::pow(t, 3) -
               1.120083e-6 * std::pow(t, 4) + 6.536332e-9 * std::pow(t, 5);
    if (solids) r += 6.2e-4 * ss;
    if (water == Water::Fresh) r += (8.221e-4 - 3.87e-6 * t + 4.99e-8 * t * t) * s;
    if (water == Water::Salt) {
        const double a = 0.824493 - 4.0899e-3 * t + 7.6438e-5 * t * t - 8.2467e-7 * std::pow(t, 3) +
                         5.3875e-9 * std::pow(t, 4);
        const double b = -5.72466e-3 + 1.0227e-4 * t - 1.6546e-6 * t * t;
        r += a * s + b * std::pow(s, 1.5) + 4.8314e-4 * s * s;
    }
    return r;
}

// Waterbody 1 fresh, waterbody 2 salt; suspended solids on or off.
struct DensityTest : ::testing::Test {
    y4::State s;
    void SetUp() override {
        s.NWB = 2;
        s.TDS_DENSITY.allocate(2);
        s.SALT_DENSITY.allocate(2);
        s.JW = 1;
    }
    void waterbody(int jw, Water water) {
        s.TDS_DENSITY(jw) = water == Water::Fresh;
        s.SALT_DENSITY(jw) = water == Water::Salt;
    }
};

// One ulp of a 4-byte real near 1000 kg/m^3 is 6.1e-5; the excess is rounded once per term.
constexpr double TOLERANCE = 1.5e-4;

TEST_F(DensityTest, PureWaterMatchesReferenceAndPublishedValues) {
    struct Case { float t; double published; } cases[] = {
        {0.0f, 999.8426}, {4.0f, 999.9750}, {20.0f, 998.2063}, {30.0f, 995.6511}};
    for (const Case& c : cases) {
        const float rho = y4::DENSITY(s, c.t, 0.0f, 0.0f);
        EXPECT_NEAR(rho, reference(c.t, 0, 0, Water::Pure, false), TOLERANCE) << c.t;
        EXPECT_NEAR(rho, c.published, 1e-4) << c.t;
    }
    for (float t = -2.0f; t <= 40.0f; t += 0.5f)
        EXPECT_NEAR(y4::DENSITY(s, t, 0.0f, 0.0f), reference(t, 0, 0, Water::Pure, false), TOLERANCE) << t;
}

TEST_F(DensityTest, FreshWaterIsDensestNearFourDegrees) {
    float best_t = 0.0f, best = 0.0f;
    for (int k = 0; k <= 800; ++k) {
        const float t = 0.01f * static_cast<float>(k);
        const float rho = y4::DENSITY(s, t, 0.0f, 0.0f);
        if (rho > best) { best = rho; best_t = t; }
    }
    EXPECT_NEAR(best_t, 4.0f, 0.15f);
    EXPECT_NEAR(best, 999.975, 1e-4);
    EXPECT_LT(y4::DENSITY(s, 0.0f, 0.0f, 0.0f), best);
    EXPECT_LT(y4::DENSITY(s, 8.0f, 0.0f, 0.0f), best);
}

TEST_F(DensityTest, DissolvedSolidsInFreshWater) {
    waterbody(1, Water::Fresh);
    EXPECT_NEAR(y4::DENSITY(s, 20.0f, 1000.0f, 0.0f), 998.971, 1e-3);
    for (float t : {0.0f, 10.0f, 25.0f})
        for (float ds : {50.0f, 500.0f, 5000.0f})
            EXPECT_NEAR(y4::DENSITY(s, t, ds, 0.0f), reference(t, ds, 0, Water::Fresh, false), TOLERANCE)
                << t << " " << ds;
}

TEST_F(DensityTest, SaltWater) {
    waterbody(1, Water::Salt);
    EXPECT_NEAR(y4::DENSITY(s, 0.0f, 35.0f, 0.0f), 1028.1063, 2e-4);
    EXPECT_NEAR(y4::DENSITY(s, 20.0f, 35.0f, 0.0f), 1024.763, 1e-3);
    for (float t : {2.0f, 10.0f, 28.0f})
        for (float sal : {0.5f, 10.0f, 20.0f, 38.0f})
            EXPECT_NEAR(y4::DENSITY(s, t, sal, 0.0f), reference(t, sal, 0, Water::Salt, false), TOLERANCE)
                << t << " " << sal;
}

TEST_F(DensityTest, SuspendedSolidsAddTheirTermAtEveryTemperature) {
    waterbody(1, Water::Fresh);
    for (float t : {0.0f, 4.0f, 15.0f, 30.0f}) {
        s.SUSP_SOLIDS = false;
        const float clear = y4::DENSITY(s, t, 200.0f, 100.0f);
        s.SUSP_SOLIDS = true;
        const float turbid = y4::DENSITY(s, t, 200.0f, 100.0f);
        EXPECT_NEAR(turbid - clear, 0.062, TOLERANCE) << t;
        EXPECT_NEAR(turbid, reference(t, 200, 100, Water::Fresh, true), TOLERANCE) << t;
    }
}

TEST_F(DensityTest, TermsFollowTheWaterbodyOfTheCall) {
    waterbody(1, Water::Fresh);
    waterbody(2, Water::Salt);
    s.JW = 1;
    const float fresh = y4::DENSITY(s, 10.0f, 30.0f, 0.0f);
    s.JW = 2;
    const float salt = y4::DENSITY(s, 10.0f, 30.0f, 0.0f);
    EXPECT_NEAR(fresh, reference(10, 30, 0, Water::Fresh, false), TOLERANCE);
    EXPECT_NEAR(salt, reference(10, 30, 0, Water::Salt, false), TOLERANCE);
    EXPECT_GT(salt - fresh, 20.0f);

    // Neither switch on (constituents off or dissolved solids inactive): pure water.
    waterbody(2, Water::Pure);
    EXPECT_EQ(y4::DENSITY(s, 10.0f, 30.0f, 0.0f), y4::DENSITY(s, 10.0f, 0.0f, 0.0f));
}

TEST_F(DensityTest, NegativeSalinityIsTakenAsFreshWaterNotNaN) {
    waterbody(1, Water::Salt);
    const float rho = y4::DENSITY(s, 12.0f, -5.0f, 0.0f);
    EXPECT_TRUE(std::isfinite(rho));
    EXPECT_EQ(rho, y4::DENSITY(s, 12.0f, 0.0f, 0.0f));
}

// A column's densities are DENSITY's of each cell bit for bit, with the concentrations limited
// below at 0 as the boundaries pass them; layers 2..12 so that whole groups of four and a tail
// both occur, with zeros of both signs, negatives, a NaN and extreme temperatures among them.
TEST_F(DensityTest, ColumnDensityIsTheDensityOfEveryCell) {
    const float t[13] = {0, 20.0f, -0.0f, 4.0f, 35.5f, -2.0f, 12.25f, NAN, 0.0f, 29.9f, 7.0f, 1e-30f, 18.0f};
    const float ds[13] = {0, 300.0f, -0.0f, -4.0f, 35.0f, 0.0f, NAN, 12.0f, 1e4f, -1e-30f, 0.5f, 34.0f, 1.0f};
    const float ss[13] = {0, 10.0f, 0.0f, -3.0f, -0.0f, 250.0f, 1.0f, 2.0f, NAN, 40.0f, 0.0f, 7.0f, 1e3f};
    auto bits = [](float v) {
        std::uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    for (Water water : {Water::Pure, Water::Fresh, Water::Salt})
        for (bool solids : {false, true}) {
            waterbody(1, water);
            s.SUSP_SOLIDS = solids;
            float rho[13] = {};
            y4::column_density(s, t, ds, ss, 2, 12, rho);
            for (int k = 2; k <= 12; ++k)
                EXPECT_EQ(bits(rho[k - 1]),
                          bits(y4::DENSITY(s, t[k - 1], std::max(ds[k - 1], 0.0f), std::max(ss[k - 1], 0.0f))))
                    << "layer " << k << " water " << static_cast<int>(water) << " solids " << solids;
            EXPECT_EQ(rho[0], 0.0f);  // outside the layers asked for
        }
}

}  // namespace
