// The culvert solver and the pipe discharge on a hand-built state with one pipe: the steady flow
// of a full horizontal culvert against Manning friction and the minor loss, no flow between equal
// levels, the smoothing warning of a forced negative depth, and the sub-steps of a time step.
#include "model/structures/culvert.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "model/driver/allocate.hpp"
#include "model/driver/state.hpp"
#include "model/structures/circular_section.hpp"
#include "model/structures/pipes.hpp"
#include "support/test_support.hpp"

namespace {

constexpr float D = 1.0f, L = 30.0f, N = 0.015f, KL = 0.5f;

struct Culvert : ::testing::Test {
    testing_support::TempDir dir;
    std::unique_ptr<y4::State> p = std::make_unique<y4::State>(dir.path());
    y4::State& s = *p;
    y4::Pipes* pipes = nullptr;

    void SetUp() override {
        s.NWB = 1; s.NBR = 1; s.IMX = 4; s.KMX = 4; s.NPI = 3; s.NDAY = 4;
        y4::allocate_state(s);
        pipes = s.pipes.get();
        pipes->PIPE_DIAM_CUR = D;
        pipes->PIPE_LENGTH_CUR = L;
        pipes->PIPE_FRICTION_CUR = N;
        pipes->PIPE_MINOR_LOSS_CUR = KL;
        pipes->PIPE_EUP_CUR = pipes->PIPE_EDN_CUR = 0.0f;
    }
    float solve(float elu, float eld, float dt, int steps, float jday = 100.0f) {
        float q = 0.0f;
        for (int n = 0; n < steps; ++n) y4::CULVERT_SOLVE(s, elu, eld, q, 1, dt, jday);
        return q;
    }
};

// Both ends submerged: the pipe runs full and settles where the head difference is spent on
// friction and the minor loss, plus the velocity head that the upwind advection charges where
// the water enters from rest (v^2/g). The levels are held half a node spacing outside each end,
// so friction and minor loss act over L + DXC = 4/3 L between them.
TEST_F(Culvert, FullHorizontalCulvertSettlesAtTheManningAndMinorLossFlow) {
    const float dh = 0.2f;
    const float q = solve(3.0f, 3.0f - dh, 0.5f, 4000);
    const double area = M_PI * D * D / 4.0, r = D / 4.0, g = 9.81;
    const double losses = 4.0 / 3.0 * (L * N * N / std::pow(r, 4.0 / 3.0) + KL / (2.0 * g)) + 1.0 / g;
    const double v = std::sqrt(dh / losses);
    EXPECT_NEAR(q, v * area, 0.02 * v * area);
    EXPECT_NEAR(pipes->PIPE_VMAX(1), v, 0.02 * v);
    EXPECT_NEAR(solve(3.0f, 3.0f - dh, 0.5f, 1), q, 1.0E-6f * q);  // settled
    EXPECT_FALSE(pipes->PIPE_FIRST(1));
    EXPECT_FALSE(pipes->PIPE_RESTART(1));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "culvert.wrn"));
}

TEST_F(Culvert, EqualLevelsGiveNoFlow) {
    for (float level : {0.4f, 2.0f}) {
        SCOPED_TRACE(level);
        pipes->PIPE_FIRST(1) = true;
        EXPECT_NEAR(solve(level, level, 1.0f, 50), 0.0f, 1.0E-6f);
        EXPECT_LT(pipes->PIPE_VMAX(1), 1.0E-5f);
    }
}

// A downstream level below the pipe's outlet: the straight profile starts negative, the depths
// are smoothed and each such solution writes one line; a culvert.wrn of an earlier run is
// written again from its beginning.
TEST_F(Culvert, ForcedNegativeDepthWritesTheWarningLine) {
    testing_support::write_file(dir.path() / "culvert.wrn", std::string(20, 'x') + "\n" + std::string(300, 'y') + "\n");
    float q = 0.0f;
    y4::CULVERT_SOLVE(s, 0.05f, -0.5f, q, 3, 0.1f, 125.5f);
    y4::CULVERT_SOLVE(s, 0.05f, -0.5f, q, 3, 0.1f, 125.75f);
    s.units.close(y4::CULVERT_UNIT);
    const auto lines = testing_support::read_lines(dir.path() / "culvert.wrn");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "water levels for culvert   3 on Julian Day    125.500 are <= 0 - predictions have been smoothed");
    EXPECT_EQ(lines[1].substr(43, 10), "   125.750");
    EXPECT_EQ(lines[0].size(), 95u);
}

