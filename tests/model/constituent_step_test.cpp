// The constituent step in whole runs: a tracer keeps its mass in a flow-through channel, decay
// follows its law in a closed basin, the kinetic switches and the constituent switch decide what
// runs, the internal heads and the flux sums use the right cells, and the outputs show the
// derived quantities and the kinetic fluxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/driver/run.hpp"
#include "model/quality/constituent_step.hpp"
#include "model/quality/flux_accumulation.hpp"
#include "support/test_support.hpp"
#include "tests/model/hydro_fixture.hpp"

namespace fs = std::filesystem;
using hydro_fixture::FixtureRun;
using hydro_fixture::StepWatcher;

namespace {

// Constituent numbers of the fixtures: dissolved solids, two generic constituents, one solids group.
constexpr int GEN1 = 2, GEN2 = 3, ISS1 = 4;

// The ending day of a fixture (its TIME CON card), for runs of a few steps.
void set_end(const fs::path& dir, const char* tmend) {
    char line[64];
    std::snprintf(line, sizeof line, "           100.0%8s    2001", tmend);
    hydro_fixture::set_card(dir, "TIME CON", line);
}

double relative(double a, double b) { return std::fabs(a - b) / std::max(std::fabs(b), 1.0e-30); }

// The mass balance of branch 1 closes for every active constituent at every step, and the tracer's
// mass is what the inflow carried in: concentration times flow times time.
TEST(ConstituentStep, TracerInAChannelKeepsTheMassTheInflowBrings) {
    FixtureRun run("tracer_channel");
    double worst = 0.0;
    int steps = 0;
    StepWatcher watch([&](const y4::State& s) {
        ++steps;
        for (int jc : {GEN1, GEN2, ISS1}) worst = std::max(worst, relative(s.CMBRS(jc, 1), s.CMBRT(jc, 1)));
    });
    run.loop(&watch);
    const y4::State& s = *run.s;
    ASSERT_GT(steps, 100);
    EXPECT_LT(worst, 1.0e-6);

    const double t = s.ELTM - 100.0 * 86400.0;
    EXPECT_LT(relative(s.CMBRS(GEN1, 1), 10.0 * 5.0 * t), 1.0e-5) << s.CMBRS(GEN1, 1);
    // The decaying constituent and the settling solids lose part of what came in.
    EXPECT_LT(s.CMBRS(GEN2, 1), 0.999 * 5.0 * 5.0 * t);
    EXPECT_LT(s.CMBRS(ISS1, 1), 0.999 * 20.0 * 5.0 * t);
    EXPECT_GT(s.CMBRS(GEN2, 1), 0.9 * 5.0 * 5.0 * t);
}

// A mixed, closed basin at 25 C: first-order decay follows C0 exp(-k 1.024^(T-20) t), zero-order
// decay C0 - k0 t, over more than one e-folding time; the settling solids' balance closes.
TEST(ConstituentStep, DecayInAClosedBasinFollowsItsLaw) {
    FixtureRun run("decay_basin");
    const double k = 1.0 / 86400.0 * std::pow(1.024, 25.0 - 20.0);
    double first = 0.0, zero = 0.0, balance = 0.0, t = 0.0;
    StepWatcher watch([&](const y4::State& s) {
        t = s.ELTM - 100.0 * 86400.0;
        const int kt = s.KTWB(1);
        for (int i : {2, 6, 11})
            for (int kk : {kt, s.KB(i)}) {
                ASSERT_EQ(s.T2(kk, i), 25.0f);
                first = std::max(first, relative(s.C2(kk, i, GEN1), 10.0 * std::exp(-k * t)));
                zero = std::max(zero, relative(s.C2(kk, i, GEN2), 5.0 - t / 86400.0));
            }
        balance = std::max(balance, relative(s.CMBRS(ISS1, 1), s.CMBRT(ISS1, 1)));
    });
    run.loop(&watch);
    ASSERT_GT(k * t, 1.0);
    EXPECT_LT(first, 1.0e-3);
    EXPECT_LT(zero, 1.0e-4);
    EXPECT_LT(balance, 1.0e-5);  // the rounding of the stored concentrations over 780 steps
    // The bottom cells stay at 10 g/m^3 (what settles in replaces what settles out), so the bed
    // takes 1 m/day x 10 g/m^3 over its 20 m x 5000 m.
    EXPECT_LT(relative(run.s->CMBRS(ISS1, 1), 10.0 * 20.0 * 9.5 * 5000.0 - 10.0 * 20.0 * 5000.0 * t / 86400.0), 1.0e-4);
}

// A few steps of the channel, then one more constituent step by hand.
struct ShortChannel : FixtureRun {
    ShortChannel() : FixtureRun("tracer_channel", [](const fs::path& d) { set_end(d, "100.002"); }) { loop(); }
};

// Without a kinetics update the kinetic sources keep their last values, while the sources carried
// by water and the transport still run; with one, the decaying constituent's source is new.
TEST(ConstituentStep, KineticUpdateSwitchStopsOnlyTheKineticEntries) {
    for (bool update : {false, true}) {
        ShortChannel run;
        y4::State& s = *run.s;
        s.UPDATE_KINETICS = update;
        const std::vector<float> csrc(s.CSRC.data(), s.CSRC.data() + s.CSRC.size());
        const float c2 = s.C2(s.KTWB(1), 2, GEN1);
        y4::constituent_step(s);
        const bool same = std::equal(csrc.begin(), csrc.end(), s.CSRC.data());
        EXPECT_EQ(same, !update) << "update " << update;
        EXPECT_GT(s.CSRCE(s.KTWB(1), 2, GEN1), 0.0f);
        EXPECT_GT(s.C2(s.KTWB(1), 2, GEN1), c2);
    }
}

TEST(ConstituentStep, NothingRunsWithConstituentsOff) {
    ShortChannel run;
    y4::State& s = *run.s;
    s.CONSTITUENTS = false;
    s.DERIVED_CALC = true;
    s.C2(5, 5, GEN1) = 7.0f;
    auto copy = [](const auto& a) { return std::vector<float>(a.data(), a.data() + a.size()); };
    const auto c2 = copy(s.C2), csrc = copy(s.CSRC), csrce = copy(s.CSRCE), cder = copy(s.CDER),
               flux = copy(s.KIN_FLUX);
    const float palt = s.PALT;
    y4::constituent_step(s);
    EXPECT_EQ(copy(s.C2), c2);
    EXPECT_EQ(copy(s.CSRC), csrc);
    EXPECT_EQ(copy(s.CSRCE), csrce);
    EXPECT_EQ(copy(s.CDER), cder);
    EXPECT_EQ(copy(s.KIN_FLUX), flux);
    EXPECT_EQ(s.PALT, palt);
}

// A branch whose heads link to a branch of its own waterbody: the mass of the finished step
// leaves the upstream head segment over the layers of the upstream boundary column, and enters
// the segment DHSI (the first active one), not DHS, at the downstream end.
TEST(ConstituentStep, InternalHeadsMoveTheFinishedStepsMassIntoTheLinkedSegment) {
    FixtureRun run("decay_basin");
    y4::State& s = *run.s;
    run.at_branch(1, 1);
    const int kt = s.KT, iu = s.IU, kb = s.KB(iu);
    s.UP_FLOW(1) = s.DN_FLOW(1) = false;
    s.UH_INTERNAL(1) = s.DH_INTERNAL(1) = true;
    s.UH_BRANCH(1) = s.DH_BRANCH(1) = 1;
    s.UHS(1) = 5;
    s.DHS(1) = 7;
    s.DHSI(1) = 8;
    s.KB(iu - 1) = kb - 2;
    s.KB(s.ID + 1) = kb - 1;
    rt::fill_zero(s.CSRCE);
    for (int k = 1; k <= s.KMX; ++k) {
        s.CVOLUH(k, GEN1, 1) = 2.0f * s.DLT;
        s.CVOLDH(k, GEN1, 1) = 3.0f * s.DLT;
    }
    y4::external_sources(s, GEN1);
    for (int k = kt; k <= kb; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(s.CSRCE(k, 5, GEN1), k <= kb - 2 ? -2.0f : 0.0f);
        EXPECT_FLOAT_EQ(s.CSRCE(k, 8, GEN1), k <= kb - 1 ? 3.0f : 0.0f);
        EXPECT_EQ(s.CSRCE(k, 7, GEN1), 0.0f);
    }
}

// The flux sums of a waterbody start at its own surface layer, whatever KT was left at.
TEST(ConstituentStep, FluxSumsTakeTheWaterbodysSurfaceLayer) {
    FixtureRun run("decay_basin");
    y4::State& s = *run.s;
    const int kt = s.KTWB(1), i = 6;
    s.JW = 1;
    s.KT = kt + 1;
    s.NAF(1) = 1;
    s.KFCN(1, 1) = 73;
    rt::fill_zero(s.KF_SUM);
    for (int k = 1; k <= s.KMX; ++k) s.KIN_FLUX(k, i, 73) = 1.0f;
    ASSERT_GT(s.VOLKT(i), s.VOL(kt + 1, i));
    y4::FLUX_ACCUMULATION(s);
    EXPECT_EQ(s.KT, kt);
    EXPECT_FLOAT_EQ(s.KF_SUM(kt, i, 73), s.VOLKT(i) * s.DLT);
    EXPECT_FLOAT_EQ(s.KF_SUM(kt + 1, i, 73), s.VOL(kt + 1, i) * s.DLT);
    EXPECT_EQ(s.KF_SUM(kt - 1, i, 73), 0.0f);
}

// The lines of the last table of a snapshot or flux file titled `title`: its layer rows.
std::vector<std::string> last_table(const fs::path& file, const std::string& title) {
    const auto lines = testing_support::read_lines(file);
    std::size_t start = lines.size();
    for (std::size_t n = 0; n < lines.size(); ++n)
        if (lines[n].find(title) != std::string::npos) start = n;
    std::vector<std::string> rows;
    for (std::size_t n = start + 1; n < lines.size(); ++n) {
        const std::string& l = lines[n];
        if (l.find_first_not_of(' ') == std::string::npos) {
            if (!rows.empty()) break;
            continue;
        }
        if (l.find("Layer") != std::string::npos) continue;
        if (l.find('.') == std::string::npos) continue;  // the column numbers
        if (l.find_first_not_of(" 0123456789.-") != std::string::npos) break;
        rows.push_back(l);
    }
    return rows;
}

// The closed basin's outputs: the sediment oxygen demand of the flat bed, 0.3 g/m^2/day times its
// temperature factor 0.99 at 25 C over 20 m x 500 m, is 2.97 kg/day in every bottom cell and
// nothing above; the total and the inorganic suspended solids are the solids group's values (the
// derived planes are made from the concentrations at the start of the step, the printed
// concentrations are those at its end: they may differ by one step's settling).
TEST(ConstituentStep, OutputsShowTheFluxesAndTheDerivedQuantities) {
    testing_support::TempDir dir;
    testing_support::copy_dir(hydro_fixture::fixture("decay_basin"), dir.path());
    rt::Screen screen;
    ASSERT_EQ(y4::run_model(dir.path(), rt::FixedClock(), screen), 0);

    const auto flux = last_table(dir / "flx.opt", "SOD decay - sink, kg/day");
    ASSERT_EQ(flux.size(), 9u);
    for (std::size_t n = 0; n + 1 < flux.size(); ++n) EXPECT_EQ(flux[n].substr(3), "      0.00      0.00");
    EXPECT_EQ(flux.back(), " 11      2.97      2.97");

    const auto solids = last_table(dir / "snp.opt", "Suspended solids, mg/l");
    ASSERT_EQ(solids.size(), 9u);
    EXPECT_NE(solids.front(), solids.back());  // the solids have settled out of the top
    const auto total = last_table(dir / "snp.opt", "Total suspended solids, g/m^3");
    EXPECT_EQ(last_table(dir / "snp.opt", "Total inorganic suspended solids, g/m^3"), total);
    ASSERT_EQ(total.size(), solids.size());
    for (std::size_t n = 0; n < total.size(); ++n) {
        EXPECT_EQ(total[n].substr(0, 14), solids[n].substr(0, 14));
        EXPECT_NEAR(std::stod(total[n].substr(14, 10)), std::stod(solids[n].substr(14, 10)), 0.015) << total[n];
    }
}

// The example: inflow, outlet, heat exchange, decay and settling, and every constituent's mass
// balance closes at every step.
TEST(ConstituentStep, ExampleRunsAndShowsItsConstituents) {
    testing_support::TempDir dir;
    testing_support::copy_dir(fs::path(TAVRIN_EXAMPLES) / "constituents", dir.path());
    rt::Screen screen;
    double worst = 0.0;
    StepWatcher watch([&](const y4::State& s) {
        for (int jc : {1, GEN1, GEN2, ISS1}) worst = std::max(worst, relative(s.CMBRS(jc, 1), s.CMBRT(jc, 1)));
    });
    ASSERT_EQ(y4::run_model(dir.path(), rt::FixedClock(), screen, &watch), 0);
    EXPECT_LT(worst, 1.0e-6);
    const std::string snp = testing_support::read_file(dir / "snp.opt");
    for (const char* title : {"Conservative tracer, g/m^3", "Decaying constituent, g/m^3", "Suspended solids, mg/l",
                              "Total suspended solids, g/m^3"})
        EXPECT_NE(snp.find(title), std::string::npos) << title;
    const std::string spr = testing_support::read_file(dir / "spr.opt");
    EXPECT_NE(spr.find("Total inorganic suspended solids"), std::string::npos);
    const auto sod = last_table(dir / "flx.opt", "SOD decay - sink, kg/day");
    ASSERT_FALSE(sod.empty());
    EXPECT_GT(std::stod(sod.back().substr(sod.back().find_last_of(' '))), 0.0) << sod.back();
}

}  // namespace
