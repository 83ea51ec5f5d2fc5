// Circular pipe sections, the critical depth and the bracketing root finder.
#include "model/structures/circular_section.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "model/state/state.hpp"

namespace {

using y4::BAREA;
using y4::CDFUNC;
using y4::DEPTHCRIT;
using y4::TWIDTH;
using y4::WETPER;
using y4::ZBRENT1;

constexpr double kPi = 3.14159265358979323846;

// Closed forms by the central angle theta subtended by the water surface, in double.
struct Section {
    double area, top, perimeter;
};
Section by_angle(double y, double d) {
    const double theta = 2.0 * std::acos(1.0 - 2.0 * y / d);
    return {d * d / 8.0 * (theta - std::sin(theta)), d * std::sin(theta / 2.0), d * theta / 2.0};
}

TEST(CircularSection, PartlyFullMatchesClosedForms) {
    for (float D : {0.3f, 1.0f, 2.5f}) {
        for (double frac : {0.02, 0.1, 0.3, 0.5, 0.75, 0.9, 0.995}) {
            const float Y = static_cast<float>(frac * D);
            const Section ex = by_angle(Y, D);
            SCOPED_TRACE(testing::Message() << "D=" << D << " Y/D=" << frac);
            EXPECT_NEAR(BAREA(Y, D), ex.area, 2e-6 * D * D);
            EXPECT_NEAR(TWIDTH(Y, D), ex.top, 2e-6 * D);
            EXPECT_NEAR(WETPER(Y, D), ex.perimeter, 2e-6 * D);
        }
    }
}

TEST(CircularSection, EmptyHalfAndFull) {
    const float D = 1.6f;
    // Empty: nothing at the bottom, and a depth below the bottom counts as empty, not NaN.
    for (float Y : {0.0f, -0.2f}) {
        EXPECT_NEAR(BAREA(Y, D), 0.0f, 1e-6f) << Y;
        EXPECT_NEAR(TWIDTH(Y, D), 0.0f, 1e-6f) << Y;
        EXPECT_NEAR(WETPER(Y, D), 0.0f, 1e-6f) << Y;
    }
    // Half full: hydraulic radius D/4.
    EXPECT_NEAR(BAREA(D / 2, D), kPi * D * D / 8, 1e-6);
    EXPECT_NEAR(TWIDTH(D / 2, D), D, 1e-6);
    EXPECT_NEAR(WETPER(D / 2, D), kPi * D / 2, 1e-6);
    EXPECT_NEAR(BAREA(D / 2, D) / WETPER(D / 2, D), D / 4, 1e-6);
    // Full and above: whole circle, slot at the crown, hydraulic radius D/4 again.
    for (float Y : {D, 1.5f * D}) {
        EXPECT_FLOAT_EQ(BAREA(Y, D), 3.1415927f * D * D / 4.0f);
        EXPECT_FLOAT_EQ(TWIDTH(Y, D), 0.005f * D);
        EXPECT_FLOAT_EQ(WETPER(Y, D), 3.1415927f * D);
        EXPECT_NEAR(BAREA(Y, D) / WETPER(Y, D), D / 4, 1e-6);
    }
    // Area and perimeter run on into the full pipe; the top width closes to 0, then the slot.
    const float below = std::nextafter(D, 0.0f);
    EXPECT_NEAR(BAREA(below, D), BAREA(D, D), 1e-4f * D * D);
    EXPECT_NEAR(WETPER(below, D), WETPER(D, D), 1e-3f * D);
    EXPECT_LT(TWIDTH(below, D), 0.005f * D);
}

TEST(CircularSection, CriticalFlowFunctionSignAndTrend) {
    const float D = 1.0f;
    float last = CDFUNC(0.01f, 1.0f, D);
    EXPECT_GT(last, 0.0f);
    for (float Y = 0.05f; Y < 0.99f; Y += 0.05f) {
        const float f = CDFUNC(Y, 1.0f, D);
        EXPECT_LT(f, last) << Y;
        EXPECT_GT(CDFUNC(Y, 2.0f, D), f) << Y;
        last = f;
    }
    EXPECT_LT(last, 0.0f);
}

// Critical depth of the open section found in double by bisection, for comparison.
double critical_depth(double q, double d) {
    double lo = 1e-9 * d, hi = d * (1.0 - 1e-12);
    for (int n = 0; n < 200; ++n) {
        const double mid = 0.5 * (lo + hi);
        const Section s = by_angle(mid, d);
        (q * q * s.top > y4::State::G * s.area * s.area * s.area ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

TEST(CircularSection, CriticalDepthSatisfiesCriticalFlow) {
    struct Case {
        float D, Q;
    };
    for (const Case c : {Case{1.0f, 1.0f}, Case{1.0f, 0.01f}, Case{0.3f, 0.05f}, Case{2.0f, 15.0f},
                         Case{1.0f, 25.0f}, Case{0.6f, 1.0e-4f}}) {
        SCOPED_TRACE(testing::Message() << "D=" << c.D << " Q=" << c.Q);
        const float yc = DEPTHCRIT(c.Q, c.D);
        EXPECT_NEAR(yc, critical_depth(c.Q, c.D), 0.001);
        EXPECT_GT(yc, 0.0f);
        EXPECT_LE(yc, c.D);
    }
    EXPECT_NEAR(DEPTHCRIT(1.0f, 1.0f), 0.573f, 0.001f);
    // Only the square of the flow counts.
    EXPECT_FLOAT_EQ(DEPTHCRIT(-1.0f, 1.0f), DEPTHCRIT(1.0f, 1.0f));
}

TEST(CircularSection, CriticalDepthWithoutRootInTheBracket) {
    // No flow: zero, not whatever a search on a function without a sign change leaves.
    EXPECT_EQ(DEPTHCRIT(0.0f, 1.0f), 0.0f);
    EXPECT_EQ(DEPTHCRIT(1.0e-30f, 1.0f), 0.0f);
    // Supercritical even when full with the slot (about Q > 30.8 D^2.5): the crown.
    EXPECT_EQ(DEPTHCRIT(40.0f, 1.0f), 1.0f);
    EXPECT_EQ(DEPTHCRIT(200.0f, 2.0f), 2.0f);
}

TEST(RootFinder, ConvergesOnKnownFunctions) {
    // Bracketed from the start.
    float x1 = 0.0f, x2 = 1.0f;
    const float r = ZBRENT1([](float x, float a) { return std::cos(x) - a * x; }, x1, x2, 1e-6f, 1.0f);
    EXPECT_NEAR(r, 0.7390851f, 2e-6f);
    EXPECT_EQ(x1, 0.0f);
    EXPECT_EQ(x2, 1.0f);

    // Positive at both ends: the end with the smaller |f| moves out by a tenth of the
    // interval until the sign changes (15 moves), and the moved ends reach the caller.
    x1 = 1.0f;
    x2 = 2.0f;
    EXPECT_NEAR(ZBRENT1([](float x, float a) { return a - x; }, x1, x2, 1e-5f, 5.0f), 5.0f, 1e-5f);
    EXPECT_EQ(x1, 1.0f);
    EXPECT_NEAR(x2, 1.0 + std::pow(1.1, 15), 1e-4);

    // Not positive at X1: X1 is divided by 10 until the function turns positive (7 times).
    x1 = 1.0f;
    x2 = 1.0f;
    const float small = ZBRENT1([](float x, float a) { return 1.0f - a * x; }, x1, x2, 1e-10f, 2.0e6f);
    EXPECT_NEAR(x1, 1.0e-7f, 1e-12f);
    EXPECT_NEAR(small, 5.0e-7f, 1e-10f);
}

TEST(RootFinder, NoSignChangeIsBoundedAndReturnsLastEstimate) {
    // A function that is -1 everywhere: X1 is divided by 10 forty times, X2 (the tie goes to
    // X2) is moved out fifty times, and Brent's method, with no sign change to find, stops
    // within its hundred steps and returns its last estimate.
    int calls = 0;
    float x1 = 1.0f, x2 = 2.0f;
    const float r = ZBRENT1(
        [&calls](float, float a) {
            ++calls;
            return a;
        },
        x1, x2, 1e-6f, -1.0f);
    EXPECT_GT(calls, 2 + 40 + 50 + 2);
    EXPECT_LE(calls, 2 + 40 + 50 + 2 + 100);
    EXPECT_NEAR(x1, 1.0e-40f, 1e-42f);
    EXPECT_NEAR(x2, 2.0 * std::pow(1.1, 50), 0.01);
    EXPECT_TRUE(std::isfinite(r));
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, x2);
}

}  // namespace
