// Speed of the time step: the whole example run, and the time loop alone on the example widened
// to a few hundred segments. Each reports the run's time per step per active cell.
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTAVRIN_BENCH=ON
//   cmake --build build-bench --target time_step_bench && build-bench/bench/time_step_bench
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/boundary/time_varying_data.hpp"
#include "model/driver/run.hpp"
#include "model/driver/time_loop.hpp"
#include "model/state/state.hpp"
#include "runtime/clock.hpp"
#include "runtime/screen/screen.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kExample = fs::path(TAVRIN_EXAMPLES) / "reservoir";

// A fresh directory under the system's temporary directory, removed with its contents.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& tag) {
        static int serial = 0;
        path_ = fs::temp_directory_path() /
                ("tavrin-bench-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void copy_case(const fs::path& from, const fs::path& to) {
    for (const auto& e : fs::directory_iterator(from))
        if (e.is_regular_file()) fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing);
}

std::vector<std::string> read_lines(const fs::path& p) {
    std::ifstream in(p);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

void write_lines(const fs::path& p, const std::vector<std::string>& lines) {
    std::ofstream out(p);
    for (const auto& l : lines) out << l << '\n';
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

std::vector<std::string> tokens(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> t;
    for (std::string w; in >> w;) t.push_back(w);
    return t;
}

bool has_letter(const std::string& line) {
    for (char c : line)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return false;
}

std::string field8(const std::string& v) { return std::string(v.size() < 8 ? 8 - v.size() : 0, ' ') + v; }

// Lines of n-per-line 8-column fields, each line starting with lead.
std::vector<std::string> rows(const std::vector<std::string>& values, std::size_t per_line, const std::string& lead = "") {
    std::vector<std::string> out;
    for (std::size_t k = 0; k < values.size(); k += per_line) {
        std::string l = lead;
        for (std::size_t j = k; j < values.size() && j < k + per_line; ++j) l += field8(values[j]);
        out.push_back(l);
    }
    return out;
}

// The control card named card: its data line gets value in 8-column field number field (0 is the
// label field).
void set_field(std::vector<std::string>& con, const std::string& card, int field, const std::string& value) {
    for (std::size_t n = 0; n + 1 < con.size(); ++n) {
        if (con[n].rfind(card, 0) != 0) continue;
        std::string& data = con[n + 1];
        const std::size_t at = static_cast<std::size_t>(field) * 8;
        if (data.size() < at + 8) data.resize(at + 8, ' ');
        data.replace(at, 8, field8(value));
        return;
    }
    throw std::runtime_error("control card " + card + " not found");
}

// The list card named card: its data lines (up to the next blank line) replaced by values, nine
// to a line after the label field.
void set_list(std::vector<std::string>& con, const std::string& card, const std::vector<std::string>& values) {
    for (std::size_t n = 0; n + 1 < con.size(); ++n) {
        if (con[n].rfind(card, 0) != 0) continue;
        std::size_t end = n + 1;
        while (end < con.size() && con[end].find_first_not_of(' ') != std::string::npos) ++end;
        con.erase(con.begin() + static_cast<std::ptrdiff_t>(n + 1), con.begin() + static_cast<std::ptrdiff_t>(end));
        const auto r = rows(values, 9, std::string(8, ' '));
        con.insert(con.begin() + static_cast<std::ptrdiff_t>(n + 1), r.begin(), r.end());
        return;
    }
    throw std::runtime_error("control card " + card + " not found");
}

// The values of list card named card.
std::vector<std::string> list_values(const std::vector<std::string>& con, const std::string& card) {
    for (std::size_t n = 0; n + 1 < con.size(); ++n) {
        if (con[n].rfind(card, 0) != 0) continue;
        std::vector<std::string> v;
        for (std::size_t k = n + 1; k < con.size() && con[k].find_first_not_of(' ') != std::string::npos; ++k)
            for (auto& t : tokens(con[k])) v.push_back(t);
        return v;
    }
    throw std::runtime_error("control card " + card + " not found");
}

// The example reservoir with its active segments stretched to `active` segments: each new
// segment takes the bathymetry, shade and sheltering of the example segment at the same relative
// place along the branch. The outputs are switched off, so the loop times the step itself.
void write_wide_case(const fs::path& dir, int active) {
    copy_case(kExample, dir);
    const int old_imx = 20, old_active = old_imx - 2, imx = active + 2;
    auto source = [&](int i) {  // the example segment that segment i copies
        if (i == 1) return 1;
        if (i == imx) return old_imx;
        return 2 + (i - 2) * old_active / active;
    };

    // Bathymetry: blocks of a title line, a blank line and the values; the per-segment blocks
    // hold old_imx values, the layer heights KMX, the widths one block per segment.
    const auto bth = read_lines(kExample / "bth.npt");
    struct Block {
        std::string title;
        std::vector<std::string> values;
    };
    std::vector<Block> blocks;
    for (std::size_t n = 1; n < bth.size(); ++n) {
        if (has_letter(bth[n])) {
            blocks.push_back({bth[n], {}});
            continue;
        }
        if (blocks.empty()) continue;
        for (auto& t : tokens(bth[n])) blocks.back().values.push_back(t);
    }
    if (blocks.size() != 5 + static_cast<std::size_t>(old_imx)) throw std::runtime_error("unexpected bth.npt layout");
    std::vector<std::string> out{bth[0]};
    auto put = [&](const std::string& title, const std::vector<std::string>& v) {
        out.push_back(title);
        out.push_back("");
        for (auto& r : rows(v, 10)) out.push_back(r);
    };
    for (int b = 0; b < 4; ++b) {
        std::vector<std::string> v;
        for (int i = 1; i <= imx; ++i) v.push_back(blocks[b].values.at(source(i) - 1));
        put(blocks[b].title, v);
    }
    put(blocks[4].title, blocks[4].values);
    for (int i = 1; i <= imx; ++i)
        put("Widths B of segment " + std::to_string(i) + ", m (layers 1 to 20)", blocks[4 + source(i)].values);
    write_lines(dir / "bth.npt", out);

    // Shade: three header lines, then one line per segment.
    const auto shd = read_lines(kExample / "shd.npt");
    out.assign(shd.begin(), shd.begin() + 3);
    for (int i = 1; i <= imx; ++i) out.push_back(field8(std::to_string(i)) + shd.at(2 + source(i)).substr(8));
    write_lines(dir / "shd.npt", out);

    // Wind sheltering: three header lines, then records of a date and old_imx values wrapped
    // ten fields to the first line and nine to the next.
    const auto wsc = read_lines(kExample / "wsc.npt");
    out.assign(wsc.begin(), wsc.begin() + 3);
    std::vector<std::vector<std::string>> records;
    for (std::size_t n = 3; n < wsc.size(); ++n) {
        if (wsc[n].find_first_not_of(' ') == std::string::npos) continue;
        if (wsc[n].substr(0, 8).find_first_not_of(' ') != std::string::npos) records.emplace_back();
        for (auto& t : tokens(wsc[n])) records.back().push_back(t);
    }
    for (const auto& r : records) {
        std::vector<std::string> v;
        for (int i = 1; i <= imx; ++i) v.push_back(r.at(static_cast<std::size_t>(source(i))));
        std::string first = field8(r.at(0));
        for (int k = 0; k < 9 && k < imx; ++k) first += field8(v[static_cast<std::size_t>(k)]);
        out.push_back(first);
        if (imx > 9) {
            std::vector<std::string> rest(v.begin() + 9, v.end());
            for (auto& l : rows(rest, 9, std::string(8, ' '))) out.push_back(l);
        }
    }
    write_lines(dir / "wsc.npt", out);

    auto con = read_lines(kExample / "y4_con.npt");
    set_field(con, "GRID", 3, std::to_string(imx));
    set_field(con, "BRANCH G", 2, std::to_string(imx - 1));
    const auto sod = list_values(con, "S DEMAND");
    std::vector<std::string> wide_sod;
    for (int i = 1; i <= imx; ++i) wide_sod.push_back(sod.at(static_cast<std::size_t>(source(i) - 1)));
    set_list(con, "S DEMAND", wide_sod);
    set_field(con, "SNP PRIN", 1, "OFF");
    set_field(con, "SPR PLOT", 1, "OFF");
    set_field(con, "TSR PLOT", 1, "OFF");
    write_lines(dir / "y4_con.npt", con);
}

// Active cells of the grid as it stands: the segments of every branch, layers KT to KB.
long active_cells(const y4::State& s) {
    long n = 0;
    for (int jw = 1; jw <= s.NWB; ++jw)
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
            for (int i = s.CUS(jb); i <= s.DS(jb); ++i) n += std::max(0, s.KB(i) - s.KTWB(jw) + 1);
    return n;
}

// Counts the accepted steps and keeps the active cells seen at the first one.
class StepCounter : public y4::LoopObserver {
public:
    void step_ends(const y4::State& s) override {
        if (steps == 0) cells = active_cells(s);
        ++steps;
    }
    long steps = 0;
    long cells = 0;
};

// ns: the time of every iteration; steps: their steps; run_steps: the steps of one run.
void report(benchmark::State& state, double ns, long steps, long run_steps, long cells) {
    state.counters["steps"] = static_cast<double>(run_steps);
    state.counters["cells"] = static_cast<double>(cells);
    state.counters["ns_per_step_cell"] = steps > 0 && cells > 0 ? ns / (static_cast<double>(steps) * cells) : 0.0;
}

// The whole example run: start-up, time loop with its outputs, normal end.
void BM_ExampleRun(benchmark::State& state) {
    const rt::FixedClock clock;
    double ns = 0.0;
    long steps = 0, run_steps = 0, cells = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ScratchDir dir("example");
        copy_case(kExample, dir.path());
        rt::Screen screen;
        StepCounter counter;
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        if (y4::run_model(dir.path(), clock, screen, &counter) != 0) state.SkipWithError("the run failed");
        ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
        steps += counter.steps;
        run_steps = counter.steps;
        cells = counter.cells;
    }
    report(state, ns, steps, run_steps, cells);
}
BENCHMARK(BM_ExampleRun)->Unit(benchmark::kMillisecond);

// The time loop alone on the widened example (outputs off); start-up and end untimed.
void BM_WideGridTimeLoop(benchmark::State& state) {
    const int active = static_cast<int>(state.range(0));
    ScratchDir dir("wide");
    write_wide_case(dir.path(), active);
    const rt::FixedClock clock;
    double ns = 0.0;
    long steps = 0, run_steps = 0, cells = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rt::Screen screen;
        y4::State s(dir.path());
        s.clock = &clock;
        s.screen = &screen;
        auto tvd = y4::start_up(s);
        StepCounter counter;
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        y4::TIME_LOOP(s, tvd, &counter);
        ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        y4::normal_end(s);
        steps += counter.steps;
        run_steps = counter.steps;
        cells = counter.cells;
        state.ResumeTiming();
    }
    report(state, ns, steps, run_steps, cells);
}
BENCHMARK(BM_WideGridTimeLoop)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
