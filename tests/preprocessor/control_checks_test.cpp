// The control-file value checks: a fixture whose values pass every check gives no finding, and
// each case changes it just inside or just outside one limit (keywords left-adjusted or in lower
// case, else chains whose first row fires, rows that read the grid at a segment outside it) and
// gives exactly its findings, by text.
#include <gtest/gtest.h>

#include <algorithm>

#include "control_checks_support.hpp"

using namespace pre_test;
using pre::PreState;

namespace {

// Tail shared by the messages about a waterbody's on/off switch. It begins at the closing bracket,
// so the text before it must end with the switch exactly as the check prints it. Some rows print
// all eight characters, as in "[VBC=     ONN", others the last three: "      on" appears as " on",
// and a left-adjusted "ON      " as three blanks.
const std::string kWb = "] /= \" ON\" or \"OFF\" for waterbody 1";

// The baseline for the tables below. They compare whole lists of findings, so a finding given by
// the unchanged fixture would turn up in each case and fail it. If this test fails together with
// many others, look at the fixture first.
TEST(ControlChecks, CleanFixtureGivesNoFindingAndEveryHeading) {
    CheckCase c;
    const Findings f = c.run();
    // Comparing with an empty vector, not just testing for emptiness, makes a failure print the
    // unexpected messages.
    EXPECT_EQ(f.errors, std::vector<std::string>{});
    EXPECT_EQ(f.warnings, std::vector<std::string>{});
    // The headings are the screen lines added after the set-up and bathymetry checks. Matching the
    // whole list in order shows that each group of checks was reached, which the empty findings
    // alone could not tell from a group that was skipped.
    EXPECT_EQ(c.headings, kControlValueHeadings);
}

// Equality is decided row by row, so the cases sit on both sides of it. With a start of 100.0, an
// end of 99.5 is an error and 100.0 passes. Timestep dates 100, 99, 99 give one finding, for the
// step from 100 to 99, because equal neighbours pass. A slope of 0.1 passes, 0.11 is a warning and
// -0.001 an error. The minimum timestep shows a chain: 0.05 gives only the warning, 0.0 only the
// error.
TEST(ControlChecks, TimeChannelInitialConditionsAndWaterbodyType) {
    // Each entry gets a state of its own, so changes do not carry over. The first function runs
    // before the set-up and the bathymetry checks; the optional last one runs after them, for grid
    // values such as SLOPE that those checks are not to see. Errors and warnings are compared as
    // two ordered lists, so entries within each must follow the order in which the checks write
    // them. A case may need a second change to keep its list exact: with CAC(1) off, CPRWBC(1,1)
    // goes off too, since a constituent printed but not active draws a warning.
    expect_findings({
        {"ending before the start", [](PreState& s) { s.TMEND = 99.5f; },
         {"Starting time [TMSTRT=100.000] < ending time [TMEND=99.500]"}},
        {"ending at the start", [](PreState& s) { s.TMEND = 100.0f; }, {}},
        {"no timestep intervals: the first date is still compared", [](PreState& s) { s.NDLT = 0; s.DLTD(1) = 100.5f; },
         {"Number of timestep intervals [NDLT=0] <= 0",
          "Timestep date [DLTD(1)=100.500] > starting time [TMSRTRT=100.000]"}},
        {"dates out of order; equal dates pass",
         [](PreState& s) { s.NDLT = 3; s.DLTD(2) = 99.0f; s.DLTD(3) = 99.0f; s.DLTMAX(3) = 1.0f; s.DLTF(3) = 0.5f; },
         {"Timestep date [DLTD(1)=100.000] < timestep date [DLTD(2)=99.000]"}},
        {"date below 1", [](PreState& s) { s.DLTD(1) = 0.5f; }, {"Timestep date [DLTD(1)=0.500] <  1.0"}},
        {"fraction chains: 1.0 is too large, 0.0 fires only the first row",
         [](PreState& s) { s.DLTF(1) = 1.0f; s.DLTF(2) = 0.0f; s.DLTMAX(2) = 0.0f; },
         {"Timestep fraction [DLTF(1)=1.000] >= 1.0", "Maximum timestep [DLTMAX(2)=0.000] <= 0.0",
          "Timestep fraction [DLTF(2)=0.000] <= 0.0"}},
        {"minimum timestep just above 0", [](PreState& s) { s.DLTMIN = 0.05f; }, {},
         {"Minimum timestep [DLTMIN=0.050] <  0.1"}},
        {"minimum timestep 0: the error alone", [](PreState& s) { s.DLTMIN = 0.0f; },
         {"Minimum timestep [DLTMIN=0.000] <= 0.0"}},
        {"limitation keywords in lower case and left-adjusted",
         [](PreState& s) { s.VISC(1) = "      on"; s.CELC(1) = "ON      "; },
         {"Vertical eddy viscosity limitation control [VISC= on" + kWb,
          "Internal gravity wave limitation control   [CELC=   " + kWb}},
        // the slopes are changed after the set-up, on the flat grid
        {"slopes just inside and outside", [](PreState&) {}, {"Channel slope [SLOPE=-0.001] < 0.0 for branch 2"}, {},
         [](PreState& s) { s.SLOPE(1) = 0.1f; s.SLOPE(2) = -0.001f; }},
        {"slope above 0.1", [](PreState&) {}, {}, {"Channel slope [SLOPE=0.110] > 0.1 for branch 2"},
         [](PreState& s) { s.SLOPE(2) = 0.11f; }},
        {"layer counts", [](PreState& s) { s.NL(1) = 0; s.NL(2) = 4; },
         {"Minimum number of layers for segment to be active [NL=0] <= 0"},
         {"Minimum number of layers for segment to be active [NL=4] > 3"}},
        {"head segments beyond the grid: an internal flow and an internal head",
         [](PreState& s) { s.UHS(1) = -99; s.DHS(2) = 13; },
         {"Upstream head segment [UHS=99] is outside of computational grid for branch 1",
          "Downstream head segment [DHS=13] is outside of computational grid for branch 2",
          "Number of outlet structures [NSTR=1] > 0 for branch 2, but this branch has an internal head or flow "
          "downstream boundary"}},
        {"downstream branch outside the waterbody", [](PreState& s) { s.JBDN(1) = 3; },
         {"Downstream branch [JBDN=3] is not located in waterbody 1"}},

        {"initial temperature codes pass, below -2 warns", [](PreState& s) { s.T2I(1) = -2.5f; }, {},
         {"Initial temperature [T2I=-2.500] <= 0.0 for waterbody 1"}},
        {"profile code -2 passes", [](PreState& s) { s.T2I(1) = -2.0f; }, {}},
        {"ice off: a negative initial thickness is not reported", [](PreState& s) { s.ICEI(1) = -1.0f; }, {}},
        {"ice on, negative initial thickness",
         [](PreState& s) { s.ICEC(1) = "      ON"; s.ICEI(1) = -0.1f; },
         {"Ice initial thickness [ICEI=-0.100] <= 0.0 for waterbody 1"}},
        {"ice on, thickness below the minimum",
         [](PreState& s) { s.ICEC(1) = "      ON"; s.ICEI(1) = 0.05f; s.ICEMIN(1) = 0.2f; }, {},
         {"Ice initial thickness [ICEI=0.050] < minimum ice thickness [ICEMIN=0.200] for waterbody 1",
          "Minimum ice thickness for ice formation [ICEMIN=0.200] > 0.1 for waterbody 1"}},
        {"ice on, thick initial ice", [](PreState& s) { s.ICEC(1) = "      ON"; s.ICEI(1) = 0.2f; }, {},
         {"Ice initial thickness [ICEI=0.200] >  0.1 for waterbody 1"}},
        {"salt water without constituents",
         [](PreState& s) { s.WTYPEC(1) = "    SALT"; s.CCC = "     OFF"; },
         {"Since water type is SALT, constituents [CCC] must be set to \"ON\" for waterbody 1"}},
        {"salt water without its first constituent",
         [](PreState& s) { s.WTYPEC(1) = "    SALT"; s.CAC(1) = "     OFF"; s.CPRWBC(1, 1) = "     OFF"; },
         {"Since water type is SALT, CAC(4) must be set to \"ON\" for waterbody 1"}},
        {"water type in lower case", [](PreState& s) { s.WTYPEC(1) = "   fresh"; },
         {"Waterbody type [WTYPEC(1)=   fresh] /= \"   FRESH\" or \"    SALT\" for waterbody 1"}},
    });
}

TEST(ControlChecks, SwitchesHeatIceTransportAndFriction) {
    // The AZC and AZSLC findings name the waterbody but are raised for each level branch. Both
    // branches of the flat fixture are level, so the same text must be listed twice; removing one
    // copy as a duplicate would break the case.
    expect_findings({
        {"a keyword ONN", [](PreState& s) { s.VBC(1) = "     ONN"; },
         {"Volume balance control   [VBC=     ONN" + kWb}},
        {"a transport scheme ULTIMTE", [](PreState& s) { s.SLTRC(1) = " ULTIMTE"; },
         {"Transport solution [SLTRC= ULTIMTE] /= \"QUICKEST\" or \"  UPWIND\" or \"ULTIMATE\" for waterbody 1"}},
        {"interpolation switches by boundary kind",
         [](PreState& s) {
             // Four switches hold the same bad keyword, but only those whose boundary is of the
             // matching kind may be reported. The expected list therefore has QINIC for branch 1
             // and HDIC for branch 2, and a finding for either of the other two would fail the
             // case.
             s.QINIC(1) = "      no";  // flow boundary upstream: checked
             s.QINIC(2) = "      no";  // internal head upstream: not checked
             s.HDIC(1) = "      no";   // no external head: not checked
             s.HDIC(2) = "      no";   // external head downstream: checked
             // A downstream head of -1 makes the lower end of branch 2 an external head, and this
             // is what brings HDIC(2) into the checks. Without it neither branch would have an
             // external head and the third finding would be absent.
             s.DHS(2) = -1;
             // The branch now ends in a head and not in a flow, so its outlet structure is taken
             // away to keep structure findings out of this case.
             s.NSTR(2) = 0;
             // The switch of a single structure, reported for structure 1 in branch 1. Its message
             // carries the label QOUTIC, so searching the checks for the text STRIC may not find
             // it.
             s.STRIC(1, 1) = "     YES";
         },
         {"Inflow interpolation control [QINIC=      no] /= \" ON\" or \"OFF\" for branch 1",
          "Outflow interpolation control [QOUTIC=     YES] /= \" ON\" or \"OFF\" for structure 1 in branch 1",
          "Head boundary interpolation control [HDIC=      no] /= \" ON\" or \"OFF\" for branch 2"}},
        {"wind height 0 and below", [](PreState& s) { s.WINDH(1) = -1.0f; },
         {"Wind speed measurement height [WINDH=-1.000] <= 0m for waterbody 1",
          "Wind speed measurement height [WINDH=-1.000] < 0m for waterbody 1"}},
        {"wind height 0", [](PreState& s) { s.WINDH(1) = 0.0f; },
         {"Wind speed measurement height [WINDH=0.000] <= 0m for waterbody 1"}},
        {"eddy viscosity just below 0.1: the warning of the chain",
         [](PreState& s) { s.AX(1) = 0.05f; s.DX(1) = 100.0f; }, {},
         {"Longitudinal eddy viscosity [AX=0.050] < 0.1 or > 100 for waterbody 1"}},
        {"negative eddy viscosity: the error only", [](PreState& s) { s.AX(1) = -1.0f; },
         {"Longitudinal eddy viscosity [AX=-1.000] < 0.0 for waterbody 1"}},
        {"bottom heat exchange below 0, in E8.1", [](PreState& s) { s.CBHE(1) = -1.0E-7f; },
         {"Coefficient of bottom heat exchange [CBHE=-0.1E-06] < 0.0 for waterbody 1"}},
        {"bottom heat exchange above 1.0E-6", [](PreState& s) { s.CBHE(1) = 2.0E-6f; }, {},
         {"Coefficient of bottom heat exchange [CBHE= 0.2E-05] > 1.0E-6 for waterbody 1"}},
        {"sediment temperature limits pass", [](PreState& s) { s.TSED(1) = 30.0f; s.FI(1) = 0.05f; s.TSEDF(1) = 1.0f; }, {}},
        {"maximum eddy viscosity below 0", [](PreState& s) { s.AZMAX(1) = -0.5f; },
         {"Maximum vertical eddy viscosity [AZMAX]=-0.500] < 0.0 for waterbody 1"}},
        {"two level branches without an external head and another formulation",
         [](PreState& s) { s.AZC(1) = "    NICK"; }, {},
         {"Vertical eddy viscosity formulation [AZC=    NICK] should probably be \"      Y4\" or \"     Y4N\" for "
          "waterbody 1",
          "Vertical eddy viscosity formulation [AZC=    NICK] should probably be \"      Y4\" or \"     Y4N\" for "
          "waterbody 1"}},
        {"explicit scheme with a large maximum: once per level branch",
         [](PreState& s) { s.AZSLC(1) = "     EXP"; s.AZMAX(1) = 0.5f; }, {},
         {"Explicit vertical eddy viscosity [AZC=\"     EXP\"] and a maximum vertical eddy viscosity of "
          "[AZMAX= 0.500E+00] will result in low timesteps for waterbody 1",
          "Explicit vertical eddy viscosity [AZC=\"     EXP\"] and a maximum vertical eddy viscosity of "
          "[AZMAX= 0.500E+00] will result in low timesteps for waterbody 1"}},
        {"Chezy coefficient outside 20 to 100", [](PreState& s) { s.FRIC(3) = 15.0f; s.FRIC(9) = 100.0f; }, {},
         {"Chezy coefficient [FRIC=15.000] < 20 or > 100 for segment 3"}},
        {"Manning's n outside 0 to 0.2",
         [](PreState& s) {
             // The same array FRIC is judged by another range once the formulation is Manning: 0
             // to 0.2 in place of 20 to 100.
             s.FRICC(1) = "    MANN";
             // The fixture's friction values suit the Chezy range, so left alone they would each
             // draw a warning here. Setting them all to 0.2 also tests the upper limit itself.
             // That works only while the limit is compared in single precision: 0.2f is slightly
             // more than the double 0.2, so a comparison in double would report the segments that
             // should pass.
             for (int i = 1; i <= s.IMX; ++i) s.FRIC(i) = 0.2f;
             // Set after the loop, which would otherwise overwrite it. Segment 4 is then the only
             // one outside the range.
             s.FRIC(4) = 0.25f;
         },
         {}, {"Mannings N [FRIC=0.250] < 0 or > 0.2 for segment 4"}},
    });
}

// The structure's layer is derived from its elevation. Layer tops are EL(2)=108, EL(9)=101 and
// EL(10)=100, so ESTR=104.5 falls in layer 5, and KTSTR=6 with KBSTR=4 is wrong against each other
// and against that layer. ESTR=108.5 gives layer 1, above the grid: one changed value then yields
// three errors, since the top layer 2 lies below the centerline and the cell width there is 0.00.
// At the other end 100.0 passes and 99.99 does not.
TEST(ControlChecks, OutletStructuresAndPipes) {
    // The segment cases rest on the fixture's layout. Branch 1 ends at segment 6, segments 7 and 8
    // are the boundary segments between the branches, and segment 12 is the last of the grid. The
    // case that sets KB(6)=0 does so after the set-up, so the bathymetry checks do not meet it;
    // they must have no findings of their own in any case of a table.
    expect_findings({
        {"an outlet above the grid", [](PreState& s) { s.ESTR(1, 1) = 108.5f; },
         {"Structure 1 selective withdrawal top layer [KTSTR=2] > centerline elevation [KSTR=1] in branch 1",
          "Structure 1 width [WSTR=10.000] > cell width [B(1,6)=0.00] in branch 1",
          "Selective withdrawal elevation [ESTR=108.500] > grid top layer elevation [EL(2)=108.000] for structure 1"}},
        {"an outlet in layer 5 with layers around it",
         [](PreState& s) { s.ESTR(1, 1) = 104.5f; s.KTSTR(1, 1) = 6; s.KBSTR(1, 1) = 4; },
         {"Structure 1 selective withdrawal top layer [KTSTR=6] > bottom selective withdrawal layer [KBSTR=4] in branch 1",
          "Structure 1 selective withdrawal top layer [KTSTR=6] > centerline elevation [KSTR=5] in branch 1",
          "Structure 1 Selective withdrawal bottom layer [KBSTR=4] < centerline layer elevation [KSTR=5] in branch 1"}},
        {"an outlet at the grid bottom passes", [](PreState& s) { s.ESTR(1, 1) = 100.0f; }, {}},
        {"an outlet just below the grid bottom", [](PreState& s) { s.ESTR(1, 1) = 99.99f; },
         {"Selective withdrawal elevation [ESTR=99.990] < the bottom active cell elevation [EL(10)=100.000] for structure 1"}},
        {"a line sink in lower case is not tested for width",
         [](PreState& s) { s.SINKC(1, 1) = "    line"; s.WSTR(1, 1) = 0.0f; },
         {"Structure 1 sink type [SINKC=    line] /= \"    LINE\" or \"   POINT\" in branch 1"}},
        {"no structures at a downstream flow boundary", [](PreState& s) { s.NSTR(1) = 0; }, {},
         {"No structures defined [NSTR=0] for downstream flow boundary in branch 1"}},
        {"structures at an internal head", [](PreState& s) { s.DHS(2) = 3; s.NSTR(2) = 1; },
         {"Number of outlet structures [NSTR=1] > 0 for branch 2, but this branch has an internal head or flow "
          "downstream boundary"}},
        {"a structure segment without active layers is reported, not read", [](PreState&) {},
         {"Downstream segment [DS=6] is outside of computational grid for structure 1",
          "Downstream segment [DS=6] is outside of computational grid for structure 2",
          "Upstream segment [IUPI=5] is outside of computational grid for pipe 1",
          "Upstream pump segment [IUPU=5] is outside of computational grid for pump 1"},
         {},
         [](PreState& s) { s.KB(6) = 0; }},
        {"a pipe from the last segment", [](PreState& s) { s.IUPI(1) = 12; },
         {"Upstream segment [IUPI=12] is located in a boundary segment for pipe 1",
          "Upstream segment [IUPI=12] is outside of computational grid for pipe 1"}},
        {"a pipe into the segment between the branches", [](PreState& s) { s.IDPI(1) = 7; },
         {"Downstream segment [IDPI=7] is located in a boundary segment for pipe 1"}},
        {"a pipe inside one branch", [](PreState& s) { s.IDPI(1) = 3; }, {},
         {"Upstream [IUPI=5] and downstream [IDPI=3] segments are in same branch for pipe 1"}},
        {"a pipe without a downstream segment in no branch",
         [](PreState& s) { s.IUPI(1) = 7; s.IDPI(1) = 0; },
         {"Upstream segment [IUPI=7] is located in a boundary segment for pipe 1"},
         {"Upstream [IUPI=7] and downstream [IDPI=0] segments are in same branch for pipe 1"}},
        {"pipe values: friction 0, diameter -1, placement left-adjusted",
         [](PreState& s) { s.FPI(1) = 0.0f; s.WPI(1) = -1.0f; s.PUPIC(1) = "DISTR   "; },
         {"Pipe diameter [WPI=-1.000] <= 0 for pipe 1", "Friction factor [FPI=0.000] < 0 or > 1 for pipe 1",
          "Upstream inflow placement [PUPIC=DISTR   ] /= \"SPECIFY\" or \"DISTR\" or \"DENSITY\" for pipe 1"}},
        {"pipe placements specified at 0",
         [](PreState& s) { s.PUPIC(1) = " SPECIFY"; s.PDPIC(1) = " SPECIFY"; s.KBDPI(1) = 10; },
         {"Upstream inflow placement top elevation [ETUPI=0.000] < elevation of the bottom active cell for pipe 1",
          "Downstream selective withdrawal bottom layer [KBDPI=10] = bottom active layer [KBDPI=9] for pipe 1",
          "Downstream inflow placement top elevation [ETDPI=0.000] < elevation of the bottom active cell for pipe 1"}},
    });
}

// Boundary rows are tested within the loop over branches, so IUSP=1 and IDSP=12 give the same line
// twice for the two branches, while IUSP=12 is expected once. Placement rows apply only when the
// placement is " SPECIFY". The gas ranges depend on EQSP and are looked at only with GASSPC on:
// equation number 4 is an error with gas on and passes with gas off.
TEST(ControlChecks, Spillways) {
    // Several cases move the downstream segment to 10. The spillway starts at segment 4 in branch
    // 1, and a downstream segment in that same branch, such as 5, gives an error of its own that
    // would mix with the finding under test.
    expect_findings({
        {"upstream segment 1: once per branch", [](PreState& s) { s.IUSP(1) = 1; },
         {"Upstream segment [IUSP=1] is located in a boundary segment for spillway 1",
          "Upstream segment [IUSP=1] is located in a boundary segment for spillway 1"}},
        {"downstream segment at IMX: once per branch, no grid rows",
         [](PreState& s) { s.IDSP(1) = 12; s.PUSPC(1) = " SPECIFY"; s.ETUSP(1) = 107.0f; s.EBUSP(1) = 102.0f; },
         {"Downstream segment [IDSP=12] is located in a boundary segment for spillway 1",
          "Downstream segment [IDSP=12] is located in a boundary segment for spillway 1"}},
        {"upstream segment at IMX: the placement rows but those against the bottom active cell",
         [](PreState& s) {
             // The last segment of the grid is a boundary segment, so there is no bottom active
             // cell to compare an elevation with.
             s.IUSP(1) = 12;
             s.IDSP(1) = 10;
             s.PUSPC(1) = " SPECIFY";
             // One metre above the grid top of 108.0. This row needs no active cell in the
             // segment, so it is still reported.
             s.ETUSP(1) = 109.0f;
             // Far below the lowest grid elevation of 100.0, yet absent from the expected errors:
             // this shows that the rows against the bottom active cell are left out for this
             // segment.
             s.EBUSP(1) = 90.0f;
         },
         {"Upstream segment [IUSP=12] is located in a boundary segment for spillway 1",
          "Upstream inflow placement top elevation [ETUSP=109.000] > grid top elevationfor spillway 1"}},
        {"both segments in one branch", [](PreState& s) { s.IDSP(1) = 5; },
         {"Upstream [IUSP=4] and downstream [IDSP=5] are in same branch for spillway 1"}},
        {"top layer 1: no blank before the number", [](PreState& s) { s.KTUSP(1) = 1; },
         {"Selective withdrawal top layer [KTUSP=1] < 2 for spillway1"}},
        {"upstream placement top below the crest; equal passes",
         [](PreState& s) {
             // Keeps the spillway's two ends in different branches, so that only the placement
             // rows can speak.
             s.IDSP(1) = 10;
             s.PUSPC(1) = " SPECIFY";
             // One metre below the crest. The crest is at 106.0, as the passing downstream value
             // shows, so 105.0 < 106.0 gives the single error.
             s.ETUSP(1) = 105.0f;
             s.EBUSP(1) = 103.0f;
             s.PDSPC(1) = " SPECIFY";
             // Exactly the crest elevation. The comparison is strict, so an equal top must give no
             // finding; a change to "less or equal" would add a second error here.
             s.ETDSP(1) = 106.0f;
             s.EBDSP(1) = 102.0f;
         },
         {"Upstream inflow placement top elevation [ETUSP=105.000] < spillway 1 elevation"}},
        {"downstream placement crossed over",
         [](PreState& s) { s.IDSP(1) = 10; s.PDSPC(1) = " SPECIFY"; s.ETDSP(1) = 0.0f; s.EBDSP(1) = 110.0f; },
         {"Downstream inflow placement top elevation [ETDSP=0.000] < bottom active cell elevation for spillway 1",
          "Downstream inflow placement top elevation [ETDSP=0.000] < spillway elevation for spillway 1",
          "Downstream inflow placement bottom elevation [EBDSP=110.000] > spillway top elevation for spillway 1",
          "Downstream inflow placement bottom elevation [EBDSP=110.000] > spillway elevation for spillway 1",
          "Downstream inflow placement top elevation [ETDSP=0.000] < bottom inflow placement elevation for spillway 1"}},
        {"coefficient b1 = 0 warns, -1 is an error, 3 warns",
         [](PreState& s) { s.B1SP(1) = 0.0f; s.A2SP(1) = -1.0f; }, {"Spillway coefficient a2 [A2SP] < 0 for spillway 1"},
         {"Spillway coefficient b1 [B1SP] = 0 for spillway 1"}},
        {"coefficient b1 = -1", [](PreState& s) { s.B1SP(1) = -1.0f; }, {"Spillway coefficient b1 [B1SP] < 0 for spillway 1"}},
        {"coefficient b1 = 3", [](PreState& s) { s.B1SP(1) = 3.0f; }, {}, {"Spillway coefficient b1 [B1SP] > 2 for spillway 1"}},
        {"gas equation 1", [](PreState& s) { s.IDSP(1) = 10; s.GASSPC(1) = "      ON"; s.BGASSP(1) = 150.0f; s.AGASSP(1) = 10.5f; },
         {}, {"Spillway gas coefficient a [AGASSP] < 0 or > 10 for spillway 1"}},
        {"gas equation 3 at its limits passes, b just below warns",
         [](PreState& s) {
             // Moves the downstream end out of the upstream segment's branch, as in the other gas
             // cases, so that the same-branch error does not appear.
             s.IDSP(1) = 10;
             s.GASSPC(1) = "      ON";
             // The equation number chooses the range of each coefficient. In the case for equation
             // 1 a b of 150.0 passes, while equation 3 wants b between 0.05 and 1.
             s.EQSP(1) = 3;
             // On the limit for equation 3, and must pass, as must CGASSP at 10.0.
             s.AGASSP(1) = 0.65f;
             // Just under the lower limit of 0.05, so it is the only warning of the case.
             s.BGASSP(1) = 0.04f;
             s.CGASSP(1) = 10.0f;
         },
         {}, {"Spillway gas coefficient b [BGASSP] > 1 or < 0.05 for spillway 1"}},
        {"gas equation 4", [](PreState& s) { s.IDSP(1) = 10; s.GASSPC(1) = "      ON"; s.EQSP(1) = 4; },
         {"Equation number [EQSP]=4] must be between 1 and 3 for spillway 1"}},
        {"gas equation 4 with gas off", [](PreState& s) { s.IDSP(1) = 10; s.EQSP(1) = 4; }, {}},
        {"gas control in lower case", [](PreState& s) { s.GASSPC(1) = "      on"; },
         {"Spillway gas control [GASSPC= on] must be either \" ON\" or \"OFF\" for spillway 1"}},
    });
}

// The sign in a message is not a full guide to the comparison. EONPU equal to the off level of
// 104.0 is an error though the text says "<", and so is KTWR=3 with KT=3. The pump's bottom layer
// has a margin of one: with KB=9, layer 10 passes and 11 fails. Segments outside the grid, such as
// IWR=0 or IWD=20, must be reported before they could serve as an index.
TEST(ControlChecks, PumpsWeirsWithdrawalsAndTributaries) {
    // One change can fire several rows through values the fixture already holds. EPU=100.5 lies
    // below the bottom active layer, and it also leaves the placement bottom EBPU=103.0 above the
    // pump, hence two errors. ETPU=0.0 is likewise below both the bottom cell and that same 103.0.
    // Changing the fixture's pump elevations would therefore alter these lists.
    expect_findings({
        {"a pump without a downstream segment", [](PreState& s) { s.IDPU(1) = 0; },
         {"Downstream pump segment [IDPU=0] is located in a boundary segment for pump 1",
          "Downstream pump segment [IDPU=0] is located in a boundary segment for pump 1"}},
        {"equal on and off levels", [](PreState& s) { s.EONPU(1) = 104.0f; },
         {"Upstream elevation for turning pump on [EONPU=104.000] < the elevation for turning the pump off for pump 1"}},
        {"bottom layer one below the bottom passes, two fails", [](PreState& s) { s.KBPU(1) = 11; },
         {"Bottom selective withdrawal layer [KBPU=11] > bottom active layer [KB=9] for pump 1"}},
        {"a pump below the bottom", [](PreState& s) { s.EPU(1) = 100.5f; },
         {"Upstream pump elevation [EPU=100.50] < bottom active layer [KB=9] for pump 1",
          "Downstream inflow placement bottom elevation [EBPU=103.000] > elevation of pump 1"}},
        {"distributed placement is still checked", [](PreState& s) { s.ETPU(1) = 0.0f; },
         {"Downstream inflow placement top elevation [ETPU=0.000] < bottom active cell elevation for pump 1",
          "Downstream inflow placement top elevation [ETPU=0.000] < inflow placement bottom elevation for pump 1"}},
        {"a weir at a branch's last segment", [](PreState& s) { s.IWR(1) = 6; },
         {"Internal weir segment [IWR=6] is a downstream segment in branch 1"}},
        {"a weir at an upstream boundary", [](PreState& s) { s.IWR(1) = 8; },
         {"Internal weir segment [IWR=8] is an upstream boundary segment in branch 2"}},
        {"a weir at the surface layer", [](PreState& s) { s.KTWR(1) = 3; },
         {"Internal weir surface layer [KTWR=3] < water surface layer [KT=3] for weir 1"}},
        {"a weir segment below 1 is reported, never used", [](PreState& s) { s.IWR(1) = 0; },
         {"Internal weir segment [IWR=0] is outside of computational grid for weir 1"}},
        {"a withdrawal at segment 0: branch 1 only", [](PreState& s) { s.IWD(1) = 0; },
         {"Withdrawal segment [IWD=0] is an upstream boundary segment in branch 1"}},
        {"a withdrawal segment past the grid", [](PreState& s) { s.IWD(1) = 20; },
         {"Withdrawal segment [IWD=20] is outside of computational grid for withdrawal 1"}},
        {"a withdrawal above the grid: the first row of the chain", [](PreState& s) { s.EWD(1) = 108.5f; },
         {"Withdrawal elevation [EWD=108.500] > grid top elevation for withdrawal 1"}},
        {"a withdrawal below the bottom", [](PreState& s) { s.EWD(1) = 100.5f; },
         {"Withdrawal elevation [EWD=100.500] < bottom active layer elevation [EL=101.000] for withdrawal 1"}},
        {"a tributary in a boundary segment keeps its elevation rows",
         [](PreState& s) { s.ITR(1) = 7; s.PTRC(1) = " SPECIFY"; },
         {"Tributary segment [ITR(1)=7] is a boundary segment for tributary 1",
          "Inflow placement top elevation [ETTR=0.000] < bottom active cell elevation for tributary 1",
          "Inflow placement bottom elevation [EBTR=0.000] < bottom active cell elevation for tributary 1"}},
        {"a tributary placement in lower case", [](PreState& s) { s.PTRC(1) = " density"; },
         {"Inflow placement [PTRC= density] /= \" SPECIFY\" or \"   DISTR\" or \" DENSITY\" for tributary 1"}},
        {"a distributed tributary switch in lower case", [](PreState& s) { s.DTRC(1) = "      on"; },
         {"Distributed tributary control [DTRC= on] must be either \" ON\" or \"OFF\" for branch 1"}},
    });
}

// Output dates must strictly increase: two snapshot dates of 100.0 are an error, unlike equal
// timestep dates, which pass. The rest of an output group is checked only when its switch is
// exactly "      ON", so "      on" with NSNP=0 gives the switch error and nothing about the
// count.
TEST(ControlChecks, OutputControl) {
    // Which list a finding belongs to differs between similar rows. No snapshot dates is an error
    // but no time series dates a warning; a frequency of 0 is a warning for snapshot and screen
    // and an error for the restart. Where a case adds a row to a list, as with the second contour
    // date, it also gives that row a valid frequency so that only the date is reported.
    expect_findings({
        {"a print switch", [](PreState& s) { s.HPRWBC(3, 1) = "     YES"; },
         {"Hydrodynamic output control [HPRWBC=YES] must be either \" ON\" or \"OFF\" for variable 3 in waterbody 1"}},
        {"snapshots on without dates", [](PreState& s) { s.NSNP(1) = 0; },
         {"Number of snapshot dates [NSNP=0] <= 0 for waterbody 1"}},
        {"a snapshot date list out of order (equal dates)", [](PreState& s) { s.SNPD(2, 1) = 100.0f; },
         {"Snapshot date [SNPD=100.000] <= previous date [SNPD=100.000] in waterbody 1"}},
        {"frequencies of 0", [](PreState& s) { s.SNPF(1, 1) = 0.0f; s.SCRF(1, 1) = 0.0f; }, {},
         {"Snapshot frequency [SNPF=0.000] <= 0 for date [SNPD=100.000] in waterbody 1",
          "Screen frequency [SCRF=0.000] <= 0 for waterbody 1"}},
        {"an output frequency of 0 for the restart", [](PreState& s) { s.RSOF(1) = 0.0f; },
         {"Restart output frequency [RSOF=0.000] <= 0"}},
        {"a snapshot segment just upstream of a branch", [](PreState& s) { s.ISNP(2, 1) = 8; }, {},
         {"Snapshot segment [ISNP=8] is a boundary segment in waterbody 1"}},
        {"a snapshot switch in lower case: no other snapshot row",
         [](PreState& s) { s.SNPC(1) = "      on"; s.NSNP(1) = 0; },
         {"Snapshot control [SNPC= on] must be either \" ON\" or \"OFF\" for waterbody 1"}},
        {"time series off: its counts are not checked", [](PreState& s) { s.TSRC = "     OFF"; s.NTSR = 0; }, {}},
        {"time series on without dates", [](PreState& s) { s.NTSR = 0; }, {},
         {"Number of time series dates [NTSR=0 <= 0"}},
        {"contour dates out of order under the vector-plot labels",
         [](PreState& s) { s.NCPL(1) = 2; s.CPLD(2, 1) = 99.0f; s.CPLF(2, 1) = 1.0f; },
         {"Contour plot date [VPLD=99.000] <= previous date [VPLD=100.000] in waterbody 1"}},
        {"a withdrawal output segment in no branch is an error", [](PreState& s) { s.IWDO(1) = 7; },
         {"Withdrawal out segment [IWDO=7] is a boundary segment"}},
        {"a restart switch left-adjusted", [](PreState& s) { s.RSOC = "ON      "; },
         {"Restart output control [RSOC=   ] must be either \" ON\" or \"OFF\""}},
    });
}

// Unless CCC is exactly "      ON" the group stops after the switch itself. For initial
// concentrations -2.0 passes, -2.5 is an error and 0.0 a warning. Being a valid keyword and being
// on are separate tests for the inflow switches, so "      XX" gives both an error and a warning,
// whereas "     OFF" gives the warning alone.
TEST(ControlChecks, Constituents) {
    // The indices run constituent first, then waterbody, branch or tributary: CINBRC(2, 2) is
    // constituent 2 in branch 2, and CINTRC(3, 1) is constituent 3 in tributary 1.
    expect_findings({
        {"constituents off: only the computation switch", [](PreState& s) {
             s.CCC = "     OFF";
             // Above the limit of 12, so it would draw a warning if the group were checked. The
             // empty lists thus prove that the group was skipped, not merely that its values were
             // good.
             s.CUF = 20;
         }, {}},
        {"computation switch in lower case", [](PreState& s) { s.CCC = "      on"; s.CUF = 20; },
         {"Constituent computation control [CCC= on] must be either \" ON\" or \"OFF\""}},
        {"update frequency 12 passes, 13 warns", [](PreState& s) { s.CUF = 13; }, {},
         {"Kinetic update frequency [CUF=13] > 12"}},
        {"an active switch neither on nor off", [](PreState& s) { s.CAC(8) = "     YES"; },
         {"Active constituent computation control [CAC=YES] must be either \" ON\" or \"OFF\" for constituent 8"}},
        {"pH without alkalinity", [](PreState& s) { s.CAC(18) = "     OFF"; },
         {"pH computations are =\" ON\", so TIC and alkalanity must also be turned \" ON\""}},
        {"initial concentrations", [](PreState& s) { s.C2IWB(1, 1) = -2.5f; s.C2IWB(2, 1) = -2.0f; s.C2IWB(3, 1) = 0.0f; },
         {"Initial constituent concentration < -2 for constituent 1 in waterbody 1"},
         {"Initial constituent concentration = 0 for constituent 3 in waterbody 1"}},
        {"printed but not active", [](PreState& s) { s.CPRWBC(8, 1) = "      ON"; }, {},
         {"Constituent print control [CPRWBC= ON] is \" ON\" but active constituent control [CAC=OFF] is not \" ON\" "
          "for constituent 8"}},
        {"an inflow switch neither on nor off is also not on",
         [](PreState& s) { s.CINBRC(2, 2) = "      XX"; s.CINTRC(3, 1) = "     OFF"; },
         {"Inflow active constituent control [CINBRC= XX] must be either \" ON\" or \"OFF\" for constituent 2 for branch 2"},
         {"Constituent 2 is \" ON\", but inflow constituent concentration is \"OFF\" for branch 2",
          "Constituent 3 is \" ON\", but inflow constituent concentration is \"OFF\" for tributary 1"}},
        {"a distributed tributary switch off", [](PreState& s) { s.CDTBRC(3, 2) = "     OFF"; }, {},
         {"Constituent 3 is \" ON\", but distrubuted tributary inflow constituent concentration is \"OFF\" for branch 2"}},
        {"precipitation on with one switch off",
         [](PreState& s) {
             // Turns on precipitation for the waterbody, which makes the precipitation switches of
             // its branches count.
             s.PRC(1) = "      ON";
             // With precipitation on, each active constituent whose switch is not on would be
             // warned about. Turning them all on first, in both branches, leaves the one set below
             // as the only finding.
             for (int jb = 1; jb <= s.NBR; ++jb)
                 for (int jc = 1; jc <= s.NCT; ++jc) s.CPRBRC(jc, jb) = "      ON";
             // Must follow the loops, which would set it back to on.
             s.CPRBRC(1, 1) = "     OFF";
         },
         {}, {"Constituent 1 is \" ON\", but precipitation constituent concentration is \"OFF\" for  branch 1"}},
        {"residence time is exempt from the zero and inflow rows only",
         [](PreState& s) {
             // The exemption goes by this name, so the case renames constituent 2 and leaves its
             // number and its other values as they are.
             s.CNAME2(2) = "Residence time";
             // For another constituent 0.0 is a warning, as the case of initial concentrations
             // shows for constituent 3. Here it must pass.
             s.C2IWB(2, 1) = 0.0f;
             s.CINBRC(2, 1) = "     OFF";
             // The exemption does not reach the distributed tributaries, so this switch gives the
             // one expected warning, while the inflow switch turned off above gives none.
             s.CDTBRC(2, 2) = "     OFF";
         },
         {}, {"Constituent 2 is \" ON\", but distrubuted tributary inflow constituent concentration is \"OFF\" for branch 2"}},
    });
}

}  // namespace

