// The flow and concentration statistics of the input files and their averages and totals, on
// states built by hand: the worked inflow example, the held and current-value integrals, the
// tributary and withdrawal attribution, the constituent averages and the degenerate spans.
#include <gtest/gtest.h>

#include <cmath>

#include "input_test_support.hpp"
#include "preprocessor/checks/input_files.hpp"
#include "preprocessor/checks/input_statistics.hpp"

using namespace pre_test;
using Lines = std::vector<std::string>;

namespace {

const Lines kTenTwentyThirty = {fields({10, 5}), fields({20, 7}), fields({30, 9})};

// Inflow on days 10, 20, 30 with 5, 7 and 9 m^3/s over TMSTRT 10 .. TMEND 30: the first record
// does not count, each flow holds until the next date: 50 + 70 = 120, average 6.0, largest 9. The
// same records as precipitation hold since the previous date: 70 + 90 = 160. A distributed
// tributary record after TMEND counts up to TMEND.
TEST(InputStatistics, WorkedInflowExampleAndItsTotals) {
    InputState st;
    st.s.UP_FLOW(1) = true;
    st.s.DIST_TRIB(1) = true;
    st.s.PRECIPITATION(1) = true;
    st.s.QINFN(1) = "q.npt";
    st.s.PREFN(1) = "q.npt";
    st.s.QDTFN(1) = "qdt.npt";
    st.file("q.npt", kTenTwentyThirty);
    st.file("qdt.npt", {fields({10, 1}), fields({25, 2}), fields({40, 3})});
    pre::check_branch_files(st.s, 1, 1);
    pre::compute_flow_totals(st.s);

    EXPECT_EQ(st.s.QIN_SUM(1), 120.0f);
    EXPECT_EQ(st.s.QIN_AVG(1), 6.0f);
    EXPECT_EQ(st.s.QIN_MAX(1), 9.0f);
    EXPECT_EQ(st.s.PRE_SUM(1), 160.0f);
    EXPECT_EQ(st.s.PRE_AVG(1), 8.0f);
    EXPECT_EQ(st.s.QDT_SUM(1), 15.0f * 1.0f + 5.0f * 2.0f);
    EXPECT_EQ(st.s.QDT_MAX(1), 3.0f);
    EXPECT_EQ(st.s.QINB_AVG(1), 6.0f + 1.25f + 8.0f);
    EXPECT_EQ(st.s.QINW_AVG(1), st.s.QINB_AVG(1));
    EXPECT_EQ(st.s.QINW_MAX(1), 9.0f);
    EXPECT_FALSE(st.s.FLOW_AVERAGES_UNDEFINED);
}

// Tributary 1 lies in branch 2, tributary 2 in no branch: only the first enters a branch's totals.
TEST(InputStatistics, TributariesCountInTheirBranchOnly) {
    InputState st([](pre::PreState& s) {
        s.NBR = 2;
        s.NTR = 2;
    });
    st.s.TRIBUTARIES = true;
    st.s.JBTR(1) = 2;
    for (int jt : {1, 2}) st.s.QTRFN(jt) = "q.npt";
    st.file("q.npt", kTenTwentyThirty);
    pre::check_tributary_files(st.s);
    pre::compute_flow_totals(st.s);
    EXPECT_EQ(st.s.QTR_SUM(1, 2), 160.0f);
    EXPECT_EQ(st.s.QTRB_AVG(2), 8.0f);
    EXPECT_EQ(st.s.QTRB_MAX(2), 9.0f);
    EXPECT_EQ(st.s.QTRB_AVG(1), 0.0f);
    EXPECT_EQ(st.s.QINW_AVG(1), 8.0f);
}

// The withdrawal values of a record go to the branches by position. A withdrawal whose segment
// lies in two branches' ranges is counted in both; its record still holds one value, which goes to
// the first branch alone.
TEST(InputStatistics, WithdrawalsAreGivenToBranchesByPosition) {
    struct Case {
        const char* what;
        int nwd;
        Lines records;
        float branch1, branch2;  // QWDB_AVG
    };
    for (const Case& c : {Case{"one each", 2, {fields({10, 1, 2}), fields({30, 3, 4})}, 3.0f, 4.0f},
                          Case{"one in both", 1, {fields({10, 1}), fields({30, 3})}, 3.0f, 0.0f}}) {
        SCOPED_TRACE(c.what);
        InputState st([&](pre::PreState& s) {
            s.NBR = 2;
            s.NWD = c.nwd;
        });
        st.s.WITHDRAWALS = true;
        st.s.NWD_IN_BRANCH(1) = 1;
        st.s.NWD_IN_BRANCH(2) = 1;
        st.s.QWDFN = "qwd.npt";
        st.file("qwd.npt", c.records);
        pre::check_withdrawals(st.s);
        pre::compute_flow_totals(st.s);
        EXPECT_EQ(st.s.QWDB_AVG(1), c.branch1);
        EXPECT_EQ(st.s.QWDB_AVG(2), c.branch2);
        EXPECT_EQ(st.s.QOUTW_AVG(1), c.branch1 + c.branch2);
    }
}

// Minimum, maximum and the trapezoid average over the file's own span, per active constituent; a
// tributary's maximum starts at 0.0, so all-negative values report 0.0. A file of one record, or
// of no record, has no span: its average is the value read, or nothing at all.
TEST(InputStatistics, ConstituentMinimumMaximumAndAverage) {
    struct Case {
        const char* what;
        bool tributary;
        Lines records;  // day, constituent 1, constituent 3
        float min1, max1, avg1, avg3;
    };
    const std::vector<Case> cases = {
        {"values 2 and 4 on days 1 and 3", false, {fields({1, 2, 10}), fields({3, 4, 20})}, 2, 4, 3, 15},
        {"negative tributary values", true, {fields({1, -2, 1}), fields({3, -4, 1})}, -4, 0, -3, 1},
        {"one record", false, {fields({1, 2, 10})}, 2, 2, 2, 10},
        {"no record", false, {}, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InputState st([](pre::PreState& s) { s.NTR = 1; });
        st.s.CONSTITUENTS = true;
        st.s.TMSTRT = 1.0f;
        st.s.TMEND = 3.0f;
        pre::IArr2& list = c.tributary ? st.s.TRCN : st.s.INCN;
        list(1, 1) = 1;
        list(2, 1) = 3;
        st.file("c.npt", c.records);
        if (c.tributary) {
            st.s.TRIBUTARIES = true;
            st.s.NACTR(1) = 2;
            st.s.CTRFN(1) = "c.npt";
            st.s.CTR_MAX(1, 1) = 99.0f;  // opening the file starts a tributary's maximum at 0.0
            pre::check_tributary_files(st.s);
        } else {
            st.s.UP_FLOW(1) = true;
            st.s.NACIN(1) = 2;
            st.s.CINFN(1) = "c.npt";
            pre::check_branch_files(st.s, 1, 1);
        }
        const pre::RArr2& mn = c.tributary ? st.s.CTR_MIN : st.s.CIN_MIN;
        const pre::RArr2& mx = c.tributary ? st.s.CTR_MAX : st.s.CIN_MAX;
        const pre::RArr2& avg = c.tributary ? st.s.CTR_AVG : st.s.CIN_AVG;
        EXPECT_EQ(mn(1, 1), c.min1);
        EXPECT_EQ(mx(1, 1), c.max1);
        EXPECT_EQ(avg(1, 1), c.avg1);
        EXPECT_EQ(avg(3, 1), c.avg3);
        EXPECT_EQ(mn(2, 1), 0.0f);  // not an active constituent of the file
    }
}

// A run of no duration has no period to average over: every average stays 0.0, with no finding
// (the report's water balance says why).
TEST(InputStatistics, ZeroDurationLeavesTheAveragesAtZero) {
    InputState st;
    st.s.TMSTRT = 10.0f;
    st.s.TMEND = 10.0f;
    st.s.UP_FLOW(1) = true;
    st.s.PRECIPITATION(1) = true;
    st.s.QINFN(1) = "q.npt";
    st.s.PREFN(1) = "q.npt";
    st.file("q.npt", {fields({0, 5}), fields({10, 7}), fields({20, 9})});
    pre::check_branch_files(st.s, 1, 1);
    pre::compute_flow_totals(st.s);
    EXPECT_EQ(st.warnings(), Lines{});
    EXPECT_EQ(st.s.NWRN, 0);
    EXPECT_TRUE(st.s.FLOW_AVERAGES_UNDEFINED);
    EXPECT_EQ(st.s.QIN_MAX(1), 9.0f);
    for (float avg : {st.s.QIN_AVG(1), st.s.PRE_AVG(1), st.s.QINB_AVG(1), st.s.QINW_AVG(1)}) EXPECT_EQ(avg, 0.0f);
}

}  // namespace
