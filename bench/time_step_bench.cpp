// Speed of the time step.
//
// BM_Step runs cases of our own, written here: a closed basin driven by a steady wind and a
// flow-through reservoir (inflow at its head, an outlet at its dam), both with surface heat
// exchange on, at 400 segments x 60 layers (and two more grid sizes), and the reservoir's grid
// with constituents: four transported ones, the water-quality example's 18 with all their
// kinetics, and those 18 switched off (constituents on, none active). Each iteration is one
// accepted time step (rejected passes included), timed stage by stage; it reports ns per active
// cell and step for the whole step and for every stage. In the same process, on the same cells,
// it runs the bound (bound_kernel below: the arrays a step reads and writes streamed once, and
// its tridiagonal systems solved batched across columns) and reports step / bound as `ratio`.
// BM_ExampleRun times the whole example run with its outputs.
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTAVRIN_BENCH=ON
//   cmake --build build-bench --target time_step_bench && build-bench/bench/time_step_bench
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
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
#include "model/driver/finite_check.hpp"
#include "model/driver/time_loop.hpp"
#include "model/heat/heat_step.hpp"
#include "model/hydro/balances.hpp"
#include "model/hydro/branch_boundaries.hpp"
#include "model/hydro/eddy_viscosity.hpp"
#include "model/hydro/layer_changes.hpp"
#include "model/hydro/momentum.hpp"
#include "model/hydro/surface_budget.hpp"
#include "model/hydro/velocities.hpp"
#include "model/hydro/water_surface.hpp"
#include "model/output/output_schedule.hpp"
#include "model/quality/constituent_step.hpp"
#include "model/quality/derived_quantities.hpp"
#include "model/quality/flux_accumulation.hpp"
#include "model/transport/transport.hpp"
#include "model/state/branch_walk.hpp"
#include "model/structures/structure_transfers.hpp"
#include "model/state/state.hpp"
#include "runtime/clock.hpp"
#include "runtime/screen/screen.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kExample = fs::path(TAVRIN_EXAMPLES) / "reservoir";
const fs::path kConstituents = fs::path(TAVRIN_EXAMPLES) / "constituents";
const fs::path kWaterQuality = fs::path(TAVRIN_EXAMPLES) / "water_quality";
const fs::path kWindBasin = fs::path(TAVRIN_FIXTURES) / "wind_basin";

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


std::string f8(double v, int decimals = 3) {
    char b[32];
    std::snprintf(b, sizeof b, "%8.*f", decimals, v);
    return b;
}

// The cases of the benchmark.
enum class Case { WindBasin, Reservoir, ReservoirConstituents, WaterQuality, WaterQualityIdle };
const char* case_name(Case c) {
    switch (c) {
    case Case::WindBasin: return "wind_basin";
    case Case::Reservoir: return "reservoir";
    case Case::ReservoirConstituents: return "reservoir+4c";
    case Case::WaterQuality: return "water_quality";
    case Case::WaterQualityIdle: return "wq_none_active";
    }
    return "";
}
fs::path case_base(Case c) {
    switch (c) {
    case Case::WindBasin: return kWindBasin;
    case Case::Reservoir: return kExample;
    case Case::ReservoirConstituents: return kConstituents;
    default: return kWaterQuality;
    }
}

// Every constituent of the CST ACTI card switched off (the constituents themselves stay on), and
// the pH of CST DERI with them: the model refuses a pH without its inorganic carbon and alkalinity.
void switch_off_constituents(std::vector<std::string>& con) {
    auto rows_of = [&](const char* card, auto&& edit) {
        for (std::size_t n = 0; n + 1 < con.size(); ++n) {
            if (con[n].rfind(card, 0) != 0) continue;
            for (std::size_t k = n + 1; k < con.size() && con[k].find_first_not_of(' ') != std::string::npos; ++k) {
                if (con[k].size() < 16) con[k].resize(16, ' ');
                edit(con[k]);
            }
            return;
        }
        throw std::runtime_error(std::string("control card ") + card + " not found");
    };
    rows_of("CST ACTI", [](std::string& row) { row.replace(8, 8, field8("OFF")); });
    rows_of("CST DERI", [](std::string& row) {
        if (row.rfind("PH ", 0) == 0) row.replace(8, 8, field8("OFF"));
    });
}

