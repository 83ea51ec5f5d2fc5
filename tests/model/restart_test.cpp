// The restart file: its name, a wind-driven run restarted from a file written in mid-run that
// continues exactly as the uninterrupted run, the same for every example and whole-run fixture
// and the cases built for what a restart must carry, a file of the original layout, and the
// errors of a missing or damaged file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/boundary/time_varying_data.hpp"
#include "model/driver/run.hpp"
#include "model/driver/time_loop.hpp"
#include "model/output/restart_write.hpp"
#include "model/setup/restart.hpp"
#include "model/setup/restart_records.hpp"
#include "model/state/messages.hpp"
#include "model/state/state.hpp"
#include "runtime/clock.hpp"
#include "runtime/errors.hpp"
#include "runtime/screen/screen.hpp"
#include "support/test_support.hpp"
#include "tests/model/basin_case.hpp"
#include "tests/model/hydro_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using basin::set_card;
using testing_support::read_file;
using testing_support::write_file;

TEST(RestartFile, NameIsTheWholeDayCutToTwelveCharacters) {
    const struct {
        float jday;
        const char* name;
    } cases[] = {
        {123.75f, "rso123.opt"},  // truncated, not rounded
        {123.0f, "rso123.opt"},   // a second output on the same day replaces the first
        {0.5f, "rso0.opt"},
        {99999.9f, "rso99999.opt"},
        {123456.5f, "rso123456.op"},  // six digits do not fit RSOFN
    };
    for (const auto& c : cases) EXPECT_EQ(y4::restart_file_name(c.jday), c.name) << c.jday;
}

// A run in a directory, driven by hand so that its state can be looked at after the loop.
struct CaseRun {
    explicit CaseRun(const fs::path& dir) : s(std::make_unique<y4::State>(dir)) {
        s->clock = &clock;
        s->screen = &screen;
        tvd = y4::start_up(*s);
    }
    void finish(y4::LoopObserver* observer = nullptr) {
        y4::TIME_LOOP(*s, tvd, observer);
        y4::normal_end(*s);
    }
    rt::FixedClock clock;
    rt::Screen screen;
    std::unique_ptr<y4::State> s;
    y4::TIME_VARYING_DATA* tvd = nullptr;  // held by the state
};

// The first element at which two arrays differ in their bits, -1 when they are the same.
template <class A>
long first_difference(const A& a, const A& b) {
    if (a.size() != b.size()) return 0;
    for (std::size_t k = 0; k < static_cast<std::size_t>(a.size()); ++k)
        if (std::memcmp(&a.data()[k], &b.data()[k], sizeof a.data()[k]) != 0) return static_cast<long>(k);
    return -1;
}

// The wind basin (wind of 15 m/s to day 100.005, then a seiche) with time series at both ends
// every 0.001 days and restart outputs every 0.02 days from day 100.03. The time-series files
// are moved back by their days as printed, to 0.001 days; the series is due in the step that
// writes the restart file, so no record lies between the restart day and the next printed day.
void wind_basin_with_restart_output(const fs::path& dir) {
    testing_support::copy_dir(hydro_fixture::fixture("wind_basin"), dir);
    set_card(dir, "TSR PLOT", "              ON       1       2");
    set_card(dir, "TSR FREQ", "           0.001");
    set_card(dir, "TSR SEG ", "               2      11");
    set_card(dir, "TSR LAYE", "             0.0     0.0");
    // Surface heat exchange on, so that the temperatures change too (the water starts at 10 C
    // under air at 10 C with a dew point of 5 C).
    set_card(dir, "DEAD SEA", "WB 1          ON      ON      ON      ON");
    set_card(dir, "RESTART ", "              ON       1     OFF");
    set_card(dir, "RSO DATE", "          100.03");
    set_card(dir, "RSO FREQ", "            0.02");
}

