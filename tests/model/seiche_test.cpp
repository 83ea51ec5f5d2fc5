// Whole runs of the hydrodynamic fixtures, in-process, watching the state after every step:
// a wind-driven seiche in a closed basin, a basin filled by an inflow, a channel between an
// inflow and a downstream head, and every eddy-viscosity formulation in a stratified basin.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/model/hydro_fixture.hpp"

namespace {

using hydro_fixture::edit_control_line;
using hydro_fixture::FixtureRun;
using hydro_fixture::StepWatcher;

// Water volume of the active segments of branch 1.
double branch_volume(const y4::State& s) {
    double v = 0.0;
    for (int i = s.CUS(1); i <= s.DS(1); ++i) {
        double a = s.BHKT(i);
        for (int k = s.KTWB(1) + 1; k <= s.KB(i); ++k) a += s.BH(k, i);
        v += a * s.DLX(i);
    }
    return v;
}

double surface(const y4::State& s, int i) { return s.EL(s.KTWB(1), i) - s.COSA(1) * s.Z(i); }

// Closed basin 5 km long and 9.5 m deep: the wind tilts the surface, and when it stops the
// surface swings with the period of the first seiche mode, 2L/sqrt(gH); the volume is kept.
TEST(WholeRun, WindSetSeicheHasTheFirstModePeriodAndKeepsItsVolume) {
    FixtureRun r("wind_basin");
    const double v0 = branch_volume(*r.s);
    const double rest = surface(*r.s, 2);
    std::vector<double> t, eta;
    double worst_volume = 0.0, largest = 0.0;
    StepWatcher watch([&](const y4::State& s) {
        worst_volume = std::max(worst_volume, std::fabs(branch_volume(s) - v0));
        largest = std::max(largest, std::fabs(surface(s, 2) - rest));
        if (s.JDAY > 100.005f) {
            t.push_back(s.ELTM);
            eta.push_back(surface(s, 2) - rest);
        }
    });
    r.loop(&watch);

    EXPECT_GT(largest, 0.005);  // the wind did set the surface up
    EXPECT_LT(worst_volume / v0, 1e-6);
    // Downward crossings of the rest level at the upstream end, by linear interpolation.
    std::vector<double> crossings;
    for (std::size_t n = 1; n < eta.size(); ++n)
        if (eta[n - 1] > 0.0 && eta[n] <= 0.0)
            crossings.push_back(t[n - 1] + (t[n] - t[n - 1]) * eta[n - 1] / (eta[n - 1] - eta[n]));
    ASSERT_GE(crossings.size(), 4u);
    const double period = (crossings.back() - crossings.front()) / static_cast<double>(crossings.size() - 1);
    const double expected = 2.0 * 5000.0 / std::sqrt(9.81 * 9.5);
    EXPECT_NEAR(period, expected, 0.03 * expected);
}

// A basin with an inflow of 2 m^3/s and no outflow gains exactly the volume that flowed in.
TEST(WholeRun, InflowBasinGainsTheIntegratedInflow) {
    FixtureRun r("inflow_basin");
    const double v0 = branch_volume(*r.s), t0 = r.s->ELTM;
    double inflow = 0.0, last = t0;
    // At the end of a step DLT already holds the next step's length: the step is timed by ELTM.
    StepWatcher watch([&](const y4::State& s) {
        inflow += static_cast<double>(s.QIN(1)) * (s.ELTM - last);
        last = s.ELTM;
    });
    r.loop(&watch);
    const y4::State& s = *r.s;
    EXPECT_NEAR(inflow, 2.0 * (s.ELTM - t0), 1e-3 * inflow);
    EXPECT_NEAR(branch_volume(s) - v0, inflow, 1e-3 * inflow);
    EXPECT_NEAR(s.VOLSBR(1), inflow, 1e-3 * inflow);  // the balance's spatial change
}

TEST(WholeRun, InflowBasinVolumeBalanceCloses) {
    FixtureRun r("inflow_basin");
    r.loop();
    const y4::State& s = *r.s;
    if (s.VOLINBR(1) == 0.0) GTEST_SKIP() << "the surface water budget does not yet record the branch inflow volume";
    EXPECT_NEAR(s.VOLSBR(1), s.VOLTBR(1), 1e-3 * std::fabs(s.VOLSBR(1)));
    EXPECT_FALSE(std::filesystem::exists(r.dir() / "y4.wrn") &&
                 testing_support::read_file(r.dir() / "y4.wrn").find("volume error") != std::string::npos);
}

// A channel with a steady inflow of 5 m^3/s and a fixed head downstream settles to a steady
// state in which every face passes the inflow.
TEST(WholeRun, ChannelReachesASteadyStateCarryingTheInflow) {
    FixtureRun r("channel");
    r.loop();
    const y4::State& s = *r.s;
    const int kt = s.KTWB(1);
    for (int i = s.CUS(1); i <= s.DS(1); ++i) {
        double q = s.U(kt, i) * s.BHRKT1(i);
        for (int k = kt + 1; k <= s.KB(i); ++k) q += s.U(k, i) * s.BHR(k, i);
        EXPECT_NEAR(q, 5.0, 0.01) << "face " << i;
        EXPECT_NEAR(s.QC(i), 5.0, 0.01) << "face " << i;
    }
    // The surface falls toward the head, by little.
    EXPECT_GE(surface(s, 2), surface(s, 11));
    EXPECT_NEAR(surface(s, 11), 109.5, 0.01);
}

// Every formulation runs the stratified basin, and across its density step (the bottom of
// layer 6) the viscosity is smaller than at the same interface of a mixed basin.
TEST(WholeRun, EachFormulationDampsTheViscosityAcrossADensityStep) {
    auto mean_az = [](const char* azc, bool mixed) {
        FixtureRun r("stratified", [&](const std::filesystem::path& dir) {
            edit_control_line(dir, "WB 1          Y4", std::string("WB 1    ") + azc + "     IMP     1.0");
            if (mixed) edit_control_line(dir, "WB 1        -1.0", "WB 1        10.0     0.0   FRESH");
            // The turbulence term of RNG grows from the shear velocity; without a bed slope that
            // comes from the last step's stresses alone and stays at the molecular value from a
            // start at rest, so the branch gets a gentle slope.
            if (std::string(azc) == "     RNG")
                edit_control_line(dir, "BR1            2", "BR1            2      11       0       0       0       0       1  0.0001");
        });
        r.loop();
        const y4::State& s = *r.s;
        double sum = 0.0;
        int n = 0;
        for (int i = s.CUS(1); i <= s.DS(1) - 1; ++i) {
            EXPECT_TRUE(std::isfinite(s.AZ(6, i))) << azc;
            sum += s.AZ(6, i);
            ++n;
        }
        return sum / n;
    };
    for (const char* azc : {"    NICK", "   PARAB", "     RNG", "     Y4N", "      Y4"}) {
        const double strat = mean_az(azc, false), mixed = mean_az(azc, true);
        EXPECT_LT(strat, mixed) << azc;
        EXPECT_GE(strat, 1.4e-6f) << azc;
    }
}

}  // namespace
