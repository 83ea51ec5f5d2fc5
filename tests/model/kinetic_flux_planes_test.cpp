// The kinetic-flux planes of the source entries: each named plane number is the plane the
// kinetic-flux output writes under that name, byte for byte; and with no algae, no epiphyton and
// no sediment compartment every plane of theirs stays 0 while the others carry the decay terms.
#include <gtest/gtest.h>

#include <string_view>

#include "kinetic_column.hpp"
#include "model/setup/graph_names.hpp"
#include "model/quality/flux_planes.hpp"
#include "model/quality/kinetic_sources.hpp"

namespace {

using kinetic_column::Column;
namespace fx = y4::flux;

// Ties two things that are kept separately: the numeric plane constants of flux_planes.hpp and the
// ordered name list KINETIC_FLUX_NAMES. Inserting, removing or reordering a plane on one side only
// makes this test fail, so both sides and the table below have to change together.
TEST(KineticFluxPlanes, EachPlaneCarriesItsName) {
    // Each row pairs a constant with the exact text expected for it. The irregular spacing, such
    // as the two blanks in "PO4 net settling  - source/sink", and the spelling count in the
    // comparison, so tidying a string here breaks the match.
    const struct {
        // Plane numbers are 1-based, as in the third index of KIN_FLUX.
        int plane;
        std::string_view name;
    } planes[] = {
        {fx::TISS_SETTLING_IN, "TISS settling in - source, kg/day"},
        {fx::TISS_SETTLING_OUT, "TISS settling out - sink, kg/day"},
        {fx::PO4_ALGAL_RESPIRATION, "PO4 algal respiration - source, kg/day"},
        {fx::PO4_ALGAL_GROWTH, "PO4 algal growth - sink, kg/day"},
        {fx::PO4_ALGAL_NET, "PO4 algal net- source/sink, kg/day"},
        {fx::PO4_EPIPHYTON_RESPIRATION, "PO4 epiphyton respiration - source, kg/day"},
        {fx::PO4_EPIPHYTON_GROWTH, "PO4 epiphyton growth - sink, kg/day"},
        {fx::PO4_EPIPHYTON_NET, "PO4 epiphyton net- source/sink, kg/day"},
        {fx::PO4_POM_DECAY, "PO4 POM decay - source, kg/day"},
        {fx::PO4_DOM_DECAY, "PO4 DOM decay - source, kg/day"},
        {fx::PO4_OM_DECAY, "PO4 OM decay - source, kg/day"},
        {fx::PO4_SEDIMENT_DECAY, "PO4 sediment decay - source, kg/day"},
        {fx::PO4_SOD_RELEASE, "PO4 SOD release - source, kg/day"},
        {fx::PO4_NET_SETTLING, "PO4 net settling  - source/sink, kg/day"},
        {fx::NH4_NITRIFICATION, "NH4 nitrification - sink, kg/day"},
        {fx::NH4_ALGAL_RESPIRATION, "NH4 algal respiration - source, kg/day"},
        {fx::NH4_ALGAL_GROWTH, "NH4 algal growth - sink, kg/day"},
        {fx::NH4_ALGAL_NET, "NH4 algal net - source/sink, kg/day"},
        {fx::NH4_EPIPHYTON_RESPIRATION, "NH4 epiphyton respiration - source, kg/day"},
        {fx::NH4_EPIPHYTON_GROWTH, "NH4 epiphyton growth - sink, kg/day"},
        {fx::NH4_EPIPHYTON_NET, "NH4 epiphyton net - source/sink, kg/day"},
        {fx::NH4_POM_DECAY, "NH4 POM decay - source, kg/day"},
        {fx::NH4_DOM_DECAY, "NH4 DOM decay  - source, kg/day"},
        {fx::NH4_OM_DECAY, "NH4 OM decay - source, kg/day"},
        {fx::NH4_SEDIMENT_DECAY, "NH4 sediment decay - source, kg/day"},
        {fx::NH4_SOD_RELEASE, "NH4 SOD release - source, kg/day"},
        {fx::NO3_DENITRIFICATION, "NO3 denitrification - sink, kg/day"},
        {fx::NO3_ALGAL_GROWTH, "NO3 algal growth - sink, kg/day"},
        {fx::NO3_EPIPHYTON_GROWTH, "NO3 epiphyton growth - sink, kg/day"},
        {fx::NO3_SEDIMENT_UPTAKE, "NO3 sediment uptake - sink, kg/day"},
        {fx::DSI_ALGAL_GROWTH, "DSi algal growth - sink, kg/day"},
        {fx::DSI_EPIPHYTON_GROWTH, "DSi epiphyton growth - sink, kg/day"},
        {fx::DSI_PBSI_DECAY, "DSi PBSi decay - source, kg/day"},
        {fx::DSI_SEDIMENT_DECAY, "DSi sediment decay - source, kg/day"},
        {fx::DSI_SOD_RELEASE, "DSi SOD release  - source, kg/day"},
        {fx::DSI_NET_SETTLING, "DSi net settling - source/sink, kg/day"},
        {fx::PBSI_ALGAL_MORTALITY, "PBSi algal mortality  - source, kg/day"},
        {fx::PBSI_NET_SETTLING, "PBSi net settling - source/sink, kg/day"},
        {fx::PBSI_DECAY, "PBSi decay - sink, kg/day"},
        {fx::FE_NET_SETTLING, "Fe net settling - source/sink, kg/day"},
        {fx::FE_SEDIMENT_RELEASE, "Fe sediment release - source, kg/day"},
        {fx::LDOM_DECAY, "LDOM decay - sink, kg/day"},
        {fx::LDOM_DECAY_TO_RDOM, "LDOM decay to RDOM - sink, kg/day"},
        {fx::RDOM_DECAY, "RDOM decay - sink, kg/day"},
        {fx::LDOM_ALGAL_MORTALITY, "LDOM algal mortality - source, kg/day"},
        {fx::LDOM_EPIPHYTON_MORTALITY, "LDOM epiphyton mortality - source, kg/day"},
        {fx::LPOM_DECAY, "LPOM decay - sink, kg/day"},
        {fx::LPOM_DECAY_TO_RPOM, "LPOM decay to RPOM - sink, kg/day"},
        {fx::RPOM_DECAY, "RPOM decay - sink, kg/day"},
        {fx::LPOM_ALGAL_PRODUCTION, "LPOM algal production - source, kg/day"},
        {fx::LPOM_EPIPHYTON_PRODUCTION, "LPOM epiphyton production - source, kg/day"},
        {fx::LPOM_NET_SETTLING, "LPOM net settling - source/sink, kg/day"},
        {fx::RPOM_NET_SETTLING, "RPOM net settling - source/sink, kg/day"},
        {fx::CBOD_DECAY_SINK, "CBOD decay - sink, kg/day"},
        {fx::DO_ALGAL_PRODUCTION, "DO algal production  - source, kg/day"},
        {fx::DO_EPIPHYTON_PRODUCTION, "DO epiphyton production  - source, kg/day"},
        {fx::DO_ALGAL_RESPIRATION, "DO algal respiration - sink, kg/day"},
        {fx::DO_EPIPHYTON_RESPIRATION, "DO epiphyton respiration - sink, kg/day"},
        {fx::DO_POM_DECAY, "DO POM decay - sink, kg/day"},
        {fx::DO_DOM_DECAY, "DO DOM decay - sink, kg/day"},
        {fx::DO_OM_DECAY, "DO OM decay - sink, kg/day"},
        {fx::DO_NITRIFICATION, "DO nitrification - sink, kg/day"},
        {fx::DO_CBOD_UPTAKE, "DO CBOD uptake - sink, kg/day"},
        {fx::DO_REAERATION, "DO rearation - source, kg/day"},
        {fx::DO_SEDIMENT_UPTAKE, "DO sediment uptake - sink, kg/day"},
        {fx::DO_SOD_UPTAKE, "DO SOD uptake - sink, kg/day"},
        {fx::TIC_ALGAL_UPTAKE, "TIC algal uptake - sink, kg/day"},
        {fx::TIC_EPIPHYTON_UPTAKE, "TIC epiphyton uptake - sink, kg/day"},
        {fx::SEDIMENT_DECAY, "Sediment decay - sink, kg/day"},
        {fx::SEDIMENT_ALGAL_SETTLING, "Sediment algal settling - sink, kg/day"},
        {fx::SEDIMENT_LPOM_SETTLING, "Sediment LPOM settling - source,kg/day"},
        {fx::SEDIMENT_NET_SETTLING, "Sediment net settling - source/sink, kg/day"},
        {fx::SOD_DECAY, "SOD decay - sink, kg/day"},
    };
    // The sizes are asserted before the rows are compared. Because the 73 names in the table all
    // differ, a full match also means that 73 different planes were used, so no name in the list
    // is left out and no plane is counted twice.
    ASSERT_EQ(std::size(planes), y4::KINETIC_FLUX_NAMES.size());
    ASSERT_EQ(fx::COUNT, 73);
    for (const auto& p : planes) {
        SCOPED_TRACE(p.name);
        // The shift by one turns the 1-based plane into a 0-based position: plane 1 reads element
        // 0 and plane 73 reads element 72. A plane of 0 would become a huge index after the cast,
        // which at() rejects instead of reading out of bounds.
        EXPECT_EQ(y4::KINETIC_FLUX_NAMES.at(static_cast<std::size_t>(p.plane - 1)), p.name);
    }
}

// Runs the source entries on the hand-built column with the algal and epiphyton groups absent,
// then checks both sides: the planes of those groups are exactly 0, and a sample of other planes
// is not, so the zeros cannot come from entries that did nothing.
TEST(KineticFluxPlanes, NoAlgaeEpiphytonOrSedimentLeaveTheirPlanesAtZero) {
    // The braces fill nal, nep, nbod and nss in that order: no algae, no epiphyton, one CBOD group
    // and one suspended solids group.
    Column c(kinetic_column::Groups{0, 0, 1, 1});
    auto& s = c.s;
    // No magnitude is checked later, only zero or not zero, so what matters about these
    // coefficients is that none of them is 0 and cancels a term it multiplies.
    s.O2OM(1) = 1.4f, s.O2NH4(1) = 4.5f, s.ORGP(1) = 0.005f, s.ORGN(1) = 0.08f, s.ORGC(1) = 0.45f;
    s.ORGSI(1) = 0.2f, s.PO4R(1) = 0.001f, s.NH4R(1) = 0.002f, s.DSIR(1) = 0.1f, s.FER(1) = 0.5f;
    s.CO2R(1) = 0.1f, s.POMS(1) = 1.0e-5f, s.PSIS(1) = 1.0e-5f, s.FES(1) = 1.0e-5f, s.PSIDK(1) = 1.0e-6f;
    // RBOD, BODP, BODN and BODC are indexed by CBOD group; index 1 is the single group created
    // above.
    s.NO3S(1) = 1.0e-6f, s.RBOD(1) = 1.2f, s.BODP(1) = 0.004f, s.BODN(1) = 0.06f, s.BODC(1) = 0.3f;
    // The word is right-aligned in eight columns, the layout of a control-file field, so the
    // leading blanks belong to the value.
    s.REAERC(1) = "    LAKE", s.NEQN(1) = 6;
    // Covers nine cells: layers 2 to 5 in segments 2 and 3, and layer 2 alone in segment 4.
    c.each_cell([&](int k, int i) {
        for (int jc = 1; jc <= s.NCT; ++jc) s.CONC_KIN(k, i, jc) = 1.0f;
        // All three oxygen factors are 1 at the same time, so none of them suppresses a term,
        // whichever of them an entry uses.
        s.DO_PRESENT(k, i) = s.DO_AEROBIC(k, i) = s.DO_ANOXIC(k, i) = 1.0f;
        s.kinetics->NO3_TMULT(k, i) = 1.0f;
        s.CBOD_DECAY(k, i, 1) = 1.0e-6f;
        // These planes are filled by hand as inputs for the entries. None of them appears in
        // either list checked below, so a seeded value can neither break a zero check nor satisfy
        // a nonzero one.
        for (int plane : {fx::TISS_SETTLING_IN, fx::TISS_SETTLING_OUT, fx::NH4_NITRIFICATION,
                          fx::NO3_DENITRIFICATION, fx::LDOM_DECAY, fx::LDOM_DECAY_TO_RDOM, fx::RDOM_DECAY,
                          fx::LPOM_DECAY, fx::LPOM_DECAY_TO_RPOM, fx::RPOM_DECAY, fx::SOD_DECAY})
            c.flux(k, i, plane) = 1.0e-6f;
    });
    for (auto entry : {y4::PO4_SOURCES, y4::NH4_SOURCES, y4::NO3_SOURCES, y4::DSI_SOURCES, y4::PSI_SOURCES,
                       y4::FE_SOURCES, y4::LDOM_SOURCES, y4::RDOM_SOURCES, y4::LPOM_SOURCES, y4::RPOM_SOURCES,
                       y4::DO_SOURCES, y4::TIC_SOURCES, y4::CARBONATE_EQUILIBRIUM}) {
        // The entries take their branch and segment range from the state, so the indices are set
        // again before each call (KT = 2, IU = 2, ID = 4) and no entry depends on what the
        // previous one left there.
        c.at_branch();
        entry(s);
    }
    // A plane belongs here only if it has no contribution without algae, epiphyton or the sediment
    // compartment. Decay, release and settling planes fed by other constituents must stay out.
    const int group_planes[] = {
        fx::PO4_ALGAL_RESPIRATION, fx::PO4_ALGAL_GROWTH, fx::PO4_ALGAL_NET, fx::PO4_EPIPHYTON_RESPIRATION,
        fx::PO4_EPIPHYTON_GROWTH, fx::PO4_EPIPHYTON_NET, fx::NH4_ALGAL_RESPIRATION, fx::NH4_ALGAL_GROWTH,
        fx::NH4_ALGAL_NET, fx::NH4_EPIPHYTON_RESPIRATION, fx::NH4_EPIPHYTON_GROWTH, fx::NH4_EPIPHYTON_NET,
        fx::NO3_ALGAL_GROWTH, fx::NO3_EPIPHYTON_GROWTH, fx::DSI_ALGAL_GROWTH, fx::DSI_EPIPHYTON_GROWTH,
        fx::PBSI_ALGAL_MORTALITY, fx::LDOM_ALGAL_MORTALITY, fx::LDOM_EPIPHYTON_MORTALITY,
        fx::LPOM_ALGAL_PRODUCTION, fx::LPOM_EPIPHYTON_PRODUCTION, fx::DO_ALGAL_PRODUCTION,
        fx::DO_EPIPHYTON_PRODUCTION, fx::DO_ALGAL_RESPIRATION, fx::DO_EPIPHYTON_RESPIRATION,
        fx::TIC_ALGAL_UPTAKE, fx::TIC_EPIPHYTON_UPTAKE, fx::SEDIMENT_DECAY, fx::SEDIMENT_ALGAL_SETTLING,
        fx::SEDIMENT_LPOM_SETTLING, fx::SEDIMENT_NET_SETTLING};
    // Scans the whole grid of 5 segments by 7 layers, not just the active cells, so a stray write
    // outside the column is caught too. The comparison is exact, with no tolerance.
    for (int i = 1; i <= s.IMX; ++i)
        for (int k = 1; k <= s.KMX; ++k)
            for (int plane : group_planes) EXPECT_EQ(c.flux(k, i, plane), 0.0f) << "plane " << plane;
    // The entries did run: their other planes carry the decay, release and settling terms.
    for (int plane : {fx::PO4_OM_DECAY, fx::PO4_SOD_RELEASE, fx::PO4_NET_SETTLING, fx::NH4_OM_DECAY,
                      fx::NO3_SEDIMENT_UPTAKE, fx::DSI_PBSI_DECAY, fx::PBSI_NET_SETTLING, fx::FE_SEDIMENT_RELEASE,
                      fx::LPOM_NET_SETTLING, fx::DO_OM_DECAY, fx::DO_CBOD_UPTAKE, fx::DO_REAERATION})
        EXPECT_NE(c.flux(2, 2, plane), 0.0f) << "plane " << plane;
    // The plane checks above look only at the surface cell of segment 2; this one visits all nine
    // active cells, including the single-layer segment 4. The test never writes CDER itself.
    c.each_cell([&](int k, int i) { EXPECT_GT(s.CDER(k, i, 20), 0.0f); });
}

}  // namespace
