// The system's mass budget: for a constituent, the mass held in the water of every branch plus
// the sediment against what entered and left the system as a whole. Each branch's own balance
// (the snapshot's mass-balance lines) closes by construction, whatever a structure delivers to
// another branch or a settling term delivers to the cell below; these whole runs add the
// branches and the layers up and count only what crosses the system's edge, so mass lost or
// made between branches or between cells shows. Each case closes to 1e-6 of the mass in the
// system per simulated day.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "model/driver/time_loop.hpp"
#include "model/quality/flux_planes.hpp"
#include "model/state/state.hpp"
#include "hydro_fixture.hpp"
#include "support/test_support.hpp"

namespace {

namespace fs = std::filesystem;
using hydro_fixture::FixtureRun;

using hydro_fixture::card_line;

// Switches the constituent computation on with the constituents named active.
void constituents_on(const fs::path& dir, std::initializer_list<std::string> active) {
    hydro_fixture::set_card(dir, "CST COMP", card_line("", {"ON", "OFF", "1"}));
    auto lines = testing_support::read_lines(dir / "y4_con.npt");
    std::string out;
    bool in = false;
    for (auto& l : lines) {
        if (l.rfind("CST ACTI", 0) == 0) in = true;
        else if (in && l.empty()) in = false;
        else if (in) {
            const std::string name = l.substr(0, l.find(' '));
            bool on = false;
            for (const auto& a : active) on = on || a == name;
            l = card_line(name, {on ? "ON" : "OFF"});
        }
        out += l + "\n";
    }
    testing_support::write_file(dir / "y4_con.npt", out);
}

// A bathymetry of imx segments of 500 m: the surface at `surface`, layer heights h (top
// first) and the widths of every segment b (layer 1 first, 0 below the bed).
void write_bathymetry(const fs::path& dir, int imx, float surface, const std::vector<float>& h,
                      const std::vector<float>& b) {
    std::ostringstream o;
    auto block = [&](const std::string& title, const std::vector<float>& v) {
        o << title << "\n\n";
        for (std::size_t j = 0; j < v.size(); ++j) {
            char f[16];
            std::snprintf(f, sizeof f, "%8.3f", static_cast<double>(v[j]));
            o << f << ((j % 10 == 9 || j + 1 == v.size()) ? "\n" : "");
        }
    };
    o << "Generated branch: segments of 500 m\n";
    block("Segment lengths DLX, m", std::vector<float>(imx, 500.0f));
    block("Initial water surface elevations ELWS, m", std::vector<float>(imx, surface));
    block("Segment orientations PHI0, radians", std::vector<float>(imx, 1.571f));
    block("Friction FRIC (Chezy)", std::vector<float>(imx, 70.0f));
    block("Layer heights H, m", h);
    for (int i = 1; i <= imx; ++i) block("Widths B of segment " + std::to_string(i), b);
    testing_support::write_file(dir / "bth.npt", o.str());
}

// Volume of cell (k,i): the surface cell's from its cross-section now.
double volume(const y4::State& s, int k, int i, int kt) {
    return static_cast<double>(s.DLX(i)) * (k == kt ? s.BHKT(i) : s.BH(k, i));
}

// Follows one constituent: the mass in the system at the start, at every step, and what the
// case says left it through its edge (`exits`, called at the end of each step with the
// concentrations the step's kinetics read and its length).
class Budget : public y4::LoopObserver {
public:
    using Exits = std::function<double(const y4::State&, const std::vector<float>& old_conc, double dlt)>;
    Budget(int jc, bool sediment, Exits exits) : jc_(jc), sediment_(sediment), exits_(std::move(exits)) {}

    void pass_begins(const y4::State& s) override {
        if (start < 0.0) start = mass(s);
        dlt_ = s.DLT;
        old_.assign(static_cast<std::size_t>((s.KMX + 1) * (s.IMX + 1)), 0.0f);
        for (int i = 1; i <= s.IMX; ++i)
            for (int k = 1; k <= s.KMX; ++k) old_[static_cast<std::size_t>(k * (s.IMX + 1) + i)] = conc(s, k, i);
    }
    void step_ends(const y4::State& s) override {
        left += exits_ ? exits_(s, old_, dlt_) : 0.0;
        const double m = mass(s);
        worst = std::max(worst, std::fabs(m + left - start));
        days = s.JDAY - s.TMSTRT;
    }

