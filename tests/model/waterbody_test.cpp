// Links between two waterbodies whose layers do not line up, on a hand-built level state:
// waterbody 1 holds branch 1 (segments 2-3, boundary cells 1 and 4) with 2 m layers 2..4,
// waterbody 2 holds branch 2 (segments 6-7, boundary cells 5 and 8) with 1.5 m layers 2..5.
// Both columns run from 10 m down to 4 m and are 10 m wide, so
//   waterbody 1: [8,10] [6,8] [4,6]          waterbody 2: [8.5,10] [7,8.5] [5.5,7] [4,5.5].
#include "model/structures/waterbody.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>

#include "model/setup/process_setup.hpp"
#include "model/state/branch_walk.hpp"
#include "model/structures/structures_setup.hpp"
#include "tests/model/hydro_fixture.hpp"

namespace {

constexpr float WIDTH = 10.0f;

struct Links : ::testing::Test {
    std::unique_ptr<y4::State> p = std::make_unique<y4::State>();
    y4::State& s = *p;
    int jc = 0;  // the one active constituent

    void SetUp() override {
        s.NWB = 2; s.NBR = 2; s.IMX = 8; s.KMX = 8;
        y4::allocate_state(s);
        ASSERT_TRUE(s.waterbody_links);
        s.DLT = 2.0f;
        column(1, 1, 1, 4, 2.0f);
        column(2, 2, 5, 8, 1.5f);
        y4::set_branch_waterbodies(s);  // as the start-up does once BS and BE are read
        s.NAC = 1;
        jc = s.CN(1) = 2;
    }

    // Waterbody jw with branch jb over segments first+1..last-1, layers of thickness h from 10 m
    // down to 4 m (layer 2 at the surface).
    void column(int jw, int jb, int first, int last, float h) {
        const int kb = 1 + static_cast<int>(std::lround(6.0f / h));
        s.BS(jw) = s.BE(jw) = jb;
        s.KTWB(jw) = 2;
        s.US(jb) = s.CUS(jb) = first + 1;
        s.DS(jb) = last - 1;
        s.COSA(jb) = 1.0f;
        s.SINA(jb) = 0.0f;
        for (int k = 1; k <= s.KMX; ++k) s.H(k, jw) = h;
        for (int i = first; i <= last; ++i) {
            s.KB(i) = kb;
            s.DLX(i) = 100.0f;
            s.HKT(i) = s.HKTOLD(i) = h;
            s.BHKTOLD(i) = s.BHRKT1(i) = s.BHRKTOLD(i) = WIDTH * h;
            for (int k = 1; k <= s.KMX; ++k) {
                s.EL(k, i) = 10.0f - (k - 2) * h;
                s.B(k, i) = WIDTH;
                s.BHR(k, i) = WIDTH * h;
            }
        }
    }