// ---- PIPE_DISCHARGE ----

struct PipeDischarge : Culvert {
    void SetUp() override {
        Culvert::SetUp();
        s.KTWB(1) = 2;
        s.BS(1) = s.BE(1) = 1;
        s.US(1) = 2; s.DS(1) = 3;
        s.COSA(1) = 1.0f;
        for (int i = 1; i <= s.IMX; ++i) {
            s.DLX(i) = 100.0f;
            for (int k = 1; k <= s.KMX; ++k) s.EL(k, i) = 10.0f - static_cast<float>(k);
        }
        for (int jp = 1; jp <= s.NPI; ++jp) {
            s.IUPI(jp) = 2; s.IDPI(jp) = 3;
            s.JBUPI(jp) = s.JBDPI(jp) = 1;
            s.JWUPI(jp) = s.JWDPI(jp) = 1;
            s.LATPIC_ON(jp) = true;
            s.DLXPI(jp) = L; s.FPI(jp) = N; s.FMINPI(jp) = KL;
            s.EUPI(jp) = s.EDPI(jp) = 5.0f;
        }
        s.WPI(1) = D;  // pipes 2 and 3 have no diameter
        s.DLT = 100.0f;
    }
    // Water surfaces at the pipe's two ends (the surface layer's top is 8 m).
    void levels(float up, float dn) {
        s.Z(2) = 8.0 - up;
        s.Z(3) = 8.0 - dn;
    }
};

TEST_F(PipeDischarge, NoFlowTestsClearTheFlowAndMarkARestart) {
    s.EUPI(1) = s.EDPI(1) = 0.0f;
    struct Case {
        const char* what;
        float diameter, up, dn;
    };
    const Case cases[] = {
        {"no diameter", 0.0f, 2.0f, 1.0f},
        {"both heads within 1 mm of the higher end", D, 0.001f, 0.0005f},
        {"1.5 cm on the higher side", D, 0.015f, -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.WPI(1) = c.diameter;
        levels(c.up, c.dn);
        pipes->PIPE_RESTART(1) = false;
        s.QPIOLD(1) = 0.3f;
        y4::PIPE_DISCHARGE(s, 5, 100.0f);
        EXPECT_EQ(s.QPI(1), 0.0f);
        EXPECT_EQ(s.QPIOLD(1), 0.0f);
        EXPECT_TRUE(pipes->PIPE_RESTART(1));
    }
    s.WPI(1) = D;
    levels(0.02f, -1.0f);  // 2 cm passes the tests
    y4::PIPE_DISCHARGE(s, 5, 100.0f);
    EXPECT_GT(s.QPI(1), 0.0f);
}

// The first step of a run (NIT = 0) takes ten sub-steps of DLT/10; later steps follow the
// Courant limit of the last solution. A reverse head gives a reverse flow.
TEST_F(PipeDischarge, SubStepsFillTheStepAndTheFlowFollowsTheHead) {
    levels(7.0f, 6.5f);
    y4::PIPE_DISCHARGE(s, 0, 100.0f);
    EXPECT_EQ(s.DLTPI(1), 10.0f);
    EXPECT_GT(s.QPI(1), 0.0f);
    EXPECT_EQ(s.QPIOLD(1), s.QPI(1));
    y4::PIPE_DISCHARGE(s, 5, 100.0f);
    EXPECT_LT(s.DLTPI(1), 0.8f * (L / 3.0f) / 0.5f);
    EXPECT_GT(s.DLTPI(1), 0.0f);

    levels(6.5f, 7.0f);
    for (int n = 0; n < 200; ++n) y4::PIPE_DISCHARGE(s, 5, 100.0f);
    EXPECT_LT(s.QPI(1), 0.0f);
}

// A pipe without a downstream segment releases into a free outfall: water flows out, never in.
TEST_F(PipeDischarge, PipeWithoutADownstreamSegmentOnlyReleases) {
    s.IDPI(1) = 0;
    s.EUPI(1) = s.EDPI(1) = -30.0f;  // below the old fixed outfall level of -1 m
    s.EL(2, 2) = -20.0f;
    s.Z(2) = 0.0;
    for (int n = 0; n < 20; ++n) {
        y4::PIPE_DISCHARGE(s, 5, 100.0f);
        ASSERT_GE(s.QPI(1), 0.0f) << n;
    }
    EXPECT_GT(s.QPI(1), 0.0f);
}

}  // namespace
