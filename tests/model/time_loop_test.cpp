// The time loop on the closed basin and on small hand-built states: still water stays still,
// a rejected step restarts from the saved state, the step is shortened to the next input date,
// the next step length and period are chosen at the end of a step, and a negative surface layer
// shortens the step or, at the minimum step, ends the run with the unstable-surface table; the
// volume balance's one-time warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/boundary/time_varying_data.hpp"
#include "model/driver/fatal_ends.hpp"
#include "model/driver/run.hpp"
#include "model/driver/time_loop.hpp"
#include "model/hydro/balances.hpp"
#include "model/state/state.hpp"
#include "runtime/errors.hpp"
#include "support/test_support.hpp"
#include "tests/model/basin_case.hpp"

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

int run(const TempDir& dir, basin::Recorder* recorder = nullptr) {
    rt::FixedClock clock;
    rt::Screen screen;
    return y4::run_model(dir.path(), clock, screen, recorder);
}

TEST(TimeLoop, StillWaterStaysStill) {
    TempDir dir;
    testing_support::copy_dir(basin::fixture(), dir.path());
    basin::Recorder rec;
    ASSERT_EQ(run(dir, &rec), 0);

    ASSERT_GE(rec.steps.size(), 40u);
    const auto& first = rec.passes.front();
    double dz = 0.0, du = 0.0, dw = 0.0;
    for (const auto& p : rec.steps) {
        for (int i = 1; i <= 8; ++i) dz = std::max(dz, std::fabs(p.Z[i - 1] - first.Z[i - 1]));
        for (float u : p.U) du = std::max(du, static_cast<double>(std::fabs(u)));
        for (float w : p.W) dw = std::max(dw, static_cast<double>(std::fabs(w)));
        EXPECT_EQ(p.KTI, first.KTI);
    }
    EXPECT_LT(dz, 1.0e-9);
    EXPECT_LT(du, 1.0e-9);
    EXPECT_LT(dw, 1.0e-9);
    EXPECT_EQ(rec.steps.back().NV, 0);
    EXPECT_EQ(rec.passes.size(), rec.steps.size());
    EXPECT_GE(rec.steps.back().JDAY, 102.0f);
    EXPECT_FALSE(fs::exists(dir / "y4.err"));
    EXPECT_FALSE(fs::exists(dir / "y4.wrn"));
}

// Large eddy coefficients give a stability limit below the first step, so the first step is
// rejected; its repetition must start from exactly the state the first try started from.
TEST(TimeLoop, RejectedStepRestartsFromTheSavedState) {
    TempDir dir;
    testing_support::copy_dir(basin::fixture(), dir.path());
    basin::set_ax(dir.path(), "100.0");
    basin::set_surface(dir.path(), basin::TILTED);
    basin::Recorder rec;
    ASSERT_EQ(run(dir, &rec), 0);

    int rejections = 0;
    for (std::size_t n = 1; n < rec.passes.size(); ++n) {
        const auto& a = rec.passes[n - 1];
        const auto& b = rec.passes[n];
        if (b.NV == a.NV) continue;
        ++rejections;
        SCOPED_TRACE("rejection at iteration " + std::to_string(a.NIT));
        EXPECT_EQ(b.NIT, a.NIT);
        EXPECT_LT(b.DLT, a.DLT);
        EXPECT_EQ(b.DLTS, a.DLTS);
        EXPECT_EQ(b.Z, a.Z);
        EXPECT_EQ(b.U, a.U);
        EXPECT_EQ(b.W, a.W);
        EXPECT_EQ(b.AZ, a.AZ);
        EXPECT_EQ(b.KTI, a.KTI);
        EXPECT_EQ(b.BKT, a.BKT);
        // VOLKT of the boundary columns is formed by the water surface in every pass (the
        // restore gives every column the volume of its saved area); the active ones must match.
        for (int i = 2; i <= 7; ++i) EXPECT_EQ(b.VOLKT[i - 1], a.VOLKT[i - 1]) << "segment " << i;
        EXPECT_EQ(b.AVHKT, a.AVHKT);
        EXPECT_EQ(b.HRKT1, a.HRKT1);
        EXPECT_EQ(b.QSS, a.QSS);
        EXPECT_EQ(b.SB, a.SB);
        EXPECT_EQ(b.ADMXJ, a.ADMXJ);
        EXPECT_EQ(b.QLAT, a.QLAT);
        EXPECT_EQ(b.QINSTR, a.QINSTR);
        // Every pair of the step checkpoint, whatever the list holds.
        ASSERT_EQ(b.checkpointed.size(), a.checkpointed.size());
        for (std::size_t p = 0; p < a.checkpointed.size(); ++p)
            EXPECT_EQ(b.checkpointed[p], a.checkpointed[p]) << "checkpoint pair " << p + 1;
    }
    EXPECT_GE(rejections, 1);
    EXPECT_GE(rec.passes.front().checkpointed.size(), 8u);
    EXPECT_EQ(rec.steps.back().NV, rejections);
    // The first try did move the water: the restore had something to undo.
    EXPECT_NE(rec.steps.front().U, rec.passes.front().U);
}

