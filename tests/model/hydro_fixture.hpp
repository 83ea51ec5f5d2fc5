// A hydrodynamic fixture started in-process: its input set copied to a temporary directory (with
// any control-file edits), the model's start-up run on it, and the time loop run with an
// observer. Shared by the branch-boundary, momentum, eddy-viscosity and seiche tests.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "model/boundary/time_varying_data.hpp"
#include "model/driver/run.hpp"
#include "model/state/state.hpp"
#include "model/driver/time_loop.hpp"
#include "runtime/clock.hpp"
#include "runtime/screen/screen.hpp"
#include "support/test_support.hpp"

namespace hydro_fixture {

namespace fs = std::filesystem;

inline fs::path fixture(const std::string& name) { return fs::path(TAVRIN_FIXTURES) / name; }

// Replaces, in the control file of dir, the line that begins with `label` (its first 8
// columns, as written) at its n-th occurrence (1-based) by `line`.
inline void edit_control_line(const fs::path& dir, const std::string& label, const std::string& line, int n = 1) {
    auto lines = testing_support::read_lines(dir / "y4_con.npt");
    std::string out;
    int seen = 0;
    for (auto& l : lines) {
        if (l.rfind(label, 0) == 0 && ++seen == n) l = line;
        out += l + "\n";
    }
    testing_support::write_file(dir / "y4_con.npt", out);
}

// Replaces the n-th data line after the control-file card whose title begins with `card`.
// A control-file data line: the label in columns 1-8, then each field right-aligned in 8.
inline std::string card_line(const std::string& label, std::initializer_list<std::string> fields) {
    std::string l = label;
    l.resize(8, ' ');
    for (const auto& f : fields) l += std::string(f.size() < 8 ? 8 - f.size() : 0, ' ') + f;
    return l;
}

inline void set_card(const fs::path& dir, const std::string& card, const std::string& line, int n = 1) {
    auto lines = testing_support::read_lines(dir / "y4_con.npt");
    std::string out;
    int after = -1;
    for (auto& l : lines) {
        if (after < 0 && l.rfind(card, 0) == 0) after = 0;
        else if (after >= 0 && ++after == n) l = line;
        out += l + "\n";
    }
    testing_support::write_file(dir / "y4_con.npt", out);
}

// A fixture run: the state after the start-up, ready for the time loop.
class FixtureRun {
public:
    explicit FixtureRun(const std::string& name, const std::function<void(const fs::path&)>& edit = {}) {
        testing_support::copy_dir(fixture(name), dir_.path());
        if (edit) edit(dir_.path());
        s = std::make_unique<y4::State>(dir_.path());
        s->clock = &clock_;
        s->screen = &screen_;
        tvd_ = y4::start_up(*s);
    }

    void loop(y4::LoopObserver* observer = nullptr) { y4::TIME_LOOP(*s, tvd_, observer); }

    // Sets JW, KT, JB, IU and ID for branch jb of waterbody jw, as the time step does.
    void at_branch(int jw, int jb) {
        s->JW = jw;
        s->KT = s->KTWB(jw);
        s->JB = jb;
        s->IU = s->CUS(jb);
        s->ID = s->DS(jb);
    }

    const fs::path& dir() const { return dir_.path(); }

    std::unique_ptr<y4::State> s;

private:
    testing_support::TempDir dir_;
    rt::FixedClock clock_;
    rt::Screen screen_;
    y4::TIME_VARYING_DATA* tvd_ = nullptr;  // held by the state
};

// Observes every accepted step through a function.
class StepWatcher : public y4::LoopObserver {
public:
    explicit StepWatcher(std::function<void(const y4::State&)> f) : f_(std::move(f)) {}
    void step_ends(const y4::State& s) override { f_(s); }

private:
    std::function<void(const y4::State&)> f_;
};

}  // namespace hydro_fixture
