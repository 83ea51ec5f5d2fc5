// The time-varying inputs: set-up (constructor), read-ahead (READ_INPUT_DATA) and interpolation
// (INTERPOLATE_INPUTS) of every input file of the run. Record layouts, in 8-column fields:
//   single line    the day, then the values, on one line;
//   wrapped        the day and up to 9 values, then continuation lines of up to 9 values in
//                  columns 9-80 (columns 1-8 unread);
//   segment table  the shade file: one line per segment, 29 values in columns 9-240.
// Every file starts with three header lines that are skipped unread.
#include "model/boundary/time_varying_data.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string_view>

#include "model/state/state.hpp"
#include "runtime/errors.hpp"

namespace y4 {

namespace {

// The greatest number of values of one single-line record (fields 2-1000).
constexpr int MAX_SINGLE_LINE_VALUES = 999;
// ln(2/0.003): brings a wind measured at WINDH to 2 m with a roughness height of 0.003 m. The
// set-up carries it as 6.50229, the read-ahead as 6.5022902 (one unit apart in single precision).
constexpr float LN_2M_SETUP = 6.50229f;
constexpr float LN_2M = 6.5022902f;
// The meteorology file's short-wave radiation is stored times this factor.
constexpr float SOLAR_FACTOR = 0.94f;

const rt::Format& single_line_format() {
    static const rt::Format f("(1000F8.0)");
    return f;
}
const rt::Format& wrapped_format() {
    static const rt::Format f("(10F8.0:/(8X,9F8.0))");
    return f;
}
const rt::Format& shade_format() {
    static const rt::Format f("(8X,29F8.0)");
    return f;
}

std::string day_text(float day) {
    char b[48];
    std::snprintf(b, sizeof b, "%.4f", static_cast<double>(day));
    return b;
}

// A constituent whose name, left-adjusted, is AGE has no record in the head-concentration files.
bool named_age(const rt::Keyword& name) {
    std::string_view v = name.view();
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    return v == "AGE";
}

// The interpolation ratio: 1 at the date in effect, 0 at the next date; not clamped.
// Two records with the same date leave no interval: the record in effect holds (ratio 1)
// rather than a division by zero.
inline float ratio(float nxt, float d, float jday) {
    const float span = nxt - d;
    return span == 0.0f ? 1.0f : (nxt - jday) / span;
}
inline float interp(float r, float nx, float o) { return (1.0f - r) * nx + r * o; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reading

void TIME_VARYING_DATA::open_file(int unit, const std::string& name, const char* tag) {
    if (name.empty())
        throw rt::InputError(rt::Where{unit, name, 0, 0},
                             std::string("no file name given on the \"") + tag + " FILE\" card");
    s.units.open(unit, name, rt::Status::Old);
}

void TIME_VARYING_DATA::skip_header(int unit, const char* tag) {
    std::string line;
    for (int k = 1; k <= 3; ++k) {
        if (!s.units.read_line(unit, line))
            throw rt::InputError(rt::Where{unit, s.units.name(unit), s.units.line(unit) + 1, 0},
                                 std::string(tag) + " file ends inside its three header lines");
    }
}

void TIME_VARYING_DATA::read_record(int unit, Layout layout, int n, float& day, const char* tag,
                                    Stage stage, float last_day) {
    if (s.units.at_end(unit)) {
        rt::Where where{unit, s.units.name(unit), s.units.line(unit) + 1, 0};
        std::string what = std::string(tag) + " file ends ";
        if (stage == Stage::First) {
            what += "before its first record";
        } else if (stage == Stage::Second) {
            what += "before its second record (a series file holds at least two records)";
        } else {
            what += "after its last record, dated day " + day_text(last_day) +
                    "; the run at day " + day_text(s.JDAY) +
                    " needs the record after it (the last record must be dated at or after the "
                    "run's ending day " + day_text(s.TMEND) + ")";
        }
        throw rt::InputError(where, what);
    }
    items_.clear();
    items_.emplace_back(&day);
    for (int k = 0; k < n; ++k) items_.emplace_back(&buf_[k]);
    const rt::Format& f = layout == Layout::SingleLine ? single_line_format() : wrapped_format();
    s.units.read(unit, f, std::span<const rt::InItem>(items_.data(), items_.size()));
}

void TIME_VARYING_DATA::read_head_group(int unit, int kb, rt::Array3<float>& nx, float& day, int jb,
                                        const char* tag, Stage stage, float last_day) {
    for (int j = 1; j <= s.NAC; ++j) {
        const int jc = s.CN(j);
        if (!head_record_[jc]) continue;
        read_record(unit, Layout::Wrapped, kb - 1, day, tag, stage, last_day);
        for (int k = 2; k <= kb; ++k) nx(k, jc, jb) = buf_[k - 2];
    }
}

// The 2-m wind comes from the wind of the record in effect (its copy WINDO), not from the wind
// that the interpolation of an earlier step left in WIND.
void TIME_VARYING_DATA::wind_at_2m(int jw, float ln_2m) {
    const float ln_h = std::log(s.WINDH(jw) / 0.003f);  // the same for every segment
    for (s.JB = s.BS(jw); s.JB <= s.BE(jw); ++s.JB)
        for (s.I = s.CUS(s.JB); s.I <= s.DS(s.JB); ++s.I) s.WIND2(s.I) = WINDO(jw) * s.WSC(s.I) * ln_2m / ln_h;
}

void TIME_VARYING_DATA::apply_gates() {
    for (int jg = 1; jg <= s.NGT; ++jg) {
        if (s.DYNGTC(jg) == "     ZGT") {
            s.EGT(jg) = QGTNX(jg);
            s.BGT(jg) = 1.0f;
            s.G1GT(jg) = 1.0f;
            s.G2GT(jg) = 1.0f;
        } else {
            s.BGT(jg) = QGTNX(jg);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Set-up

TIME_VARYING_DATA::TIME_VARYING_DATA(State& st) : s(st) {
    const int NWB = s.NWB, NBR = s.NBR, IMX = s.IMX, KMX = s.KMX, NTR = s.NTR, NWD = s.NWD,
              NGT = s.NGT, NCT = s.NCT, NST = s.NST;

    // Work arrays; every one starts at zero, which also gives the next dates of the kinds not
    // read and the next values that no record fills their zero.
    WSCNX.allocate(IMX);
    for (auto* a : {&METUNIT, &EXTUNIT}) a->allocate(NWB);
    for (auto* a : {&METD, &NXTMET, &TAIRNX, &TDEWNX, &WINDNX, &PHINX, &CLOUDNX, &SRONX, &TAIRO,
                    &TDEWO, &WINDO, &PHIO, &CLOUDO, &SROO, &EXTD, &NXTEXT, &EXNX, &EXO})
        a->allocate(NWB);
    QWDNX.allocate(NWD);
    QWDO.allocate(NWD);
    for (auto* a : {&QTRUNIT, &TTRUNIT, &CTRUNIT}) a->allocate(NTR);
    for (auto* a : {&QTRD, &NXTQTR, &QTRNX, &QTRO, &TTRD, &NXTTTR, &TTRNX, &TTRO, &CTRD, &NXTCTR})
        a->allocate(NTR);
    CTRNX.allocate(NCT, NTR);
    CTRO.allocate(NCT, NTR);
    for (auto* a : {&QINUNIT, &TINUNIT, &CINUNIT, &QOTUNIT, &PREUNIT, &TPRUNIT, &CPRUNIT, &QDTUNIT,
                    &TDTUNIT, &CDTUNIT, &EUHUNIT, &TUHUNIT, &CUHUNIT, &EDHUNIT, &TDHUNIT, &CDHUNIT})
        a->allocate(NBR);
    for (auto* a : {&QIND, &NXTQIN, &QINNX, &QINO, &TIND, &NXTTIN, &TINNX, &TINO, &CIND, &NXTCIN,
                    &QOTD, &NXTQOT, &PRED, &NXTPRE, &PRNX, &TPRD, &NXTTPR, &TPRNX, &CPRD, &NXTCPR,
                    &QDTD, &NXTQDT, &QDTNX, &QDTO, &TDTD, &NXTTDT, &TDTNX, &TDTO, &CDTD, &NXTCDT,
                    &EUHD, &NXTEUH, &ELUHNX, &ELUHO, &TUHD, &NXTTUH, &CUHD, &NXTCUH, &EDHD,
                    &NXTEDH, &ELDHNX, &ELDHO, &TDHD, &NXTTDH, &CDHD, &NXTCDH})
        a->allocate(NBR);
    for (auto* a : {&CINNX, &CINO, &CPRNX, &CDTNX, &CDTO}) a->allocate(NCT, NBR);
    QSTRNX.allocate(NST, NBR);
    QSTRO.allocate(NST, NBR);
    for (auto* a : {&TUHNX, &TUHO, &TDHNX, &TDHO}) a->allocate(KMX, NBR);
    for (auto* a : {&CUHNX, &CUHO, &CDHNX, &CDHO}) a->allocate(KMX, NCT, NBR);
    QGTNX.allocate(NGT);
    for (auto* a : {&CIN_ACTIVE, &CDT_ACTIVE, &CPR_ACTIVE}) a->allocate(NBR);
    CTR_ACTIVE.allocate(NTR);

    const int nbuf = std::max({IMX, NWD, NST, NCT, KMX, NGT, 29, 6}) + 1;
    buf_.assign(static_cast<std::size_t>(nbuf), 0.0f);
    items_.reserve(static_cast<std::size_t>(nbuf) + 1);

    // Activity switches of the concentration files.
    for (int jb = 1; jb <= NBR; ++jb) {
        CIN_ACTIVE(jb) = s.CONSTITUENTS && s.NACIN(jb) > 0;
        CDT_ACTIVE(jb) = s.CONSTITUENTS && s.NACDT(jb) > 0;
        CPR_ACTIVE(jb) = s.CONSTITUENTS && s.NACPR(jb) > 0;
    }
    for (int jt = 1; jt <= NTR; ++jt) CTR_ACTIVE(jt) = s.CONSTITUENTS && s.NACTR(jt) > 0;

    // Which active constituents have records in the head-concentration files.
    head_record_.assign(static_cast<std::size_t>(NCT) + 1, false);
    NHEAD_RECORDS = 0;
    if (s.CONSTITUENTS) {
        for (int j = 1; j <= s.NAC; ++j) {
            const int jc = s.CN(j);
            if (!named_age(s.CNAME(jc))) {
                head_record_[jc] = true;
                ++NHEAD_RECORDS;
            }
        }
    }

    // A single-line record longer than the format allows is refused before any file is read.
    auto check_single = [&](int n, const char* tag, int index) {
        if (n > MAX_SINGLE_LINE_VALUES)
            throw rt::InputError(rt::Where{},
                                 std::string(tag) + " file " + std::to_string(index) + ": a record of " +
                                     std::to_string(n) + " values does not fit on one line (at most " +
                                     std::to_string(MAX_SINGLE_LINE_VALUES) + ")");
    };
    if (s.GATE_TIME_SERIES) check_single(NGT, "QGT", 1);
    for (int jt = 1; jt <= NTR; ++jt)
        if (CTR_ACTIVE(jt)) check_single(s.NACTR(jt), "CTR", jt);
    for (int jb = 1; jb <= NBR; ++jb) {
        if (CIN_ACTIVE(jb)) check_single(s.NACIN(jb), "CIN", jb);
        if (CDT_ACTIVE(jb)) check_single(s.NACDT(jb), "CDT", jb);
        if (CPR_ACTIVE(jb)) check_single(s.NACPR(jb), "CPR", jb);
        // A head profile reaches down to the boundary segment's bottom layer.
        if ((s.UH_EXTERNAL(jb) && s.KB(s.US(jb)) > KMX) || (s.DH_EXTERNAL(jb) && s.KB(s.DS(jb)) > KMX))
            throw rt::InputError(rt::Where{}, "branch " + std::to_string(jb) +
                                                  ": the head boundary segment's bottom layer lies below layer KMX");
    }

    int unit = s.NUNIT;  // the files take consecutive units from here; NUNIT is not advanced

    // Wind sheltering.
    WSCUNIT = unit++;
    open_file(WSCUNIT, s.WSCFN.trimmed(), "WSC");
    skip_header(WSCUNIT, "WSC");
    read_record(WSCUNIT, Layout::Wrapped, IMX, NXTWSC, "WSC", Stage::First, 0.0f);
    for (int i = 1; i <= IMX; ++i) WSCNX(i) = buf_[i - 1];
    for (int i = 1; i <= IMX; ++i) s.WSC(i) = WSCNX(i);
    read_record(WSCUNIT, Layout::Wrapped, IMX, NXTWSC, "WSC", Stage::Second, 0.0f);
    for (int i = 1; i <= IMX; ++i) WSCNX(i) = buf_[i - 1];

    // Shade, read whole.
    {
        const int shdunit = unit++;
        open_file(shdunit, s.SHDFN.trimmed(), "SHD");
        skip_header(shdunit, "SHD");
        for (s.I = 1; s.I <= IMX; ++s.I) {
            const int i = s.I;
            if (s.units.at_end(shdunit))
                throw rt::InputError(rt::Where{shdunit, s.units.name(shdunit), s.units.line(shdunit) + 1, 0},
                                     "SHD file ends before the line of segment " + std::to_string(i) +
                                         " (it needs one line for each of the " + std::to_string(IMX) +
                                         " segments)");
            items_.clear();
            for (int k = 0; k < 29; ++k) items_.emplace_back(&buf_[k]);
            s.units.read(shdunit, shade_format(), std::span<const rt::InItem>(items_.data(), items_.size()));
            s.SHADEI(i) = buf_[0];
            s.VEGTOPL(i) = buf_[1];
            s.VEGTOPR(i) = buf_[2];
            s.VEGDSTL(i) = buf_[3];
            s.VEGDSTR(i) = buf_[4];
            s.SRFL1(i) = buf_[5];
            s.SRFL2(i) = buf_[6];
            s.SRFR1(i) = buf_[7];
            s.SRFR2(i) = buf_[8];
            for (int d = 1; d <= 18; ++d) s.TOPO(i, d) = buf_[8 + d];
            s.SRFJD1(i) = buf_[27];
            s.SRFJD2(i) = buf_[28];
        }
        for (int i = 1; i <= IMX; ++i) s.SHADE(i) = s.SHADEI(i);
    }

    // Meteorology, light extinction and the wind at 2 m of every waterbody.
    for (s.JW = 1; s.JW <= NWB; ++s.JW) {
        const int jw = s.JW;
        const bool rr = s.READ_RADIATION(jw);
        const int nmet = rr ? 6 : 5;
        METUNIT(jw) = unit++;
        open_file(METUNIT(jw), s.METFN(jw).trimmed(), "MET");
        skip_header(METUNIT(jw), "MET");
        auto take_met = [&]() {
            TAIRNX(jw) = buf_[0];
            TDEWNX(jw) = buf_[1];
            WINDNX(jw) = buf_[2];
            PHINX(jw) = buf_[3];
            CLOUDNX(jw) = buf_[4];
            if (rr) SRONX(jw) = buf_[5] * SOLAR_FACTOR;
        };
        read_record(METUNIT(jw), Layout::SingleLine, nmet, METD(jw), "MET", Stage::First, 0.0f);
        take_met();
        if (rr) s.SRON(jw) = SROO(jw) = SRONX(jw);
        s.TAIR(jw) = TAIRO(jw) = TAIRNX(jw);
        s.TDEW(jw) = TDEWO(jw) = TDEWNX(jw);
        s.WIND(jw) = WINDO(jw) = WINDNX(jw);
        s.PHI(jw) = PHIO(jw) = PHINX(jw);
        s.CLOUD(jw) = CLOUDO(jw) = CLOUDNX(jw);
        read_record(METUNIT(jw), Layout::SingleLine, nmet, NXTMET(jw), "MET", Stage::Second, 0.0f);
        take_met();

        if (s.READ_EXTINCTION(jw)) {
            EXTUNIT(jw) = unit++;
            open_file(EXTUNIT(jw), s.EXTFN(jw).trimmed(), "EXT");
            skip_header(EXTUNIT(jw), "EXT");
            read_record(EXTUNIT(jw), Layout::SingleLine, 1, EXTD(jw), "EXT", Stage::First, 0.0f);
            EXNX(jw) = buf_[0];
            s.EXH2O(jw) = EXO(jw) = EXNX(jw);
            read_record(EXTUNIT(jw), Layout::SingleLine, 1, NXTEXT(jw), "EXT", Stage::Second, 0.0f);
            EXNX(jw) = buf_[0];
        }

        wind_at_2m(jw, LN_2M_SETUP);
    }

    // Withdrawals.
    if (NWD > 0) {
        QWDUNIT = unit++;
        open_file(QWDUNIT, s.QWDFN.trimmed(), "QWD");
        skip_header(QWDUNIT, "QWD");
        read_record(QWDUNIT, Layout::Wrapped, NWD, QWDD, "QWD", Stage::First, 0.0f);
        for (int j = 1; j <= NWD; ++j) QWDNX(j) = buf_[j - 1];
        for (int j = 1; j <= NWD; ++j) s.QWD(j) = QWDO(j) = QWDNX(j);
        read_record(QWDUNIT, Layout::Wrapped, NWD, NXTQWD, "QWD", Stage::Second, 0.0f);
        for (int j = 1; j <= NWD; ++j) QWDNX(j) = buf_[j - 1];
    }

    // Tributaries: open and read every first record, put them in effect, then the second records.
    if (s.TRIBUTARIES) {
        auto read_ctr = [&](int jt, float& day, Stage stage) {
            read_record(CTRUNIT(jt), Layout::SingleLine, s.NACTR(jt), day, "CTR", stage, 0.0f);
            for (int j = 1; j <= s.NACTR(jt); ++j) CTRNX(s.TRCN(j, jt), jt) = buf_[j - 1];
        };
        for (int jt = 1; jt <= NTR; ++jt) {
            QTRUNIT(jt) = unit++;
            TTRUNIT(jt) = unit++;
            open_file(QTRUNIT(jt), s.QTRFN(jt).trimmed(), "QTR");
            open_file(TTRUNIT(jt), s.TTRFN(jt).trimmed(), "TTR");
            skip_header(QTRUNIT(jt), "QTR");
            skip_header(TTRUNIT(jt), "TTR");
            read_record(QTRUNIT(jt), Layout::SingleLine, 1, QTRD(jt), "QTR", Stage::First, 0.0f);
            QTRNX(jt) = buf_[0];
            read_record(TTRUNIT(jt), Layout::SingleLine, 1, TTRD(jt), "TTR", Stage::First, 0.0f);
            TTRNX(jt) = buf_[0];
            if (CTR_ACTIVE(jt)) {
                CTRUNIT(jt) = unit++;
                open_file(CTRUNIT(jt), s.CTRFN(jt).trimmed(), "CTR");
                skip_header(CTRUNIT(jt), "CTR");
                read_ctr(jt, CTRD(jt), Stage::First);
            }
        }
        for (int jt = 1; jt <= NTR; ++jt) {
            s.QTR(jt) = QTRO(jt) = QTRNX(jt);
            s.TTR(jt) = TTRO(jt) = TTRNX(jt);
            for (int jc = 1; jc <= NCT; ++jc) s.CTR(jc, jt) = CTRO(jc, jt) = CTRNX(jc, jt);
        }
        for (int jt = 1; jt <= NTR; ++jt) {
            read_record(QTRUNIT(jt), Layout::SingleLine, 1, NXTQTR(jt), "QTR", Stage::Second, 0.0f);
            QTRNX(jt) = buf_[0];
            read_record(TTRUNIT(jt), Layout::SingleLine, 1, NXTTTR(jt), "TTR", Stage::Second, 0.0f);
            TTRNX(jt) = buf_[0];
            if (CTR_ACTIVE(jt)) read_ctr(jt, NXTCTR(jt), Stage::Second);
        }
    }

    // Branch kinds, waterbody by waterbody.
    for (s.JW = 1; s.JW <= NWB; ++s.JW) {
        const int jw = s.JW;
        for (s.JB = s.BS(jw); s.JB <= s.BE(jw); ++s.JB) {
            const int jb = s.JB;

            // Inflow: flow, temperature, concentrations.
            if (s.UP_FLOW(jb)) {
                auto read_qin = [&](float& qd, float& td, float& cd, Stage stage) {
                    read_record(QINUNIT(jb), Layout::SingleLine, 1, qd, "QIN", stage, 0.0f);
                    QINNX(jb) = buf_[0];
                    read_record(TINUNIT(jb), Layout::SingleLine, 1, td, "TIN", stage, 0.0f);
                    TINNX(jb) = buf_[0];
                    if (CIN_ACTIVE(jb)) {
                        read_record(CINUNIT(jb), Layout::SingleLine, s.NACIN(jb), cd, "CIN", stage, 0.0f);
                        for (int j = 1; j <= s.NACIN(jb); ++j) CINNX(s.INCN(j, jb), jb) = buf_[j - 1];
                    }
                };
                if (!s.DAM_INFLOW(jb)) {
                    QINUNIT(jb) = unit++;
                    TINUNIT(jb) = unit++;
                    open_file(QINUNIT(jb), s.QINFN(jb).trimmed(), "QIN");
                    open_file(TINUNIT(jb), s.TINFN(jb).trimmed(), "TIN");
                    skip_header(QINUNIT(jb), "QIN");
                    skip_header(TINUNIT(jb), "TIN");
                    if (CIN_ACTIVE(jb)) {
                        CINUNIT(jb) = unit++;
                        open_file(CINUNIT(jb), s.CINFN(jb).trimmed(), "CIN");
                        skip_header(CINUNIT(jb), "CIN");
                    }
                    read_qin(QIND(jb), TIND(jb), CIND(jb), Stage::First);
                }
                s.QIN(jb) = s.QIN_FILE(jb) = QINO(jb) = QINNX(jb);
                s.TIN(jb) = s.TIN_FILE(jb) = TINO(jb) = TINNX(jb);
                for (int jc = 1; jc <= NCT; ++jc) s.CIN(jc, jb) = s.CIN_FILE(jc, jb) = CINO(jc, jb) = CINNX(jc, jb);
                if (!s.DAM_INFLOW(jb)) read_qin(NXTQIN(jb), NXTTIN(jb), NXTCIN(jb), Stage::Second);
            }

            // Outflows of the outlet structures.
            if (s.DN_FLOW(jb) && s.NSTR(jb) > 0) {
                const int nstr = s.NSTR(jb);
                QOTUNIT(jb) = unit++;
                open_file(QOTUNIT(jb), s.QOTFN(jb).trimmed(), "QOT");
                skip_header(QOTUNIT(jb), "QOT");
                read_record(QOTUNIT(jb), Layout::Wrapped, nstr, QOTD(jb), "QOT", Stage::First, 0.0f);
                for (int js = 1; js <= nstr; ++js) QSTRNX(js, jb) = buf_[js - 1];
                for (int js = 1; js <= NST; ++js) s.QSTR(js, jb) = QSTRO(js, jb) = QSTRNX(js, jb);
                read_record(QOTUNIT(jb), Layout::Wrapped, nstr, NXTQOT(jb), "QOT", Stage::Second, 0.0f);
                for (int js = 1; js <= nstr; ++js) QSTRNX(js, jb) = buf_[js - 1];
            }

            // Precipitation.
            if (s.PRECIPITATION(jw)) {
                auto read_pre = [&](float& pd, float& td, float& cd, Stage stage) {
                    read_record(PREUNIT(jb), Layout::SingleLine, 1, pd, "PRE", stage, 0.0f);
                    PRNX(jb) = buf_[0];
                    read_record(TPRUNIT(jb), Layout::SingleLine, 1, td, "TPR", stage, 0.0f);
                    TPRNX(jb) = buf_[0];
                    if (CPR_ACTIVE(jb)) {
                        read_record(CPRUNIT(jb), Layout::SingleLine, s.NACPR(jb), cd, "CPR", stage, 0.0f);
                        for (int j = 1; j <= s.NACPR(jb); ++j) CPRNX(s.PRCN(j, jb), jb) = buf_[j - 1];
                    }
                };
                PREUNIT(jb) = unit++;
                TPRUNIT(jb) = unit++;
                open_file(PREUNIT(jb), s.PREFN(jb).trimmed(), "PRE");
                open_file(TPRUNIT(jb), s.TPRFN(jb).trimmed(), "TPR");
                skip_header(PREUNIT(jb), "PRE");
                skip_header(TPRUNIT(jb), "TPR");
                if (CPR_ACTIVE(jb)) {
                    CPRUNIT(jb) = unit++;
                    open_file(CPRUNIT(jb), s.CPRFN(jb).trimmed(), "CPR");
                    skip_header(CPRUNIT(jb), "CPR");
                }
                read_pre(PRED(jb), TPRD(jb), CPRD(jb), Stage::First);
                s.PR(jb) = PRNX(jb);
                s.TPR(jb) = TPRNX(jb);
                for (int jc = 1; jc <= NCT; ++jc) s.CPR(jc, jb) = CPRNX(jc, jb);
                read_pre(NXTPRE(jb), NXTTPR(jb), NXTCPR(jb), Stage::Second);
            }

            // Distributed tributary.
            if (s.DIST_TRIB(jb)) {
                auto read_dt = [&](float& qd, float& td, float& cd, Stage stage) {
                    read_record(QDTUNIT(jb), Layout::SingleLine, 1, qd, "QDT", stage, 0.0f);
                    QDTNX(jb) = buf_[0];
                    read_record(TDTUNIT(jb), Layout::SingleLine, 1, td, "TDT", stage, 0.0f);
                    TDTNX(jb) = buf_[0];
                    if (CDT_ACTIVE(jb)) {
                        read_record(CDTUNIT(jb), Layout::SingleLine, s.NACDT(jb), cd, "CDT", stage, 0.0f);
                        for (int j = 1; j <= s.NACDT(jb); ++j) CDTNX(s.DTCN(j, jb), jb) = buf_[j - 1];
                    }
                };
                QDTUNIT(jb) = unit++;
                TDTUNIT(jb) = unit++;
                open_file(QDTUNIT(jb), s.QDTFN(jb).trimmed(), "QDT");
                open_file(TDTUNIT(jb), s.TDTFN(jb).trimmed(), "TDT");
                skip_header(QDTUNIT(jb), "QDT");
                skip_header(TDTUNIT(jb), "TDT");
                if (CDT_ACTIVE(jb)) {
                    CDTUNIT(jb) = unit++;
                    open_file(CDTUNIT(jb), s.CDTFN(jb).trimmed(), "CDT");
                    skip_header(CDTUNIT(jb), "CDT");
                }
                read_dt(QDTD(jb), TDTD(jb), CDTD(jb), Stage::First);
                s.QDTR(jb) = QDTO(jb) = QDTNX(jb);
                s.TDTR(jb) = TDTO(jb) = TDTNX(jb);
                for (int jc = 1; jc <= NCT; ++jc) s.CDTR(jc, jb) = CDTO(jc, jb) = CDTNX(jc, jb);
                read_dt(NXTQDT(jb), NXTTDT(jb), NXTCDT(jb), Stage::Second);
            }

            // Upstream and downstream heads: elevation, temperature profile, concentration profiles.
            struct Head {
                bool on;
                int seg;
                const char *etag, *ttag, *ctag;
                const rt::Name &efn, &tfn, &cfn;
                int &eunit, &tunit, &cunit;
                float &ed, &nxte, &elnx, &elo, &el;
                float &td, &nxtt, &cd, &nxtc;
                rt::Array2<float> &tnx, &to, &t;
                rt::Array3<float> &cnx, &co, &c;
            };
            Head heads[2] = {
                {s.UH_EXTERNAL(jb), s.US(jb), "EUH", "TUH", "CUH", s.EUHFN(jb), s.TUHFN(jb), s.CUHFN(jb),
                 EUHUNIT(jb), TUHUNIT(jb), CUHUNIT(jb), EUHD(jb), NXTEUH(jb), ELUHNX(jb), ELUHO(jb),
                 s.ELUH(jb), TUHD(jb), NXTTUH(jb), CUHD(jb), NXTCUH(jb), TUHNX, TUHO, s.TUH, CUHNX,
                 CUHO, s.CUH},
                {s.DH_EXTERNAL(jb), s.DS(jb), "EDH", "TDH", "CDH", s.EDHFN(jb), s.TDHFN(jb), s.CDHFN(jb),
                 EDHUNIT(jb), TDHUNIT(jb), CDHUNIT(jb), EDHD(jb), NXTEDH(jb), ELDHNX(jb), ELDHO(jb),
                 s.ELDH(jb), TDHD(jb), NXTTDH(jb), CDHD(jb), NXTCDH(jb), TDHNX, TDHO, s.TDH, CDHNX,
                 CDHO, s.CDH},
            };
            for (Head& h : heads) {
                if (!h.on) continue;
                const int kb = s.KB(h.seg);
                auto read_head = [&](float& ed, float& td, float& cd, Stage stage) {
                    read_record(h.eunit, Layout::SingleLine, 1, ed, h.etag, stage, 0.0f);
                    h.elnx = buf_[0];
                    read_record(h.tunit, Layout::Wrapped, kb - 1, td, h.ttag, stage, 0.0f);
                    for (int k = 2; k <= kb; ++k) h.tnx(k, jb) = buf_[k - 2];
                    if (s.CONSTITUENTS) read_head_group(h.cunit, kb, h.cnx, cd, jb, h.ctag, stage, 0.0f);
                };
                h.eunit = unit++;
                h.tunit = unit++;
                open_file(h.eunit, h.efn.trimmed(), h.etag);
                open_file(h.tunit, h.tfn.trimmed(), h.ttag);
                skip_header(h.eunit, h.etag);
                skip_header(h.tunit, h.ttag);
                if (s.CONSTITUENTS) {
                    h.cunit = unit++;
                    open_file(h.cunit, h.cfn.trimmed(), h.ctag);
                    skip_header(h.cunit, h.ctag);
                }
                read_head(h.ed, h.td, h.cd, Stage::First);
                h.el = h.elo = h.elnx;
                for (int k = 1; k <= KMX; ++k) h.t(k, jb) = h.to(k, jb) = h.tnx(k, jb);
                for (int jc = 1; jc <= NCT; ++jc)
                    for (int k = 1; k <= KMX; ++k) h.c(k, jc, jb) = h.co(k, jc, jb) = h.cnx(k, jc, jb);
                read_head(h.nxte, h.nxtt, h.nxtc, Stage::Second);
            }
        }
    }

    // Gates: the first record is the next record, and already acts on the gates.
    if (s.GATE_TIME_SERIES) {
        QGTUNIT = unit++;
        open_file(QGTUNIT, s.QGTFN.trimmed(), "QGT");
        skip_header(QGTUNIT, "QGT");
        read_record(QGTUNIT, Layout::SingleLine, NGT, NXTQGT, "QGT", Stage::First, 0.0f);
        for (int jg = 1; jg <= NGT; ++jg) QGTNX(jg) = buf_[jg - 1];
        apply_gates();
    }

    for (int i = 1; i <= IMX; ++i) s.DYNAMIC_SHADE(i) = s.SHADEI(i) < 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Read-ahead

void TIME_VARYING_DATA::READ_INPUT_DATA(float& NXTIN) {
    const float JDAY = s.JDAY;
    const int KMX = s.KMX;
    NXTIN = 1.0E10f;

    // Wind sheltering: never bounds the step.
    while (JDAY >= NXTWSC) {
        for (int i = 1; i <= s.IMX; ++i) s.WSC(i) = WSCNX(i);
        const float last = NXTWSC;
        read_record(WSCUNIT, Layout::Wrapped, s.IMX, NXTWSC, "WSC", Stage::Later, last);
        for (int i = 1; i <= s.IMX; ++i) WSCNX(i) = buf_[i - 1];
    }

    for (s.JW = 1; s.JW <= s.NWB; ++s.JW) {
        const int jw = s.JW;
        const bool rr = s.READ_RADIATION(jw);
        while (JDAY >= NXTMET(jw)) {
            s.TAIR(jw) = TAIRO(jw) = TAIRNX(jw);
            s.TDEW(jw) = TDEWO(jw) = TDEWNX(jw);
            s.WIND(jw) = WINDO(jw) = WINDNX(jw);
            s.PHI(jw) = PHIO(jw) = PHINX(jw);
            s.CLOUD(jw) = CLOUDO(jw) = CLOUDNX(jw);
            if (rr) s.SRON(jw) = SROO(jw) = SRONX(jw);
            METD(jw) = NXTMET(jw);
            read_record(METUNIT(jw), Layout::SingleLine, rr ? 6 : 5, NXTMET(jw), "MET", Stage::Later, METD(jw));
            TAIRNX(jw) = buf_[0];
            TDEWNX(jw) = buf_[1];
            WINDNX(jw) = buf_[2];
            PHINX(jw) = buf_[3];
            CLOUDNX(jw) = buf_[4];
            if (rr) SRONX(jw) = buf_[5] * SOLAR_FACTOR;
        }
        wind_at_2m(jw, LN_2M);
        NXTIN = std::min(NXTIN, NXTMET(jw));

        // Light extinction: never bounds the step.
        if (s.READ_EXTINCTION(jw)) {
            while (JDAY >= NXTEXT(jw)) {
                s.EXH2O(jw) = EXO(jw) = EXNX(jw);
                EXTD(jw) = NXTEXT(jw);
                read_record(EXTUNIT(jw), Layout::SingleLine, 1, NXTEXT(jw), "EXT", Stage::Later, EXTD(jw));
                EXNX(jw) = buf_[0];
            }
        }
    }

    if (s.NWD > 0) {
        while (JDAY >= NXTQWD) {
            for (int j = 1; j <= s.NWD; ++j) s.QWD(j) = QWDO(j) = QWDNX(j);
            QWDD = NXTQWD;
            read_record(QWDUNIT, Layout::Wrapped, s.NWD, NXTQWD, "QWD", Stage::Later, QWDD);
            for (int j = 1; j <= s.NWD; ++j) QWDNX(j) = buf_[j - 1];
        }
        NXTIN = std::min(NXTIN, NXTQWD);
    }

    if (s.TRIBUTARIES) {
        for (int jt = 1; jt <= s.NTR; ++jt) {
            while (JDAY >= NXTQTR(jt)) {
                s.QTR(jt) = QTRO(jt) = QTRNX(jt);
                QTRD(jt) = NXTQTR(jt);
                read_record(QTRUNIT(jt), Layout::SingleLine, 1, NXTQTR(jt), "QTR", Stage::Later, QTRD(jt));
                QTRNX(jt) = buf_[0];
            }
            NXTIN = std::min(NXTIN, NXTQTR(jt));
            while (JDAY >= NXTTTR(jt)) {
                s.TTR(jt) = TTRO(jt) = TTRNX(jt);
                TTRD(jt) = NXTTTR(jt);
                read_record(TTRUNIT(jt), Layout::SingleLine, 1, NXTTTR(jt), "TTR", Stage::Later, TTRD(jt));
                TTRNX(jt) = buf_[0];
            }
            NXTIN = std::min(NXTIN, NXTTTR(jt));
            if (CTR_ACTIVE(jt)) {
                const int n = s.NACTR(jt);
                while (JDAY >= NXTCTR(jt)) {
                    for (int j = 1; j <= n; ++j) {
                        const int jc = s.TRCN(j, jt);
                        s.CTR(jc, jt) = CTRO(jc, jt) = CTRNX(jc, jt);
                    }
                    CTRD(jt) = NXTCTR(jt);
                    read_record(CTRUNIT(jt), Layout::SingleLine, n, NXTCTR(jt), "CTR", Stage::Later, CTRD(jt));
                    for (int j = 1; j <= n; ++j) CTRNX(s.TRCN(j, jt), jt) = buf_[j - 1];
                }
                NXTIN = std::min(NXTIN, NXTCTR(jt));
            }
        }
    }

    for (s.JW = 1; s.JW <= s.NWB; ++s.JW) {
        const int jw = s.JW;
        for (s.JB = s.BS(jw); s.JB <= s.BE(jw); ++s.JB) {
            const int jb = s.JB;

            if (s.UP_FLOW(jb) && !s.DAM_INFLOW(jb)) {
                while (JDAY >= NXTQIN(jb)) {
                    s.QIN_FILE(jb) = QINO(jb) = QINNX(jb);
                    QIND(jb) = NXTQIN(jb);
                    read_record(QINUNIT(jb), Layout::SingleLine, 1, NXTQIN(jb), "QIN", Stage::Later, QIND(jb));
                    QINNX(jb) = buf_[0];
                }
                NXTIN = std::min(NXTIN, NXTQIN(jb));
                while (JDAY >= NXTTIN(jb)) {
                    s.TIN_FILE(jb) = TINO(jb) = TINNX(jb);
                    TIND(jb) = NXTTIN(jb);
                    read_record(TINUNIT(jb), Layout::SingleLine, 1, NXTTIN(jb), "TIN", Stage::Later, TIND(jb));
                    TINNX(jb) = buf_[0];
                }
                NXTIN = std::min(NXTIN, NXTTIN(jb));
                if (CIN_ACTIVE(jb)) {
                    const int n = s.NACIN(jb);
                    while (JDAY >= NXTCIN(jb)) {
                        for (int j = 1; j <= n; ++j) {
                            const int jc = s.INCN(j, jb);
                            s.CIN_FILE(jc, jb) = CINO(jc, jb) = CINNX(jc, jb);
                        }
                        CIND(jb) = NXTCIN(jb);
                        read_record(CINUNIT(jb), Layout::SingleLine, n, NXTCIN(jb), "CIN", Stage::Later, CIND(jb));
                        for (int j = 1; j <= n; ++j) CINNX(s.INCN(j, jb), jb) = buf_[j - 1];
                    }
                    NXTIN = std::min(NXTIN, NXTCIN(jb));
                }
            }

            if (s.DN_FLOW(jb) && s.NSTR(jb) > 0) {
                const int n = s.NSTR(jb);
                while (JDAY >= NXTQOT(jb)) {
                    for (int js = 1; js <= n; ++js) s.QSTR(js, jb) = QSTRO(js, jb) = QSTRNX(js, jb);
                    QOTD(jb) = NXTQOT(jb);
                    read_record(QOTUNIT(jb), Layout::Wrapped, n, NXTQOT(jb), "QOT", Stage::Later, QOTD(jb));
                    for (int js = 1; js <= n; ++js) QSTRNX(js, jb) = buf_[js - 1];
                }
                NXTIN = std::min(NXTIN, NXTQOT(jb));
            }

            if (s.DIST_TRIB(jb)) {
                while (JDAY >= NXTQDT(jb)) {
                    s.QDTR(jb) = QDTO(jb) = QDTNX(jb);
                    QDTD(jb) = NXTQDT(jb);
                    read_record(QDTUNIT(jb), Layout::SingleLine, 1, NXTQDT(jb), "QDT", Stage::Later, QDTD(jb));
                    QDTNX(jb) = buf_[0];
                }
                NXTIN = std::min(NXTIN, NXTQDT(jb));
                while (JDAY >= NXTTDT(jb)) {
                    s.TDTR(jb) = TDTO(jb) = TDTNX(jb);
                    TDTD(jb) = NXTTDT(jb);
                    read_record(TDTUNIT(jb), Layout::SingleLine, 1, NXTTDT(jb), "TDT", Stage::Later, TDTD(jb));
                    TDTNX(jb) = buf_[0];
                }
                NXTIN = std::min(NXTIN, NXTTDT(jb));
                if (CDT_ACTIVE(jb)) {
                    const int n = s.NACDT(jb);
                    while (JDAY >= NXTCDT(jb)) {
                        for (int j = 1; j <= n; ++j) {
                            const int jc = s.DTCN(j, jb);
                            s.CDTR(jc, jb) = CDTO(jc, jb) = CDTNX(jc, jb);
                        }
                        CDTD(jb) = NXTCDT(jb);
                        read_record(CDTUNIT(jb), Layout::SingleLine, n, NXTCDT(jb), "CDT", Stage::Later, CDTD(jb));
                        for (int j = 1; j <= n; ++j) CDTNX(s.DTCN(j, jb), jb) = buf_[j - 1];
                    }
                    NXTIN = std::min(NXTIN, NXTCDT(jb));
                }
            }

            if (s.PRECIPITATION(jw)) {
                while (JDAY >= NXTPRE(jb)) {
                    s.PR(jb) = PRNX(jb);
                    PRED(jb) = NXTPRE(jb);
                    read_record(PREUNIT(jb), Layout::SingleLine, 1, NXTPRE(jb), "PRE", Stage::Later, PRED(jb));
                    PRNX(jb) = buf_[0];
                }
                NXTIN = std::min(NXTIN, NXTPRE(jb));
                while (JDAY >= NXTTPR(jb)) {
                    s.TPR(jb) = TPRNX(jb);
                    TPRD(jb) = NXTTPR(jb);
                    read_record(TPRUNIT(jb), Layout::SingleLine, 1, NXTTPR(jb), "TPR", Stage::Later, TPRD(jb));
                    TPRNX(jb) = buf_[0];
                }
                NXTIN = std::min(NXTIN, NXTTPR(jb));
                if (CPR_ACTIVE(jb)) {
                    const int n = s.NACPR(jb);
                    while (JDAY >= NXTCPR(jb)) {
                        for (int j = 1; j <= n; ++j) {
                            const int jc = s.PRCN(j, jb);
                            s.CPR(jc, jb) = CPRNX(jc, jb);
                        }
                        CPRD(jb) = NXTCPR(jb);
                        read_record(CPRUNIT(jb), Layout::SingleLine, n, NXTCPR(jb), "CPR", Stage::Later, CPRD(jb));
                        for (int j = 1; j <= n; ++j) CPRNX(s.PRCN(j, jb), jb) = buf_[j - 1];
                    }
                    NXTIN = std::min(NXTIN, NXTCPR(jb));
                }
            }

            // Heads, upstream then downstream.
            for (int side = 0; side < 2; ++side) {
                const bool up = side == 0;
                if (!(up ? s.UH_EXTERNAL(jb) : s.DH_EXTERNAL(jb))) continue;
                const int kb = s.KB(up ? s.US(jb) : s.DS(jb));
                const char* etag = up ? "EUH" : "EDH";
                const char* ttag = up ? "TUH" : "TDH";
                const char* ctag = up ? "CUH" : "CDH";
                float& nxte = up ? NXTEUH(jb) : NXTEDH(jb);
                float& ed = up ? EUHD(jb) : EDHD(jb);
                float& elnx = up ? ELUHNX(jb) : ELDHNX(jb);
                float& elo = up ? ELUHO(jb) : ELDHO(jb);
                float& el = up ? s.ELUH(jb) : s.ELDH(jb);
                const int eunit = up ? EUHUNIT(jb) : EDHUNIT(jb);
                while (JDAY >= nxte) {
                    el = elo = elnx;
                    ed = nxte;
                    read_record(eunit, Layout::SingleLine, 1, nxte, etag, Stage::Later, ed);
                    elnx = buf_[0];
                }
                NXTIN = std::min(NXTIN, nxte);

                float& nxtt = up ? NXTTUH(jb) : NXTTDH(jb);
                float& td = up ? TUHD(jb) : TDHD(jb);
                rt::Array2<float>& tnx = up ? TUHNX : TDHNX;
                rt::Array2<float>& to = up ? TUHO : TDHO;
                rt::Array2<float>& t = up ? s.TUH : s.TDH;
                const int tunit = up ? TUHUNIT(jb) : TDHUNIT(jb);
                while (JDAY >= nxtt) {
                    for (int k = 2; k <= KMX - 1; ++k) t(k, jb) = to(k, jb) = tnx(k, jb);
                    td = nxtt;
                    read_record(tunit, Layout::Wrapped, kb - 1, nxtt, ttag, Stage::Later, td);
                    for (int k = 2; k <= kb; ++k) tnx(k, jb) = buf_[k - 2];
                }
                NXTIN = std::min(NXTIN, nxtt);

                // A group without records (no active constituent but AGE) could never move its
                // date past JDAY: such a file holds its header only and is not read ahead.
                if (s.CONSTITUENTS && NHEAD_RECORDS > 0) {
                    float& nxtc = up ? NXTCUH(jb) : NXTCDH(jb);
                    float& cd = up ? CUHD(jb) : CDHD(jb);
                    rt::Array3<float>& cnx = up ? CUHNX : CDHNX;
                    rt::Array3<float>& co = up ? CUHO : CDHO;
                    rt::Array3<float>& c = up ? s.CUH : s.CDH;
                    const int cunit = up ? CUHUNIT(jb) : CDHUNIT(jb);
                    while (JDAY >= nxtc) {
                        cd = nxtc;
                        for (int j = 1; j <= s.NAC; ++j) {
                            const int jc = s.CN(j);
                            for (int k = 2; k <= KMX - 1; ++k) c(k, jc, jb) = co(k, jc, jb) = cnx(k, jc, jb);
                        }
                        read_head_group(cunit, kb, cnx, nxtc, jb, ctag, Stage::Later, cd);
                    }
                    NXTIN = std::min(NXTIN, nxtc);
                }
            }
        }
    }
    if (s.GATE_TIME_SERIES) {
        while (JDAY >= NXTQGT) {
            apply_gates();
            const float last = NXTQGT;
            read_record(QGTUNIT, Layout::SingleLine, s.NGT, NXTQGT, "QGT", Stage::Later, last);
            for (int jg = 1; jg <= s.NGT; ++jg) QGTNX(jg) = buf_[jg - 1];
        }
        NXTIN = std::min(NXTIN, NXTQGT);
    }

    // Switch-offs of inflow, outflow, wind and read radiation.
    bool any_no_inflow = false;
    for (s.JW = 1; s.JW <= s.NWB; ++s.JW) {
        const int jw = s.JW;
        if (s.NO_INFLOW(jw)) {
            any_no_inflow = true;
            for (s.JB = s.BS(jw); s.JB <= s.BE(jw); ++s.JB) {
                const int jb = s.JB;
                s.QIN(jb) = QINO(jb) = s.QIN_FILE(jb) = QINNX(jb) = 0.0f;
                s.QDTR(jb) = QDTO(jb) = QDTNX(jb) = 0.0f;
                s.PR(jb) = PRNX(jb) = 0.0f;
            }
        }
        if (s.NO_OUTFLOW(jw)) {
            for (s.JB = s.BS(jw); s.JB <= s.BE(jw); ++s.JB)
                for (int js = 1; js <= s.NST; ++js) s.QSTR(js, s.JB) = QSTRO(js, s.JB) = QSTRNX(js, s.JB) = 0.0f;
        }
    }
    for (int jw = 1; jw <= s.NWB; ++jw) {
        if (s.NO_WIND(jw)) s.WIND(jw) = WINDO(jw) = WINDNX(jw) = 0.0f;
        if (s.READ_RADIATION(jw) && s.NO_HEAT(jw)) s.SRON(jw) = SROO(jw) = SRONX(jw) = 0.0f;
    }
    if (any_no_inflow) {
        s.QTR.fill(0.0f);
        QTRO.fill(0.0f);
        QTRNX.fill(0.0f);
        s.QWD.fill(0.0f);
        QWDO.fill(0.0f);
        QWDNX.fill(0.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// Interpolation

void TIME_VARYING_DATA::INTERPOLATE_INPUTS() {
    const float JDAY = s.JDAY;
    const float PI = s.PI;
    const int KMX = s.KMX;

    for (s.JW = 1; s.JW <= s.NWB; ++s.JW) {
        const int jw = s.JW;
        if (s.METIC_ON(jw)) {
            const float r = ratio(NXTMET(jw), METD(jw), JDAY);
            s.TDEW(jw) = interp(r, TDEWNX(jw), TDEWO(jw));
            s.WIND(jw) = interp(r, WINDNX(jw), WINDO(jw));
            // The direction turns the short way round the circle; the result is not reduced.
            const float phio = PHIO(jw), phinx = PHINX(jw);
            if (std::fabs(phio - phinx) <= PI)
                s.PHI(jw) = interp(r, phinx, phio);
            else if (phinx < phio)
                s.PHI(jw) = (1.0f - r) * (phinx + 2.0f * PI) + r * phio;
            else
                s.PHI(jw) = (1.0f - r) * phinx + r * (phio + 2.0f * PI);
            s.TAIR(jw) = interp(r, TAIRNX(jw), TAIRO(jw));
            s.CLOUD(jw) = interp(r, CLOUDNX(jw), CLOUDO(jw));
            if (s.READ_RADIATION(jw)) s.SRON(jw) = interp(r, SRONX(jw), SROO(jw));
        }
        // Without an extinction file there are no records to interpolate between: EXH2O keeps
        // the control file's value whatever EXIC says.
        if (s.READ_EXTINCTION(jw) && s.EXIC_ON(jw)) {
            const float r = ratio(NXTEXT(jw), EXTD(jw), JDAY);
            s.EXH2O(jw) = interp(r, EXNX(jw), EXO(jw));
        }
    }

    if (s.NWD > 0) {
        const float r = ratio(NXTQWD, QWDD, JDAY);
        for (int j = 1; j <= s.NWD; ++j)
            if (s.WDIC_ON(j)) s.QWD(j) = interp(r, QWDNX(j), QWDO(j));
    }

    for (int jt = 1; jt <= s.NTR; ++jt) {
        if (!s.TRIC_ON(jt)) continue;
        s.QTR(jt) = interp(ratio(NXTQTR(jt), QTRD(jt), JDAY), QTRNX(jt), QTRO(jt));
        s.TTR(jt) = interp(ratio(NXTTTR(jt), TTRD(jt), JDAY), TTRNX(jt), TTRO(jt));
        if (CTR_ACTIVE(jt)) {
            const float r = ratio(NXTCTR(jt), CTRD(jt), JDAY);
            for (int j = 1; j <= s.NACTR(jt); ++j) {
                const int jc = s.TRCN(j, jt);
                s.CTR(jc, jt) = interp(r, CTRNX(jc, jt), CTRO(jc, jt));
            }
        }
    }

    for (s.JB = 1; s.JB <= s.NBR; ++s.JB) {
        const int jb = s.JB;
        if (s.UP_FLOW(jb) && !s.DAM_INFLOW(jb) && s.QINIC_ON(jb)) {
            s.QIN_FILE(jb) = interp(ratio(NXTQIN(jb), QIND(jb), JDAY), QINNX(jb), QINO(jb));
            s.TIN_FILE(jb) = interp(ratio(NXTTIN(jb), TIND(jb), JDAY), TINNX(jb), TINO(jb));
            if (CIN_ACTIVE(jb)) {
                const float r = ratio(NXTCIN(jb), CIND(jb), JDAY);
                for (int j = 1; j <= s.NACIN(jb); ++j) {
                    const int jc = s.INCN(j, jb);
                    s.CIN_FILE(jc, jb) = interp(r, CINNX(jc, jb), CINO(jc, jb));
                }
            }
        }
        if (s.DN_FLOW(jb) && s.NSTR(jb) > 0) {
            const float r = ratio(NXTQOT(jb), QOTD(jb), JDAY);
            for (int js = 1; js <= s.NSTR(jb); ++js)
                if (s.STRIC_ON(js, jb)) s.QSTR(js, jb) = interp(r, QSTRNX(js, jb), QSTRO(js, jb));
        }
        if (s.DIST_TRIB(jb) && s.DTRIC_ON(jb)) {
            s.QDTR(jb) = interp(ratio(NXTQDT(jb), QDTD(jb), JDAY), QDTNX(jb), QDTO(jb));
            s.TDTR(jb) = interp(ratio(NXTTDT(jb), TDTD(jb), JDAY), TDTNX(jb), TDTO(jb));
            if (CDT_ACTIVE(jb)) {
                const float r = ratio(NXTCDT(jb), CDTD(jb), JDAY);
                for (int j = 1; j <= s.NACDT(jb); ++j) {
                    const int jc = s.DTCN(j, jb);
                    s.CDTR(jc, jb) = interp(r, CDTNX(jc, jb), CDTO(jc, jb));
                }
            }
        }
        for (int side = 0; side < 2; ++side) {
            const bool up = side == 0;
            if (!(up ? s.UH_EXTERNAL(jb) : s.DH_EXTERNAL(jb)) || !s.HDIC_ON(jb)) continue;
            if (up)
                s.ELUH(jb) = interp(ratio(NXTEUH(jb), EUHD(jb), JDAY), ELUHNX(jb), ELUHO(jb));
            else
                s.ELDH(jb) = interp(ratio(NXTEDH(jb), EDHD(jb), JDAY), ELDHNX(jb), ELDHO(jb));
            rt::Array2<float>& tnx = up ? TUHNX : TDHNX;
            rt::Array2<float>& to = up ? TUHO : TDHO;
            rt::Array2<float>& t = up ? s.TUH : s.TDH;
            const float rt_ = up ? ratio(NXTTUH(jb), TUHD(jb), JDAY) : ratio(NXTTDH(jb), TDHD(jb), JDAY);
            for (int k = 2; k <= KMX - 1; ++k) t(k, jb) = interp(rt_, tnx(k, jb), to(k, jb));
            // Without records the concentration dates never move and the ratio is undefined;
            // the profiles keep the zeros of the set-up.
            if (s.CONSTITUENTS && NHEAD_RECORDS > 0) {
                rt::Array3<float>& cnx = up ? CUHNX : CDHNX;
                rt::Array3<float>& co = up ? CUHO : CDHO;
                rt::Array3<float>& c = up ? s.CUH : s.CDH;
                const float rc = up ? ratio(NXTCUH(jb), CUHD(jb), JDAY) : ratio(NXTCDH(jb), CDHD(jb), JDAY);
                for (int j = 1; j <= s.NAC; ++j) {
                    const int jc = s.CN(j);
                    for (int k = 2; k <= KMX - 1; ++k) c(k, jc, jb) = interp(rc, cnx(k, jc, jb), co(k, jc, jb));
                }
            }
        }
    }
}

}  // namespace y4
