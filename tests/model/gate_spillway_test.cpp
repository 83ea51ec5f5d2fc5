// Gate and spillway flows on a hand-built pair of waterbodies: the structure joins segment 3
// (branch 1, waterbody 1, surface layer 2) to segment 4, the first segment of branch 2
// (waterbody 2, surface layer 3), or to segment 5 of that branch, or releases out of the model.
// Layer tops EL(k,i) = 20 - k; bottom layer 9 everywhere, so the higher bottom-layer top is 11 m.
// Expected flows are the power laws evaluated in double from the heads the case asks for.
#include "model/structures/gate_spillway.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "model/driver/allocate.hpp"

namespace {

constexpr int IU = 3, ID_FIRST = 4, ID_INNER = 5;
constexpr double EB = 11.0;

enum class Law { Zero, Free, Submerged, WeirFree, WeirSubmerged };

struct Structures : ::testing::Test {
    std::unique_ptr<y4::State> p = std::make_unique<y4::State>();
    y4::State& s = *p;

    void SetUp() override {
        s.NWB = 2; s.NBR = 2; s.IMX = 6; s.KMX = 10; s.NGT = 1; s.NSP = 1;
        y4::allocate_state(s);
        s.BS(1) = 1; s.BS(2) = 2; s.KTWB(1) = 2; s.KTWB(2) = 3;
        s.US(1) = 2; s.US(2) = ID_FIRST;
        s.COSA(1) = 0.96f; s.SINA(1) = 0.002f;
        s.COSA(2) = 0.9f; s.SINA(2) = 0.001f;
        for (int i = 1; i <= s.IMX; ++i) {
            s.KB(i) = 9;
            s.DLX(i) = i == IU ? 200.0f : 300.0f;
            for (int k = 1; k <= s.KMX; ++k) s.EL(k, i) = 20.0f - static_cast<float>(k);
        }
        s.IUSP(1) = IU; s.JBUSP(1) = 1; s.JWUSP(1) = 1; s.JBDSP(1) = 2; s.JWDSP(1) = 2;
        s.IUGT(1) = IU; s.JBUGT(1) = 1; s.JWUGT(1) = 1; s.JBDGT(1) = 2; s.JWDGT(1) = 2;
        s.ESP(1) = 15.0f; s.A1SP(1) = 2.0f; s.B1SP(1) = 1.5f; s.B2SP(1) = 0.5f;
        s.EGT(1) = 15.0f;
        s.A1GT(1) = 1.5f; s.B1GT(1) = 0.5f; s.G1GT(1) = 1.0f;
        s.B2GT(1) = 0.5f; s.G2GT(1) = 0.8f;
        s.GTB1(1) = 1.5f; s.GTA2(1) = 2.5f; s.GTB2(1) = 0.5f;
    }