// Writes the case with `segments` active segments (2 .. segments+1; 1 and segments+2 are the
// boundary columns) and `layers` layers of 1 m holding water over a bed at 100 m:
// - WindBasin: the wind_basin fixture's control file, closed, rectangular (segments of 500 m,
//   20 m wide), heat exchange on, a steady wind of 8 m/s along the basin over a clear sky.
// - Reservoir: the example reservoir's control file (inflow, outlet at the dam, heat exchange
//   and its meteorology), segments of 1000 m, widths narrowing with depth, the head of the
//   reservoir (its first tenth) half as deep.
// - ReservoirConstituents: the reservoir with the constituents example's control file and
//   inflow concentrations (dissolved solids, a tracer, a decaying constituent, settling solids).
// - WaterQuality: the reservoir's grid with the water-quality example's control file and inputs:
//   all 18 constituents active with every kinetic group, epiphyton, the sediment and pH.
// - WaterQualityIdle: the same with the constituents on and every one of them switched off.
// Every case runs for days; every output is off.
void write_case(const fs::path& dir, Case c, int segments, int layers) {
    const fs::path base = case_base(c);
    copy_case(base, dir);
    const int imx = segments + 2, kmx = layers + 2;
    const double dlx = c == Case::WindBasin ? 500.0 : 1000.0;
    const double surface = 100.0 + layers - 0.5;  // the surface half-way down layer 2

    std::vector<std::string> out{"Benchmark bathymetry: one branch, " + std::to_string(segments) + " active segments, " +
                                 std::to_string(layers) + " layers of 1 m"};
    auto block = [&](const std::string& title, const std::vector<double>& v) {
        out.push_back(title);
        out.push_back("");
        std::vector<std::string> t;
        for (double x : v) t.push_back(f8(x));
        for (auto& r : rows(t, 10)) out.push_back(r);
    };
    block("Segment lengths DLX, m", std::vector<double>(imx, dlx));
    block("Initial water surface elevations ELWS, m", std::vector<double>(imx, surface));
    block("Segment orientations PHI0, radians", std::vector<double>(imx, 1.571));
    block("Friction FRIC (Chezy)", std::vector<double>(imx, 70.0));
    block("Layer heights H, m", std::vector<double>(kmx, 1.0));
    for (int i = 1; i <= imx; ++i) {
        std::vector<double> b(kmx, 0.0);
        // Layers 1 .. kmx-1 carry widths (layer 1 above the surface); the deepest water layer of
        // the segment is the last with a width.
        int deepest = kmx - 1;
        if (c != Case::WindBasin && i - 1 <= segments / 10) deepest = 1 + layers / 2;
        for (int k = 1; k <= deepest; ++k)
            b[static_cast<std::size_t>(k - 1)] =
                c == Case::WindBasin ? 20.0 : 40.0 + 160.0 * static_cast<double>(kmx - k) / kmx;
        block("Widths B of segment " + std::to_string(i) + ", m (layers 1 to " + std::to_string(kmx) + ")", b);
    }
    write_lines(dir / "bth.npt", out);

    out = {"Shade of every segment", "", "     SEG  SHADEI"};
    for (int i = 1; i <= imx; ++i) out.push_back(field8(std::to_string(i)) + f8(1.0));
    write_lines(dir / "shd.npt", out);

    out = {"Wind sheltering of every segment", "", "    JDAY     WSC"};
    for (double day : {100.0, 400.0}) {
        std::vector<std::string> v{f8(day)};
        for (int i = 1; i <= imx; ++i) v.push_back(f8(1.0));
        std::string first;
        for (std::size_t k = 0; k < 10 && k < v.size(); ++k) first += v[k];
        out.push_back(first);
        if (v.size() > 10) {
            std::vector<std::string> rest(v.begin() + 10, v.end());
            for (std::size_t k = 0; k < rest.size(); k += 9) {
                std::string l(8, ' ');
                for (std::size_t j = k; j < rest.size() && j < k + 9; ++j) l += rest[j];
                out.push_back(l);
            }
        }
    }
    write_lines(dir / "wsc.npt", out);

    if (c == Case::WindBasin)
        write_lines(dir / "met.npt", {"Meteorology of the benchmark basin", "", "    JDAY    TAIR    TDEW    WIND     PHI   CLOUD",
                                      f8(100.0) + f8(15.0) + f8(8.0) + f8(8.0) + f8(1.571) + f8(0.0),
                                      f8(400.0) + f8(15.0) + f8(8.0) + f8(8.0) + f8(1.571) + f8(0.0)});

    // The reservoir's series run on past the end of the example: their last record again at day 400.
    if (c != Case::WindBasin)
        for (const char* name : {"met.npt", "qin.npt", "tin.npt", "qot.npt", "cin.npt"}) {
            if (!fs::exists(dir / name)) continue;
            auto series = read_lines(dir / name);
            while (!series.empty() && series.back().find_first_not_of(' ') == std::string::npos) series.pop_back();
            series.push_back(f8(400.0) + series.back().substr(8));
            write_lines(dir / name, series);
        }

    auto con = read_lines(base / "y4_con.npt");
    set_field(con, "GRID", 3, std::to_string(imx));
    set_field(con, "GRID", 4, std::to_string(kmx));
    set_field(con, "BRANCH G", 2, std::to_string(imx - 1));
    set_field(con, "TIME CON", 2, "300.0");
    const auto sod = list_values(con, "S DEMAND");
    set_list(con, "S DEMAND", std::vector<std::string>(static_cast<std::size_t>(imx), sod.at(0)));
    if (c == Case::WindBasin) {
        set_field(con, "DEAD SEA", 4, "ON");  // heat exchange on
    } else {
        set_field(con, "STR BOT", 1, std::to_string(kmx - 1));
        set_field(con, "SNP PRIN", 1, "OFF");
        set_field(con, "SPR PLOT", 1, "OFF");
        set_field(con, "TSR PLOT", 1, "OFF");
        set_field(con, "FLUXES", 1, "OFF");
    }
    if (c == Case::WaterQualityIdle) switch_off_constituents(con);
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

// ---- the step, stage by stage ----

// The stages of one step, in the order of the time loop (driver/time_loop.cpp TIME_LOOP, whose
// sequence timed_step repeats with a clock around each call).
enum Stage {
    HEAD, STRUCTURES_BUDGET, BOUNDARIES, MOMENTUM, EDDY_VISCOSITY, WATER_SURFACE_, VELOCITIES_, STEP_LIMIT,
    DEPTHS, HEAT_SOURCES, H_MULTIPLIERS, V_MULTIPLIERS, H_TRANSPORT, V_TRANSPORT, T_SOLVE, C_SOURCES,
    C_TRANSPORT, LAYERS_BALANCES, END_OF_STEP, STAGES
};
const char* const kStageNames[STAGES] = {
    "head", "structures+budget", "boundaries", "momentum", "eddy_viscosity", "water_surface", "velocities",
    "step_limit", "depths", "heat_sources", "h_multipliers", "v_multipliers", "h_transport", "v_transport",
    "t_solve", "c_sources", "c_transport", "layers+balances", "end_of_step"};

using Clock = std::chrono::steady_clock;

class StageTimes {
public:
    template <class F>
    void time(Stage st, F&& f) {
        const auto t0 = Clock::now();
        f();
        ns[st] += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    }
    std::array<double, STAGES> ns{};
};

// One accepted step of the time loop, each stage timed. Returns false at the end of the run.
bool timed_step(y4::State& s, y4::TIME_VARYING_DATA* tvd, StageTimes& t) {
    using namespace y4;
    if (s.END_RUN) return false;
    t.time(HEAD, [&] { loop_head(s, tvd); });
    do {
        t.time(HEAD, [&] { clear_pass_arrays(s); });
        t.time(STRUCTURES_BUDGET, [&] {
            structure_transfers(s);
            surface_budget(s);
        });
        walk_branches(s, [&](int) {
            t.time(BOUNDARIES, [&] { BRANCH_BOUNDARIES(s); });
            t.time(MOMENTUM, [&] { WIND_AND_JUNCTION_TERMS(s); });
            t.time(EDDY_VISCOSITY, [&] { VERTICAL_EDDY_VISCOSITY(s); });
            t.time(MOMENTUM, [&] { MOMENTUM_TERMS(s); });
        });
        walk_branches(s, [&](int) {
            t.time(WATER_SURFACE_, [&] { WATER_SURFACE(s); });
            t.time(VELOCITIES_, [&] { VELOCITIES(s); });
        });
    } while ([&] {
        bool accepted = false;
        t.time(STEP_LIMIT, [&] { accepted = time_step_limit(s); });
        return !accepted;
    }());
    t.time(DEPTHS, [&] { accepted_depths(s); });
    t.time(HEAT_SOURCES, [&] { heat_sources(s); });
    // temperature_transport, stage by stage
    walk_branches(s, [&](int) {
        s.TR_OLD = s.T1;
        t.time(H_MULTIPLIERS, [&] { HORIZONTAL_MULTIPLIERS(s); });
        t.time(V_MULTIPLIERS, [&] { VERTICAL_MULTIPLIERS(s); });
        s.TR_NEW = s.T2.view();
        s.TR_SRC = s.TSRCE.view();
        s.TR_KIN = s.CSRCE.plane(1);
        t.time(H_TRANSPORT, [&] { HORIZONTAL_TRANSPORT(s); });
        t.time(V_TRANSPORT, [&] { VERTICAL_TRANSPORT(s); });
        t.time(T_SOLVE, [&] { TRIDIAGONAL_SOLVE(s); });
    });
    // constituent_step, with the transport apart from the rest
    if (s.CONSTITUENTS) {
        t.time(C_SOURCES, [&] {
            constituent_sources(s);
            for (int jw = 1; jw <= s.NWB; ++jw) {
                s.JW = jw;
                if (s.FLUX_CALC(jw)) FLUX_ACCUMULATION(s);
            }
        });
        t.time(C_TRANSPORT, [&] { constituent_transport(s); });
        t.time(C_SOURCES, [&] {
            constituent_derived_quantities(s);
        });
    }
    t.time(LAYERS_BALANCES, [&] {
        surface_layer_changes(s);
        BALANCES(s);
        end_of_step_update(s);
    });
    t.time(END_OF_STEP, [&] {
        end_of_step(s);
        check_values_finite(s);
        step_outputs(s);
    });
    return true;
}

// A run of a case held in memory: its directory, state and inputs.
struct LiveCase {
    LiveCase(Case c, int segments, int layers) : dir(case_name(c)) {
        write_case(dir.path(), c, segments, layers);
        s = std::make_unique<y4::State>(dir.path());
        s->clock = &clock;
        s->screen = &screen;
        tvd = y4::start_up(*s);
    }
    ScratchDir dir;
    rt::FixedClock clock;
    rt::Screen screen;
    std::unique_ptr<y4::State> s;
    y4::TIME_VARYING_DATA* tvd = nullptr;
};

// The staged step must be the time loop's step: a run of n steps each way ends in the same bits.
bool staged_step_is_the_loop(Case c, int segments, int layers, int n) {
    LiveCase a(c, segments, layers), b(c, segments, layers);
    StageTimes t;
    for (int k = 0; k < n; ++k) timed_step(*a.s, a.tvd, t);
    struct Stop : y4::LoopObserver {
        explicit Stop(int n) : left(n) {}
        void step_ends(const y4::State& s) override {
            if (--left == 0) const_cast<y4::State&>(s).END_RUN = true;
        }
        int left;
    } stop(n);
    y4::TIME_LOOP(*b.s, b.tvd, &stop);
    auto same = [](const auto& x, const auto& y) {
        return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof *x.data()) == 0;
    };
    return a.s->NIT == b.s->NIT && same(a.s->T2, b.s->T2) && same(a.s->U, b.s->U) && same(a.s->W, b.s->W) &&
           same(a.s->Z, b.s->Z) && same(a.s->AZ, b.s->AZ) && same(a.s->C2, b.s->C2);
}

