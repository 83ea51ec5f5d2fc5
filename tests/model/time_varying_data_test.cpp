// The time-varying inputs: set-up (file order, units, first records), read-ahead over the kinds
// whose next date has come, interpolation in time, the waterbody switch-offs and the faults of
// short or malformed files. The fixture tvd/full holds one file of every kind but the example's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/boundary/time_varying_data.hpp"
#include "model/setup/process_setup.hpp"
#include "model/state/state.hpp"
#include "runtime/errors.hpp"
#include "support/test_support.hpp"

namespace y4 {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::write_file;

const float WIND2_AT_10M = 6.5022902f / std::log(10.0f / 0.003f);  // 0.80159

// One waterbody of two branches with every kind of file:
//   branch 1 (segments 2-4): external upstream head, outflow through two structures;
//   branch 2 (segments 7-9): inflow with concentrations, distributed tributary, external
//   downstream head; precipitation on both; one tributary, two withdrawals, two gates (the first
//   a ZGT gate); constituents 1 (TDS), 2 (named AGE) and 3 (PO4) active.
std::unique_ptr<State> full_state() {
    auto s = std::make_unique<State>(fs::path(TAVRIN_FIXTURES) / "tvd" / "full");
    s->NWB = 1; s->NBR = 2; s->IMX = 10; s->KMX = 12;
    s->NTR = 1; s->NST = 2; s->NWD = 2; s->NGT = 2; s->NGC = 1; s->NDAY = 1;
    allocate_state(*s);
    allocate_structure_tables(*s);
    State& t = *s;
    t.BS(1) = 1; t.BE(1) = 2;
    t.US(1) = 2; t.DS(1) = 4; t.CUS(1) = 2;
    t.US(2) = 7; t.DS(2) = 9; t.CUS(2) = 7;
    for (int i = 1; i <= 10; ++i) t.KB(i) = 11;
    t.KB(9) = 4;
    t.UH_EXTERNAL(1) = true; t.DN_FLOW(1) = true; t.NSTR(1) = 2;
    t.UP_FLOW(2) = true; t.DH_EXTERNAL(2) = true; t.DIST_TRIB(2) = true;
    t.PRECIPITATION(1) = true; t.READ_RADIATION(1) = true; t.READ_EXTINCTION(1) = true;
    t.WINDH(1) = 10.0f;
    t.TRIBUTARIES = true; t.GATE_TIME_SERIES = true; t.CONSTITUENTS = true;
    t.NAC = 3;
    for (int j = 1; j <= 3; ++j) t.CN(j) = j;
    t.CNAME(1) = "TDS"; t.CNAME(2) = "     AGE"; t.CNAME(3) = "PO4";
    t.NACTR(1) = 1; t.TRCN(1, 1) = 3;
    t.NACIN(2) = 2; t.INCN(1, 2) = 1; t.INCN(2, 2) = 3;
    t.NACDT(2) = 1; t.DTCN(1, 2) = 1;
    t.NACPR(2) = 1; t.PRCN(1, 2) = 3;
    t.DYNGTC(1) = "     ZGT"; t.DYNGTC(2) = "    ZGT ";  // a misspelt keyword: an opening gate
    t.EGT(2) = 50.0f; t.G1GT(2) = 0.3f; t.G2GT(2) = 0.4f;
    t.WSCFN = "wsc.npt"; t.SHDFN = "shd.npt"; t.QWDFN = "qwd.npt"; t.QGTFN = "qgt.npt";
    t.METFN(1) = "met.npt"; t.EXTFN(1) = "ext.npt";
    t.QTRFN(1) = "qtr1.npt"; t.TTRFN(1) = "ttr1.npt"; t.CTRFN(1) = "ctr1.npt";
    t.QOTFN(1) = "qot1.npt"; t.PREFN(1) = "pre1.npt"; t.TPRFN(1) = "tpr1.npt";
    t.EUHFN(1) = "euh1.npt"; t.TUHFN(1) = "tuh1.npt"; t.CUHFN(1) = "cuh1.npt";
    t.QINFN(2) = "qin2.npt"; t.TINFN(2) = "tin2.npt"; t.CINFN(2) = "cin2.npt";
    t.PREFN(2) = "pre2.npt"; t.TPRFN(2) = "tpr2.npt"; t.CPRFN(2) = "cpr2.npt";
    t.QDTFN(2) = "qdt2.npt"; t.TDTFN(2) = "tdt2.npt"; t.CDTFN(2) = "cdt2.npt";
    t.EDHFN(2) = "edh2.npt"; t.TDHFN(2) = "tdh2.npt"; t.CDHFN(2) = "cdh2.npt";
    t.NUNIT = 44;
    t.JDAY = 1.0f;
    t.TMEND = 6.0f;
    return s;
}

TEST(TimeVaryingSetUp, OpensEveryFileOnConsecutiveUnitsInOrder) {
    auto s = full_state();
    TIME_VARYING_DATA tvd(*s);
    const char* order[] = {"wsc.npt",  "shd.npt",  "met.npt",  "ext.npt",  "qwd.npt",  "qtr1.npt",
                           "ttr1.npt", "ctr1.npt", "qot1.npt", "pre1.npt", "tpr1.npt", "euh1.npt",
                           "tuh1.npt", "cuh1.npt", "qin2.npt", "tin2.npt", "cin2.npt", "pre2.npt",
                           "tpr2.npt", "cpr2.npt", "qdt2.npt", "tdt2.npt", "cdt2.npt", "edh2.npt",
                           "tdh2.npt", "cdh2.npt", "qgt.npt"};
    int unit = 44;
    for (const char* name : order) {
        ASSERT_TRUE(s->units.is_open(unit)) << name;
        EXPECT_EQ(s->units.name(unit), name) << "unit " << unit;
        ++unit;
    }
    EXPECT_FALSE(s->units.is_open(unit));
    EXPECT_EQ(s->NUNIT, 44);  // the main program hands out no unit after the set-up
    EXPECT_EQ(tvd.QOTUNIT(1), 52);
    EXPECT_EQ(tvd.CDHUNIT(2), 69);
    EXPECT_EQ(tvd.QGTUNIT, 70);
}

TEST(TimeVaryingSetUp, FirstRecordInEffectSecondAsNext) {
    auto s = full_state();
    State& t = *s;
    TIME_VARYING_DATA v(t);

    struct Row { const char* what; float got, want; };
    const Row rows[] = {
        {"TAIR", t.TAIR(1), 10.0f},        {"TAIRNX", v.TAIRNX(1), 12.0f},
        {"PHI", t.PHI(1), 6.0f},           {"METD", v.METD(1), 1.0f},
        {"NXTMET", v.NXTMET(1), 2.0f},     {"SRON (x0.94)", t.SRON(1), 94.0f},
        {"SRONX", v.SRONX(1), 188.0f},     {"SROO", v.SROO(1), 94.0f},
        {"EXH2O", t.EXH2O(1), 0.45f},      {"EXNX", v.EXNX(1), 0.60f},
        {"WSC(10)", t.WSC(10), 1.0f},      {"WSCNX(10)", v.WSCNX(10), 1.0f},
        {"WSCNX(1)", v.WSCNX(1), 0.55f},   {"NXTWSC", v.NXTWSC, 3.0f},
        {"QWD(2)", t.QWD(2), 2.0f},        {"QWDNX(2)", v.QWDNX(2), 4.0f},
        {"QTR", t.QTR(1), 10.0f},          {"NXTQTR", v.NXTQTR(1), 1.7f},
        {"TTR", t.TTR(1), 11.0f},          {"CTR PO4", t.CTR(3, 1), 0.1f},
        {"CTR TDS (not listed)", t.CTR(1, 1), 0.0f},
        {"QSTR(2,1)", t.QSTR(2, 1), 6.0f}, {"QSTRNX(1,1)", v.QSTRNX(1, 1), 7.0f},
        {"PR(1)", t.PR(1), 0.001f},        {"TPR(1)", t.TPR(1), 15.0f},
        {"ELUH", t.ELUH(1), 100.0f},       {"ELUHNX", v.ELUHNX(1), 101.0f},
        {"TUH(2,1)", t.TUH(2, 1), 20.0f},  {"TUH(11,1) (continuation)", t.TUH(11, 1), 11.0f},
        {"TUH(12,1) (not in file)", t.TUH(12, 1), 0.0f},
        {"TUHNX(11,1)", v.TUHNX(11, 1), 12.0f},
        {"CUH TDS K=11", t.CUH(11, 1, 1), 111.0f}, {"CUH PO4 K=2", t.CUH(2, 3, 1), 0.02f},
        {"CUH AGE", t.CUH(5, 2, 1), 0.0f},  {"CUHNX TDS K=2", v.CUHNX(2, 1, 1), 202.0f},
        {"NXTCUH (last record of group)", v.NXTCUH(1), 2.0f},
        {"QIN", t.QIN(2), 50.0f},          {"QIN_FILE", t.QIN_FILE(2), 50.0f},
        {"TIN_FILE", t.TIN_FILE(2), 8.0f}, {"CIN TDS", t.CIN(1, 2), 150.0f},
        {"CIN_FILE PO4", t.CIN_FILE(3, 2), 0.05f}, {"CIN AGE", t.CIN(2, 2), 0.0f},
        {"CINNX PO4", v.CINNX(3, 2), 0.06f},
        {"CPR PO4", t.CPR(3, 2), 0.2f},    {"QDTR", t.QDTR(2), 2.0f},
        {"TDTR", t.TDTR(2), 9.0f},         {"NXTTDT", v.NXTTDT(2), 1.5f},
        {"CDTR TDS", t.CDTR(1, 2), 80.0f}, {"ELDH", t.ELDH(2), 99.0f},
        {"TDH(4,2)", t.TDH(4, 2), 5.0f},   {"TDH(5,2) (below KB)", t.TDH(5, 2), 0.0f},
        {"CDH PO4 K=3", t.CDH(3, 3, 2), 0.6f}, {"CDHNX TDS K=2", v.CDHNX(2, 1, 2), 60.0f},
        {"EGT(1) ZGT", t.EGT(1), 105.2f},  {"BGT(1)", t.BGT(1), 1.0f},
        {"G1GT(1)", t.G1GT(1), 1.0f},      {"G2GT(1)", t.G2GT(1), 1.0f},
        {"BGT(2)", t.BGT(2), 0.5f},        {"EGT(2) kept", t.EGT(2), 50.0f},
        {"G1GT(2) kept", t.G1GT(2), 0.3f}, {"NXTQGT (first record)", v.NXTQGT, 1.0f},
        {"SHADE(3)", t.SHADE(3), -1.0f},   {"VEGTOPR(3)", t.VEGTOPR(3), 111.0f},
        {"SRFR2(3)", t.SRFR2(3), 0.8f},    {"TOPO(3,18)", t.TOPO(3, 18), 0.18f},
        {"SRFJD2(3)", t.SRFJD2(3), 280.0f}, {"SHADE(4)", t.SHADE(4), 0.9f},
        {"VEGTOPL(4) (short line)", t.VEGTOPL(4), 0.0f},
        {"WIND2(3)", t.WIND2(3), 3.0f * WIND2_AT_10M}, {"WIND2(8)", t.WIND2(8), 3.0f * WIND2_AT_10M},
        {"WIND2(5) (no branch)", t.WIND2(5), 0.0f},
    };
    for (const Row& r : rows) EXPECT_FLOAT_EQ(r.got, r.want) << r.what;
    EXPECT_NEAR(t.WIND2(3), 2.405f, 0.001f);
    EXPECT_TRUE(t.DYNAMIC_SHADE(3));
    EXPECT_FALSE(t.DYNAMIC_SHADE(5));  // a shade factor of 0 is not dynamic
    EXPECT_FALSE(t.DYNAMIC_SHADE(4));
    EXPECT_TRUE(v.CIN_ACTIVE(2));
    EXPECT_FALSE(v.CPR_ACTIVE(1));
    EXPECT_EQ(v.NHEAD_RECORDS, 2);
}

TEST(TimeVaryingReadAhead, AdvancesEveryDueKindAndBoundsTheStep) {
    auto s = full_state();
    State& t = *s;
    TIME_VARYING_DATA v(t);
    float NXTIN = -1.0f;

    // Start of the run: only the gate file's first record is due; the earliest next date is the
    // distributed tributary's temperature.
    v.READ_INPUT_DATA(NXTIN);
    EXPECT_FLOAT_EQ(NXTIN, 1.5f);
    EXPECT_FLOAT_EQ(v.NXTQGT, 2.0f);
    EXPECT_FLOAT_EQ(t.EGT(1), 105.2f);
    EXPECT_FLOAT_EQ(v.TAIRNX(1), 12.0f);

    t.JDAY = 1.5f;  // a next date equal to JDAY is due
    v.READ_INPUT_DATA(NXTIN);
    EXPECT_FLOAT_EQ(t.TDTR(2), 10.0f);
    EXPECT_FLOAT_EQ(v.TDTD(2), 1.5f);
    EXPECT_FLOAT_EQ(v.NXTTDT(2), 10.0f);
    EXPECT_FLOAT_EQ(NXTIN, 1.7f);

    // A step past several dates, the extinction date among them (which never bounds the step).
    t.JDAY = 2.6f;
    v.READ_INPUT_DATA(NXTIN);
    struct Row { const char* what; float got, want; };
    const Row at_2_6[] = {
        {"TAIR", t.TAIR(1), 12.0f},          {"TAIRO", v.TAIRO(1), 12.0f},
        {"SRON", t.SRON(1), 188.0f},         {"METD", v.METD(1), 2.0f},
        {"NXTMET", v.NXTMET(1), 3.0f},       {"EXH2O", t.EXH2O(1), 0.60f},
        {"NXTEXT", v.NXTEXT(1), 10.0f},      {"QWD(1)", t.QWD(1), 3.0f},
        {"QWDD", v.QWDD, 2.2f},              {"QTR", t.QTR(1), 17.0f},
        {"NXTQTR", v.NXTQTR(1), 3.4f},       {"TTR", t.TTR(1), 12.0f},
        {"CTR (not due)", t.CTR(3, 1), 0.1f}, {"QSTR(1,1)", t.QSTR(1, 1), 7.0f},
        {"QSTRO(2,1)", v.QSTRO(2, 1), 8.0f}, {"PR(1)", t.PR(1), 0.002f},
        {"ELUH", t.ELUH(1), 101.0f},         {"TUH(2,1)", t.TUH(2, 1), 21.0f},
        {"TUHO(11,1)", v.TUHO(11, 1), 12.0f}, {"CUH TDS K=2", t.CUH(2, 1, 1), 202.0f},
        {"CUH PO4 K=11", t.CUH(11, 3, 1), 0.22f}, {"CUHD", v.CUHD(1), 2.0f},
        {"NXTCUH", v.NXTCUH(1), 10.0f},      {"QIN_FILE (not due)", t.QIN_FILE(2), 50.0f},
        {"TIN_FILE", t.TIN_FILE(2), 9.0f},   {"CIN_FILE PO4", t.CIN_FILE(3, 2), 0.06f},
        {"CIN_FILE TDS", t.CIN_FILE(1, 2), 160.0f}, {"CPR PO4", t.CPR(3, 2), 0.3f},
        {"QDTR", t.QDTR(2), 3.0f},           {"CDTR TDS", t.CDTR(1, 2), 90.0f},
        {"ELDH", t.ELDH(2), 98.0f},          {"TDH(2,2)", t.TDH(2, 2), 8.0f},
        {"CDH PO4 K=4", t.CDH(4, 3, 2), 1.0f}, {"EGT(1)", t.EGT(1), 102.5f},
        {"BGT(2)", t.BGT(2), 0.6f},          {"NXTQGT", v.NXTQGT, 3.0f},
        {"WSC(1) (not due)", t.WSC(1), 1.0f}, {"WIND2(2)", t.WIND2(2), 4.0f * WIND2_AT_10M},
    };
    for (const Row& r : at_2_6) EXPECT_FLOAT_EQ(r.got, r.want) << r.what << " at day 2.6";
    EXPECT_FLOAT_EQ(NXTIN, 3.0f);  // meteorology, outflow, inflow and gates, all at 3.0

    // Three meteorology records passed in one step: the last is in effect, the next is the fourth.
    t.JDAY = 5.0f;
    v.READ_INPUT_DATA(NXTIN);
    EXPECT_FLOAT_EQ(t.TAIR(1), 18.0f);
    EXPECT_FLOAT_EQ(v.TDEWO(1), 9.0f);
    EXPECT_FLOAT_EQ(v.METD(1), 5.0f);
    EXPECT_FLOAT_EQ(v.NXTMET(1), 10.0f);
    EXPECT_FLOAT_EQ(t.WSC(4), 0.7f);
    EXPECT_NEAR(t.WIND2(4), 7.0f * 0.7f * WIND2_AT_10M, 1e-5f);
    EXPECT_FLOAT_EQ(t.QIN_FILE(2), 70.0f);
    EXPECT_FLOAT_EQ(t.CTR(3, 1), 0.4f);
    EXPECT_FLOAT_EQ(t.BGT(2), 0.7f);
    EXPECT_FLOAT_EQ(NXTIN, 10.0f);
}

TEST(TimeVaryingReadAhead, SwitchOffsZeroFlowsWindAndRadiation) {
    auto s = full_state();
    State& t = *s;
    t.NO_INFLOW(1) = true; t.NO_OUTFLOW(1) = true; t.NO_WIND(1) = true; t.NO_HEAT(1) = true;
    TIME_VARYING_DATA v(t);
    EXPECT_FLOAT_EQ(t.QIN(2), 50.0f);  // the set-up applies none of the switch-offs
    float NXTIN = 0.0f;
    v.READ_INPUT_DATA(NXTIN);
    for (float x : {t.QIN(2), t.QIN_FILE(2), v.QINNX(2), t.QDTR(2), v.QDTNX(2), t.PR(1), t.PR(2),
                    v.PRNX(2), t.QTR(1), v.QTRNX(1), t.QWD(1), t.QWD(2), v.QWDNX(2), t.QSTR(1, 1),
                    t.QSTR(2, 1), v.QSTRNX(2, 1), t.WIND(1), v.WINDNX(1), t.SRON(1), v.SRONX(1)})
        EXPECT_FLOAT_EQ(x, 0.0f);
    // Temperatures and concentrations stay.
    EXPECT_FLOAT_EQ(t.TIN_FILE(2), 8.0f);
    EXPECT_FLOAT_EQ(t.TTR(1), 11.0f);
    EXPECT_FLOAT_EQ(t.CIN_FILE(1, 2), 150.0f);
    // Zero next and old values keep the interpolated flows at zero too.
    t.QINIC_ON(2) = true;
    t.JDAY = 1.4f;
    v.INTERPOLATE_INPUTS();
    EXPECT_FLOAT_EQ(t.QIN_FILE(2), 0.0f);
}

TEST(TimeVaryingInterpolation, BetweenRecordsAtARecordAndBeyondTheNextDate) {
    auto s = full_state();
    State& t = *s;
    t.METIC_ON(1) = true; t.EXIC_ON(1) = true; t.WDIC_ON(1) = true; t.TRIC_ON(1) = true;
    t.QINIC_ON(2) = true; t.DTRIC_ON(2) = true; t.HDIC_ON(1) = true; t.HDIC_ON(2) = true;
    t.STRIC_ON(1, 1) = true;  // structure 2 of branch 1 stays a step function
    TIME_VARYING_DATA v(t);
    float NXTIN = 0.0f;
    v.READ_INPUT_DATA(NXTIN);

    // At a record's own day the values are the record's.
    v.INTERPOLATE_INPUTS();
    EXPECT_FLOAT_EQ(t.TAIR(1), 10.0f);
    EXPECT_FLOAT_EQ(t.QIN_FILE(2), 50.0f);
    EXPECT_FLOAT_EQ(t.TUH(2, 1), 20.0f);

    t.JDAY = 1.6f;
    v.INTERPOLATE_INPUTS();
    v.INTERPOLATE_INPUTS();  // a second call at the same day changes nothing
    struct Row { const char* what; float got, want; };
    const Row rows[] = {
        {"TAIR 10 -> 12", t.TAIR(1), 11.2f},
        {"SRON 94 -> 188", t.SRON(1), 150.4f},
        {"PHI 6.0 -> 0.5 across north", t.PHI(1), 6.0f + 0.6f * (0.5f + 2.0f * t.PI - 6.0f)},
        {"EXH2O 0.45 -> 0.60 by 2.5", t.EXH2O(1), 0.45f + 0.4f * 0.15f},
        {"QWD(1) 1 -> 3 by 2.2", t.QWD(1), 2.0f},
        {"QWD(2) off", t.QWD(2), 2.0f},
        {"QTR 10 -> 17 by 1.7 (own ratio)", t.QTR(1), 16.0f},
        {"TTR 11 -> 12 by 2.0", t.TTR(1), 11.6f},
        {"CTR 0.1 -> 0.4 by 4.0", t.CTR(3, 1), 0.16f},
        {"QIN_FILE 50 -> 70 by 3.0", t.QIN_FILE(2), 56.0f},
        {"QIN (the file copy only)", t.QIN(2), 50.0f},
        {"CIN_FILE TDS 150 -> 160", t.CIN_FILE(1, 2), 156.0f},
        {"QSTR(1,1) 5 -> 7", t.QSTR(1, 1), 6.2f},
        {"QSTR(2,1) off", t.QSTR(2, 1), 6.0f},
        {"TDTR 9 -> 10 by 1.5, past its next date", t.TDTR(2), 10.2f},
        {"ELUH 100 -> 101", t.ELUH(1), 100.6f},
        {"TUH(2,1) 20 -> 21 by 2.5", t.TUH(2, 1), 20.4f},
        {"CUH TDS K=3 103 -> 203", t.CUH(3, 1, 1), 163.0f},
        {"CUH AGE", t.CUH(3, 2, 1), 0.0f},
        {"TDH(2,2) 7 -> 8", t.TDH(2, 2), 7.6f},
        {"CDH PO4 K=2 0.5 -> 0.8", t.CDH(2, 3, 2), 0.68f},
        {"PR (never interpolated)", t.PR(2), 0.003f},
        {"BGT (never interpolated)", t.BGT(2), 0.5f},
    };
    for (const Row& r : rows) EXPECT_NEAR(r.got, r.want, 2e-5f * std::max(1.0f, std::fabs(r.want))) << r.what;
}

TEST(TimeVaryingInterpolation, WindDirectionTurnsTheShortWayRound) {
    auto s = full_state();
    State& t = *s;
    t.METIC_ON(1) = true;
    TIME_VARYING_DATA v(t);
    v.METD(1) = 0.0f;
    v.NXTMET(1) = 2.0f;
    t.JDAY = 1.0f;  // R = 0.5
    struct Case { float phio, phinx, want; };
    const Case cases[] = {
        {6.0f, 0.5f, 6.39159f},
        {0.5f, 6.0f, 6.39159f},
        {1.0f, 2.0f, 1.5f},
        {0.0f, t.PI, 0.5f * t.PI},  // exactly pi apart: the plain rule
    };
    for (const Case& c : cases) {
        v.PHIO(1) = c.phio;
        v.PHINX(1) = c.phinx;
        v.INTERPOLATE_INPUTS();
        EXPECT_NEAR(t.PHI(1), c.want, 1e-5f) << c.phio << " -> " << c.phinx;
    }
}

// ---- small runs written on the fly ----------------------------------------------------------

std::string rec(float day, const std::vector<float>& vals) {
    std::string line;
    char b[32];
    std::snprintf(b, sizeof b, "%8.3f", static_cast<double>(day));
    line += b;
    for (float x : vals) {
        std::snprintf(b, sizeof b, "%8.3f", static_cast<double>(x));
        line += b;
    }
    return line;
}

std::string file(const std::vector<std::string>& records) {
    std::string text = "header 1\nheader 2\nheader 3\n";
    for (const auto& r : records) text += r + "\n";
    return text;
}

// One waterbody, one branch (segments 2-11 of 12), flow boundaries at both ends, no structure.
struct Small {
    TempDir dir;
    std::unique_ptr<State> s;
    explicit Small(int nwd = 0) {
        s = std::make_unique<State>(dir.path());
        s->NWB = 1; s->NBR = 1; s->IMX = 12; s->KMX = 6; s->NST = 1; s->NDAY = 1; s->NWD = nwd;
        allocate_state(*s);
        allocate_structure_tables(*s);
        State& t = *s;
        t.BS(1) = 1; t.BE(1) = 1; t.US(1) = 2; t.DS(1) = 11; t.CUS(1) = 2;
        for (int i = 1; i <= 12; ++i) t.KB(i) = 5;
        t.UP_FLOW(1) = true; t.DN_FLOW(1) = true;
        t.WINDH(1) = 2.0f;
        t.WSCFN = "wsc.npt"; t.SHDFN = "shd.npt"; t.METFN(1) = "met.npt";
        t.QINFN(1) = "qin.npt"; t.TINFN(1) = "tin.npt";
        t.NUNIT = 47; t.JDAY = 1.0f; t.TMEND = 5.0f;
        std::vector<std::string> shd;
        for (int i = 1; i <= 12; ++i) shd.push_back(rec(static_cast<float>(i), {1.0f}));
        put("wsc.npt", file({rec(1.0f, std::vector<float>(9, 1.0f)), std::string(8, ' ') + "   1.000   1.000   1.000",
                             rec(10.0f, std::vector<float>(9, 1.0f)), std::string(8, ' ') + "   1.000   1.000   1.000"}));
        put("shd.npt", file(shd));
        put("met.npt", file({rec(1.0f, {10, 5, 2, 1, 3}), rec(2.0f, {11, 5, 4, 1, 3}), rec(9.0f, {12, 5, 2, 1, 3})}));
        put("qin.npt", file({rec(1.0f, {5}), rec(2.0f, {6}), rec(3.0f, {7})}));
        put("tin.npt", file({rec(1.0f, {8}), rec(9.0f, {9})}));
    }
    void put(const char* name, const std::string& text) { write_file(dir / name, text); }
};

TEST(TimeVaryingSetUp, FlowBoundariesWithoutStructuresOpenFiveFiles) {
    Small r;
    TIME_VARYING_DATA v(*r.s);
    const char* order[] = {"wsc.npt", "shd.npt", "met.npt", "qin.npt", "tin.npt"};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(r.s->units.name(47 + k), order[k]);
    EXPECT_FALSE(r.s->units.is_open(52));  // no outflow file for a branch without structures
    EXPECT_FLOAT_EQ(r.s->WIND2(5), 2.0f);  // WINDH = 2 m: WIND2 is WIND times WSC
}

TEST(TimeVaryingSetUp, WrappedRecordOfNineValuesHasNoContinuationLine) {
    Small r(9);
    r.s->QWDFN = "qwd.npt";
    r.put("qwd.npt", file({rec(1.0f, {1, 2, 3, 4, 5, 6, 7, 8, 9}), rec(2.0f, {11, 12, 13, 14, 15, 16, 17, 18, 19}),
                           rec(9.0f, {21, 22, 23, 24, 25, 26, 27, 28, 29})}));
    TIME_VARYING_DATA v(*r.s);
    EXPECT_FLOAT_EQ(r.s->QWD(9), 9.0f);
    EXPECT_FLOAT_EQ(v.NXTQWD, 2.0f);
    EXPECT_FLOAT_EQ(v.QWDNX(1), 11.0f);
    float NXTIN = 0.0f;
    r.s->JDAY = 2.0f;
    v.READ_INPUT_DATA(NXTIN);
    EXPECT_FLOAT_EQ(v.QWDNX(9), 29.0f);
    EXPECT_FLOAT_EQ(v.NXTQWD, 9.0f);
    EXPECT_FLOAT_EQ(NXTIN, 3.0f);  // the inflow's next date
}

TEST(TimeVaryingSetUp, DamFedBranchReadsNoInflowAndStartsAtZero) {
    Small r;
    State& t = *r.s;
    t.DAM_INFLOW(1) = true;
    t.QIN(1) = 3.0f; t.QIN_FILE(1) = 3.0f; t.TIN(1) = 4.0f; t.TIN_FILE(1) = 4.0f;
    TIME_VARYING_DATA v(t);
    EXPECT_FALSE(t.units.is_open(50));
    for (float x : {t.QIN(1), t.QIN_FILE(1), t.TIN(1), t.TIN_FILE(1)}) EXPECT_FLOAT_EQ(x, 0.0f);
    float NXTIN = 0.0f;
    t.JDAY = 4.0f;  // the inflow file would have run out: it is never read
    v.READ_INPUT_DATA(NXTIN);
    EXPECT_FLOAT_EQ(NXTIN, 9.0f);
}

TEST(TimeVaryingInterpolation, WithoutAFileTheSwitchesLeaveTheControlValues) {
    // Extinction interpolation switched on for a waterbody that reads no extinction file, and
    // radiation not read while the meteorology lines carry text in field 7.
    Small r;
    State& t = *r.s;
    t.EXIC_ON(1) = true;
    t.METIC_ON(1) = true;
    t.EXH2O(1) = 0.45f;
    t.SRON(1) = 300.0f;
    r.put("met.npt", file({rec(1.0f, {10, 5, 2, 1, 3}) + "    text", rec(2.0f, {11, 5, 4, 1, 3}) + "    text",
                           rec(9.0f, {12, 5, 2, 1, 3}) + "    text"}));
    TIME_VARYING_DATA v(t);
    float NXTIN = 0.0f;
    t.JDAY = 1.5f;
    v.READ_INPUT_DATA(NXTIN);
    v.INTERPOLATE_INPUTS();
    EXPECT_FLOAT_EQ(t.EXH2O(1), 0.45f);
    EXPECT_FLOAT_EQ(t.SRON(1), 300.0f);
    EXPECT_FLOAT_EQ(t.TAIR(1), 10.5f);
}

TEST(TimeVaryingReadAhead, WindAtTwoMetresFollowsTheRecordNotTheInterpolatedWind) {
    // The inflow brings a read-ahead between two meteorology records while the interpolation
    // has moved the wind off the record's value.
    Small r;
    State& t = *r.s;
    t.METIC_ON(1) = true;
    r.put("qin.npt", file({rec(1.0f, {5}), rec(1.5f, {6}), rec(3.0f, {7})}));
    TIME_VARYING_DATA v(t);
    float NXTIN = 0.0f;
    v.READ_INPUT_DATA(NXTIN);
    t.JDAY = 1.25f;
    v.INTERPOLATE_INPUTS();
    EXPECT_FLOAT_EQ(t.WIND(1), 2.5f);
    t.JDAY = 1.5f;
    v.READ_INPUT_DATA(NXTIN);
    EXPECT_FLOAT_EQ(t.QIN_FILE(1), 6.0f);
    EXPECT_FLOAT_EQ(t.WIND2(5), 2.0f);  // WINDH = 2 m, WSC = 1: the record's wind
}

TEST(TimeVaryingInterpolation, TwoRecordsOfTheSameDateKeepTheRecordInEffect) {
    Small r;
    r.put("qin.npt", file({rec(1.0f, {5}), rec(1.0f, {6}), rec(3.0f, {7})}));
    r.s->QINIC_ON(1) = true;
    TIME_VARYING_DATA v(*r.s);
    r.s->JDAY = 1.0f;  // at both records: no interval to interpolate over
    v.INTERPOLATE_INPUTS();
    EXPECT_FLOAT_EQ(r.s->QIN_FILE(1), 5.0f);
}

TEST(TimeVaryingErrors, FileEndingBeforeTheRunNeedsItNamesFileAndDays) {
    Small r;
    TIME_VARYING_DATA v(*r.s);
    float NXTIN = 0.0f;
    r.s->JDAY = 2.5f;
    v.READ_INPUT_DATA(NXTIN);  // the inflow's last record (day 3) is not due yet
    EXPECT_FLOAT_EQ(NXTIN, 3.0f);
    r.s->JDAY = 3.25f;
    try {
        v.READ_INPUT_DATA(NXTIN);
        FAIL() << "no error";
    } catch (const rt::InputError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("qin.npt"), std::string::npos) << what;
        EXPECT_NE(what.find("day 3.0000"), std::string::npos) << what;
        EXPECT_NE(what.find("day 3.2500"), std::string::npos) << what;
        EXPECT_EQ(e.where().unit, 50);
    }
}