TEST(RestartFile, RestartedRunContinuesBitForBitAsTheUninterruptedRun) {
    testing_support::TempDir whole, restarted;
    wind_basin_with_restart_output(whole.path());

    // The uninterrupted run writes rso100.opt near day 100.03 and again near 100.05; the first
    // is kept aside as the restart input, with the step it was written at.
    CaseRun a(whole.path());
    float restart_day = 0.0f;
    int restart_nit = 0;
    float restart_speed = 0.0f;
    hydro_fixture::StepWatcher keep_first([&](const y4::State& s) {
        if (restart_nit == 0 && fs::exists(whole / "rso100.opt")) {
            fs::copy_file(whole / "rso100.opt", whole / "mid.opt");
            restart_day = s.JDAY;
            restart_nit = s.NIT;
            for (std::size_t k = 0; k < s.U.size(); ++k) restart_speed = std::max(restart_speed, std::fabs(s.U.data()[k]));
        }
    });
    a.finish(&keep_first);
    ASSERT_GT(restart_nit, 0) << "no restart file was written";
    ASSERT_GE(restart_day, 100.03f);
    ASSERT_LT(restart_day, 100.031f);
    ASSERT_GT(restart_speed, 1e-3f) << "the water is at rest: the restart would show nothing";
    ASSERT_NE(a.s->T1(a.s->KTWB(1), 2), 10.0f) << "the temperatures did not change";

    // The restarted run starts from the files of the whole run as they are at its end (the
    // time series are moved back to the restart day), without the later restart file.
    testing_support::copy_dir(whole.path(), restarted.path());
    fs::remove(restarted / "rso100.opt");
    set_card(restarted.path(), "RESTART ", "              ON       1      ON");
    set_card(restarted.path(), "RSI FILE", "        mid.opt");
    CaseRun b(restarted.path());
    EXPECT_EQ(b.s->JDAY, restart_day);
    EXPECT_EQ(b.s->NIT, restart_nit);

    // The next restart output comes from the file's advanced schedule, not at once.
    bool written_at_once = false;
    bool first = true;
    hydro_fixture::StepWatcher watch_first([&](const y4::State&) {
        if (first) written_at_once = fs::exists(restarted / "rso100.opt");
        first = false;
    });
    b.finish(&watch_first);
    EXPECT_FALSE(written_at_once);

    const y4::State &x = *a.s, &y = *b.s;
    EXPECT_EQ(y.NIT, x.NIT);
    EXPECT_EQ(y.NV, x.NV);
    EXPECT_EQ(y.ELTM, x.ELTM);
    EXPECT_EQ(first_difference(x.Z, y.Z), -1) << "Z";
    EXPECT_EQ(first_difference(x.U, y.U), -1) << "U";
    EXPECT_EQ(first_difference(x.W, y.W), -1) << "W";
    EXPECT_EQ(first_difference(x.T1, y.T1), -1) << "T1";
    EXPECT_EQ(first_difference(x.T2, y.T2), -1) << "T2";
    EXPECT_EQ(first_difference(x.VOLSBR, y.VOLSBR), -1) << "VOLSBR";
    // The whole state at day 100.05, as both runs wrote it.
    EXPECT_EQ(read_file(restarted / "rso100.opt"), read_file(whole / "rso100.opt"));
    for (const char* name : {"tsr_1.opt", "tsr_2.opt"})
        EXPECT_EQ(read_file(restarted / name), read_file(whole / name)) << name;
}