// ---- the bound ----

// What one step must at least do on a grid of `cells` active cells in `columns` columns: stream
// the arrays the step reads and writes once each and solve its tridiagonal systems. The step
// reads about 64 four-byte arrays of the grid (geometry, velocities, densities, the HYD terms,
// viscosities, temperatures, sources, the transport multipliers) and writes about 24 (about 350
// bytes per cell), and solves two vertical systems per column in 8-byte reals (the implicit
// vertical velocity of the momentum and the vertical transport of temperature) and one along the
// branch (the water surface). The kernel keeps its arrays in its own layouts: the streamed ones
// column by column, the systems layer by layer with the columns side by side, so that one
// elimination runs across all columns at once.
class BoundKernel {
public:
    static constexpr int READ = 64, WRITTEN = 24, SYSTEMS = 2;
    BoundKernel(int columns, int depth) : n_(columns), depth_(depth) {
        const std::size_t cells = static_cast<std::size_t>(columns) * depth;
        in_.assign(READ, std::vector<float>(cells, 1.0f));
        out_.assign(WRITTEN, std::vector<float>(cells, 0.0f));
        for (auto* v : {&beta_, &gamma_, &x_}) v->assign(cells, 0.0);
        ws_src_.assign(static_cast<std::size_t>(columns), 1.0f);
        ws_x_.assign(static_cast<std::size_t>(columns), 0.0f);
        for (int r = 0; r < READ; ++r)
            for (std::size_t n = 0; n < cells; ++n) in_[r][n] = 1.0f + 0.001f * static_cast<float>((n + r) % 97);
    }
    std::size_t bytes_per_cell() const { return (READ + WRITTEN) * sizeof(float); }

