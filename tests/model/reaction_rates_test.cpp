// The kinetic rates of a branch, the group sources and the derived quantities, on the cells of the
// closed basin fixture with concentrations and temperatures set by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "model/quality/derived_quantities.hpp"
#include "model/quality/group_sources.hpp"
#include "model/quality/flux_planes.hpp"
#include "model/quality/kinetics.hpp"
#include "model/chemistry/oxygen.hpp"
#include "tests/model/hydro_fixture.hpp"

using hydro_fixture::FixtureRun;

namespace {

constexpr int GEN1 = 1, SEG = 6;

// The basin after its start-up, at its branch, every cell at 20 C.
struct Basin : FixtureRun {
    Basin() : FixtureRun("decay_basin") {
        at_branch(1, 1);
        s->T2.fill(20.0f);
        kt = s->KT;
        kb = s->KB(SEG);
        EXPECT_GT(s->BHKTOLD(SEG), 0.0f);
        EXPECT_GT(s->HKTOLD(SEG), 0.0f);
    }
    void rates() {
        TEMPERATURE_FACTORS(*s);
        REACTION_RATES(*s);
    }
    int kt = 0, kb = 0;
};

// The oxygen switches at, below and above the limit, and the decay that needs oxygen.
TEST(ReactionRates, OxygenSwitchesAndTheDecayTheyGate) {
    struct Case {
        float dox, aerobic, anoxic, present;
    };
    Basin b;
    y4::State& s = *b.s;
    const float lim = s.O2LIM;
    const Case cases[] = {{lim, 1, 1, 1}, {0.0f, 0, 1, 0}, {5.0f, 1, 0, 1}, {0.5f * lim, 0, 1, 1}};
    int k = b.kt;
    for (const Case& c : cases) s.DO(k++, SEG) = c.dox;
    for (int kk = b.kt; kk <= b.kb; ++kk) s.BOD(kk, SEG, 1) = 2.0f;
    s.TBOD(1) = 1.047f;
    s.KBOD(1) = 1.0e-5f;
    b.rates();
    k = b.kt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dox);
        EXPECT_EQ(s.DO_AEROBIC(k, SEG), c.aerobic);
        EXPECT_EQ(s.DO_ANOXIC(k, SEG), c.anoxic);
        EXPECT_EQ(s.DO_PRESENT(k, SEG), c.present);
        EXPECT_FLOAT_EQ(s.CBOD_DECAY(k, SEG, 1), 1.0e-5f * c.present);
        // The CBOD flux is mass per volume and time, the rate times the concentration.
        EXPECT_FLOAT_EQ(s.KIN_FLUX(k, SEG, 54), 2.0e-5f * c.present);
        ++k;
    }
}

TEST(ReactionRates, CbodDecayFollowsItsTemperatureCoefficient) {
    Basin b;
    y4::State& s = *b.s;
    for (int k = b.kt; k <= b.kb; ++k) s.DO(k, SEG) = 8.0f;
    s.TBOD(1) = 1.047f;
    s.KBOD(1) = 1.0e-5f;
    s.T2(b.kt, SEG) = 30.0f;
    b.rates();
    EXPECT_NEAR(s.CBOD_DECAY(b.kt, SEG, 1), 1.0e-5 * std::pow(1.047, 10.0), 1.0e-11);
    EXPECT_FLOAT_EQ(s.CBOD_DECAY(b.kt + 1, SEG, 1), 1.0e-5f);
}