// Reading a restart file into the state of a started-up run, both parts: a good file, a file of
// the original twelve records (it reads, with one warning), a missing one and damaged ones.
// Every error names the file; a damaged record is named by its number.
TEST(RestartFile, MissingOrDamagedFileIsAnErrorNamingIt) {
    hydro_fixture::FixtureRun r("wind_basin");
    y4::State& s = *r.s;
    s.JDAY = 100.5f;
    y4::write_restart_file(s);
    const std::string good = read_file(r.dir() / "rso100.opt");
    const std::size_t last_line = good.rfind('\n', good.size() - 2) + 1;
    // Where record n ends: the writer puts eight values on a line.
    auto end_of_record = [&](int last) {
        std::size_t lines = 0, at = 0;
        for (int n = 1; n <= last; ++n) {
            y4::RestartItems it(false);
            y4::restart_record(s, n, it);
            lines += std::max<std::size_t>(1, (it.out.size() + 7) / 8);
        }
        for (std::size_t k = 0; k < lines; ++k) at = good.find('\n', at) + 1;
        return at;
    };
    const std::string older = good.substr(0, end_of_record(12));

    const struct {
        const char* file;
        std::string text;  // empty: the file is not written
        const char* expected;  // empty: the read succeeds
        bool continues;
    } cases[] = {
        {"good.opt", good, "", true},
        {"older.opt", older, "", false},
        {"absent.opt", "", "does not exist", false},
        {"short.opt", good.substr(0, last_line), "restart record 15 of 15", true},
        {"cut.opt", older.substr(0, older.rfind('\n', older.size() - 2) + 1), "restart record 12 of 15", false},
        {"empty.opt", "\n", "restart record 1 of 15", false},
        {"bad.opt", " 1 2 x" + good.substr(good.find('\n')), "restart record 1 of 15", false},
        {"long.opt", good + " 0.0 0.0\n", "values left after restart record 15", true},
    };
    for (const auto& c : cases) {
        if (!c.text.empty()) write_file(r.dir() / c.file, c.text);
        s.RSIFN.assign(c.file);
        s.WARNING_OPEN = false;
        if (*c.expected == '\0') {
            EXPECT_NO_THROW(y4::read_restart_file(s); y4::read_restart_continuation(s)) << c.file;
            EXPECT_EQ(s.RESTART_CONTINUES, c.continues) << c.file;
            EXPECT_EQ(s.WARNING_OPEN, !c.continues) << c.file;  // the older file's one warning
        } else {
            try {
                y4::read_restart_file(s);
                EXPECT_EQ(s.RESTART_CONTINUES, c.continues) << c.file;
                y4::read_restart_continuation(s);
                ADD_FAILURE() << c.file << ": no error";
            } catch (const rt::InputError& e) {
                const std::string what = e.what();
                EXPECT_NE(what.find(c.file), std::string::npos) << what;
                EXPECT_NE(what.find(c.expected), std::string::npos) << what;
            }
        }
        EXPECT_FALSE(s.units.is_open(11)) << c.file;
    }
    s.units.flush(y4::WRN_UNIT);
    EXPECT_NE(read_file(r.dir() / "y4.wrn").find("Restart file older.opt holds only the first 12 records"),
              std::string::npos);
}

// ---- every case continues bit for bit ----
//
// A case runs with every output on, writing a restart file in the middle of its run; when the
// file appears, the run's directory is copied as it stands (the outputs flushed). A second run
// started there from that file must then leave every output as the uninterrupted run left it,
// byte for byte but for the wall-clock stamps: the records after the restart, the restart
// files written later (the whole state) among them.

// Calls f on every data line of a control-file card (the lines after its title up to the next
// blank line), padded to 32 columns.
void for_card_lines(const fs::path& dir, const std::string& card, const std::function<void(std::string&)>& f) {
    auto lines = testing_support::read_lines(dir / "y4_con.npt");
    bool found = false;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].rfind(card, 0) != 0) continue;
        found = true;
        for (std::size_t m = n + 1; m < lines.size() && lines[m].find_first_not_of(" \t\r") != std::string::npos; ++m) {
            if (lines[m].size() < 32) lines[m].resize(32, ' ');
            f(lines[m]);
        }
        break;
    }
    if (!found) throw std::runtime_error("no card " + card + " in " + dir.string());
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    write_file(dir / "y4_con.npt", text);
}

// An 8-column field.
std::string field(double v) {
    char f[32];
    std::snprintf(f, sizeof f, "%8.4f", v);
    return std::string(f).substr(0, 8);
}
std::string field(const char* text) {
    std::string f(text);
    return std::string(8 - std::min<std::size_t>(8, f.size()), ' ') + f;
}
void set_columns(std::string& line, int first, const std::string& text) { line.replace(first - 1, text.size(), text); }