    double start = -1.0, left = 0.0, worst = 0.0, days = 0.0;

private:
    float conc(const y4::State& s, int k, int i) const { return sediment_ ? s.SED(k, i) : s.CONC_KIN(k, i, jc_); }
    double mass(const y4::State& s) const {
        double m = 0.0;
        for (int jw = 1; jw <= s.NWB; ++jw) {
            const int kt = s.KTWB(jw);
            for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
                for (int i = s.CUS(jb); i <= s.DS(jb); ++i)
                    for (int k = kt; k <= s.KB(i); ++k)
                        m += volume(s, k, i, kt) * (sediment_ ? s.SED(k, i) : s.C2(k, i, jc_));
        }
        return m;
    }
    int jc_;
    bool sediment_;
    Exits exits_;
    double dlt_ = 0.0;
    std::vector<float> old_;
};

struct Case {
    const char* name;
    const char* fixture;
    std::function<void(const fs::path&)> edit;
    std::function<void(y4::State&)> set;  // after the start-up
    std::function<int(const y4::State&)> constituent;
    bool sediment;
    Budget::Exits exits;
    std::function<void(const y4::State&, const Budget&)> moved;  // the case's process did act
};

// Sets constituent jc of every cell of every branch to c(k,i), old, new and kinetic copies.
void set_conc(y4::State& s, int jc, const std::function<float(int, int)>& c) {
    for (int i = 1; i <= s.IMX; ++i)
        for (int k = 1; k <= s.KMX; ++k) s.C1(k, i, jc) = s.C2(k, i, jc) = s.CONC_KIN(k, i, jc) = c(k, i);
}

// Two basins side by side: branch 1 (segments 2-6, surface 109.8 m) releases at its last
// segment through a pump drawing from the deep layers, a pipe and a surface spillway, all in line,
// each delivered as a tributary into branch 2 (segments 9-13, surface 109.2 m). A dissolved
// tracer (TDS) is layered in branch 1: what each structure takes is not the release's mean.
void linked_basins(const fs::path& dir) {
    constituents_on(dir, {"TDS"});
    hydro_fixture::set_card(dir, "TIME CON", card_line("", {"100.0", "100.5", "2001"}));
    hydro_fixture::set_card(dir, "IN/OUTFL", card_line("", {"0", "0", "0", "0", "0", "1", "1", "1"}));
    const std::string place = card_line("", {"DENSITY", "0.0", "0.0", "2", "11"});
    hydro_fixture::set_card(dir, "SPILLWAY", card_line("SP1", {"6", "11", "109.5", "5.0", "1.5", "0.0", "1.5", "DOWN"}));
    for (const char* card : {"SPILL UP", "SPILL DO"}) hydro_fixture::set_card(dir, card, place);
    hydro_fixture::set_card(dir, "SPILL GA", card_line("", {"OFF", "1", "1.0", "100.0", "0.0"}));
    hydro_fixture::set_card(dir, "PIPES",
                            card_line("PI1", {"6", "12", "104.0", "104.0", "0.5", "50.0", "0.015", "0.1", "DOWN"}));
    for (const char* card : {"PIPE UP", "PIPE DOW"}) hydro_fixture::set_card(dir, card, place);
    hydro_fixture::set_card(
        dir, "PUMPS 1", card_line("PU1", {"6", "10", "101.5", "0.0", "999.0", "100.5", "100.2", "0.4", "DOWN"}));
    hydro_fixture::set_card(dir, "PUMPS 2", card_line("PU1", {"DENSITY", "0.0", "0.0", "2", "11"}));
}

// One basin (segments 2-11) of still water; the bathymetry and the kinetics are the case's.
void still_basin(const fs::path& dir, float surface, const std::vector<float>& h, const std::vector<float>& b,
                 std::initializer_list<std::string> active) {
    constituents_on(dir, active);
    write_bathymetry(dir, 12, surface, h, b);
    hydro_fixture::set_card(dir, "DLT MAX", card_line("", {"3600.0"}));
}

// Phosphate sorbed on settling solids: the surface cell is more than 1.4 m thick over layers of 1 m. What
// leaves the system is what the bottom cells pass to the bed.
double sorbed_to_bed(const y4::State& s, const std::vector<float>& old, double dlt) {
    double m = 0.0;
    const int kt = s.KTWB(1);
    for (int i = s.CUS(1); i <= s.DS(1); ++i) {
        const int kb = s.KB(i);
        const float po4 = old[static_cast<std::size_t>(kb * (s.IMX + 1) + i)];
        m += dlt * s.KIN_FLUX(kb, i, y4::flux::TISS_SETTLING_OUT) * po4 * volume(s, kb, i, kt);
    }
    return m;
}

const std::vector<float> kThickTop = {2.0f, 2.0f, 2.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
const std::vector<float> kMetres(12, 1.0f);

std::vector<float> narrowing() {
    std::vector<float> b;
    for (int k = 1; k <= 11; ++k) b.push_back(30.0f - 2.0f * static_cast<float>(k));
    b.push_back(0.0f);
    return b;
}

std::vector<float> straight(float w) {
    std::vector<float> b(11, w);
    b.push_back(0.0f);
    return b;
}

const Case kCases[] = {
    {"TracerThroughAPumpAPipeAndASpillwayIntoAnotherBranch", "two_basins", linked_basins,
     [](y4::State& s) {
         // Fresh above, salt below in the releasing basin; none in the receiving one.
         set_conc(s, 1, [&](int k, int i) { return i <= 7 ? 2.0f * static_cast<float>(k * k) : 0.0f; });
     },
     [](const y4::State&) { return 1; }, false, nullptr,
     [](const y4::State& s, const Budget&) {
         // All three structures delivered in the last step, and the tracer reached branch 2.
         ASSERT_EQ(s.JTT, s.NTR + 3);
         for (int jt = s.NTR + 1; jt <= s.JTT; ++jt) EXPECT_GT(s.QTR(jt), 0.0f) << jt;
         double m2 = 0.0;
         for (int i = s.CUS(2); i <= s.DS(2); ++i)
             for (int k = s.KTWB(1); k <= s.KB(i); ++k) m2 += volume(s, k, i, s.KTWB(1)) * s.C2(k, i, 1);
         EXPECT_GT(m2, 1.0E4);
     }},
    {"SorbedPhosphateSettlingFromAThickSurfaceCell", "decay_basin",
     [](const fs::path& d) { still_basin(d, 109.5f, kThickTop, straight(20.0f), {"ISS1", "PO4"}); },
     [](y4::State& s) {
         ASSERT_EQ(s.H(s.KTWB(1) + 1, 1), 1.0f);
         ASSERT_GT(s.HKT(5), 1.4f);
         s.PARTP(1) = 0.5f;
         s.PO4R(1) = 0.0f;
         s.FES(1) = 0.0f;
         s.O2LIM = 0.0f;  // aerobic everywhere without an oxygen constituent
         s.SSS(1) = 2.0f / 86400.0f;
         set_conc(s, s.NSSS, [](int, int) { return 8.0f; });
         set_conc(s, s.NPO4, [](int k, int) { return 0.1f + 0.01f * static_cast<float>(k); });
     },
     [](const y4::State& s) { return s.NPO4; }, false, sorbed_to_bed,
     [](const y4::State&, const Budget& b) { EXPECT_GT(b.left, 0.1 * b.start); }},
    {"SedimentSlidingDownABedThatNarrows", "decay_basin",
     [](const fs::path& d) {
         still_basin(d, 109.5f, kMetres, narrowing(), {"GEN1"});
         hydro_fixture::set_card(d, "SEDIMENT", card_line("WB 1", {"ON", "OFF", "5.0", "0.0", "1.0", "1.0"}));
     },
     [](y4::State& s) {
         s.SEDDK(1) = 0.0f;
         s.POMS(1) = 0.5f / 86400.0f;
         for (int i = 1; i <= s.IMX; ++i)
             for (int k = 1; k <= s.KMX; ++k) s.SED(k, i) = 1.0f + static_cast<float>(k);
     },
     [](const y4::State&) { return 0; }, true, nullptr,
     [](const y4::State& s, const Budget&) {
         // The bottom cell gained from the slide (it started with 1 + KB g/m^3).
         EXPECT_GT(s.SED(s.KB(5), 5), 1.5f + static_cast<float>(s.KB(5)));
     }},
};

class SystemBudget : public ::testing::TestWithParam<Case> {};

TEST_P(SystemBudget, ClosesToOnePartInAMillionPerDay) {
    const Case& c = GetParam();
    FixtureRun run(c.fixture, c.edit);
    y4::State& s = *run.s;
    c.set(s);
    if (HasFatalFailure()) return;
    Budget budget(c.constituent(s), c.sediment, c.exits);
    run.loop(&budget);
    ASSERT_GT(budget.start, 0.0);
    ASSERT_GT(budget.days, 0.0);
    c.moved(s, budget);
    EXPECT_LE(budget.worst, 1.0E-6 * budget.start * budget.days)
        << "start " << budget.start << " left " << budget.left << " over " << budget.days << " days";
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemBudget, ::testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
