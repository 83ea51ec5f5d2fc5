// The time-varying inputs: set-up (constructor), read-ahead (READ_INPUT_DATA) and interpolation
// (INTERPOLATE_INPUTS) of every input file of the run. The set-up makes one InputSeries for
// every file the run reads, telling where its records go, opens the files and primes them; the
// read-ahead and the interpolation then go through the series in a fixed order. The shade file
// (one line per segment, 29 values in columns 9-240) is read whole at set-up.
#include "model/boundary/time_varying_data.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "model/state/messages.hpp"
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
// The interpolation switch of a file whose values carry their own switches (withdrawals, outlet
// structures).
const bool ALWAYS = true;

const char* const TAGS[] = {"WSC", "MET", "EXT", "QWD", "QTR", "TTR", "CTR", "QIN",
                            "TIN", "CIN", "QOT", "QDT", "TDT", "CDT", "PRE", "TPR",
                            "CPR", "EUH", "TUH", "CUH", "EDH", "TDH", "CDH", "QGT"};

// The most values one record or shade line holds, and one more.
int record_buffer_size(const State& s) {
    return std::max({s.IMX, s.NWD, s.NST, s.NCT, s.KMX, s.NGT, 29, 6}) + 1;
}

// A constituent whose name, left-adjusted, is AGE has no record in the head-concentration files.
bool named_age(const rt::Keyword& name) {
    std::string_view v = name.view();
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    return v == "AGE";
}

// A series of one value a record: next slot next, in effect now, old copy old (null: a step
// function).
void one_value(InputSeries& x, float& now, float& next, float* old) {
    x.records = {{RecordSlot{&next}}};
    x.values = {SeriesValue{&now, &next, old}};
}