// Light by day and by night, and the nutrient limits with and without half-saturation constants.
TEST(ReactionRates, AlgalLimitsAndGrowth) {
    Basin b;
    y4::State& s = *b.s;
    for (int k = b.kt; k <= b.kb; ++k) {
        s.DO(k, SEG) = 8.0f;
        s.ALG(k, SEG, 1) = 1.0f;
        s.PO4(k, SEG) = 0.01f;
        s.NH4(k, SEG) = 0.1f;
        s.DSI(k, SEG) = 1.0f;
    }
    s.SHADE.fill(1.0f);
    s.SRON(1) = 0.0f;
    b.rates();
    for (int k = b.kt; k <= b.kb; ++k) {
        EXPECT_EQ(s.ALLIM(k, SEG, 1), 0.0f);
        EXPECT_EQ(s.AGR(k, SEG, 1), 0.0f);
        EXPECT_EQ(s.AER(k, SEG, 1), 0.0f);
    }
    EXPECT_EQ(s.ASLIM(b.kt, SEG, 1), 1.0f);  // no half-saturation constant for silica
    EXPECT_FLOAT_EQ(s.APLIM(b.kt, SEG, 1), 0.01f / (s.AHSP(1) + 0.01f));
    EXPECT_FLOAT_EQ(s.ANLIM(b.kt, SEG, 1), 0.1f / (s.AHSN(1) + 0.1f));

    s.SRON(1) = 300.0f;
    b.rates();
    for (int k = b.kt; k <= b.kb; ++k) {
        const float llim = s.ALLIM(k, SEG, 1);
        EXPECT_GT(llim, 0.0f);
        EXPECT_LE(llim, 1.0f);
        const float expected = std::min({s.kinetics->ALG_TMULT(k, SEG, 1) * s.AG(1) * std::min({llim, s.APLIM(k, SEG, 1),
                                                                                                 s.ANLIM(k, SEG, 1)}),
                                         0.1f / (s.DLT * s.ALGN(1) + 1.0e-20f), 0.01f / (s.DLT * s.ALGP(1) + 1.0e-20f)});
        EXPECT_FLOAT_EQ(s.AGR(k, SEG, 1), expected);
        EXPECT_LE(s.AER(k, SEG, 1), s.AGR(k, SEG, 1));
    }
}

// The light limit is the depth average of the light curve for a negative extinction too (a
// brightening layer); only a product of exactly 0 takes the curve's value at the layer's top.
TEST(ReactionRates, LightLimitHoldsForANegativeExtinction) {
    Basin b;
    y4::State& s = *b.s;
    s.EXOM(1) = s.EXSS(1) = s.EXA(1) = 0.0f;
    s.SHADE.fill(1.0f);
    s.SRON(1) = 100.0f;
    for (float ext : {-0.05f, 0.0f}) {
        SCOPED_TRACE(ext);
        s.EXH2O(1) = ext;
        b.rates();
        const int k = b.kt + 1;
        const float top = (1.0f - s.BETA(1)) * s.SRON(1) / s.ASAT(1);
        const float it = top * std::exp(-ext * s.DEPTHB(b.kt, SEG));
        const float ib = it * std::exp(-ext * s.H(k, 1));
        const float expected = ext == 0.0f ? 2.718282f * it * std::exp(-it)
                                           : 2.718282f * (std::exp(-ib) - std::exp(-it)) / (ext * s.H(k, 1));
        EXPECT_FLOAT_EQ(s.ALLIM(k, SEG, 1), expected);
    }
}

// Phosphate sorbed on solids and iron: the fractions of the cell, and the sorbed share settling
// out of each cell into the one below only where the water is aerobic.
TEST(ReactionRates, SorbedPhosphorusSettlesWhereThereIsOxygen) {
    Basin b;
    y4::State& s = *b.s;
    ASSERT_EQ(s.NSS, 1);
    const int kt = b.kt;
    s.PARTP(1) = 0.2f;
    s.FES(1) = 2.0e-5f;
    for (int k = kt; k <= b.kb; ++k) {
        s.DO(k, SEG) = k == kt + 1 ? 0.0f : 8.0f;
        s.SS(k, SEG, 1) = 5.0f;
        s.FE(k, SEG) = 1.5f;
    }
    b.rates();
    const float d = 0.2f * 5.0f + 0.2f * 1.5f + 1.0f, f = 0.2f / d;
    const float sorbed = 2.0e-5f * (0.2f * 1.5f / d) + s.SSS(1) * f * 5.0f;
    EXPECT_FLOAT_EQ(s.TISS(kt, SEG), 5.0f);
    EXPECT_FLOAT_EQ(s.FRAC_P_FE(kt, SEG), 0.2f * 1.5f / d);
    EXPECT_FLOAT_EQ(s.FRAC_P_SOLIDS(kt, SEG), f * 5.0f);
    EXPECT_FLOAT_EQ(s.KIN_FLUX(kt, SEG, 2), sorbed * s.B(s.KTI(SEG), SEG) / s.BHKTOLD(SEG));
    // What leaves the surface cell through its bottom arrives spread over the thickness of the
    // cell below: the rate per unit of its volume.
    EXPECT_FLOAT_EQ(s.KIN_FLUX(kt + 1, SEG, 1), sorbed / s.H(kt + 1, 1));
    ASSERT_NE(s.BHKTOLD(SEG) / s.B(s.KTI(SEG), SEG), s.H(kt + 1, 1));  // a surface cell of another thickness
    EXPECT_EQ(s.KIN_FLUX(kt + 1, SEG, 2), 0.0f);  // no oxygen
    EXPECT_EQ(s.KIN_FLUX(kt + 2, SEG, 1), 0.0f);
    EXPECT_FLOAT_EQ(s.KIN_FLUX(kt + 2, SEG, 2), sorbed / s.H(kt + 2, 1));
}

