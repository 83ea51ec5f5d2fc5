// Phosphate, ammonium and nitrate sources on the hand-built column: the ammonium preference with
// its limits (no nitrogen, no nitrate, no half-saturation), the planes and net of each nutrient,
// release under anoxia only, the sorbed settling that the surface cell only loses, and the bed
// each cell exposes to nitrate uptake.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kinetic_column.hpp"
#include "model/quality/flux_planes.hpp"
#include "model/quality/kinetic_sources.hpp"
#include "model/quality/nutrient_sources.hpp"

namespace {

using kinetic_column::Column;
namespace fx = y4::flux;

TEST(AmmoniumPreference, EquationsAndTheirLimits) {
    struct Case {
        int eqn;
        float p, nh4, no3, expected;
    } cases[] = {
        {1, 0.0f, 1.0f, 3.0f, 0.25f},
        {1, 0.0f, 0.0f, 0.0f, 0.0f},  // no inorganic nitrogen: no division by zero
        // nh4 no3 / ((p + nh4)(p + no3)) + nh4 p / ((nh4 + no3)(p + no3)) = 0.25 + 0.25
        {2, 1.0f, 1.0f, 1.0f, 0.5f},
        {2, 1.0f, 2.0f, 0.5f, 0.755556f},  // 1 / 4.5 + 2 / 3.75
        {2, 2.0f, 2.0f, 0.0f, 1.0f},  // no nitrate: all ammonium, for any p > 0
        {2, 0.5f, 0.0f, 2.0f, 0.0f},
        {2, 0.5f, 0.0f, 0.0f, 0.0f},
        // No half-saturation: the 0/0 cases take the values of the limits above.
        {2, 0.0f, 0.0f, 0.0f, 0.0f},
        {2, 0.0f, 3.0f, 0.0f, 1.0f},
        {2, 0.0f, 0.0f, 3.0f, 0.0f},
        {2, 0.0f, 1.0f, 3.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "eqn " << c.eqn << " p " << c.p << " nh4 " << c.nh4 << " no3 " << c.no3);
        const float pn = y4::ammonium_preference(c.eqn, c.p, c.nh4, c.no3);
        ASSERT_TRUE(std::isfinite(pn));
        EXPECT_NEAR(pn, c.expected, 1.0e-6f);
    }
    EXPECT_TRUE(y4::has_ammonium_preference(1));
    EXPECT_TRUE(y4::has_ammonium_preference(2));
    EXPECT_FALSE(y4::has_ammonium_preference(3));
}

// One algal and one epiphyton group growing and respiring, one CBOD group decaying, the decay
// fluxes of REACTION_RATES, and every cell anoxic.
void set_nutrient_terms(Column& c) {
    auto& s = c.s;
    s.ORGP(1) = 0.005f, s.ORGN(1) = 0.08f, s.PO4R(1) = 0.001f, s.NH4R(1) = 0.002f;
    s.BODP(1) = 0.004f, s.BODN(1) = 0.06f;
    s.ALGP(1) = 0.005f, s.ALGN(1) = 0.08f, s.AHSN(1) = 0.014f, s.ANEQN(1) = 1;
    s.EP(1) = 0.006f, s.EN(1) = 0.09f, s.ENEQN(1) = 1;
    c.each_cell([&](int k, int i) {
        s.PO4(k, i) = 0.02f, s.NH4(k, i) = 0.3f, s.NO3(k, i) = 0.9f;
        s.ALG(k, i, 1) = 2.0f, s.AGR(k, i, 1) = 2.0e-5f, s.ARR(k, i, 1) = 1.0e-6f;
        s.EPC(k, i, 1) = 4.0f, s.EGR(k, i, 1) = 1.0e-5f, s.ERR(k, i, 1) = 2.0e-6f;
        s.BOD(k, i, 1) = 5.0f, s.CBOD_DECAY(k, i, 1) = 1.0e-6f;
        s.DO_ANOXIC(k, i) = 1.0f;
        for (int plane : {fx::LDOM_DECAY, fx::RDOM_DECAY, fx::LPOM_DECAY, fx::RPOM_DECAY})
            c.flux(k, i, plane) = 1.0e-6f;
        c.flux(k, i, fx::SEDIMENT_DECAY) = 2.0e-6f;
        c.flux(k, i, fx::SOD_DECAY) = 1.0e-5f;
        c.flux(k, i, fx::NH4_NITRIFICATION) = 3.0e-6f;
        c.flux(k, i, fx::NO3_DENITRIFICATION) = 4.0e-6f;
    });
}

TEST(Po4Sources, PlanesNetAndSurfaceSettling) {
    Column c;
    set_nutrient_terms(c);
    auto& s = c.s;
    // Sorbed phosphate settles at 1e-6 per second out of every cell and into every cell below
    // the surface; the surface cell's plane 1 holds a stale value and the cell above it water
    // that is not there.
    c.each_cell([&](int k, int i) {
        c.flux(k, i, fx::TISS_SETTLING_OUT) = 1.0e-6f;
        c.flux(k, i, fx::TISS_SETTLING_IN) = 1.0e-6f;
        if (k == 2) c.flux(k, i, fx::TISS_SETTLING_IN) = 5.0f;
    });
    for (int i = 1; i <= s.IMX; ++i) s.PO4(1, i) = std::numeric_limits<float>::quiet_NaN();
    s.PO4(2, 2) = 0.05f;  // the surface cell of segment 2 holds more
    y4::PO4_SOURCES(s);
    EXPECT_EQ(s.I, 5);

    EXPECT_FLOAT_EQ(c.flux(3, 2, fx::PO4_ALGAL_GROWTH), 2.0e-7f);
    EXPECT_FLOAT_EQ(c.flux(3, 2, fx::PO4_ALGAL_RESPIRATION), 1.0e-8f);
    EXPECT_FLOAT_EQ(c.flux(3, 2, fx::PO4_ALGAL_NET), -1.9e-7f);
    EXPECT_FLOAT_EQ(c.flux(3, 2, fx::PO4_EPIPHYTON_NET), 4.8e-8f - 2.4e-7f);
    EXPECT_FLOAT_EQ(c.flux(3, 2, fx::PO4_OM_DECAY), 2.0e-8f);
    EXPECT_FLOAT_EQ(c.flux(3, 2, fx::PO4_SEDIMENT_DECAY), 1.0e-8f);
    EXPECT_FLOAT_EQ(c.flux(3, 2, fx::PO4_SOD_RELEASE), 1.0e-8f);
    EXPECT_FLOAT_EQ(c.kin().CBOD_P(3, 2), 2.0e-8f);
    // Below: in from the richer cell above minus out.
    EXPECT_FLOAT_EQ(c.flux(3, 2, fx::PO4_NET_SETTLING), 3.0e-8f);
    EXPECT_NEAR(s.PO4SRC(3, 2), -1.9e-7f - 1.92e-7f + 2.0e-8f + 1.0e-8f + 1.0e-8f + 3.0e-8f + 2.0e-8f, 1.0e-12f);
    // The surface cells only lose.
    EXPECT_FLOAT_EQ(c.flux(2, 2, fx::PO4_NET_SETTLING), -5.0e-8f);
    EXPECT_FLOAT_EQ(c.flux(2, 4, fx::PO4_NET_SETTLING), -2.0e-8f);
    c.each_cell([&](int k, int i) { EXPECT_TRUE(std::isfinite(s.PO4SRC(k, i))); });

    // Oxic cells release nothing from the sediment oxygen demand.
    c.each_cell([&](int k, int i) { s.DO_ANOXIC(k, i) = 0.0f; });
    c.at_branch();
    y4::PO4_SOURCES(s);
    c.each_cell([&](int k, int i) { EXPECT_EQ(c.flux(k, i, fx::PO4_SOD_RELEASE), 0.0f); });
}

TEST(Nh4Sources, PlanesNetAndTheNitrogenHalfSaturation) {
    Column c;
    set_nutrient_terms(c);
    auto& s = c.s;
    y4::NH4_SOURCES(s);
    EXPECT_EQ(s.I, 5);
    // Ammonium preference 0.25 under equation 1.
    EXPECT_FLOAT_EQ(c.flux(3, 3, fx::NH4_ALGAL_GROWTH), 2.0e-5f * 2.0f * 0.08f * 0.25f);
    EXPECT_FLOAT_EQ(c.flux(3, 3, fx::NH4_ALGAL_RESPIRATION), 1.6e-7f);
    EXPECT_FLOAT_EQ(c.flux(3, 3, fx::NH4_EPIPHYTON_GROWTH), 1.0e-5f * 4.0f * 0.09f * 0.25f);
    EXPECT_FLOAT_EQ(c.flux(3, 3, fx::NH4_EPIPHYTON_RESPIRATION), 7.2e-7f);
    EXPECT_FLOAT_EQ(c.flux(3, 3, fx::NH4_DOM_DECAY), 1.6e-7f);
    EXPECT_FLOAT_EQ(c.flux(3, 3, fx::NH4_POM_DECAY), 1.6e-7f);
    EXPECT_FLOAT_EQ(c.flux(3, 3, fx::NH4_OM_DECAY), 3.2e-7f);
    EXPECT_FLOAT_EQ(c.flux(3, 3, fx::NH4_SEDIMENT_DECAY), 1.6e-7f);
    EXPECT_FLOAT_EQ(c.flux(3, 3, fx::NH4_SOD_RELEASE), 2.0e-8f);
    EXPECT_FLOAT_EQ(c.kin().CBOD_N(3, 3), 3.0e-7f);
    // net: algae 1.6e-7 - 8e-7, epiphyton 7.2e-7 - 9e-7, decay 3.2e-7 + 1.6e-7, SOD 2e-8,
    // CBOD 3e-7, minus nitrification 3e-6
    EXPECT_NEAR(s.NH4SRC(3, 3), -3.02e-6f, 1.0e-11f);

    // Without a nitrogen half-saturation the algae take up no ammonium but still release it.
    s.AHSN(1) = 0.0f;
    c.at_branch();
    y4::NH4_SOURCES(s);
    EXPECT_EQ(c.flux(3, 3, fx::NH4_ALGAL_GROWTH), 0.0f);
    EXPECT_FLOAT_EQ(c.flux(3, 3, fx::NH4_ALGAL_RESPIRATION), 1.6e-7f);
}

TEST(No3Sources, SedimentUptakeByExposedBedAndGrowthShare) {
    Column c;
    set_nutrient_terms(c);
    auto& s = c.s;
    s.NO3S(1) = 1.0e-6f;
    c.each_cell([&](int k, int i) { c.kin().NO3_TMULT(k, i) = 0.5f; });
    y4::NO3_SOURCES(s);
    EXPECT_EQ(s.I, 5);
    const float f = 0.9f * 1.0e-6f * 0.5f;
    // Segment 2: the width steps 10, 8, 6, 4 over cells of 5, 8, 6 and 4 m2; the bottom cell
    // takes its whole bed, 1/H. The one-layer segment 4 takes its whole surface width.
    EXPECT_FLOAT_EQ(c.flux(2, 2, fx::NO3_SEDIMENT_UPTAKE), f * 2.0f / 5.0f);
    EXPECT_FLOAT_EQ(c.flux(3, 2, fx::NO3_SEDIMENT_UPTAKE), f * 2.0f / 8.0f);
    EXPECT_FLOAT_EQ(c.flux(4, 2, fx::NO3_SEDIMENT_UPTAKE), f * 2.0f / 6.0f);
    EXPECT_FLOAT_EQ(c.flux(5, 2, fx::NO3_SEDIMENT_UPTAKE), f);
    EXPECT_FLOAT_EQ(c.flux(2, 4, fx::NO3_SEDIMENT_UPTAKE), f * 2.0f);
    // Nitrate carries 0.75 of the growth uptake.
    EXPECT_FLOAT_EQ(c.flux(3, 2, fx::NO3_ALGAL_GROWTH), 2.0e-5f * 2.0f * 0.75f * 0.08f);
    EXPECT_FLOAT_EQ(c.flux(3, 2, fx::NO3_EPIPHYTON_GROWTH), 1.0e-5f * 4.0f * 0.75f * 0.09f);
    EXPECT_NEAR(s.NO3SRC(3, 2), 3.0e-6f - 4.0e-6f - 2.4e-6f - 2.7e-6f - f * 0.25f, 1.0e-11f);

    // An equation without a preference keeps the share of the group evaluated before.
    s.ANEQN(1) = 7, s.ENEQN(1) = 7;
    c.kin().PN_NO3 = 0.5f;
    c.at_branch();
    y4::NO3_SOURCES(s);
    EXPECT_FLOAT_EQ(c.flux(3, 2, fx::NO3_ALGAL_GROWTH), 2.0e-5f * 2.0f * 0.5f * 0.08f);
    EXPECT_EQ(c.kin().PN_NO3, 0.5f);
}

// Ammonium and nitrate run a four-layer column four cells at a time: under equation 2 each lane
// takes the scalar preference's bits, its 0/0 limits included, and the preference left for the
// next cell is that of the last group in the last cell.
TEST(NitrogenSources, FourLayersAtATimeGiveTheScalarPreference) {
    Column c;
    auto& s = c.s;
    set_nutrient_terms(c);
    s.ANEQN(1) = 2, s.ANPR(1) = 0.0f;  // no half-saturation: the limits
    s.ENEQN(1) = 2, s.ENPR(1) = 0.5f;
    const float nh4[] = {0.0f, 3.0f, 0.0f, 1.0f, 1.0f, 2.0f, 2.0f, 0.0f};
    const float no3[] = {0.0f, 0.0f, 3.0f, 3.0f, 1.0f, 0.5f, 0.0f, 2.0f};
    int n = 0;
    c.each_cell([&](int k, int i) {
        s.NH4(k, i) = nh4[n % 8], s.NO3(k, i) = no3[n % 8];
        ++n;
    });
    y4::NH4_SOURCES(s);
    y4::NO3_SOURCES(s);
    c.each_cell([&](int k, int i) {
        SCOPED_TRACE(testing::Message() << "cell " << k << "," << i);
        const float pa = y4::ammonium_preference(2, 0.0f, s.NH4(k, i), s.NO3(k, i));
        const float pe = y4::ammonium_preference(2, 0.5f, s.NH4(k, i), s.NO3(k, i));
        EXPECT_EQ(c.flux(k, i, fx::NH4_ALGAL_GROWTH), s.AGR(k, i, 1) * s.ALG(k, i, 1) * s.ALGN(1) * pa);
        EXPECT_EQ(c.flux(k, i, fx::NH4_EPIPHYTON_GROWTH), s.EGR(k, i, 1) * s.EPC(k, i, 1) * s.EN(1) * pe);
        EXPECT_EQ(c.flux(k, i, fx::NO3_ALGAL_GROWTH), s.AGR(k, i, 1) * s.ALG(k, i, 1) * (1.0f - pa) * s.ALGN(1));
        EXPECT_EQ(c.flux(k, i, fx::NO3_EPIPHYTON_GROWTH), s.EGR(k, i, 1) * s.EPC(k, i, 1) * (1.0f - pe) * s.EN(1));
    });
    EXPECT_EQ(c.kin().PN_NH4, y4::ammonium_preference(2, 0.5f, s.NH4(2, 4), s.NO3(2, 4)));
    EXPECT_EQ(c.kin().PN_NO3, 1.0f - y4::ammonium_preference(2, 0.5f, s.NH4(2, 4), s.NO3(2, 4)));
}

}  // namespace
