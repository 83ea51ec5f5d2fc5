// The restart file: its name, a wind-driven run restarted from a file written in mid-run that
// continues exactly as the uninterrupted run, and the errors of a missing or damaged file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "model/boundary/time_varying_data.hpp"
#include "model/driver/run.hpp"
#include "model/driver/time_loop.hpp"
#include "model/output/restart_write.hpp"
#include "model/setup/restart.hpp"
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

// Reading a restart file into the state of a started-up run: a good file, a missing one and
// damaged ones. Every error names the file; a damaged record is named by its number.
TEST(RestartFile, MissingOrDamagedFileIsAnErrorNamingIt) {
    hydro_fixture::FixtureRun r("wind_basin");
    y4::State& s = *r.s;
    s.JDAY = 100.5f;
    y4::write_restart_file(s);
    const std::string good = read_file(r.dir() / "rso100.opt");
    const std::size_t last_line = good.rfind('\n', good.size() - 2) + 1;

    const struct {
        const char* file;
        std::string text;  // empty: the file is not written
        const char* expected;  // empty: the read succeeds
    } cases[] = {
        {"good.opt", good, ""},
        {"absent.opt", "", "does not exist"},
        {"short.opt", good.substr(0, last_line), "restart record 12 of 12"},
        {"empty.opt", "\n", "restart record 1 of 12"},
        {"bad.opt", " 1 2 x" + good.substr(good.find('\n')), "restart record 1 of 12"},
        {"long.opt", good + " 0.0 0.0\n", "values left after restart record 12"},
    };
    for (const auto& c : cases) {
        if (!c.text.empty()) write_file(r.dir() / c.file, c.text);
        s.RSIFN.assign(c.file);
        if (*c.expected == '\0') {
            EXPECT_NO_THROW(y4::read_restart_file(s)) << c.file;
            continue;
        }
        try {
            y4::read_restart_file(s);
            ADD_FAILURE() << c.file << ": no error";
        } catch (const rt::InputError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.file), std::string::npos) << what;
            EXPECT_NE(what.find(c.expected), std::string::npos) << what;
        }
        EXPECT_FALSE(s.units.is_open(11)) << c.file;
    }
}

}  // namespace