    void step() {
        const std::size_t cells = static_cast<std::size_t>(n_) * depth_;
        // The streams: every written array from two read ones, the rest folded into the first.
        for (int w = 0; w < WRITTEN; ++w) {
            const float* p = in_[w].data();
            const float* q = in_[w + WRITTEN].data();
            float* o = out_[w].data();
            for (std::size_t n = 0; n < cells; ++n) o[n] = p[n] * 0.5f + q[n];
        }
        for (int r = 2 * WRITTEN; r < READ; ++r) {
            const float* p = in_[r].data();
            float* o = out_[r - 2 * WRITTEN].data();
            for (std::size_t n = 0; n < cells; ++n) o[n] += p[n];
        }
        // The vertical systems, batched across columns, their coefficients formed from the
        // streamed values as the elimination reaches them.
        for (int sys = 0; sys < SYSTEMS; ++sys) solve_batched(depth_, n_, out_[sys].data(), out_[sys + 2].data());
        // The water surface: one system along the branch.
        solve_batched(n_, 1, ws_src_.data(), ws_x_.data());
        benchmark::DoNotOptimize(out_[0].data());
        benchmark::DoNotOptimize(ws_x_.data());
    }

private:
    // depth rows of `width` systems side by side, element (k, j) at k * width + j, with
    // a = -0.1 src, c = -0.2 src, d = 1 + 0.3 src, r = src, in 8-byte reals.
    void solve_batched(int depth, int width, const float* src, float* x) {
        double* rb = beta_.data();
        double* g = gamma_.data();
        for (int j = 0; j < width; ++j) {
            const double v = src[j];
            rb[j] = 1.0 / (1.0 + 0.3 * v);
            g[j] = v * rb[j];
        }
        for (int k = 1; k < depth; ++k) {
            const std::size_t o = static_cast<std::size_t>(k) * width, p = o - width;
            for (int j = 0; j < width; ++j) {
                const double v = src[o + j], above = src[p + j];
                const double a = -0.1 * v, d = 1.0 + 0.3 * v, c_above = -0.2 * above;
                rb[o + j] = 1.0 / (d - a * c_above * rb[p + j]);
                g[o + j] = (v - a * g[p + j]) * rb[o + j];
            }
        }
        const std::size_t last = static_cast<std::size_t>(depth - 1) * width;
        std::vector<double>& xb = x_;
        for (int j = 0; j < width; ++j) xb[last + j] = g[last + j];
        for (int k = depth - 2; k >= 0; --k) {
            const std::size_t o = static_cast<std::size_t>(k) * width, q = o + width;
            for (int j = 0; j < width; ++j) {
                xb[o + j] = g[o + j] + 0.2 * src[o + j] * xb[q + j] * rb[o + j];
                x[o + j] = static_cast<float>(xb[o + j]);
            }
        }
        for (int j = 0; j < width; ++j) x[last + j] = static_cast<float>(xb[last + j]);
    }

