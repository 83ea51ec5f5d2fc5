// Dissolved gas below spillway 1 and gate 1 of a hand-built state: the saturation curve, the two
// supersaturation relations bounded by saturation and 1.45 times it, and aeration over a drop.
// Expected values are the relations evaluated in double.
#include "model/structures/dissolved_gas.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "model/setup/process_setup.hpp"

namespace {

double saturation(double t, double palt) {
    return std::exp(7.7117 - 1.31403 * std::log(t + 45.93)) * palt;
}

struct Gas : ::testing::Test {
    std::unique_ptr<y4::State> p = std::make_unique<y4::State>();
    y4::State& s = *p;

    void SetUp() override {
        s.NWB = 1; s.NBR = 1; s.IMX = 4; s.KMX = 4; s.NGT = 1; s.NSP = 1;
        y4::allocate_state(s);
        s.PALT = 1.0f;
    }
    void spillway(int eq, float a, float b, float c, float q) {
        s.EQSP(1) = eq; s.AGASSP(1) = a; s.BGASSP(1) = b; s.CGASSP(1) = c; s.SPILL_FLOW_Q(1) = q;
    }
    void gate(int eq, float a, float b, float c, float q) {
        s.EQGT(1) = eq; s.AGASGT(1) = a; s.BGASGT(1) = b; s.CGASGT(1) = c; s.GATE_FLOW_Q(1) = q;
    }
    float spill(float t, float c) {
        y4::TOTAL_DISSOLVED_GAS(s, y4::GAS_SPILLWAY, 1, t, c);
        return c;
    }
};

TEST_F(Gas, SaturationCurveAndAltitudeFactor) {
    spillway(1, 10.0f, 100.0f, 0.0f, 0.0f);  // TDG 100: the released water is saturated
    EXPECT_NEAR(spill(20.0f, 0.0f), 9.095f, 5e-4f);
    struct Case { float t, palt; };
    for (const Case c : {Case{0.0f, 1.0f}, Case{10.0f, 0.95f}, Case{30.0f, 0.8f}}) {
        s.PALT = c.palt;
        EXPECT_NEAR(spill(c.t, 3.0f), saturation(c.t, c.palt), 1e-5 * saturation(c.t, c.palt))
            << "T " << c.t << ", PALT " << c.palt;
    }
}

// Relations 1 and 2: percent saturation from the flow, the released water at least saturated
// and at most 1.45 times saturation, whatever arrives.
TEST_F(Gas, SupersaturationRelationsAreBoundedBySaturation) {
    struct Case { const char* what; int eq; float a, b, c, q; double tdg; };
    const double kcfs = 0.035313;
    const Case cases[] = {
        {"linear, no flow", 1, 10.0f, 100.0f, 0.0f, 0.0f, 100.0},
        {"linear", 1, 10.0f, 90.0f, 0.0f, 100.0f, 90.0 + 10.0 * kcfs * 100.0},
        {"linear, below saturation", 1, 10.0f, 80.0f, 0.0f, 10.0f, 100.0},
        {"linear, capped", 1, 10.0f, 100.0f, 0.0f, 5000.0f, 145.0},
        {"exponential", 2, 140.0f, -40.0f, -0.1f, 500.0f, 140.0 - 40.0 * std::exp(-0.1 * kcfs * 500.0)},
        {"exponential, below saturation", 2, 140.0f, -60.0f, -0.1f, 10.0f, 100.0},
        {"exponential, capped", 2, 160.0f, -40.0f, -0.1f, 20000.0f, 145.0},
    };
    for (const Case& c : cases) {
        spillway(c.eq, c.a, c.b, c.c, c.q);
        const double want = saturation(15.0, 1.0) * c.tdg / 100.0;
        for (float cin : {0.0f, 20.0f})
            EXPECT_NEAR(spill(15.0f, cin), want, 1e-5 * want) << c.what << ", incoming " << cin;
    }
}

// Any relation other than 1 and 2: the deficit (or the excess) shrinks by the aeration ratio.
TEST_F(Gas, AerationOverADropShrinksTheDeficit) {
    const double sat = saturation(20.0, 1.0);
    struct Case { const char* what; int eq; float a, b, c; double cin; };
    const Case cases[] = {
        {"no drop", 3, 1.0f, 1.0f, 0.0f, 5.0},
        {"2 m drop, deficit", 3, 1.0f, 1.0f, 2.0f, sat - 2.0},
        {"2 m drop, saturated", 3, 1.0f, 1.0f, 2.0f, sat},
        {"2 m drop, supersaturated", 3, 1.0f, 1.0f, 2.0f, sat + 3.0},
        {"other factors, relation 0", 0, 1.6f, 0.8f, 3.5f, 4.0},
    };
    for (const Case& c : cases) {
        spillway(c.eq, c.a, c.b, c.c, 50.0f);
        const double r = 1.0 + 0.38 * c.a * c.b * c.c * (1.0 - 0.11 * c.c) * (1.0 + 0.046 * 20.0);
        const double want = sat - (sat - c.cin) / r;
        EXPECT_NEAR(spill(20.0f, static_cast<float>(c.cin)), want, 2e-5 * sat) << c.what;
    }
    spillway(3, 1.0f, 1.0f, 2.0f, 0.0f);
    EXPECT_NEAR(spill(20.0f, static_cast<float>(sat - 2.0)), sat - 0.935, 5e-4);
}

// Beyond about 9 m the ratio turns small and then negative: the released concentration stays
// non-negative, and a ratio at or below zero leaves the water as it arrived.
TEST_F(Gas, AerationPastTheRelationsRangeStaysPhysical) {
    spillway(3, 1.0f, 1.0f, 10.0f, 0.0f);  // ratio about 0.27
    EXPECT_EQ(spill(20.0f, 0.0f), 0.0f);
    spillway(3, 1.0f, 1.0f, 12.0f, 0.0f);  // ratio below zero
    EXPECT_EQ(spill(20.0f, 6.5f), 6.5f);
}

TEST_F(Gas, GateKindReadsTheGateSetAndFlow) {
    spillway(1, 10.0f, 100.0f, 0.0f, 0.0f);
    gate(1, 10.0f, 100.0f, 0.0f, 100.0f);
    const double sat = saturation(15.0, 1.0);
    for (int kind : {1, 7}) {
        float c = 0.0f;
        y4::TOTAL_DISSOLVED_GAS(s, kind, 1, 15.0f, c);
        EXPECT_NEAR(c, sat * (100.0 + 10.0 * 0.035313 * 100.0) / 100.0, 1e-5 * sat) << kind;
    }
    gate(3, 1.0f, 1.0f, 2.0f, 0.0f);
    float c = static_cast<float>(sat - 2.0);
    y4::TOTAL_DISSOLVED_GAS(s, y4::GAS_GATE, 1, 15.0f, c);
    EXPECT_GT(c, sat - 2.0 + 0.5);
    EXPECT_NEAR(spill(15.0f, 3.0f), sat, 1e-5 * sat);  // the spillway set is untouched
}

}  // namespace
