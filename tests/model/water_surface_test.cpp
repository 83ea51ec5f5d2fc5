// The shared tridiagonal solver, and the water surface and velocities on the closed basin: a
// surface tilted across the layer tops sloshes through the surface layers while the basin keeps
// its volume, and a surface above layer 2 is reported once. The branch inflow of the inflow
// basin placed by density.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "model/hydro/density.hpp"
#include "model/driver/run.hpp"
#include "model/state/state.hpp"
#include "model/hydro/tridiagonal.hpp"
#include "model/hydro/velocities.hpp"
#include "support/test_support.hpp"
#include "tests/model/basin_case.hpp"
#include "tests/model/hydro_fixture.hpp"

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

TEST(Tridiagonal, SolvesWithoutPivotingIntoEightAndFourByteSolutions) {
    // 2x - y = 1; -x + 2y - z = 0; -y + 2z - w = 0; -z + 2w = 1  ->  x = y = z = w = 1
    const double a[] = {99.0, -1.0, -1.0, -1.0}, d[] = {2.0, 2.0, 2.0, 2.0}, c[] = {-1.0, -1.0, -1.0, 99.0},
                 r[] = {1.0, 0.0, 0.0, 1.0};
    double beta[4], gamma[4], x[4];
    float xf[4];
    y4::tridiagonal(4, a, d, c, r, beta, gamma, x);
    for (double v : x) EXPECT_NEAR(v, 1.0, 1e-15);
    EXPECT_DOUBLE_EQ(beta[1], 1.5);
    y4::tridiagonal(4, a, d, c, r, beta, gamma, xf);
    for (float v : xf) EXPECT_FLOAT_EQ(v, 1.0f);
    // One equation: x = r/d.
    const double r1[] = {3.0}, d1[] = {4.0};
    y4::tridiagonal(1, a, d1, c, r1, beta, gamma, x);
    EXPECT_DOUBLE_EQ(x[0], 0.75);
}

TEST(WaterSurface, TiltedSurfaceSloshesThroughTheLayersAndKeepsTheVolume) {
    TempDir dir;
    testing_support::copy_dir(basin::fixture(), dir.path());
    basin::set_surface(dir.path(), basin::TILTED);
    basin::Recorder rec;
    rt::FixedClock clock;
    rt::Screen screen;
    ASSERT_EQ(y4::run_model(dir.path(), clock, screen, &rec), 0);

    // The first step levels most of the tilt: the surface of the upper end falls from layer 2
    // into layer 3 and that of the lower end rises from layer 4 into layer 3.
    const auto& start = rec.passes.front();
    const auto& first = rec.steps.front();
    EXPECT_EQ(start.KTI[2 - 1], 2);
    EXPECT_EQ(start.KTI[7 - 1], 4);
    EXPECT_EQ(first.KTI[2 - 1], 3);
    EXPECT_EQ(first.KTI[7 - 1], 3);
    float fastest = 0.0f;
    for (float u : first.U) fastest = std::max(fastest, u);
    EXPECT_GT(fastest, 0.1f) << "the water runs downhill";

    // The stored volume never changes by more than round-off: no volume warning, no y4.wrn.
    double worst = 0.0;
    for (double v : rec.volume_change) worst = std::max(worst, std::fabs(v));
    EXPECT_LT(worst, 5.0) << "m^3, against a basin of about 2.5e6 m^3";
    EXPECT_FALSE(fs::exists(dir / "y4.wrn"));

    // The slosh decays towards a level surface.
    const auto& last = rec.steps.back();
    double spread = 0.0;
    for (int i = 2; i <= 7; ++i) spread = std::max(spread, std::fabs(last.Z[i - 1] - last.Z[1]));
    EXPECT_LT(spread, 0.5 * (107.20 - 105.85));
}

TEST(WaterSurface, SurfaceAboveLayerTwoIsReportedOncePerRun) {
    TempDir dir;
    testing_support::copy_dir(basin::fixture(), dir.path());
    basin::set_surface(dir.path(), std::vector<double>(8, 108.3));
    rt::FixedClock clock;
    rt::Screen screen;
    ASSERT_EQ(y4::run_model(dir.path(), clock, screen), 0);
    const auto wrn = testing_support::read_lines(dir / "y4.wrn");
    ASSERT_EQ(wrn.size(), 1u);
    EXPECT_EQ(wrn[0], "Water surface is above the top of layer 2 in segment 2 at day 100.000");
}

