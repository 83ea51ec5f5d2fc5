// Sizing the preprocessor's state: constituent numbers, derived counts, views into C2 and CD,
// per-waterbody unit numbers, and empty arrays for zero and negative dimensions.
#include <gtest/gtest.h>

#include "preprocessor/state/allocate.hpp"
#include "preprocessor/state/pre_state.hpp"
#include "support/test_support.hpp"

namespace {

struct Sized {
    testing_support::TempDir dir;
    rt::FixedClock clock;
    rt::Screen screen;
    pre::PreState s{dir.path(), screen, clock};
};

TEST(AllocateArrays, ConstituentNumbersFollowTheGroupCounts) {
    struct Case {
        int NGC, NSS, NBOD, NAL;
        int NCT, NSSS, NPO4, NRPOM, NBODS, NAS, NDO, NTIC, NALK;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 14, 2, 2, 11, 12, 12, 12, 13, 14},
        {1, 1, 1, 1, 18, 3, 4, 13, 14, 15, 16, 17, 18},
        {2, 3, 4, 5, 28, 4, 7, 16, 17, 21, 26, 27, 28},
    };
    for (const Case& c : cases) {
        pre::PreDims d;
        d.NGC = c.NGC, d.NSS = c.NSS, d.NBOD = c.NBOD, d.NAL = c.NAL;
        pre::COMPUTE_COUNTS(d);
        EXPECT_EQ((std::vector<int>{d.NCT, d.NSSS, d.NPO4, d.NRPOM, d.NBODS, d.NAS, d.NDO, d.NTIC, d.NALK}),
                  (std::vector<int>{c.NCT, c.NSSS, c.NPO4, c.NRPOM, c.NBODS, c.NAS, c.NDO, c.NTIC, c.NALK}))
            << c.NGC << c.NSS << c.NBOD << c.NAL;
        EXPECT_EQ(d.NSSE, d.NSSS + c.NSS - 1);
        EXPECT_EQ(d.NAE, d.NAS + c.NAL - 1);
    }
}

TEST(AllocateArrays, ViewsAddressThePlanesOfC2AndCD) {
    Sized z;
    auto& s = z.s;
    s.NWB = 1, s.NBR = 1, s.IMX = 4, s.KMX = 3, s.NSS = 2, s.NAL = 3, s.NBOD = 1, s.NGC = 1;
    pre::ALLOCATE_ARRAYS(s);
    s.PO4(2, 3) = 1.5f;
    s.ALG(1, 4, 2) = 2.5f;
    s.SS(3, 1, 2) = 3.5f;
    s.DO(1, 1) = 4.5f;
    s.CD_VIEW[11](2, 2) = 5.5f;  // the twelfth view is plane 13
    EXPECT_FLOAT_EQ(s.C2(2, 3, s.NPO4), 1.5f);
    EXPECT_FLOAT_EQ(s.C2(1, 4, s.NAS + 1), 2.5f);
    EXPECT_FLOAT_EQ(s.C2(3, 1, s.NSSE), 3.5f);
    EXPECT_FLOAT_EQ(s.C2(1, 1, s.NDO), 4.5f);
    EXPECT_FLOAT_EQ(s.CD(2, 2, 13), 5.5f);
    EXPECT_EQ(s.ALG.extent3(), 3);
    EXPECT_EQ(s.CD.extent3(), 23);
}

TEST(AllocateArrays, UnitsOfEachWaterbodyAndTheFirstFreeUnit) {
    Sized z;
    z.s.NWB = 3;
    pre::ALLOCATE_ARRAYS(z.s);
    for (int jw = 1; jw <= 3; ++jw) {
        EXPECT_EQ(z.s.BTH(jw), 22 + 3 * (jw - 1));
        EXPECT_EQ(z.s.VPR(jw), 23 + 3 * (jw - 1));
        EXPECT_EQ(z.s.LPR(jw), 24 + 3 * (jw - 1));
        EXPECT_EQ(z.s.KTWB(jw), 2);
    }
    EXPECT_EQ(z.s.NUNIT, 31);
}

TEST(AllocateArrays, ZeroAndNegativeDimensionsGiveEmptyArrays) {
    Sized z;
    auto& s = z.s;
    s.NWB = 2, s.NBR = 1, s.IMX = 5, s.KMX = 4, s.NTR = 2, s.NWD = 1, s.NEP = 0, s.NGC = -3;
    pre::ALLOCATE_ARRAYS(s);
    // no gates, spillways, pipes or pumps: only tributaries and withdrawals
    EXPECT_EQ(s.NTRT, 2);
    EXPECT_EQ(s.NWDT, 1);
    EXPECT_EQ(s.IUGT.size() + s.IUSP.size() + s.IUPI.size() + s.IUPU.size(), 0);
    // no epiphyton groups: one column per waterbody all the same
    EXPECT_EQ(s.EPIC.extent1(), 2);
    EXPECT_EQ(s.EPIC.extent2(), 1);
    EXPECT_EQ(s.EG.size(), 0);
    // a negative group count: empty arrays, and views that lie outside C2 are empty
    EXPECT_EQ(s.CGQ10.size(), 0);
    EXPECT_EQ(s.NCT, 11);
    EXPECT_EQ(s.SS.extent3(), 0);
    EXPECT_EQ(s.PO4.extent1() * s.PO4.extent2(), 0);  // NPO4 = -1 lies outside C2
    EXPECT_EQ(s.DO.extent1(), 4);                      // NDO = 9 is inside
}

}  // namespace
