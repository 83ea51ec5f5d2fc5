// A small model state built by hand for the output-record tests: two waterbodies of one branch
// each on a grid of 11 segments and 6 layers, with constituents, derived constituents, one
// epiphyton group, one tributary, two withdrawals, kinetic-flux sums and every output on for
// waterbody 1. Every value follows a simple rule of its cell so that a record can be checked by
// hand. The clock plays no part in these records.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "model/setup/process_setup.hpp"
#include "model/state/state.hpp"

namespace records_fixture {

// A segment of waterbody 2 and a kinetic flux that waterbody 1 does not compute.
constexpr int OTHER_SEGMENT = 9;
constexpr int INACTIVE_FLUX = 5;

inline std::unique_ptr<y4::State> make(const std::filesystem::path& dir) {
    auto p = std::make_unique<y4::State>(dir);
    y4::State& s = *p;
    s.NWB = 2, s.NBR = 2, s.IMX = 11, s.KMX = 6;
    s.NTR = 1, s.NST = 1, s.NWD = 2, s.NSP = 1;
    s.NGC = 1, s.NEP = 1;
    s.NDAY = 2;
    y4::allocate_state(s);
    s.NITSR = 3;
    y4::allocate_time_series(s);
    s.NIWDO = 3;
    y4::allocate_withdrawal_outputs(s);
    y4::allocate_output_units(s);

    for (int t = 1; t <= 11; ++t) s.TITLE(t).assign("Records fixture, title line " + std::to_string(t));
    s.JDAY = 100.25f, s.MONTH = "    April", s.GDAY = 10, s.GDAY_TEXT = " 10", s.YEAR = 2001;
    s.DLT = 300.0f;

    // Waterbody 1: branch 1, segments 2-5; waterbody 2: branch 2, segments 8-10.
    s.BS(1) = s.BE(1) = 1, s.BS(2) = s.BE(2) = 2;
    s.US(1) = 2, s.DS(1) = 5, s.CUS(1) = 2;
    s.US(2) = 8, s.DS(2) = 10, s.CUS(2) = 8;
    s.KTWB(1) = s.KTWB(2) = 2;
    const int kb[12] = {0, 5, 5, 5, 4, 4, 4, 4, 4, 4, 4, 4};
    for (int i = 1; i <= s.IMX; ++i) s.KB(i) = kb[i], s.KTI(i) = 2;
    s.KBMAX(1) = 5, s.KBMAXSNP(1) = 5, s.KBMAX(2) = 4;
    s.COSA(1) = 0.999f, s.COSA(2) = 1.0f;

    for (int i = 1; i <= s.IMX; ++i) {
        s.Z(i) = 0.35 + 0.01 * i;
        s.ELWS(i) = 108.6f - 0.01f * i;
        s.BHRKT1(i) = 80.0f + i;
        s.QC(i) = 1.5f * i;
        s.ET(i) = 12.0f + 0.5f * i;
        s.SHADE(i) = 0.9f;
        s.ICETH(i) = 0.05f;
        for (int k = 1; k <= s.KMX; ++k) {
            s.T1(k, i) = 10.0f + i + 0.1f * k;
            s.T2(k, i) = s.T1(k, i) + 0.05f;
            s.EL(k, i) = 110.0f - k;
            s.DEPTHM(k, i) = k >= 2 ? k - 1.5f : 0.0f;
            s.DEPTHB(k, i) = k >= 2 ? k - 1.0f : 0.0f;
            s.U(k, i) = 0.01f * k + 0.1f * i;
            s.W(k, i) = 1.0e-5f * k * i;
            s.BHR(k, i) = 100.0f + 10.0f * k + i;
            s.B(k, i) = 20.0f + k;
            s.EPIBIO(k, i, 1) = 0.5f * k + 0.01f * i;
            for (int jc = 1; jc <= s.NCT; ++jc) s.CONC_KIN(k, i, jc) = jc + 0.01f * (10 * k + i);
            for (int jd = 1; jd <= y4::State::NDC; ++jd) s.CDER(k, i, jd) = jd + 0.1f * k + 0.01f * i;
        }
    }
    s.SRON(1) = 250.0f, s.SRON(2) = 200.0f;
    s.QIN(1) = 12.5f, s.QSUM(1) = 11.25f, s.TOUT(1) = 9.5f;
    s.QOUT(2, 1) = 3.0f, s.QOUT(3, 1) = 4.0f, s.QOUT(4, 1) = 4.25f;

    // Constituents: dissolved solids and oxygen printed, the generic constituent not.
    s.CONSTITUENTS = true, s.DERIVED_CALC = true;
    s.NAC = 3, s.CN(1) = 1, s.CN(2) = 2, s.CN(3) = s.NDO;
    for (int jc = 1; jc <= s.NCT; ++jc) s.CMULT(jc) = 1.0f, s.COUT(jc, 1) = 2.0f * jc;
    s.CPRWBC_ON(1, 1) = true, s.CPRWBC_ON(s.NDO, 1) = true;
    s.CNAME(1) = "     TDS", s.CNAME(2) = "    GEN1", s.CNAME(s.NDO) = "      DO";
    s.CNAMEL(1) = "Total dissolved solids, g/m^3";
    s.CNAMEL(2) = "Generic constituent 1, g/m^3";
    s.CNAMEL(s.NDO) = "Dissolved oxygen, g/m^3, a long name that is cut";
    for (int jd = 1; jd <= y4::State::NDC; ++jd) s.CDMULT(jd) = 1.0f;
    s.NACD(1) = 2, s.CDN(1, 1) = 16, s.CDN(2, 1) = 1;
    s.CDWBC_ON(16, 1) = true;
    s.CDNAME(16) = "     %DO", s.CDNAME(1) = "     DOC";
    s.CDNAMEL(16) = "Dissolved oxygen saturation, %";
    s.CDNAMEL(1) = "Dissolved organic carbon, g/m^3";
    s.EPIPRC_ON(1, 1) = true;

    // One tributary with two constituents, of which only dissolved solids is printed.
    s.QTR(1) = 2.5f, s.TTR(1) = 14.25f;
    s.NACTR(1) = 2, s.TRCN(1, 1) = 1, s.TRCN(2, 1) = 2;
    s.CTR(1, 1) = 120.5f, s.CTR(2, 1) = 3.0f;

    // Output segments and switches of waterbody 1.
    s.NISNP(1) = 2, s.ISNP(1, 1) = 2, s.ISNP(2, 1) = 4;
    s.NIPRF(1) = 2, s.IPRF(1, 1) = 2, s.IPRF(2, 1) = 4;
    s.NISPR(1) = 2, s.ISPR(1, 1) = 2, s.ISPR(2, 1) = 5;
    s.PRFON(1) = s.SPRON(1) = s.VPLON(1) = s.CPLON(1) = s.FLXON(1) = s.FLXASCII(1) = true;
    for (int c = 1; c <= 7; ++c)
        for (int jw = 1; jw <= s.NWB; ++jw) s.OUTUNIT(jw, c) = 40 + 7 * (jw - 1) + c;

    // Kinetic fluxes 3 and 7 of waterbody 1, accumulated over half a day.
    s.NAF(1) = 2, s.KFCN(1, 1) = 3, s.KFCN(2, 1) = 7;
    s.ELTMF(1) = 43200.0f;
    s.FLUXNAME(3) = "Labile DOM decay, g/m^3/day";
    s.FLUXNAME(7) = "Nitrification, g/m^3/day";
    s.FLXNEWPAGE = true;
    for (int i = 1; i <= s.IMX; ++i)
        for (int k = 1; k <= s.KMX; ++k) {
            s.KF_SUM(k, i, 3) = 5000.0f;
            s.KF_SUM(k, i, 7) = 100.0f * k + i;
            s.KF_SUM(k, i, INACTIVE_FLUX) = 5.5f;
        }

    // Time-series stations: layer 3 of segment 3, the surface layer of segment 4, 2.5 m deep in
    // segment 9 of waterbody 2.
    s.TSRON = true;
    s.ITSR(1) = 3, s.ETSR(1) = -3.0f;
    s.ITSR(2) = 4, s.ETSR(2) = 0.0f;
    s.ITSR(3) = OTHER_SEGMENT, s.ETSR(3) = 2.5f;
    for (int n = 1; n <= s.NITSR; ++n) s.TSRUNIT(n) = 60 + n;

    // Withdrawal output at segment 3 (a lateral withdrawal), 5 (a withdrawal and the branch
    // outlet) and 4 (nothing leaves).
    s.WDOON = true;
    s.IWDO(1) = 3, s.IWDO(2) = 5, s.IWDO(3) = 4;
    for (int j = 1; j <= s.NIWDO; ++j)
        for (int n = 1; n <= 4; ++n) s.WDOUNIT(j, n) = 70 + 4 * (j - 1) + n;
    s.JWD = 2;
    s.IWD(1) = 3, s.JBWD(1) = 1, s.QWD(1) = 4.0f, s.KTW(1) = 2, s.KBW(1) = 3;
    s.QSW(2, 1) = 1.0f, s.QSW(3, 1) = 3.0f;
    s.IWD(2) = 5, s.JBWD(2) = 1, s.QWD(2) = 2.0f, s.KTW(2) = 3, s.KBW(2) = 4;
    s.QSW(3, 2) = 0.5f, s.QSW(4, 2) = 1.5f;
    return p;
}

}  // namespace records_fixture