// A rising group: the surface cell gains what rises from the cell below through its bottom width,
// per surface-cell volume; a cell below gains from the cell under it, weighted by the widths, and
// loses its own share.
TEST(ReactionRates, RisingAlgaeSettleUpward) {
    Basin b;
    y4::State& s = *b.s;
    const float v = -1.3e-5f;
    s.AS(1) = v;
    for (int k = b.kt; k <= b.kb; ++k) {
        s.DO(k, SEG) = 8.0f;
        s.ALG(k, SEG, 1) = 1.2f;
    }
    s.ALG(b.kt + 1, SEG, 1) = 0.3f;
    s.ALG(b.kt + 2, SEG, 1) = 0.6f;
    b.rates();
    const int kt = b.kt, k = kt + 1;
    const float surface = -v * s.ALG(kt + 1, SEG, 1) * s.B(kt + 1, SEG) * s.DLX(SEG) / s.VOLKT(SEG);
    EXPECT_EQ(s.ASR(kt, SEG, 1), surface);
    const float below = -v * (s.ALG(k + 1, SEG, 1) * s.B(k + 1, SEG) / (s.B(k, SEG) * s.H(k, 1)) -
                              s.ALG(k, SEG, 1) / s.H(k, 1));
    EXPECT_EQ(s.ASR(k, SEG, 1), below);
}

// A sinking group, as every settling group: the surface cell loses through its bottom width per
// surface-cell volume, a cell below gains what falls from above and loses its own share, and the
// bottom cell's share leaves the water; a velocity of 0 moves nothing.
TEST(ReactionRates, SinkingAlgaeSettleDownTheColumn) {
    Basin b;
    y4::State& s = *b.s;
    for (int k = b.kt; k <= b.kb; ++k) {
        s.DO(k, SEG) = 8.0f;
        s.ALG(k, SEG, 1) = 0.4f + 0.3f * static_cast<float>(k - b.kt);
    }
    for (const float v : {1.7e-5f, 0.0f}) {
        SCOPED_TRACE(v);
        s.AS(1) = v;
        b.rates();
        const int kt = b.kt;
        EXPECT_EQ(s.ASR(kt, SEG, 1), -v * s.ALG(kt, SEG, 1) * s.B(s.KTI(SEG), SEG) / s.BHKTOLD(SEG));
        for (int k = kt + 1; k <= b.kb; ++k)
            EXPECT_EQ(s.ASR(k, SEG, 1), v * (s.ALG(k - 1, SEG, 1) - s.ALG(k, SEG, 1)) / s.H(k, 1)) << k;
    }
}