// A concentration series: one value for each constituent of the inflow's list cn(1..n), at that
// constituent's row jc of the next, in-effect and old arrays (no old array: a step function).
void concentrations(InputSeries& x, int n, const rt::Array2<int>& cn, int j2, rt::Array2<float>& now,
                    rt::Array2<float>& next, rt::Array2<float>* old) {
    x.records.assign(1, {});
    for (int j = 1; j <= n; ++j) {
        const int jc = cn(j, j2);
        x.records[0].push_back(RecordSlot{&next(jc, j2)});
        x.values.push_back(SeriesValue{&now(jc, j2), &next(jc, j2), old ? &(*old)(jc, j2) : nullptr});
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Series

InputSeries& TIME_VARYING_DATA::series(Kind kind, int index) {
    return series_[static_cast<int>(kind)].at(static_cast<std::size_t>(index - 1));
}

InputSeries& TIME_VARYING_DATA::make_series(Kind kind, int index, const rt::Name& file, int& unit,
                                            RecordLayout layout, float* date, float& next_date) {
    InputSeries& x = series(kind, index);
    x.tag = TAGS[static_cast<int>(kind)];
    x.file = file.trimmed();
    x.unit = &unit;
    x.layout = layout;
    x.date = date;
    x.next_date = &next_date;
    return x;
}

void TIME_VARYING_DATA::open_group(std::initializer_list<InputSeries*> group, int& unit) {
    for (InputSeries* x : group) x->open(reader_, unit++);
    for (InputSeries* x : group) x->skip_header(reader_);
    for (InputSeries* x : group) x->check_dates(reader_);
}

// A shade factor above 1, or a shading reduction factor of a segment shaded by its banks outside
// 0 to 1, would let more light through than reaches the water.
void TIME_VARYING_DATA::refuse_shade_beyond_light(int unit, int i) {
    auto refuse = [&](int column, const std::string& what) {
        throw rt::InputError(rt::Where{unit, s.units.name(unit), s.units.line(unit), column},
                             "SHD file: " + what + " for segment " + std::to_string(i));
    };
    const float shade = reader_.value(0);
    if (shade > 1.0f) refuse(9, "shade > 1.0");
    if (shade >= 0.0f) return;
    const char* const factors[] = {"LB1", "LB2", "RB1", "RB2"};
    for (int k = 0; k < 4; ++k) {
        const float f = reader_.value(5 + k);
        if (f < 0.0f || f > 1.0f)
            refuse(49 + 8 * k, std::string("Shading reduction factor ") + factors[k] + " < 0 or > 1");
    }
}

void TIME_VARYING_DATA::read_shade(int unit) {
    reader_.open(unit, s.SHDFN.trimmed(), "SHD");
    reader_.skip_header(unit, "SHD");
    for (s.I = 1; s.I <= s.IMX; ++s.I) {
        const int i = s.I;
        if (s.units.at_end(unit))
            throw rt::InputError(rt::Where{unit, s.units.name(unit), s.units.line(unit) + 1, 0},
                                 "SHD file ends before the line of segment " + std::to_string(i) +
                                     " (it needs one line for each of the " + std::to_string(s.IMX) +
                                     " segments)");
        reader_.read_segment_line(unit);
        refuse_shade_beyond_light(unit, i);
        s.SHADEI(i) = reader_.value(0);
        s.VEGTOPL(i) = reader_.value(1);
        s.VEGTOPR(i) = reader_.value(2);
        s.VEGDSTL(i) = reader_.value(3);
        s.VEGDSTR(i) = reader_.value(4);
        s.SRFL1(i) = reader_.value(5);
        s.SRFL2(i) = reader_.value(6);
        s.SRFR1(i) = reader_.value(7);
        s.SRFR2(i) = reader_.value(8);
        for (int d = 1; d <= 18; ++d) s.TOPO(i, d) = reader_.value(8 + d);
        s.SRFJD1(i) = reader_.value(27);
        s.SRFJD2(i) = reader_.value(28);
    }
    for (int i = 1; i <= s.IMX; ++i) s.SHADE(i) = s.SHADEI(i);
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

TIME_VARYING_DATA::TIME_VARYING_DATA(State& st) : s(st), reader_(st, record_buffer_size(st)) {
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

    for (int k = 0; k < static_cast<int>(Kind::COUNT); ++k) {
        const Kind kind = static_cast<Kind>(k);
        const int n = kind == Kind::WSC || kind == Kind::QWD || kind == Kind::QGT ? 1
                      : kind == Kind::MET || kind == Kind::EXT                    ? NWB
                      : kind == Kind::QTR || kind == Kind::TTR || kind == Kind::CTR ? NTR
                                                                                    : NBR;
        series_[k].resize(static_cast<std::size_t>(n));
    }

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
    using L = RecordLayout;
    using R = ReadStage;

    // Wind sheltering: a step function that never bounds the step.
    {
        InputSeries& wsc = make_series(Kind::WSC, 1, s.WSCFN, WSCUNIT, L::Wrapped, nullptr, NXTWSC);
        wsc.bounds_step = false;
        wsc.records.assign(1, {});
        for (int i = 1; i <= IMX; ++i) {
            wsc.records[0].push_back(RecordSlot{&WSCNX(i)});
            wsc.values.push_back(SeriesValue{&s.WSC(i), &WSCNX(i)});
        }
        open_group({&wsc}, unit);
        wsc.prime(reader_);
    }

    // Shade, read whole.
    read_shade(unit++);

    // Meteorology, light extinction and the wind at 2 m of every waterbody.
    for (s.JW = 1; s.JW <= NWB; ++s.JW) {
        const int jw = s.JW;
        InputSeries& met = make_series(Kind::MET, jw, s.METFN(jw), METUNIT(jw), L::SingleLine, &METD(jw), NXTMET(jw));
        met.interpolated = &s.METIC_ON(jw);
        met.records.assign(1, {});
        auto quantity = [&](float& now, float& next, float& old, float scale, bool direction) {
            met.records[0].push_back(RecordSlot{&next, scale});
            met.values.push_back(SeriesValue{&now, &next, &old, nullptr, direction});
        };
        quantity(s.TAIR(jw), TAIRNX(jw), TAIRO(jw), 1.0f, false);
        quantity(s.TDEW(jw), TDEWNX(jw), TDEWO(jw), 1.0f, false);
        quantity(s.WIND(jw), WINDNX(jw), WINDO(jw), 1.0f, false);
        quantity(s.PHI(jw), PHINX(jw), PHIO(jw), 1.0f, true);
        quantity(s.CLOUD(jw), CLOUDNX(jw), CLOUDO(jw), 1.0f, false);
        if (s.READ_RADIATION(jw)) quantity(s.SRON(jw), SRONX(jw), SROO(jw), SOLAR_FACTOR, false);
        open_group({&met}, unit);
        met.prime(reader_);

        if (s.READ_EXTINCTION(jw)) {
            InputSeries& ext = make_series(Kind::EXT, jw, s.EXTFN(jw), EXTUNIT(jw), L::SingleLine, &EXTD(jw), NXTEXT(jw));
            ext.bounds_step = false;
            ext.interpolated = &s.EXIC_ON(jw);
            one_value(ext, s.EXH2O(jw), EXNX(jw), &EXO(jw));
            open_group({&ext}, unit);
            ext.prime(reader_);
        }

        wind_at_2m(jw, LN_2M_SETUP);
    }

    // Withdrawals: one file, one ratio, a switch for each withdrawal.
    if (NWD > 0) {
        InputSeries& qwd = make_series(Kind::QWD, 1, s.QWDFN, QWDUNIT, L::Wrapped, &QWDD, NXTQWD);
        qwd.interpolated = &ALWAYS;
        qwd.records.assign(1, {});
        for (int j = 1; j <= NWD; ++j) {
            qwd.records[0].push_back(RecordSlot{&QWDNX(j)});
            qwd.values.push_back(SeriesValue{&s.QWD(j), &QWDNX(j), &QWDO(j), &s.WDIC_ON(j)});
        }
        open_group({&qwd}, unit);
        qwd.prime(reader_);
    }

    // Tributaries: open and read every first record, put them in effect, then the second records.
    if (s.TRIBUTARIES) {
        for (int jt = 1; jt <= NTR; ++jt) {
            InputSeries& qtr = make_series(Kind::QTR, jt, s.QTRFN(jt), QTRUNIT(jt), L::SingleLine, &QTRD(jt), NXTQTR(jt));
            InputSeries& ttr = make_series(Kind::TTR, jt, s.TTRFN(jt), TTRUNIT(jt), L::SingleLine, &TTRD(jt), NXTTTR(jt));
            one_value(qtr, s.QTR(jt), QTRNX(jt), &QTRO(jt));
            one_value(ttr, s.TTR(jt), TTRNX(jt), &TTRO(jt));
            qtr.interpolated = ttr.interpolated = &s.TRIC_ON(jt);
            open_group({&qtr, &ttr}, unit);
            qtr.read(reader_, R::First);
            ttr.read(reader_, R::First);
            if (CTR_ACTIVE(jt)) {
                InputSeries& ctr = make_series(Kind::CTR, jt, s.CTRFN(jt), CTRUNIT(jt), L::SingleLine, &CTRD(jt), NXTCTR(jt));
                concentrations(ctr, s.NACTR(jt), s.TRCN, jt, s.CTR, CTRNX, &CTRO);
                ctr.interpolated = &s.TRIC_ON(jt);
                open_group({&ctr}, unit);
                ctr.read(reader_, R::First);
            }
        }
        for (int jt = 1; jt <= NTR; ++jt) {
            s.QTR(jt) = QTRO(jt) = QTRNX(jt);
            s.TTR(jt) = TTRO(jt) = TTRNX(jt);
            for (int jc = 1; jc <= NCT; ++jc) s.CTR(jc, jt) = CTRO(jc, jt) = CTRNX(jc, jt);
        }
        for (int jt = 1; jt <= NTR; ++jt)
            for (Kind k : {Kind::QTR, Kind::TTR, Kind::CTR})
                if (series(k, jt).opened()) series(k, jt).read(reader_, R::Second);
    }

    // Branch kinds, waterbody by waterbody. The first record of a branch's flow, temperature
    // and concentration files is put in effect over every row (every constituent, structure
    // and layer), the rows no record gives at their zero.
    for (s.JW = 1; s.JW <= NWB; ++s.JW) {
        const int jw = s.JW;
        for (s.JB = s.BS(jw); s.JB <= s.BE(jw); ++s.JB) {
            const int jb = s.JB;
            // Reads the first or second records of the group of files of a branch.
            auto read_group = [&](const std::array<Kind, 3>& kinds, ReadStage stage) {
                for (Kind k : kinds)
                    if (series(k, jb).opened()) series(k, jb).read(reader_, stage);
            };

            // Inflow: flow, temperature, concentrations.
            if (s.UP_FLOW(jb)) {
                if (!s.DAM_INFLOW(jb)) {
                    InputSeries& qin = make_series(Kind::QIN, jb, s.QINFN(jb), QINUNIT(jb), L::SingleLine, &QIND(jb), NXTQIN(jb));
                    InputSeries& tin = make_series(Kind::TIN, jb, s.TINFN(jb), TINUNIT(jb), L::SingleLine, &TIND(jb), NXTTIN(jb));
                    one_value(qin, s.QIN_FILE(jb), QINNX(jb), &QINO(jb));
                    one_value(tin, s.TIN_FILE(jb), TINNX(jb), &TINO(jb));
                    qin.interpolated = tin.interpolated = &s.QINIC_ON(jb);
                    open_group({&qin, &tin}, unit);
                    if (CIN_ACTIVE(jb)) {
                        InputSeries& cin = make_series(Kind::CIN, jb, s.CINFN(jb), CINUNIT(jb), L::SingleLine, &CIND(jb), NXTCIN(jb));
                        concentrations(cin, s.NACIN(jb), s.INCN, jb, s.CIN_FILE, CINNX, &CINO);
                        cin.interpolated = &s.QINIC_ON(jb);
                        open_group({&cin}, unit);
                    }
                    read_group({Kind::QIN, Kind::TIN, Kind::CIN}, R::First);
                }
                s.QIN(jb) = s.QIN_FILE(jb) = QINO(jb) = QINNX(jb);
                s.TIN(jb) = s.TIN_FILE(jb) = TINO(jb) = TINNX(jb);
                for (int jc = 1; jc <= NCT; ++jc) s.CIN(jc, jb) = s.CIN_FILE(jc, jb) = CINO(jc, jb) = CINNX(jc, jb);
                read_group({Kind::QIN, Kind::TIN, Kind::CIN}, R::Second);
            }

            // Outflows of the outlet structures: one ratio, a switch for each structure.
            if (s.DN_FLOW(jb) && s.NSTR(jb) > 0) {
                InputSeries& qot = make_series(Kind::QOT, jb, s.QOTFN(jb), QOTUNIT(jb), L::Wrapped, &QOTD(jb), NXTQOT(jb));
                qot.interpolated = &ALWAYS;
                qot.records.assign(1, {});
                for (int js = 1; js <= s.NSTR(jb); ++js) {
                    qot.records[0].push_back(RecordSlot{&QSTRNX(js, jb)});
                    qot.values.push_back(SeriesValue{&s.QSTR(js, jb), &QSTRNX(js, jb), &QSTRO(js, jb), &s.STRIC_ON(js, jb)});
                }
                open_group({&qot}, unit);
                qot.read(reader_, R::First);
                for (int js = 1; js <= NST; ++js) s.QSTR(js, jb) = QSTRO(js, jb) = QSTRNX(js, jb);
                qot.read(reader_, R::Second);
            }

            // Precipitation: step functions.
            if (s.PRECIPITATION(jw)) {
                InputSeries& pre = make_series(Kind::PRE, jb, s.PREFN(jb), PREUNIT(jb), L::SingleLine, &PRED(jb), NXTPRE(jb));
                InputSeries& tpr = make_series(Kind::TPR, jb, s.TPRFN(jb), TPRUNIT(jb), L::SingleLine, &TPRD(jb), NXTTPR(jb));
                one_value(pre, s.PR(jb), PRNX(jb), nullptr);
                one_value(tpr, s.TPR(jb), TPRNX(jb), nullptr);
                open_group({&pre, &tpr}, unit);
                if (CPR_ACTIVE(jb)) {
                    InputSeries& cpr = make_series(Kind::CPR, jb, s.CPRFN(jb), CPRUNIT(jb), L::SingleLine, &CPRD(jb), NXTCPR(jb));
                    concentrations(cpr, s.NACPR(jb), s.PRCN, jb, s.CPR, CPRNX, nullptr);
                    open_group({&cpr}, unit);
                }
                read_group({Kind::PRE, Kind::TPR, Kind::CPR}, R::First);
                s.PR(jb) = PRNX(jb);
                s.TPR(jb) = TPRNX(jb);
                for (int jc = 1; jc <= NCT; ++jc) s.CPR(jc, jb) = CPRNX(jc, jb);
                read_group({Kind::PRE, Kind::TPR, Kind::CPR}, R::Second);
            }

            // Distributed tributary.
            if (s.DIST_TRIB(jb)) {
                InputSeries& qdt = make_series(Kind::QDT, jb, s.QDTFN(jb), QDTUNIT(jb), L::SingleLine, &QDTD(jb), NXTQDT(jb));
                InputSeries& tdt = make_series(Kind::TDT, jb, s.TDTFN(jb), TDTUNIT(jb), L::SingleLine, &TDTD(jb), NXTTDT(jb));
                one_value(qdt, s.QDTR(jb), QDTNX(jb), &QDTO(jb));
                one_value(tdt, s.TDTR(jb), TDTNX(jb), &TDTO(jb));
                qdt.interpolated = tdt.interpolated = &s.DTRIC_ON(jb);
                open_group({&qdt, &tdt}, unit);
                if (CDT_ACTIVE(jb)) {
                    InputSeries& cdt = make_series(Kind::CDT, jb, s.CDTFN(jb), CDTUNIT(jb), L::SingleLine, &CDTD(jb), NXTCDT(jb));
                    concentrations(cdt, s.NACDT(jb), s.DTCN, jb, s.CDTR, CDTNX, &CDTO);
                    cdt.interpolated = &s.DTRIC_ON(jb);
                    open_group({&cdt}, unit);
                }
                read_group({Kind::QDT, Kind::TDT, Kind::CDT}, R::First);
                s.QDTR(jb) = QDTO(jb) = QDTNX(jb);
                s.TDTR(jb) = TDTO(jb) = TDTNX(jb);
                for (int jc = 1; jc <= NCT; ++jc) s.CDTR(jc, jb) = CDTO(jc, jb) = CDTNX(jc, jb);
                read_group({Kind::QDT, Kind::TDT, Kind::CDT}, R::Second);
            }

            // Upstream and downstream heads: elevation, temperature profile, concentration
            // profiles. A record gives the layers 2..KB of the boundary segment; the values in
            // effect and their interpolation cover the layers 2..KMX-1.
            for (int side = 0; side < 2; ++side) {
                const bool up = side == 0;
                if (!(up ? s.UH_EXTERNAL(jb) : s.DH_EXTERNAL(jb))) continue;
                const int kb = s.KB(up ? s.US(jb) : s.DS(jb));
                rt::Array2<float>& tnx = up ? TUHNX : TDHNX;
                rt::Array2<float>& to = up ? TUHO : TDHO;
                rt::Array2<float>& t = up ? s.TUH : s.TDH;
                rt::Array3<float>& cnx = up ? CUHNX : CDHNX;
                rt::Array3<float>& co = up ? CUHO : CDHO;
                rt::Array3<float>& c = up ? s.CUH : s.CDH;

                InputSeries& e = up ? make_series(Kind::EUH, jb, s.EUHFN(jb), EUHUNIT(jb), L::SingleLine, &EUHD(jb), NXTEUH(jb))
                                    : make_series(Kind::EDH, jb, s.EDHFN(jb), EDHUNIT(jb), L::SingleLine, &EDHD(jb), NXTEDH(jb));
                one_value(e, up ? s.ELUH(jb) : s.ELDH(jb), up ? ELUHNX(jb) : ELDHNX(jb), up ? &ELUHO(jb) : &ELDHO(jb));
                e.interpolated = &s.HDIC_ON(jb);

                InputSeries& tp = up ? make_series(Kind::TUH, jb, s.TUHFN(jb), TUHUNIT(jb), L::Wrapped, &TUHD(jb), NXTTUH(jb))
                                     : make_series(Kind::TDH, jb, s.TDHFN(jb), TDHUNIT(jb), L::Wrapped, &TDHD(jb), NXTTDH(jb));
                tp.interpolated = &s.HDIC_ON(jb);
                tp.records.assign(1, {});
                for (int k = 2; k <= kb; ++k) tp.records[0].push_back(RecordSlot{&tnx(k, jb)});
                for (int k = 2; k <= KMX - 1; ++k) tp.values.push_back(SeriesValue{&t(k, jb), &tnx(k, jb), &to(k, jb)});
                open_group({&e, &tp}, unit);

                if (s.CONSTITUENTS) {
                    InputSeries& cp = up ? make_series(Kind::CUH, jb, s.CUHFN(jb), CUHUNIT(jb), L::Wrapped, &CUHD(jb), NXTCUH(jb))
                                         : make_series(Kind::CDH, jb, s.CDHFN(jb), CDHUNIT(jb), L::Wrapped, &CDHD(jb), NXTCDH(jb));
                    cp.interpolated = &s.HDIC_ON(jb);
                    // One record for each active constituent not named AGE; the values in
                    // effect for every active constituent.
                    for (int j = 1; j <= s.NAC; ++j) {
                        const int jc = s.CN(j);
                        if (head_record_[jc]) {
                            cp.records.emplace_back();
                            for (int k = 2; k <= kb; ++k) cp.records.back().push_back(RecordSlot{&cnx(k, jc, jb)});
                        }
                        for (int k = 2; k <= KMX - 1; ++k)
                            cp.values.push_back(SeriesValue{&c(k, jc, jb), &cnx(k, jc, jb), &co(k, jc, jb)});
                    }
                    open_group({&cp}, unit);
                }
                const std::array<Kind, 3> kinds = up ? std::array<Kind, 3>{Kind::EUH, Kind::TUH, Kind::CUH}
                                                     : std::array<Kind, 3>{Kind::EDH, Kind::TDH, Kind::CDH};
                read_group(kinds, R::First);
                (up ? s.ELUH(jb) : s.ELDH(jb)) = (up ? ELUHO(jb) : ELDHO(jb)) = up ? ELUHNX(jb) : ELDHNX(jb);
                for (int k = 1; k <= KMX; ++k) t(k, jb) = to(k, jb) = tnx(k, jb);
                for (int jc = 1; jc <= NCT; ++jc)
                    for (int k = 1; k <= KMX; ++k) c(k, jc, jb) = co(k, jc, jb) = cnx(k, jc, jb);
                read_group(kinds, R::Second);
            }
        }
    }

    // Gates: the first record is the next record, and already acts on the gates.
    if (s.GATE_TIME_SERIES) {
        InputSeries& qgt = make_series(Kind::QGT, 1, s.QGTFN, QGTUNIT, L::SingleLine, nullptr, NXTQGT);
        qgt.records.assign(1, {});
        for (int jg = 1; jg <= NGT; ++jg) qgt.records[0].push_back(RecordSlot{&QGTNX(jg)});
        qgt.on_effect = [this] { apply_gates(); };
        open_group({&qgt}, unit);
        qgt.read(reader_, R::First);
        apply_gates();
    }

    for (int i = 1; i <= IMX; ++i) s.DYNAMIC_SHADE(i) = s.SHADEI(i) < 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Read-ahead

void TIME_VARYING_DATA::READ_INPUT_DATA(float& NXTIN) {
    const float JDAY = s.JDAY;
    NXTIN = 1.0E10f;
    auto advance = [&](Kind kind, int index) {
        InputSeries& x = series(kind, index);
        if (x.opened()) x.advance(reader_, JDAY, NXTIN);
    };

    advance(Kind::WSC, 1);
    for (s.JW = 1; s.JW <= s.NWB; ++s.JW) {
        const int jw = s.JW;
        advance(Kind::MET, jw);
        wind_at_2m(jw, LN_2M);
        advance(Kind::EXT, jw);
    }
    advance(Kind::QWD, 1);
    for (int jt = 1; jt <= s.NTR; ++jt)
        for (Kind k : {Kind::QTR, Kind::TTR, Kind::CTR}) advance(k, jt);
    for (s.JW = 1; s.JW <= s.NWB; ++s.JW)
        for (s.JB = s.BS(s.JW); s.JB <= s.BE(s.JW); ++s.JB)
            for (int k = static_cast<int>(Kind::QIN); k <= static_cast<int>(Kind::CDH); ++k)
                advance(static_cast<Kind>(k), s.JB);
    advance(Kind::QGT, 1);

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
    auto interpolate = [&](Kind kind, int index) {
        const InputSeries& x = series(kind, index);
        if (x.opened()) x.interpolate(JDAY);
    };

    for (s.JW = 1; s.JW <= s.NWB; ++s.JW) {
        interpolate(Kind::MET, s.JW);
        // Without an extinction file there are no records to interpolate between: EXH2O keeps
        // the control file's value whatever EXIC says.
        interpolate(Kind::EXT, s.JW);
    }
    interpolate(Kind::QWD, 1);
    for (int jt = 1; jt <= s.NTR; ++jt)
        for (Kind k : {Kind::QTR, Kind::TTR, Kind::CTR}) interpolate(k, jt);
    // Precipitation is a step function (no switch); the heads' profiles cover the layers
    // 2..KMX-1. Without head-concentration records the dates never move and the profiles keep
    // the zeros of the set-up.
    for (s.JB = 1; s.JB <= s.NBR; ++s.JB)
        for (int k = static_cast<int>(Kind::QIN); k <= static_cast<int>(Kind::CDH); ++k)
            interpolate(static_cast<Kind>(k), s.JB);
}

}  // namespace y4