struct Window {
    float start = 0.0f, restart = 0.0f, end = 0.0f;
};

// Shortens the run to a day after the restart day (a day and a half into it at most) and turns
// every output on, each due ten times between the restart and the end, the restart file at the
// restart day and twice more.
Window prepare_case(const fs::path& dir) {
    Window w;
    float tmend = 0.0f;
    for_card_lines(dir, "TIME CON", [&](std::string& l) {
        w.start = std::stof(l.substr(8, 8));
        tmend = std::stof(l.substr(16, 8));
    });
    w.restart = w.start + std::min(0.5f * (tmend - w.start), 1.5f);
    w.end = std::min(tmend, w.restart + 1.0f);
    for_card_lines(dir, "TIME CON", [&](std::string& l) { set_columns(l, 17, field(w.end)); });
    const double often = (w.end - w.restart) / 10.0;
    for (const char* card : {"SNP PRIN", "PRF PLOT", "SPR PLOT", "VPL PLOT", "CPL PLOT", "TSR PLOT"})
        for_card_lines(dir, card, [&](std::string& l) { set_columns(l, 9, field("ON")); });
    for_card_lines(dir, "FLUXES", [&](std::string& l) { set_columns(l, 9, field("ASCII")); });
    for (const char* card : {"SNP FREQ", "PRF FREQ", "SPR FREQ", "VPL FREQ", "CPL FREQ", "FLX FREQ", "TSR FREQ"})
        for_card_lines(dir, card, [&](std::string& l) { set_columns(l, 9, field(often)); });
    // One file for each waterbody's output of a kind.
    for (const char* card : {"SNP FILE", "PRF FILE", "VPL FILE", "CPL FILE", "SPR FILE", "FLX FILE"}) {
        int n = 0;
        for_card_lines(dir, card, [&](std::string& l) {
            const std::string name = l.substr(8, l.find_last_not_of(' ') + 1 - 8);
            l = l.substr(0, 8) + name.substr(0, name.find('.')) + "_" + std::to_string(++n) + ".opt";
        });
    }
    for_card_lines(dir, "RESTART ", [&](std::string& l) {
        set_columns(l, 9, field("ON"));
        set_columns(l, 17, field("1"));
        set_columns(l, 25, field("OFF"));
    });
    for_card_lines(dir, "RSO DATE", [&](std::string& l) { set_columns(l, 9, field(w.restart)); });
    for_card_lines(dir, "RSO FREQ", [&](std::string& l) { set_columns(l, 9, field((w.end - w.restart) / 3.0)); });
    return w;
}

// The wall-clock stamps of a file's text: the run line of the titles and the closing line, each
// to the end of its line.
std::string masked(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        for (const char* stamp : {"Model run at ", "Model restarted at ", "Normal termination at "}) {
            const std::size_t k = line.find(stamp);
            if (k != std::string::npos) line = line.substr(0, k) + (stamp[0] == 'M' ? "Model run at" : "Normal termination at") + " (masked)";
        }
        out += line;
        if (end < text.size()) out += '\n';
        at = end + 1;
    }
    return out;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

// The record of the restart file that line `line` (1-based) belongs to, from the item counts of
// the state's records and the writer's values per line.
int restart_record_of_line(y4::State& s, std::size_t line) {
    std::size_t last = 0;
    for (int n = 1; n <= y4::RESTART_RECORDS; ++n) {
        y4::RestartItems it(false);
        y4::restart_record(s, n, it);
        last += std::max<std::size_t>(1, (it.out.size() + 7) / 8);
        if (line <= last) return n;
    }
    return y4::RESTART_RECORDS + 1;
}

