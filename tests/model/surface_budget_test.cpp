// The surface water budget: evaporation, precipitation, tributaries with their layer placement,
// and lateral withdrawals. Whole runs of the inflow basin with all of them check that the volume
// balance closes and that the basin changes by the integrated flows; a started basin checks the
// placement and the evaporation cases one by one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "basin_case.hpp"
#include "hydro_fixture.hpp"
#include "model/hydro/density.hpp"
#include "model/hydro/surface_budget.hpp"

namespace {

namespace fs = std::filesystem;
using hydro_fixture::FixtureRun;
using hydro_fixture::StepWatcher;

// A time-varying input file of constant values: a title, two lines, then records of a day and
// the values, fields of 8 columns.
void constant_series(const fs::path& file, const std::vector<double>& values) {
    std::string text = "Constant input\n\n    JDAY   VALUE\n";
    for (double day : {100.0, 200.0}) {
        char field[16];
        std::snprintf(field, sizeof field, "%8.3f", day);
        text += field;
        for (double v : values) {
            std::snprintf(field, sizeof field, "%8.5g", v);
            text += field;
        }
        text += "\n";
    }
    testing_support::write_file(file, text);
}

std::string field8(const std::string& v) { return std::string(8 - std::min<std::size_t>(v.size(), 8), ' ') + v; }

struct BasinInputs {
    bool evaporation = true, precipitation = true;
    std::string placement = "DENSITY";  // PTRC of the tributary
    double qtr = 3.0, ttr = 4.0, qwd = 1.5;
    double pr = 2.0e-5;  // precipitation, m/s
    int itr = 5;
    double ettr = 108.0, ebtr = 104.0;
};

// The inflow basin (10 segments 2-11, 20 m wide, 1 m layers, inflow of 2 m^3/s) with one
// tributary at segment ITR, one lateral withdrawal at segment 8 around 105 m, and evaporation and
// precipitation as asked. The evaporation coefficient AFW is a thousand times the usual one so
// that the evaporated volume shows beside the others.
void edit_basin(const fs::path& dir, const BasinInputs& c) {
    const fs::path con = dir / "y4_con.npt";
    basin::set_card(dir, "IN/OUTFL", "               1       0       0       1       0       0       0       0");
    basin::set_card(dir, "CALCULAT", std::string("WB 1          ON      ON     OFF     OFF") +
                                         field8(c.evaporation ? "ON" : "OFF") + field8(c.precipitation ? "ON" : "OFF"));
    basin::set_card(dir, "HEAT EXC", "WB 1        TERM     OFF     OFF     OFF     OFF  9200.0    0.46     2.0    10.0");
    basin::set_card(dir, "WD INT", "             OFF");
    basin::set_card(dir, "WD SEG", "               8");
    basin::set_card(dir, "WD ELEV", "           105.0");
    basin::set_card(dir, "WD TOP", "               2");
    basin::set_card(dir, "WD BOT", "              11");
    basin::set_card(dir, "TRIB PLA", "        " + field8(c.placement));
    basin::set_card(dir, "TRIB INT", "             OFF");
    basin::set_card(dir, "TRIB SEG", "        " + field8(std::to_string(c.itr)));
    char line[64];
    std::snprintf(line, sizeof line, "        %8.2f", c.ettr);
    basin::set_card(dir, "TRIB TOP", line);
    std::snprintf(line, sizeof line, "        %8.2f", c.ebtr);
    basin::set_card(dir, "TRIB BOT", line);
    basin::replace_after(con, "QTR FILE", 1, "TR1     qtr.npt");
    basin::replace_after(con, "TTR FILE", 1, "TR1     ttr.npt");
    basin::replace_after(con, "CTR FILE", 1, "TR1     ctr.npt");
    constant_series(dir / "qtr.npt", {c.qtr});
    constant_series(dir / "ttr.npt", {c.ttr});
    constant_series(dir / "qwd.npt", {c.qwd});
    constant_series(dir / "pre.npt", {c.pr});
    constant_series(dir / "tpr.npt", {12.0});
}

double branch_volume(const y4::State& s) {
    double v = 0.0;
    for (int i = s.CUS(1); i <= s.DS(1); ++i) {
        double a = s.BHKT(i);
        for (int k = s.KTWB(1) + 1; k <= s.KB(i); ++k) a += s.BH(k, i);
        v += a * s.DLX(i);
    }
    return v;
}

// The flows of every kind integrated over the run from what each accepted step used.
struct Integrated {
    double evaporation = 0.0, precipitation = 0.0, tributary = 0.0, withdrawal = 0.0, inflow = 0.0;
    double total() const { return precipitation - evaporation + tributary - withdrawal + inflow; }
};

// ---- whole runs ----

TEST(SurfaceBudgetRun, VolumeChangesByTheIntegratedFlowsAndTheBalanceCloses) {
    const BasinInputs c;
    FixtureRun r("inflow_basin", [&](const fs::path& dir) { edit_basin(dir, c); });
    const double v0 = branch_volume(*r.s);
    Integrated f;
    double last = r.s->ELTM;
    // At the end of a step DLT already holds the next step's length: the step is timed by ELTM.
    StepWatcher watch([&](const y4::State& s) {
        const double dt = s.ELTM - last;
        last = s.ELTM;
        for (int i = s.CUS(1); i <= s.DS(1); ++i) {
            f.evaporation += s.EV(i) * dt;
            f.precipitation += s.PRSNP(i) * dt;
        }
        f.tributary += s.QTR(1) * dt;
        f.withdrawal += s.QWD(1) * dt;
        f.inflow += s.QIN(1) * dt;
    });
    r.loop(&watch);
    const y4::State& s = *r.s;
    const double elapsed = s.ELTM - 100.0 * 86400.0;

    // Every flow took part, at the rate of its input.
    const double area = 20.0 * 5000.0;
    EXPECT_NEAR(f.precipitation, c.pr * area * elapsed, 1e-4 * f.precipitation);
    EXPECT_NEAR(f.tributary, c.qtr * elapsed, 1e-4 * f.tributary);
    EXPECT_NEAR(f.withdrawal, c.qwd * elapsed, 1e-4 * f.withdrawal);
    EXPECT_GT(f.evaporation, 0.1 * f.precipitation);

    // The basin changed by the sum of the flows, and the balance saw each of them.
    const double dv = branch_volume(s) - v0;
    EXPECT_NEAR(dv, f.total(), 1e-3 * f.inflow);
    EXPECT_NEAR(s.VOLSBR(1), dv, 1e-3 * f.inflow);
    EXPECT_NEAR(s.VOLSBR(1), s.VOLTBR(1), 1e-3 * f.inflow);
    EXPECT_NEAR(-s.VOLEV(1), f.evaporation, 1e-4 * f.evaporation);
    EXPECT_NEAR(s.VOLPRBR(1), f.precipitation, 1e-4 * f.precipitation);
    EXPECT_NEAR(s.VOLTRBR(1), f.tributary, 1e-4 * f.tributary);
    EXPECT_NEAR(-s.VOLWDBR(1), f.withdrawal, 1e-4 * f.withdrawal);
    EXPECT_FALSE(fs::exists(r.dir() / "y4.wrn") &&
                 testing_support::read_file(r.dir() / "y4.wrn").find("volume error") != std::string::npos);
}

// The sources of the last pass: the tributary's layers carry its flow, the withdrawal's layers
// lose the withdrawn flow, the surface layer gains the precipitation less the evaporation.
TEST(SurfaceBudgetRun, TheSourcesOfAPassAddUpToTheFlows) {
    for (const char* placement : {"DENSITY", "SPECIFY", "DISTR"}) {
        SCOPED_TRACE(placement);
        BasinInputs c;
        c.placement = placement;
        FixtureRun r("inflow_basin", [&](const fs::path& dir) { edit_basin(dir, c); });
        y4::State& s = *r.s;
        s.JWD = s.NWD;
        s.JTT = s.NTR;
        y4::surface_budget(s);
        const int kt = s.KTWB(1);
        double trib = 0.0, wd = 0.0, surface = 0.0, shares = 0.0;
        for (int k = kt; k <= s.KB(5); ++k) trib += s.QSS(k, 5);
        for (int k = kt; k <= s.KB(8); ++k) wd += s.QSS(k, 8);
        for (int k = s.KTTR(1); k <= s.KBTR(1); ++k) shares += s.QTRFR(k, 1);
        for (int i = 2; i <= 11; ++i) surface += s.QSS(kt, i);
        EXPECT_NEAR(shares, 1.0, 1e-6);
        EXPECT_NEAR(trib - (s.PRSNP(5) - s.EV(5)), c.qtr, 1e-5);
        EXPECT_NEAR(wd - (s.PRSNP(8) - s.EV(8)), -c.qwd, 1e-5);
        double qsw = 0.0;
        for (int k = s.KTW(1); k <= s.KBW(1); ++k) qsw += s.QSW(k, 1);
        EXPECT_NEAR(qsw, c.qwd, 1e-5);
        // The lateral inflow magnitude of the tributary's segment.
        double qlat = 0.0;
        for (int k = kt; k <= s.KBMIN(5); ++k) qlat += s.QLAT(k, 5);
        EXPECT_NEAR(qlat, c.qtr, 1e-5);
        EXPECT_GT(surface, 0.0);
    }
}

// A cold tributary placed by density enters the bottom layers and leaves the surface warmer than
// the bottom; placed over 108-104 m it enters those layers only.
TEST(SurfaceBudgetRun, TributaryPlacementFollowsDensityOrTheGivenLayers) {
    BasinInputs c;
    c.evaporation = c.precipitation = false;
    c.qtr = 5.0;
    c.ttr = 4.0;
    float bottom_by_density = 0.0f;
    {
        FixtureRun r("inflow_basin", [&](const fs::path& dir) { edit_basin(dir, c); });
        r.loop();
        const y4::State& s = *r.s;
        EXPECT_EQ(s.KBTR(1), s.KB(5));
        EXPECT_LT(s.T1(s.KB(5), 5), s.T1(s.KTWB(1), 5) - 0.5f);
        bottom_by_density = s.T1(s.KB(5), 5);
    }
    c.placement = "SPECIFY";
    {
        FixtureRun r("inflow_basin", [&](const fs::path& dir) { edit_basin(dir, c); });
        r.loop();
        const y4::State& s = *r.s;
        // Layer K spans EL(K+1)..EL(K): the band starts at the first top at or below 108 m and
        // ends at the last top at or above 104 m.
        EXPECT_EQ(s.EL(s.KTTR(1), 5), 108.0f);
        EXPECT_EQ(s.EL(s.KBTR(1), 5), 104.0f);
        for (int k = s.KTWB(1); k <= s.KB(5); ++k)
            if (k < s.KTTR(1) || k > s.KBTR(1)) {
                EXPECT_EQ(s.QTRFR(k, 1), 0.0f) << k;
            }
        EXPECT_LT(s.T1(s.KTTR(1), 5), 9.0f);
        // Some of the cold water sinks, but far less reaches the bottom than when it enters there.
        EXPECT_GT(s.T1(s.KB(5), 5), bottom_by_density + 2.0f);
    }
}

// ---- placement and evaporation on a started basin ----

class StartedBasin : public ::testing::Test {
protected:
    void SetUp() override {
        BasinInputs c;
        r = std::make_unique<FixtureRun>("inflow_basin", [&](const fs::path& dir) { edit_basin(dir, c); });
        s = r->s.get();
        r->at_branch(1, 1);
        s->JTT = s->NTR;
        s->JWD = s->NWD;
        kt = s->KT;
        kb = s->KB(5);
    }

