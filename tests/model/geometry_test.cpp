// The bathymetry file and the initial geometry, checked on a two-branch fixture (a rectangular
// main stem and a trapezoidal side arm joined at segment 4) and on the example reservoir
// against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "model/setup/control_file.hpp"
#include "model/setup/geometry.hpp"
#include "model/setup/process_setup.hpp"
#include "model/setup/switches.hpp"
#include "model/state/start_values.hpp"
#include "model/state/state.hpp"
#include "runtime/errors.hpp"
#include "support/test_support.hpp"

namespace fs = std::filesystem;
using y4::State;

namespace {

const fs::path FIXTURES = fs::path(TAVRIN_FIXTURES) / "geometry";

// The two-branch grid: IMX = 12, KMX = 7, layers of 1 m over a bottom at 100 m. Branch 1 holds
// segments 2-6 (10 m wide down to layer 6), branch 2 segments 9-11 (11, 9, 7, 5 m in layers
// 2-5) and ends in segment 4 of branch 1. `edit` changes the cards before the switches are set.
std::unique_ptr<State> two_branch(const fs::path& dir = FIXTURES,
                                  const std::function<void(State&)>& edit = {}) {
    auto s = std::make_unique<State>(dir);
    s->NWB = 1, s->NBR = 2, s->IMX = 12, s->KMX = 7, s->NDAY = 1;
    y4::allocate_state(*s);
    s->US(1) = 2, s->DS(1) = 6, s->US(2) = 9, s->DS(2) = 11, s->DHS(2) = 4;
    s->NL(1) = s->NL(2) = 1;
    s->BS(1) = 1, s->BE(1) = 2, s->JBDN(1) = 1, s->ELBOT(1) = 100.0f;
    s->BTHFN(1) = "bth_two_branch.npt";
    s->T2I(1) = 10.0f;
    if (edit) edit(*s);
    y4::read_bathymetry(*s);
    y4::set_initial_condition_switches(*s);
    y4::set_start_values(*s, false);
    y4::set_control_switches(*s);
    y4::branch_slopes(*s);
    return s;
}

}  // namespace

TEST(Bathymetry, ReadsEveryBlockOfTheFile) {
    auto s = two_branch();
    EXPECT_FLOAT_EQ(s->DLX(1), 1000.0f);
    EXPECT_FLOAT_EQ(s->DLX(12), 500.0f);  // second line of the block
    EXPECT_FLOAT_EQ(s->ELWS(11), 103.4f);
    EXPECT_FLOAT_EQ(s->PHI0(7), 1.57f);
    EXPECT_FLOAT_EQ(s->PHI0(8), 0.0f);
    EXPECT_FLOAT_EQ(s->FRIC(5), 70.0f);
    EXPECT_FLOAT_EQ(s->H(7, 1), 1.0f);
    EXPECT_FLOAT_EQ(s->B(6, 2), 10.0f);
    EXPECT_FLOAT_EQ(s->B(7, 2), 0.0f);
    EXPECT_FLOAT_EQ(s->B(3, 10), 9.0f);
    EXPECT_FLOAT_EQ(s->B(5, 12), 5.0f);
    EXPECT_FALSE(s->units.is_open(s->BTH(1)));
}

TEST(Bathymetry, MissingOrShortFileNamesTheFile) {
    testing_support::TempDir dir;
    const auto lines = testing_support::read_lines(FIXTURES / "bth_two_branch.npt");
    std::string cut;
    for (std::size_t n = 0; n + 2 < lines.size(); ++n) cut += lines[n] + "\n";  // last width line gone
    testing_support::write_file(dir / "short.npt", cut);

    try {
        two_branch(dir.path(), [](State& s) { s.BTHFN(1) = "none.npt"; });
        FAIL() << "a missing bathymetry file was accepted";
    } catch (const rt::InputError& e) {
        EXPECT_NE(std::string(e.what()).find("none.npt"), std::string::npos) << e.what();
    }
    try {
        two_branch(dir.path(), [](State& s) { s.BTHFN(1) = "short.npt"; });
        FAIL() << "a bathymetry file that ends early was accepted";
    } catch (const rt::InputError& e) {
        EXPECT_EQ(e.where().file, "short.npt") << e.what();
        EXPECT_GE(e.where().line, static_cast<int>(lines.size()) - 2) << e.what();
    }
}

