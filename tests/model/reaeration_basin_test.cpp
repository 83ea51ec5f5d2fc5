// The closed basin (tests/fixtures/basin) with dissolved oxygen as its only kinetic constituent
// and no sediment oxygen demand: in every step the basin's oxygen changes by exactly what the
// user-defined lake equation (2 m/day at 20 deg C) carries through the surface,
// k (SATO - DO) B DLX DLT summed over the surface cells. Water below saturation gains oxygen
// and supersaturated water loses it, each approaching saturation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/state/state.hpp"
#include "model/chemistry/oxygen.hpp"
#include "tests/model/hydro_fixture.hpp"

namespace {

using hydro_fixture::FixtureRun;

// Oxygen held in the basin (g) and each surface cell's oxygen, at the start of every pass.
class OxygenWatch : public y4::LoopObserver {
public:
    void pass_begins(const y4::State& s) override {
        held_ = held(s);
        surface_.assign(static_cast<std::size_t>(s.IMX) + 1, 0.0f);
        for (int i = s.CUS(1); i <= s.DS(1); ++i) surface_[static_cast<std::size_t>(i)] = s.DO(s.KTWB(1), i);
    }

    void step_ends(const y4::State& s) override {
        const int kt = s.KTWB(1);
        double expected = 0.0;
        for (int i = s.CUS(1); i <= s.DS(1); ++i) {
            const float sat = y4::SATO(s.T2(kt, i), s.TDS(kt, i), s.PALT, s.SALT_DENSITY(1));
            const double k = 2.0 / 86400.0 * std::pow(1.024, s.T2(kt, i) - 20.0);
            expected += k * (sat - surface_[static_cast<std::size_t>(i)]) * s.B(s.KTI(i), i) * s.DLX(i) * s.DLT;
            gap_start += steps == 0 ? std::fabs(sat - surface_[static_cast<std::size_t>(i)]) : 0.0;
        }
        const double change = held(s) - held_;
        worst = std::max(worst, std::fabs(change - expected) / std::fabs(expected));
        direction_ok = direction_ok && change * expected > 0.0;
        ++steps;
    }

    // The distance from saturation summed over the surface cells, now.
    static double gap(const y4::State& s) {
        double sum = 0.0;
        const int kt = s.KTWB(1);
        for (int i = s.CUS(1); i <= s.DS(1); ++i)
            sum += std::fabs(y4::SATO(s.T2(kt, i), s.TDS(kt, i), s.PALT, s.SALT_DENSITY(1)) - s.DO(kt, i));
        return sum;
    }

    int steps = 0;
    double worst = 0.0, gap_start = 0.0;
    bool direction_ok = true;

private:
    static double held(const y4::State& s) {
        double sum = 0.0;
        const int kt = s.KTWB(1);
        for (int i = s.CUS(1); i <= s.DS(1); ++i) {
            sum += static_cast<double>(s.DLX(i)) * s.C2(kt, i, s.NDO) * s.BHKT(i);
            for (int k = kt + 1; k <= s.KB(i); ++k) sum += static_cast<double>(s.DLX(i)) * s.C2(k, i, s.NDO) * s.BH(k, i);
        }
        return sum;
    }
    double held_ = 0.0;
    std::vector<float> surface_;
};

TEST(ReaerationBasin, OxygenChangesByTheSurfaceTransferOfTheChosenEquation) {
    for (const char* start : {"     4.0", "    14.0"}) {
        SCOPED_TRACE(start);
        FixtureRun run("basin", [&](const std::filesystem::path& dir) {
            hydro_fixture::set_card(dir, "CST COMP", "              ON     OFF       1");
            hydro_fixture::set_card(dir, "CST ACTI", "DO            ON", 15);
            hydro_fixture::set_card(dir, "CST ICON", std::string("DO      ") + start, 15);
            hydro_fixture::set_card(dir, "S DEMAND", "             0.0     0.0     0.0     0.0     0.0     0.0     0.0     0.0");
            hydro_fixture::set_card(dir, "REAERATI", "WB 1        LAKE      14     2.0     0.0     1.0     0.0");
        });
        ASSERT_TRUE(run.s->DISSOLVED_OXYGEN);
        OxygenWatch watch;
        run.loop(&watch);
        ASSERT_GT(watch.steps, 10);
        EXPECT_TRUE(watch.direction_ok);
        EXPECT_LT(watch.worst, 2.0e-4);
        EXPECT_LT(OxygenWatch::gap(*run.s), 0.9 * watch.gap_start);
    }
}

}  // namespace
