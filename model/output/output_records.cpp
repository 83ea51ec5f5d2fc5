// The per-waterbody records of the profile, spreadsheet, vector-plot, contour-plot and
// kinetic-flux files, written for waterbody JW by the step's output sequence when the kind is due
// (the schedule has already been advanced). The flux record also turns the waterbody's flux sums
// into daily averages and clears them afterwards.
#include "model/output/output_records.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "model/state/state.hpp"
#include "runtime/format/format.hpp"

namespace y4 {
namespace {

using Items = std::vector<rt::OutItem>;

// ---- profile ----
const rt::Format& profile_date_format() {
    // The object is built on the first call and returned by reference afterwards, so the format
    // text is parsed once per run. The same holds for each format function below.
    static const rt::Format f("(F8.3,1X,A3,I3,A,2I4,F8.4,I8)");
    return f;
}
const rt::Format& profile_block_format() {
    // Once the items outrun the format, only the inner group repeats, so the name and count stand
    // on the first record alone. Twenty layers give that record and then value records of 8, 8 and
    // 4.
    static const rt::Format f("(A8,I4/(8F10.2))");
    return f;
}

// ---- spreadsheet ----
const rt::Format& spreadsheet_line_format() {
    // The A without a width takes the length of its text. Each spreadsheet segment uses one F10.3
    // and A pair, an elevation and a ready-made ten-character cell.
    static const rt::Format f("(A38,2F10.3,1000(F10.3,A))");
    return f;
}
const rt::Format& cell_format() {
    static const rt::Format f("(F10.2)");
    return f;
}
// Ten characters, the width of an F10.2 value, so that columns stay aligned where a segment has no
// such layer.
const char* const SPREADSHEET_MISSING = "     m    ";
const char* const SPREADSHEET_TEMPERATURE = "Temperature       ";

// ---- contour plot ----
const rt::Format& contour_date_format() {
    static const rt::Format f("(F12.4,5X,A9,5X,I2,5X,I4)");
    return f;
}
const rt::Format& contour_integers_format() {
    static const rt::Format f("(9(I8,2X))");
    return f;
}
const rt::Format& contour_reals_format() {
    static const rt::Format f("(9(E13.6,2X))");
    return f;
}
const rt::Format& contour_named_reals_format() {
    static const rt::Format f("(A38/(9(E13.6,2X)))");
    return f;
}
const rt::Format& contour_named_values_format() {
    static const rt::Format f("(A38/(9(F10.2,2X)))");
    return f;
}

// ---- kinetic flux, text form ----
const rt::Format& flux_title_format() {
    // The leading slash leaves an empty record, then the inner group repeats to put each title on
    // a record of its own.
    static const rt::Format f("(/(A72))");
    return f;
}
const rt::Format& flux_date_format() {
    // The group 3(A,I0) takes month and day of month, comma and year, and the Julian Date label
    // with its whole day. The remaining A, F0.2, A take " days ", the hours and the flux name.
    static const rt::Format f("(/3(A,I0),A,F0.2,A/)");
    return f;
}
const rt::Format& flux_segments_format() {
    // The 3X matches the width of the 1X,I2 layer number in the rows below, so each ten-wide
    // segment number stands over its ten-character cells.
    static const rt::Format f("(3X,2000I10)");
    return f;
}
const rt::Format& flux_layer_format() {
    static const rt::Format f("(1X,I2,200A)");
    return f;
}

// The text without its leading blanks, padded on the right to the same length.
template <std::size_t N>
rt::Text<N> left_adjusted(const rt::Text<N>& t) {
    // For an all-blank text k ends at N, and substr accepts a start equal to the length, giving an
    // empty view and hence a blank result.
    std::size_t k = 0;
    while (k < N && t[k] == ' ') ++k;
    return rt::Text<N>(t.view().substr(k));
}

// One value written "(F10.2)" into a ten-character cell.
rt::Text<10> cell(float v) {
    // One value under a one-field format makes a single record, so front() is the whole cell.
    return rt::Text<10>(cell_format().write({v}).front());
}

// ---- profile ----

// One "(A8,I4/(8F10.2))" statement: the name, the number of layers KTWB..KB(I) and the values.
template <class Value>
void profile_block(State& s, int unit, const rt::Keyword& name, int i, Value value) {
    // The waterbody comes from s.JW and not from an argument, so JW must already be the one that
    // owns segment i.
    const int kt = s.KTWB(s.JW);
    // The count precedes the values so that a reader knows how many follow. With KTWB 3 and KB(i)
    // 12 it is 10, and the values fill records of 8 and 2.
    Items items{name, s.KB(i) - kt + 1};
    for (int k = kt; k <= s.KB(i); ++k) items.emplace_back(value(k, i));
    s.units.write(unit, profile_block_format(), items);
}

// ---- spreadsheet ----

// The lines KTWB..KBMAX of one variable, with the cells of SPRCONV as they are filled.
template <std::size_t N>
void spreadsheet_lines(State& s, int unit, const rt::Text<N>& label) {
    // The depth column is taken at the last segment of the waterbody's first branch. The segment
    // pairs carry their own elevations, since depths differ between segments.
    const int jw = s.JW, kt = s.KTWB(jw), ds = s.DS(s.BS(jw));
    const int n = s.NISPR(jw);
    Items items;
    items.reserve(3 + 2 * static_cast<std::size_t>(n));
    // Lines run to the deepest spreadsheet segment. In a shallower one the cells below KB(i) still
    // hold the missing mark, because spreadsheet_cells stops at KB(i).
    for (int k = kt; k <= s.KBMAX(jw); ++k) {
        items.clear();
        items.emplace_back(label);
        items.emplace_back(s.JDAY);
        // Depth is written as a negative number, so it increases upwards like the elevations
        // beside it.
        items.emplace_back(-s.DEPTHM(k, ds));
        for (int j = 1; j <= n; ++j) {
            const int i = s.ISPR(j, jw);
            items.emplace_back(s.ELWS(i) - s.DEPTHM(k, i));
            items.emplace_back(s.SPRCONV(k, j));
        }
        s.units.write(unit, spreadsheet_line_format(), items);
    }
}

// Fills the cells of every spreadsheet segment over its layers KTWB..KB(I).
template <class Value>
void spreadsheet_cells(State& s, Value value) {
    // SPRCONV is indexed by the position j in the segment list, not by the segment number i. It is
    // shared by all variables, so the lines of one must be written before the cells of the next
    // are filled.
    const int jw = s.JW, kt = s.KTWB(jw);
    for (int j = 1; j <= s.NISPR(jw); ++j) {
        const int i = s.ISPR(j, jw);
        for (int k = kt; k <= s.KB(i); ++k) s.SPRCONV(k, j) = cell(value(k, i));
    }
}

// ---- contour plot ----

// One "(A38/(9(...)))" statement: the name alone on a record, then the values nine to a record.
template <std::size_t N, class Value>
void contour_column(rt::Units& units, int unit, const rt::Format& format, const rt::Text<N>& name,
                    int k0, int k1, int i, Value value) {
    // If k1 is below k0 the loop adds nothing and the statement holds the name alone. Twelve
    // layers give the name record, then records of nine and three values.
    Items items{name};
    for (int k = k0; k <= k1; ++k) items.emplace_back(value(k, i));
    units.write(unit, format, items);
}

}  // namespace

void write_profile_record(State& s) {
    const int jw = s.JW, unit = s.PRFUNIT(jw);
    // The number is raised before the heading is written, so the heading carries the number of
    // this record and not of the one before.
    s.PRFREC(jw) += 1;

    // Leading blanks are removed first; otherwise the three characters cut for the A3 field could
    // include blanks instead of the month's first letters.
    const rt::Text<9> month = left_adjusted(s.MONTH);
    const std::string month3(month.view().substr(0, 3));
    s.units.write(unit, profile_date_format(),
                  {s.JDAY, month3, s.GDAY, ", ", s.YEAR, s.KTWB(jw),
                   static_cast<float>(s.Z(s.DS(s.BS(jw)))), s.PRFREC(jw)});

    const int n = s.NIPRF(jw);
    // Blocks are ordered by variable, then by segment: every profile segment's temperature comes
    // before the first constituent.
    for (int j = 1; j <= n; ++j)
        profile_block(s, unit, "TEMP    ", s.IPRF(j, jw), [&](int k, int i) { return s.T1(k, i); });

    for (int a = 1; a <= s.NAC; ++a) {
        const int jc = s.CN(a);
        // CN lists the active constituents of the run, while CPRWBC_ON decides for each waterbody
        // whether one is printed.
        if (!s.CPRWBC_ON(jc, jw)) continue;
        const rt::Keyword name = left_adjusted(s.CNAME(jc));
        for (int j = 1; j <= n; ++j)
            profile_block(s, unit, name, s.IPRF(j, jw),
                          [&](int k, int i) { return s.CONC_KIN(k, i, jc) * s.CMULT(jc); });
    }

    // Derived constituents are left out when constituents are off. The temperature blocks have
    // been written by then, so the record is still complete for such a run.
    if (!s.CONSTITUENTS) return;
    for (int a = 1; a <= s.NACD(jw); ++a) {
        const int jd = s.CDN(a, jw);
        const rt::Keyword name = left_adjusted(s.CDNAME(jd));
        for (int j = 1; j <= n; ++j)
            profile_block(s, unit, name, s.IPRF(j, jw),
                          [&](int k, int i) { return s.CDER(k, i, jd) * s.CDMULT(jd); });
    }
}

void write_spreadsheet_record(State& s) {
    const int jw = s.JW, unit = s.SPRUNIT(jw);
    // One fill serves the whole record. Each variable overwrites the same layers KTWB..KB(I), so
    // the cells below keep the missing mark and no value of an earlier variable shows through.
    s.SPRCONV.fill(rt::Text<10>(SPREADSHEET_MISSING));

    // KBMAX must be settled before any lines are written, as it ends their layer loop. It is only
    // raised here: a larger value already held stays and adds lines of missing marks.
    for (int j = 1; j <= s.NISPR(jw); ++j) s.KBMAX(jw) = std::max(s.KBMAX(jw), s.KB(s.ISPR(j, jw)));
    spreadsheet_cells(s, [&](int k, int i) { return s.T1(k, i); });
    spreadsheet_lines(s, unit, rt::Text<18>(SPREADSHEET_TEMPERATURE));

    for (int a = 1; a <= s.NAC; ++a) {
        const int jc = s.CN(a);
        if (!s.CPRWBC_ON(jc, jw)) continue;
        // CMULT is applied only to the value being written; the stored concentration is unchanged.
        spreadsheet_cells(s, [&](int k, int i) { return s.CONC_KIN(k, i, jc) * s.CMULT(jc); });
        spreadsheet_lines(s, unit, s.CNAMEL(jc));
    }

    if (!s.CONSTITUENTS) return;
    for (int a = 1; a <= s.NACD(jw); ++a) {
        const int jd = s.CDN(a, jw);
        if (!s.CDWBC_ON(jd, jw)) continue;
        spreadsheet_cells(s, [&](int k, int i) { return s.CDER(k, i, jd) * s.CDMULT(jd); });
        spreadsheet_lines(s, unit, s.CDNAMEL(jd));
    }
}

void write_vector_plot_record(const State& s, rt::Units& units) {
    const int jw = s.JW, unit = s.VPLUNIT(jw);
    const int bs = s.BS(jw), be = s.BE(jw), kt = s.KTWB(jw);
    // The range runs from the first segment of the first branch to the last segment of the last
    // one, so it also takes in segments lying between branches.
    const int i0 = s.US(bs), i1 = s.DS(be);

    // Month, day text and comma are joined into one string so that they form a single item of the
    // list-directed record.
    const std::string date = s.MONTH.str() + s.GDAY_TEXT.str() + ",";
    Items items{s.JDAY, date, s.YEAR, kt};
    for (int jb = bs; jb <= be; ++jb) items.emplace_back(s.US(jb));
    units.write_list(unit, items);

    items.clear();
    // The cast makes the multiplication run in double precision. The factor comes from the first
    // branch for the whole range i0..i1.
    for (int i = i0; i <= i1; ++i) items.emplace_back(static_cast<double>(s.COSA(bs)) * s.Z(i));
    units.write_list(unit, items);

    // Elevations, horizontal and vertical velocities, each over layers KT..KMX of every segment.
    auto layers = [&](const auto& a) {
        // The lambda reuses the outer item list, so it has to be emptied before each array. Layers
        // vary fastest within a segment.
        items.clear();
        for (int i = i0; i <= i1; ++i)
            for (int k = kt; k <= s.KMX; ++k) items.emplace_back(a(k, i));
        units.write_list(unit, items);
    };
    // These records carry no names, so a reader can tell the three arrays apart only by their
    // order, which must not change.
    layers(s.EL);
    layers(s.U);
    layers(s.W);
}

void write_contour_plot_record(const State& s, rt::Units& units) {
    const int jw = s.JW, unit = s.CPLUNIT(jw), kt = s.KTWB(jw);
    const auto& reals = contour_reals_format();
    const auto& named_reals = contour_named_reals_format();
    const auto& named_values = contour_named_values_format();

    units.write(unit, contour_date_format(), {s.JDAY, s.MONTH, s.GDAY, s.YEAR});
    // The top layer is written early because the columns below start from it and do not repeat it.
    units.write(unit, contour_integers_format(), {kt});

    Items items;
    for (int jt = 1; jt <= s.NTR; ++jt) items.emplace_back(s.QTR(jt));
    units.write(unit, reals, items);
    items.clear();
    for (int jt = 1; jt <= s.NTR; ++jt) items.emplace_back(s.TTR(jt));
    units.write(unit, reals, items);

    for (int jt = 1; jt <= s.NTR; ++jt)
        for (int a = 1; a <= s.NACTR(jt); ++a) {
            // Each selected concentration goes on a record of its own, ordered by tributary and
            // then by that tributary's list TRCN. The values are unnamed, so a reader needs the
            // same lists and switches to place them.
            const int jc = s.TRCN(a, jt);
            if (s.CPRWBC_ON(jc, jw)) units.write(unit, reals, {s.CTR(jc, jt)});
        }

    for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb) {
        const int cus = s.CUS(jb), ds = s.DS(jb);
        // The branch's first segment is written ahead of its data. With CUS 4 and DS 9, six
        // columns follow for each variable.
        units.write(unit, contour_integers_format(), {cus});
        units.write(unit, reals, {s.QIN(jb), s.QSUM(jb)});

        // assign drops the previous items and puts the name first, where the A38 of the format
        // expects it. The values then follow nine to a record.
        items.assign({rt::OutItem("BHRKT1")});
        for (int i = cus; i <= ds; ++i) items.emplace_back(s.BHRKT1(i));
        units.write(unit, named_reals, items);

        // These columns start at kt + 1, one layer below the others, so each holds one value fewer
        // than the U column of the same segment.
        const rt::Text<3> bhr("BHR");
        for (int i = cus; i <= ds; ++i)
            contour_column(units, unit, named_reals, bhr, kt + 1, s.KB(i), i, [&](int k, int ii) { return s.BHR(k, ii); });
        const rt::Text<1> u("U");
        for (int i = cus; i <= ds; ++i)
            contour_column(units, unit, named_reals, u, kt, s.KB(i), i, [&](int k, int ii) { return s.U(k, ii); });

        items.assign({rt::OutItem("QC")});
        for (int i = cus; i <= ds; ++i) items.emplace_back(s.QC(i));
        units.write(unit, named_reals, items);

        items.assign({rt::OutItem("Z")});
        for (int i = cus; i <= ds; ++i) items.emplace_back(s.Z(i));
        units.write(unit, named_reals, items);

        const rt::Text<11> temperature("Temperature");
        for (int i = cus; i <= ds; ++i)
            contour_column(units, unit, named_values, temperature, kt, s.KB(i), i,
                           [&](int k, int ii) { return s.T1(k, ii); });

        for (int a = 1; a <= s.NAC; ++a) {
            const int jc = s.CN(a);
            if (!s.CPRWBC_ON(jc, jw)) continue;
            for (int i = cus; i <= ds; ++i)
                contour_column(units, unit, named_values, s.CNAMEL(jc), kt, s.KB(i), i,
                               [&](int k, int ii) { return s.CONC_KIN(k, ii, jc) * s.CMULT(jc); });
        }

        const rt::Text<9> epiphyton("Epiphyton");
        for (int je = 1; je <= s.NEP; ++je) {
            // This switch is indexed by waterbody first, the reverse of CPRWBC_ON(jc, jw).
            if (!s.EPIPRC_ON(jw, je)) continue;
            for (int i = cus; i <= ds; ++i)
                contour_column(units, unit, named_values, epiphyton, kt, s.KB(i), i,
                               [&](int k, int ii) { return s.EPIBIO(k, ii, je); });
        }
    }