TEST(OutputUnits, CountOnFromTheLastUnit) {
    auto s = two_branch();
    s->NITSR = 2, s->NIWDO = 1;
    s->NUNIT = 44;
    y4::output_units(*s);
    EXPECT_EQ(s->OUTUNIT(1, 1), 44);
    EXPECT_EQ(s->OUTUNIT(1, 7), 50);
    EXPECT_EQ(s->TSRUNIT(1), 51);
    EXPECT_EQ(s->TSRUNIT(2), 52);
    EXPECT_EQ(s->WDOUNIT(1, 1), 53);
    EXPECT_EQ(s->WDOUNIT(1, 4), 56);
    EXPECT_EQ(s->NUNIT, 57);
}

TEST(InitialGeometry, FlatTwoBranchGridMatchesHandValues) {
    auto s = two_branch();
    y4::initial_geometry(*s);
    const State& g = *s;

    // Layer tops 106 (layer 1) down to 100 (layer 7) in every segment, boundaries included.
    for (int i = 1; i <= 12; ++i)
        for (int k = 1; k <= 7; ++k) EXPECT_FLOAT_EQ(g.EL(k, i), 107.0f - k) << k << "," << i;

    // Surface at 103.4: the first layer top at or below it is layer 4 (103 m).
    EXPECT_EQ(g.KTWB(1), 4);
    EXPECT_EQ(g.KTI(5), 3);
    EXPECT_NEAR(g.Z(5), -0.4, 1e-5);
    EXPECT_EQ(g.IZMIN(1), 1);  // the first of equal surfaces
    EXPECT_NEAR(g.ELKT(1), 103.4f, 1e-4f);

    for (int i = 1; i <= 7; ++i) EXPECT_EQ(g.KB(i), 6) << i;
    for (int i = 8; i <= 11; ++i) EXPECT_EQ(g.KB(i), 5) << i;
    EXPECT_EQ(g.KB(12), 5);  // the junction boundary: the shallower of segments 11 and 4
    EXPECT_EQ(g.KBMAX(1), 6);
    EXPECT_EQ(g.KBMIN(6), 6);
    EXPECT_EQ(g.KBMIN(11), 5);
    EXPECT_EQ(g.CUS(1), 2);
    EXPECT_EQ(g.CUS(2), 9);

    // Widths: the junction boundary segment takes the main stem's widths; below the bottom of a
    // flat branch the bottom width continues.
    EXPECT_FLOAT_EQ(g.B(3, 12), 10.0f);
    EXPECT_FLOAT_EQ(g.B(7, 3), 10.0f);
    EXPECT_FLOAT_EQ(g.B(6, 10), 5.0f);
    EXPECT_FLOAT_EQ(g.B(1, 10), 11.0f);

    // Surface cell 102..103.4 m: 0.4 m of layer 3 plus layer 4.
    EXPECT_NEAR(g.HKT(3), 1.4f, 1e-5f);
    EXPECT_NEAR(g.BHKT(3), 0.4f * 10.0f + 10.0f, 1e-4f);
    EXPECT_NEAR(g.BHKT(10), 0.4f * 9.0f + 7.0f, 1e-4f);
    EXPECT_NEAR(g.BKT(10), 10.6f / 1.4f, 1e-4f);
    EXPECT_FLOAT_EQ(g.BH(5, 10), 5.0f);
    EXPECT_FLOAT_EQ(g.BB(4, 10), 6.0f);
    EXPECT_NEAR(g.BHRKT1(3), 14.0f, 1e-4f);
    EXPECT_FLOAT_EQ(g.BR(4, 11), 0.5f * (7.0f + 10.0f));  // face into the junction boundary
    EXPECT_NEAR(g.VOLKT(3), 14000.0f, 0.05f);
    EXPECT_FLOAT_EQ(g.VOL(5, 10), 2500.0f);
    EXPECT_NEAR(g.DEPTHB(6, 3), 3.4f, 1e-5f);
    EXPECT_NEAR(g.DEPTHM(5, 3), 1.9f, 1e-5f);

    // Total initial volume of the active cells equals the water of the two sections: 3.4 m of the
    // 10 m rectangle over 5 km, and (0.4*9 + 7 + 5) m^2 of the side arm over 1.5 km.
    double total = 0.0;
    for (int jb = 1; jb <= 2; ++jb)
        for (int i = g.CUS(jb); i <= g.DS(jb); ++i) {
            total += g.VOLKT(i);
            for (int k = g.KTWB(1) + 1; k <= g.KB(i); ++k) total += g.VOL(k, i);
        }
    EXPECT_NEAR(total, 5 * 1000.0 * 34.0 + 3 * 500.0 * 15.6, 0.5);

    EXPECT_EQ(g.NTAC, 5 * 3 + 3 * 2);
    EXPECT_EQ(g.NTACMX, g.NTAC);
    EXPECT_FLOAT_EQ(g.FETCHU(6, 1), 5000.0f);
    EXPECT_FLOAT_EQ(g.FETCHD(9, 2), 1500.0f);
    EXPECT_FLOAT_EQ(g.DLXMIN, 500.0f);
    EXPECT_FLOAT_EQ(g.DLXMAX, 1000.0f);
    EXPECT_FLOAT_EQ(g.DLXR(11), 500.0f);
    EXPECT_FLOAT_EQ(g.DLXR(12), 500.0f);
    EXPECT_FLOAT_EQ(g.HMIN, 1.0f);
    EXPECT_FLOAT_EQ(g.HMAX2, 1.0f);
    EXPECT_FLOAT_EQ(g.PGFAC(11), 0.5f / 500000.0f);
    EXPECT_FLOAT_EQ(g.AVH(4, 1), 1.0f);
}

