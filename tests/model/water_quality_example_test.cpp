// The water-quality example (examples/water_quality) run for its month of simulated time: every
// constituent group on, with algae, epiphyton, the sediment compartment and pH. After every step
// each concentration, the sediment, the epiphyton, the derived quantities and the flux rates of
// every active cell are finite, and the concentrations the kinetics and the outputs read
// (CONC_KIN), the sediment and the epiphyton not negative; the run ends
// normally and its kinetic-flux file carries every flux under its name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/setup/graph_names.hpp"
#include "model/driver/run.hpp"
#include "model/state/state.hpp"
#include "model/driver/time_loop.hpp"
#include "model/quality/kinetics.hpp"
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

// The step leaves out the kinetics no output reads (the sediment, epiphyton and carbonate that
// nothing reads, the rates of groups that are off, the derived quantities between their
// records); the restart output reads everything, so a run with it computes it all. For each set
// of switches, every output of the run is the same with the restart output and without.
// Field `field` (8 columns each after the label) of the entries of a control-file card labelled
// `label` ("" for an entry without a label).
void set_entry(const fs::path& con, const std::string& card, const std::string& label, const std::string& value,
               std::size_t field = 1) {
    auto lines = testing_support::read_lines(con);
    std::size_t n = 0;
    while (n < lines.size() && lines[n].rfind(card, 0) != 0) ++n;
    bool found = false;
    for (++n; n < lines.size() && lines[n].find_first_not_of(' ') != std::string::npos; ++n) {
        std::string own = lines[n].substr(0, 8);
        own.erase(own.find_last_not_of(' ') + 1);
        own.erase(0, own.find_first_not_of(' ') == std::string::npos ? own.size() : own.find_first_not_of(' '));
        if (label != "*" && own != label) continue;
        lines[n].resize(std::max<std::size_t>(lines[n].size(), 8 * (field + 1)), ' ');
        lines[n].replace(8 * field, 8, std::string(8 - value.size(), ' ') + value);
        found = true;
    }
    if (!found) throw std::runtime_error("no entry " + label + " of card " + card);
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    testing_support::write_file(con, text);
}

// The derived quantities are computed in a step exactly when an output that reads them is
// written at its end: the schedules that moved in the step are those of the outputs written.
class DerivedWatch : public y4::LoopObserver {
public:
    void step_ends(const y4::State& s) override {
        const std::vector<float> now = {s.NXTMSN(1), s.NXTMPR(1), s.NXTMSP(1), s.NXTMVP(1), s.NXTMCP(1),
                                        s.NXTMTS,    s.NXTMWD,    s.NXTMRS};
        const bool written = !last_.empty() && now != last_;
        if (!last_.empty() && written != s.kinetics->derived_due && mismatch.empty())
            mismatch = "derived quantities " + std::string(s.kinetics->derived_due ? "" : "not ") +
                       "computed in the step ending on day " + std::to_string(s.JDAY);
        if (written) ++records;
        ++steps;
        last_ = now;
    }
    std::string mismatch;
    int records = 0, steps = 0;

private:
    std::vector<float> last_;
};

struct Edit {
    const char* card;
    const char* label;  // "*": every entry of the card
    const char* value;
};

TEST(WaterQualityExample, WorkNoOutputReadsIsLeftOutWithoutChangingAnOutput) {
    const std::vector<Edit> nutrients_off = {
        {"CST ACTI", "PO4", "OFF"},  {"CST ACTI", "NH4", "OFF"},  {"CST ACTI", "NO3", "OFF"},
        {"CST ACTI", "DSI", "OFF"},  {"CST ACTI", "PSI", "OFF"},  {"CST ACTI", "FE", "OFF"},
        {"CST ACTI", "LDOM", "OFF"}, {"CST ACTI", "RDOM", "OFF"}, {"CST ACTI", "LPOM", "OFF"},
        {"CST ACTI", "RPOM", "OFF"}, {"CST ACTI", "DO", "OFF"},   {"CST ACTI", "TIC", "OFF"},
        {"CST ACTI", "ALK", "OFF"}};
    const std::vector<Edit> ph_unprinted = {
        {"CST DERI", "PH", "OFF"}, {"CST DERI", "CO2", "OFF"}, {"CST DERI", "HCO3", "OFF"}, {"CST DERI", "CO3", "OFF"}};
    const std::vector<Edit> epiphyton_unread = {{"TSR PLOT", "*", "OFF"}, {"EPI PRIN", "EPI1", "OFF"}};
    auto join = [](std::initializer_list<std::vector<Edit>> parts) {
        std::vector<Edit> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const struct {
        const char* name;
        std::vector<Edit> edits;
    } cases[] = {
        {"every constituent on", {}},
        {"algae and CBOD alone with the epiphyton read", join({nutrients_off, ph_unprinted})},
        // the pH needs its inorganic carbon and alkalinity (the model refuses it without them)
        {"pH printed with the other nutrients off",
         join({{nutrients_off.begin(), nutrients_off.end() - 2}, epiphyton_unread})},
        {"dissolved solids alone, nothing of the epiphyton read",
         join({{{"CST ACTI", "*", "OFF"}, {"CST ACTI", "TDS", "ON"}}, ph_unprinted, epiphyton_unread})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir lean, full;
        for (const fs::path& dir : {lean.path(), full.path()}) {
            testing_support::copy_dir(fs::path(TAVRIN_EXAMPLES) / "water_quality", dir);
            const fs::path con = dir / "y4_con.npt";
            set_entry(con, "TIME CON", "", "110.0", 2);
            set_entry(con, "FLUXES", "WB 1", "OFF");
            for (const Edit& e : c.edits) set_entry(con, e.card, e.label, e.value);
        }
        set_entry(full / "y4_con.npt", "RESTART", "", "ON");
        DerivedWatch watch;
        for (const fs::path& dir : {lean.path(), full.path()}) {
            rt::FixedClock clock;
            rt::Screen screen;
            ASSERT_EQ(y4::run_model(dir, clock, screen, dir == lean.path() ? &watch : nullptr), 0);
        }
        EXPECT_EQ(watch.mismatch, "");
        EXPECT_GT(watch.records, 0);
        EXPECT_GT(watch.steps, 10 * watch.records);
        int outputs = 0;
        for (const auto& e : fs::directory_iterator(lean.path())) {
            const std::string name = e.path().filename().string();
            if (name == "y4_con.npt") continue;
            SCOPED_TRACE(name);
            ++outputs;
            EXPECT_EQ(testing_support::read_file(e.path()), testing_support::read_file(full / name));
        }
        EXPECT_GT(outputs, 10);
    }
}

}  // namespace
