// Initial conditions on the two-branch fixture (segments 2-6 with layers 4-6 active, segments
// 9-11 with layers 4-5): uniform values, vertical and longitudinal profile files, the branch
// accounts, epiphyton and sediment per volume, and the errors of a missing or short file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "model/hydro/density.hpp"
#include "model/setup/control_file.hpp"
#include "model/setup/geometry.hpp"
#include "model/setup/graph_names.hpp"
#include "model/setup/initial_conditions.hpp"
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

// The fixture grid with constituents on and constituent 3 (ammonium) the one active
// constituent; `cards` sets the initial values before the switches turn them into kinds.
std::unique_ptr<State> fixture(const std::function<void(State&)>& cards, const fs::path& dir = FIXTURES,
                               int epiphyton_groups = 0) {
    auto s = std::make_unique<State>(dir);
    s->NWB = 1, s->NBR = 2, s->IMX = 12, s->KMX = 7, s->NDAY = 1, s->NEP = epiphyton_groups;
    y4::allocate_state(*s);
    s->US(1) = 2, s->DS(1) = 6, s->US(2) = 9, s->DS(2) = 11, s->DHS(2) = 4;
    s->NL(1) = s->NL(2) = 1;
    s->BS(1) = 1, s->BE(1) = 2, s->JBDN(1) = 1, s->ELBOT(1) = 100.0f;
    s->BTHFN(1) = "bth_two_branch.npt";
    s->VPRFN(1) = "vpr_two_branch.npt";
    s->LPRFN(1) = "lpr_two_branch.npt";
    s->CCC = y4::KW_ON;
    s->CAC(3) = y4::KW_ON;
    s->FSED(1) = 1.0f;
    cards(*s);
    y4::read_bathymetry(*s);
    y4::set_initial_condition_switches(*s);
    y4::set_start_values(*s, false);
    y4::set_control_switches(*s);
    y4::branch_slopes(*s);
    s->NAC = 1;
    s->CN(1) = 3;
    y4::initial_geometry(*s);
    return s;
}

// Calls f for every active cell (K, I) of the fixture.
void each_cell(const State& s, const std::function<void(int, int)>& f) {
    for (int jb = 1; jb <= s.NBR; ++jb)
        for (int i = s.CUS(jb); i <= s.DS(jb); ++i)
            for (int k = s.KTWB(1); k <= s.KB(i); ++k) f(k, i);
}

}  // namespace

TEST(InitialConditions, UniformValuesAccountsAndDensities) {
    auto s = fixture([](State& s) {
        s.T2I(1) = 10.0f;
        s.C2IWB(3, 1) = 2.0f;
        s.EBC(1) = y4::KW_ON;
        s.ICEC(1) = y4::KW_ON;
        s.ICEI(1) = 0.2f;
        s.DX(1) = 1.5f;
    });
    y4::initial_conditions(*s);
    const State& g = *s;
    each_cell(g, [&](int k, int i) {
        EXPECT_FLOAT_EQ(g.T2(k, i), 10.0f);
        EXPECT_FLOAT_EQ(g.T1(k, i), 10.0f);
        EXPECT_FLOAT_EQ(g.CONC_KIN(k, i, 3), 2.0f);
        EXPECT_FLOAT_EQ(g.C1(k, i, 3), 2.0f);
        EXPECT_FLOAT_EQ(g.C2(k, i, 3), 2.0f);
    });
    EXPECT_FLOAT_EQ(g.T2(3, 4), 0.0f);  // above the surface layer: untouched
    EXPECT_FLOAT_EQ(g.T2(6, 10), 0.0f);  // below the side arm's bottom

    // The accounts start with the contents: 170000 m^3 in branch 1, 23400 m^3 in branch 2.
    EXPECT_NEAR(g.ENLAYBR(1), 10.0 * 170000.0, 2.0);
    EXPECT_NEAR(g.ENLAYBR(2), 10.0 * 23400.0, 1.0);
    EXPECT_NEAR(g.CMBRT(3, 1), 2.0 * 170000.0, 1.0);
    EXPECT_NEAR(g.CMBRT(3, 2), 2.0 * 23400.0, 1.0);

    EXPECT_FLOAT_EQ(g.ICETH(5), 0.2f);
    EXPECT_TRUE(g.ICE(10));

    const float rho = y4::DENSITY(g, 10.0f, 0.0f, 0.0f);
    each_cell(g, [&](int k, int i) { EXPECT_FLOAT_EQ(g.RHO(k, i), rho); });

    // Viscosity at the interfaces above the face bottom of every face that carries flow: the
    // main stem's last face has no head beyond it, the side arm's last face joins segment 4.
    EXPECT_FLOAT_EQ(g.AZ(5, 2), 1.4e-6f);
    EXPECT_FLOAT_EQ(g.AZ(6, 2), 0.0f);
    EXPECT_FLOAT_EQ(g.AZ(4, 6), 0.0f);
    EXPECT_FLOAT_EQ(g.AZ(4, 11), 1.4e-6f);
    EXPECT_FLOAT_EQ(g.DXCELL(6, 5), 1.5f);
    EXPECT_FLOAT_EQ(g.DXCELL(4, 6), 0.0f);

    // The saved state is a copy.
    EXPECT_DOUBLE_EQ(g.Z_SAVE(5), g.Z(5));
    EXPECT_FLOAT_EQ(g.AZ_SAVE(5, 2), 1.4e-6f);
    EXPECT_FLOAT_EQ(g.BKTOLD(10), g.BKT(10));
    EXPECT_FLOAT_EQ(g.HRKT1_SAVE(3), g.HRKT1(3));
}

