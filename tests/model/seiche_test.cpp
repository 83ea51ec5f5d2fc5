// Whole runs of the hydrodynamic fixtures, in-process, watching the state after every step:
// a wind-driven seiche in a closed basin, a basin filled by an inflow (also one of a single
// segment), a channel between an inflow and a downstream head, and every eddy-viscosity
// formulation in a stratified basin.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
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

// The bathymetry of a branch holding segment 11 alone (segments 10-12 with its boundary
// columns): the fixtures' rectangular section, 20 m wide, layers of 1 m, surface at 109.5 m.
void one_segment_bathymetry(const std::filesystem::path& dir, double dlx) {
    // One block: a title, a blank line, then ten fields of 8 columns a line.
    auto block = [](const std::string& title, double v, int n, bool dry_bottom = false) {
        std::string out = title + "\n\n";
        char field[16];
        for (int j = 1; j <= n; ++j) {
            std::snprintf(field, sizeof field, "%8.3f", dry_bottom && j == n ? 0.0 : v);
            out += field;
            if (j % 10 == 0 || j == n) out += "\n";
        }
        return out;
    };
    std::string text = "One segment of the rectangular basin\n";
    text += block("DLX", dlx, 3) + block("ELWS", 109.5, 3) + block("PHI0", 1.571, 3) + block("FRIC", 70.0, 3);
    text += block("H", 1.0, 12);
    for (int i = 10; i <= 12; ++i) text += block("B of segment " + std::to_string(i), 20.0, 12, true);
    testing_support::write_file(dir / "bth.npt", text);
}

// A closed branch of one segment fed by the inflow gains the inflow once: the face upstream of
// the segment, which carries the inflow, is not counted again at the downstream end.
TEST(WholeRun, OneSegmentBranchGainsTheInflowOnce) {
    FixtureRun r("inflow_basin", [](const std::filesystem::path& dir) {
        edit_control_line(dir, "BR1            2", "BR1           11      11       0       0       0       0       1     0.0");
        one_segment_bathymetry(dir, 500.0);
    });
    y4::State& s = *r.s;
    ASSERT_EQ(s.CUS(1), 11);
    ASSERT_EQ(s.DS(1), 11);
    auto volume = [](const y4::State& s) {
        double a = s.BHKT(11);
        for (int k = s.KTWB(1) + 1; k <= s.KB(11); ++k) a += s.BH(k, 11);
        return a * s.DLX(11);
    };
    const double v0 = volume(s);
    double inflow = 0.0, last = s.ELTM;
    StepWatcher watch([&](const y4::State& s) {
        inflow += static_cast<double>(s.QIN(1)) * (s.ELTM - last);
        last = s.ELTM;
    });
    r.loop(&watch);
    ASSERT_GT(inflow, 0.0);
    EXPECT_NEAR(volume(s) - v0, inflow, 1e-3 * inflow);
}

TEST(WholeRun, InflowBasinVolumeBalanceCloses) {
    FixtureRun r("inflow_basin");
    r.loop();
    const y4::State& s = *r.s;
    ASSERT_GT(s.VOLINBR(1), 0.0) << "the heat step books the branch inflow volume";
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
            // No bed slope: the shear velocity of PARAB and RNG comes from the last step's
            // stresses alone, and RNG must still rise above the molecular value.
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
