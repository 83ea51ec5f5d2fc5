// Selective withdrawal on a hand-built column: segment 4 (the branch's downstream segment) and
// segment 3 beside it, surface layer 2 (top at 20 m, water surface 19.8 m), bottom layer 10
// (bottom at 11 m), 1 m layers, face areas 20 m2 (16 m2 in the surface layer).
#include "model/boundary/withdrawal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "model/setup/process_setup.hpp"

namespace {

constexpr int KT = 2, KB = 10, ID = 4, IL = 3, JB = 1;

struct Withdrawal : ::testing::Test {
    std::unique_ptr<y4::State> p = std::make_unique<y4::State>();
    y4::State& s = *p;

    void SetUp() override {
        s.NWB = 1; s.NBR = 1; s.IMX = 5; s.KMX = 12;
        s.NST = 2; s.NWD = 1; s.NDAY = 4;
        y4::allocate_state(s);
        y4::allocate_structure_tables(s);
        s.JB = JB; s.ID = ID; s.I = IL; s.KT = KT;
        s.COSA(JB) = 1.0f;
        s.SINA(JB) = 0.0f;
        for (int i : {IL, ID}) {
            s.KB(i) = KB;
            s.DLX(i) = 1000.0f;
            s.Z(i) = 0.2;
            s.BHRKTOLD(i) = 16.0f;
            for (int k = 1; k <= s.KMX; ++k) s.EL(k, i) = 22.0f - static_cast<float>(k);
            for (int k = KT + 1; k <= KB; ++k) s.BHR(k, i) = 20.0f;
        }
        density([](int) { return 999.0f; });
        for (int js = 1; js <= s.NST; ++js) outlet(js, 1.0f, 15.5f);
        s.QWD(1) = 1.0f; s.EWD(1) = 15.5f; s.KTWD(1) = KT; s.KBWD(1) = KB;
    }

    void density(const std::function<float(int)>& rho) {
        for (int i : {IL, ID})
            for (int k = 1; k <= s.KMX; ++k) s.RHO(k, i) = rho(k);
    }
    // 1 kg/m3 per metre: strong stratification.
    void stratify() { density([](int k) { return 996.0f + static_cast<float>(k - KT); }); }

    void outlet(int js, float q, float e, bool point = true, float w = 1.0f, int kts = KT, int kbs = KB) {
        s.QSTR(js, JB) = q; s.ESTR_W(js, JB) = e; s.WSTR_W(js, JB) = w;
        s.KTSTR_W(js, JB) = kts; s.KBSTR_W(js, JB) = kbs; s.POINT_SINK(js, JB) = point;
    }
    void downstream(int js) { y4::DOWNSTREAM_WITHDRAWAL(s, js); }
    void lateral() { int jwd = 1; y4::LATERAL_WITHDRAWAL(s, jwd); }