// A state with one waterbody, one branch and the date lists, enough for the loop head and the
// end of a step.
struct SmallState {
    y4::State s;
    explicit SmallState(int nday = 3) {
        s.NWB = 1;
        s.NDAY = nday;
        s.ELTMF.allocate(1);
        for (auto* a : {&s.DLTD, &s.DLTMAX, &s.DLTF}) a->allocate(nday);
        s.TMSTRT = 100.0f;
        s.TMEND = 110.0f;
        s.DLTMIN = 1.0f;
    }
};

TEST(TimeLoop, StepIsShortenedToEndOneSecondAfterTheNextInputDate) {
    struct Case {
        float nxtin, dlt, want_dlt;
        bool shortened;
    };
    for (const Case c : {Case{100.01f, 3600.0f, 0.0f, true}, Case{101.0f, 3600.0f, 3600.0f, false}}) {
        SmallState st;
        auto& s = st.s;
        s.JDAY = 100.0f;
        s.NXTIN = c.nxtin;
        s.DLT = c.dlt;
        s.DLTOLD = 500.0f;
        s.KLOC = s.ILOC = 7;
        y4::loop_head(s, nullptr);
        if (c.shortened) {
            EXPECT_FLOAT_EQ(s.DLT, (c.nxtin - 100.0f) * 86400.0f + 1.0f);
            EXPECT_EQ(s.DLTOLD, 500.0f);  // the growth limit is not lowered by the short step
            EXPECT_EQ(s.KLOC, 1);
            EXPECT_EQ(s.ILOC, 1);
        } else {
            EXPECT_EQ(s.DLT, c.want_dlt);
            EXPECT_EQ(s.DLTOLD, c.want_dlt);
            EXPECT_EQ(s.KLOC, 7);
        }
        EXPECT_EQ(s.DLTSNP, s.DLT);
    }
}

