// Structure transfers: the active-constituent lists of the start-up build.
#include "model/structures/structure_transfers.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/driver/allocate.hpp"
#include "model/driver/state.hpp"

namespace {

constexpr const char* ON = "      ON";
constexpr const char* OFF = "     OFF";

struct ActiveLists : ::testing::Test {
    std::unique_ptr<y4::State> p = std::make_unique<y4::State>();
    y4::State& s = *p;

    void SetUp() override {
        s.NWB = 2; s.NBR = 2; s.IMX = 8; s.KMX = 5; s.NTR = 2; s.NDAY = 4;
        s.NGC = 6;
        y4::allocate_state(s);
        s.CONSTITUENTS = true;
        for (int jc = 1; jc <= s.NCT; ++jc) {
            s.CAC(jc) = OFF;
            for (int jb = 1; jb <= s.NBR; ++jb) s.CINBRC(jc, jb) = s.CDTBRC(jc, jb) = s.CPRBRC(jc, jb) = OFF;
            for (int jt = 1; jt <= s.NTR; ++jt) s.CINTRC(jc, jt) = OFF;
        }
        for (int jw = 1; jw <= s.NWB; ++jw) {
            for (int jd = 1; jd <= s.NDC; ++jd) s.CDWBC(jd, jw) = OFF;
            for (int jf = 1; jf <= s.NFL; ++jf) s.CFWBC(jf, jw) = OFF;
        }
    }

    template <class Count, class At>
    std::vector<int> list(Count count, At at) const {
        std::vector<int> v;
        for (int k = 1; k <= count; ++k) v.push_back(at(k));
        return v;
    }
};

TEST_F(ActiveLists, EachBranchTributaryAndWaterbodyKeepsItsOwnListInAscendingOrder) {
    for (int jc : {5, 2, 3}) s.CAC(jc) = ON;
    // Branch 1 names constituent 1 only, branch 2 constituent 5 only: each branch's inflow file
    // holds its own constituents, so each list must be its own.
    s.CINBRC(1, 1) = ON;
    s.CINBRC(5, 2) = ON;
    s.CDTBRC(3, 2) = s.CDTBRC(6, 2) = ON;
    s.CPRBRC(2, 1) = ON;
    s.CINTRC(4, 2) = s.CINTRC(1, 2) = ON;
    s.CDWBC(7, 1) = s.CDWBC(1, 1) = ON;
    s.CFWBC(s.NFL, 2) = s.CFWBC(3, 2) = ON;
    y4::build_active_lists(s);

    EXPECT_EQ(list(s.NAC, [&](int k) { return s.CN(k); }), (std::vector<int>{2, 3, 5}));
    EXPECT_EQ(list(s.NACIN(1), [&](int k) { return s.INCN(k, 1); }), (std::vector<int>{1}));
    EXPECT_EQ(list(s.NACIN(2), [&](int k) { return s.INCN(k, 2); }), (std::vector<int>{5}));
    EXPECT_EQ(s.NACDT(1), 0);
    EXPECT_EQ(list(s.NACDT(2), [&](int k) { return s.DTCN(k, 2); }), (std::vector<int>{3, 6}));
    EXPECT_EQ(list(s.NACPR(1), [&](int k) { return s.PRCN(k, 1); }), (std::vector<int>{2}));
    EXPECT_EQ(s.NACPR(2), 0);
    EXPECT_EQ(s.NACTR(1), 0);
    EXPECT_EQ(list(s.NACTR(2), [&](int k) { return s.TRCN(k, 2); }), (std::vector<int>{1, 4}));
    EXPECT_EQ(list(s.NACD(1), [&](int k) { return s.CDN(k, 1); }), (std::vector<int>{1, 7}));
    EXPECT_EQ(s.NACD(2), 0);
    EXPECT_EQ(s.NAF(1), 0);
    EXPECT_EQ(list(s.NAF(2), [&](int k) { return s.KFCN(k, 2); }), (std::vector<int>{3, s.NFL}));
}

TEST_F(ActiveLists, StayEmptyWhenConstituentsAreOff) {
    s.CONSTITUENTS = false;
    s.CAC(1) = s.CINBRC(1, 1) = s.CINTRC(1, 1) = ON;
    s.CDWBC(1, 1) = s.CFWBC(1, 1) = ON;
    y4::build_active_lists(s);
    EXPECT_EQ(s.NAC, 0);
    EXPECT_EQ(s.NACIN(1), 0);
    EXPECT_EQ(s.NACTR(1), 0);
    EXPECT_EQ(s.NACD(1), 0);
    EXPECT_EQ(s.NAF(1), 0);
}

}  // namespace