    float area(int k) const { return k == KT ? 16.0f : 20.0f; }
    float mixed_area_total(int top, int bot) const {
        float a = 0.0f;
        for (int k = top; k <= bot; ++k) a += area(k);
        return a;
    }
    // Layers of the column holding flow.
    static std::pair<int, int> flowing(const std::function<float(int)>& q) {
        int top = 0, bot = 0;
        for (int k = 1; k <= 12; ++k)
            if (q(k) != 0.0f) { if (!top) top = k; bot = k; }
        return {top, bot};
    }
};

// Whatever the column and the outlet, the layer shares are finite, non-negative, inside the
// column and add up to the flow; QOUT gains exactly the shares of every structure handled.
TEST_F(Withdrawal, SharesAddUpToTheFlowAndQoutGainsThem) {
    struct Case { const char* what; bool strat; float e0; bool point; float w; int kts, kbs; float q; };
    const Case cases[] = {
        {"mixed, mid-depth", false, 15.5f, true, 1.0f, KT, KB, 3.0f},
        {"stratified, mid-depth", true, 15.5f, true, 1.0f, KT, KB, 3.0f},
        {"stratified, line sink", true, 15.5f, false, 5.0f, KT, KB, 3.0f},
        {"above the surface", true, 25.0f, true, 1.0f, KT, KB, 2.0f},
        {"below the bottom", true, 5.0f, true, 1.0f, KT, KB, 2.0f},
        {"near the bottom", true, 11.2f, false, 2.0f, KT, KB, 40.0f},
        {"near the surface", true, 19.7f, true, 1.0f, KT, KB, 40.0f},
        {"limited to 4..7", true, 15.5f, true, 1.0f, 4, 7, 3.0f},
        {"lowest allowed above the outlet", true, 15.5f, true, 1.0f, KT, 4, 3.0f},
        {"no flow", true, 15.5f, true, 1.0f, KT, KB, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.strat) stratify(); else density([](int) { return 999.0f; });
        float before[13];
        for (int k = 1; k <= 12; ++k) s.QOUT(k, JB) = before[k] = 0.1f * static_cast<float>(k % 3);
        float gained[13] = {};
        for (int js = 1; js <= 2; ++js) {
            outlet(js, c.q * static_cast<float>(js), c.e0, c.point, c.w, c.kts, c.kbs);
            downstream(js);
            float sum = 0.0f;
            for (int k = 1; k <= 12; ++k) {
                const float q = s.QSTRK(k);
                ASSERT_TRUE(std::isfinite(q) && q >= 0.0f) << k;
                if (k < KT || k > KB) {
                    EXPECT_EQ(q, 0.0f) << k;
                }
                sum += q;
                gained[k] += q;
            }
            EXPECT_NEAR(sum, c.q * static_cast<float>(js), 1e-5f * c.q + 1e-30f);
        }
        for (int k = 1; k <= 12; ++k) EXPECT_NEAR(s.QOUT(k, JB), before[k] + gained[k], 1e-6f * (1.0f + gained[k])) << k;

        // The same outlet drawn from the side of segment 3.
        s.QWD(1) = c.q; s.EWD(1) = c.e0; s.KTWD(1) = c.kts; s.KBWD(1) = c.kbs;
        for (int k = 1; k <= 12; ++k) s.QSW(k, 1) = 7.0f;
        lateral();
        float sum = 0.0f;
        for (int k = 1; k <= 12; ++k) {
            const float q = s.QSW(k, 1);
            ASSERT_TRUE(std::isfinite(q) && q >= 0.0f) << k;
            if (k < s.KTW(1) || k > s.KBW(1)) {
                EXPECT_EQ(q, 0.0f) << k;
            }
            sum += q;
        }
        EXPECT_NEAR(sum, c.q, 1e-5f * c.q + 1e-30f);
        EXPECT_GE(s.KTW(1), KT);
        EXPECT_LE(s.KTW(1), s.KBW(1));
        EXPECT_LE(s.KBW(1), KB);
    }
}

// Mixed: the whole depth, in proportion to the face areas (the surface layer's area at the start
// of the step). Strongly stratified: a thin zone around the outlet layer, which takes the most.
TEST_F(Withdrawal, StratificationNarrowsTheZone) {
    downstream(1);
    for (int k = KT; k <= KB; ++k) EXPECT_NEAR(s.QSTRK(k), area(k) / mixed_area_total(KT, KB), 1e-6f) << k;
    lateral();
    EXPECT_EQ(s.KTW(1), KT);
    EXPECT_EQ(s.KBW(1), KB);
    for (int k = KT; k <= KB; ++k) EXPECT_NEAR(s.QSW(k, 1), area(k) / mixed_area_total(KT, KB), 1e-6f) << k;

    stratify();
    downstream(1);
    const auto [top, bot] = flowing([&](int k) { return s.QSTRK(k); });
    EXPECT_GE(top, 4);
    EXPECT_LE(bot, 8);
    for (int k = KT; k <= KB; ++k)
        if (k != 6) {
            EXPECT_LT(s.QSTRK(k), s.QSTRK(6)) << k;
        }
    lateral();
    EXPECT_GE(s.KTW(1), 4);
    EXPECT_LE(s.KBW(1), 9);
    for (int k = KT; k <= KB; ++k) EXPECT_NEAR(s.QSW(k, 1), s.QSTRK(k), 1e-6f) << k;

    // More flow draws from further away.
    outlet(1, 50.0f, 15.5f);
    downstream(1);
    const auto [top50, bot50] = flowing([&](int k) { return s.QSTRK(k); });
    EXPECT_LT(top50, top);
    EXPECT_GT(bot50, bot);

    // On a sloping bed the outlet is placed at the downstream face, half a segment lower: the
    // same elevation lies one layer higher there.
    outlet(1, 1.0f, 15.5f);
    s.SINA(JB) = 0.002f;
    downstream(1);
    for (int k = KT; k <= KB; ++k)
        if (k != 5) {
            EXPECT_LT(s.QSTRK(k), s.QSTRK(5)) << k;
        }
}

// Worked distributions in the stratified column (point sink, 1 m3/s): mid-depth, where the zone
// ends on the density parabola's roots; near the surface, where the outlet in the top tenth of
// the span doubles the zone; under a lowest allowed layer 4, where the zone is bounded by the
// surface and by the bottom of layer 4 and the density differences are scaled to them; within
// layers 5..7, where the zone reaches past the bottom of layer 7 and the lower difference, scaled
// to it, sets the parabola.
TEST_F(Withdrawal, WorkedDistributions) {
    stratify();
    struct Case { float e0; int kts, kbs; float share[13]; } cases[] = {
        {15.5f, KT, KB, {0, 0, 0, 0, 5 / 35.0f, 8 / 35.0f, 9 / 35.0f, 8 / 35.0f, 5 / 35.0f}},
        {19.5f, KT, KB, {0, 0, 0.273504f, 0.320513f, 0.256410f, 0.149573f}},
        {19.0f, KT, 4, {0, 0, 0.270367f, 0.391674f, 0.337959f}},
        {15.5f, 5, 7, {0, 0, 0, 0, 0, 0.220091f, 0.559818f, 0.220091f}},
    };
    for (const Case& c : cases) {
        outlet(1, 1.0f, c.e0, true, 1.0f, c.kts, c.kbs);
        downstream(1);
        for (int k = 1; k <= 12; ++k) EXPECT_NEAR(s.QSTRK(k), c.share[k], 2e-6f) << c.e0 << " layer " << k;
    }
}

// An outlet above the top of the surface layer draws as one at the water surface; one at or
// below the bottom as one at the top of the bottom layer. A negative lateral flow (water
// returned) is spread like the same positive flow.
TEST_F(Withdrawal, OutletsOutsideTheColumnAndReturnedWater) {
    stratify();
    struct Case { float e0, same_as; } cases[] = {{25.0f, 19.8f}, {5.0f, 12.0f}, {11.0f, 12.0f}};
    for (const Case& c : cases) {
        outlet(1, 3.0f, c.same_as);
        downstream(1);
        float expected[13];
        for (int k = 1; k <= 12; ++k) expected[k] = s.QSTRK(k);
        outlet(1, 3.0f, c.e0);
        downstream(1);
        for (int k = 1; k <= 12; ++k) EXPECT_EQ(s.QSTRK(k), expected[k]) << c.e0 << " layer " << k;
    }
    EXPECT_GT(s.QSTRK(KB), s.QSTRK(KB - 1));

    lateral();
    float positive[13];
    for (int k = 1; k <= 12; ++k) positive[k] = s.QSW(k, 1);
    s.QWD(1) = -1.0f;
    lateral();
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(s.QSW(k, 1), -positive[k]) << k;
}

// A line sink's zone shrinks as the outlet widens; a point sink ignores the width.
TEST_F(Withdrawal, LineSinkZoneFallsWithWidthPointSinkIgnoresIt) {
    stratify();
    auto outlet_share = [&](bool point, float w) {
        outlet(1, 1.0f, 15.5f, point, w);
        downstream(1);
        return s.QSTRK(6);
    };
    const float narrow = outlet_share(false, 1.0f);
    const float wide = outlet_share(false, 100.0f);
    EXPECT_LT(narrow, 0.5f);
    EXPECT_NEAR(wide, 1.0f, 1e-6f);  // the zone is the outlet layer and its two roots
    EXPECT_EQ(outlet_share(true, 1.0f), outlet_share(true, 100.0f));
}

// The layer limits: the flow stays within KTSTR..KBSTR; a lowest allowed layer above the
// outlet moves it to the surface; KTSTR = KBSTR = outlet layer takes the whole flow; the surface
// layer alone as the limit draws from the surface layer and the one below it.
TEST_F(Withdrawal, LayerLimitsAreHonoured) {
    outlet(1, 1.0f, 15.5f, true, 1.0f, 4, 7);
    downstream(1);
    for (int k = 1; k <= 12; ++k)
        EXPECT_NEAR(s.QSTRK(k), k >= 4 && k <= 7 ? area(k) / mixed_area_total(4, 7) : 0.0f, 1e-6f) << k;

    stratify();
    outlet(1, 1.0f, 15.5f, true, 1.0f, KT, 4);
    downstream(1);
    EXPECT_GT(s.QSTRK(KT), 0.0f);
    for (int k = 5; k <= 12; ++k) EXPECT_EQ(s.QSTRK(k), 0.0f) << k;

    outlet(1, 1.0f, 15.5f, true, 1.0f, 6, 6);
    downstream(1);
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(s.QSTRK(k), k == 6 ? 1.0f : 0.0f) << k;

    s.KTWD(1) = KT; s.KBWD(1) = KT; s.EWD(1) = 19.5f;
    lateral();
    EXPECT_EQ(s.KTW(1), KT);
    EXPECT_EQ(s.KBW(1), KT + 1);
    EXPECT_NEAR(s.QSW(KT, 1) + s.QSW(KT + 1, 1), 1.0f, 1e-6f);
}

// Limits that leave the outlet layer outside the zone, or that cross, still pass the whole flow:
// a small flow from below KBSTR = KTSTR = 3 is moved to the surface, outside the zone, whose one
// layer then sits on the root of the density parabola; a crossed pair would leave no layer.
TEST_F(Withdrawal, DegenerateLimitsKeepTheFlow) {
    stratify();
    struct Case { int kts, kbs, layer; } cases[] = {{3, 3, 3}, {5, 3, 3}};
    const float q = 0.001f;
    for (const Case& c : cases) {
        outlet(1, q, 15.5f, true, 1.0f, c.kts, c.kbs);
        downstream(1);
        for (int k = 1; k <= 12; ++k) EXPECT_FLOAT_EQ(s.QSTRK(k), k == c.layer ? q : 0.0f) << c.kts << " " << k;
        s.QWD(1) = q; s.EWD(1) = 15.5f; s.KTWD(1) = c.kts; s.KBWD(1) = c.kbs;
        lateral();
        for (int k = 1; k <= 12; ++k) EXPECT_FLOAT_EQ(s.QSW(k, 1), k == c.layer ? q : 0.0f) << c.kts << " " << k;
        EXPECT_EQ(s.KTW(1), c.layer);
        EXPECT_EQ(s.KBW(1), c.layer);
    }
}

// A one-layer column gives the whole flow to its surface layer.
TEST_F(Withdrawal, OneLayerColumnTakesTheWholeFlow) {
    stratify();
    s.KB(ID) = KT;
    s.KB(IL) = KT;
    outlet(1, 3.0f, 15.5f);
    downstream(1);
    lateral();
    for (int k = 1; k <= 12; ++k) {
        EXPECT_EQ(s.QSTRK(k), k == KT ? 3.0f : 0.0f) << k;
        EXPECT_EQ(s.QSW(k, 1), k == KT ? 1.0f : 0.0f) << k;
    }
}

// U at the downstream face is cleared where no structure releases, and only after the last slot.
TEST_F(Withdrawal, VelocityClearedOnlyAfterTheLastSlot) {
    for (int k = 1; k <= 12; ++k) s.U(k, ID) = 0.5f;
    outlet(1, 1.0f, 15.5f, true, 1.0f, 4, 5);
    downstream(1);
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(s.U(k, ID), 0.5f) << k;
    outlet(2, 1.0f, 13.5f, true, 1.0f, 8, 8);
    downstream(2);
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(s.U(k, ID), (k >= 4 && k <= 5) || k == 8 ? 0.5f : 0.0f) << k;
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(s.U(k, IL), 0.0f);
}

}  // namespace
