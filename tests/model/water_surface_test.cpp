// The shared tridiagonal solver, and the water surface and velocities on the closed basin: a
// surface tilted across the layer tops sloshes through the surface layers while the basin keeps
// its volume, and a surface above layer 2 is reported once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "model/driver/run.hpp"
#include "model/driver/state.hpp"
#include "model/driver/tridiagonal.hpp"
#include "support/test_support.hpp"
#include "tests/model/basin_case.hpp"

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

}  // namespace
