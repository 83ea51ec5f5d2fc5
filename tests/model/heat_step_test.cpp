// The heat, ice and temperature step: the heat sources of one step on a started fixture, and
// whole runs in which the energy balance must close: a closed basin without heat exchange keeps
// its heat, a warm inflow adds exactly its heat, the surface, sediment and ice terms are all
// accounted, and cold air freezes the basin.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "model/heat/heat_step.hpp"
#include "tests/model/hydro_fixture.hpp"

namespace {

using hydro_fixture::FixtureRun;
using hydro_fixture::set_card;
using hydro_fixture::StepWatcher;
namespace fs = std::filesystem;

// Steady weather over the whole run.
void write_met(const fs::path& dir, double tair, double tdew, double wind, double cloud) {
    char rec[2][64];
    for (int j = 0; j < 2; ++j)
        std::snprintf(rec[j], sizeof rec[j], "%8.3f%8.3f%8.3f%8.3f%8.3f%8.3f\n", j == 0 ? 100.0 : 200.0, tair, tdew,
                      wind, 0.0, cloud);
    testing_support::write_file(dir / "met.npt", std::string("Meteorology\n\n    JDAY    TAIR    TDEW    WIND     PHI   CLOUD\n") +
                                                     rec[0] + rec[1]);
}

// Heat content of branch 1 (degrees C times m^3) from temperature t.
template <class T>
double heat_content(const y4::State& s, const T& t) {
    const int kt = s.KTWB(1);
    double h = 0.0;
    for (int i = s.CUS(1); i <= s.DS(1); ++i) {
        h += static_cast<double>(s.DLX(i)) * t(kt, i) * s.BHKT(i);
        for (int k = kt + 1; k <= s.KB(i); ++k) h += static_cast<double>(s.DLX(i)) * t(k, i) * s.BH(k, i);
    }
    return h;
}

// The energy balance of branch 1 at the end of a run: the stored heat equals the start content
// plus every accumulated flux, to within the rounding of the 4-byte temperatures.
void expect_energy_closes(const y4::State& s, double h0, const std::string& what) {
    const double change = s.ESBR(1) - h0;
    EXPECT_NEAR(s.ETBR(1), s.ESBR(1), 1e-6 * h0 + 1e-3 * std::fabs(change)) << what;
    EXPECT_NEAR(s.ESBR(1), heat_content(s, s.T2), 1e-9 * h0) << what;
}

// The stratified basin, heat exchange off and closed: the wind stirs it and its heat stays.
TEST(HeatStep, ClosedBasinWithoutHeatExchangeKeepsItsHeat) {
    FixtureRun r("stratified");
    y4::State& s = *r.s;
    ASSERT_TRUE(s.NO_HEAT(1));
    const double h0 = heat_content(s, s.T1);
    const float top0 = s.T1(s.KTWB(1), 6), deep0 = s.T1(7, 6);
    r.loop();
    EXPECT_NEAR(s.ESBR(1), h0, 2e-6 * h0);
    expect_energy_closes(s, h0, "stratified");
    EXPECT_EQ(s.ENSURBR(1) + s.ENSEDBR(1) + s.ENICEBR(1) + s.ENINBR(1) + s.ENOUTBR(1), 0.0);
    // The heat did move: the profile is no longer the one it started with.
    EXPECT_GT(std::fabs(s.T2(s.KTWB(1), 6) - top0) + std::fabs(s.T2(7, 6) - deep0), 1e-3f);
}

// An inflow of 2 m^3/s at 20 C into the basin at 10 C: the heat gained is the inflow's heat,
// and the inflow's volume and heat are both recorded.
TEST(HeatStep, WarmInflowAddsExactlyItsHeat) {
    FixtureRun r("inflow_basin", [](const fs::path& dir) {
        testing_support::write_file(dir / "tin.npt",
                                    "Branch 1 inflow temperature, C\n\n    JDAY     TIN\n 100.000  20.000\n 200.000  20.000\n");
    });
    y4::State& s = *r.s;
    const double h0 = heat_content(s, s.T1);
    double volume = 0.0, heat = 0.0, last = s.ELTM;
    StepWatcher watch([&](const y4::State& s) {
        volume += static_cast<double>(s.QIN(1)) * (s.ELTM - last);
        heat += static_cast<double>(s.QIN(1)) * s.TIN(1) * (s.ELTM - last);
        last = s.ELTM;
    });
    r.loop(&watch);
    ASSERT_GT(volume, 0.0);
    EXPECT_NEAR(heat, 20.0 * volume, 1e-6 * heat);
    EXPECT_NEAR(s.VOLINBR(1), volume, 1e-6 * volume);
    EXPECT_NEAR(s.ENINBR(1), heat, 1e-5 * heat);
    EXPECT_NEAR(s.ESBR(1) - h0, heat, 2e-3 * heat);
    expect_energy_closes(s, h0, "inflow");
    // The warm water is at the inflow end and warmer than the basin was.
    EXPECT_GT(s.T2(s.KTWB(1), s.CUS(1)), 10.0f);
    EXPECT_NEAR(s.T2(s.KTWB(1), s.DS(1)), 10.0f, 1e-3f);
}

// The basin of varied widths and depths with heat exchange on, after its start-up, at noon.
struct NoonBasin {
    explicit NoonBasin(const std::function<void(const fs::path&)>& edit = {})
        : r("basin", [&](const fs::path& dir) {
              set_card(dir, "DEAD SEA", "WB 1         OFF     OFF     OFF      ON");
              if (edit) edit(dir);
          }),
          s(*r.s) {
        s.JDAY = 100.5f;
        s.DLT = 100.0f;
    }
    FixtureRun r;
    y4::State& s;
};

// With the bed returning all the light (TSEDF = 1) and no sediment exchange, each column keeps
// the whole surface flux, part of it below the surface layer; the light that reaches the beds
// is what a bed that returns none (TSEDF = 0) loses.
TEST(HeatStep, ShortWaveStaysInTheColumnUnlessTheBedKeepsIt) {
    auto column_sources = [](float tsedf, double& light_below) {
        NoonBasin b;
        y4::State& s = b.s;
        s.CBHE(1) = 0.0f;
        s.TSEDF(1) = tsedf;
        y4::heat_sources(s);
        EXPECT_GT(s.SRON(1), 100.0f) << "the sun is up at noon";
        const int kt = s.KTWB(1);
        double surplus = 0.0;
        light_below = 0.0;
        for (int i = s.CUS(1); i <= s.DS(1); ++i) {
            double column = 0.0;
            for (int k = kt; k <= s.KB(i); ++k) column += s.TSRCE(k, i);
            const double surface = s.RNET(i) / s.RHOWCP * s.B(s.KTI(i), i) * s.DLX(i);
            surplus += column - surface;
            if (s.KB(i) > kt) {
                EXPECT_GT(s.TSRCE(kt + 1, i), 0.0f) << "segment " << i;
                light_below += s.TSRCE(kt + 1, i);
            }
        }
        double sources = 0.0;
        for (int i = s.CUS(1); i <= s.DS(1); ++i)
            for (int k = kt; k <= s.KB(i); ++k) sources += s.TSRCE(k, i);
        EXPECT_NEAR(s.ENSURBR(1), sources * s.DLT, 1e-5 * std::fabs(sources * s.DLT));
        return surplus;
    };
    double below1 = 0.0, below0 = 0.0;
    const double kept = column_sources(1.0f, below1);
    const double lost = column_sources(0.0f, below0);
    EXPECT_NEAR(kept, 0.0, 1e-6 * below1);
    EXPECT_LT(lost, -1e-3 * below1);
    EXPECT_GT(below1, 0.0);
}

// Over a column of one temperature, the bed areas of its layers add up to its surface width:
// the sediment gives c*(TSED - T) over the whole plan area of the branch. Under ice that is
// all the water gets: no surface exchange and no light.
TEST(HeatStep, SedimentExchangeCoversThePlanAreaAlsoUnderIce) {
    for (const bool ice : {false, true}) {
        NoonBasin b;
        y4::State& s = b.s;
        for (int i = s.CUS(1); i <= s.DS(1); ++i) {
            s.ICE(i) = ice;
            s.ICETH(i) = ice ? 0.1f : 0.0f;
        }
        y4::heat_sources(s);
        double area = 0.0;
        for (int i = s.CUS(1); i <= s.DS(1); ++i) area += s.B(s.KTI(i), i) * s.DLX(i);
        const double expected = s.CBHE(1) / s.RHOWCP * (s.TSED(1) - 10.0) * area * s.DLT;
        ASSERT_GT(expected, 0.0);
        EXPECT_NEAR(s.ENSEDBR(1), expected, 1e-5 * expected) << "ice " << ice;
        if (ice) {
            EXPECT_EQ(s.ENSURBR(1), 0.0);
        } else {
            EXPECT_NE(s.ENSURBR(1), 0.0);
        }
    }
}

// The atmospheric long-wave radiation of the term-by-term method on either side of 5 C.
TEST(HeatStep, LongWaveRadiationOnBothSidesOfFiveDegrees) {
    for (const double ta : {10.0, 5.0, 0.0, -15.0}) {
        NoonBasin b;
        y4::State& s = b.s;
        s.TERM_HEAT(1) = true;
        s.TAIR(1) = static_cast<float>(ta);
        s.CLOUD(1) = 6.0f;
        y4::heat_sources(s);
        const double tk = ta + 273.15, cover = 1.0 + 0.0017 * 36.0;
        const double ra = ta >= 5.0 ? 0.97 * 5.31e-13 * std::pow(tk, 6) * cover
                                    : 0.97 * 5.62e-8 * std::pow(tk, 4) * (1.0 - 0.261 * std::exp(-7.77e-4 * ta * ta)) * cover;
        EXPECT_NEAR(s.RA(1), ra, 1e-4 * ra) << "TAIR " << ta;
    }
}

// Supercooled open water forms ice only when the layer's heat deficit would make at least
// 5 mm of it; the latent heat then brings the surface layer's source up by that deficit.
TEST(HeatStep, SupercooledWaterFormsIceOnlyFromFiveMillimetres) {
    NoonBasin b;
    y4::State& s = b.s;
    s.NO_HEAT(1) = false;
    s.ICE_CALC(1) = true;
    s.DETAILED_ICE(1) = true;
    s.WINTER = true;
    const int kt = s.KTWB(1), iu = s.CUS(1);
    ASSERT_GE(s.DS(1), iu + 1);
    // The surface-layer temperature at which exactly 5 mm would form in the first segment.
    auto deficit = [&](int i) { return s.RHO(kt, i) * 4186.0 * s.HKTOLD(i) / 305492416.0; };
    s.T1(kt, iu) = static_cast<float>(-0.9 * 0.005 / deficit(iu));
    s.T1(kt, iu + 1) = static_cast<float>(-1.5 * 0.005 / deficit(iu + 1));
    y4::heat_sources(s);
    EXPECT_FALSE(s.ICE(iu));
    EXPECT_EQ(s.ICETH(iu), 0.0f);
    EXPECT_EQ(s.WIND_ICE(iu), 1.0f);
    const int i = iu + 1;
    EXPECT_TRUE(s.ICE(i));
    EXPECT_NEAR(s.ICETH(i), 0.0075, 1e-6);
    EXPECT_EQ(s.WIND_ICE(i), 0.0f);
    const double released = -s.T1(kt, i) * s.RHO(kt, i) * 4186.0 * s.HKTOLD(i) * s.B(s.KTI(i), i) * s.DLX(i) / s.RHOWCP;
    EXPECT_NEAR(s.ENICEBR(1), released, 1e-5 * released);
}

// Tributaries carry the heat of the water that flows: an inflow brings its own temperature, a
// negative one takes that of its cells; each one's volume counts once, even with no layers.
TEST(HeatStep, TributaryHeatIsTakenUpwind) {
    FixtureRun r("basin");
    y4::State& s = *r.s;
    ASSERT_TRUE(s.NO_HEAT(1));
    // Three inflow slots by hand: 2 m^3/s at 20 C, -1 m^3/s (T1 is 10 C), and one with no layers.
    for (auto* a : {&s.KTTR, &s.KBTR, &s.ITR, &s.JBTR}) a->allocate(3);
    for (auto* a : {&s.QTR, &s.TTR}) a->allocate(3);
    s.QTRFR.allocate(s.KMX, 3);
    const int kt = s.KTWB(1);
    const float q[3] = {2.0f, -1.0f, 0.5f};
    for (int jt = 1; jt <= 3; ++jt) {
        s.JBTR(jt) = 1;
        s.ITR(jt) = s.CUS(1) + jt;
        s.KTTR(jt) = kt;
        s.KBTR(jt) = jt == 3 ? kt - 1 : kt + 1;
        s.QTRFR(kt, jt) = s.QTRFR(kt + 1, jt) = 0.5f;
        s.QTR(jt) = q[jt - 1];
        s.TTR(jt) = 20.0f;
    }
    s.TRIBUTARIES = true;
    s.JTT = 3;
    s.DLT = 10.0f;
    y4::heat_sources(s);
    EXPECT_NEAR(s.ENTRBR(1), (2.0 * 20.0 - 1.0 * 10.0) * 10.0, 1e-3);
    EXPECT_NEAR(s.VOLTRBR(1), (2.0 - 1.0 + 0.5) * 10.0, 1e-4);
    EXPECT_NEAR(s.TSRCE(kt + 1, s.CUS(1) + 1), 0.5f * 2.0f * 20.0f, 1e-4f);
    EXPECT_NEAR(s.TSRCE(kt + 1, s.CUS(1) + 2), -0.5f * 1.0f * 10.0f, 1e-4f);
    EXPECT_EQ(s.TSRCE(kt, s.CUS(1) + 3), 0.0f);
}

// Two days of steady weather, warm or cold, with either surface heat method: the surface flux
// has the sign of the weather and the energy balance closes.
TEST(HeatStep, SurfaceHeatMethodsCloseTheEnergyBalance) {
    struct Case {
        const char* method;
        double tair, tdew;
        int sign;
    };
    for (const Case c : {Case{"    TERM", 30.0, 25.0, +1}, Case{"    TERM", -5.0, -10.0, -1},
                         Case{"      ET", 30.0, 25.0, +1}, Case{"      ET", -5.0, -10.0, -1}}) {
        const std::string what = std::string(c.method) + (c.sign > 0 ? " warm" : " cold");
        FixtureRun r("basin", [&](const fs::path& dir) {
            set_card(dir, "DEAD SEA", "WB 1         OFF     OFF     OFF      ON");
            set_card(dir, "HEAT EXC", std::string("WB 1    ") + c.method + "     OFF     OFF      ON     OFF     9.2    0.46     2.0     2.0");
            write_met(dir, c.tair, c.tdew, 3.0, 2.0);
        });
        y4::State& s = *r.s;
        const double h0 = heat_content(s, s.T1);
        r.loop();
        EXPECT_EQ(s.ENSURBR(1) > 0.0 ? 1 : -1, c.sign) << what;
        EXPECT_EQ(s.ESBR(1) > h0 ? 1 : -1, c.sign) << what;
        EXPECT_NE(s.ENSEDBR(1), 0.0) << what;
        expect_energy_closes(s, h0, what);
    }
}

// Cold air over water near freezing: the detailed model forms ice once the surface layer is
// cold enough, releases the latent heat into it, shelters the surface from the wind and thickens
// the ice; the simple model forms ice too but never shelters. The heat balance closes in both.
TEST(HeatStep, ColdAirFreezesTheBasin) {
    struct Case {
        const char* method;
        const char* ice;
        bool detailed;
    };
    for (const Case c : {Case{"    TERM", "  DETAIL", true}, Case{"      ET", "  SIMPLE", false}}) {
        FixtureRun r("basin", [&](const fs::path& dir) {
            set_card(dir, "DEAD SEA", "WB 1         OFF     OFF     OFF      ON");
            set_card(dir, "HEAT EXC", std::string("WB 1    ") + c.method + "     OFF     OFF      ON     OFF     9.2    0.46     2.0     2.0");
            set_card(dir, "ICE COVE", std::string("WB 1          ON") + c.ice + "    0.25    10.0     0.6    0.07    0.03     3.0");
            set_card(dir, "INIT CND", "WB 1         0.5     0.0   FRESH");
            write_met(dir, -20.0, -25.0, 3.0, 0.0);
        });
        y4::State& s = *r.s;
        ASSERT_TRUE(s.ICE_CALC(1));
        ASSERT_EQ(s.DETAILED_ICE(1), c.detailed);
        const double h0 = heat_content(s, s.T1);
        float first_ice = -1.0f;
        StepWatcher watch([&](const y4::State& s) {
            if (first_ice < 0.0f && s.ICE(s.CUS(1))) first_ice = s.ICETH(s.CUS(1));
        });
        r.loop(&watch);
        ASSERT_GT(first_ice, 0.0f) << c.ice;
        for (int i = s.CUS(1); i <= s.DS(1); ++i) {
            EXPECT_TRUE(s.ICE(i)) << c.ice << " segment " << i;
            EXPECT_GE(s.ICETH(i), 0.005f) << c.ice << " segment " << i;
            EXPECT_EQ(s.WIND_ICE(i), c.detailed ? 0.0f : 1.0f) << c.ice << " segment " << i;
            // Under the ice the surface water stays near freezing.
            EXPECT_GT(s.T2(s.KTWB(1), i), -1.0f) << c.ice << " segment " << i;
        }
        EXPECT_GT(s.ICETH(s.CUS(1)), first_ice) << c.ice;
        if (c.detailed) {
            EXPECT_GT(s.ENICEBR(1), 0.0) << "latent heat released at formation";
        }
        expect_energy_closes(s, h0, c.ice);
    }
}

}  // namespace