    // The derived constituents follow the branch blocks, one statement per segment of each
    // branch like every other variable of the record.
    if (!s.CONSTITUENTS) return;
    for (int a = 1; a <= s.NACD(jw); ++a) {
        const int jd = s.CDN(a, jw);
        if (!s.CDWBC_ON(jd, jw)) continue;
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
            for (int i = s.CUS(jb); i <= s.DS(jb); ++i)
                contour_column(units, unit, named_values, s.CDNAMEL(jd), kt, s.KB(i), i,
                               [&](int k, int ii) { return s.CDER(k, ii, jd) * s.CDMULT(jd); });
    }
}

void write_flux_record(State& s) {
    const int jw = s.JW, unit = s.FLXUNIT(jw), kt = s.KTWB(jw);
    const int nsnp = s.NISNP(jw);
    // Cells below a segment's KB(i) stay blank for every flux, since each one refills the same
    // layers of CONV.
    s.CONV.fill(rt::Text<10>());

    for (int j = 1; j <= s.NAF(jw); ++j) {
        const int f = s.KFCN(j, jw);

        // Sums over ELTMF seconds become daily rates. Without an accumulation interval the sums
        // are left as they are (zero) instead of being divided by zero.
        if (s.ELTMF(jw) != 0.0f)
            for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
                for (int i = s.CUS(jb); i <= s.DS(jb); ++i)
                    for (int k = kt; k <= s.KB(i); ++k)
                        s.KF_SUM(k, i, f) = s.KF_SUM(k, i, f) / s.ELTMF(jw) * 86400.0f;

        // In binary form the loop only does the averaging; the array is written once, after all
        // the fluxes have been converted.
        if (!s.FLXASCII(jw)) continue;

        for (int n = 1; n <= nsnp; ++n) {
            const int i = s.ISNP(n, jw);
            // The printed value is a thousandth of the daily rate. A sum of 500 over 43200 seconds
            // becomes 1000 per day and appears as 1.00.
            for (int k = kt; k <= s.KB(i); ++k) s.CONV(k, n) = cell(s.KF_SUM(k, i, f) / 1000.0f);
        }
        // FLXLINES and FLXNEWPAGE live in the state and carry over between fluxes and calls, so a
        // title page begins only when the running line count asks for it.
        if (s.FLXNEWPAGE) {
            Items title;
            for (int t = 1; t <= 11; ++t) title.emplace_back(s.TITLE(t));
            s.units.write(unit, flux_title_format(), title);
            s.FLXLINES = s.KMX - kt + 14;
            s.FLXNEWPAGE = false;
        }
        s.FLXLINES += s.KMX - kt + 6;
        // The test decides about the next block, not this one. With KMX 22 and kt 2 a new page
        // starts at 34 and the first block makes 60; the second makes 86, so the third gets a new
        // title.
        s.FLXNEWPAGE = s.FLXLINES > 72;

        const std::string month = s.MONTH.str() + " ";
        const std::string name = std::string(" hours           ") + s.FLUXNAME(f).str();
        // The cast cuts off the fraction, which then becomes hours: JDAY 64.75 gives day 64 and
        // 18.00 hours.
        const int day = static_cast<int>(s.JDAY);
        const float hours = (s.JDAY - static_cast<float>(day)) * 24.0f;
        s.units.write(unit, flux_date_format(),
                      {month, s.GDAY, ", ", s.YEAR, "   Julian Date = ", day, " days ", hours, name});

        Items items;
        for (int n = 1; n <= nsnp; ++n) items.emplace_back(s.ISNP(n, jw));
        s.units.write(unit, flux_segments_format(), items);
        // Rows run to KBMAXSNP, the same for all columns, so shallower segments show blank cells
        // at the bottom.
        for (int k = kt; k <= s.KBMAXSNP(jw); ++k) {
            items.assign({rt::OutItem(k)});
            for (int n = 1; n <= nsnp; ++n) items.emplace_back(s.CONV(k, n));
            s.units.write(unit, flux_layer_format(), items);
        }
    }

    if (!s.FLXASCII(jw)) {
        // JDAY and the whole KF_SUM array, layer fastest, then segment, then flux.
        std::vector<std::byte> record(sizeof(float) * (1 + s.KF_SUM.size()));
        // The bytes are copied in memory order, without conversion. The record length depends only
        // on the size of KF_SUM, so it is the same whichever waterbody is due.
        std::memcpy(record.data(), &s.JDAY, sizeof(float));
        std::memcpy(record.data() + sizeof(float), s.KF_SUM.data(), sizeof(float) * s.KF_SUM.size());
        s.units.write_record(unit, record);
    }

    // The interval and the sums must be cleared together and only after writing, or the next
    // average would divide by the wrong time.
    s.ELTMF(jw) = 0.0f;
    // The cleared range is wider than the averaged one: one more segment at each end and all
    // layers 1..KMX. A segment or layer that joins the active range later thus starts from zero.
    const int i0 = s.US(s.BS(jw)) - 1, i1 = s.DS(s.BE(jw)) + 1;
    for (int j = 1; j <= s.NAF(jw); ++j) {
        const int f = s.KFCN(j, jw);
        for (int i = i0; i <= i1; ++i)
            for (int k = 1; k <= s.KMX; ++k) {
                // Only the fluxes in this waterbody's list KFCN are cleared, the same ones that
                // were averaged above.
                s.KF_SUM(k, i, f) = 0.0f;
                s.KIN_FLUX(k, i, f) = 0.0f;
            }
    }
}

}  // namespace y4