// Where two outputs first differ: "" when they are the same.
std::string first_difference_of(const std::string& name, const std::string& a, const std::string& b, y4::State& s) {
    if (a == b) return "";
    const auto la = lines_of(a), lb = lines_of(b);
    std::size_t n = 0;
    while (n < la.size() && n < lb.size() && la[n] == lb[n]) ++n;
    std::ostringstream m;
    m << name << " differs first at line " << n + 1;
    if (name.rfind("rso", 0) == 0) m << " (restart record " << restart_record_of_line(s, n + 1) << ")";
    m << ":\n  uninterrupted: " << (n < la.size() ? la[n].substr(0, 160) : "<end of file>")
      << "\n  restarted:     " << (n < lb.size() ? lb[n].substr(0, 160) : "<end of file>");
    return m.str();
}

// Every unit open for writing, flushed: the directory can be copied as the run left it.
void flush_units(y4::State& s) {
    for (int unit = 1; unit <= 10000; ++unit)
        if (s.units.is_open(unit)) s.units.flush(unit);
}

struct ContinuationCase {
    std::string name;
    std::string source;  // examples/... or a fixture name
    // Changes to the case's input (none for most).
    std::function<void(const fs::path&)> edit;
    // Watches the uninterrupted run after the restart day, with the surface layer of waterbody 1
    // at the restart: true once what the case is there for has happened (a layer change, a
    // pipe's flow, epiphyton, pH).
    std::function<bool(const y4::State&, int)> shows;
};

void PrintTo(const ContinuationCase& c, std::ostream* os) { *os << c.name; }

fs::path case_source(const std::string& source) {
    if (source.rfind("examples/", 0) == 0) return fs::path(TAVRIN_EXAMPLES) / source.substr(9);
    return hydro_fixture::fixture(source);
}

// A file of the original layout, written before the records after the twelfth existed, still
// starts a run: the epiphyton per volume is derived from the biomass per area as in a new run
// (the file holds no other), so the epiphyton lives on.
TEST(RestartFile, FileOfTheOriginalLayoutStartsARunWithItsEpiphyton) {
    testing_support::TempDir dir;
    testing_support::copy_dir(fs::path(TAVRIN_EXAMPLES) / "water_quality", dir.path());
    for_card_lines(dir.path(), "TIME CON", [](std::string& l) { set_columns(l, 17, field(100.5)); });
    for_card_lines(dir.path(), "RESTART ", [](std::string& l) { set_columns(l, 9, field("ON")); });
    for_card_lines(dir.path(), "RSO DATE", [](std::string& l) { set_columns(l, 9, field(100.25)); });
    std::string text;
    {
        CaseRun a(dir.path());
        a.finish();
        // The first twelve records of the file.
        text = read_file(dir / "rso100.opt");
        std::size_t lines = 0, at = 0;
        for (int n = 1; n <= 12; ++n) {
            y4::RestartItems it(false);
            y4::restart_record(*a.s, n, it);
            lines += std::max<std::size_t>(1, (it.out.size() + 7) / 8);
        }
        for (std::size_t k = 0; k < lines; ++k) at = text.find('\n', at) + 1;
        text.resize(at);
    }
    write_file(dir / "older.opt", text);
    for_card_lines(dir.path(), "RESTART ", [](std::string& l) {
        set_columns(l, 9, field("OFF"));
        set_columns(l, 25, field("ON"));
    });
    set_card(dir.path(), "RSI FILE", "        older.opt");
    CaseRun b(dir.path());
    EXPECT_FALSE(b.s->RESTART_CONTINUES);
    float epiphyton = 0.0f;
    for (std::size_t k = 0; k < b.s->EPC.size(); ++k) epiphyton = std::max(epiphyton, b.s->EPC.data()[k]);
    EXPECT_GT(epiphyton, 1.0f);
    b.finish();
    EXPECT_TRUE(b.s->WARNING_OPEN);
    EXPECT_NE(read_file(dir / "y4.wrn").find("holds only the first 12 records"), std::string::npos);
}

class RestartContinuation : public ::testing::TestWithParam<ContinuationCase> {};