    // Clears the switches of the surface budget but the one a test looks at.
    void only(bool& flag) {
        s->EVAPORATION(1) = s->PRECIPITATION(1) = s->TRIBUTARIES = s->WITHDRAWALS = false;
        s->DIST_TRIB(1) = false;
        flag = true;
    }

    double share_sum() const {
        double f = 0.0;
        for (int k = kt; k <= kb; ++k) f += s->QTRFR(k, 1);
        return f;
    }

    std::unique_ptr<FixtureRun> r;
    y4::State* s = nullptr;
    int kt = 0, kb = 0;
};

TEST_F(StartedBasin, DensityPlacement) {
    s->PLACE_DENSITY(1) = true;
    s->PLACE_SPECIFY(1) = false;
    const float rhoin = y4::DENSITY(*s, s->TTR(1), 0.0f, 0.0f);
    const float halfvol = 0.5f * s->VOL(kt + 2, 5);
    struct Case {
        const char* what;
        float offset;  // column density minus the inflow's, the same in every layer
        float volume;  // the step's inflow volume in half layers
        int ktop, kbot;
    };
    const int nlayers = kb - kt + 1;
    const Case cases[] = {
        // Denser than every layer: starts at the bottom and fills upward.
        {"denser than every layer", -1.0f, 2.5f, kb - 2, kb},
        // Lighter than the surface: half the surface layer (1.5 m thick here), then downward.
        {"lighter than the surface", 1.0f, 3.0f, kt, kt + 2},
        // A small inflow stays in the layer where it starts.
        {"small inflow", 1.0f, 0.5f, kt, kt},
        // More than half of every layer: the rest goes to the surface layer.
        {"more than the column takes", -1.0f, 3.0f * nlayers, kt, kb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int k = kt; k <= kb; ++k) s->RHO(k, 5) = rhoin + c.offset;
        s->QTR(1) = c.volume * halfvol / s->DLT;
        y4::place_tributary(*s, 1, 5);
        EXPECT_EQ(s->KTTR(1), c.ktop);
        EXPECT_EQ(s->KBTR(1), c.kbot);
        EXPECT_NEAR(share_sum(), 1.0, 1e-5);
        for (int k = kt; k <= kb; ++k) {
            EXPECT_GE(s->QTRFR(k, 1), 0.0f) << k;
            if (k < s->KTTR(1) || k > s->KBTR(1)) {
                EXPECT_EQ(s->QTRFR(k, 1), 0.0f) << k;
            }
        }
    }
    // The last case: every layer below the surface holds half its volume; the surface layer
    // has its half and all that is left.
    const float vin = s->QTR(1) * s->DLT;
    EXPECT_NEAR(s->QTRFR(kb, 1), halfvol / vin, 1e-6);
    EXPECT_NEAR(s->QTRFR(kt, 1), 1.0 - (nlayers - 1) * halfvol / vin, 1e-5);
}

TEST_F(StartedBasin, SpecifiedAndWholeDepthPlacement) {
    s->PLACE_DENSITY(1) = false;
    struct Case {
        const char* what;
        bool specify;
        float top, bottom;
        int ktop, kbot;  // expected, as offsets: -1 = KT, -2 = KB(I), else a layer whose top is at that elevation
    };
    const float el_top = s->EL(kt, 5);
    const Case cases[] = {
        {"within the column", true, 107.5f, 104.5f, 107, 105},
        {"above the surface, below the bottom", true, 150.0f, 50.0f, -1, -2},
        {"reversed interval", true, 103.0f, 106.0f, 103, 103},
        {"top below the lowest layer boundary", true, 10.0f, 50.0f, -2, -2},
        {"bottom above the highest layer boundary", true, 150.0f, 200.0f, -1, -1},
        {"whole depth", false, 0.0f, 0.0f, -1, -2},
    };
    auto layer = [&](int code) {
        if (code == -1) return kt;
        if (code == -2) return kb;
        for (int k = kt; k <= kb; ++k)
            if (s->EL(k, 5) == static_cast<float>(code)) return k;
        return -99;
    };
    ASSERT_GT(el_top, 107.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s->PLACE_SPECIFY(1) = c.specify;
        s->ETTR(1) = c.top;
        s->EBTR(1) = c.bottom;
        y4::place_tributary(*s, 1, 5);
        EXPECT_EQ(s->KTTR(1), layer(c.ktop));
        EXPECT_EQ(s->KBTR(1), layer(c.kbot));
        EXPECT_NEAR(share_sum(), 1.0, 1e-6);
        // In proportion to the layer areas, the surface layer's taken at the start of the step.
        double area = 0.0;
        for (int k = s->KTTR(1); k <= s->KBTR(1); ++k) area += k == kt ? s->BHKTOLD(5) : s->BH(k, 5);
        for (int k = s->KTTR(1); k <= s->KBTR(1); ++k)
            EXPECT_NEAR(s->QTRFR(k, 1), (k == kt ? s->BHKTOLD(5) : s->BH(k, 5)) / area, 1e-6) << k;
    }
}

// A tributary whose segment lies upstream of the branch's current upstream segment enters there.
TEST_F(StartedBasin, TributaryUpstreamOfTheCurrentUpstreamSegmentEntersThere) {
    only(s->TRIBUTARIES);
    s->ITR(1) = 1;
    s->QTR(1) = 2.0f;
    y4::surface_budget(*s);
    double q = 0.0;
    for (int k = kt; k <= s->KB(2); ++k) q += s->QSS(k, 2);
    EXPECT_NEAR(q, 2.0, 1e-6);
    for (int k = 1; k <= s->KMX; ++k) EXPECT_EQ(s->QSS(k, 1), 0.0f);
}

TEST_F(StartedBasin, Evaporation) {
    only(s->EVAPORATION(1));
    s->AFW(1) = 9.2f, s->BFW(1) = 0.46f, s->CFW(1) = 2.0f;
    struct Case {
        const char* what;
        bool ryan_harleman, ice;
        float water, dew, air, wind;
        double expected;  // m^3/s per segment of 20 m x 500 m; < 0: only positive
    };
    // Wind function 9.2 at calm: (0.35 + 0.015*7.5 + 0.0012*7.5^2)*(10-5)*9.2*20*500/2.45E9.
    const Case cases[] = {
        {"calm, wind function", false, false, 10.0f, 5.0f, 10.0f, 0.0f, 9.9510e-5},
        {"under ice", false, true, 10.0f, 5.0f, 10.0f, 3.0f, 0.0},
        {"dew point above the water", false, false, 5.0f, 10.0f, 10.0f, 3.0f, 0.0},
        {"Ryan-Harleman, calm and stable air", true, false, 10.0f, 5.0f, 30.0f, 0.0f, 0.0},
        {"Ryan-Harleman, calm, water warmer than the air", true, false, 20.0f, 5.0f, 5.0f, 0.0f, -1.0},
        {"Ryan-Harleman, below freezing", true, false, -0.5f, -5.0f, -10.0f, 2.0f, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt::fill_zero(s->QSS);
        s->RHEVC_ON(1) = c.ryan_harleman;
        s->TDEW(1) = c.dew;
        s->TAIR(1) = c.air;
        for (int i = 2; i <= 11; ++i) {
            s->ICE(i) = c.ice;
            s->T1(kt, i) = c.water;
            s->WIND2(i) = c.wind;
        }
        y4::surface_budget(*s);
        for (int i = 2; i <= 11; ++i) {
            EXPECT_TRUE(std::isfinite(s->EV(i)));
            if (c.expected >= 0.0)
                EXPECT_NEAR(s->EV(i), c.expected, 1e-3 * c.expected + 1e-12) << i;
            else
                EXPECT_GT(s->EV(i), 0.0f) << i;
            EXPECT_EQ(s->QSS(kt, i), -s->EV(i)) << i;
        }
    }
}

TEST_F(StartedBasin, PrecipitationAndDistributedTributaryFollowTheSurfaceArea) {
    only(s->PRECIPITATION(1));
    s->DIST_TRIB(1) = true;
    s->PR(1) = 1.0e-5f;
    s->QDTR(1) = 4.0f;
    // Segments of different width: the shares follow the surface area.
    s->B(s->KTI(3), 3) = 60.0f;
    y4::surface_budget(*s);
    const double area = 20.0 * 500.0 * 9 + 60.0 * 500.0;
    double qdt = 0.0;
    for (int i = 2; i <= 11; ++i) {
        const double a = s->B(s->KTI(i), i) * 500.0;
        EXPECT_NEAR(s->PRSNP(i), 1.0e-5 * a, 1e-7) << i;
        EXPECT_NEAR(s->QDT(i), 4.0 * a / area, 1e-6) << i;
        EXPECT_NEAR(s->QSS(kt, i), s->PRSNP(i) + s->QDT(i), 1e-6) << i;
        qdt += s->QDT(i);
    }
    EXPECT_NEAR(qdt, 4.0, 1e-5);
}

}  // namespace