    // Sets Z of segment i so that the structure head there, with the half-segment slope
    // correction `slope` already taken off, is `head`.
    void surface(int i, int jw, double head, double slope) {
        const double ws = head - slope;
        s.Z(i) = (static_cast<double>(s.EL(s.KTWB(jw), i)) - ws) / s.COSA(s.BS(jw));
    }
    void place(double hu, double hd, int id, bool lateral) {
        surface(IU, 1, hu, lateral ? 0.0 : -0.5 * s.SINA(1) * s.DLX(IU));
        if (id != 0) surface(id, 2, hd, id == s.US(2) ? 0.5 * s.SINA(2) * s.DLX(id) : 0.0);
    }
};

double power(double coef, double d, double e) {
    return d < 0.0 ? -coef * std::pow(-d, e) : coef * std::pow(d, e);
}

void expect_flow(double expected, float got, const std::string& what) {
    EXPECT_NEAR(got, expected, 1e-4 * std::fabs(expected) + 1e-6) << what;
}

TEST_F(Structures, SpillwayFreeAndSubmergedBothWays) {
    struct Case { const char* what; double hu, hd; int id; bool lateral; float a2; Law law; };
    const Case cases[] = {
        {"free, tail below the crest", 16.0, 13.0, ID_FIRST, false, 1.2f, Law::Free},
        {"free, tail above the crest", 18.0, 15.3, ID_FIRST, false, 1.2f, Law::Free},
        {"submerged", 16.0, 15.5, ID_FIRST, false, 1.2f, Law::Submerged},
        {"submerged, reverse", 15.5, 16.0, ID_FIRST, false, 1.2f, Law::Submerged},
        {"submerged, inner downstream segment", 16.0, 15.5, ID_INNER, false, 1.2f, Law::Submerged},
        {"lateral, submerged", 16.0, 15.5, ID_FIRST, true, 1.2f, Law::Submerged},
        {"no submerged coefficient: free, reverse", 15.2, 15.7, ID_FIRST, false, 0.0f, Law::Free},
        {"head below, tail above the crest", 14.7, 15.5, ID_FIRST, false, 0.0f, Law::Free},
        {"mirrored", 15.5, 14.7, ID_FIRST, false, 0.0f, Law::Free},
        {"both below the crest", 14.9, 14.5, ID_FIRST, false, 1.2f, Law::Zero},
        {"out of the model: free, never submerged", 16.0, -1.0, 0, false, 1.2f, Law::Free},
        {"out of the model, lateral", 16.0, -1.0, 0, true, 1.2f, Law::Free},
    };
    for (const Case& c : cases) {
        s.IDSP(1) = c.id; s.LATSPC_ON(1) = c.lateral; s.A2SP(1) = c.a2;
        place(c.hu, c.hd, c.id, c.lateral);
        y4::SPILLWAY_FLOW(s);
        const double crest = 15.0;
        double q = 0.0;
        if (c.law == Law::Free) q = power(2.0, c.hu - std::max(crest, c.hd), 1.5);
        if (c.law == Law::Submerged) q = power(c.a2, c.hu - c.hd, 0.5);
        expect_flow(q, s.SPILL_FLOW_Q(1), c.what);
    }
}

TEST_F(Structures, GateAndWeirLawsBothWays) {
    struct Case {
        const char* what; double hu, hd; int id; float bgt, gta1, a2, g2; Law law;
    };
    const Case cases[] = {
        {"opening 1 over a head of 1: weir", 16.0, -100.0, 0, 1.0f, 3.0f, 1.1f, 0.8f, Law::WeirFree},
        {"opening 0.5: gate", 16.0, -100.0, 0, 0.5f, 3.0f, 1.1f, 0.8f, Law::Free},
        {"gate, tail above the crest, free", 18.0, 15.3, ID_FIRST, 0.5f, 3.0f, 1.1f, 0.8f, Law::Free},
        {"gate, submerged", 16.0, 15.5, ID_FIRST, 0.5f, 3.0f, 1.1f, 0.8f, Law::Submerged},
        {"gate, submerged, reverse", 15.5, 16.0, ID_FIRST, 0.3f, 3.0f, 1.1f, 0.8f, Law::Submerged},
        {"weir, submerged", 16.0, 15.5, ID_INNER, 2.0f, 3.0f, 1.1f, 0.8f, Law::WeirSubmerged},
        {"weir, submerged, reverse", 15.5, 16.0, ID_FIRST, 2.0f, 3.0f, 1.1f, 0.8f, Law::WeirSubmerged},
        {"no submerged coefficient: weir stays free", 15.5, 16.0, ID_FIRST, 2.0f, 3.0f, 0.0f, 0.0f,
         Law::WeirFree},
        {"no weir coefficient: gate laws", 16.0, -100.0, 0, 2.0f, 0.0f, 1.1f, 0.8f, Law::Free},
        {"head from G2GT when A2GT is 0", 16.0, -100.0, 0, 0.5f, 3.0f, 0.0f, 9.0f, Law::Free},
        {"closed, heads far above", 19.0, 17.0, ID_FIRST, 0.0f, 3.0f, 1.1f, 0.8f, Law::Zero},
        {"negative opening is closed", 19.0, 17.0, ID_FIRST, -0.5f, 3.0f, 1.1f, 0.8f, Law::Zero},
        {"both heads below the gate", 14.8, 14.0, ID_FIRST, 0.5f, 3.0f, 1.1f, 0.8f, Law::Zero},
    };
    for (const Case& c : cases) {
        s.IDGT(1) = c.id; s.BGT(1) = c.bgt; s.GTA1(1) = c.gta1; s.A2GT(1) = c.a2; s.G2GT(1) = c.g2;
        place(c.hu, c.hd, c.id, false);
        y4::GATE_FLOW(s);
        const double e = 15.0, free = c.hu - std::max(e, c.hd);
        double q = 0.0;
        switch (c.law) {
            case Law::WeirFree: q = power(3.0, free, 1.5); break;
            case Law::WeirSubmerged: q = power(2.5, c.hu - c.hd, 0.5); break;
            case Law::Submerged: q = power(c.a2, c.hu - c.hd, 0.5) * std::pow(c.bgt, c.g2); break;
            case Law::Free:
                q = power(1.5, c.a2 == 0.0f && c.g2 != 0.0f ? c.hu - c.g2 : free, 0.5) * c.bgt;
                break;
            case Law::Zero: break;
        }
        expect_flow(q, s.GATE_FLOW_Q(1), c.what);
    }
}

// A structure that releases out of the model discharges into a free outfall: with its crest
// below the fixed outfall levels (-1 m, -100 m) water still flows out, and a free head taken
// from G2GT above the upstream surface gives no flow rather than water from outside.
TEST_F(Structures, OutfallFromTheModelNeverFlowsBack) {
    for (int k = 1; k <= s.KMX; ++k)
        for (int i = 1; i <= s.IMX; ++i) s.EL(k, i) = -100.0f - static_cast<float>(k);
    s.IDSP(1) = 0; s.ESP(1) = -106.0f; s.A2SP(1) = 0.0f;
    s.IDGT(1) = 0; s.EGT(1) = -106.0f; s.BGT(1) = 0.5f; s.GTA1(1) = 0.0f; s.A2GT(1) = 0.0f; s.G2GT(1) = 0.0f;
    place(-105.0, 0.0, 0, false);
    y4::SPILLWAY_FLOW(s);
    y4::GATE_FLOW(s);
    expect_flow(power(2.0, 1.0, 1.5), s.SPILL_FLOW_Q(1), "spillway below -1 m");
    expect_flow(power(1.5, 1.0, 0.5) * 0.5, s.GATE_FLOW_Q(1), "gate below -100 m");
    s.G2GT(1) = -104.0f;  // the free head measured from above the water
    y4::GATE_FLOW(s);
    EXPECT_EQ(s.GATE_FLOW_Q(1), 0.0f);
}

// Free flow has no jump as the tail water rises past the crest and past the head water, and
// rises from 0 as the head water passes the crest; it falls as the tail rises.
TEST_F(Structures, FreeSpillwayFlowIsContinuousAcrossCrestAndReversal) {
    s.IDSP(1) = ID_FIRST; s.A2SP(1) = 0.0f;
    float last = 0.0f;
    for (int n = 0; n <= 250; ++n) {
        place(16.0, 14.0 + 0.01 * n, ID_FIRST, false);
        y4::SPILLWAY_FLOW(s);
        const float q = s.SPILL_FLOW_Q(1);
        if (n > 0) {
            EXPECT_LT(std::fabs(q - last), 0.05f) << "tail " << 14.0 + 0.01 * n;
            EXPECT_LE(q, last + 1e-5f);
        }
        last = q;
    }
    EXPECT_LT(last, 0.0f);  // tail 16.5 above head 16: reverse flow
    for (int n = 0; n <= 100; ++n) {
        place(14.5 + 0.01 * n, 13.0, ID_FIRST, false);
        y4::SPILLWAY_FLOW(s);
        const float q = s.SPILL_FLOW_Q(1);
        if (n > 0) {
            EXPECT_LT(std::fabs(q - last), 0.05f) << "head " << 14.5 + 0.01 * n;
        }
        last = q;
    }
}

// Heads set exactly in float: a level water surface (COSA 1, no slope terms), bottom tops at 0.
struct ExactHeads : Structures {
    void SetUp() override {
        Structures::SetUp();
        s.COSA(1) = 1.0f; s.COSA(2) = 1.0f;
        for (int i : {IU, ID_INNER}) s.EL(s.KB(i), i) = 0.0f;
        s.IDSP(1) = ID_INNER; s.LATSPC_ON(1) = true;
        s.IDGT(1) = ID_INNER; s.LATGTC_ON(1) = true;
    }
    void heads(float hu, float hd) {
        s.Z(IU) = static_cast<double>(s.EL(2, IU)) - hu;
        s.Z(ID_INNER) = static_cast<double>(s.EL(3, ID_INNER)) - hd;
    }
};

TEST_F(ExactHeads, SubmergenceStartsAboveTwoThirdsOfTheEnergyHead) {
    s.ESP(1) = 0.5f; s.A1SP(1) = 2.0f; s.B1SP(1) = 1.5f; s.A2SP(1) = 1.2f; s.B2SP(1) = 0.5f;
    const float at = 0.67f, above = std::nextafter(0.67f, 1.0f);
    struct Case { float hd, v; bool sub; };
    const Case cases[] = {{at, 0.0f, false}, {above, 0.0f, true}, {0.7f, 0.0f, true}, {0.7f, 2.0f, false}};
    for (const Case& c : cases) {
        heads(1.0f, c.hd);
        s.U(2, IU) = c.v;
        y4::SPILLWAY_FLOW(s);
        const double d = 1.0 - c.hd;
        expect_flow(c.sub ? 1.2 * std::pow(d, 0.5) : 2.0 * std::pow(d, 1.5), s.SPILL_FLOW_Q(1),
                    "tail " + std::to_string(c.hd) + ", velocity " + std::to_string(c.v));
    }
}

TEST_F(ExactHeads, HeadsAtTheCrestOrAClosedGatePassNothing) {
    s.ESP(1) = 1.0f; s.A1SP(1) = 2.0f; s.B1SP(1) = 1.5f; s.A2SP(1) = 1.2f; s.B2SP(1) = 0.5f;
    s.EGT(1) = 1.0f; s.BGT(1) = 0.5f; s.GTA1(1) = 3.0f; s.A2GT(1) = 1.1f;
    heads(1.0f, 0.2f);
    y4::SPILLWAY_FLOW(s);
    y4::GATE_FLOW(s);
    EXPECT_EQ(s.SPILL_FLOW_Q(1), 0.0f);
    EXPECT_EQ(s.GATE_FLOW_Q(1), 0.0f);

    s.BGT(1) = 0.0f;
    heads(5.0f, 3.0f);
    y4::GATE_FLOW(s);
    EXPECT_EQ(s.GATE_FLOW_Q(1), 0.0f);
}

TEST_F(Structures, NoStructuresLeaveTheFlowsAlone) {
    s.SPILL_FLOW_Q(1) = 7.0f; s.GATE_FLOW_Q(1) = 8.0f;
    s.NSP = 0; s.NGT = 0;
    y4::SPILLWAY_FLOW(s);
    y4::GATE_FLOW(s);
    EXPECT_EQ(s.SPILL_FLOW_Q(1), 7.0f);
    EXPECT_EQ(s.GATE_FLOW_Q(1), 8.0f);
}

}  // namespace
