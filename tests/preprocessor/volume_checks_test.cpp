// Volume-area-elevation checks: the flat fixture's volumes, tables and lengths against a hand
// computation from its widths and layers; the water-surface and CUS findings on a hand-set grid;
// the report grids' deepest layer over segments inside the grid only.
#include <gtest/gtest.h>

#include "grid_test_support.hpp"
#include "preprocessor/setup/setup_checks.hpp"

using namespace pre_test;
using Lines = std::vector<std::string>;

namespace {

// The flat fixture: 1000 m segments, 1 m layers, bottom 100 m, surface 107.5 m, so the surface
// layer is 3 (top 107 m) with Z = -0.5 and the active cells are layers 3 to 9 (KB = 9). Branch 1
// is segments 2-6 with widths in layer 3 of 50..54 m and 4 m less per layer below; branch 2 is
// segments 9-11 with 57..59 m in layer 3.
TEST(VolumeChecks, FixtureVolumesEqualTheHandComputation) {
    CheckedFixture f(flat_fixture_lines());
    f.run();
    const pre::PreState& s = f.s;
    ASSERT_TRUE(f.errors().empty());
    ASSERT_TRUE(f.warnings().empty());
    EXPECT_EQ(s.KTWB(1), 3);
    EXPECT_EQ(s.KB(2), 9);
    EXPECT_FLOAT_EQ(s.Z(2), -0.5f);

    // segment volume = 1000 x (1.5 x B(3) + B(4) + ... + B(9)):
    //   branch 1: 1000 x (75 + 216), (76.5 + 222), (78 + 228), (79.5 + 234), (81 + 240)
    //   branch 2: 1000 x (85.5 + 258), (87 + 264), (88.5 + 270)
    EXPECT_EQ(s.VOLB(1), 291000.0 + 298500.0 + 306000.0 + 313500.0 + 321000.0);
    EXPECT_EQ(s.VOLB(2), 343500.0 + 351000.0 + 358500.0);
    EXPECT_EQ(s.VOLG(1), 1530000.0 + 1053000.0);

    EXPECT_EQ(s.CUS(1), 2);
    EXPECT_EQ(s.CUS(2), 9);
    EXPECT_EQ(s.BRANCH_LENGTH(1), 5000.0f);
    EXPECT_EQ(s.WB_LENGTH(1), 8000.0f);
    EXPECT_EQ(s.SEG_DIST(2), 5000.0f);  // centre of segment 2 to the centre of segment 7
    EXPECT_EQ(s.SEG_DIST(9), 3000.0f);

    // layer 9: widths 26..30 and 33..35 m; layers 2 to 9 of branch 1 sum to 1680 m of width
    EXPECT_EQ(s.BRANCH_AREA(9, 1), 140000.0f);
    EXPECT_EQ(s.BRANCH_VOLUME(9, 1), 140000.0f);
    EXPECT_EQ(s.BRANCH_CELLS(9, 1), 5);
    EXPECT_EQ(s.BRANCH_VOLUME(2, 1), 1680000.0f);
    EXPECT_EQ(s.BRANCH_CELLS(2, 1), 40);
    EXPECT_EQ(s.WB_AREA(9, 1), 242000.0f);
    EXPECT_EQ(s.WB_VOLUME(2, 1), 2832000.0f);
    EXPECT_EQ(s.WB_CELLS(2, 1), 64);
    EXPECT_EQ(s.WB_DEPTH(9, 1), 1.0f);
    EXPECT_EQ(s.WB_DEPTH(2, 1), 2832000.0f / 466000.0f);
    EXPECT_EQ(s.WB_WIDTH(9, 1), 30.25f);
    EXPECT_EQ(s.BRANCH_WIDTH(9, 2), 34.0f);
    EXPECT_EQ(s.WB_AREA(10, 1), 0.0f);  // row KMX is not a layer of the table

    EXPECT_EQ(s.SNP_NSEG(1), 3);
    EXPECT_EQ((std::vector<int>{s.SNP_SEG(1, 1), s.SNP_SEG(2, 1), s.SNP_SEG(3, 1)}), (std::vector<int>{2, 4, 10}));
    EXPECT_EQ(s.SNP_KBMAX(1), 9);
}

// Three branches on a flat grid (layer tops 4, 3, 2, 1, bottom 0 m): branch 1 (2-4) whose first
// segment holds fewer than NL = 2 layers, branch 2 (7-8) starting from segment 3 and ending in
// segment 2, branch 3 (12-13) starting from segment 2.
TEST(VolumeChecks, SurfaceAndUpstreamSegmentFindingsInTheirOrder) {
    HandGrid g(1, 3, 14, 5);
    pre::PreState& s = g.s;
    g.waterbody(1, 1, 3, 1, 0.0f);
    g.branch(1, 2, 4);
    g.branch(2, 7, 8, 3, 2);
    g.branch(3, 12, 13, 2, 0);
    s.NL(1) = 2;
    const float elws[] = {2.5f, 2.5f, 2.5f, 0.4f, 0.0f, 0.8f, 0.8f, 0.8f, 0.8f, 2.5f, 2.5f, 2.5f, 2.5f, 2.5f};
    for (int i = 1; i <= 14; ++i) s.ELWS(i) = elws[i - 1];
    pre::SET_UP_CHECKS(s);
    s.KB.fill(4);
    s.KB(2) = 2;
    pre::CHECK_VOLUME_AREA_ELEVATION(s);

    EXPECT_EQ(g.warnings(), (Lines{
                                "Water surface elevation difference of 2.10m between segment 3and segment 4",
                                "Water surface elevation is close to bottom elevation at segment 4",
                                "Water surface elevation is below bottom elevation at segment 5",
                                "Water surface elevation difference of1.70 m between segment 7and segment 3",
                                "Water surface elevation difference of 1.70 m between segment 8and segment 2",
                            }));
    EXPECT_EQ(g.errors(), (Lines{
                              "Water level too low in branch 1[CUS(JB)=3] connected to branch 2 by downstream head",
                              "Water level too low in branch 1 [CUS(JB)=3[ connected to branch 3 by upstream head",
                          }));
    EXPECT_EQ(s.CUS(1), 3);
}

// A listed report segment outside the grid is kept in the list but not looked up.
TEST(VolumeChecks, ReportSegmentOutsideTheGridIsNotLookedUp) {
    HandGrid g(1, 1, 6, 5);
    pre::PreState& s = g.s;
    g.waterbody(1, 1, 1, 1);
    g.branch(1, 2, 5);
    s.NISNP(1) = 3;
    s.ISNP(1, 1) = 3;
    s.ISNP(2, 1) = 0;
    s.ISNP(3, 1) = 40;
    pre::SET_UP_CHECKS(s);
    s.KB.fill(3);
    pre::CHECK_VOLUME_AREA_ELEVATION(s);
    EXPECT_EQ(s.SNP_NSEG(1), 3);
    EXPECT_EQ(s.SNP_SEG(3, 1), 40);
    EXPECT_EQ(s.SNP_KBMAX(1), 3);
}

}  // namespace