    void at(int jw, int jb) {
        s.JW = jw;
        s.JB = jb;
        s.KT = s.KTWB(jw);
        s.IU = s.CUS(jb);
        s.ID = s.DS(jb);
    }
    y4::WaterbodyLinks& w() { return *s.waterbody_links; }
};

float column_sum(const rt::Array2<float>& a, int i, int k1, int k2) {
    float sum = 0.0f;
    for (int k = k1; k <= k2; ++k) sum += a(k, i);
    return sum;
}

TEST_F(Links, SetUpSizesAndZeroesTheWorkArrays) {
    y4::WATERBODY(s);
    EXPECT_EQ(w().EL_LINKED.size(), s.KMX);
    EXPECT_EQ(w().EL_OWN.size(), s.KMX);
    EXPECT_EQ(w().C_SUM_LINKED.size(), s.NCT);
    EXPECT_EQ(w().QUH_LINKED.extent1(), s.KMX);
    EXPECT_EQ(w().QUH_LINKED.extent2(), s.IMX);
    EXPECT_EQ(w().QDH_LINKED.extent2(), s.IMX);
    for (float v : w().QDH_LINKED) EXPECT_EQ(v, 0.0f);
}

// Branch 2 (1.5 m layers) takes its upstream boundary column from segment 3 (2 m layers): each
// own layer gets the thickness-weighted average of the linked layers it overlaps.
TEST_F(Links, UpstreamDensityMapsLayersByOverlap) {
    at(2, 2);
    s.UHS(2) = 3;
    const float t[] = {0, 0, 20.0f, 16.0f, 12.0f};  // linear in elevation: 2 z + 2 at the centres
    for (int l = 2; l <= 4; ++l) {
        s.T1(l, 3) = t[l];
        s.T2(l, 3) = t[l] + 1.0f;
        s.C1(l, 3, jc) = 7.0f;  // uniform
    }
    y4::UPSTREAM_DENSITY_LINK(s);
    EXPECT_EQ(s.JJB, 1);
    const float expect[] = {0, 0, 20.0f, (0.5f * 20.0f + 16.0f) / 1.5f, (16.0f + 0.5f * 12.0f) / 1.5f, 12.0f};
    for (int k = 2; k <= 5; ++k) {
        EXPECT_NEAR(s.T1(k, 5), expect[k], 1e-5f) << k;
        EXPECT_NEAR(s.T2(k, 5), expect[k] + 1.0f, 1e-5f) << k;
        EXPECT_NEAR(s.C1(k, 5, jc), 7.0f, 1e-5f) << k;
        EXPECT_EQ(s.C2(k, 5, jc), s.C1(k, 5, jc));
        EXPECT_EQ(s.CONC_KIN(k, 5, jc), s.C1(k, 5, jc));
    }
    EXPECT_EQ(s.C1(2, 5, 1), 0.0f);  // not an active constituent
}

// Branch 1 (2 m) takes its downstream boundary column from segment 6 (1.5 m): the own surface
// layer covers linked layer 2 (weighted by its surface area) and half a metre of layer 3.
TEST_F(Links, DownstreamDensityMapsLayersByOverlap) {
    at(1, 1);
    s.DHSI(1) = 6;
    const float t[] = {0, 0, 19.0f, 16.0f, 13.0f, 10.0f};
    for (int l = 2; l <= 5; ++l) {
        s.T1(l, 6) = s.T2(l, 6) = t[l];
        s.C1(l, 6, jc) = 2.0f * t[l];
    }
    y4::DOWNSTREAM_DENSITY_LINK(s);
    const float expect[] = {0, 0, (1.5f * 19.0f + 0.5f * 16.0f) / 2.0f, (16.0f + 13.0f) / 2.0f,
                            (0.5f * 13.0f + 1.5f * 10.0f) / 2.0f};
    for (int k = 2; k <= 4; ++k) {
        EXPECT_NEAR(s.T1(k, 4), expect[k], 1e-5f) << k;
        EXPECT_NEAR(s.T2(k, 4), expect[k], 1e-5f) << k;
        EXPECT_NEAR(s.CONC_KIN(k, 4, jc), 2.0f * expect[k], 1e-4f) << k;
    }
}

// Zero weights: the downstream link stops and leaves that cell and the deeper ones alone; the
// upstream one copies the linked layer where the walk stands.
TEST_F(Links, ZeroWeightsStopDownstreamAndCopyUpstream) {
    for (int k = 2; k <= 5; ++k) s.B(k, 6) = 0.0f;
    s.BHKTOLD(6) = 0.0f;
    for (int l = 2; l <= 5; ++l) s.T1(l, 6) = 30.0f + l;
    for (int k = 2; k <= 4; ++k) s.T1(k, 4) = -1.0f;
    at(1, 1);
    s.DHSI(1) = 6;
    y4::DOWNSTREAM_DENSITY_LINK(s);
    for (int k = 2; k <= 4; ++k) EXPECT_EQ(s.T1(k, 4), -1.0f) << k;

    for (int k = 2; k <= 4; ++k) s.B(k, 3) = 0.0f;
    s.BHKTOLD(3) = 0.0f;
    for (int l = 2; l <= 4; ++l) s.T1(l, 3) = 20.0f + l;
    at(2, 2);
    s.UHS(2) = 3;
    y4::UPSTREAM_DENSITY_LINK(s);
    // Own layer 3 [7,8.5] spans into linked layer 3; layer 4 [5.5,7] into linked layer 4.
    EXPECT_EQ(s.T1(3, 5), 23.0f);
    EXPECT_EQ(s.T1(4, 5), 24.0f);
}

// The upstream head flow of branch 2 (own layers of 1.5 m) drawn from segment 3 (2 m layers):
// each linked layer takes the overlapping shares of the own layer flows, all of it arrives, and
// QSS loses exactly what QUH_LINKED holds. The downstream twin does the same the other way.
TEST_F(Links, HeadFlowsAreSharedByOverlapAndConserved) {
    const float q[] = {0, 0, 1.5f, 3.0f, 4.5f, 6.0f};  // VOLUH / DLT of own layers 2..5
    for (int k = 2; k <= 5; ++k) s.VOLUH(k, 2) = q[k] * s.DLT;
    for (int l = 2; l <= 4; ++l) s.QSS(l, 3) = 100.0f;
    at(2, 2);
    s.UHS(2) = 3;
    y4::UPSTREAM_HEAD_LINK(s);
    const float f[] = {0, 0, q[2] + q[3] / 3.0f, (2.0f / 3.0f) * (q[3] + q[4]), q[4] / 3.0f + q[5]};
    for (int l = 2; l <= 4; ++l) {
        EXPECT_NEAR(w().QUH_LINKED(l, 3), f[l], 1e-5f) << l;
        EXPECT_NEAR(s.QSS(l, 3), 100.0f - w().QUH_LINKED(l, 3), 1e-5f) << l;
    }
    EXPECT_NEAR(column_sum(w().QUH_LINKED, 3, 2, 4), 15.0f, 1e-5f);

    const float qd[] = {0, 0, 2.0f, -1.0f, 4.0f};  // VOLDH / DLT of branch 1's layers 2..4
    for (int k = 2; k <= 4; ++k) s.VOLDH(k, 1) = qd[k] * s.DLT;
    at(1, 1);
    s.DHSI(1) = 6;
    y4::DOWNSTREAM_HEAD_LINK(s);
    EXPECT_NEAR(w().QDH_LINKED(2, 6), 0.75f * qd[2], 1e-6f);  // within the own surface layer
    EXPECT_NEAR(column_sum(w().QDH_LINKED, 6, 2, 5), 5.0f, 1e-5f);
    EXPECT_NEAR(column_sum(s.QSS, 6, 2, 5), 5.0f, 1e-5f);
}

// An own column shallower than the linked one: the deeper linked layers keep their values.
TEST_F(Links, ShallowOwnColumnLeavesDeeperLinkedLayers) {
    s.KB(6) = 3;  // own column of branch 2 ends at 7 m, inside linked layer 3 [6,8]
    for (int k = 2; k <= 3; ++k) s.VOLUH(k, 2) = 3.0f * s.DLT;
    w().QUH_LINKED(4, 3) = 9.0f;
    at(2, 2);
    s.UHS(2) = 3;
    y4::UPSTREAM_HEAD_LINK(s);
    EXPECT_NEAR(w().QUH_LINKED(2, 3), 3.0f + 1.0f, 1e-5f);
    EXPECT_NEAR(w().QUH_LINKED(3, 3), 2.0f, 1e-5f);  // the rest of own layer 3
    EXPECT_EQ(w().QUH_LINKED(4, 3), 9.0f);
    EXPECT_EQ(s.QSS(4, 3), 0.0f);
}

// The quantity carried by the head flows: a uniform upwind value carries value x flow, taken
// from the boundary cell for flow into the branch and from the branch's own end segment when
// the flow runs back.
TEST_F(Links, ConcentrationFluxUsesTheUpwindColumn) {
    struct Case { float sign, carried; } cases[] = {{1.0f, 5.0f}, {-1.0f, 8.0f}};
    for (const Case& c : cases) {
        for (int k = 2; k <= 5; ++k) {
            s.VOLUH(k, 2) = c.sign * k * s.DLT;
            s.T1(k, 5) = 5.0f;  // boundary cell IU-1
            s.T1(k, 6) = 8.0f;  // first segment IU
        }
        for (int l = 2; l <= 4; ++l) s.TSRCE(l, 3) = 0.0f;
        at(2, 2);
        s.UHS(2) = 3;
        y4::UPSTREAM_HEAD_LINK(s);
        y4::UPSTREAM_CONC_LINK(s, s.T1, s.TSRCE.view());
        for (int l = 2; l <= 4; ++l)
            EXPECT_NEAR(s.TSRCE(l, 3), -c.carried * w().QUH_LINKED(l, 3), 1e-4f) << c.sign << " " << l;
        EXPECT_NEAR(column_sum(s.TSRCE, 3, 2, 4), -c.sign * c.carried * 14.0f, 1e-3f);
    }
}

// A linear profile across the downstream face, carried into segment 6: the linked layer that
// spans two own layers takes their overlap-weighted mean.
TEST_F(Links, ConcentrationFluxAveragesOverOwnLayers) {
    for (int k = 2; k <= 4; ++k) {
        s.VOLDH(k, 1) = 2.0f * s.DLT;
        s.T1(k, 3) = 10.0f * k;  // own last segment ID, upwind for outflow
    }
    at(1, 1);
    s.DHSI(1) = 6;
    y4::DOWNSTREAM_HEAD_LINK(s);
    y4::DOWNSTREAM_CONC_LINK(s, s.T1, s.TSRCE.view());
    // Linked layer 3 [7,8.5]: 0.5 m of own layer 2, 1 m of own layer 3.
    const float c3 = (0.5f * 20.0f + 1.0f * 30.0f) / 1.5f;
    EXPECT_NEAR(s.TSRCE(2, 6), 20.0f * w().QDH_LINKED(2, 6), 1e-4f);
    EXPECT_NEAR(s.TSRCE(3, 6), c3 * w().QDH_LINKED(3, 6), 1e-4f);
}

// End-to-end continuation of branch 1 into branch 2: the flows leaving segment 3 are spread
// over the upstream face of branch 2 by overlap and none is lost; the part of the linked bottom
// layer below an own layer goes into the next own layer.
TEST_F(Links, SurfaceLinkSpreadsTheFaceFlowsAndConservesThem) {
    s.UHS(2) = 3;
    s.DHS(1) = 6;
    const float ql[] = {0, 0, 8.0f, 6.0f, 4.0f};
    for (int l = 2; l <= 4; ++l) s.U(l, 3) = ql[l] / s.BHR(l, 3);
    at(2, 2);
    y4::UPSTREAM_SURFACE_LINK(s);
    EXPECT_EQ(s.JJB, 1);
    auto flow = [&](int k) { return s.U(k, 5) * (k == 2 ? s.BHRKT1(5) : s.BHR(k, 5)); };
    const float expect[] = {0, 0, 0.75f * ql[2], 0.25f * ql[2] + 0.5f * ql[3], 0.5f * ql[3] + 0.25f * ql[4],
                            0.75f * ql[4]};
    float sum = 0.0f;
    for (int k = 2; k <= 5; ++k) {
        EXPECT_NEAR(flow(k), expect[k], 1e-5f) << k;
        sum += flow(k);
    }
    EXPECT_NEAR(sum, 18.0f, 1e-5f);
}

// Identical layers on level branches: below the surface the face flows copy layer by layer.
TEST_F(Links, SurfaceLinkCopiesIdenticalLayers) {
    column(2, 2, 5, 8, 2.0f);
    s.UHS(2) = 3;
    for (int l = 2; l <= 4; ++l) s.U(l, 3) = 0.1f * l;
    at(2, 2);
    y4::UPSTREAM_SURFACE_LINK(s);
    for (int k = 2; k <= 4; ++k) EXPECT_NEAR(s.U(k, 5), 0.1f * k, 1e-6f) << k;
}

// Junction momentum at segment 3 from branch 2, which starts there: the lateral inflow sums
// the linked layer flows, |sin DPHI0| of them, and the momentum takes the cos DPHI0 part.
TEST_F(Links, FlowLinkAddsLateralInflowAndMomentumMagnitudes) {
    const float qv[] = {0, 0, 1.0f, -2.0f, 3.0f, 4.0f, 0.0f};
    for (int l = 2; l <= 5; ++l) {
        s.VOLUH(l, 2) = qv[l] * s.DLT;
        s.U(l, 5) = 0.2f;
    }
    struct Case { float dphi; } cases[] = {{0.0f}, {0.5f * y4::State::PI}};
    for (const Case& c : cases) {
        s.ADMXJ.fill(0.0f);
        s.QLAT.fill(0.0f);
        at(1, 1);
        s.I = 3;
        s.JJB = 2;
        s.DPHI0 = c.dphi;
        y4::UPSTREAM_FLOW_LINK(s);
        const float sn = std::fabs(std::sin(c.dphi)), cs = std::fabs(std::cos(c.dphi));
        // Own layer 2 [8,10]: linked layer 2 whole, 0.5 m of layer 3.
        const float q2 = qv[2] + qv[3] / 3.0f;
        EXPECT_NEAR(s.QLAT(2, 3), sn * std::fabs(q2), 1e-5f) << c.dphi;
        const float u2 = 0.2f * 1.5f * WIDTH / (2.0f * WIDTH);
        EXPECT_NEAR(s.ADMXJ(2, 3), cs * std::fabs(u2 * q2) / 100.0f, 1e-6f) << c.dphi;
        for (int k = 2; k <= 4; ++k) {
            EXPECT_GE(s.QLAT(k, 3), 0.0f);
            EXPECT_GE(s.ADMXJ(k, 3), 0.0f);
        }
    }
}

// The channel split into two waterbodies (1 m and 1.5 m layers) joined end to end: the run
// goes through, the water crosses the link, and the volume balance closes over both.
TEST(LinkedRun, TwoWaterbodiesCloseTheirVolumeBalance) {
    hydro_fixture::FixtureRun r("linked_channel");
    y4::State& s = *r.s;
    ASSERT_EQ(s.NWB, 2);
    ASSERT_NE(s.KTWB(1), s.KTWB(2));
    r.loop();
    double through = 0.0;
    for (int k = s.KTWB(2); k <= s.KB(9); ++k)
        through += s.U(k, 8) * (k == s.KTWB(2) ? s.BHRKT1(8) : s.BHR(k, 8));
    EXPECT_NEAR(through, 5.0, 0.05);  // the inflow passes into branch 2 through its upstream face
    // The storage changes little in the steady channel: the balance is held to a small part of
    // the water that went through.
    const double tol = 1e-4 * s.VOLINBR(1);
    ASSERT_GT(tol, 1.0);
    double spatial = 0.0, temporal = 0.0;
    for (int jb = 1; jb <= 2; ++jb) {
        EXPECT_NEAR(s.VOLSBR(jb), s.VOLTBR(jb), tol) << jb;
        spatial += s.VOLSBR(jb);
        temporal += s.VOLTBR(jb);
    }
    EXPECT_NEAR(spatial, temporal, tol);
    EXPECT_FALSE(std::filesystem::exists(r.dir() / "y4.wrn") &&
                 testing_support::read_file(r.dir() / "y4.wrn").find("volume error") != std::string::npos);
}

}  // namespace