// Epiphyton per volume counts both side walls, the bank step to the next layer and, at the
// bottom cell, the bed; sediment is given per area and kept per volume, scaled by FSED.
TEST(InitialConditions, EpiphytonAndSedimentPerVolume) {
    auto s = fixture(
        [](State& s) {
            s.EPIC(1, 1) = y4::KW_ON;
            s.EPICI(1, 1) = 2.0f;
            s.SEDC(1) = y4::KW_ON;
            s.SEDCI(1) = 5.0f;
            s.FSED(1) = 0.5f;
        },
        FIXTURES, 1);
    y4::initial_conditions(*s);
    const State& g = *s;
    // Rectangle (segment 3): surface cell 1.4 m high, 14 m^2; layers 5 and 6 10 m wide.
    EXPECT_NEAR(g.EPC(4, 3, 1), (10 - 10 + 2 * 1.4f) * 2 / 14.0f, 1e-5f);
    EXPECT_NEAR(g.EPC(5, 3, 1), 2.0f * 2 / 10.0f, 1e-5f);
    EXPECT_NEAR(g.EPC(6, 3, 1), (2.0f + 10) * 2 / 10.0f, 1e-5f);
    // Trapezoid (segment 10): surface cell 10.6 m^2 in a 9 m wide layer above, 5 m layer below.
    EXPECT_NEAR(g.EPC(4, 10, 1), (9 - 5 + 2 * 1.4f) * 2 / 10.6f, 1e-5f);
    EXPECT_NEAR(g.EPC(5, 10, 1), (2.0f + 5) * 2 / 5.0f, 1e-5f);
    EXPECT_FLOAT_EQ(g.EPIBIO(5, 10, 1), 2.0f);

    EXPECT_NEAR(g.SED(4, 3), 0.5f * 5.0f / 1.4f, 1e-5f);
    EXPECT_NEAR(g.SED(6, 3), 0.5f * 5.0f, 1e-5f);
}

TEST(InitialConditions, VerticalProfileByLayerInEverySegment) {
    // T2I = -1 and C2IWB = -1 take the vertical file: a block of layers KT..KBMAX (4-6) each.
    auto s = fixture([](State& s) {
        s.T2I(1) = -1.0f;
        s.C2IWB(3, 1) = -1.0f;
    });
    ASSERT_TRUE(s->VPRON(1));
    y4::initial_conditions(*s);
    const float temp[] = {20.0f, 15.0f, 10.0f}, conc[] = {1.0f, 2.0f, 3.0f};
    each_cell(*s, [&](int k, int i) {
        EXPECT_FLOAT_EQ(s->T1(k, i), temp[k - 4]) << k << "," << i;
        EXPECT_FLOAT_EQ(s->CONC_KIN(k, i, 3), conc[k - 4]) << k << "," << i;
    });
    EXPECT_FALSE(s->units.is_open(s->VPR(1)));
}

