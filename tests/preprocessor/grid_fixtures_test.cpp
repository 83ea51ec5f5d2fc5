// Whole runs over the flat fixture and its one-fault variants (tests/fixtures/pre/grid): each
// fault gives exactly its findings in pre.err or pre.wrn, the clean case none; the exit status
// tells errors from warnings and from a fatal end; a missing longitudinal profile file leaves
// its template.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "grid_test_support.hpp"
#include "preprocessor/state/card_error.hpp"

namespace fs = std::filesystem;
using namespace pre_test;
using testing_support::read_lines;
using testing_support::TempDir;
using Lines = std::vector<std::string>;

namespace {

// Swaps the whole line, not just the matched start. A start that matches nothing is a test
// failure, since the run would otherwise go ahead without the intended fault.
void replace(Lines& lines, const std::string& start, const std::string& by) {
    if (!replace_line(lines, start, by)) ADD_FAILURE() << "no control line starts with " << start;
}

// Some findings print file names blank-filled to 72 characters, and expected lines are compared
// whole, so the trailing blanks count: "lpr.npt" gets 65 of them.
std::string padded72(std::string name) {
    name.resize(72, ' ');
    return name;
}

// One whole run. The faults go in by a fixed order: edit changes the control lines before they are
// written, bathymetry then overwrites bth.npt, and files changes what is on disk last. errors and
// warnings hold the complete files in the order written, so an extra, missing or reordered finding
// fails the row.
struct Case {
    const char* name;
    const char* bathymetry;                  // variant under grid/, or "" for the fixture's
    std::function<void(Lines&)> edit;        // control-file fault, or none
    int status;
    Lines errors, warnings;                  // empty: the file is not left on disk
    std::function<void(const fs::path&)> files = {};  // a fault of another input file, or none
};

// Sets the 8-column field k (0: the first 8 columns) of the line `offset` below the first line of
// the file that starts with `start`.
std::function<void(const fs::path&)> field(const std::string& file, const std::string& start, int offset, int k,
                                           const std::string& text) {
    // Captures by copy, because the function is stored in a Case and called after the arguments of
    // field are gone.
    return [=](const fs::path& dir) {
        Lines lines = read_lines(dir / file);
        const int at = line_of(lines, start);
        // ASSERT_GT leaves only this lambda, not the test: the failure is recorded and the run
        // goes on with the file unedited. The line number is taken as 1-based, hence the - 1
        // below.
        ASSERT_GT(at, 0) << start;
        std::string& l = lines.at(static_cast<std::size_t>(at - 1 + offset));
        // Lengthens a short line so that the field exists, without cutting a longer one. For k = 4
        // the text lands in columns 33 to 40, which is the column 33 named in the finding for the
        // cell 1.0E-30 m wide.
        l.resize(std::max<std::size_t>(l.size(), 8 * k + 8), ' ');
        // Right-aligns the text, so "-999" follows four blanks. It may have 8 characters at most:
        // for a longer one the unsigned 8 - text.size() would wrap and the string constructor
        // would throw.
        l.replace(8 * k, 8, std::string(8 - text.size(), ' ') + text);
        testing_support::write_file(dir / file, join(lines));
    };
}
// Works like field, but on the control lines in memory, before they are written. With offset 1 it
// reaches the line after the card's title; field 0 there is the label column, as in "BR2", so k =
// 1 is the first value.
std::function<void(Lines&)> control_field(const std::string& start, int offset, int k, const std::string& text) {
    return [=](Lines& l) {
        const int at = line_of(l, start);
        ASSERT_GT(at, 0) << start;
        std::string& line = l.at(static_cast<std::size_t>(at - 1 + offset));
        line.resize(std::max<std::size_t>(line.size(), 8 * k + 8), ' ');
        line.replace(8 * k, 8, std::string(8 - text.size(), ' ') + text);
    };
}

const std::string kLinkage = "Error in grid linkage - check [US], [DS], [UHS], [DHS], and or [JBDN] for waterbody 1";

TEST(GridFixtures, EachFaultGivesExactlyItsFindings) {
    // Findings that print 1.0E30 in full show 1000000015047466219876688855040, the
    // single-precision number nearest to it. The sloping-branch row assigns all lines from
    // fixture_lines, which undoes the edits of flat_fixture_lines and brings back the warnings
    // they avoid. One fault may have several findings: the cell of 1.0E-30 m is too narrow itself,
    // narrower than the cell below it and out of proportion to its neighbours.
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
        // Values no water body has: each an error of its own, naming where it stands.
        {"a layer 1.0E+30 m thick", "", nullptr, pre::FINDINGS_STATUS,
         {"Layer thickness [H =1000000015047466219876688855040.00] > 10000 m, deeper than any water body, for layer 4 in "
          "waterbody 1"},
         {}, field("bth.npt", "Layer", 2, 3, "1.0E30")},
        {"a cell 1.0E-30 m wide", "", nullptr, pre::FINDINGS_STATUS,
         {"Cell width [B(5,4)= 0.100E-29] < 0.001 m in bth.npt line 32 column 33",
          "Cell width [B(6,4)=40.000] > [B(5,4)=0.000"},
         {"Cell width [B(5,4)=0.000] < 5m which can cause stability problems",
          "Cell width [B(5,3)=43.000] < or > 7x width [B(5,4)=0.000]",
          "Cell width [B(5,4)=0.000] < or > 7x width [B(5,5)=45.000]"},
         field("bth.npt", "Widths B of segment 4", 2, 4, "1.0E-30")},
        {"an orientation of -1.0E+30 rad", "", nullptr, pre::FINDINGS_STATUS,
         {"Segment orientation [PHI0=-0.100E+31] outside -2 pi to 2 pi rad for segment 3"}, {},
         field("bth.npt", "Segment orientations", 2, 2, "-1.0E30")},
        {"an air temperature of 1.0E+30", "", nullptr, pre::FINDINGS_STATUS,
         {"Air temperature [TAIR= 0.100E+31] outside -90 to 70 deg C on day 101.000 in " + padded72("met.npt")}, {},
         field("met.npt", "    JDAY", 2, 1, "1.0E30")},
        {"an inflow temperature of -999", "", nullptr, pre::FINDINGS_STATUS,
         {"Water temperature [T=-0.999E+03] outside -5 to 100 deg C on day 100.000 in tin_br1.npt"}, {},
         field("tin_br1.npt", "    JDAY", 1, 1, "-999")},
        {"an inflow concentration of -999", "", nullptr, pre::FINDINGS_STATUS,
         {"Concentration [C=-0.999E+03] outside 0 to 1.0E+06 g/m^3 on day 101.000 in cin_br1.npt"}, {},
         field("cin_br1.npt", "    JDAY", 2, 3, "-999")},
        {"an outflow of -1.0E+30", "", nullptr, pre::FINDINGS_STATUS,
         {"Flow [Q=-0.100E+31] outside 0 to 1.0E+06 m^3/s on day 100.000 in qot_br1.npt"}, {},
         field("qot_br1.npt", "    JDAY", 1, 2, "-1.0E30")},
        {"a year of 99999999", "", control_field("TIME CON", 1, 3, "99999999"), pre::FINDINGS_STATUS,
         {"Year [YEAR=99999999] outside 0 to 9999"}, {}},
        {"a maximum timestep of 1.0E+30 s", "", control_field("DLT MAX", 1, 2, "1.0E30"), pre::FINDINGS_STATUS,
         {"Maximum timestep [DLTMAX(2)=1000000015047466219876688855040.000] > 86400 s, one day"}, {}},
        {"an algal growth rate of -1.0E+30", "", control_field("ALGAL RA", 1, 1, "-1.0E30"), pre::FINDINGS_STATUS,
         {"Algal growth rate [AG=-1000000015047466219876688855040.000] < 0.0 for algal group 1",
          "Kinetic coefficient [AG=-0.100E+31] outside -1.0E+06 to 1.0E+06 for algal group 1"},
         {}},
        {"a negative structure count", "", control_field("N STRUC", 1, 1, "-1"), pre::FINDINGS_STATUS,
         {"Count [NSTR=-1] < 0 on card \"N STRUC \" for branch 1"}, {}},
        {"a pipe whose ends drop more than its length", "", control_field("PIPES", 1, 6, "0.5"), pre::FINDINGS_STATUS,
         {"Pipe end elevations differ by [EUPI-EDPI=1.000] m, more than the pipe length [DLXPI=0.500] for pipe 1"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The flat variant checks clean, so what a row finds comes from its own fault;
        // fixture_lines as it stands already gives four warning lines.
        Lines control = flat_fixture_lines();
        if (c.edit) c.edit(control);
        write_fixture_case(dir, control);
        // Has to follow write_fixture_case, which puts the fixture's own bth.npt in place, and
        // precede files, which may edit a field of that file.
        if (*c.bathymetry)
            testing_support::write_file(dir / "bth.npt",
                                        testing_support::read_file(fixture_path(std::string("grid/") + c.bathymetry + "/bth.npt")));
        if (c.files) c.files(dir.path());
        // Taken after the last edit and before the run, so it holds the faulty inputs as the run
        // gets them and none of the files the run creates.
        std::map<std::string, std::string> inputs;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            inputs[entry.path().filename().string()] = testing_support::read_file(entry.path());

        const RunResult r = run_in(dir);

        // No input file is changed by the run.
        for (const auto& [name, text] : inputs) EXPECT_EQ(testing_support::read_file(dir / name), text) << name;

        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(fs::exists(dir / "pre.err"), !c.errors.empty());
        if (fs::exists(dir / "pre.err")) {
            EXPECT_EQ(read_lines(dir / "pre.err"), c.errors);
        }
        // A fatal end leaves an empty pre.wrn behind, whereas a normal end without warnings leaves
        // none. The existence check further down would therefore fail for such a row, so continue
        // skips it together with the normal-termination check.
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
    // The same edit as in the table's row for the missing profile file, where the status and the
    // finding are tested; here only the template is.
    replace(control, "WB 1        10.0     0.0", "WB 1        -2.0     0.0   FRESH");
    write_fixture_case(dir, control);
    // With old text already in the file, comparing the whole content also shows that the run
    // overwrites it rather than appending to it or leaving it alone.
    testing_support::write_file(dir / "lpr_wb1.npt", "an old template that is replaced\n");

    run_in(dir);

    Lines expected{"Longitudinal/vertical initial constituents concentrations"};
    // Branch 1 runs from segment 2 to 6 and branch 2 from 9 to 11; segments 7 and 8 between them
    // get no block. With three records for each of these eight, the file has 1 + 8 * 3 = 25 lines.
    for (int i : {2, 3, 4, 5, 6, 9, 10, 11}) {
        expected.push_back("");
        std::string label = "TEMP    ";
        // Nine headings of 8 columns after the 8-column name fill 80 columns before the segment
        // text. Their number does not follow the layers: only seven values stand below them.
        for (int n = 0; n < 9; ++n) label += "     T2I";
        expected.push_back(label + "   Segment " + std::to_string(i));
        // Eight blanks below the name keep the values under their headings; the record ends with
        // the seventh value, at column 64.
        std::string values(8, ' ');
        for (int n = 0; n < 7; ++n) values += "   0.000";
        expected.push_back(values);
    }
    EXPECT_EQ(read_lines(dir / "lpr_wb1.npt"), expected);
}

}  // namespace

namespace {

// The example reservoir (20 segments) with its branch's segments outside the grid: the branch's
// error comes first, the run ends with the findings status, and no check reads a width there.
TEST(GridFixtures, BranchSegmentsOutsideTheGridAreThatBranchsError) {
    struct Row {
        const char* name;
        int field;  // 1: US, 2: DS
        const char* value;
        std::string error;
    };
    // The finding prints the branch with one more segment at each end. The unedited branch runs
    // from 2 to 19, so US = 70 gives 69 to 20, starting past the last segment, and DS = -1 gives 1
    // to 0, ending before the first.
    const Row rows[] = {
        {"US of 70", 1, "70", "Branch segments [US-1=69] to [DS+1=20] outside segments 1 to 20 for branch 1"},
        {"US of 9999", 1, "9999", "Branch segments [US-1=9998] to [DS+1=20] outside segments 1 to 20 for branch 1"},
        {"DS of -1", 2, "-1", "Branch segments [US-1=1] to [DS+1=0] outside segments 1 to 20 for branch 1"},
    };
    for (const Row& c : rows) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The test edits the control file and the run writes its output beside it, so both work on
        // a copy of the example.
        testing_support::copy_dir(fs::path(TAVRIN_EXAMPLES) / "reservoir", dir.path());
        Lines control = read_lines(dir / "y4_con.npt");
        control_field("BRANCH G", 1, c.field, c.value)(control);
        testing_support::write_file(dir / "y4_con.npt", join(control));
        const std::string control_text = testing_support::read_file(dir / "y4_con.npt");
        const std::string bathymetry = testing_support::read_file(dir / "bth.npt");

        const RunResult r = run_in(dir);

        EXPECT_EQ(r.status, pre::FINDINGS_STATUS);
        const Lines errors = read_lines(dir / "pre.err");
        // front() on an empty vector is undefined, so this has to be an ASSERT; a failure ends the
        // test, remaining rows included.
        ASSERT_FALSE(errors.empty());
        // Only the first finding is compared, which leaves room for later checks to add their own
        // about the same branch.
        EXPECT_EQ(errors.front(), c.error);
        EXPECT_EQ(r.screen.back(), "Normal termination");
        EXPECT_EQ(testing_support::read_file(dir / "y4_con.npt"), control_text);
        EXPECT_EQ(testing_support::read_file(dir / "bth.npt"), bathymetry);
    }
}

}  // namespace
