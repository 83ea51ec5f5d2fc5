// Structure transfers: the active-constituent lists of the start-up build; whole runs with an
// outlet (the example) and a spillway between two branches; pumps switched by their elevations
// and dates; the pipe state of a rejected step; the pump-back with an empty layer range.
#include "model/structures/structure_transfers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "model/setup/process_setup.hpp"
#include "model/state/allocate.hpp"
#include "model/state/state.hpp"
#include "model/driver/time_loop.hpp"
#include "model/structures/dissolved_gas.hpp"
#include "model/structures/pipes.hpp"
#include "runtime/errors.hpp"
#include "support/test_support.hpp"
#include "tests/model/hydro_fixture.hpp"

namespace {

constexpr const char* ON = "      ON";
constexpr const char* OFF = "     OFF";

struct ActiveLists : ::testing::Test {
    std::unique_ptr<y4::State> p = std::make_unique<y4::State>();
    y4::State& s = *p;

    void SetUp() override {
        s.NWB = 2; s.NBR = 2; s.IMX = 8; s.KMX = 5; s.NTR = 2; s.NDAY = 4;
        s.NGC = 6;
        y4::allocate_state(s);
        s.CONSTITUENTS = true;
        for (int jc = 1; jc <= s.NCT; ++jc) {
            s.CAC(jc) = OFF;
            for (int jb = 1; jb <= s.NBR; ++jb) s.CINBRC(jc, jb) = s.CDTBRC(jc, jb) = s.CPRBRC(jc, jb) = OFF;
            for (int jt = 1; jt <= s.NTR; ++jt) s.CINTRC(jc, jt) = OFF;
        }
        for (int jw = 1; jw <= s.NWB; ++jw) {
            for (int jd = 1; jd <= s.NDC; ++jd) s.CDWBC(jd, jw) = OFF;
            for (int jf = 1; jf <= s.NFL; ++jf) s.CFWBC(jf, jw) = OFF;
        }
    }