// A deep column whose every layer holds other values, sinking and rising algae with every
// half-saturation constant set: each layer, wherever it falls among the layers the rates take
// four at a time, has the rates of its own cell's rule, to the bit.
TEST(ReactionRates, EveryLayerOfADeepColumnFollowsItsCellsRule) {
    namespace flux = y4::flux;
    Basin b;
    y4::State& s = *b.s;
    const int kt = b.kt, kb = b.kb;
    ASSERT_GE(kb - kt, 6);  // a block of four between the top and the bottom, and a rest
    s.AHSSI(1) = 0.3f;
    s.PARTP(1) = 0.2f;
    s.FES(1) = 2.0e-5f;
    s.SOD(SEG) = 1.0e-5f;
    s.SHADE.fill(1.0f);
    s.SRON(1) = 300.0f;
    for (int k = kt; k <= kb; ++k) {
        const float x = static_cast<float>(k - kt);
        s.DO(k, SEG) = k % 3 == 0 ? 0.0f : k % 3 == 1 ? s.O2LIM : 2.0f + x;
        s.ALG(k, SEG, 1) = 0.2f + 0.13f * x;
        s.PO4(k, SEG) = 0.002f * (1.0f + x);
        s.NH4(k, SEG) = 0.01f + 0.02f * x;
        s.NO3(k, SEG) = 0.3f - 0.01f * x;
        s.DSI(k, SEG) = 0.05f * (x + 1.0f);
        s.SS(k, SEG, 1) = 3.0f + x;
        s.FE(k, SEG) = 0.5f + 0.1f * x;
        s.T2(k, SEG) = 12.0f + 0.7f * x;
    }
    for (const float v : {1.7e-5f, -1.3e-5f}) {
        SCOPED_TRACE(v);
        s.AS(1) = v;
        b.rates();
        const y4::Kinetics& kn = *s.kinetics;
        const auto& KF = s.KIN_FLUX;
        for (int k = kt; k <= kb; ++k) {
            SCOPED_TRACE(k);
            const float dox = s.DO(k, SEG), present = dox - 1.0e-10f >= 0.0f ? 1.0f : 0.0f;
            const float aerobic = dox - s.O2LIM >= 0.0f ? 1.0f : 0.0f, anoxic = s.O2LIM - dox >= 0.0f ? 1.0f : 0.0f;
            EXPECT_EQ(s.DO_PRESENT(k, SEG), present);
            EXPECT_EQ(s.DO_AEROBIC(k, SEG), aerobic);
            EXPECT_EQ(s.DO_ANOXIC(k, SEG), anoxic);
            EXPECT_EQ(KF(k, SEG, flux::NH4_NITRIFICATION), kn.NH4_TMULT(k, SEG) * s.NH4DK(1) * s.NH4(k, SEG) * aerobic);
            EXPECT_EQ(KF(k, SEG, flux::LPOM_DECAY_TO_RPOM),
                      kn.OM_TMULT(k, SEG) * s.LRPDK(1) * s.LPOM(k, SEG) * present);
            if (k == kt) continue;

            const float tiss = s.SS(k, SEG, 1), fe = s.FE(k, SEG);
            const float d = 0.2f * tiss + 0.2f * fe + 1.0f, f = 0.2f / d, frac_fe = 0.2f * fe / d;
            const float sorbed = 2.0e-5f * frac_fe + (0.0f + s.SSS(1) * f * tiss);
            EXPECT_EQ(s.FRAC_P_FE(k, SEG), frac_fe);
            EXPECT_EQ(s.FRAC_P_SOLIDS(k, SEG), f * tiss);
            EXPECT_EQ(KF(k, SEG, flux::TISS_SETTLING_OUT), sorbed / s.H(k, 1) * aerobic);
            const float above = k - 1 == kt ? s.BHKTOLD(SEG) / s.B(s.KTI(SEG), SEG) : s.H(k - 1, 1);
            EXPECT_EQ(KF(k, SEG, flux::TISS_SETTLING_IN), KF(k - 1, SEG, flux::TISS_SETTLING_OUT) * (above / s.H(k, 1)));
            if (k == kb) continue;

            EXPECT_EQ(KF(k, SEG, flux::SOD_DECAY), s.SOD(SEG) / s.BH(k, SEG) * kn.SOD_TMULT(k, SEG) *
                                                       (s.B(k, SEG) - s.B(k + 1, SEG)));
            const float llim = s.ALLIM(k, SEG, 1), po4 = s.PO4(k, SEG), alg = s.ALG(k, SEG, 1);
            const float pd = (1.0f - s.FRAC_P_SOLIDS(k, SEG) - s.FRAC_P_FE(k, SEG)) * po4;
            const float n = s.NH4(k, SEG) + s.NO3(k, SEG);
            const float plim = pd / (s.AHSP(1) + pd), nlim = n / (s.AHSN(1) + n);
            const float silim = s.DSI(k, SEG) / (0.3f + s.DSI(k, SEG));
            EXPECT_EQ(s.APLIM(k, SEG, 1), plim);
            EXPECT_EQ(s.ANLIM(k, SEG, 1), nlim);
            EXPECT_EQ(s.ASLIM(k, SEG, 1), silim);
            const float tm = kn.ALG_TMULT(k, SEG, 1);
            const float growth = std::min({tm * s.AG(1) * std::min({silim, llim, nlim, plim}),
                                           n / (s.DLT * s.ALGN(1) * alg + 1.0e-20f),
                                           po4 / (s.DLT * s.ALGP(1) * alg + 1.0e-20f)});
            EXPECT_EQ(s.AGR(k, SEG, 1), growth);
            EXPECT_EQ(s.ARR(k, SEG, 1), tm * s.AR(1) * present);
            EXPECT_EQ(s.AMR(k, SEG, 1),
                      (kn.ALG_TRISE(k, SEG, 1) + 1.0f - kn.ALG_TFALL(k, SEG, 1)) * s.AM(1));
            EXPECT_EQ(s.AER(k, SEG, 1), std::min((1.0f - llim) * s.AE(1) * tm, growth));
            const float hk = s.H(k, 1);
            const float settle = v >= 0.0f ? v * (s.ALG(k - 1, SEG, 1) - alg) / hk
                                           : -v * (s.ALG(k + 1, SEG, 1) * s.B(k + 1, SEG) / (s.B(k, SEG) * hk) - alg / hk);
            EXPECT_EQ(s.ASR(k, SEG, 1), settle);
        }
    }
}

