// Whole runs over the flat fixture and its one-fault variants (tests/fixtures/pre/grid): each
// fault gives exactly its findings in pre.err or pre.wrn, the clean case none; the exit status
// tells errors from warnings and from a fatal end; a missing longitudinal profile file leaves
// its template.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "grid_test_support.hpp"
#include "preprocessor/card_error.hpp"

namespace fs = std::filesystem;
using namespace pre_test;
using testing_support::read_lines;
using testing_support::TempDir;
using Lines = std::vector<std::string>;

namespace {

void replace(Lines& lines, const std::string& start, const std::string& by) {
    if (!replace_line(lines, start, by)) ADD_FAILURE() << "no control line starts with " << start;
}

std::string padded72(std::string name) {
    name.resize(72, ' ');
    return name;
}

struct Case {
    const char* name;
    const char* bathymetry;                  // variant under grid/, or "" for the fixture's
    std::function<void(Lines&)> edit;        // control-file fault, or none
    int status;
    Lines errors, warnings;                  // empty: the file is not left on disk
};

const std::string kLinkage = "Error in grid linkage - check [US], [DS], [UHS], [DHS], and or [JBDN] for waterbody 1";

TEST(GridFixtures, EachFaultGivesExactlyItsFindings) {
    const Case cases[] = {
        {"clean", "", nullptr, 0, {}, {}},
        {"surface below the grid", "surface_below_grid", nullptr, pre::FATAL_STATUS,
         {"Initial water surface elevation below grid at segment 4"}, {}},
        {"width growing downward", "width_growing", nullptr, pre::FINDINGS_STATUS,
         {"Cell width [B(4,3)=53.000] > [B(3,3)=51.000"}, {}},
        {"layer of zero thickness", "zero_layer", nullptr, pre::FINDINGS_STATUS,
         {"Layer thickness [H =0.00] <= 0.0 m for layer 5 in waterbody 1"}, {}},
        {"layer of 0.05 m", "thin_layer", nullptr, 0, {}, {"Layer thickness [H =0.05] <  0.1 m for layer 5 in waterbody 1"}},
        {"unreachable branch", "",
         [](Lines& l) { replace(l, "BR2            9", "BR2            9      11       0       0       0       0       1   0.001"); },
         pre::FINDINGS_STATUS,
         // the second branch's structure and the pump's downstream placement then lie above the
         // unreached branch's zero elevations
         {kLinkage, kLinkage, "Model linkage not logical for waterbody 1",
          "Structure 1 selective withdrawal top layer [KTSTR=2] > centerline elevation [KSTR=1] in branch 2",
          "Selective withdrawal elevation [ESTR=104.000] > grid top layer elevation [EL(2)=0.000] for structure 1",
          "Downstream inflow placement top elevation [ETPU=105.000] > grid top elevation for pump 1",
          "Downstream inflow placement bottom elevation [EBPU=103.000] > top elevation of pump 1"},
         {}},
        {"segment without active layers", "inactive_segment", nullptr, pre::FINDINGS_STATUS,
         // the second branch's structure at segment 11, and the weir at segment 10 above it, find
         // no active layers there
         {"Structure 1 selective withdrawal bottom layer [KBSTR=9] > bottom active layer [KB=2] in branch 2",
          "Selective withdrawal elevation [ESTR=104.000] < the bottom active cell elevation [EL(3)=107.000] for structure 1",
          "Internal weir bottom layer [KBWR=8] > bottom active layer [KB=9] for weir 1", "No active segments in branch 2"},
         {}},
        {"missing longitudinal profile file", "",
         [](Lines& l) { replace(l, "WB 1        10.0     0.0", "WB 1        -2.0     0.0   FRESH"); },
         pre::FINDINGS_STATUS,
         {"Longitudinal/vertical initial conditions for temperature or constituents, but could not open " +
          padded72("lpr.npt")},
         {}},
        {"sloping branch on an upstream head (the fixture as it stands)", "",
         [](Lines& l) { l = fixture_lines(); }, 0, {},
         {"Branch 2 has non-zero slope and is only", "connected through a UHS BC. This may not be",
          "a problem:if it is,change branch to a waterbody",
          // as it stands, the second branch's downstream flow boundary has no outlet structure
          "No structures defined [NSTR=0] for downstream flow boundary in branch 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Lines control = flat_fixture_lines();
        if (c.edit) c.edit(control);
        write_fixture_case(dir, control);
        if (*c.bathymetry)
            testing_support::write_file(dir / "bth.npt",
                                        testing_support::read_file(fixture_path(std::string("grid/") + c.bathymetry + "/bth.npt")));

        const RunResult r = run_in(dir);

        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(fs::exists(dir / "pre.err"), !c.errors.empty());
        if (fs::exists(dir / "pre.err")) {
            EXPECT_EQ(read_lines(dir / "pre.err"), c.errors);
        }
        if (c.status == pre::FATAL_STATUS) {
            EXPECT_TRUE(read_lines(dir / "pre.wrn").empty());  // kept, as the stop leaves it
            EXPECT_NE(r.screen.back(), "Normal termination");
            continue;
        }
        EXPECT_EQ(fs::exists(dir / "pre.wrn"), !c.warnings.empty());
        if (fs::exists(dir / "pre.wrn")) {
            EXPECT_EQ(read_lines(dir / "pre.wrn"), c.warnings);
        }
        EXPECT_EQ(r.screen.back(), "Normal termination");
    }
}

// The template written for a missing longitudinal file: the title, then per active segment an
// empty record, the label record and the segment's KB - KTWB + 1 = 7 zeros (layers 3 to 9).
TEST(GridFixtures, MissingLongitudinalFileLeavesItsTemplateWithOneZeroBlockPerActiveSegment) {
    TempDir dir;
    Lines control = flat_fixture_lines();
    replace(control, "WB 1        10.0     0.0", "WB 1        -2.0     0.0   FRESH");
    write_fixture_case(dir, control);
    testing_support::write_file(dir / "lpr_wb1.npt", "an old template that is replaced\n");

    run_in(dir);

    Lines expected{"Longitudinal/vertical initial constituents concentrations"};
    for (int i : {2, 3, 4, 5, 6, 9, 10, 11}) {
        expected.push_back("");
        std::string label = "TEMP    ";
        for (int n = 0; n < 9; ++n) label += "     T2I";
        expected.push_back(label + "   Segment " + std::to_string(i));
        std::string values(8, ' ');
        for (int n = 0; n < 7; ++n) values += "   0.000";
        expected.push_back(values);
    }
    EXPECT_EQ(read_lines(dir / "lpr_wb1.npt"), expected);
}

}  // namespace
