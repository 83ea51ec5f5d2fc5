// The kinetic coefficient checks: the fixture at the standard coefficients with every group on
// gives no finding; with constituents off only the light extinction, the sediment oxygen demand
// and the reaeration are checked; and a table of cases just inside and just outside each limit
// (error and warning chains, ordering, the not-standard stoichiometry, reaeration type and
// equation) gives exactly its findings, by text.
#include <gtest/gtest.h>

#include "control_checks_support.hpp"

using namespace pre_test;
using pre::PreState;

namespace {

// Iron and particulate silica on as well: every constituent of the fixture is active.
void every_group_on(PreState& s) {
    // The constituent numbers come from the state, so this works only on a state whose numbers are
    // set and whose arrays are allocated. It must also run before the checks, which read the
    // switches set here.
    for (int jc : {s.NPSI, s.NFE}) {
        // The switch words are right-aligned in eight characters, here six blanks and ON. The
        // tests write OFF, RIVER and ESTUARY to the same width, so keep the blanks when changing a
        // value.
        s.CAC(jc) = "      ON";
        s.C2IWB(jc, 1) = 1.0f;
        // The chain gives one value to four elements: CINBRC in columns 1 and 2, CINTRC in column
        // 1 and CDTBRC in column 2 only.
        s.CINBRC(jc, 1) = s.CINBRC(jc, 2) = s.CINTRC(jc, 1) = s.CDTBRC(jc, 2) = "      ON";
    }
}

// Base case for the tables below: because the unchanged fixture gives neither errors nor warnings,
// a finding in a table row can be put down to that row's own change.
TEST(KineticChecks, EveryGroupOnAtTheStandardCoefficientsGivesNoFinding) {
    CheckCase c;
    every_group_on(c.s);
    const Findings f = c.run();
    EXPECT_EQ(f.errors, std::vector<std::string>{});
    EXPECT_EQ(f.warnings, std::vector<std::string>{});
    // Empty lists alone would prove little, because a group that is off is skipped and gives no
    // finding either, as the iron row with FER -1.0 shows further down. These flags confirm that
    // the groups really were on when the lists came out empty.
    EXPECT_TRUE(c.s.FE_ON && c.s.ALG_ON && c.s.SS_ON && c.s.GEN_ON && c.s.CBOD_ON && c.s.NEP == 1);
    // 4.57 read from the card is the 4-byte standard; as an 8-byte number it would differ
    EXPECT_EQ(c.s.O2NH4(1), 4.57f);
    // The nearest 4-byte number to 4.57 is about 4.57000017, and widening it to 8 bytes keeps that
    // difference. A standard written as an 8-byte literal would therefore never equal the value
    // held in the state.
    EXPECT_NE(static_cast<double>(c.s.O2NH4(1)), 4.57);
}

// Values are spoiled both in rows that need constituents and in rows that do not. Exactly one
// error and two warnings may come back, so a check that ignored the main switch would show up as
// an extra line.
TEST(KineticChecks, ConstituentsOffLeaveOnlyTheRowsThatNeedNoConstituents) {
    CheckCase c;
    PreState& s = c.s;
    // This one switch turns off all constituents; the separate CAC switches are left as they are.
    s.CCC = "     OFF";
    // 1.0 lies above the upper limit of 0.95, which is a warning and not an error.
    s.EXH2O(1) = 1.0f;    // light extinction: made
    s.EXSS(1) = 0.5f;     // needs constituents
    s.EXA(1) = 0.9f;      // the algal list is empty
    s.CG0DK(1) = -0.5f;   // generic: needs constituents
    // 4.6 differs from the standard 4.57, so it would count as not standard if the stoichiometry
    // rows were made.
    s.O2NH4(1) = 4.6f;    // stoichiometry: needs constituents
    // SOD is held per segment, and the index 3 is the number that the finding prints after
    // "waterbody".
    s.SOD(3) = 6.0f;      // sediment oxygen demand: made, dissolved oxygen is on
    // The comparison respects case: the lower-case word is not taken for LAKE, and the finding
    // quotes the field with its four leading blanks.
    s.REAERC(1) = "    lake";
    const Findings f = c.run();
    // The type error takes two records. The first carries the control file's name filled up to 72
    // characters: y4_con.npt has 10, so 62 blanks follow.
    EXPECT_EQ(f.errors, (std::vector<std::string>{
                            " 1 y4_con.npt" + std::string(62, ' '),
                            "Reaeration type [REAERC=    lake] /= \"RIVER\", \"LAKE\" or \"ESTUARY\" for waterbody 1"}));
    // The warnings stand in the order in which the checks are made, light extinction before oxygen
    // demand, which is also the order of the headings below.
    EXPECT_EQ(f.warnings, (std::vector<std::string>{"Pure water light extinction > 0.95 for waterbody 1",
                                                     "Sediment oxygen demand [SOD=6.000] > 5.0 for waterbody 3"}));
    EXPECT_EQ(s.NERR, 1);  // the two records of the reaeration type count once
    // Only the last four headings are compared, so those of earlier checks do not matter. The list
    // must hold at least four entries, or the start of the range would lie before its beginning.
    const std::vector<std::string> kinetic_headings(c.headings.end() - 4, c.headings.end());
    // The group title is followed by three sections only; a heading for a skipped section, such as
    // the algae, would push one of these out of the last four and fail the comparison.
    EXPECT_EQ(kinetic_headings, (std::vector<std::string>{"   kinetic coefficients", "     light extinction",
                                                           "     sediment oxygen demand", "     reaeration"}));
}

// In a chain of limits the first one that applies gives the only finding. BETA 0.09 is below both
// 0.1 and 0.3 but gives just the error, while 0.1 and 0.3 themselves both fall to the warning.
// ACHLA works alike: -1 is an error without the warning for less than 10, 5 is a warning, and 260
// is an error again.
TEST(KineticChecks, LightExtinctionGroupsAndAlgae) {
    // A row holds its name, the change to the state, the expected errors and the expected
    // warnings; a list left out means none are expected. Texts are compared as written, blanks and
    // brackets included, so rewording a finding means changing its row too.
    expect_findings({
        {"pure water extinction below 0.25, without its value", [](PreState& s) { s.EXH2O(1) = 0.2f; },
         {"Pure water light extinction < 0.25 for waterbody 1"}},
        {"absorption exactly 0.3 warns", [](PreState& s) { s.BETA(1) = 0.3f; }, {},
         {"Short wave solar radiation absorption [BETA=0.300] < 0.3 for waterbody 1"}},
        {"absorption exactly 0.1 warns", [](PreState& s) { s.BETA(1) = 0.1f; }, {},
         {"Short wave solar radiation absorption [BETA=0.100] < 0.3 for waterbody 1"}},
        {"absorption below 0.1: the error of the chain", [](PreState& s) { s.BETA(1) = 0.09f; },
         {"Short wave solar radiation absorption [BETA=0.090] < 0.1 for waterbody 1"}},
        {"absorption above 0.75", [](PreState& s) { s.BETA(1) = 0.8f; }, {},
         {"Short wave solar radiation absorption [BETA=0.800] > 0.75 for waterbody 1"}},
        {"solids and organic matter extinction", [](PreState& s) { s.EXSS(1) = -0.1f; s.EXOM(1) = 0.9f; },
         {"Suspended solids light extinction [EXSS=-0.100] < 0 for waterbody 1"},
         {"Organic matter light extinction [EXOM=0.900] > 0.85 for waterbody 1"}},
        {"algal extinction", [](PreState& s) { s.EXA(1) = 0.05f; }, {"Algal light extinction [EXA=0.050] < 0.1 for algal group 1"}},
        {"generic decay -1 passes, -0.5 fails; a large settling rate",
         [](PreState& s) { s.CG0DK(1) = -1.0f; s.CGS(1) = 20.0f; }, {},
         {"Settling rate [CGS]=20.000] > 10.0 for generic constituent 1"}},
        {"generic decay -0.5", [](PreState& s) { s.CG0DK(1) = -0.5f; },
         {"0-order decay rate [CG0DK]=-0.500] < 0.0 for generic constituent 1"}},
        {"settling 0 warns with two blanks", [](PreState& s) { s.SSS(1) = 0.0f; }, {},
         {"Suspended solids settling rate [SSS=0.000]  = 0.0 for suspended solids group 1"}},
        {"negative settling", [](PreState& s) { s.SSS(1) = -1.0f; },
         {"Suspended solids settling rate [SSS=-1.000]  < 0.0 for suspended solids group 1"}},
        {"growth chain: the error alone", [](PreState& s) { s.AG(1) = -1.0f; },
         {"Algal growth rate [AG=-1.000] < 0.0 for algal group 1"}},
        {"growth chain: the later rows", [](PreState& s) { s.AG(1) = 6.0f; s.AM(1) = 0.0f; }, {},
         {"Algal growth rate [AG=6.000] > 5.0 for algal group 1", "Algal mortality rate [AM=0.000] < 0.001 for algal group 1"}},
        {"respiration under the excretion label", [](PreState& s) { s.AR(1) = 1.5f; }, {},
         {"Algal excretion rate [AE=1.500] > 1.0 for algal group 1"}},
        {"equal temperatures are out of order", [](PreState& s) { s.AT2(1) = 5.0f; },
         {"Algal temperature rate multiplier [AT1=5.000] > [AT2=5.000] for algal group 1"}},
        {"chlorophyll ratio", [](PreState& s) { s.ACHLA(1) = 260.0f; s.APOM(1) = 0.4f; },
         {"Algal to chlorophyll a ratio [ACHLA=260.000] > 250.0 for algal group 1"},
         {"Algal mortality to POM fraction [APOM=0.400] < 0.5 for algal group 1"}},
        {"negative chlorophyll ratio: the error and no warning", [](PreState& s) { s.ACHLA(1) = -1.0f; },
         {"Algal to chlorophyll a ratio [ACHLA=-1.000] < 0.0 for algal group 1"}},
        {"small chlorophyll ratio", [](PreState& s) { s.ACHLA(1) = 5.0f; }, {},
         {"Algal to chlorophyll a ratio [ACHLA=5.000] < 10.0 for algal group 1"}},
        {"an inactive algal group is not tested", [](PreState& s) { s.CAC(s.NAS) = "     OFF"; s.AG(1) = -1.0f; s.CPRWBC(s.NAS, 1) = "     OFF"; },
         {}},
    });
}

// Whether a limit itself passes differs by row: ESAT 300.0 gives nothing and 300.1 an error,
// whereas equal temperatures already fail. ET3 set to 3.0 equals ET2, so the multiplier
// temperatures must rise strictly.
TEST(KineticChecks, Epiphyton) {
    expect_findings({
        {"excretion 0 warns", [](PreState& s) { s.EE(1) = 0.0f; }, {},
         {"Epiphyton excretion rate [EE=0.000] < 0.001 for epiphyton group 1"}},
        {"burial 0 passes, 0.02 warns", [](PreState& s) { s.ES(1) = 0.02f; }, {},
         {"Epiphyton burial rate [ES=0.020] > 0.01 for epiphyton group 1"}},
        {"light saturation at its limits passes", [](PreState& s) { s.ESAT(1) = 300.0f; }, {}},
        {"light saturation just above", [](PreState& s) { s.ESAT(1) = 300.1f; },
         {"Epiphyton light saturation [ESAT=300.100] > 300.0 for epiphyton group 1"}},
        {"equal temperatures out of order", [](PreState& s) { s.ET3(1) = 3.0f; },
         {"Epiphyton temperature rate multiplier [ET2=3.000] > [ET3=3.000] for epiphyton group 1"}},
        {"negative chlorophyll ratio", [](PreState& s) { s.ECHLA(1) = -2.0f; },
         {"Epiphyton to chlorophyll a ratio [ECHLA=-2.000] < 0.0 for epiphyton group 1"}},
    });
}

// Similar coefficients do not share limits or severity. The value 0.6 is a warning for OMK1 but an
// error for SODK1, and a maximum temperature of 8 is an error for NH4T2 but passes for NO3T2.
TEST(KineticChecks, OrganicMatterSedimentsCbodAndNutrients) {
    // Errors and warnings are separate lists, so a row that expects both, such as the first, fixes
    // the order within each list but not between the two.
    expect_findings({
        {"labile dissolved decay", [](PreState& s) { s.LDOMDK(1) = 0.31f; s.LRDDK(1) = -0.1f; },
         {"Labile to refractory DOM decay rate [LRDDK=-0.100] <  0.0 for waterbody 1"},
         {"Labile dissolved organic matter decay rate [LDOMDK=0.310] > 0.3 for waterbody 1"}},
        {"minimum multipliers: organic matter warns, sediment is an error",
         [](PreState& s) { s.OMK1(1) = 0.6f; s.SODK1(1) = 0.6f; },
         {"Sediment decay minimum temperature rate multiplier [SODK1=0.600] > 0.5 for waterbody 1"},
         {"Organic matter decay minimum temperature rate multiplier [OMK1=0.600] > 0.5 for waterbody 1"}},
        {"sediment maximum multiplier under the minimum's label", [](PreState& s) { s.SODK2(1) = 1.5f; },
         {"Sediment decay maximum temperature rate multiplier [SODK1=1.500] > 1.0 for waterbody 1"}},
        {"sediments off: no sediment rows", [](PreState& s) { s.SEDC(1) = "     OFF"; s.SEDDK(1) = -1.0f; }, {}},
        {"CBOD", [](PreState& s) { s.TBOD(1) = -1.0f; }, {"CBOD temperature coefficient [TBOD=-1.000] < 0.0 for CBOD group 1"}},
        {"phosphorus", [](PreState& s) { s.PARTP(1) = 2.5f; s.AHSP(1) = -0.01f; },
         {"Algal phosphorus half-saturation concentration [AHSP=-0.010] < 0.00 for algal group 1"},
         {"Phosphorus/suspended solids partitioning coefficient [PARTP=2.500] > 2.0 for waterbody 1"}},
        {"ammonium: half-saturation and the maximum temperature's lower limit of 10",
         [](PreState& s) { s.AHSN(1) = 0.06f; s.NH4T2(1) = 8.0f; s.NH4K1(1) = 1.5f; },
         {"Nitrification maximum temperature [NH4T2=8.000] < 10.0 for waterbody 1",
          "Nitrification minimum temperature rate multiplier [NH4K2=1.500] > 1.0 for waterbody 1"},
         {"Nitrogen half-saturation concentration for algal uptake [AHSN=0.060] > 0.05 for algal group 1"}},
        {"nitrate: a maximum temperature of 8 passes; the maximum multiplier under the minimum's label",
         [](PreState& s) { s.NO3T2(1) = 8.0f; s.NO3K2(1) = 1.5f; },
         {"Denitrification maximum temperature rate multiplier [NO3K1=1.500] > 1.0 for waterbody 1"}},
    });
}

// The equations allowed depend on the reaeration type: 0 passes for a river but fails for a lake.
// A river on level branches is reported per branch, so equation 8 gives its finding twice, while
// 12 is past the range and gives it once.
TEST(KineticChecks, CarbonIronStoichiometryOxygenAndReaeration) {
    // The optional fifth field is a second change to the state. Here it gives both branches a
    // slope of 0.001, which keeps the level-branch finding away, so that the river's equation 9 is
    // judged by its coefficients alone.
    expect_findings({
        {"carbon dioxide release", [](PreState& s) { s.CO2R(1) = -0.1f; },
         {"Carbon dioxide sediment release rate [CO2R=-0.100] < 0.0 for waterbody 1"}},
        {"iron off: not tested", [](PreState& s) { s.FER(1) = -1.0f; }, {}},
        {"iron on", [](PreState& s) { every_group_on(s); s.FES(1) = 11.0f; }, {},
         {"Iron settling rate [FES=11.000] > 10.0 for waterbody 1"}},
        {"stoichiometry not standard, for inactive groups too",
         [](PreState& s) {
             // Any difference from the standard counts, not only a large one: 0.006 against 0.005
             // is enough for a warning.
             s.ORGP(1) = 0.006f;
             s.O2AR(1) = 1.2f;
             // The algal group goes off after its O2AR has been changed, and the warning is still
             // expected. The growth rate of an inactive group, by contrast, is not tested.
             s.CAC(s.NAS) = "     OFF";
             // The second switch goes off together with the first, as in the other rows that turn
             // off a single constituent.
             s.CPRWBC(s.NAS, 1) = "     OFF";
             // The epiphyton group is not switched off here, so only the algal warning shows that
             // inactive groups are included.
             s.O2EG(1) = 1.5f;
         },
         {},
         {"Phosphorus/organic matter stoichiometry [ORGP=0.006] /= 0.005 for waterbody 1",
          "Oxygen to algal respiration stoichiometry [O2AR=1.200] /= 1.1 for algal group1",
          "Oxygen to epiphyton production stoichiometry [O2EG=1.500] /= 1.4 for epiphyton group1"}},
        {"oxygen limit 1.0 passes", [](PreState& s) { s.O2LIM = 1.0f; }, {}},
        {"oxygen limit above 1", [](PreState& s) { s.O2LIM = 1.01f; }, {}, {"Oxygen limit [O2LIM=1.010] > 1.0"}},
        {"oxygen limit below 0", [](PreState& s) { s.O2LIM = -0.1f; }, {"Oxygen limit [O2LIM=-0.100] < 0.0"}},
        {"a negative demand names its segment", [](PreState& s) { s.SOD(12) = -0.1f; },
         {"Sediment oxygen demand [SOD=-0.100] < 0.0 for waterbody 12"}},
        {"oxygen off: no limit and no demand",
         [](PreState& s) { s.CAC(s.NDO) = "     OFF"; s.CPRWBC(s.NDO, 1) = "     OFF"; s.O2LIM = 5.0f; s.SOD(1) = 9.0f; }, {}},
        {"a river with a level-branch equation: once per level branch",
         [](PreState& s) { s.REAERC(1) = "   RIVER"; s.NEQN(1) = 8; },
         {"Reaeration equation # [NEQN=8] is inappropriate for waterbody 1",
          "Reaeration equation # [NEQN=8] is inappropriate for waterbody 1"}},
        {"a river equation past 9", [](PreState& s) { s.REAERC(1) = "   RIVER"; s.NEQN(1) = 12; },
         {"Reaeration equation # [NEQN=12] is inappropriate for waterbody 1"}},
        {"a river's equation 0 passes", [](PreState& s) { s.REAERC(1) = "   RIVER"; s.NEQN(1) = 0; }, {}},
        {"a river's user equation with a coefficient, on sloping branches",
         [](PreState& s) { s.REAERC(1) = "   RIVER"; s.NEQN(1) = 9; s.RCOEF1(1) = 0.5f; }, {},
         {}, [](PreState& s) { s.SLOPE(1) = s.SLOPE(2) = 0.001f; }},
        {"a river's user equation without coefficients, on sloping branches",
         [](PreState& s) { s.REAERC(1) = "   RIVER"; s.NEQN(1) = 9; },
         {"Reaeration equation # [NEQN=9] is inappropriate for waterbody 1"}, {},
         [](PreState& s) { s.SLOPE(1) = s.SLOPE(2) = 0.001f; }},
        {"a lake's equation 0", [](PreState& s) { s.NEQN(1) = 0; },
         {"Reaeration equation # [NEQN=0] is inappropriate for waterbody 1"}},
        {"a lake's user equation without coefficients", [](PreState& s) { s.NEQN(1) = 14; },
         {"Reaeration equation # [NEQN=14] is inappropriate for waterbody 1"}},
        {"an estuary's equation 2", [](PreState& s) { s.REAERC(1) = " ESTUARY"; s.NEQN(1) = 2; },
         {"Reaeration equation # [NEQN=2] is inappropriate for waterbody 1"}},
    });
}

}  // namespace