    int n_, depth_;
    std::vector<std::vector<float>> in_, out_;
    std::vector<double> beta_, gamma_, x_;
    std::vector<float> ws_src_, ws_x_;
};

// Per case and size, the stage shares and ns per cell, printed after the run.
struct Summary {
    long cells = 0;
    int constituents = 0;
    double step_ns = 0.0, bound_ns = 0.0;
    std::array<double, STAGES> stage_ns{};
};
std::map<std::string, Summary>& summaries() {
    static std::map<std::string, Summary> m;
    return m;
}

// One iteration = one accepted step of the case (after 20 steps to settle), then as many bound
// steps (at least 50) on the same cells.
void BM_Step(benchmark::State& state) {
    const Case c = static_cast<Case>(state.range(0));
    const int segments = static_cast<int>(state.range(1)), layers = static_cast<int>(state.range(2));
    LiveCase live(c, segments, layers);
    y4::State& s = *live.s;
    StageTimes settle;
    for (int k = 0; k < 20; ++k) timed_step(s, live.tvd, settle);
    const long cells = active_cells(s);
    int columns = 0;
    for (int jb = 1; jb <= s.NBR; ++jb) columns += s.DS(jb) - s.CUS(jb) + 1;

    StageTimes t;
    long steps = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        if (!timed_step(s, live.tvd, t)) {
            state.SkipWithError("the run ended");
            return;
        }
        ++steps;
    }
    const double step_ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
                           (static_cast<double>(steps) * cells);

    // The bound on a block of the same cells: columns of the mean active depth.
    BoundKernel bound(columns, static_cast<int>((cells + columns - 1) / columns));
    bound.step();
    const long bound_steps = std::max<long>(steps, 50);
    const auto b0 = Clock::now();
    for (long k = 0; k < bound_steps; ++k) bound.step();
    const double bound_ns = std::chrono::duration<double, std::nano>(Clock::now() - b0).count() /
                            (static_cast<double>(bound_steps) * columns * ((cells + columns - 1) / columns));

    state.counters["cells"] = static_cast<double>(cells);
    state.counters["step_ns_cell"] = step_ns;
    state.counters["bound_ns_cell"] = bound_ns;
    state.counters["ratio"] = step_ns / bound_ns;
    // With repetitions the table keeps the fastest run of each case: the least disturbed one.
    Summary& sum = summaries()[std::string(case_name(c)) + " " + std::to_string(segments) + "x" + std::to_string(layers)];
    if (sum.step_ns > 0.0 && sum.step_ns <= step_ns) {
        sum.bound_ns = std::min(sum.bound_ns, bound_ns);
        return;
    }
    sum.cells = cells;
    sum.constituents = s.CONSTITUENTS ? s.NAC : 0;
    sum.step_ns = step_ns;
    sum.bound_ns = sum.bound_ns > 0.0 ? std::min(sum.bound_ns, bound_ns) : bound_ns;
    for (int st = 0; st < STAGES; ++st) sum.stage_ns[st] = t.ns[st] / (static_cast<double>(steps) * cells);
}
// A fixed number of steps per size, so that every run (and the base and a change compared side
// by side) times the same steps of the same flows.
BENCHMARK(BM_Step)
    ->ArgNames({"case", "segments", "layers"})
    ->Args({0, 400, 60})
    ->Args({1, 400, 60})
    ->Args({2, 400, 60})
    ->Args({3, 400, 60})
    ->Args({4, 400, 60})
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step)
    ->ArgNames({"case", "segments", "layers"})
    ->Args({0, 100, 30})
    ->Args({1, 100, 30})
    ->Iterations(960)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step)
    ->ArgNames({"case", "segments", "layers"})
    ->Args({0, 800, 60})
    ->Args({1, 800, 60})
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