TEST(TimeLoop, EndOfStepChoosesTheNextStepAndPeriod) {
    struct Case {
        const char* what;
        int ndlt, dltdp;
        float dltold, dlts, eltm_days;
        float want_dlt;
        int want_dltdp;
    };
    // Periods: from day 100 at most 1000 s, from day 100.5 at most 50 s, from day 200 at most 10 s;
    // safety fraction 0.5 in each; DLTMIN 1 s.
    const Case cases[] = {
        {"growth limited to 1.1 times the last step", 3, 1, 100.0f, 1.0E6f, 100.1f, 110.0f, 1},
        {"stability limit times its safety fraction", 3, 1, 100.0f, 120.0f, 100.1f, 60.0f, 1},
        {"stability limit raised to the minimum step", 3, 1, 100.0f, 0.5f, 100.1f, 1.0f, 1},
        {"the new period's largest step", 3, 1, 100.0f, 1.0E6f, 100.6f, 50.0f, 2},
        {"at the last entry of the list there is no further period", 3, 3, 100.0f, 1.0E6f, 300.0f, 10.0f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmallState st;
        auto& s = st.s;
        const float dates[] = {100.0f, 100.5f, 200.0f}, maxima[] = {1000.0f, 50.0f, 10.0f};
        for (int n = 1; n <= 3; ++n) s.DLTD(n) = dates[n - 1], s.DLTMAX(n) = maxima[n - 1], s.DLTF(n) = 0.5f;
        s.NDLT = c.ndlt;
        s.DLTDP = c.dltdp;
        s.DLTOLD = c.dltold;
        s.DLT = c.dltold;
        s.DLTS = c.dlts;
        s.MINDLT = 1.0E6f;
        s.ELTM = static_cast<double>(c.eltm_days) * 86400.0 - c.dltold;
        s.JDAYG = 100;
        s.JDAYNX = 101;
        y4::end_of_step(s);
        EXPECT_EQ(s.NIT, 1);
        EXPECT_FLOAT_EQ(s.JDAY, c.eltm_days);
        EXPECT_FLOAT_EQ(s.DLT, c.want_dlt);
        EXPECT_EQ(s.DLTDP, c.want_dltdp);
        EXPECT_FLOAT_EQ(s.DLTS, s.DLTMAX(c.want_dltdp) / 0.5f);
        EXPECT_EQ(s.ELTMF(1), c.dltold);
    }
}

TEST(TimeLoop, DayCounterAdvancesWhenTheStepCrossesMidnight) {
    SmallState st;
    auto& s = st.s;
    s.DLTD(1) = 100.0f, s.DLTMAX(1) = 3600.0f, s.DLTF(1) = 0.9f, s.NDLT = 1, s.DLTDP = 1;
    s.JDAYG = 100, s.JDAYNX = 101;
    s.DLT = s.DLTOLD = 3600.0f;
    s.DLTS = 4000.0f;
    s.ELTM = 100.99 * 86400.0;
    y4::end_of_step(s);
    EXPECT_EQ(s.JDAYG, 101);
    EXPECT_EQ(s.JDAYNX, 102);
    EXPECT_FALSE(s.END_RUN);
    EXPECT_EQ(s.GDAY_TEXT.str().size(), 3u);
}

// Start-up on the closed basin, then a surface layer made negative by hand.
struct StartedBasin {
    TempDir dir;
    rt::FixedClock clock;
    rt::Screen screen;
    std::unique_ptr<y4::State> s;
    y4::TIME_VARYING_DATA* tvd = nullptr;  // held by the state
    StartedBasin() {
        testing_support::copy_dir(basin::fixture(), dir.path());
        s = std::make_unique<y4::State>(dir.path());
        s->clock = &clock;
        s->screen = &screen;
        tvd = y4::start_up(*s);
        y4::loop_head(*s, tvd);
        y4::clear_pass_arrays(*s);
        y4::hydrodynamic_pass(*s);
    }
};

TEST(TimeLoop, NegativeSurfaceLayerRepeatsTheStepWithATenth) {
    StartedBasin b;
    auto& s = *b.s;
    const float dlt = s.DLT;
    const int kt = s.KTWB(1);
    s.HKT(4) = -0.01f;
    EXPECT_FALSE(y4::time_step_limit(s));
    EXPECT_FLOAT_EQ(s.DLT, 0.1f * dlt);
    EXPECT_EQ(s.NV, 1);
    EXPECT_EQ(s.NLIM(kt, 4), 1.0f);
    EXPECT_TRUE(s.WARNING_OPEN);
    EXPECT_EQ(s.Z(4), s.Z_SAVE(4));
    s.units.flush(32);
    const auto wrn = testing_support::read_lines(b.dir / "y4.wrn");
    ASSERT_EQ(wrn.size(), 4u);
    EXPECT_EQ(wrn[0], "Computational warning at Julian day = 100.000 at segment 4");
    EXPECT_EQ(wrn[1].rfind("timestep = 3600.000 water surface deviation [Z] = ", 0), 0u) << wrn[1];
    EXPECT_NE(wrn[1].find(" m  layer thickness = -0.010 m"), std::string::npos) << wrn[1];
    EXPECT_EQ(wrn[2], "Negative surface layer thickness in segment 4");
    EXPECT_EQ(wrn[3], "  time step reduced 90% to 360.000 s on day 100.000 at iteration 0");
}

TEST(TimeLoop, NegativeSurfaceLayerAtTheMinimumStepEndsTheRun) {
    auto b = std::make_unique<StartedBasin>();
    auto& s = *b->s;
    s.DLT = s.DLTMIN;
    s.HKT(4) = -0.01f;
    try {
        y4::time_step_limit(s);
        FAIL() << "expected the run to stop";
    } catch (const rt::Stop& e) {
        EXPECT_NE(e.code(), 0);  // the program's exit status
    }
    const fs::path dir = b->dir.path();
    b->s.reset();  // the run's files are closed, and kept

    const auto err = testing_support::read_lines(dir / "y4.err");
    const int rows = 7 - 2 + 3;  // DS - CUS + 3: the active segments and both boundary columns
    ASSERT_EQ(err.size(), 3u + rows);
    EXPECT_EQ(err[0], "Unstable water surface elevation on day 100.000");
    EXPECT_EQ(err[1], ", negative surface layer thickness using minimum timestep at iteration 0");
    EXPECT_EQ(err[2], "Segment, Water surface elevation, m  Bottom elevation, m  Elevation difference, m");
    for (int r = 0; r < rows; ++r) {
        const std::string& line = err[3 + r];
        SCOPED_TRACE(line);
        ASSERT_EQ(line.size(), 76u);
        EXPECT_EQ(std::stoi(line.substr(5, 3)), 1 + r);   // segment in columns 6-8
        EXPECT_EQ(line.substr(20, 8), " 106.500");         // water surface from column 21
        const double bottom = std::stod(line.substr(46, 8)), diff = std::stod(line.substr(68, 8));
        EXPECT_NEAR(106.5 - bottom, diff, 1.5e-3);
    }
    EXPECT_TRUE(fs::exists(dir / "y4.wrn"));
    b.reset();
}

TEST(TimeLoop, InsufficientSegmentsEndWritesItsMessage) {
    auto b = std::make_unique<StartedBasin>();
    auto& s = *b->s;
    s.JW = 1, s.JB = 1, s.KT = s.KTWB(1);
    s.IZMIN(1) = 5;
    const int kt = s.KT, kb = s.KB(5);
    EXPECT_THROW(y4::insufficient_segments_end(s), rt::Stop);
    const fs::path dir = b->dir.path();
    b->s.reset();
    const auto err = testing_support::read_lines(dir / "y4.err");
    ASSERT_EQ(err.size(), 3u);
    EXPECT_EQ(err[0], "Fatal error - insufficient segments in branch 1");
    EXPECT_EQ(err[1], "Julian day = 100.00 water surface layer = " + std::to_string(kt));
    EXPECT_EQ(err[2], "Minimum water surface located at segment 5 with a bottom layer at " + std::to_string(kb));
    EXPECT_EQ(kb, 9);
    b.reset();
}

// A branch whose stored volume and accumulated fluxes differ by more than 1000 m^3 is reported
// once in the run; a waterbody with its volume check off keeps its sums.
TEST(Balances, VolumeErrorIsReportedOnceAndOnlyWhereTheCheckIsOn) {
    StartedBasin b;
    auto& s = *b.s;
    ASSERT_TRUE(s.VOLUME_BALANCE(1));
    for (int n = 1; n <= 2; ++n) {
        s.DLVOLBR(1) = 5000.0;
        s.VOLSR(1) = s.VOLTR(1) = 0.0;  // cleared by the layer pass of every step
        y4::BALANCES(s);
        EXPECT_DOUBLE_EQ(s.VOLSBR(1), 5000.0 * n);
        EXPECT_DOUBLE_EQ(s.DLVR(1), -100.0);
    }
    s.VOLUME_BALANCE(1) = false;
    y4::BALANCES(s);
    EXPECT_DOUBLE_EQ(s.VOLSBR(1), 10000.0);

    EXPECT_TRUE(s.WARNING_OPEN);
    s.units.flush(32);
    const std::vector<std::string> want = {
        "Computational warning at Julian day = 100.000",
        "spatial change  = 0.50000000E+04 m^3",
        "temporal change = 0.00000000E+00 m^3",
        "volume error    = 0.50000000E+04 m^3",
    };
    EXPECT_EQ(testing_support::read_lines(b.dir / "y4.wrn"), want);
}

TEST(TimeLoop, SafetyFractionAboveOneIsRefused) {
    TempDir dir;
    testing_support::copy_dir(basin::fixture(), dir.path());
    basin::set_card(dir.path(), "DLT FRN", "             1.5");
    try {
        run(dir);
        FAIL() << "expected an input error";
    } catch (const rt::InputError& e) {
        EXPECT_NE(std::string(e.what()).find("DLTF"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("y4_con.npt"), std::string::npos) << e.what();
    }
}

}  // namespace