namespace {

// A whole run: the mistyped keyword reaches pre.err and the run ends with the findings status.
TEST(ControlChecks, MistypedKeywordInTheControlFileIsAnErrorOfTheRun) {
    testing_support::TempDir dir;
    auto control = flat_fixture_lines();
    // The new line keeps the first field right-adjusted in columns 9 to 16, so it is read as "
    // ONN". ASSERT stops the test if the fixture no longer holds the old line; otherwise the run
    // would go on with unchanged values and fail for a misleading reason.
    ASSERT_TRUE(replace_line(control, "WB 1          ON      ON     OFF", "WB 1         ONN      ON     OFF     OFF     OFF     OFF"));
    write_fixture_case(dir, control);

    // Unlike the tables, which call the checks on a state in memory, this runs the preprocessor
    // itself in the directory, so it also covers the way from the card to the check and on to the
    // closing status.
    const RunResult r = run_in(dir);

    // The keyword is read as plain text, so it does not end in the card error. The fault is found
    // only by the value checks, and the status must be the one for findings.
    EXPECT_EQ(r.status, pre::FINDINGS_STATUS);
    // The same text as the ONN case of the tables, and the only line of the file, so the mistyped
    // switch has no further effect on the other errors.
    EXPECT_EQ(testing_support::read_lines(dir / "pre.err"),
              std::vector<std::string>{"Volume balance control   [VBC=     ONN" + kWb});
}

// A state with no list elements and branches the grid does not have: every group runs without
// reading outside an array (the bounds checks of the test build would stop it).
TEST(ControlChecks, EmptyListsAndBranchesOutsideTheGridAreNeverRead) {
    // The grid is built by hand, not read from the fixture, because the card readers would not
    // leave a count without its list elements.
    HandGrid g(1, 1, 6, 5);
    g.branch(1, 2, 4);
    g.waterbody(1, 1, 3, 1);  // branches 2 and 3 do not exist
    // The counts of weirs and pumps are set before the allocation, so that IWR(1) and IDPU(1)
    // exist when they are assigned further down.
    g.s.NIW = 1;
    g.s.NPU = 1;
    pre::ALLOCATE_ARRAYS(g.s);
    // The branch and the waterbody are entered again after the allocation, so that their values
    // stand in the arrays the checks will read.
    g.branch(1, 2, 4);
    g.waterbody(1, 1, 3, 1);
    // A negative segment: used as an index it would read before the start of the grid arrays, so
    // it has to be reported and then left alone.
    g.s.IWR(1) = -3;
    g.s.IDPU(1) = 0;
    // Set after the allocation on purpose. The count now says one interval while the lists have no
    // element, so a check that trusted the count alone would read DLTD(1) outside its array.
    g.s.NDLT = 1;  // the timestep lists have no element
    g.s.REAERC(1) = "   RIVER";
    // The waterbody claims branches 1 to 3, so the loop that raises this finding for each level
    // branch has to pass over 2 and 3.
    g.s.NEQN(1) = 8;  // inappropriate on each level branch: the one that exists
    g.s.DO_ON = true;
    // Called directly, without the set-up and bathymetry checks that the table cases run first, so
    // the checks meet the state as it was put together above.
    pre::CHECK_CONTROL_VALUES(g.s);
    const auto errors = g.errors();
    // A search from position 0 finds the text only at the start of a message, so this asserts that
    // no error speaks of the first timestep date, which does not exist.
    for (const std::string& e : errors) EXPECT_EQ(e.rfind("Timestep date [DLTD(1)", 0), std::string::npos) << e;
    // Counts whole lines that are equal, so the expected 1 fails both when the finding is missing
    // and when it is repeated. Other findings of this sparse state are allowed.
    const auto count = [&](const std::string& line) { return std::count(errors.begin(), errors.end(), line); };
    EXPECT_EQ(count("Internal weir segment [IWR=-3] is outside of computational grid for weir 1"), 1);
    // Exactly one, for the branch that exists. Three would mean that the two branches outside the
    // grid had been treated as level branches.
    EXPECT_EQ(count("Reaeration equation # [NEQN=8] is inappropriate for waterbody 1"), 1);
}

}  // namespace