    template <class Count, class At>
    std::vector<int> list(Count count, At at) const {
        std::vector<int> v;
        for (int k = 1; k <= count; ++k) v.push_back(at(k));
        return v;
    }
};

TEST_F(ActiveLists, EachBranchTributaryAndWaterbodyKeepsItsOwnListInAscendingOrder) {
    for (int jc : {5, 2, 3}) s.CAC(jc) = ON;
    // Branch 1 names constituent 1 only, branch 2 constituent 5 only: each branch's inflow file
    // holds its own constituents, so each list must be its own.
    s.CINBRC(1, 1) = ON;
    s.CINBRC(5, 2) = ON;
    s.CDTBRC(3, 2) = s.CDTBRC(6, 2) = ON;
    s.CPRBRC(2, 1) = ON;
    s.CINTRC(4, 2) = s.CINTRC(1, 2) = ON;
    s.CDWBC(7, 1) = s.CDWBC(1, 1) = ON;
    s.CFWBC(s.NFL, 2) = s.CFWBC(3, 2) = ON;
    y4::build_active_lists(s);

    EXPECT_EQ(list(s.NAC, [&](int k) { return s.CN(k); }), (std::vector<int>{2, 3, 5}));
    EXPECT_EQ(list(s.NACIN(1), [&](int k) { return s.INCN(k, 1); }), (std::vector<int>{1}));
    EXPECT_EQ(list(s.NACIN(2), [&](int k) { return s.INCN(k, 2); }), (std::vector<int>{5}));
    EXPECT_EQ(s.NACDT(1), 0);
    EXPECT_EQ(list(s.NACDT(2), [&](int k) { return s.DTCN(k, 2); }), (std::vector<int>{3, 6}));
    EXPECT_EQ(list(s.NACPR(1), [&](int k) { return s.PRCN(k, 1); }), (std::vector<int>{2}));
    EXPECT_EQ(s.NACPR(2), 0);
    EXPECT_EQ(s.NACTR(1), 0);
    EXPECT_EQ(list(s.NACTR(2), [&](int k) { return s.TRCN(k, 2); }), (std::vector<int>{1, 4}));
    EXPECT_EQ(list(s.NACD(1), [&](int k) { return s.CDN(k, 1); }), (std::vector<int>{1, 7}));
    EXPECT_EQ(s.NACD(2), 0);
    EXPECT_EQ(s.NAF(1), 0);
    EXPECT_EQ(list(s.NAF(2), [&](int k) { return s.KFCN(k, 2); }), (std::vector<int>{3, s.NFL}));
}

TEST_F(ActiveLists, StayEmptyWhenConstituentsAreOff) {
    s.CONSTITUENTS = false;
    s.CAC(1) = s.CINBRC(1, 1) = s.CINTRC(1, 1) = ON;
    s.CDWBC(1, 1) = s.CFWBC(1, 1) = ON;
    y4::build_active_lists(s);
    EXPECT_EQ(s.NAC, 0);
    EXPECT_EQ(s.NACIN(1), 0);
    EXPECT_EQ(s.NACTR(1), 0);
    EXPECT_EQ(s.NACD(1), 0);
    EXPECT_EQ(s.NAF(1), 0);
}

// ---- whole runs ----

namespace fs = std::filesystem;
using hydro_fixture::FixtureRun;

using hydro_fixture::card_line;

// The per-branch volume accounts at the end of every accepted step.
struct VolumeWatch : y4::LoopObserver {
    struct Step {
        double spatial, temporal, withdrawn, tributary, out;
    };
    std::vector<std::vector<Step>> branches;
    void step_ends(const y4::State& s) override {
        branches.resize(s.NBR);
        for (int jb = 1; jb <= s.NBR; ++jb)
            branches[jb - 1].push_back({s.VOLSBR(jb), s.VOLTBR(jb), s.VOLWDBR(jb), s.VOLTRBR(jb), s.VOLOUTBR(jb)});
    }
};

// The example reservoir: the outlet releases the outflow file's flow (a step function: 10, 11, 14
// m^3/s on days 100, 101, 102), and the volume changes by inflow minus outflow.
TEST(StructureRuns, ExampleOutletReleasesTheOutflowFileAndTheVolumeBalanceCloses) {
    FixtureRun run(std::string(TAVRIN_EXAMPLES) + "/reservoir");
    VolumeWatch watch;
    run.loop(&watch);

    std::vector<std::string> totals;
    for (const auto& l : testing_support::read_lines(run.dir() / "snp.opt"))
        if (l.find("Total outflow [QOUT]") != std::string::npos) totals.push_back(l);
    const std::vector<std::string> want = {"   Total outflow [QOUT] =   10.00 m^3/s", "   Total outflow [QOUT] =   10.00 m^3/s",
                                           "   Total outflow [QOUT] =   11.00 m^3/s", "   Total outflow [QOUT] =   14.00 m^3/s"};
    EXPECT_EQ(totals, want);

    const auto& end = watch.branches.at(0).back();
    EXPECT_NEAR(end.out, -(10.0 + 11.0 + 14.0) * 86400.0, 1.0E-5 * (10.0 + 11.0 + 14.0) * 86400.0);
    EXPECT_LT(std::fabs(end.spatial - end.temporal), 1.0E-6 * std::fabs(end.out));
    EXPECT_GT(std::fabs(end.spatial), 1.0E4);  // the reservoir does change its volume
}

// A lateral spillway from segment 4 of branch 1 (waterbody 1) to segment 11 of branch 2
// (waterbody 2), its crest below both surfaces so that it passes the level difference either
// way: each branch's balance closes, and what leaves one branch arrives in the other.
TEST(StructureRuns, SpillwayBetweenTwoBranchesMovesWaterFromOneToTheOther) {
    FixtureRun run("linked_channel", [](const fs::path& dir) {
        hydro_fixture::set_card(dir, "IN/OUTFL", card_line("", {"0", "0", "0", "0", "0", "1", "0", "0"}));
        hydro_fixture::set_card(dir, "SPILLWAY",
                                card_line("SP1", {"4", "11", "0.0", "500.0", "1.0", "0.0", "1.5", "ON"}));
        hydro_fixture::set_card(dir, "SPILL UP", card_line("SP1", {"DENSITY", "0.0", "0.0", "2", "20"}));
        hydro_fixture::set_card(dir, "SPILL DO", card_line("SP1", {"DENSITY", "0.0", "0.0", "2", "20"}));
        hydro_fixture::set_card(dir, "SPILL GA", card_line("SP1", {"OFF", "0", "0.0", "0.0", "0.0"}));
    });
    auto& s = *run.s;
    s.ESP(1) = static_cast<float>(s.EL(s.KTWB(1), 4) - s.Z(4)) - 1.0f;
    VolumeWatch watch;
    run.loop(&watch);

    const auto& b1 = watch.branches.at(0).back();
    const auto& b2 = watch.branches.at(1).back();
    const double into1 = b1.withdrawn + b1.tributary, into2 = b2.withdrawn + b2.tributary;
    ASSERT_GT(std::fabs(into1), 100.0);  // water did pass the spillway
    EXPECT_NEAR(into2, -into1, 1.0E-6 * std::fabs(into1));
    for (const auto* b : {&b1, &b2}) EXPECT_LT(std::fabs(b->spatial - b->temporal), 1.0E-3 * std::fabs(into1));
}

// A structure end outside every branch (here the boundary column 1 of the basin) is refused at
// start-up, naming the structure and the segment.
TEST(StructureRuns, StructureEndOutsideEveryBranchIsRefused) {
    try {
        FixtureRun run("basin", [](const fs::path& dir) {
            hydro_fixture::set_card(dir, "IN/OUTFL", card_line("", {"0", "1", "0", "0", "0", "0", "0", "1"}));
            hydro_fixture::set_card(
                dir, "PUMPS 1", card_line("PU1", {"3", "1", "0.0", "100.0", "101.0", "0.0", "0.0", "2.0", "ON"}));
            hydro_fixture::set_card(dir, "PUMPS 2", card_line("PU1", {"DENSITY", "0.0", "0.0", "2", "9"}));
        });
        FAIL() << "start-up accepted a pump into segment 1";
    } catch (const rt::InputError& e) {
        EXPECT_EQ(e.where().file, "y4_con.npt");
        EXPECT_GT(e.where().line, 0);  // the pump's line of card 42
        EXPECT_EQ(e.message(), "pump 1: downstream segment = 1 lies in no branch of the grid (card 42 \"PUMPS 1 \")");
    }
}

// ---- one pass on the closed basin (branch 2..7, one waterbody) ----

// The basin with a lateral pump from segment 3 to segment 6 and a pipe from segment 3 that
// releases out of the model; the pass is run by hand after the start-up.
struct BasinStructures : ::testing::Test {
    FixtureRun run{"basin", [](const fs::path& dir) {
                       hydro_fixture::set_card(dir, "IN/OUTFL", card_line("", {"0", "1", "0", "0", "0", "0", "1", "1"}));
                       hydro_fixture::set_card(
                           dir, "PIPES", card_line("PI1", {"3", "0", "0.0", "0.0", "0.5", "20.0", "0.015", "0.5", "ON"}));
                       hydro_fixture::set_card(dir, "PIPE UP", card_line("PI1", {"DENSITY", "0.0", "0.0", "2", "9"}));
                       hydro_fixture::set_card(dir, "PIPE DOW", card_line("PI1", {"DENSITY", "0.0", "0.0", "2", "9"}));
                       hydro_fixture::set_card(
                           dir, "PUMPS 1",
                           card_line("PU1", {"3", "6", "0.0", "100.0", "101.0", "0.0", "0.0", "2.0", "ON"}));
                       hydro_fixture::set_card(dir, "PUMPS 2", card_line("PU1", {"DENSITY", "0.0", "0.0", "2", "9"}));
                   }};
    y4::State& s = *run.s;
    float surface3 = 0.0f;

