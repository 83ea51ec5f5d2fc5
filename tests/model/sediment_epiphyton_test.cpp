// The sediment compartment and the epiphyton groups on the hand-built column. Sediment: the bed
// each cell exposes to settling, the slide down a narrowing bed (what leaves one cell arrives in
// the next) and down a bed whose widths do not narrow, a one-layer
// segment, decay that empties a cell, epiphyton mortality of two groups. Epiphyton: biomass per
// wetted area, light, limits, rates and the biomass step; darkness, no biomass with no
// half-saturation, the nutrient caps, and biomass that never goes below 0 (surface included).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kinetic_column.hpp"
#include "model/quality/flux_planes.hpp"
#include "model/quality/kinetic_sources.hpp"

namespace {

using kinetic_column::Column;
using kinetic_column::Groups;
namespace fx = y4::flux;

TEST(SedimentCompartment, SettlingOntoTheExposedBedAndDecay) {
    Column c(Groups{1, 2, 0, 0});
    auto& s = c.s;
    s.POMS(1) = 1.0e-5f, s.AS(1) = 2.0e-5f, s.EPOM(1) = 0.5f, s.EPOM(2) = 0.25f;
    c.each_cell([&](int k, int i) {
        s.SED(k, i) = 1.0f;
        s.ALG(k, i, 1) = 2.0f;
        s.LPOM(k, i) = 1.0f, s.RPOM(k, i) = 3.0f;
        s.EPC(k, i, 1) = 2.0f, s.EMR(k, i, 1) = 1.0e-6f;
        s.EPC(k, i, 2) = 4.0f, s.EMR(k, i, 2) = 1.0e-6f;
        c.flux(k, i, fx::SEDIMENT_DECAY) = 1.0e-6f;
    });
    c.flux(5, 2, fx::SEDIMENT_DECAY) = 1.0f;  // more than the cell holds and receives
    y4::SEDIMENT_COMPARTMENT(s);
    EXPECT_EQ(s.I, 5);

    // Segment 2, widths 10, 8, 6, 4: exposed bed per volume 0.4 (surface, 2/5), 0.25, 1/3, and
    // the whole bed of the bottom cell, 1/H = 1.
    const float exposed[] = {0, 0, 0.4f, 0.25f, 2.0f / 6.0f, 1.0f};
    for (int k = 2; k <= 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(c.flux(k, 2, fx::SEDIMENT_ALGAL_SETTLING), 4.0e-5f * exposed[k]);
        EXPECT_FLOAT_EQ(c.flux(k, 2, fx::SEDIMENT_LPOM_SETTLING), 4.0e-5f * exposed[k]);
        EXPECT_FLOAT_EQ(c.flux(k, 2, fx::LPOM_EPIPHYTON_PRODUCTION), 1.0e-6f + 1.0e-6f);  // both groups
    }
    // The slide: out of the surface cell by the width below over its area (8/5), and into the
    // next cell whole, per unit of that cell's area (5/8 of it); the column's sum, cell by cell
    // times its area (5, 8, 6, 4), is 0.
    const float x2 = 1.0e-5f * 8.0f / 5.0f, x3 = 1.0e-5f * 6.0f / 8.0f, x4 = 1.0e-5f * 4.0f / 6.0f;
    const float in3 = x2 * 5.0f / 8.0f, in4 = x3 * 8.0f / 6.0f, in5 = x4 * 6.0f / 4.0f;
    EXPECT_FLOAT_EQ(c.flux(2, 2, fx::SEDIMENT_NET_SETTLING), -x2);
    EXPECT_FLOAT_EQ(c.flux(3, 2, fx::SEDIMENT_NET_SETTLING), in3 - x3);
    EXPECT_FLOAT_EQ(c.flux(4, 2, fx::SEDIMENT_NET_SETTLING), in4 - x4);
    EXPECT_FLOAT_EQ(c.flux(5, 2, fx::SEDIMENT_NET_SETTLING), in5);
    const float areas[] = {0, 0, 5.0f, 8.0f, 6.0f, 4.0f};
    double column = 0.0;
    for (int k = 2; k <= 5; ++k) column += c.flux(k, 2, fx::SEDIMENT_NET_SETTLING) * areas[k];
    EXPECT_NEAR(column, 0.0, 1.0e-10);
    EXPECT_FLOAT_EQ(s.SED(3, 2), 1.0f + (2.0e-6f + 1.0e-5f + 1.0e-5f + in3 - x3 - 1.0e-6f) * 60.0f);
    EXPECT_EQ(s.SED(5, 2), 0.0f);  // decay beyond what is there ends at 0

    // The one-layer segment takes its whole surface width and moves nothing between layers.
    EXPECT_FLOAT_EQ(c.flux(2, 4, fx::SEDIMENT_ALGAL_SETTLING), 4.0e-5f * 2.0f);
    EXPECT_EQ(c.flux(2, 4, fx::SEDIMENT_NET_SETTLING), 0.0f);
}

TEST(SedimentCompartment, UnnarrowingBedPassesEverythingToTheBottomCell) {
    Column c(Groups{0, 0, 0, 0});
    auto& s = c.s;
    s.POMS(1) = 1.0e-5f;
    for (int k = 2; k <= 5; ++k) s.B(k, 3) = 6.0f, s.BH(k, 3) = 6.0f;
    s.B(6, 3) = 6.0f;  // the bed below the bottom cell is as wide too
    s.BHKTOLD(3) = 3.0f;
    c.each_cell([&](int k, int i) { s.SED(k, i) = 1.0f, s.LPOM(k, i) = 2.0f; });
    y4::SEDIMENT_COMPARTMENT(s);
    EXPECT_EQ(c.flux(2, 3, fx::SEDIMENT_LPOM_SETTLING), 0.0f);
    EXPECT_EQ(c.flux(3, 3, fx::SEDIMENT_LPOM_SETTLING), 0.0f);
    EXPECT_EQ(c.flux(4, 3, fx::SEDIMENT_LPOM_SETTLING), 0.0f);
    EXPECT_FLOAT_EQ(c.flux(5, 3, fx::SEDIMENT_LPOM_SETTLING), 2.0e-5f);
    EXPECT_LT(c.flux(2, 3, fx::SEDIMENT_NET_SETTLING), 0.0f);
    EXPECT_GT(c.flux(5, 3, fx::SEDIMENT_NET_SETTLING), 0.0f);
    EXPECT_LT(s.SED(2, 3), 1.0f);
    EXPECT_GT(s.SED(5, 3), 1.0f);
}

// One epiphyton group in daylight: 200 W/m2 of which 55% enters the water, saturating at 75.
struct Epiphyton : Column {
    Epiphyton() : Column(Groups{1, 1, 0, 1}) {
        s.BETA(1) = 0.45f, s.SRON(1) = 200.0f, s.EXH2O(1) = 0.5f, s.EXSS(1) = 0.1f, s.EXOM(1) = 0.2f;
        s.EXA(1) = 0.3f;
        s.SHADE.fill(1.0f);
        s.ESAT(1) = 75.0f, s.EHS(1) = 10.0f, s.EHSP(1) = 0.003f, s.EHSN(1) = 0.014f, s.EHSSI(1) = 0.0f;
        s.EG(1) = 2.0e-5f, s.ER(1) = 1.0e-6f, s.EE(1) = 5.0e-7f, s.EM(1) = 1.0e-6f, s.ES(1) = 1.0e-7f;
        s.EP(1) = 0.005f, s.EN(1) = 0.08f;
        each_cell([&](int k, int i) {
            s.SS(k, i, 1) = 1.0f, s.ALG(k, i, 1) = 1.0f, s.LPOM(k, i) = 0.5f, s.RPOM(k, i) = 0.5f;
            s.PO4(k, i) = 0.05f, s.NH4(k, i) = 0.1f, s.NO3(k, i) = 0.2f, s.DSI(k, i) = 1.0f;
            s.DO_PRESENT(k, i) = 1.0f;
            s.EPC(k, i, 1) = 3.0f;
            kin().EPI_TMULT(k, i, 1) = 0.8f, kin().EPI_TRISE(k, i, 1) = 0.9f, kin().EPI_TFALL(k, i, 1) = 0.95f;
        });
    }
    void run() {
        at_branch();
        y4::EPIPHYTON_GROUP(s, 1);
        EXPECT_EQ(s.I, 5);
    }
};

TEST(EpiphytonGroup, LightLimitsRatesAndTheBiomassStep) {
    Epiphyton e;
    auto& s = e.s;
    e.run();
    // Surface cell of segment 2: 0.5 m thick, extinction 0.5 + 0.1 + 0.2 + 0.3 = 1.1 per metre.
    const float it = 0.55f * 200.0f / 75.0f, ib = it * std::exp(-1.1f * 0.5f);
    const float llim = 2.718282f * (std::exp(-ib) - std::exp(-it)) / (1.1f * 0.5f);
    EXPECT_FLOAT_EQ(s.ELLIM(2, 2, 1), llim);
    EXPECT_FLOAT_EQ(s.EPLIM(2, 2, 1), 0.05f / 0.053f);
    EXPECT_FLOAT_EQ(s.ENLIM(2, 2, 1), 0.3f / 0.314f);
    EXPECT_EQ(s.ESLIM(2, 2, 1), 1.0f);  // no half-saturation: no limitation
    // The next layer receives what left the surface cell.
    const float ib3 = ib * std::exp(-1.1f);
    EXPECT_FLOAT_EQ(s.ELLIM(3, 2, 1), 2.718282f * (std::exp(-ib3) - std::exp(-ib)) / 1.1f);

    // Biomass per wetted area: 5 m2 over 2 x 0.5 + 10 - 8 m of surface cell; the one-layer
    // segment's wetted perimeter is its whole surface width and both banks.
    EXPECT_FLOAT_EQ(s.EPIBIO(2, 2, 1), 3.0f * 5.0f / 3.0f);
    EXPECT_FLOAT_EQ(s.EPIBIO(3, 2, 1), 3.0f * 8.0f / 4.0f);
    EXPECT_FLOAT_EQ(s.EPIBIO(2, 4, 1), 3.0f * 5.0f / 11.0f);

    const float limit = std::fmin(std::fmin(1.0f, llim), std::fmin(0.3f / 0.314f, 0.05f / 0.053f));
    const float growth = 2.0e-5f * 0.8f * limit * (1.0f - 5.0f / 15.0f);
    EXPECT_FLOAT_EQ(s.EGR(2, 2, 1), growth);
    EXPECT_FLOAT_EQ(s.ERR(2, 2, 1), 8.0e-7f);
    EXPECT_FLOAT_EQ(s.EMR(2, 2, 1), 1.0e-6f * 0.95f);
    EXPECT_FLOAT_EQ(s.EER(2, 2, 1), std::fmin(5.0e-7f * (1.0f - llim) * 0.8f, growth));
    EXPECT_EQ(s.EBR(2, 2, 1), 1.0e-7f);
    const float burial = 1.0e-7f * 2.0f;
    EXPECT_FLOAT_EQ(s.EPC(2, 2, 1),
                    3.0f + (growth - 8.0e-7f - 9.5e-7f - s.EER(2, 2, 1) - burial) * 3.0f * 60.0f);
}

TEST(EpiphytonGroup, ExtinctionReadFromAFileLeavesOutSolidsAndAlgae) {
    Epiphyton e;
    auto& s = e.s;
    s.READ_EXTINCTION(1) = true;
    e.run();
    const float it = 0.55f * 200.0f / 75.0f, ib = it * std::exp(-0.7f * 0.5f);
    EXPECT_FLOAT_EQ(s.ELLIM(2, 2, 1), 2.718282f * (std::exp(-ib) - std::exp(-it)) / (0.7f * 0.5f));
}

TEST(EpiphytonGroup, DarknessNoBiomassAndTheNutrientCaps) {
    {
        Epiphyton e;
        auto& s = e.s;
        s.SRON(1) = 0.0f;
        e.run();
        e.each_cell([&](int k, int i) {
            EXPECT_EQ(s.ELLIM(k, i, 1), 0.0f);
            EXPECT_EQ(s.EGR(k, i, 1), 0.0f);
            EXPECT_EQ(s.EER(k, i, 1), 0.0f);
        });
    }
    {
        // No biomass and no biomass half-saturation: finite rates, and the biomass stays 0.
        Epiphyton e;
        auto& s = e.s;
        s.EHS(1) = 0.0f;
        e.each_cell([&](int k, int i) { s.EPC(k, i, 1) = 0.0f; });
        e.run();
        e.each_cell([&](int k, int i) {
            for (int r = 1; r <= 5; ++r) EXPECT_TRUE(std::isfinite(s.EPI_RATES(k, i, 1, r)));
            EXPECT_EQ(s.EPC(k, i, 1), 0.0f);
            EXPECT_EQ(s.EPIBIO(k, i, 1), 0.0f);
        });
    }
    {
        // Growth that would need more nitrogen, or phosphate, than the cell holds in one step.
        Epiphyton e;
        auto& s = e.s;
        s.EHSN(1) = 0.0f, s.EHSP(1) = 0.0f;
        s.NH4(3, 2) = 1.0e-6f, s.NO3(3, 2) = 0.0f;
        s.PO4(3, 3) = 1.0e-7f;
        e.run();
        EXPECT_FLOAT_EQ(s.EGR(3, 2, 1), 1.0e-6f / (60.0f * 0.08f * 3.0f + 1.0e-20f));
        EXPECT_FLOAT_EQ(s.EGR(3, 3, 1), 1.0e-7f / (60.0f * 0.005f * 3.0f + 1.0e-20f));
    }
}

TEST(EpiphytonGroup, NitrogenHalfSaturationAddsAmmoniumThenNitrate) {
    Epiphyton e;
    auto& s = e.s;
    s.EHSN(1) = 1.0f;
    s.NH4(3, 2) = 4.0e-8f, s.NO3(3, 2) = 4.0e-8f;  // each alone lost against 1, together not
    e.run();
    const float nh4 = 4.0e-8f, no3 = 4.0e-8f;
    EXPECT_EQ(s.ENLIM(3, 2, 1), (nh4 + no3) / (s.EHSN(1) + nh4 + no3));
}

// Light that cannot be scaled (no saturating intensity) is no light, and water that takes out
// no light leaves each layer the light curve's value at its top: finite in darkness too.
TEST(EpiphytonGroup, NoSaturatingLightAndNoExtinction) {
    for (const float sron : {0.0f, 200.0f}) {
        SCOPED_TRACE(sron);
        Epiphyton e;
        auto& s = e.s;
        s.SRON(1) = sron;
        s.ESAT(1) = 0.0f;
        e.run();
        e.each_cell([&](int k, int i) {
            EXPECT_EQ(s.ELLIM(k, i, 1), 0.0f);
            EXPECT_EQ(s.EGR(k, i, 1), 0.0f);
            EXPECT_TRUE(std::isfinite(s.EPC(k, i, 1)));
        });
    }
    for (const float sron : {0.0f, 200.0f}) {
        SCOPED_TRACE(sron);
        Epiphyton e;
        auto& s = e.s;
        s.SRON(1) = sron;
        s.EXH2O(1) = 0.0f, s.EXSS(1) = 0.0f, s.EXOM(1) = 0.0f, s.EXA(1) = 0.0f;
        e.run();
        const float it = 0.55f * sron / 75.0f;
        e.each_cell([&](int k, int i) {
            EXPECT_FLOAT_EQ(s.ELLIM(k, i, 1), 2.718282f * it * std::exp(-it));
            EXPECT_TRUE(std::isfinite(s.EPC(k, i, 1)));
        });
    }
}

TEST(EpiphytonGroup, LossesLargerThanTheBiomassLeaveZeroInEveryLayer) {
    Epiphyton e;
    auto& s = e.s;
    s.EM(1) = 1.0f;  // per second: far more than the biomass in one step
    e.run();
    e.each_cell([&](int k, int i) {
        SCOPED_TRACE(testing::Message() << "cell " << k << "," << i);
        EXPECT_EQ(s.EPC(k, i, 1), 0.0f);
    });
}

// Segment 2 deepened to layer 6, every layer holding other values, one layer without biomass
// (and no biomass half-saturation) and one whose losses exceed its biomass: the layers the group
// takes four at a time (3..6) have, to the bit, what each gets as a lone layer (bottom at 5).
TEST(EpiphytonGroup, LayersTakenFourAtATimeFollowTheOneLayerRule) {
    auto deep = [](int kb) {
        auto e = std::make_unique<Epiphyton>();
        auto& s = e->s;
        s.EHS(1) = 0.0f;
        s.B(6, 2) = 2.0f, s.BH(6, 2) = 2.0f, s.KB(2) = kb;
        for (int k = 2; k <= 6; ++k) {
            const float x = static_cast<float>(k - 2);
            s.SS(k, 2, 1) = 1.0f + 0.3f * x, s.ALG(k, 2, 1) = 1.0f - 0.1f * x, s.LPOM(k, 2) = 0.5f + 0.2f * x;
            s.PO4(k, 2) = 0.05f - 0.01f * x, s.NH4(k, 2) = 0.1f + 0.05f * x, s.NO3(k, 2) = 0.2f - 0.03f * x;
            s.DSI(k, 2) = 1.0f + x, s.FRAC_P_SOLIDS(k, 2) = 0.1f * x, s.FRAC_P_FE(k, 2) = 0.02f * x;
            s.DO_PRESENT(k, 2) = k == 6 ? 0.0f : 1.0f;
            s.EPC(k, 2, 1) = k == 4 ? 0.0f : 3.0f + x;
            e->kin().EPI_TMULT(k, 2, 1) = 0.8f - 0.05f * x;
            e->kin().EPI_TRISE(k, 2, 1) = k == 5 ? 1.0e6f : 0.9f;
        }
        e->run();
        return e;
    };
    const auto four = deep(6), lone = deep(5);
    const y4::State &s4 = four->s, &s1 = lone->s;
    EXPECT_EQ(s4.EPC(4, 2, 1), 0.0f);
    EXPECT_EQ(s4.EPC(5, 2, 1), 0.0f);
    EXPECT_GT(s4.EPC(6, 2, 1), 0.0f);
    for (int k = 2; k <= 5; ++k) {
        SCOPED_TRACE(testing::Message() << "layer " << k);
        for (auto plane : {&y4::State::ELLIM, &y4::State::EPLIM, &y4::State::ENLIM, &y4::State::ESLIM,
                           &y4::State::EPIBIO, &y4::State::EPC})
            EXPECT_EQ((s4.*plane)(k, 2, 1), (s1.*plane)(k, 2, 1));
        for (int r = 1; r <= 5; ++r) {
            EXPECT_TRUE(std::isfinite(s4.EPI_RATES(k, 2, 1, r)));
            EXPECT_EQ(s4.EPI_RATES(k, 2, 1, r), s1.EPI_RATES(k, 2, 1, r));
        }
    }
}

}  // namespace
