// Bathymetry checks on hand-set grids: the surface layer, Z and the bottom layer at their edge
// cases, and every width and layer-thickness finding with its exact text, in the order made.
#include <gtest/gtest.h>

#include <cmath>

#include "grid_test_support.hpp"

using namespace pre_test;
using Lines = std::vector<std::string>;

namespace {

// A flat grid of 6 layers (layer tops 15, 14, 13, 12, 11 m, bottom 10 m) and one branch, segments
// 2-4, every cell of layers 2-5 30 m wide, the boundary segments and layers without width.
struct OneBranch : HandGrid {
    OneBranch(float slope = 0.0f) : HandGrid(1, 1, 5, 6) {
        waterbody(1, 1, 1, 1, 10.0f);
        branch(1, 2, 4, 0, 0, slope);
        for (int i = 2; i <= 4; ++i)
            for (int k = 2; k <= 5; ++k) s.B(k, i) = 30.0f;
        s.ELWS.fill(13.5f);
    }
    void check() {
        pre::SET_UP_CHECKS(s);
        pre::CHECK_BATHYMETRY(s);
    }
};

TEST(BathymetryChecks, SurfaceLayerOffsetAndBottomLayer) {
    OneBranch g;
    g.s.ELWS(2) = 13.0f;              // exactly the top of layer 3
    g.s.ELWS(3) = 15.5f;              // above the top of layer 2
    for (int k = 2; k <= 6; ++k) g.s.B(k, 4) = 20.0f;  // widths down to the bottom layer
    g.check();
    const pre::PreState& s = g.s;
    EXPECT_EQ(s.Z(2), 0.0f);
    EXPECT_EQ(s.KTI(2), 2);
    EXPECT_EQ(s.Z(3), -1.5f);
    EXPECT_EQ(s.KTI(3), 2);
    EXPECT_EQ(s.Z(4), -0.5f);         // 13.5 m: the first layer top at or below it is layer 3's
    EXPECT_EQ(s.KTI(4), 2);
    EXPECT_EQ(s.KTWB(1), 3);
    EXPECT_EQ(s.KB(2), 5);
    EXPECT_EQ(s.KB(4), 5);            // KMX - 1
    EXPECT_EQ(s.KB(1), s.KB(2));      // boundary segments take their neighbours'
    EXPECT_EQ(s.KB(5), s.KB(4));
    EXPECT_EQ(s.KBMAX(1), 5);
    EXPECT_EQ(g.errors(), (Lines{"Bottom boundary layer cell width [B(6,4)=20.000] /= 0"}));
}

TEST(BathymetryChecks, SlopingBranchDividesTheOffsetByTheBedCosine) {
    OneBranch g(0.01f);
    g.check();
    const pre::PreState& s = g.s;
    EXPECT_EQ(s.ALPHA(1), std::atan(0.01f));
    for (int i = 1; i <= 5; ++i) {
        int k = 2;
        while (s.EL(k, i) > s.ELWS(i)) ++k;
        EXPECT_EQ(s.Z(i), (s.EL(k, i) - s.ELWS(i)) / std::cos(std::atan(0.01f))) << i;
    }
}

TEST(BathymetryChecks, WidthAndThicknessFindingsInTheirOrder) {
    OneBranch g;
    pre::PreState& s = g.s;
    s.B(2, 1) = 12.0f;   // upstream boundary segment
    s.B(3, 5) = 8.0f;    // downstream boundary segment
    s.B(2, 2) = 4.5f;    // small, and narrower than the layer below
    s.B(1, 3) = 1.0f;    // surface layer: the bottom-layer test is not made
    s.B(6, 3) = 1.0f;
    s.B(3, 4) = 250.0f;  // seven times its upstream neighbour, and wider than layer 2
    s.H(1, 1) = 3.5f;
    s.H(6, 1) = -1.0f;
    g.check();
    EXPECT_EQ(g.errors(), (Lines{
                              "Upstream boundary segment width [B(2,1)=12.000] /= 0 for branch 1",
                              "Downstream boundary segment width [B(3,5)=8.000] /= 0 for branch 1",
                              "Cell width [B(3,2)=30.000] > [B(2,2)=4.500",
                              "Surface boundary layer cell width [B(1,3)=1.000] /= 0",
                              "Cell width [B(3,4)=250.000] > [B(2,4)=30.000",
                              "Layer thickness [H =-1.00] <= 0.0 m for layer 6 in waterbody 1",
                          }));
    EXPECT_EQ(g.warnings(), (Lines{
                                "Cell width [B(2,2)=4.500] < 5m which can cause stability problems",
                                "Cell width [B(3,3)=30.000] < or > 7x width [B(3,4)=250.000]",
                                "Layer thickness [H =3.50] >  3.0 m for layer 1 in waterbody 1",
                            }));
    // after the checks the boundary segments carry their neighbours' widths below layer 1
    EXPECT_EQ(s.B(2, 1), s.B(2, 2));
    EXPECT_EQ(s.B(3, 5), s.B(3, 4));
    EXPECT_EQ(s.B(1, 5), 0.0f);
}

}  // namespace
