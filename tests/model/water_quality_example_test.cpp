// The water-quality example (examples/water_quality) run for its month of simulated time: every
// constituent group on, with algae, epiphyton, the sediment compartment and pH. After every step
// each concentration, the sediment, the epiphyton, the derived quantities and the flux rates of
// every active cell are finite, and the concentrations the kinetics and the outputs read
// (CONC_KIN), the sediment and the epiphyton not negative; the run ends
// normally and its kinetic-flux file carries every flux under its name.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/setup/graph_names.hpp"
#include "model/driver/run.hpp"
#include "model/state/state.hpp"
#include "model/driver/time_loop.hpp"
#include "support/test_support.hpp"

namespace fs = std::filesystem;

namespace {

// Checks every active cell after each step; remembers the first fault and counts the steps.
class CellWatch : public y4::LoopObserver {
public:
    void step_ends(const y4::State& s) override {
        ++steps;
        last_day = s.JDAY;
        if (!fault.empty()) return;
        for (int jb = s.BS(1); jb <= s.BE(1); ++jb)
            for (int i = s.CUS(jb); i <= s.DS(jb); ++i)
                for (int k = s.KTWB(1); k <= s.KB(i); ++k) {
                    for (int jc = 1; jc <= s.NCT; ++jc) {
                        // The transported value may dip below 0 where a sink outruns what a cell
                        // holds within a step; the copy the kinetics and the outputs read may not.
                        check(s, "C2 of constituent " + std::to_string(jc), k, i, s.C2(k, i, jc), false);
                        check(s, "CONC_KIN of constituent " + std::to_string(jc), k, i, s.CONC_KIN(k, i, jc), true);
                    }
                    check(s, "SED", k, i, s.SED(k, i), true);
                    check(s, "EPC", k, i, s.EPC(k, i, 1), true);
                    check(s, "EPIBIO", k, i, s.EPIBIO(k, i, 1), true);
                    for (int jd = 1; jd <= s.NDC; ++jd)
                        check(s, "CDER plane " + std::to_string(jd), k, i, s.CDER(k, i, jd), false);
                    for (int f = 1; f <= s.NFL; ++f)
                        check(s, "KIN_FLUX plane " + std::to_string(f), k, i, s.KIN_FLUX(k, i, f), false);
                }
    }

    int steps = 0;
    float last_day = 0.0f;
    std::string fault;

private:
    void check(const y4::State& s, const std::string& what, int k, int i, float v, bool non_negative) {
        if (!fault.empty() || (std::isfinite(v) && (!non_negative || v >= 0.0f))) return;
        fault = what + " is " + std::to_string(v) + " in cell " + std::to_string(k) + "," + std::to_string(i) +
                " at day " + std::to_string(s.JDAY);
    }
};

TEST(WaterQualityExample, RunsAMonthFiniteAndNonNegativeWithEveryFluxNamed) {
    testing_support::TempDir dir;
    testing_support::copy_dir(fs::path(TAVRIN_EXAMPLES) / "water_quality", dir.path());
    rt::FixedClock clock;
    rt::Screen screen;
    CellWatch watch;
    ASSERT_EQ(y4::run_model(dir.path(), clock, screen, &watch), 0);
    EXPECT_EQ(watch.fault, "");
    EXPECT_GT(watch.steps, 600);
    EXPECT_GE(watch.last_day, 131.0f);
    EXPECT_FALSE(fs::exists(dir / "y4.err"));

    // Seven records of every flux (days 100, 105, ... 130), each headed by the flux's name.
    const std::string flx = testing_support::read_file(dir / "flx.opt");
    for (std::string_view name : y4::KINETIC_FLUX_NAMES) {
        SCOPED_TRACE(std::string(name));
        std::size_t count = 0;
        for (std::size_t at = flx.find(name); at != std::string::npos; at = flx.find(name, at + 1))
            if (flx[at - 1] == ' ' && (flx[at + name.size()] == ' ' || flx[at + name.size()] == '\n')) ++count;
        EXPECT_EQ(count, 7u);
    }
}

}  // namespace