void print_summaries() {
    if (summaries().empty()) return;
    std::printf("\nns per active cell and step (case 0 = wind_basin, 1 = reservoir, 2 = reservoir+4c, 3 = water_quality, 4 = wq_none_active)\n%-20s", "stage");
    for (auto& [name, sum] : summaries()) std::printf(" %18s", name.c_str());
    std::printf("\n");
    for (int st = 0; st < STAGES; ++st) {
        std::printf("%-20s", kStageNames[st]);
        for (auto& [name, sum] : summaries()) std::printf(" %10.1f (%4.1f%%)", sum.stage_ns[st], 100.0 * sum.stage_ns[st] / sum.step_ns);
        std::printf("\n");
    }
    auto row = [](const char* label, auto value, int digits = 1) {
        std::printf("%-20s", label);
        for (auto& [name, sum] : summaries()) std::printf(" %18.*f", digits, value(sum));
        std::printf("\n");
    };
    row("step", [](const Summary& m) { return m.step_ns; });
    row("bound", [](const Summary& m) { return m.bound_ns; });
    row("ratio step/bound", [](const Summary& m) { return m.step_ns / m.bound_ns; });
    row("active cells", [](const Summary& m) { return static_cast<double>(m.cells); });
    // One transported constituent against the hydrodynamics with temperature.
    row("constituent/step", [](const Summary& m) {
        if (m.constituents == 0) return 0.0;
        return m.stage_ns[C_TRANSPORT] / m.constituents /
               (m.step_ns - m.stage_ns[C_SOURCES] - m.stage_ns[C_TRANSPORT]);
    }, 2);
    // The same constituent against the reservoir's own step without constituents (case 1, same
    // size), when both ran: what one transported constituent adds to a hydrodynamics-with-
    // temperature step.
    const auto plain = summaries().find("reservoir 400x60");
    if (plain != summaries().end())
        row("constituent/case 1", [&](const Summary& m) {
            if (m.constituents == 0) return 0.0;
            return m.stage_ns[C_TRANSPORT] / m.constituents / plain->second.step_ns;
        }, 2);
    // The whole step against the reservoir's step (hydrodynamics with temperature, same size).
    if (plain != summaries().end())
        row("step/case 1", [&](const Summary& m) { return m.step_ns / plain->second.step_ns; }, 2);
    // The whole step against its own stages outside the constituent step.
    row("step/own hydro", [](const Summary& m) {
        return m.step_ns / (m.step_ns - m.stage_ns[C_SOURCES] - m.stage_ns[C_TRANSPORT]);
    }, 2);
}

// `--check` first: the staged step against the time loop, bit for bit.
bool check_staged_step() {
    for (Case c : {Case::WindBasin, Case::Reservoir, Case::ReservoirConstituents, Case::WaterQuality,
                   Case::WaterQualityIdle})
        if (!staged_step_is_the_loop(c, 40, 20, 30)) {
            std::fprintf(stderr, "the staged step of %s differs from the time loop\n", case_name(c));
            return false;
        }
    std::printf("the staged step matches the time loop bit for bit\n");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!check_staged_step()) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_summaries();
    return 0;
}