TEST(TimeVaryingErrors, MalformedOrMissingRecordsAtSetUp) {
    struct Case {
        const char* name;
        std::string text;
        int line;
    };
    const Case cases[] = {
        // a malformed number in the continuation line of the wind-sheltering file's first record
        {"wsc.npt", file({rec(1.0f, std::vector<float>(9, 1.0f)), std::string(8, ' ') + "   1.000   1.0x0   1.000",
                          rec(10.0f, std::vector<float>(12, 1.0f))}), 5},
        // an inflow file with one record only
        {"qin.npt", file({rec(1.0f, {5})}), 5},
        // a fourth header line is read as the first record
        {"tin.npt", "h1\nh2\nh3\nh4 text in the fields\n" + rec(1.0f, {8}) + "\n" + rec(9.0f, {9}) + "\n", 4},
    };
    for (const Case& c : cases) {
        Small r;
        r.put(c.name, c.text);
        try {
            TIME_VARYING_DATA v(*r.s);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const rt::InputError& e) {
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
            EXPECT_EQ(e.where().line, c.line) << e.what();
        }
    }
}

TEST(TimeVaryingReadAhead, HeadConcentrationsWithoutRecordsStillEnd) {
    // Constituents on, but the only active one is named AGE: the upstream-head concentration file
    // holds its header only, and the read-ahead must neither loop nor bound the step with it.
    Small r;
    State& t = *r.s;
    t.UP_FLOW(1) = false;
    t.UH_EXTERNAL(1) = true;
    t.HDIC_ON(1) = true;
    t.CONSTITUENTS = true;
    t.NAC = 1;
    t.CN(1) = 2;
    t.CNAME(2) = "AGE";
    t.EUHFN(1) = "euh.npt"; t.TUHFN(1) = "tuh.npt"; t.CUHFN(1) = "cuh.npt";
    r.put("euh.npt", file({rec(1.0f, {100}), rec(2.0f, {101}), rec(9.0f, {102})}));
    r.put("tuh.npt", file({rec(1.0f, {10, 9, 8, 7}), rec(3.0f, {11, 10, 9, 8}), rec(9.0f, {1, 1, 1, 1})}));
    r.put("cuh.npt", file({}));
    TIME_VARYING_DATA v(t);
    EXPECT_EQ(v.NHEAD_RECORDS, 0);
    EXPECT_EQ(t.units.name(v.CUHUNIT(1)), "cuh.npt");
    float NXTIN = 0.0f;
    t.JDAY = 1.5f;
    v.READ_INPUT_DATA(NXTIN);
    EXPECT_FLOAT_EQ(NXTIN, 2.0f);
    v.INTERPOLATE_INPUTS();
    EXPECT_FLOAT_EQ(t.TUH(3, 1), 9.25f);
    EXPECT_FLOAT_EQ(t.CUH(3, 2, 1), 0.0f);  // finite: no ratio over dates that never move
}

}  // namespace
}  // namespace y4