// The generic sources: a temperature coefficient of 0 and of 1 are the same, any other one is
// exact at 20 C; zero-order decay acts also where there is nothing left.
TEST(GroupSources, GenericDecayAndItsTemperatureCoefficient) {
    Basin b;
    y4::State& s = *b.s;
    s.CG0DK(GEN1) = 1.0e-6f;
    s.CG1DK(GEN1) = 2.0e-5f;
    s.CGS(GEN1) = 0.0f;
    auto source = [&](float q10, float t, float c) {
        s.CGQ10(GEN1) = q10;
        s.T2(b.kb, SEG) = t;
        s.GEN(b.kb, SEG, GEN1) = c;
        y4::GENERIC_SOURCES(s, GEN1);
        EXPECT_EQ(s.I, s.ID + 1);
        return s.GENSRC(b.kb, SEG, GEN1);
    };
    for (float t : {5.0f, 20.0f, 30.0f}) EXPECT_EQ(source(0.0f, t, 3.0f), source(1.0f, t, 3.0f)) << t;
    EXPECT_FLOAT_EQ(source(1.024f, 20.0f, 3.0f), -(1.0e-6f + 2.0e-5f * 3.0f));
    EXPECT_FLOAT_EQ(source(1.024f, 30.0f, 3.0f), -(1.0e-6f + 2.0e-5f * std::pow(1.024f, 10.0f) * 3.0f));
    EXPECT_FLOAT_EQ(source(1.024f, 30.0f, 0.0f), -1.0e-6f);
}

// Settling: the surface cell loses through its bottom width, a cell below gains what falls from
// above and loses its own share, and the bottom cell's share leaves the water.
TEST(GroupSources, SolidsSettleDownTheColumn) {
    Basin b;
    y4::State& s = *b.s;
    const float w = s.SSS(1);
    for (int k = b.kt; k <= b.kb; ++k) s.SS(k, SEG, 1) = static_cast<float>(k);
    y4::SOLIDS_SETTLING(s, 1);
    EXPECT_FLOAT_EQ(s.SSSRC(b.kt, SEG, 1), -w * b.kt * s.B(s.KTI(SEG), SEG) / s.BHKTOLD(SEG));
    for (int k = b.kt + 1; k <= b.kb; ++k) EXPECT_FLOAT_EQ(s.SSSRC(k, SEG, 1), -w / s.H(k, 1)) << k;
}