// The surface layer from the initial surface: the layer whose top is the first at or below the
// surface, moved up one layer when every surface stands more than 0.8 of the layer above it
// (unless the waterbody takes a vertical profile).
TEST(InitialGeometry, SurfaceLayerFromTheInitialSurface) {
    struct Case {
        float elws;
        bool vertical_profile;
        int kt, kti;
        double z;
        float bhkt_trapezoid;  // surface-cell area of segment 10
    } cases[] = {
        {103.4f, false, 4, 3, -0.4, 0.4f * 9 + 7},
        {103.0f, false, 4, 3, 0.0, 7.0f},          // exactly on a layer top
        {103.9f, false, 3, 3, 0.1, 0.9f * 9},      // moved up a layer
        {103.9f, true, 4, 3, -0.9, 0.9f * 9 + 7},  // a vertical profile keeps the deeper layer
        {104.5f, false, 3, 2, -0.5, 0.5f * 11 + 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ELWS " << c.elws << (c.vertical_profile ? " with profile" : ""));
        auto s = two_branch();
        s->ELWS.fill(c.elws);
        s->VPRON(1) = c.vertical_profile;
        y4::initial_geometry(*s);
        EXPECT_EQ(s->KTWB(1), c.kt);
        EXPECT_EQ(s->KTI(10), c.kti);
        EXPECT_NEAR(s->Z(10), c.z, 1e-5);
        const float hkt = static_cast<float>(s->H(c.kt, 1) - c.z);
        EXPECT_NEAR(s->HKT(10), hkt, 1e-5f);
        EXPECT_NEAR(s->BHKT(3), 10.0f * hkt, 1e-4f);  // rectangle: width times height
        EXPECT_NEAR(s->BHKT(10), c.bhkt_trapezoid, 1e-4f);
        EXPECT_NEAR(s->ELKT(1), c.elws, 1e-4f);
    }
}

TEST(InitialGeometry, SlopedBranchesAreWalkedThroughTheirLinks) {
    auto s = two_branch(FIXTURES, [](State& s) {
        s.SLOPE(1) = 0.0001f;
        s.SLOPE(2) = 0.0002f;
    });
    y4::initial_geometry(*s);
    const State& g = *s;
    const double sa1 = std::sin(std::atan(0.0001)), sa2 = std::sin(std::atan(0.0002));
    const double ca1 = std::cos(std::atan(0.0001));
    // Main stem from its downstream boundary at ELBOT, rising upstream one segment length a step.
    EXPECT_NEAR(g.EL(7, 6), 100.0, 1e-4);
    EXPECT_NEAR(g.EL(7, 5), 100.0 + 1000.0 * sa1, 1e-4);
    EXPECT_NEAR(g.EL(7, 2), 100.0 + 4000.0 * sa1, 1e-4);
    EXPECT_NEAR(g.EL(7, 1), g.EL(7, 2), 1e-6);  // flow boundary: a copy of its neighbour
    EXPECT_NEAR(g.EL(1, 2), g.EL(7, 2) + 6.0 * ca1, 1e-4);
    // Side arm from the junction with segment 4: half of both segment lengths down the slope.
    const double e11 = g.EL(7, 4) + 0.5 * sa2 * (500.0 + 1000.0);
    EXPECT_NEAR(g.EL(7, 11), e11, 1e-4);
    EXPECT_NEAR(g.EL(7, 9), e11 + 1000.0 * sa2, 1e-4);
    EXPECT_NEAR(g.EL(7, 12), e11 - 500.0 * sa2, 1e-4);  // head boundary continues the bed
    EXPECT_NEAR(g.EL(7, 8), g.EL(7, 9), 1e-6);
    // Below the bottom of a sloped branch the widths are 0.01 m.
    EXPECT_FLOAT_EQ(g.B(7, 3), 0.01f);
}

// The other three ways the walk enters a branch. Main stem (2-6) at slope 0.0001, side arm
// (9-11) at 0.0002, the head links set as named; `jbdn` is the branch the walk starts from.
TEST(InitialGeometry, BranchWalkEntersThroughEveryKindOfLink) {
    const double sa1 = std::sin(std::atan(0.0001)), sa2 = std::sin(std::atan(0.0002));
    struct Case {
        const char* what;
        int jbdn, uhs2, dhs2;
        std::function<void(const State&)> check;
    } cases[] = {
        {"main stem ends at the side arm's upstream head", 2, 6, 0,
         [&](const State& g) {
             EXPECT_NEAR(g.EL(7, 7), g.EL(7, 9) + 0.5 * (sa1 * 1000.0 + sa2 * 500.0), 1e-4);
             EXPECT_NEAR(g.EL(7, 2), g.EL(7, 7) + 4000.0 * sa1, 1e-4);
         }},
        {"side arm's upstream head inside the main stem, walk from the side arm", 2, 4, 0,
         [&](const State& g) {
             EXPECT_NEAR(g.EL(7, 4), g.EL(7, 9) + 0.5 * sa2 * 500.0, 1e-4);
             EXPECT_NEAR(g.EL(7, 6), g.EL(7, 4) - 2000.0 * sa1, 1e-4);
             EXPECT_NEAR(g.EL(7, 2), g.EL(7, 4) + 2000.0 * sa1, 1e-4);
             // Flow boundaries of the main stem copy its end columns, as on the other paths.
             for (int k = 1; k <= 7; ++k) {
                 EXPECT_FLOAT_EQ(g.EL(k, 1), g.EL(k, 2)) << k;
                 EXPECT_FLOAT_EQ(g.EL(k, 7), g.EL(k, 6)) << k;
             }
             EXPECT_NEAR(g.HKT(1), g.HKT(2), 0.2f);
             EXPECT_NEAR(g.BHRKT1(6), 0.5f * (g.BHKT(6) + g.BHKT(7)), 1e-3f);
             EXPECT_LT(g.BHRKT1(6), 40.0f);
         }},
        {"side arm's upstream head inside the main stem, walk from the main stem", 1, 4, 0,
         [&](const State& g) {
             EXPECT_NEAR(g.EL(7, 9), g.EL(7, 4) - 0.5 * sa2 * 500.0, 1e-4);
             EXPECT_NEAR(g.EL(7, 11), g.EL(7, 9) - 1000.0 * sa2, 1e-4);
             EXPECT_NEAR(g.EL(7, 8), g.EL(7, 9) + 500.0 * sa2, 1e-4);  // head: the bed continues
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = two_branch(FIXTURES, [&](State& s) {
            s.SLOPE(1) = 0.0001f;
            s.SLOPE(2) = 0.0002f;
            s.JBDN(1) = c.jbdn;
            s.UHS(2) = c.uhs2;
            s.DHS(2) = c.dhs2;
        });
        y4::initial_geometry(*s);
        c.check(*s);
    }
}

TEST(InitialGeometry, RefusesAGridItCannotBuild) {
    struct Case {
        const char* what;
        std::function<void(State&)> edit;  // applied after the switches
        const char* message;
    } cases[] = {
        {"unreachable branch",
         [](State& s) {
             s.SLOPE(1) = 0.01f;
             y4::branch_slopes(s);
             s.ZERO_SLOPE(1) = false;
             s.DHS(2) = 0;
             s.DH_INTERNAL(2) = s.DN_HEAD(2) = false;
         },
         "branch 2"},
        {"downstream branch outside the waterbody",
         [](State& s) {
             s.ZERO_SLOPE(1) = false;
             s.JBDN(1) = 3;
         },
         "JBDN = 3"},
        {"branch past the grid", [](State& s) { s.DS(2) = 12; }, "DS = 12"},
        {"head segment in no branch",
         [](State& s) {
             s.UHS(2) = 8;
             s.UH_INTERNAL(2) = s.UP_HEAD(2) = true;
         },
         "UHS = 8"},
        {"snapshot segment outside the grid",
         [](State& s) {
             s.NISNP(1) = 1;
             s.ISNP(1, 1) = 13;
         },
         "ISNP = 13"},
        {"surface below the layers", [](State& s) { s.ELWS(5) = 100.5f; }, "segment 5"},
        {"no bottom", [](State& s) { s.B(7, 3) = 4.0f; }, "segment 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = two_branch();
        c.edit(*s);
        try {
            y4::initial_geometry(*s);
            ADD_FAILURE() << "accepted";
        } catch (const rt::InputError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// The example reservoir's bathymetry fits its control file: one branch of segments 2-19 under
// 20 layers of 1 m; the surface at 117.5 m lies in layer 2, so the surface layer is 3.
TEST(InitialGeometry, ExampleReservoir) {
    testing_support::TempDir dir;
    testing_support::copy_dir(fs::path(TAVRIN_EXAMPLES) / "reservoir", dir.path());
    State s(dir.path());
    y4::read_control_file(s);
    y4::read_bathymetry(s);
    y4::set_initial_condition_switches(s);
    y4::set_start_values(s, false);
    y4::set_control_switches(s);
    y4::branch_slopes(s);
    y4::initial_geometry(s);

    EXPECT_EQ(s.KTWB(1), 3);
    EXPECT_EQ(s.KB(2), 10);
    EXPECT_EQ(s.KB(19), 19);
    EXPECT_EQ(s.KBMAX(1), 19);
    EXPECT_EQ(s.CUS(1), 2);
    // Segment 2: 46 m wide in layer 2, 2 m narrower each layer down to layer 10; 0.5 m of layer
    // 2 and the layers 3-10 below it hold water.
    double area = s.BHKT(2);
    for (int k = 4; k <= s.KB(2); ++k) area += s.BH(k, 2);
    EXPECT_NEAR(s.BHKT(2), 0.5 * 46.0 + 44.0, 1e-4);
    EXPECT_NEAR(area, 0.5 * 46.0 + 44 + 42 + 40 + 38 + 36 + 34 + 32 + 30, 1e-3);
    EXPECT_NEAR(s.VOLKT(2), 67000.0, 0.1);
}

// A branch whose upstream head is a segment of another waterbody takes its boundary widths from
// that segment by the overlap of the layers: here the second waterbody lies 0.5 m lower, so
// each of its layers spans half of two layers of the first.
TEST(InitialGeometry, HeadInAnotherWaterbodyAveragesOverlappingLayers) {
    State s(FIXTURES);
    s.NWB = 2, s.NBR = 2, s.IMX = 12, s.KMX = 7, s.NDAY = 1;
    y4::allocate_state(s);
    s.US(1) = 2, s.DS(1) = 6, s.US(2) = 9, s.DS(2) = 11, s.UHS(2) = 6;
    s.NL(1) = s.NL(2) = 1;
    for (int jw = 1; jw <= 2; ++jw) s.BS(jw) = s.BE(jw) = s.JBDN(jw) = jw;
    s.ELBOT(1) = 100.0f, s.ELBOT(2) = 99.5f;
    for (int i = 1; i <= 12; ++i) {
        s.DLX(i) = 1000.0f;
        s.ELWS(i) = 103.4f;
        for (int k = 2; k <= 6; ++k) s.B(k, i) = i <= 7 ? 10.0f + k : 10.0f;
    }
    for (int jw = 1; jw <= 2; ++jw)
        for (int k = 1; k <= 7; ++k) s.H(k, jw) = 1.0f;
    y4::set_initial_condition_switches(s);
    y4::set_start_values(s, false);
    y4::set_control_switches(s);
    ASSERT_TRUE(s.UH_INTERNAL(2));
    y4::branch_slopes(s);
    y4::initial_geometry(s);

    EXPECT_EQ(s.UH_BRANCH(2), 1);
    EXPECT_FLOAT_EQ(s.B(1, 8), 12.0f);                     // above the neighbour's layer 2
    EXPECT_FLOAT_EQ(s.B(2, 8), 0.5f * 12.0f + 0.5f * 13.0f);  // 103.5-104.5 m
    EXPECT_FLOAT_EQ(s.B(5, 8), 0.5f * 15.0f + 0.5f * 16.0f);
    EXPECT_FLOAT_EQ(s.B(6, 8), 0.5f * 16.0f);               // half of it lies below the neighbour
    EXPECT_EQ(s.KB(8), 6);
}