TEST_P(RestartContinuation, EveryOutputAfterTheRestartIsTheUninterruptedRunsByteForByte) {
    const ContinuationCase& c = GetParam();
    testing_support::TempDir whole, restarted;
    testing_support::copy_dir(case_source(c.source), whole.path());
    if (c.edit) c.edit(whole.path());
    const Window w = prepare_case(whole.path());
    std::vector<std::string> inputs;
    for (const auto& e : fs::directory_iterator(whole.path())) inputs.push_back(e.path().filename().string());
    const std::string mid = y4::restart_file_name(w.restart);

    CaseRun a(whole.path());
    int restart_nit = 0, restart_kt = 0;
    bool shown = !c.shows;
    std::map<std::string, std::uintmax_t> size_at_restart;
    hydro_fixture::StepWatcher watch([&](const y4::State& s) {
        if (restart_nit == 0 && fs::exists(whole / mid)) {
            restart_nit = s.NIT;
            restart_kt = s.KTWB(1);
            flush_units(*a.s);
            testing_support::copy_dir(whole.path(), restarted.path());
            fs::rename(restarted / mid, restarted / "mid.opt");
            for (const auto& e : fs::directory_iterator(whole.path()))
                size_at_restart[e.path().filename().string()] = fs::file_size(e.path());
        } else if (restart_nit > 0 && !shown) {
            shown = c.shows(s, restart_kt);
        }
    });
    a.finish(&watch);
    ASSERT_GT(restart_nit, 0) << "no restart file was written on day " << w.restart;
    ASSERT_LT(restart_nit, a.s->NIT) << "the run ended at the restart";
    EXPECT_TRUE(shown) << "the run after the restart day does not show what the case is for";

    for_card_lines(restarted.path(), "RESTART ", [&](std::string& l) { set_columns(l, 25, field("ON")); });
    set_card(restarted.path(), "RSI FILE", "        mid.opt");
    CaseRun b(restarted.path());
    EXPECT_EQ(b.s->NIT, restart_nit);
    b.finish();
    EXPECT_EQ(b.s->NIT, a.s->NIT);
    // The kinetic-flux and withdrawal files stay open after the normal end.
    flush_units(*a.s);
    flush_units(*b.s);

    // Every output of the uninterrupted run (the message files start anew in a restarted run).
    int grown = 0;
    for (const auto& e : fs::directory_iterator(whole.path())) {
        const std::string name = e.path().filename().string();
        if (std::find(inputs.begin(), inputs.end(), name) != inputs.end() || name == "y4.wrn" || name == "y4.err")
            continue;
        ASSERT_TRUE(fs::exists(restarted / name)) << name << " was not written by the restarted run";
        const std::string d =
            first_difference_of(name, masked(read_file(whole / name)), masked(read_file(restarted / name)), *b.s);
        if (name.rfind("rso", 0) != 0 && fs::file_size(e.path()) > size_at_restart[name]) ++grown;
        EXPECT_EQ(d, "");
    }
    EXPECT_GT(grown, 0) << "no output was written after the restart";
    EXPECT_NE(read_file(restarted / "mid.opt"), read_file(whole / y4::restart_file_name(a.s->JDAY)))
        << "the state did not move after the restart";
}


template <class A>
float largest_of(const A& a) {
    float m = 0.0f;
    for (std::size_t k = 0; k < static_cast<std::size_t>(a.size()); ++k) m = std::max(m, std::fabs(a.data()[k]));
    return m;
}

// The closed basin with a pump from segment 3 to 6 for its first day and a pipe between the two
// that carries the water back.
void basin_with_pump_and_pipe(const fs::path& dir) {
    auto line = [](const char* label, std::initializer_list<const char*> fields) {
        std::string l = label;
        l.resize(8, ' ');
        for (const char* f : fields) l += field(f);
        return l;
    };
    set_card(dir, "IN/OUTFL", line("", {"0", "1", "0", "0", "0", "0", "1", "1"}));
    set_card(dir, "PIPES", line("PI1", {"3", "6", "104.0", "104.0", "0.5", "200.0", "0.015", "0.5", "ON"}));
    set_card(dir, "PIPE UP", line("PI1", {"DENSITY", "0.0", "0.0", "2", "9"}));
    set_card(dir, "PIPE DOW", line("PI1", {"DENSITY", "0.0", "0.0", "2", "9"}));
    set_card(dir, "PUMPS 1", line("PU1", {"3", "6", "0.0", "100.0", "101.0", "0.0", "0.0", "2.0", "ON"}));
    set_card(dir, "PUMPS 2", line("PU1", {"DENSITY", "0.0", "0.0", "2", "9"}));
}

