// Sizing and start values of the model state: constituent layout, unit numbers, view storage,
// extents, and the start values of a new run and of a restart.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "model/setup/process_setup.hpp"
#include "model/state/start_values.hpp"
#include "runtime/errors.hpp"

namespace y4 {
namespace {

// Checks how the model state turns its dimension counts into constituent indices, derived counts,
// unit numbers and array extents, and which values the start-up then sets or keeps. Most tests
// fill a set of counts, have the state allocated from them, and compare the result with figures
// worked out by hand. Later stages run in start-up order on that state: time series, withdrawal
// outputs, output units and structure tables are allocated after the main arrays, and start values
// are set last. Tests that write through one array and read through another rely on both sharing
// storage.
struct Dims {
    // The defaults leave the constituent groups and every structure count but nst at zero, so a
    // test sets just the counts it exercises. With no groups NCT is 14.
    int nwb = 1, nbr = 1, imx = 6, kmx = 5;
    int ntr = 0, nst = 1, niw = 0, nwd = 0, ngt = 0, nsp = 0, npi = 0, npu = 0;
    int ngc = 0, nss = 0, nal = 0, nep = 0, nbod = 0;
    int nday = 4;
};

// The counts must be in place before allocate_state, which derives the layout and sizes the arrays
// from them. A count changed afterwards does not resize arrays that already exist.
std::unique_ptr<State> make_state(const Dims& d) {
    auto s = std::make_unique<State>();
    s->NWB = d.nwb; s->NBR = d.nbr; s->IMX = d.imx; s->KMX = d.kmx;
    s->NTR = d.ntr; s->NST = d.nst; s->NIW = d.niw; s->NWD = d.nwd;
    s->NGT = d.ngt; s->NSP = d.nsp; s->NPI = d.npi; s->NPU = d.npu;
    s->NGC = d.ngc; s->NSS = d.nss; s->NAL = d.nal; s->NEP = d.nep; s->NBOD = d.nbod;
    s->NDAY = d.nday;
    allocate_state(*s);
    return s;
}

// Groups follow one another, each starting one past the end of the last. An empty group therefore
// ends one below its start: with no suspended group NSSS is 2 and NSSE is 1, so a loop from start
// to end runs zero times and NPO4 takes plane 2.
TEST(ConstituentLayout, WorkedExampleAndEmptyGroups) {
    struct Case {
        int ngc, nss, nbod, nal;
        // NGCE NSSS NSSE NPO4 NRPOM NBODS NBODE NAS NAE NDO NTIC NALK
        int idx[12];
    };
    const Case cases[] = {
        {1, 2, 1, 3, {2, 3, 4, 5, 14, 15, 15, 16, 18, 19, 20, 21}},
        {0, 0, 0, 0, {1, 2, 1, 2, 11, 12, 11, 12, 11, 12, 13, 14}},
    };
    for (const Case& c : cases) {
        Dims d;
        d.ngc = c.ngc; d.nss = c.nss; d.nbod = c.nbod; d.nal = c.nal;
        auto s = make_state(d);
        const int got[12] = {s->NGCE, s->NSSS, s->NSSE, s->NPO4, s->NRPOM, s->NBODS,
                             s->NBODE, s->NAS, s->NAE, s->NDO, s->NTIC, s->NALK};
        for (int k = 0; k < 12; ++k) EXPECT_EQ(got[k], c.idx[k]) << "index " << k << " ngc " << c.ngc;
        // The 14 planes present whatever the groups are TDS at plane 1, the ten from NPO4 to
        // NRPOM, and NDO, NTIC and NALK at the end. The first case gives 1 + 2 + 1 + 3 + 14 = 21,
        // which is also NALK.
        EXPECT_EQ(s->NCT, c.ngc + c.nss + c.nbod + c.nal + 14);
        EXPECT_EQ(s->CONC_KIN.extent3(), s->NCT);
        EXPECT_EQ(s->GEN.extent3(), c.ngc);
        EXPECT_EQ(s->SS.extent3(), c.nss);
        EXPECT_EQ(s->BOD.extent3(), c.nbod);
        EXPECT_EQ(s->ALG.extent3(), c.nal);
        EXPECT_EQ(s->ALGSRC.extent3(), c.nal);
    }
}

// Each plane holds its own number, plus 100 in the source array, so a view shifted by one plane
// reads a wrong value. Algal group 3 starts from NAS = 16 and must read 16 + 3 - 1 = 18.
TEST(ConstituentLayout, GroupViewsSelectTheirPlanes) {
    Dims d;
    d.ngc = 1; d.nss = 2; d.nbod = 1; d.nal = 3;
    auto s = make_state(d);
    for (int jc = 1; jc <= s->NCT; ++jc) {
        s->CONC_KIN(2, 3, jc) = static_cast<float>(jc);
        s->CSRC(2, 3, jc) = static_cast<float>(100 + jc);
    }
    EXPECT_EQ(s->TDS(2, 3), 1.0f);
    EXPECT_EQ(s->GEN(2, 3, 1), 2.0f);
    EXPECT_EQ(s->SS(2, 3, 2), 4.0f);
    EXPECT_EQ(s->PO4(2, 3), 5.0f);
    EXPECT_EQ(s->RPOM(2, 3), 14.0f);
    EXPECT_EQ(s->BOD(2, 3, 1), 15.0f);
    EXPECT_EQ(s->ALG(2, 3, 3), 18.0f);
    EXPECT_EQ(s->DO(2, 3), 19.0f);
    EXPECT_EQ(s->ALK(2, 3), 21.0f);
    EXPECT_EQ(s->SSSRC(2, 3, 1), 103.0f);
    EXPECT_EQ(s->ALGSRC(2, 3, 1), 116.0f);
    EXPECT_EQ(s->TICSRC(2, 3), 120.0f);
}

// NTRT and NWDT add one slot per gate, spillway and pump to the tributaries and withdrawals: 0 + 3
// = 3 and 2 + 3 = 5. NEPT is 1 although NEP is 0, so arrays sized by NEPT hold one element while
// those sized by NEP are empty.
TEST(DerivedCounts, SlotsAndEpiphytonExtent) {
    Dims d;
    d.ntr = 0; d.ngt = 1; d.nsp = 1; d.npu = 1; d.nwd = 2; d.nep = 0;
    auto s = make_state(d);
    EXPECT_EQ(s->NTRT, 3);
    EXPECT_EQ(s->NWDT, 5);
    EXPECT_EQ(s->NEPT, 1);
    EXPECT_EQ(s->QTR.size(), 3);
    EXPECT_EQ(s->EG.size(), 1);          // per-group epiphyton parameters: NEPT
    EXPECT_EQ(s->EPC.extent3(), 1);
    EXPECT_EQ(s->EPI_RATES.size(), 0u);  // sized by NEP
    EXPECT_EQ(s->EGR.size(), 0u);
    EXPECT_EQ(s->EPIVP.size(), 0u);
}

// Numbers start at 40 and run without gaps. Two waterbodies use 40 to 45, the graph file takes 46
// and NUNIT is 47.
TEST(UnitNumbers, ThreePerWaterbodyThenGraphFile) {
    for (int nwb : {1, 2}) {
        Dims d;
        d.nwb = nwb;
        auto s = make_state(d);
        for (int jw = 1; jw <= nwb; ++jw) {
            EXPECT_EQ(s->BTH(jw), 40 + 3 * (jw - 1));
            EXPECT_EQ(s->VPR(jw), 41 + 3 * (jw - 1));
            EXPECT_EQ(s->LPR(jw), 42 + 3 * (jw - 1));
        }
        EXPECT_EQ(s->GRF, 40 + 3 * nwb);
        EXPECT_EQ(s->NUNIT, 41 + 3 * nwb);
    }
}

// Writes go through the view in some checks and through the whole array in others, so a view
// holding a copy would fail in one direction. The indices pin the plane each name stands for, such
// as U on plane 2 of HYD.
TEST(Views, ShareStorageWithTheirArrays) {
    Dims d;
    d.nwb = 2; d.nal = 2; d.nep = 1;
    auto s = make_state(d);
    s->U(3, 4) = 1.5f;
    EXPECT_EQ(s->HYD(3, 4, 2), 1.5f);
    s->HYD(1, 2, 15) = 2.5f;
    EXPECT_EQ(s->GRAV(1, 2), 2.5f);
    s->ARR(2, 2, 2) = 3.0f;
    EXPECT_EQ(s->ALG_RATES(2, 2, 2, 2), 3.0f);
    s->EBR(1, 1, 1) = 4.0f;
    EXPECT_EQ(s->EPI_RATES(1, 1, 1, 5), 4.0f);
    s->KIN_FLUX(5, 6, 73) = 5.0f;
    EXPECT_EQ(s->KIN_FLUX_PLANE(73)(5, 6), 5.0f);
    s->CDER(1, 1, 18) = 6.0f;
    EXPECT_EQ(s->TISS(1, 1), 6.0f);
    EXPECT_EQ(s->CDER_PLANE(18).data(), s->TISS.data());
    s->OUTUNIT(2, 6) = 77;
    EXPECT_EQ(s->FLXUNIT(2), 77);
    s->SNPUNIT(1) = 50;
    EXPECT_EQ(s->OUTUNIT(1, 1), 50);
}

TEST(Allocation, ExtentsFollowTheDimensions) {
    Dims d;
    d.nwb = 2; d.nbr = 3; d.imx = 7; d.kmx = 4; d.ntr = 2; d.npi = 1; d.nday = 5;
    auto s = make_state(d);
    EXPECT_EQ(s->Z.size(), 7);
    EXPECT_EQ(s->US.size(), 3);
    EXPECT_EQ(s->KTWB.size(), 2);
    EXPECT_EQ(s->TITLE.size(), 11);
    EXPECT_EQ(s->SNPD.extent1(), 5);
    EXPECT_EQ(s->SNPD.extent2(), 2);
    // NTRT is 3 here: two tributaries and the slot of one pipe.
    EXPECT_EQ(s->QTRFR.extent2(), 3);               // KMX x NTRT
    EXPECT_EQ(s->YPI.extent1(), 19);                // N19 x NPI
    EXPECT_EQ(s->CUH.size(), 4u * 14u * 3u);        // KMX x NCT x NBR
    EXPECT_EQ(s->VIEWER_HANDLE.size(), 14 + 15 + 23);
    EXPECT_EQ(s->OUTUNIT.extent2(), 7);
    EXPECT_EQ(s->HYD.extent3(), 15);
    EXPECT_EQ(s->U.extent1(), 4);
    EXPECT_EQ(s->U.extent2(), 7);
    EXPECT_EQ(s->QPIOLD(1), 0.01f);                 // set by the pipe set-up
    // Arrays allocated later in the start-up are still empty.
    EXPECT_EQ(s->ITSR.size(), 0);
    EXPECT_EQ(s->WDOUNIT.size(), 0u);
    EXPECT_EQ(s->QSTR.size(), 0u);

    s->NITSR = 3;
    allocate_time_series(*s);
    s->NIWDO = 9;  // more than IMX and NDAY: the withdrawal-output sums widen
    allocate_withdrawal_outputs(*s);
    allocate_output_units(*s);
    EXPECT_EQ(s->ETSR.size(), 3);
    EXPECT_EQ(s->IWDO.size(), 9);
    EXPECT_EQ(s->QOUTWDO.size(), 9);
    EXPECT_EQ(s->COUTWDO.extent2(), 9);
    EXPECT_EQ(s->CDOUTWDO.extent2(), 9);
    EXPECT_EQ(s->TSRUNIT.size(), 3);
    EXPECT_EQ(s->WDOUNIT.extent2(), 4);

    // The structure tables take NST as it stands when they are allocated, so the value raised here
    // from 1 to 2 counts.
    s->NST = 2;
    allocate_structure_tables(*s);
    free_structure_cards(*s);
    EXPECT_EQ(s->QSTR.extent1(), 2);
    EXPECT_EQ(s->QSTRK.size(), 4);
    // Freeing the structure cards empties ESTR but leaves the tables just allocated, as QSTR above
    // shows.
    EXPECT_EQ(s->ESTR.size(), 0u);
}

TEST(Allocation, NegativeCountGivesEmptyArrays) {
    Dims d;
    d.nbr = -3; d.ntr = -1; d.ngt = -2;
    auto s = make_state(d);
    EXPECT_EQ(s->US.size(), 0);
    EXPECT_EQ(s->QUH.size(), 0u);
    EXPECT_EQ(s->QTR.size(), 0);      // NTRT = -3
    EXPECT_EQ(s->IUGT.size(), 0);
    EXPECT_EQ(s->Z.size(), 6);        // other arrays unaffected
}

// The derived counts are computed directly, without allocating. Twice INT_MAX is 4294967294, so
// the sum has to be refused with rt::Stop before it can wrap to a negative count, which would
// quietly give empty arrays.
TEST(Allocation, CountTooLargeForAnIntegerIsOutOfMemory) {
    State s;
    s.NTR = INT_MAX;
    s.NGT = INT_MAX;  // NTRT would overflow a 4-byte integer
    EXPECT_THROW(compute_derived_counts(s), rt::Stop);
}

// These values come from allocation alone, as set_start_values is not called. Slot 1 exists only
// because of the gate, since there are no tributaries; SNPD is read at its last date.
TEST(StartValues, BeforeCardsClearInflowSlotsAndDates) {
    Dims d;
    d.ngt = 1;
    auto s = make_state(d);
    EXPECT_EQ(s->ITR(1), 0);
    EXPECT_EQ(s->QTR(1), 0.0f);
    EXPECT_EQ(s->SNPD(4, 1), 0.0f);
}

// Both passes start from the same non-default values. A restart must keep what its file supplied,
// while a new run overwrites it; the step arrays are cleared either way.
TEST(StartValues, NewRunAndRestart) {
    for (bool restart : {false, true}) {
        Dims d;
        d.nwb = 2; d.npi = 1;
        auto s = make_state(d);
        // Values a restart file would have supplied, and leftovers of the step arrays.
        s->Z(3) = 4.0; s->KTWB(1) = 3; s->ZMIN(1) = 7.0; s->ICE(2) = true;
        s->SED(1, 2) = 8.0f; s->ELTMF(1) = 9.0f; s->U(2, 2) = 1.0f;
        s->TSRCE(1, 1) = 5.0f; s->ST(1, 1) = 5.0f; s->QSS(2, 2) = 5.0f;
        s->WIND_ICE(1) = 0.0f; s->HMIN = 0.0f; s->WARNING_OPEN = true; s->ZERO_SLOPE(2) = false;
        s->CNAME(1) = "TDS";
        s->CNAME(2) = "ABCDEFGH";
        s->TITLE(11) = "x";
        s->CONSTITUENTS = true;
        set_start_values(*s, restart);

        SCOPED_TRACE(restart ? "restart" : "new run");
        // Every run.
        EXPECT_EQ(s->TSRCE(1, 1), 0.0f);
        EXPECT_EQ(s->ST(1, 1), 0.0f);
        EXPECT_EQ(s->QSS(2, 2), 0.0f);
        // Allocation leaves 0.01 here, so zero shows that the start values replace it on a restart
        // too.
        EXPECT_EQ(s->QPIOLD(1), 0.0f);
        EXPECT_EQ(s->KLOC, 1);
        EXPECT_EQ(s->WIND_ICE(1), 1.0f);
        EXPECT_EQ(s->HMIN, 1.0E10f);
        EXPECT_EQ(s->SPRCONV(5, 6).str(), "     m    ");
        EXPECT_TRUE(s->CONV(1, 1).blank());
        // Names are right-justified in eight characters: three letters get five leading blanks,
        // and a name that fills the field is unchanged.
        EXPECT_EQ(s->CNAME(1).str(), "     TDS");
        EXPECT_EQ(s->CNAME(2).str(), "ABCDEFGH");
        EXPECT_TRUE(s->TITLE(11).blank());
        // A warning written when the warning file opened (before the start values) is kept.
        EXPECT_TRUE(s->WARNING_OPEN);
        EXPECT_TRUE(s->ZERO_SLOPE(2));
        EXPECT_TRUE(s->FLXNEWPAGE);
        // New run only.
        if (restart) {
            EXPECT_EQ(s->Z(3), 4.0);
            EXPECT_EQ(s->KTWB(1), 3);
            EXPECT_EQ(s->ZMIN(1), 7.0);
            EXPECT_TRUE(s->ICE(2));
            EXPECT_EQ(s->SED(1, 2), 8.0f);
            EXPECT_EQ(s->ELTMF(1), 9.0f);
            EXPECT_EQ(s->U(2, 2), 1.0f);
        } else {
            EXPECT_EQ(s->Z(3), 0.0);
            EXPECT_EQ(s->KTWB(1), 2);
            EXPECT_EQ(s->KTWB(2), 2);
            EXPECT_EQ(s->ZMIN(1), -1000.0);
            EXPECT_FALSE(s->ICE(2));
            EXPECT_EQ(s->SED(1, 2), 0.0f);
            EXPECT_EQ(s->ELTMF(1), 0.0f);
            EXPECT_EQ(s->U(2, 2), 0.0f);
            EXPECT_EQ(s->KLIM, 1);
        }
    }
}

// Turning constituents off zeroes four group counts after allocation, so loops over them do
// nothing. NGC, the layout indices and the array extents keep their allocated values: NCT stays 14
// + 1 + 1 + 1 + 2 = 19 and ALG keeps two planes.
TEST(StartValues, GroupCountsDropWhenConstituentsOff) {
    Dims d;
    d.nal = 2; d.nep = 1; d.nss = 1; d.nbod = 1; d.ngc = 1;
    for (bool on : {true, false}) {
        auto s = make_state(d);
        s->CONSTITUENTS = on;
        set_start_values(*s, false);
        EXPECT_EQ(s->NAL, on ? 2 : 0);
        EXPECT_EQ(s->NEP, on ? 1 : 0);
        EXPECT_EQ(s->NSS, on ? 1 : 0);
        EXPECT_EQ(s->NBOD, on ? 1 : 0);
        EXPECT_EQ(s->NGC, 1);
        EXPECT_EQ(s->NCT, 19);
        EXPECT_EQ(s->NDO, 17);
        EXPECT_EQ(s->ALG.extent3(), 2);
        EXPECT_EQ(s->AG.size(), 2);
    }
}

}  // namespace
}  // namespace y4