    void SetUp() override {
        surface3 = static_cast<float>(s.EL(s.KTWB(1), 3) - s.Z(3) * s.COSA(1));
        s.QPI(1) = 0.0f;
        s.WPI(1) = 0.0f;  // the pipe is switched off unless a test opens it
    }
    void pass() {
        y4::clear_pass_arrays(s);
        rt::fill_zero(s.QSS);
        y4::structure_transfers(s);
    }
};

TEST_F(BasinStructures, PumpRunsOnlyInsideItsDatesAndBetweenItsLevels) {
    struct Case {
        const char* what;
        float jday, on_below, off_below, q;  // switch levels as depths below the intake level
        bool runs;
    };
    const Case cases[] = {
        {"on from its start day", 100.0f, 0.1f, 0.2f, 2.0f, true},
        {"within its dates", 100.5f, 0.1f, 0.2f, 2.0f, true},
        {"not on its end day", 101.0f, 0.1f, 0.2f, 2.0f, false},
        {"not before its start", 99.9f, 0.1f, 0.2f, 2.0f, false},
        {"intake between off and on levels", 100.5f, -0.1f, 0.2f, 2.0f, false},
        {"intake at the on level", 100.5f, 0.0f, 0.2f, 2.0f, true},
        {"intake at the off level", 100.5f, 0.1f, 0.0f, 2.0f, false},
        {"no flow", 100.5f, 0.1f, 0.2f, 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.JDAY = c.jday;
        s.EONPU(1) = surface3 - c.on_below;
        s.EOFFPU(1) = surface3 - c.off_below;
        s.QPU(1) = c.q;
        pass();
        ASSERT_EQ(s.JWD, s.NWD + (c.runs ? 1 : 0));
        ASSERT_EQ(s.JTT, s.NTR + (c.runs ? 1 : 0));
        if (!c.runs) continue;
        EXPECT_EQ(s.QWD(s.JWD), 2.0f);
        EXPECT_EQ(s.IWD(s.JWD), 3);
        EXPECT_EQ(s.QTR(s.JTT), 2.0f);
        EXPECT_EQ(s.ITR(s.JTT), 6);
        float taken = 0.0f;
        for (int k = 1; k <= s.KMX; ++k) taken -= s.QSS(k, 3);
        EXPECT_NEAR(taken, 2.0f, 1.0E-5f);
        EXPECT_EQ(s.TTR(s.JTT), s.T1(s.KTWB(1), 3));  // an isothermal basin
    }
}

// A rejected step after a pipe's first solution repeats from the saved pipe state, flags
// included: the repeat is the first solution again, bit for bit.
TEST_F(BasinStructures, RejectedStepAfterAPipesFirstSolutionRepeatsFromTheSavedPipeState) {
    s.JDAY = 99.0f;  // the pump is off
    s.WPI(1) = 0.5f;
    s.EUPI(1) = s.EDPI(1) = surface3 - 1.0f;
    s.NIT = 5;
    pass();
    const float first = s.QPI(1);
    ASSERT_GT(first, 0.0f);  // it drains out of the model
    EXPECT_FALSE(s.pipes->PIPE_FIRST(1));

    y4::restore_saved_state(s);
    EXPECT_TRUE(s.pipes->PIPE_FIRST(1));
    EXPECT_TRUE(s.pipes->PIPE_RESTART(1));
    EXPECT_EQ(s.pipes->PIPE_VMAX(1), 0.01f);
    EXPECT_EQ(s.YPI(4, 1), 0.0f);
    pass();
    EXPECT_EQ(s.QPI(1), first);
    EXPECT_EQ(s.JWD, s.NWD + 1);  // taken from the side of segment 3, delivered nowhere
    EXPECT_EQ(s.JTT, s.NTR);
}

// Over the whole run the pump moves water within the basin for its day and the pipe drains it
// out of the model: the balance closes, and the volume taken equals the pump's and the pipe's.
TEST_F(BasinStructures, PumpAndPipeOverTheRunKeepTheBalance) {
    s.WPI(1) = 0.5f;
    s.EUPI(1) = s.EDPI(1) = surface3 - 1.0f;
    struct Taken : VolumeWatch {
        double pumped = 0.0, piped = 0.0;
        float dlt = 0.0f;
        void pass_begins(const y4::State& s) override { dlt = s.DLT; }
        void step_ends(const y4::State& s) override {
            VolumeWatch::step_ends(s);
            for (int j = s.NWD + 1; j <= s.JWD; ++j) (s.IWD(j) == 3 && s.QWD(j) == 2.0f ? pumped : piped) += s.QWD(j) * dlt;
        }
    } watch;
    run.loop(&watch);
    const auto& b = watch.branches.at(0).back();
    EXPECT_NEAR(watch.pumped, 86400.0 * 2.0, 86400.0 * 2.0 * 1.0E-3);
    EXPECT_GT(watch.piped, 1000.0);
    EXPECT_NEAR(b.tributary, watch.pumped, 1.0E-3 * watch.pumped);
    EXPECT_NEAR(-b.withdrawn, watch.pumped + watch.piped, 1.0E-3 * (watch.pumped + watch.piped));
    EXPECT_LT(std::fabs(b.spatial - b.temporal), 1.0E-4 * watch.piped);
}

// A negative structure flow with the pump-back layers above the water surface: nothing is
// spread and nothing divides by an empty layer count.
TEST_F(BasinStructures, PumpBackWithItsLayersAboveTheSurfaceSpreadsNothing) {
    s.JDAY = 99.0f;
    s.BG = s.BP = 1;
    s.JWP = 1;
    s.KTG = s.KTP = 1;
    s.KBG = s.KBP = 1;  // the surface layer is below layer 1
    ASSERT_GT(s.KTWB(1), 1);
    s.NSTR(1) = 1;
    s.QSTR(1, 1) = -3.0f;
    const float tout = s.TOUT(1);
    pass();
    for (int k = 1; k <= s.KMX; ++k) EXPECT_EQ(s.QOUT(k, 1), 0.0f) << k;
    EXPECT_EQ(s.QSUM(1), 0.0f);
    EXPECT_EQ(s.TOUT(1), tout);
    EXPECT_TRUE(s.PUMPBACK_DN(1));
    EXPECT_TRUE(std::isfinite(s.TIN(1)));
}

// Pump-back layers reaching below the bed of the release column (or below the grid): the water
// pumped back enters through the layers that hold water, and all of it is in the release.
TEST_F(BasinStructures, PumpBackLayersBelowTheBedStayInTheColumn) {
    s.JDAY = 99.0f;
    s.BG = s.BP = 1;
    s.JWP = 1;
    s.KTG = s.KTP = 1;
    s.KBP = s.KB(s.US(1));
    s.NSTR(1) = 1;
    s.QSTR(1, 1) = -3.0f;
    const int id = s.DS(1), kt = s.KTWB(1);
    for (int kbg : {s.KB(id) + 1, s.KMX + 3}) {
        SCOPED_TRACE(kbg);
        s.KBG = kbg;
        pass();
        const float share = -3.0f / static_cast<float>(s.KB(id) - kt + 1);
        for (int k = kt; k <= s.KB(id); ++k) EXPECT_EQ(s.QOUT(k, 1), share) << k;
        for (int k = s.KB(id) + 1; k <= s.KMX; ++k) EXPECT_EQ(s.QOUT(k, 1), 0.0f) << k;
        EXPECT_NEAR(s.QSUM(1), -3.0f, 1.0E-5f);
    }
}

// The temperature of the pumped-back water: each layer's flow times its temperature, shared
// over the layer count, summed, and divided by the flow, in that order.
TEST_F(BasinStructures, PumpBackTemperatureIsTheMeanOfItsLayers) {
    s.JDAY = 99.0f;
    s.BG = s.BP = 1;
    s.JWP = 1;
    s.KTG = s.KTP = s.KBG = 1;
    s.NSTR(1) = 1;
    const int iu = s.US(1), kt = s.KTWB(1);
    s.KBP = kt + 2;  // three layers: a share that is not a power of two
    ASSERT_LE(s.KBP, s.KB(iu));
    for (int k = kt; k <= s.KBP; ++k) s.T1(k, iu) = 4.0f + 1.37f * static_cast<float>(k);
    for (float q : {-3.1f, -3.2f, -3.3f, -3.4f, -3.5f}) {
        SCOPED_TRACE(q);
        s.QSTR(1, 1) = q;
        float st = 0.0f;
        for (int k = kt; k <= s.KBP; ++k) st += q * s.T1(k, iu) / static_cast<float>(s.KBP - kt + 1);
        pass();
        EXPECT_EQ(s.KTPB(1), kt);
        EXPECT_EQ(s.TPB(1), st / q);
        EXPECT_EQ(s.TIN(1), st / q);
    }
}

// ---- two basins side by side in one waterbody: branch 1 (segments 2-6, surface 109.8 m) and
// branch 2 (segments 9-13, surface 109.2 m) ----

// Two spillways in line at the downstream end of branch 1, delivering into the upstream inflow
// of branch 2; crests at 109.5 m and 109.6 m, free flow 5 h^1.5.
void two_spillways(const fs::path& dir) {
    hydro_fixture::set_card(dir, "IN/OUTFL", card_line("", {"0", "0", "0", "0", "0", "2", "0", "0"}));
    hydro_fixture::set_card(dir, "SPILLWAY",
                            card_line("SP1", {"6", "9", "109.5", "5.0", "1.5", "0.0", "1.5", "DOWN"}) + "\n" +
                                card_line("SP2", {"6", "9", "109.6", "5.0", "1.5", "0.0", "1.5", "DOWN"}));
    const std::string place = card_line("", {"DENSITY", "0.0", "0.0", "2", "11"});
    for (const char* card : {"SPILL UP", "SPILL DO"}) hydro_fixture::set_card(dir, card, place + "\n" + place);
    const std::string gas = card_line("", {"OFF", "1", "1.0", "100.0", "0.0"});
    hydro_fixture::set_card(dir, "SPILL GA", gas + "\n" + gas);
}

struct TwoBasins : ::testing::Test {
    FixtureRun run{"two_basins", two_spillways};
    y4::State& s = *run.s;
    void pass() {
        y4::clear_pass_arrays(s);
        rt::fill_zero(s.QSS);
        y4::structure_transfers(s);
    }
};

TEST_F(TwoBasins, InLineSpillwaysTakeTheNextOutletSlotsAndFeedTheDownstreamBranch) {
    EXPECT_EQ(s.NST, 2);  // raised from 0 for the two structures released in line
    pass();
    const float hu = static_cast<float>(s.EL(s.KTWB(1), 6) - s.Z(6));
    ASSERT_NEAR(hu, 109.8f, 1.0E-4f);
    const float q1 = 5.0f * std::pow(hu - 109.5f, 1.5f), q2 = 5.0f * std::pow(hu - 109.6f, 1.5f);
    EXPECT_EQ(s.NSTR_W(1), 2);
    EXPECT_FLOAT_EQ(s.QSTR(1, 1), q1);
    EXPECT_FLOAT_EQ(s.QSTR(2, 1), q2);
    EXPECT_FLOAT_EQ(s.QSUM(1), q1 + q2);
    float layers = 0.0f;
    for (int k = 1; k <= s.KMX; ++k) layers += s.QOUT(k, 1);
    EXPECT_FLOAT_EQ(layers, q1 + q2);
    EXPECT_FLOAT_EQ(s.QINSTR(2), q1 + q2);
    EXPECT_FLOAT_EQ(s.TINSTR(2), s.T1(s.KTWB(1), 6));  // an isothermal basin
    EXPECT_EQ(s.JWD, s.NWD);  // no side withdrawal, no tributary
    EXPECT_EQ(s.JTT, s.NTR);
}

TEST_F(TwoBasins, WhatLeavesBranchOneArrivesInBranchTwoAndBothBalancesClose) {
    VolumeWatch watch;
    run.loop(&watch);
    const auto& b1 = watch.branches.at(0).back();
    const auto& b2 = watch.branches.at(1).back();
    ASSERT_LT(b1.out, -1000.0);
    EXPECT_NEAR(s.VOLINBR(2), -b1.out, 1.0E-6 * std::fabs(b1.out));
    for (const auto* b : {&b1, &b2}) EXPECT_LT(std::fabs(b->spatial - b->temporal), 1.0E-3 * std::fabs(b1.out));
    EXPECT_LT(b1.spatial, 0.0);
    EXPECT_GT(b2.spatial, 0.0);
}

// A spillway whose downstream side stands higher runs back: the water is taken from the side of
// its downstream segment and delivered as a tributary at its upstream segment, with no gas step.
TEST_F(TwoBasins, ReverseFlowIsTakenAtTheDownstreamSegmentAndDeliveredUpstream) {
    s.IUSP(1) = 11; s.JBUSP(1) = 2;
    s.IDSP(1) = 4; s.JBDSP(1) = 1;
    s.LATSPC_ON(1) = true;
    s.ESP(1) = 109.0f;
    s.ESP(2) = 200.0f;  // the second spillway stays dry
    s.GASSPC(1) = "      ON";
    pass();
    const float q = s.SPILL_FLOW_Q(1);
    ASSERT_LT(q, 0.0f);
    ASSERT_EQ(s.JWD, s.NWD + 1);
    ASSERT_EQ(s.JTT, s.NTR + 1);
    EXPECT_EQ(s.IWD(s.JWD), 4);
    EXPECT_EQ(s.JBWD(s.JWD), 1);
    EXPECT_EQ(s.QWD(s.JWD), -q);
    EXPECT_EQ(s.ITR(s.JTT), 11);
    EXPECT_EQ(s.JBTR(s.JTT), 2);
    EXPECT_EQ(s.QTR(s.JTT), -q);
    EXPECT_TRUE(s.PLACE_DENSITY(s.JTT));
    EXPECT_FLOAT_EQ(s.TTR(s.JTT), s.T1(s.KTWB(1), 4));
    EXPECT_FALSE(s.SPILL_GAS_WD(s.JWD, 1));
    float taken = 0.0f;
    for (int k = 1; k <= s.KMX; ++k) taken -= s.QSS(k, 4);
    EXPECT_NEAR(taken, -q, 1.0E-5f * -q);
}

// The pressure-altitude factor of a surface elevation e, in 8-byte arithmetic.
float palt(double e) { return static_cast<float>(std::pow(1.0 - e / 1000.0 / static_cast<double>(44.3f), 5.25)); }

// The factor is formed from the surface elevation as it stands, not from its 4-byte rounding:
// at this surface the two differ in the last bit.
TEST_F(TwoBasins, AltitudeFactorUsesTheUnroundedSurfaceElevation) {
    s.NAC = 1;
    s.CN(1) = s.NDO;
    s.GASSPC(1) = "      ON";
    const double top = s.EL(s.KTWB(1), 6);
    double z = s.Z(6);
    while (palt(top - z) == palt(static_cast<float>(top - z))) z += 1.0E-9;
    s.Z(6) = z;
    pass();
    EXPECT_EQ(s.PALT, palt(top - z));
}

// With the gas computation on and dissolved oxygen active, the water delivered below the
// spillway carries the concentration of its gas relation at the pressure-altitude factor of
// the upstream surface, whether it is taken in line or from the side; a lateral spillway
// releasing out of the model marks its withdrawal for the withdrawal outputs.
TEST_F(TwoBasins, DissolvedGasBelowASpillway) {
    s.NAC = 1;
    s.CN(1) = s.NDO;
    for (int i = 1; i <= s.IMX; ++i)
        for (int k = 1; k <= s.KMX; ++k) s.CONC_KIN(k, i, s.NDO) = 6.0f;
    s.GASSPC(1) = "      ON";
    pass();
    EXPECT_EQ(s.PALT, palt(s.EL(s.KTWB(1), 6) - s.Z(6)));
    float below = 6.0f;
    y4::TOTAL_DISSOLVED_GAS(s, y4::GAS_SPILLWAY, 1, s.T1(s.KTWB(1), 6), below);
    ASSERT_GT(below, 6.0f);  // supersaturated
    const float q1 = s.QSTR(1, 1), q2 = s.QSTR(2, 1);
    EXPECT_FLOAT_EQ(s.CINSTR(s.NDO, 2), (q1 * below + q2 * 6.0f) / (q1 + q2));

    s.LATSPC_ON(1) = true;  // taken from the side, still delivered into the inflow
    pass();
    EXPECT_EQ(s.WD_INSTR(s.JWD), 1);
    EXPECT_FLOAT_EQ(s.CINSTR(s.NDO, 2), (q1 * below + q2 * 6.0f) / (q1 + q2));
    EXPECT_FALSE(s.SPILL_GAS_WD(s.JWD, 1));

    s.IDSP(1) = 0;
    s.LATSPC_ON(1) = true;
    pass();
    EXPECT_EQ(s.JWD, s.NWD + 1);
    EXPECT_TRUE(s.SPILL_GAS_WD(s.JWD, 1));
    EXPECT_FALSE(s.SPILL_GAS_WD(s.JWD, 2));
}

}  // namespace

// Two spillways in line delivering as tributaries (segments 11 and 12) from a layered branch:
// each tributary carries the water of its own layers, not the release's mean; the gas relation
// of the first acts on its own water only, and the branch's outflow oxygen mixes both by flow.
TEST_F(TwoBasins, InLineDeliveriesCarryTheirOwnLayersAndTheirOwnGas) {
    s.NAC = 2;
    s.CN(1) = 1;
    s.CN(2) = s.NDO;
    const int kt = s.KTWB(1);
    for (int i = 1; i <= s.IMX; ++i)
        for (int k = 1; k <= s.KMX; ++k) {
            s.CONC_KIN(k, i, 1) = static_cast<float>(k * k);  // layered: a tracer
            s.CONC_KIN(k, i, s.NDO) = 1.0f;
        }
    s.IDSP(1) = 11, s.JBDSP(1) = 2;
    s.IDSP(2) = 12, s.JBDSP(2) = 2;
    s.ESP(2) = 109.4f;  // both crests below the surface
    s.KTUSP(1) = kt, s.KBUSP(1) = kt;      // the first draws from the surface layer only
    s.KTUSP(2) = kt, s.KBUSP(2) = s.KB(6); // the second from the whole column
    s.GASSPC(1) = "      ON";
    s.EQSP(1) = 1, s.AGASSP(1) = 0.0f, s.BGASSP(1) = 120.0f;  // 120 % saturation at any flow
    pass();
    ASSERT_EQ(s.JTT, s.NTR + 2);
    const int t1 = s.NTR + 1, t2 = s.NTR + 2;
    EXPECT_EQ(s.ITR(t1), 11);
    EXPECT_EQ(s.ITR(t2), 12);
    // Each tributary's tracer is the mean of its own layers' water.
    float q = 0.0f, m = 0.0f;
    for (int k = kt; k <= s.KB(6); ++k) {
        const float qk = s.QOUT(k, 1);
        q += qk;
        m += qk * s.CONC_KIN(k, 6, 1);
    }
    const float q1 = s.QTR(t1), q2 = s.QTR(t2);
    EXPECT_NEAR(q1 * s.CTR(1, t1) + q2 * s.CTR(1, t2), m, 1.0E-5f * m);
    EXPECT_NE(s.CTR(1, t1), s.CTR(1, t2));
    // The gas of the first spillway only.
    float gassed = 1.0f;
    y4::TOTAL_DISSOLVED_GAS(s, y4::GAS_SPILLWAY, 1, s.T1(kt, 6), gassed);
    ASSERT_GT(gassed, 1.0f);
    EXPECT_FLOAT_EQ(s.CTR(s.NDO, t1), gassed);
    EXPECT_FLOAT_EQ(s.CTR(s.NDO, t2), 1.0f);
    EXPECT_FLOAT_EQ(s.COUT(s.NDO, 1), (q1 * gassed + q2 * 1.0f) / (q1 + q2));
    EXPECT_FLOAT_EQ(s.QSUM(1), q1 + q2);
}