// The constituents example with its inflow and outflow interpolated in time (its meteorology
// is already).
void interpolated_inflow_and_outflow(const fs::path& dir) {
    for_card_lines(dir, "INTERPOL", [](std::string& l) { set_columns(l, 9, field("ON")); });
    for_card_lines(dir, "STR INT", [](std::string& l) { set_columns(l, 9, field("ON")); });
}

// Every example and every whole-run fixture as it stands (the preprocessor's fixtures, which the
// model refuses, aside), then the cases built for what a restart must carry.
// The closed basin moved to the end of its year: the run goes from day 365.5 of 2001 to day 366.5,
// the calendar turning to 2002 before the restart day.
void basin_over_the_year_end(const fs::path& dir) {
    for (const char* file : {"met.npt", "wsc.npt", "qin.npt", "tin.npt"}) {
        auto lines = testing_support::read_lines(dir / file);
        std::string text;
        for (std::size_t n = 0; n < lines.size(); ++n) {
            if (n >= 3 && lines[n].size() >= 8) lines[n] = field(std::stod(lines[n].substr(0, 8)) + 265.0) + lines[n].substr(8);
            text += lines[n] + "\n";
        }
        write_file(dir / file, text);
    }
    for_card_lines(dir, "TIME CON", [](std::string& l) {
        set_columns(l, 9, field(365.5));
        set_columns(l, 17, field(367.0));
    });
}

std::vector<ContinuationCase> continuation_cases() {
    std::vector<ContinuationCase> cases;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(TAVRIN_EXAMPLES))
        if (fs::exists(e.path() / "y4_con.npt")) names.push_back("examples/" + e.path().filename().string());
    for (const auto& e : fs::directory_iterator(TAVRIN_FIXTURES)) {
        const std::string n = e.path().filename().string();
        if (fs::exists(e.path() / "y4_con.npt") && n != "pre" && n != "pre_report") names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        std::string test_name = n.rfind("examples/", 0) == 0 ? "example_" + n.substr(9) : n;
        cases.push_back({test_name, n, {}, {}});
    }
    cases.push_back({"moving_surface_with_layer_changes", "moving_surface", {},
                     [](const y4::State& s, int kt) { return s.KTWB(1) != kt; }});
    cases.push_back({"basin_with_pump_and_pipe", "basin", basin_with_pump_and_pipe,
                     [](const y4::State& s, int) { return std::fabs(s.QPI(1)) > 1.0e-3f; }});
    cases.push_back({"water_quality_with_epiphyton_pH_sediment", "examples/water_quality", {},
                     [](const y4::State& s, int) {
                         return largest_of(s.EPC) > 0.0f && largest_of(s.SED) > 0.0f &&
                                largest_of(s.CDER_PLANE(20)) > 0.0f;
                     }});
    cases.push_back({"basin_over_the_year_end", "basin", basin_over_the_year_end,
                     [](const y4::State& s, int) { return s.YEAR == 2002 && s.JDAYG < 5; }});
    cases.push_back({"constituents_with_interpolated_inputs", "examples/constituents",
                     interpolated_inflow_and_outflow,
                     [](const y4::State& s, int) { return s.QINIC_ON(1) && s.STRIC_ON(1, 1) && s.METIC_ON(1); }});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryCase, RestartContinuation, ::testing::ValuesIn(continuation_cases()),
                         [](const ::testing::TestParamInfo<ContinuationCase>& i) { return std::string(i.param.name); });

}  // namespace