TEST(InitialConditions, LongitudinalProfileSegmentBySegment) {
    // The file holds T = I + K/10 and C = 100 + I + K/10 for every active cell, segment by segment.
    auto s = fixture([](State& s) {
        s.T2I(1) = -2.0f;
        s.C2IWB(3, 1) = -2.0f;
    });
    ASSERT_TRUE(s->LPRON(1));
    y4::initial_conditions(*s);
    each_cell(*s, [&](int k, int i) {
        EXPECT_NEAR(s->T2(k, i), i + 0.1f * k, 1e-5f) << k << "," << i;
        EXPECT_NEAR(s->C2(k, i, 3), 100 + i + 0.1f * k, 1e-4f) << k << "," << i;
    });
    EXPECT_FALSE(s->units.is_open(s->LPR(1)));
}

TEST(InitialConditions, MissingOrShortProfileFileNamesItAndItsLine) {
    testing_support::TempDir dir;
    for (const char* f : {"bth_two_branch.npt", "lpr_two_branch.npt"})
        fs::copy_file(FIXTURES / f, dir / f);
    const auto lines = testing_support::read_lines(FIXTURES / "lpr_two_branch.npt");
    std::string cut;
    for (std::size_t n = 0; n + 3 < lines.size(); ++n) cut += lines[n] + "\n";  // last block gone
    testing_support::write_file(dir / "lpr_short.npt", cut);

    auto missing = fixture([](State& s) { s.T2I(1) = -1.0f; }, dir.path());
    try {
        y4::initial_conditions(*missing);
        ADD_FAILURE() << "a missing vertical profile file was accepted";
    } catch (const rt::InputError& e) {
        EXPECT_NE(std::string(e.what()).find("vpr_two_branch.npt"), std::string::npos) << e.what();
    }

    auto shortfile = fixture(
        [](State& s) {
            s.T2I(1) = -2.0f;
            s.C2IWB(3, 1) = -2.0f;
            s.LPRFN(1) = "lpr_short.npt";
        },
        dir.path());
    try {
        y4::initial_conditions(*shortfile);
        ADD_FAILURE() << "a longitudinal profile file that ends early was accepted";
    } catch (const rt::InputError& e) {
        EXPECT_EQ(e.where().file, "lpr_short.npt") << e.what();
        EXPECT_GE(e.where().line, static_cast<int>(lines.size()) - 3) << e.what();
        EXPECT_NE(std::string(e.what()).find("lpr_short.npt"), std::string::npos) << e.what();
    }
}

TEST(InitialConditions, RestartComputesOnlyDensitiesAndSavedState) {
    auto s = fixture([](State& s) {
        s.T2I(1) = -2.0f;  // would open the longitudinal file on a new run
    });
    s->RESTART_IN = true;
    s->LPRON(1) = false;
    each_cell(*s, [&](int k, int i) { s->T1(k, i) = 4.0f; });
    y4::initial_conditions(*s);
    const float rho = y4::DENSITY(*s, 4.0f, 0.0f, 0.0f);
    each_cell(*s, [&](int k, int i) {
        EXPECT_FLOAT_EQ(s->T1(k, i), 4.0f);
        EXPECT_FLOAT_EQ(s->RHO(k, i), rho);
    });
    EXPECT_FLOAT_EQ(s->AZ(5, 2), 0.0f);
    EXPECT_DOUBLE_EQ(s->ENLAYBR(1), 0.0);
}

// The example reservoir through the start-up: control file, bathymetry, switches, geometry and
// its uniform initial conditions.
TEST(InitialConditions, ExampleReservoir) {
    testing_support::TempDir dir;
    testing_support::copy_dir(fs::path(TAVRIN_EXAMPLES) / "reservoir", dir.path());
    State s(dir.path());
    y4::read_control_file(s);
    y4::read_bathymetry(s);
    y4::output_units(s);
    y4::read_graph_npt(s);
    y4::set_initial_condition_switches(s);
    y4::set_start_values(s, s.RESTART_IN);
    y4::set_control_switches(s);
    y4::branch_slopes(s);
    s.JDAY = s.TMSTRT;
    y4::allocate_structure_tables(s);
    y4::initial_geometry(s);
    y4::initial_conditions(s);

    ASSERT_FALSE(s.VPRON(1));
    double volume = 0.0;
    each_cell(s, [&](int k, int i) {
        EXPECT_FLOAT_EQ(s.T1(k, i), 10.0f);
        EXPECT_GT(s.RHO(k, i), 999.0f);
        volume += k == s.KTWB(1) ? s.VOLKT(i) : s.VOL(k, i);
    });
    EXPECT_NEAR(s.ENLAYBR(1), 10.0 * volume, 1e-6 * 10.0 * volume);
}