// The inflow is placed from the layer of its own density up to the surface, each layer taking at
// most half its volume, then below the starting layer; what is left after the bottom goes to the
// surface layer, so the shares always add up to 1.
TEST(Velocities, InflowPlacedByDensityFillsUpwardThenDownward) {
    enum Volume { HALF_OF_START, UP_TO_TWO_ABOVE, PAST_THE_SURFACE, MORE_THAN_THE_COLUMN, NONE };
    struct Case {
        const char* what;
        int start;  // layer below KT where the inflow's density is met (past KB: denser than all)
        Volume volume;
    };
    const Case cases[] = {
        {"lighter than the surface layer", 0, HALF_OF_START},
        {"denser than every layer", 99, HALF_OF_START},
        {"stops on the way up", 3, UP_TO_TWO_ABOVE},
        {"turns at the surface and continues below the start", 3, PAST_THE_SURFACE},
        {"the remainder after the bottom goes to the surface", 3, MORE_THAN_THE_COLUMN},
        {"no inflow", 3, NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hydro_fixture::FixtureRun r("inflow_basin");
        y4::State& s = *r.s;
        r.at_branch(1, 1);
        const int kt = s.KT, iu = s.IU, kb = s.KB(iu);
        ASSERT_TRUE(s.UP_FLOW(1));
        ASSERT_GE(kb, kt + 5);
        s.PLACE_QIN(1) = true;
        s.TIN(1) = 10.0f;
        for (int jc = 1; jc <= s.NCT; ++jc) s.CIN(jc, 1) = 0.0f;
        const float rho = y4::DENSITY(s, 10.0f, 0.0f, 0.0f);
        const int k0 = std::min(kt + c.start, kb);
        for (int k = kt; k <= kb; ++k) s.RHO(k, iu) = rho + 0.1f * (k - (kt + c.start)) + 0.05f;

        auto half = [&](int k) { return 0.5 * (k == kt ? s.VOLKT(iu) : s.VOL(k, iu)); };
        double volume = 0.0;
        switch (c.volume) {
            case HALF_OF_START: volume = 0.5 * half(k0); break;
            case UP_TO_TWO_ABOVE: volume = half(k0) + half(k0 - 1) + 0.5 * half(k0 - 2); break;
            case PAST_THE_SURFACE:
                for (int k = kt; k <= k0; ++k) volume += half(k);
                volume += 0.5 * half(k0 + 1);
                break;
            case MORE_THAN_THE_COLUMN:
                for (int k = kt; k <= kb; ++k) volume += 3.0 * half(k);
                break;
            case NONE: break;
        }
        s.QIN(1) = static_cast<float>(volume / s.DLT);
        y4::VELOCITIES(s);

        // The expected shares and layer range.
        std::vector<double> want(s.KMX + 1, 0.0);
        int ktpb = k0, kbpb = k0;
        switch (c.volume) {
            case HALF_OF_START:
            case NONE: want[k0] = 1.0; break;
            case UP_TO_TWO_ABOVE:
                want[k0] = half(k0) / volume, want[k0 - 1] = half(k0 - 1) / volume;
                want[k0 - 2] = 1.0 - want[k0] - want[k0 - 1];
                ktpb = k0 - 2;
                break;
            case PAST_THE_SURFACE:
            case MORE_THAN_THE_COLUMN: {
                const int last = c.volume == PAST_THE_SURFACE ? k0 + 1 : kb;
                double given = 0.0;
                for (int k = kt; k <= last; ++k) given += want[k] = half(k) / volume;
                if (c.volume == PAST_THE_SURFACE) given -= want[last], want[last] = 0.0;
                want[c.volume == PAST_THE_SURFACE ? last : kt] += 1.0 - given;
                ktpb = kt + 1;  // the surface layer takes a share, but the range keeps the layer below it
                kbpb = last;
                break;
            }
        }
        double sum = 0.0;
        for (int k = 1; k <= s.KMX; ++k) {
            EXPECT_NEAR(s.QINFR(k, 1), want[k], 1e-5) << "layer " << k;
            sum += s.QINFR(k, 1);
        }
        EXPECT_NEAR(sum, 1.0, 1e-5);
        EXPECT_EQ(s.KTPB(1), ktpb);
        EXPECT_EQ(s.KBPB(1), kbpb);
        EXPECT_FLOAT_EQ(s.U(kt, iu - 1), s.QINFR(kt, 1) * s.QIN(1) / s.BHRKT1(iu - 1));
        for (int k = kt + 1; k <= kb; ++k)
            EXPECT_FLOAT_EQ(s.U(k, iu - 1), s.QINFR(k, 1) * s.QIN(1) / s.BHR(k, iu - 1)) << "layer " << k;
    }
}

}  // namespace
