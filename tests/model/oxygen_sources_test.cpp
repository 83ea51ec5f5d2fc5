// Dissolved oxygen sources and surface gas transfer on the hand-built column: the transfer
// velocity of every river, estuary and lake equation against hand-derived values, the floor and
// the temperature factor; the oxygen planes built from the decay, algal, epiphyton and CBOD
// rates; the surface exchange under ice and above saturation; and oxygen relaxing toward
// saturation at the rate of the chosen equation when nothing else acts.
#include <gtest/gtest.h>

#include <cmath>

#include "kinetic_column.hpp"
#include "model/quality/flux_planes.hpp"
#include "model/quality/kinetic_sources.hpp"
#include "model/chemistry/oxygen.hpp"

namespace {

using kinetic_column::Column;
namespace fx = y4::flux;

constexpr float FLOOR = 0.6f / 86400.0f;  // m/s

// Segment 3's downstream face: 13 m2 of flow section, 6.5 m wide (mean depth 2 m), 6.5 m3/s
// (0.5 m/s), on a slope of 0.001.
void set_river_face(y4::State& s, float qc = 6.5f) {
    s.BHRKT1(3) = 5.0f;
    s.KBMIN(3) = 3;
    s.BHR(3, 3) = 8.0f;
    s.BR(2, 3) = 6.5f;
    s.QC(3) = qc;
    s.SLOPE(1) = 0.001f;
}

float transfer(y4::State& s, const char* type, int eqn) {
    s.REAERC(1) = type;
    s.NEQN(1) = eqn;
    s.I = 3;
    y4::GAS_TRANSFER(s);
    return s.REAER_RATE(3) * 86400.0f;  // m/day
}

TEST(GasTransfer, EveryEquationAtAKnownSectionAndWind) {
    Column c;
    auto& s = c.s;
    set_river_face(s);
    s.W10(3) = 4.0f;
    s.RCOEF1(1) = 2.0f, s.RCOEF2(1) = 1.0f, s.RCOEF3(1) = 0.5f, s.RCOEF4(1) = 0.0f;
    // River coefficients per day times the mean depth of 2 m; the estuary equation 0 keeps the
    // coefficient itself as the velocity.
    struct Case {
        const char* type;
        int eqn;
        float m_per_day;
    } cases[] = {
        {"   RIVER", 0, 1.97513f},  {"   RIVER", 1, 1.97513f}, {"   RIVER", 2, 1.60617f},
        {"   RIVER", 3, 15.2439f},  {"   RIVER", 4, 1.85710f}, {"   RIVER", 5, 45.0622f},
        {"   RIVER", 6, 2.04254f},  {"   RIVER", 7, 16.7023f}, {"   RIVER", 8, 8.17326f},
        {"   RIVER", 9, 2.82843f},  {"   RIVER", 10, 42.0503f}, {" ESTUARY", 0, 0.987564f},
        {" ESTUARY", 1, 2.7482f},   {"    LAKE", 1, 3.456f},    {"    LAKE", 2, 0.912f},
        {"    LAKE", 3, 0.7832f},   {"    LAKE", 4, 0.957757f}, {"    LAKE", 5, 2.2032f},
        {"    LAKE", 6, 1.3f},      {"    LAKE", 7, 0.724f},    {"    LAKE", 8, 2.688f},
        {"    LAKE", 9, 0.6f},      {"    LAKE", 10, 0.6f},     {"    LAKE", 11, 0.6912f},
        {"    LAKE", 12, 1.276f},   {"    LAKE", 13, 2.48f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.type << " " << k.eqn);
        EXPECT_NEAR(transfer(s, k.type, k.eqn), k.m_per_day, 2.0e-4f * k.m_per_day);
    }
    s.RCOEF1(1) = 0.5f, s.RCOEF2(1) = 0.1f, s.RCOEF3(1) = 2.0f;
    EXPECT_NEAR(transfer(s, "    LAKE", 14), 2.1f, 1.0e-5f);
}

// The square of the wind is taken before its coefficient multiplies it, in every lake equation
// and in the wind part of the estuary equation 1: at 20 deg C the stored velocity is the m/day
// value over 86400 to the last bit.
TEST(GasTransfer, WindSquaredBeforeItsCoefficient) {
    Column c;
    auto& s = c.s;
    set_river_face(s);
    auto wind_part = [](float W) { return 0.728f * std::pow(W, 0.5f) - 0.317f * W + 0.0372f * (W * W); };
    for (float W = 6.0f; W <= 12.0f; W += 0.1f) {
        SCOPED_TRACE(W);
        s.W10(3) = W;
        const float W2 = W * W;
        const struct {
            int eqn;
            float m_per_day;
        } cases[] = {{2, 0.057f * W2}, {3, wind_part(W)}, {6, 0.5f + 0.05f * W2}, {7, 0.0277f * W2},
                     {8, 0.64f + 0.128f * W2}, {10, 0.0276f * W2}, {11, 0.0432f * W2}, {13, 0.155f * W2}};
        for (const auto& k : cases) {
            SCOPED_TRACE(k.eqn);
            transfer(s, "    LAKE", k.eqn);
            EXPECT_EQ(s.REAER_RATE(3), k.m_per_day / 86400.0f);
        }
        // Mean depth 2 m and velocity 0.5 m/s, as the face's feet give them back.
        const float H = 13.0f / 6.5f * 3.2808f, U = 6.5f / 13.0f * 3.2808f;
        const float Hm = H / 3.2808f, Um = U / 3.2808f;
        transfer(s, " ESTUARY", 1);
        EXPECT_EQ(s.REAER_RATE(3), (wind_part(W) + 3.93f * std::sqrt(Um) / std::sqrt(Hm)) / 86400.0f);
    }
}

TEST(GasTransfer, FloorTemperatureFactorAndWindCap) {
    Column c;
    auto& s = c.s;
    set_river_face(s, 0.0f);
    // No flow through the face: equation 7 gives 0, raised to the floor.
    EXPECT_FLOAT_EQ(transfer(s, "   RIVER", 7) / 86400.0f, FLOOR);
    // Calm lake, equation 3: 0, raised to the floor.
    s.W10(3) = 0.0f;
    EXPECT_FLOAT_EQ(transfer(s, "    LAKE", 3) / 86400.0f, FLOOR);
    // Equation 5 stops rising at 11 m/s.
    s.W10(3) = 11.0f;
    const float at11 = transfer(s, "    LAKE", 5);
    s.W10(3) = 15.0f;
    EXPECT_EQ(transfer(s, "    LAKE", 5), at11);
    // 1.024 per degree above 20.
    s.W10(3) = 4.0f;
    s.T2(2, 3) = 30.0f;
    EXPECT_NEAR(transfer(s, "    LAKE", 6), 1.3f * 1.2676506f, 1.0e-5f);
    // A type or equation without a formula takes the floor, the same at every call.
    s.T2(2, 3) = 20.0f;
    for (int n = 0; n < 3; ++n) {
        EXPECT_FLOAT_EQ(transfer(s, "   OCEAN", 1) / 86400.0f, FLOOR);
        EXPECT_FLOAT_EQ(transfer(s, "    LAKE", 15) / 86400.0f, FLOOR);
        EXPECT_FLOAT_EQ(transfer(s, "   RIVER", 11) / 86400.0f, FLOOR);
    }
}

// Decay fluxes as REACTION_RATES leaves them and one algal, epiphyton and CBOD group, every
// surface ice covered so that only the kinetic terms act.
void set_kinetic_terms(Column& c) {
    auto& s = c.s;
    s.O2OM(1) = 1.4f, s.O2NH4(1) = 4.5f;
    s.O2AG(1) = 1.6f, s.O2AR(1) = 1.1f, s.O2EG(1) = 1.5f, s.O2ER(1) = 1.2f, s.RBOD(1) = 1.25f;
    c.each_cell([&](int k, int i) {
        s.ICE(i) = true;
        s.ALG(k, i, 1) = 2.0f;
        s.AGR(k, i, 1) = 1.0e-5f, s.ARR(k, i, 1) = 2.0e-6f;
        s.EPC(k, i, 1) = 3.0f;
        s.EGR(k, i, 1) = 4.0e-6f, s.ERR(k, i, 1) = 1.0e-6f;
        s.BOD(k, i, 1) = 4.0f;
        s.CBOD_DECAY(k, i, 1) = 1.0e-6f;
        s.DO_PRESENT(k, i) = 1.0f;
        s.DO(k, i) = 8.0f;  // far more than a step's sinks draw
        c.flux(k, i, fx::NH4_NITRIFICATION) = 1.0e-6f;
        c.flux(k, i, fx::LDOM_DECAY) = 2.0e-6f;
        c.flux(k, i, fx::RDOM_DECAY) = 3.0e-6f;
        c.flux(k, i, fx::LPOM_DECAY) = 4.0e-6f;
        c.flux(k, i, fx::RPOM_DECAY) = 5.0e-6f;
        c.flux(k, i, fx::SEDIMENT_DECAY) = 6.0e-6f;
        c.flux(k, i, fx::SOD_DECAY) = 7.0e-6f;
    });
}

TEST(DoSources, KineticPlanesAndTheirNet) {
    Column c;
    set_kinetic_terms(c);
    auto& s = c.s;
    // Stale sums from an earlier call, and a cell below the bottom, are cleared.
    c.flux(3, 2, fx::DO_ALGAL_PRODUCTION) = 99.0f;
    c.flux(6, 2, fx::DO_CBOD_UPTAKE) = 99.0f;
    y4::DO_SOURCES(s);
    EXPECT_EQ(s.I, 5);
    c.each_cell([&](int k, int i) {
        SCOPED_TRACE(testing::Message() << "cell " << k << "," << i);
        EXPECT_FLOAT_EQ(c.flux(k, i, fx::DO_ALGAL_PRODUCTION), 3.2e-5f);
        EXPECT_FLOAT_EQ(c.flux(k, i, fx::DO_EPIPHYTON_PRODUCTION), 1.8e-5f);
        EXPECT_FLOAT_EQ(c.flux(k, i, fx::DO_ALGAL_RESPIRATION), 4.4e-6f);
        EXPECT_FLOAT_EQ(c.flux(k, i, fx::DO_EPIPHYTON_RESPIRATION), 3.6e-6f);
        EXPECT_FLOAT_EQ(c.flux(k, i, fx::DO_POM_DECAY), 1.26e-5f);
        EXPECT_FLOAT_EQ(c.flux(k, i, fx::DO_DOM_DECAY), 7.0e-6f);
        EXPECT_FLOAT_EQ(c.flux(k, i, fx::DO_CBOD_UPTAKE), 5.0e-6f);
        EXPECT_FLOAT_EQ(c.flux(k, i, fx::DO_OM_DECAY), 2.46e-5f);
        EXPECT_FLOAT_EQ(c.flux(k, i, fx::DO_NITRIFICATION), 4.5e-6f);
        EXPECT_FLOAT_EQ(c.flux(k, i, fx::DO_SEDIMENT_UPTAKE), 8.4e-6f);
        EXPECT_FLOAT_EQ(c.flux(k, i, fx::DO_SOD_UPTAKE), 7.0e-6f);
        EXPECT_EQ(c.flux(k, i, fx::DO_REAERATION), 0.0f);
        // 32 + 18 - 4.4 - 3.6 - 24.6 - 4.5 - 7 - 8.4 (1e-6 g/m3/s)
        EXPECT_NEAR(s.DOSRC(k, i), -2.5e-6f, 1.0e-11f);
    });
    EXPECT_EQ(c.flux(6, 2, fx::DO_CBOD_UPTAKE), 0.0f);
    // Without oxygen the SOD takes none.
    s.DO_PRESENT(3, 2) = 0.0f;
    y4::DO_SOURCES(s);
    EXPECT_EQ(c.flux(3, 2, fx::DO_SOD_UPTAKE), 0.0f);
}

// A cell whose sinks would draw more oxygen in the step than it holds and gains gives what it
// has: every sink is cut by the same factor, in its flux plane too, and the net empties the cell.
TEST(DoSources, SinksDrawNoMoreThanTheCellHolds) {
    Column c;
    set_kinetic_terms(c);
    auto& s = c.s;
    const float sinks = 4.4e-6f + 3.6e-6f + 24.6e-6f + 4.5e-6f + 7.0e-6f + 8.4e-6f;
    const float gains = 3.2e-5f + 1.8e-5f;
    s.DLT = 3600.0f;
    s.DO(3, 2) = 0.0f;     // nothing left: the sinks take only what the production gives
    s.DO(4, 2) = 0.004f;   // less than the step's net draw of 2.5e-6 x 3600 = 0.009
    y4::DO_SOURCES(s);
    for (int k : {3, 4}) {
        SCOPED_TRACE(k);
        const float r = (s.DO(k, 2) / s.DLT + gains) / sinks;
        EXPECT_NEAR(s.DOSRC(k, 2) * s.DLT, -s.DO(k, 2), 1.0e-6f);
        EXPECT_FLOAT_EQ(c.flux(k, 2, fx::DO_SOD_UPTAKE), 7.0e-6f * r);
        EXPECT_FLOAT_EQ(c.flux(k, 2, fx::DO_EPIPHYTON_RESPIRATION), 3.6e-6f * r);
        EXPECT_FLOAT_EQ(c.flux(k, 2, fx::DO_OM_DECAY), 2.46e-5f * r);
        EXPECT_FLOAT_EQ(c.flux(k, 2, fx::DO_ALGAL_PRODUCTION), 3.2e-5f);
    }
    // A cell with enough keeps its rates.
    EXPECT_FLOAT_EQ(c.flux(5, 2, fx::DO_SOD_UPTAKE), 7.0e-6f);
}

TEST(DoSources, SurfaceExchangeOnlyAtIceFreeSurfaces) {
    Column c;
    set_kinetic_terms(c);
    auto& s = c.s;
    s.REAERC(1) = "    LAKE", s.NEQN(1) = 6;
    s.W10.fill(2.0f);  // 0.7 m/day
    const float sat = y4::SATO(20.0f, 0.0f, 1.0f, false);
    c.each_cell([&](int k, int i) { s.DO(k, i) = k == 2 && i == 3 ? sat + 3.0f : sat - 4.0f; });
    // Reaeration left by a step in which layer 3 of segment 2 was the surface, and by an
    // ice-free step of segment 4.
    c.flux(3, 2, fx::DO_REAERATION) = 5.0f;
    c.flux(2, 4, fx::DO_REAERATION) = 5.0f;
    s.ICE(2) = false, s.ICE(3) = false;  // segment 4 stays ice covered
    y4::DO_SOURCES(s);

    const float rate = 0.7f / 86400.0f * 2.0f;  // per second over the 0.5 m surface cell
    EXPECT_NEAR(c.flux(2, 2, fx::DO_REAERATION), 4.0f * rate, 1.0e-10f);
    EXPECT_NEAR(c.flux(2, 3, fx::DO_REAERATION), -3.0f * rate, 1.0e-10f);  // above saturation
    EXPECT_NEAR(s.DOSRC(2, 2), -2.5e-6f + 4.0f * rate, 1.0e-10f);
    EXPECT_EQ(c.flux(3, 2, fx::DO_REAERATION), 0.0f);
    EXPECT_EQ(c.flux(2, 4, fx::DO_REAERATION), 0.0f);
    EXPECT_NEAR(s.DOSRC(2, 4), -2.5e-6f, 1.0e-11f);
    EXPECT_NEAR(s.DOSRC(3, 2), -2.5e-6f, 1.0e-11f);
}

// With every kinetic rate 0, the one-layer segment's oxygen follows
// C(t) - SAT = (C0 - SAT) (1 - k DLT)^n, k the transfer velocity over the surface cell's depth:
// it rises toward saturation from below and falls toward it from above, e-folding in 1/k.
TEST(DoSources, OxygenRelaxesTowardSaturationAtTheEquationsRate) {
    for (const float c0 : {2.0f, 14.0f}) {
        SCOPED_TRACE(c0);
        Column c(kinetic_column::Groups{0, 0, 0, 0});
        auto& s = c.s;
        s.REAERC(1) = "    LAKE", s.NEQN(1) = 6;
        s.W10.fill(2.0f);
        s.DO(2, 4) = c0;
        const float sat = y4::SATO(20.0f, 0.0f, 1.0f, false);
        const double k = 0.7 / 86400.0 / 0.5;
        const int steps = 1440;  // one day of one-minute steps
        double previous_gap = std::fabs(c0 - sat);
        for (int n = 1; n <= steps; ++n) {
            c.at_branch();
            y4::DO_SOURCES(s);
            s.DO(2, 4) += s.DOSRC(2, 4) * s.DLT;
            const double gap = std::fabs(s.DO(2, 4) - sat);
            ASSERT_LT(gap, previous_gap);
            previous_gap = gap;
        }
        const double expected = sat + (c0 - sat) * std::pow(1.0 - k * s.DLT, steps);
        EXPECT_NEAR(s.DO(2, 4), expected, 5.0e-4);
        EXPECT_NEAR((s.DO(2, 4) - sat) / (c0 - sat), std::exp(-k * 86400.0), 1.0e-3);
    }
}

}  // namespace