TEST(GroupSources, AlgaeWhoseGrowthMatchesTheirLossesOnlySettle) {
    Basin b;
    y4::State& s = *b.s;
    for (int k = b.kt; k <= b.kb; ++k) {
        s.ALG(k, SEG, 1) = 2.0f;
        s.AGR(k, SEG, 1) = 0.5f;
        s.AER(k, SEG, 1) = 0.125f;
        s.AMR(k, SEG, 1) = 0.25f;
        s.ARR(k, SEG, 1) = 0.125f;
        s.ASR(k, SEG, 1) = 3.0e-6f * k;
        s.BOD(k, SEG, 1) = 4.0f;
        s.CBOD_DECAY(k, SEG, 1) = 1.0e-5f;
    }
    y4::ALGAE_SOURCES(s, 1);
    y4::CBOD_SOURCES(s, 1);
    for (int k = b.kt; k <= b.kb; ++k) {
        EXPECT_FLOAT_EQ(s.ALGSRC(k, SEG, 1), 3.0e-6f * k);
        EXPECT_FLOAT_EQ(s.BODSRC(k, SEG, 1), -4.0e-5f);
    }
}

// Chlorophyll of a group without a chlorophyll ratio is 0, not infinite (any other ratio divides,
// as in the preprocessor's derived quantities); water at saturation is
// at 100 percent; the totals add up.
TEST(DerivedQuantities, ChlorophyllSaturationAndTotals) {
    for (float achla : {65.0f, 0.0f, -65.0f}) {
        Basin b;
        y4::State& s = *b.s;
        s.ACHLA(1) = achla;
        const int k = b.kt + 1;
        s.ALG(k, SEG, 1) = 2.0f;
        s.LPOM(k, SEG) = 1.0f;
        s.TISS(k, SEG) = 3.0f;
        s.PALT = 0.5f;  // the branch's own altitude factor is used
        const float palt = y4::altitude_factor(s, 1, s.CUS(1), s.DS(1));
        s.DO(k, SEG) = y4::SATO(s.T2(k, SEG), s.TDS(k, SEG), palt, false);
        y4::DERIVED_QUANTITIES(s);
        EXPECT_EQ(s.CDER(k, SEG, 14), achla != 0.0f ? 2.0f / achla : 0.0f);
        EXPECT_FLOAT_EQ(s.CDER(k, SEG, 15), 2.0f);
        EXPECT_FLOAT_EQ(s.CDER(k, SEG, 16), 100.0f);
        EXPECT_FLOAT_EQ(s.CDER(k, SEG, 17), 2.0f + 3.0f + 1.0f);
        EXPECT_FLOAT_EQ(s.CDER(k, SEG, 3), 1.0f * s.ORGC(1) + 2.0f * s.ALGC(1));
        EXPECT_FLOAT_EQ(s.CDER(k, SEG, 19), (1.0f + 2.0f) * s.O2OM(1));
    }
}

}  // namespace

// The altitude factor of a branch is the standard atmosphere's pressure ratio at the water
// surface of its middle segment: 1 at sea level, 0.8870 at 1000 m (89.87 kPa over 101.325 kPa).
TEST(DerivedQuantities, AltitudeFactorOfTheMiddleSegment) {
    Basin b;
    y4::State& s = *b.s;
    const int iu = s.CUS(1), id = s.DS(1), im = (iu + id) / 2;
    for (double elws : {0.0, 1000.0}) {
        s.Z(im) = 0.25;
        s.EL(b.kt, im) = static_cast<float>(elws + 0.25 * s.COSA(1));
        EXPECT_NEAR(y4::altitude_factor(s, 1, iu, id), elws == 0.0 ? 1.0 : 0.8870, 1.0e-4) << elws;
    }
}
