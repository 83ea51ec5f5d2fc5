// The file-name check: equal names of one kind among waterbodies, branches and tributaries, each
// pair reported from both sides, under the switches of the object doing the comparing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "pre_test_support.hpp"
#include "preprocessor/checks/file_duplicates.hpp"
#include "preprocessor/state/pre_state.hpp"

namespace fs = std::filesystem;
using namespace pre_test;
using testing_support::read_lines;
using testing_support::TempDir;
using Lines = std::vector<std::string>;

namespace {

// Exercises the duplicate-name check in two ways: one complete run over a fixture directory, then
// direct calls on a state built in memory. For the direct calls, Grid starts with distinct names,
// a case makes some equal or sets switches, and check() returns the lines that reached pre.err.
// Expected lines are kText plus the file name. They don't tell which object reported, so the two
// sides of a pair give identical text.
const std::string kText = "Duplicate file name in control file for file ";

// A control file whose two waterbodies write the same snapshot file: two errors, the run goes on.
TEST(FileDuplicates, SameOutputFileForTwoWaterbodiesIsReportedFromBothSides) {
    TempDir dir;
    // The run writes pre.err into its working directory, so it gets a copy and the fixture stays
    // unchanged.
    testing_support::copy_dir(fs::path(TAVRIN_FIXTURES) / "pre" / "duplicates", dir.path());
    RunResult r = run_in(dir);
    EXPECT_EQ(r.status, pre::FINDINGS_STATUS);  // errors counted
    EXPECT_EQ(read_lines(dir / "pre.err"), (Lines{kText + "snp.opt", kText + "snp.opt"}));
    EXPECT_NE(std::find(r.screen.begin(), r.screen.end(), " Filenames"), r.screen.end());
    // The size is unsigned: with fewer than three lines, size() - 3 would wrap round to a huge
    // index. ASSERT leaves the test before that can happen.
    ASSERT_GE(r.screen.size(), 3u);
    // Third from the end, because a blank line and the termination line follow the error count.
    EXPECT_EQ(r.screen[r.screen.size() - 3], "Number of errors   = 2 - see the file pre.err for more information");
}

// A grid of NWB waterbodies of one branch each and NTR tributaries, every file name distinct,
// then changed by the case.
struct Grid {
    TempDir dir;
    rt::FixedClock clock;
    rt::Screen screen;
    // Declared last because members are constructed in declaration order, and the state is built
    // from the directory, screen and clock above.
    pre::PreState s{dir.path(), screen, clock};
    Grid(int nwb, int ntr) {
        s.NWB = nwb;
        s.NBR = nwb;
        s.NTR = ntr;
        // Takes nothing but the state, so the three counts have to be set first; the name arrays
        // are filled only after this call.
        pre::ALLOCATE_ARRAYS(s);
        // One counter runs through all the arrays, so names differ between kinds as well as within
        // one. The first array starts at file1.npt and the next carries on where it stopped.
        int n = 0;
        const auto name_all = [&](pre::NArr1& a) {
            for (int j = 1; j <= a.size(); ++j) a(j) = pre::N72("file" + std::to_string(++n) + ".npt");
        };
        for (pre::NArr1* a : {&s.BTHFN, &s.METFN, &s.SNPFN, &s.PRFFN, &s.SPRFN, &s.VPLFN, &s.CPLFN, &s.FLXFN,
                              &s.QINFN, &s.TINFN, &s.CINFN, &s.QOTFN, &s.QDTFN, &s.TDTFN, &s.CDTFN, &s.PREFN,
                              &s.TPRFN, &s.CPRFN, &s.EUHFN, &s.TUHFN, &s.CUHFN, &s.EDHFN, &s.TDHFN, &s.CDHFN,
                              &s.QTRFN, &s.TTRFN, &s.CTRFN})
            name_all(*a);
        // First and last branch coincide: waterbody 2 has branch 2 and no other. A branch index in
        // a case is therefore also its waterbody's index.
        for (int jw = 1; jw <= nwb; ++jw) s.BS(jw) = s.BE(jw) = jw;
    }
    Lines check() {
        s.units.open(pre::ERROR_UNIT, "pre.err", rt::Status::Replace);
        pre::CHECK_FILENAMES(s);
        // Closed before reading, so that lines still buffered in the unit are in the file.
        s.units.close(pre::ERROR_UNIT);
        return read_lines(dir / "pre.err");
    }
};

TEST(FileDuplicates, PairsOfEqualNamesUnderTheirSwitches) {
    struct Case {
        const char* name;
        int nwb, ntr;
        std::function<void(pre::PreState&)> edit;
        Lines expected;
    };
    // The member pointer selects the kind of file, and objects lists the 1-based indices that get
    // the shared name. The returned edit captures by value because it runs after this call has
    // ended.
    const auto same = [](pre::NArr1 pre::PreState::*a, const char* name, std::vector<int> objects) {
        return [=](pre::PreState& s) {
            for (int j : objects) (s.*a)(j) = pre::N72(name);
        };
    };
    // Applies f, then g. The result is itself an edit, so calls nest when a case needs three
    // changes.
    const auto both = [](auto f, auto g) {
        return [=](pre::PreState& s) {
            f(s);
            g(s);
        };
    };
    const auto up_flow = [](std::vector<int> branches) {
        return [=](pre::PreState& s) {
            for (int jb : branches) s.UP_FLOW(jb) = true;
        };
    };
    const auto twice = [&](const std::string& n) { return Lines{kText + n, kText + n}; };
    // Each object reports under its own switch. With upstream flow on branch 1 only, branch 1
    // reports its match with branch 2, but branch 2 reports nothing: one line. Three waterbodies
    // sharing a name give 3 x 2 = 6 lines, as each one matches two others.
    const Case cases[] = {
        {"two waterbodies, one bathymetry file", 2, 0, same(&pre::PreState::BTHFN, "bth.npt", {1, 2}), twice("bth.npt")},
        {"three waterbodies, one snapshot file: six errors", 3, 0, same(&pre::PreState::SNPFN, "snp.opt", {1, 2, 3}),
         Lines(6, kText + "snp.opt")},
        {"two blank snapshot names: the text ends after \"for file \"", 2, 0,
         same(&pre::PreState::SNPFN, "", {1, 2}), twice("")},
        {"equal names of different kinds are not compared", 2, 0,
         [](pre::PreState& s) { s.PRFFN(2) = s.SNPFN(1); }, {}},
        {"case counts", 2, 0,
         [](pre::PreState& s) {
             s.SNPFN(1) = pre::N72("snp.opt");
             s.SNPFN(2) = pre::N72("SNP.OPT");
         },
         {}},
        {"same inflow file, upstream flow on the first branch only: once", 2, 0,
         both(same(&pre::PreState::QINFN, "qin.npt", {1, 2}), up_flow({1})), {kText + "qin.npt"}},
        {"same inflow file, upstream flow on both branches: twice", 2, 0,
         both(same(&pre::PreState::QINFN, "qin.npt", {1, 2}), up_flow({1, 2})), twice("qin.npt")},
        {"same inflow file, no upstream flow: none", 2, 0, same(&pre::PreState::QINFN, "qin.npt", {1, 2}), {}},
        {"same inflow-concentration file without constituents: none", 2, 0,
         both(same(&pre::PreState::CINFN, "cin.npt", {1, 2}), up_flow({1, 2})), {}},
        {"same inflow-concentration file with constituents: twice", 2, 0,
         both(both(same(&pre::PreState::CINFN, "cin.npt", {1, 2}), up_flow({1, 2})),
              [](pre::PreState& s) { s.CONSTITUENTS = true; }),
         twice("cin.npt")},
        {"same downstream-head file under DH_EXTERNAL", 2, 0,
         both(same(&pre::PreState::EDHFN, "edh.npt", {1, 2}), [](pre::PreState& s) { s.DH_EXTERNAL(2) = true; }),
         {kText + "edh.npt"}},
        {"same precipitation file, precipitation in the first waterbody", 2, 0,
         both(same(&pre::PreState::PREFN, "pre.npt", {1, 2}), [](pre::PreState& s) { s.PRECIPITATION(1) = true; }),
         {kText + "pre.npt"}},
        {"same tributary file", 1, 2, same(&pre::PreState::TTRFN, "ttr.npt", {1, 2}), twice("ttr.npt")},
        {"same tributary-concentration file without constituents: none", 1, 2,
         same(&pre::PreState::CTRFN, "ctr.npt", {1, 2}), {}},
        {"one waterbody, branch and no tributary: nothing to compare", 1, 0,
         both(up_flow({1}), [](pre::PreState& s) { s.CONSTITUENTS = true; }), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Grid for each case, since NERR and the switches live in the state and would carry
        // over.
        Grid g(c.nwb, c.ntr);
        c.edit(g.s);
        EXPECT_EQ(g.check(), c.expected);
        // Ties the counter to the file: one error counted for each line expected in pre.err.
        EXPECT_EQ(g.s.NERR, static_cast<int>(c.expected.size()));
        EXPECT_EQ(g.s.NO_ERRORS, c.expected.empty());
    }
}

// With several duplicated kinds, a waterbody's comparisons with one other waterbody come together,
// kind by kind, before those with the next.
TEST(FileDuplicates, FindingsFollowObjectThenOtherObjectThenKind) {
    Grid g(3, 0);
    // The meteorology pair spans waterbodies 1 and 3, the other two kinds 1 and 2. Going kind by
    // kind over all pairs would not put met.npt after both snp.opt and flx.opt in waterbody 1's
    // findings while still repeating them for waterbody 2.
    g.s.METFN(1) = g.s.METFN(3) = pre::N72("met.npt");
    g.s.SNPFN(1) = g.s.SNPFN(2) = pre::N72("snp.opt");
    g.s.FLXFN(1) = g.s.FLXFN(2) = pre::N72("flx.opt");
    EXPECT_EQ(g.check(), (Lines{kText + "snp.opt", kText + "flx.opt", kText + "met.npt",  // 1 with 2, 1 with 3
                                kText + "snp.opt", kText + "flx.opt",                     // 2 with 1
                                kText + "met.npt"}));                                     // 3 with 1
}

}  // namespace
