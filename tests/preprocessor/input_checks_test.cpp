// The checks of the time-varying input files: each fault alone in the otherwise clean fixture gives
// its finding by text; the date checks, the record layouts (wrapped records, continuation columns,
// the gate file's skipped lines) and the value checks on states built by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "grid_test_support.hpp"
#include "input_test_support.hpp"
#include "pre_test_support.hpp"
#include "preprocessor/checks/input_files.hpp"
#include "runtime/errors.hpp"

namespace fs = std::filesystem;
using namespace pre_test;
using testing_support::read_lines;
using testing_support::TempDir;
using testing_support::write_file;
using Lines = std::vector<std::string>;

namespace {

std::string met(float day, float tair, float tdew, float wind, float phi, float cloud) {
    return fields({day, tair, tdew, wind, phi, cloud});
}

void edit_lines(const TempDir& dir, const std::string& name, const std::function<void(Lines&)>& edit) {
    Lines lines = read_lines(dir / name);
    edit(lines);
    write_file(dir / name, join(lines));
}

// Line n (1-based) of a fixture file replaced.
std::function<void(const TempDir&)> replace(const std::string& name, int n, std::string text) {
    return [=](const TempDir& dir) { edit_lines(dir, name, [&](Lines& l) { l.at(n - 1) = text; }); };
}

std::function<void(const TempDir&)> remove(const std::string& name) {
    return [=](const TempDir& dir) { fs::remove(dir / name); };
}

// Branch 1 of the fixture on an external upstream head whose elevation lies 0.15 m above the
// initial water surface of its upstream segment (107.5 m); the head files hold the eight layers
// 2..KB of that segment and, per date, one list-directed record per active constituent.
void upstream_head_off_by_15_cm(const TempDir& dir) {
    std::vector<std::string> control = flat_fixture_lines();
    for (auto& l : control)
        if (l.rfind("BR1            2       6", 0) == 0) l = "BR1            2       6      -1       0       0       0       1     0.0";
    write_fixture_case(dir, control);
    Lines euh{"head", "", ""}, tuh{"head", "", ""}, cuh{"head", "", ""};
    for (float day : {100.0f, 101.0f, 102.0f, 103.0f, 104.0f}) {
        euh.push_back(fields({day, 107.65f}));
        tuh.push_back(fields({day, 11, 11, 11, 11, 10, 10, 10, 10}));
        for (int c = 1; c <= 16; ++c) cuh.push_back(std::to_string(day) + " 1 1 1 1 2 2 2 2");
    }
    write_file(dir / "euh_br1.npt", join(euh));
    write_file(dir / "tuh_br1.npt", join(tuh));
    write_file(dir / "cuh_br1.npt", join(cuh));
}

struct FaultCase {
    const char* what;
    std::function<void(const TempDir&)> make;  // the fault, on the clean fixture case
    bool warning;
    std::string finding;
};

// Each fault alone in the clean fixture: exactly its line in pre.err (or pre.wrn), and nothing in
// the other file.
TEST(InputFileChecks, EachFaultAloneGivesItsFindingByText) {
    const std::string met_in = " in " + pad72("met.npt");
    const std::vector<FaultCase> cases = {
        {"no meteorology file", remove("met.npt"), false,
         "Could not open waterbody 1 meteorological file " + pad72("met.npt")},
        {"no inflow file", remove("qin_br1.npt"), false, "Could not open branch 1 inflow file " + pad72("qin_br1.npt")},
        {"no outflow file", remove("qot_br1.npt"), false,
         "Could not open branch 1 outflow file " + pad72("qot_br1.npt")},
        {"no shade file", remove("shd.npt"), false, "Could not open shade filename " + pad72("shd.npt")},
        {"no inflow concentration file", remove("cin_br1.npt"), true,
         "Could not open branch 1 inflow concentration file " + pad72("cin_br1.npt")},
        {"first record after TMSTRT", replace("met.npt", 4, met(100.5f, 12, 8, 3, 1.2f, 5)), false,
         "Starting date 100.500 > simulation start date [TMSTRT=100.000]" + met_in},
        {"first temperature after TMSTRT", replace("tin_br1.npt", 4, fields({100.25f, 11})), false,
         "Starting date 100.250] > simulation start date [TMSTRT=100.000] in " + pad72("tin_br1.npt")},
        {"two records out of order",
         [](const TempDir& d) { edit_lines(d, "qin_br1.npt", [](Lines& l) { std::swap(l.at(4), l.at(5)); }); }, false,
         "Julian date 101.000 <= previous date 102.000 in " + pad72("qin_br1.npt")},
        {"meteorology out of order", replace("met.npt", 6, met(101, 14, 8, 3, 1.2f, 5)), false,
         "Julian date 101.000 <= previous date of 101.000" + met_in},
        {"file ending before TMEND",
         [](const TempDir& d) { edit_lines(d, "tin_br1.npt", [](Lines& l) { l.resize(l.size() - 2); }); }, false,
         "Ending time 102.000 < ending simulation time [TMEND=103.500] in " + pad72("tin_br1.npt")},
        {"wind speed -1", replace("met.npt", 5, met(101, 13, 8, -1, 1.2f, 5)), false,
         "Wind speed [WIND=-1.000] < 0 m/s on day 101.000" + met_in},
        {"wind speed 25", replace("met.npt", 5, met(101, 13, 8, 25, 1.2f, 5)), true,
         "Wind speed [WIND= 25.000] > 20 m/s on day 101.000" + met_in},
        {"cloud cover 10.5", replace("met.npt", 5, met(101, 13, 8, 3, 1.2f, 10.5f)), false,
         "Cloud cover [CLOUD=10.500] < 0 or > 10 on day 101.000" + met_in},
        {"air temperature 51", replace("met.npt", 5, met(101, 51, 8, 3, 1.2f, 5)), true,
         "Air temperature [TAIR=51.000] > 50 deg on day 101.000" + met_in},
        {"zeros after 13 degrees", replace("met.npt", 6, met(102, 0, 0, 3, 1.2f, 5)), true,
         "Possible missing value on day 102.000" + met_in},
        {"shade factor 1.2", replace("shd.npt", 6, "       3   1.200"), false, "shade > 1.0 for segment 3"},
        {"full shade", replace("shd.npt", 6, "       3   0.000"), true, "100% shade for segment 3"},
        {"head 0.15 m off the initial surface", upstream_head_off_by_15_cm, true,
         "Boundary elevation and downstream water surface elevation difference > 0.1m for branch 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_fixture_case(dir, flat_fixture_lines());
        c.make(dir);
        RunResult r = run_in(dir);
        EXPECT_EQ(r.screen.back(), "Normal termination");
        EXPECT_EQ(read_lines(dir / (c.warning ? "pre.wrn" : "pre.err")), Lines{c.finding});
        EXPECT_FALSE(fs::exists(dir / (c.warning ? "pre.err" : "pre.wrn")));
    }
}

// The screen headings of the fixture, whose switches call for every kind but precipitation, the
// heads and the restart: per-branch kinds once per file checked, outflows and withdrawals always.
TEST(InputFileChecks, HeadingsFollowTheKindsChecked) {
    InputState in([](pre::PreState& s) { s.NBR = 2; });
    in.s.UP_FLOW(1) = true;
    in.s.UP_FLOW(2) = true;
    pre::CHECK_INPUT_FILES(in.s);
    const Lines shown = in.shown();
    EXPECT_EQ(shown, (Lines{" Input files", "   meteorology", "   inflow", "   inflow temperature", "   inflow",
                            "   inflow temperature", "   outflows", "   withdrawals", "   shading", "   restart"}));
}

// The dates: the first record may fall on TMSTRT, equal dates break the order, the last may fall
// on TMEND; a file without records gets its own finding and no ending check.
TEST(InputFileChecks, DateChecksAtTheirLimits) {
    struct Case {
        const char* what;
        Lines records;
        Lines errors;
    };
    const std::string in = " in " + pad72("q.npt");
    const std::vector<Case> cases = {
        {"from TMSTRT to TMEND", {fields({10, 1}), fields({30, 1})}, {}},
        {"starting 0.001 late", {fields({10.001f, 1}), fields({30, 1})},
         {"Starting date 10.001] > simulation start date [TMSTRT=10.000]" + in}},
        {"two records on one day", {fields({10, 1}), fields({20, 1}), fields({20, 1}), fields({30, 1})},
         {"Julian date 20.000 <= previous date 20.000" + in}},
        {"ending early", {fields({10, 1}), fields({29.5f, 1})},
         {"Ending time 29.500 < ending simulation time [TMEND=30.000]" + in}},
        {"no record after the header", {}, {"No record after the three header lines in " + pad72("q.npt")}},
    };
    const pre::FileKind kind{"  test", {"Could not open branch ", " test file "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InputState st;
        st.file("q.npt", c.records);
        float q = 0.0f;
        EXPECT_TRUE(pre::check_dated_file(st.s, kind, 1, "q.npt", pre::input_layouts().single, {&q}));
        EXPECT_EQ(st.errors(), c.errors);
    }
}

// A file shorter than its header, or a value that is not a number, ends the run with the file and
// line named; nothing is counted.
TEST(InputFileChecks, UnreadableFileEndsTheRunNamingFileAndLine) {
    const pre::FileKind kind{"  test", {"Could not open branch ", " test file "}};
    struct Case {
        const char* what;
        std::string text;
        std::string where;
    };
    for (const Case& c : {Case{"two header lines", "h\nh\n", "q.npt:2"},
                          Case{"a word for a flow", "h\nh\nh\n  10.000    five\n", "q.npt:4:9"}}) {
        SCOPED_TRACE(c.what);
        InputState st;
        write_file(st.dir / "q.npt", c.text);
        float q = 0.0f;
        try {
            pre::check_dated_file(st.s, kind, 1, "q.npt", pre::input_layouts().single, {&q});
            ADD_FAILURE() << "no error";
        } catch (const rt::InputError& e) {
            EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
        }
        EXPECT_EQ(st.s.NERR, 0);
    }
}

// The gate layout restarts at its inner group, whose "/" passes over a line: 20 gate values come
// from lines 1, 2 and 4 of a record; a record that ends within its first line takes one line.
TEST(InputFileLayouts, GateRecordsPassOverTheirThirdLine) {
    for (int ngt : {20, 5}) {
        SCOPED_TRACE(ngt);
        InputState st([&](pre::PreState& s) { s.NGT = ngt; });
        st.s.GATES = true;
        st.s.QGTFN = "qgt.npt";
        Lines records;
        for (float day : {10.0f, 30.0f}) {
            if (ngt == 20) {
                records.push_back(fields({day, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
                records.push_back("        " + fields({10, 11, 12, 13, 14, 15, 16, 17, 18}));
                records.push_back("this line is passed over");
                records.push_back("        " + fields({19, 20}));
            } else {
                records.push_back(fields({day, 1, 2, 3, 4, 5}));
            }
        }
        st.file("qgt.npt", records);
        pre::check_gates(st.s);
        EXPECT_EQ(st.errors(), Lines{});
        EXPECT_EQ(st.s.DAY, 30.0f);
        for (int jg = 1; jg <= ngt; ++jg) EXPECT_EQ(st.s.GATE_RECORD(jg), static_cast<float>(jg)) << jg;
        EXPECT_EQ(st.shown(), Lines{"   gates"});
    }
}

// An outflow record of twelve structures: nine flows on the first line, three on the second after
// nine skipped columns (a file written with eight would be read one column off).
TEST(InputFileLayouts, OutflowContinuationLinesSkipNineColumns) {
    InputState st([](pre::PreState& s) { s.NST = 12; });
    st.s.DN_FLOW(1) = true;
    st.s.NSTR(1) = 12;
    st.s.QOTFN(1) = "qot.npt";
    st.file("qot.npt", {fields({10, 1, 1, 1, 1, 1, 1, 1, 1, 1}), "continued" + fields({1, 1, 2}),
                        fields({30, 1, 1, 1, 1, 1, 1, 1, 1, 1}), "continued" + fields({1, 1, 40})});
    pre::check_outflows(st.s);
    EXPECT_EQ(st.errors(), Lines{});
    EXPECT_EQ(st.s.QOT_MAX(1), 40.0f);           // the second record's, the first does not count
    EXPECT_EQ(st.s.QOT_SUM(1), 20.0f * 13.0f);   // the first record's flows held until day 30
}

// A withdrawal record of nine flows fills its first line: the layout's "/" takes the next line too,
// and its contents are lost. The last record of the file needs no such line.
TEST(InputFileLayouts, RecordFillingItsFirstLineTakesTheNextOne) {
    InputState st([](pre::PreState& s) { s.NWD = 9; });
    st.s.WITHDRAWALS = true;
    st.s.NWD_IN_BRANCH(1) = 9;
    st.s.QWDFN = "qwd.npt";
    st.file("qwd.npt", {fields({10, 1, 1, 1, 1, 1, 1, 1, 1, 1}), fields({20, 99, 99, 99, 99, 99, 99, 99, 99, 99}),
                        fields({30, 2, 2, 2, 2, 2, 2, 2, 2, 2})});
    pre::check_withdrawals(st.s);
    EXPECT_EQ(st.errors(), Lines{});
    EXPECT_EQ(st.s.DAY, 30.0f);
    EXPECT_EQ(st.s.QWD_MAX(9, 1), 2.0f);   // day 20 was never read
    EXPECT_EQ(st.s.QWD_SUM(9, 1), 40.0f);  // day 30 counts, over 20 days from day 10
}

// A record whose continuation line is missing at the end of the file ends the run naming the file.
TEST(InputFileLayouts, RecordCutShortByTheEndOfTheFileEndsTheRun) {
    InputState st([](pre::PreState& s) { s.NWD = 12; });
    st.s.WITHDRAWALS = true;
    st.s.QWDFN = "qwd.npt";
    st.file("qwd.npt", {fields({10, 1, 1, 1, 1, 1, 1, 1, 1, 1})});
    EXPECT_THROW(pre::check_withdrawals(st.s), rt::InputError);
}

// A head concentration file holds one record per active constituent and date: a late first date
// gives one starting error per record; the order check compares each record with the previous date,
// and a record may continue on the next line.
TEST(InputFileHeads, ConcentrationRecordsAreGroupedByDate) {
    InputState st;
    st.s.UH_EXTERNAL(1) = true;
    st.s.CONSTITUENTS = true;
    st.s.NAC = 3;
    st.s.US(1) = 2;
    st.s.KB(2) = 3;
    st.s.EUHFN(1) = "euh.npt";
    st.s.TUHFN(1) = "tuh.npt";
    st.s.CUHFN(1) = "cuh.npt";
    st.file("euh.npt", {fields({10, 0}), fields({30, 0})});
    st.file("tuh.npt", {fields({10, 5, 5}), fields({30, 5, 5})});
    st.file("cuh.npt", {"11.0, 1.0, 1.0", "11.0 2.0", "  3.0", "11.0 3 3", "30 1 1", "20 2 2", "31 3 3"});
    pre::check_branch_files(st.s, 1, 1);
    const std::string start = "Starting date 11.000] > simulation start date [TMSTRT=10.000] in " + pad72("cuh.npt");
    EXPECT_EQ(st.errors(), (Lines{start, start, start}));  // day 20 follows the date 11, not the record 30
    EXPECT_EQ(st.shown(), (Lines{"   upstream head elevations", "   upstream head temperatures",
                                 "   upstream head concentrations"}));
}

// A head temperature profile of nine values fills its first line: the upstream layout also takes
// the next line (here an earlier date, never read), the downstream layout stops at its ":".
TEST(InputFileHeads, NineValueProfileLinesDifferUpstreamAndDownstream) {
    for (bool upstream : {true, false}) {
        SCOPED_TRACE(upstream ? "upstream" : "downstream");
        InputState st([](pre::PreState& s) { s.KMX = 10; });
        st.s.US(1) = 2;
        st.s.DS(1) = 2;
        st.s.KB(2) = 10;
        (upstream ? st.s.UH_EXTERNAL : st.s.DH_EXTERNAL)(1) = true;
        (upstream ? st.s.EUHFN : st.s.EDHFN)(1) = "e.npt";
        (upstream ? st.s.TUHFN : st.s.TDHFN)(1) = "t.npt";
        st.file("e.npt", {fields({10, 0}), fields({30, 0})});
        st.file("t.npt", {fields({10, 5, 5, 5, 5, 5, 5, 5, 5, 5}), fields({5, 5}), fields({30, 5, 5, 5, 5, 5, 5, 5, 5, 5})});
        pre::check_branch_files(st.s, 1, 1);
        const Lines order = {"Julian date 5.000 <= previous date 10.000 in " + pad72("t.npt")};
        EXPECT_EQ(st.errors(), upstream ? Lines{} : order);
    }
}

// The head difference is taken once per file, at its first record dated at or after TMSTRT.
TEST(InputFileHeads, HeadDifferenceIsComparedOnceFromTheStart) {
    struct Case {
        const char* what;
        Lines records;  // elevations around an initial surface of 50 m
        int warnings;
    };
    for (const Case& c : {Case{"0.05 m, then 1 m later", {fields({5, 49}), fields({10, 50.05f}), fields({30, 51})}, 0},
                          Case{"0.15 m", {fields({5, 50}), fields({10, 50.15f}), fields({30, 50})}, 1}}) {
        SCOPED_TRACE(c.what);
        InputState st;
        st.s.DH_EXTERNAL(1) = true;
        st.s.DS(1) = 4;
        st.s.ELWS(4) = 50.0f;
        st.s.EDHFN(1) = "edh.npt";
        st.s.TDHFN(1) = "tdh.npt";
        st.file("edh.npt", c.records);
        st.file("tdh.npt", {fields({10}), fields({30})});
        pre::check_branch_files(st.s, 1, 1);
        EXPECT_EQ(st.errors(), Lines{});
        EXPECT_EQ(st.s.NWRN, c.warnings);
    }
}

// The shade lines: full shade warns, above 1 errs; a dynamic segment reads its 28 further values
// from the same line and checks them; a segment outside every waterbody (no bottom layer) has no
// bank elevation to compare with.
TEST(InputFileShade, DynamicSegmentsAreReadAndChecked) {
    InputState st([](pre::PreState& s) { s.IMX = 5; });
    st.s.SHDFN = "shd.npt";
    st.s.KB.fill(4);
    st.s.KB(4) = 0;
    st.s.EL(4, 3) = 100.0f;
    auto dynamic = [](int seg, float veg, std::vector<float> topo, float leaf_out, float leaf_off) {
        std::vector<float> v{-1, veg, veg + 1, 10, 10, 0.5f, 0.5f, 0.5f, 0.5f};
        v.insert(v.end(), topo.begin(), topo.end());
        v.push_back(leaf_out);
        v.push_back(leaf_off);
        char seg_field[16];
        std::snprintf(seg_field, sizeof seg_field, "%8d", seg);
        return seg_field + fields(v);
    };
    std::vector<float> flat(18, 0.2f), steep = flat;
    steep[2] = steep[7] = steep[17] = 1.6f;
    st.file("shd.npt", {"       1   0.000", "       2   1.200", dynamic(3, 99.0f, steep, 150, 150),
                        dynamic(4, -5.0f, flat, 200, 150), "       5   0.700"});
    pre::check_shade(st.s);
    const std::string topo = "Shading topographic angle < 0 or > 3.1419/2 for segment 3";
    EXPECT_EQ(st.errors(),
              (Lines{"shade > 1.0 for segment 2",
                     "Left bank vegetative shade cover elevation less than bottom channel elevation for segment 3",
                     topo, topo, topo, "Shade reduction factor JDAY1 (leaf out) > JDAY2 (leaf off) for segment 4"}));
    EXPECT_EQ(st.warnings(), Lines{"100% shade for segment 1"});
    EXPECT_EQ(st.s.SRFJD1(4), 200.0f);
    EXPECT_EQ(st.s.TOPO(3, 18), 1.6f);
}

// The missing-value test compares with the air temperature read last, also across waterbodies;
// cloud cover 10 passes, -0.5 does not.
TEST(InputFileMeteorology, MissingValueAndCloudLimits) {
    InputState st([](pre::PreState& s) {
        s.NWB = 2;
        s.NBR = 2;
    });
    st.s.METFN(1) = "met1.npt";
    st.s.METFN(2) = "met2.npt";
    st.file("met1.npt", {met(10, 3, 1, 2, 0, 10), met(20, 0, 0, 2, 0, 5), met(30, 12, 1, 2, 0, 5)});
    st.file("met2.npt", {met(10, 0, 0, 2, 0, -0.5f), met(30, 5, 1, 2, 0, 5)});
    pre::check_meteorology(st.s);
    EXPECT_EQ(st.warnings(), Lines{"Possible missing value on day 10.000 in " + pad72("met2.npt")});
    EXPECT_EQ(st.errors(), Lines{"Cloud cover [CLOUD=-0.500] < 0 or > 10 on day 10.000 in " + pad72("met2.npt")});
}

}  // namespace
