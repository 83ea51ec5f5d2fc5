// open_output_files: names, opening and headers of the output files, and their reopening and
// repositioning after a restart.
#include "model/output/output_files.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/output/snapshot.hpp"
#include "model/output/time_series_output.hpp"
#include "model/setup/refuse.hpp"
#include "model/state/messages.hpp"
#include "model/state/state.hpp"
#include "runtime/errors.hpp"
#include "runtime/format/format.hpp"

namespace y4 {
namespace {

using rt::Format;
using rt::OutItem;
using Items = std::vector<OutItem>;

// Built on the first call and shared from then on. With several items the format starts over for
// each one, so every item gets a record of its own.
const Format& fmt_a() { static const Format f("(A)"); return f; }

// Writes the eleven titles as eleven records. reposition_profile and reposition_time_series read
// exactly eleven records before they look for anything else, so the count here and the counts
// there have to change together.
void write_titles(const State& s, rt::Units& units, int unit) {
    Items items;
    for (int n = 1; n <= 11; ++n) items.emplace_back(s.TITLE(n));
    units.write(unit, fmt_a(), items);
}

// Opens an output file, refusing a name that is one of the run's own input files: the run would
// overwrite what it reads (its control file, say).
void open_output(State& s, int unit, std::string_view name, rt::Form form = rt::Form::Formatted,
                 rt::Position position = rt::Position::Rewind) {
    // The check comes before the opening, because a file opened at its start is about to be
    // replaced.
    refuse_output_over_input(s.units, unit, name);
    open_named_file(s, unit, name, rt::Status::Unknown, form, position);
}
void open_unknown(State& s, int unit, const rt::Name& name, rt::Form form = rt::Form::Formatted,
                  rt::Position position = rt::Position::Rewind) {
    open_output(s, unit, name.trimmed(), form, position);
}

// The waterbody of a time-series station (card 88) or withdrawal-output segment (card 93), value n
// of its list; refused at its line when none.
int waterbody_or_refuse(const State& s, int jw, int segment, int card, int n, const std::string& what) {
    // Zero is what waterbody_of_segment returns when no range holds the segment. The data line is
    // counted from zero with nine values to a line: value 9 gives (9 - 1) / 9 = 0, the first line,
    // and value 10 gives 1, the second.
    if (jw == 0)
        refuse_at_card(s, card, (n - 1) / 9,
                       what + " lies in segment " + std::to_string(segment) + ", which belongs to no waterbody");
    return jw;
}

// ---- headers of a new run -------------------------------------------------------------------

void time_series_header(const State& s, rt::Units& units, int n) {
    // Writes the titles and then one record of column labels. The label record must stay a single
    // one, hence the large repeat count in the format: after a restart, reposition_time_series
    // skips the eleven titles and one record more before it reads a day.
    static const Format labels("(1000(2X,A))");
    // Looked up before anything is written, since the derived-constituent columns below are chosen
    // by waterbody and a zero index would select none.
    const int jw = waterbody_or_refuse(s, station_waterbody(s, s.ITSR(n)), s.ITSR(n), 88, n, "time-series station " + std::to_string(n));
    const int unit = s.TSRUNIT(n);
    write_titles(s, units, unit);
    Items items{"    JDAY", "     DLT", "    ELWS", "      T2", "       Q", "    SRON",
                "      ET", "   DEPTH", "   WIDTH", "   SHADE"};
    // The ice column appears when any waterbody of the run computes ice, even if the station's own
    // does not, so the stations of one run agree on this column.
    bool ice = false;
    for (int j = 1; j <= s.NWB; ++j) ice = ice || s.ICE_CALC(j);
    if (ice) items.emplace_back("   ICETH");
    for (int j = 1; j <= s.NAC; ++j) items.emplace_back(s.CNAME(s.CN(j)));
    for (int je = 1; je <= s.NEP; ++je) items.emplace_back("     EPI");
    for (int j = 1; j <= s.NACD(jw); ++j) items.emplace_back(s.CDNAME(s.CDN(j, jw)));
    units.write(unit, labels, items);
}

// Writes at most one set-up record, built around the run's own escape character. The flags are
// tried in order and the first one set wins; with none set the file gets no such record. The first
// two kinds put '+' in column one, the third writes its sequence without it.
void snapshot_printer_record(const State& s, rt::Units& units, int unit) {
    static const Format plus("('+',A)");
    const std::string e(s.ESC.view());
    if (s.PRNII)
        units.write(unit, plus, {e + "E" + e + "(s16.66H" + e + "(10U" + e + "&a8L" + e + "&l7E"});
    else if (s.PRNIII)
        units.write(unit, plus, {e + "E" + e + "&l6.0C" + e + "(s0p16.67h8.5v0s0b0T" + e + "(10U" +
                                   e + "&a8L" + e + "&l7E"});
    else if (s.PRNIV)
        units.write(unit, fmt_a(),
                      {e + "E" + e + "&l6.0c7E" + e + "(s0p16.67h8.5v0s0b0T" + e + "(10U" + e + "&a8L"});
}

// Moves leading blanks to the end and keeps the length, so columns after the label do not shift: "
// PO4" becomes "PO4  ". An all-blank text comes back as blanks of the same length.
std::string left_adjusted(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    std::string r = first == std::string_view::npos ? std::string() : std::string(text.substr(first));
    r.resize(text.size(), ' ');
    return r;
}

// Writes the titles, counts, segments, switches and names, then the numbering, bottom layers,
// layer heights and initial profiles. reposition_profile reads the records up to and including the
// names with the same formats and item counts, so a change to that part of the header needs the
// same change there.
void profile_header(const State& s, rt::Units& units, int jw) {
    static const Format counts("(8I8,L2)");
    static const Format i10("(10I8)");
    static const Format switches("(20(1X,A))");
    static const Format names("(2A)");
    static const Format i20("(20I4)");
    static const Format heights("(10F8.2)");
    static const Format block("(A,I4/(8(F10.2)))");
    static const Format temp_block("(A8,I4/(8(F10.2)))");
    const int unit = s.PRFUNIT(jw);
    const int kt = s.KTWB(jw);
    write_titles(s, units, unit);

    // The sixth count is the number of active variables with temperature included: 5 active
    // constituents and 2 active derived ones give 2 + 5 + 1 = 8. The third is the number of
    // profile dates the run will reach, worked out in advance by profile_count.
    units.write(unit, counts, {s.KMX, s.NIPRF(jw), profile_count(s, jw), s.NCT, s.NDC,
                                 s.NACD(jw) + s.NAC + 1, s.PRFDP(jw), kt, s.CONSTITUENTS});

    Items items;
    for (int i = 1; i <= s.NIPRF(jw); ++i) items.emplace_back(s.IPRF(i, jw));
    units.write(unit, i10, items);

    items.clear();
    // Temperature has no switch of its own and takes the first place as " ON". The list then
    // covers all NCT constituents and all NDC derived ones, active or not, which makes 1 + NCT +
    // NDC entries of three characters.
    items.emplace_back(" ON");
    for (int jc = 1; jc <= s.NCT; ++jc) items.emplace_back(s.CPRWBC(jc, jw).view().substr(5, 3));
    for (int jd = 1; jd <= s.NDC; ++jd) items.emplace_back(s.CDWBC(jd, jw).view().substr(5, 3));
    units.write(unit, switches, items);

    std::string temperature = "Temperature, ";
    temperature += static_cast<char>(248);
    temperature += 'C';
    // Temperature and the constituent names are 26 characters wide here, while derived names keep
    // their full width. The reader in reposition_profile relies on this split when it chooses
    // between 26 and 43 characters.
    temperature.resize(26, ' ');
    items.clear();
    items.emplace_back(temperature);
    for (int jc = 1; jc <= s.NCT; ++jc) items.emplace_back(s.CNAMEL(jc).view().substr(0, 26));
    for (int jd = 1; jd <= s.NDC; ++jd) items.emplace_back(s.CDNAMEL(jd));
    units.write(unit, names, items);

    items.clear();
    // These numbers are positions in the name list above: temperature is 1, constituent c is c + 1
    // and derived constituent d is d + NCT + 1. With NCT = 10, constituent 3 is number 4 and
    // derived constituent 2 is number 13.
    items.emplace_back(1);
    for (int j = 1; j <= s.NAC; ++j) items.emplace_back(s.CN(j) + 1);
    for (int j = 1; j <= s.NACD(jw); ++j) items.emplace_back(s.CDN(j, jw) + s.NCT + 1);
    units.write(unit, i20, items);

    items.clear();
    for (int i = 1; i <= s.NIPRF(jw); ++i) items.emplace_back(s.KB(s.IPRF(i, jw)));
    units.write(unit, i20, items);

    items.clear();
    for (float h : s.H) items.emplace_back(h);
    units.write(unit, heights, items);

    // The initial profiles: temperature, the printed constituents, the derived constituents.
    auto profiles = [&](const Format& f, std::string_view label, auto value) {
        for (int i = 1; i <= s.NIPRF(jw); ++i) {
            const int seg = s.IPRF(i, jw);
            items.clear();
            items.emplace_back(label);
            // The number of values that follow, from the surface layer to the segment's bottom
            // layer, both included: kt = 3 and KB = 12 give 10. The values go eight to a record,
            // so these ten fill two records.
            items.emplace_back(s.KB(seg) - kt + 1);
            for (int k = kt; k <= s.KB(seg); ++k) items.emplace_back(value(k, seg));
            units.write(unit, f, items);
        }
    };
    profiles(temp_block, "TEMP    ", [&](int k, int i) { return s.T1(k, i); });
    std::string label;
    for (int j = 1; j <= s.NAC; ++j) {
        const int jc = s.CN(j);
        // A constituent whose print switch is off for this waterbody gets no initial profile. The
        // others are scaled by their multiplier only on the way out; the stored concentrations do
        // not change.
        if (!s.CPRWBC_ON(jc, jw)) continue;
        label = left_adjusted(s.CNAME(jc).view());
        profiles(block, label, [&](int k, int i) { return s.CONC_KIN(k, i, jc) * s.CMULT(jc); });
    }
    for (int j = 1; j <= s.NACD(jw); ++j) {
        const int jd = s.CDN(j, jw);
        label = left_adjusted(s.CDNAME(jd).view());
        profiles(block, label, [&](int k, int i) { return s.CDER(k, i, jd) * s.CDMULT(jd); });
    }
}

void spreadsheet_header(State& s, int jw) {
    // "Constituent" fills 11 columns and 27 blanks follow, so "Julian_day" starts in column 39,
    // where reposition_spreadsheet looks for a day after skipping 38 columns. The text there is no
    // number, and that is how the header is told from data records.
    static const Format head("(A,27X,A,5X,A,1000(1X,'Elevation',2X,A7))");
    Items items{"Constituent", "Julian_day", "Depth"};
    for (int i = 1; i <= s.NISPR(jw); ++i) {
        // The labels are kept in the state under the position in this waterbody's list, not under
        // the segment number. The next waterbody's header overwrites them, so they hold for this
        // one only until then.
        s.SEG_LABEL(i).assign("Seg_" + std::to_string(s.ISPR(i, jw)));
        items.emplace_back(s.SEG_LABEL(i).view().substr(0, 7));
    }
    s.units.write(s.SPRUNIT(jw), head, items);
}

// Describes the grid before any results: the dimensions, then for each branch of this waterbody
// its first and last segment followed by the bottom layers between them, and after that the
// segment lengths, layer heights and names of the active constituents. The segment range comes
// first because it tells how many bottom layers follow.
void contour_header(const State& s, rt::Units& units, int jw) {
    static const Format i8("(8(I8,2X))");
    static const Format i9("(9(I8,2X))");
    static const Format e13("(8(E13.6,2X))");
    const int unit = s.CPLUNIT(jw);
    write_titles(s, units, unit);
    units.write(unit, i8, {s.NBR});
    units.write(unit, i8, {s.IMX, s.KMX});
    Items items;
    for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb) {
        units.write(unit, i9, {s.US(jb), s.DS(jb)});
        items.clear();
        for (int i = s.US(jb); i <= s.DS(jb); ++i) items.emplace_back(s.KB(i));
        units.write(unit, i9, items);
    }
    items.clear();
    for (float x : s.DLX) items.emplace_back(x);
    units.write(unit, e13, items);
    items.clear();
    for (float h : s.H) items.emplace_back(h);
    units.write(unit, e13, items);
    units.write(unit, i8, {s.NAC});
    for (int j = 1; j <= s.NAC; ++j) units.write(unit, fmt_a(), {s.CSNAME(s.CN(j))});
}

// Everything goes out list-directed, without formats. The second write joins five whole arrays end
// to end with no counts between them, so their order and sizes are all that separates one from the
// next.
void vector_header(const State& s, rt::Units& units, int jw) {
    const int unit = s.VPLUNIT(jw);
    Items items;
    for (int n = 1; n <= 11; ++n) items.emplace_back(s.TITLE(n));
    units.write_list(unit, items);
    items.clear();
    for (float h : s.H) items.emplace_back(h);
    for (int kb : s.KB) items.emplace_back(kb);
    for (int us : s.US) items.emplace_back(us);
    for (int ds : s.DS) items.emplace_back(ds);
    for (float x : s.DLX) items.emplace_back(x);
    units.write_list(unit, items);
}

// Called for a new run and after a restart alike. It opens its files at their start and writes the
// headers again in both cases, unlike the other outputs, which a restart continues.
void withdrawal_files(State& s) {
    if (!s.WDOON) return;
    static const Format single("(A,I0//A)");
    // The two slashes end the title record and leave an empty one. The headings then stand in
    // fields of ten characters, so the eight characters of "    JDAY" get two more blanks in
    // front.
    static const Format columns("(A,I0//(100A10))");
    for (int i = 1; i <= s.NIWDO; ++i) {
        const int seg = s.IWDO(i);
        const int jw = waterbody_or_refuse(s, waterbody_of_segment(s, seg), seg, 93, i, "withdrawal-output segment " + std::to_string(i));
        open_output(s, s.WDOUNIT(i, 1), withdrawal_file_name("qwo_", seg));
        s.units.write(s.WDOUNIT(i, 1), single, {"Flow file for segment ", seg, "    JDAY     QWD"});
        open_output(s, s.WDOUNIT(i, 2), withdrawal_file_name("two_", seg));
        s.units.write(s.WDOUNIT(i, 2), single,
                      {"Temperature file for segment ", seg, "    JDAY       T"});
        // The third and fourth files exist only when constituents or derived constituents are
        // computed. refuse_outputs_sharing_a_file repeats these two conditions, so that it does
        // not compare names that are never opened.
        if (s.CONSTITUENTS) {
            open_output(s, s.WDOUNIT(i, 3), withdrawal_file_name("cwo_", seg));
            Items items{"Concentration file for segment ", seg, "    JDAY"};
            for (int j = 1; j <= s.NAC; ++j) items.emplace_back(s.CNAME(s.CN(j)));
            s.units.write(s.WDOUNIT(i, 3), columns, items);
        }
        if (s.DERIVED_CALC) {
            open_output(s, s.WDOUNIT(i, 4), withdrawal_file_name("dwo_", seg));
            Items items{"Derived constituent file for segment ", seg, "    JDAY"};
            for (int j = 1; j <= s.NACD(jw); ++j) items.emplace_back(s.CDNAME(s.CDN(j, jw)));
            s.units.write(s.WDOUNIT(i, 4), columns, items);
        }
    }
}

// Station files come first, then the files of each waterbody, then the withdrawal files. Within a
// waterbody the headers follow the openings because they write to units that must already be
// connected.
void open_new_run(State& s) {
    if (s.TSRON) {
        for (int n = 1; n <= s.NITSR; ++n) {
            open_output(s, s.TSRUNIT(n), time_series_file_name(s.TSRFN, n));
            time_series_header(s, s.units, n);
        }
    }
    for (int jw = 1; jw <= s.NWB; ++jw) {
        if (s.SNPON(jw)) open_unknown(s, s.SNPUNIT(jw), s.SNPFN(jw));
        if (s.VPLON(jw)) open_unknown(s, s.VPLUNIT(jw), s.VPLFN(jw));
        if (s.PRFON(jw)) open_unknown(s, s.PRFUNIT(jw), s.PRFFN(jw));
        if (s.SPRON(jw)) open_unknown(s, s.SPRUNIT(jw), s.SPRFN(jw));
        if (s.CPLON(jw)) open_unknown(s, s.CPLUNIT(jw), s.CPLFN(jw));
        if (s.FLXASCII(jw)) open_unknown(s, s.FLXUNIT(jw), s.FLXFN(jw));
        // The text and binary flux outputs share one unit number and one file name and differ only
        // in form. Neither gets a header here.
        if (s.FLXBINARY(jw)) open_unknown(s, s.FLXUNIT(jw), s.FLXFN(jw), rt::Form::Unformatted);

        if (s.SNPON(jw)) snapshot_printer_record(s, s.units, s.SNPUNIT(jw));
        if (s.PRFON(jw)) profile_header(s, s.units, jw);
        if (s.SPRON(jw)) spreadsheet_header(s, jw);
        if (s.CPLON(jw)) contour_header(s, s.units, jw);
        if (s.VPLON(jw)) vector_header(s, s.units, jw);
    }
    withdrawal_files(s);
}

// ---- reopening after a restart --------------------------------------------------------------

// Reads one record's day with a format; false when the record holds no number there.
bool day_of(const std::string& record, const Format& format, float& day) {
    // The record is wrapped as a one-line source so that the ordinary format reader judges it.
    // Only an input error means "no number"; any other exception passes through to the caller.
    rt::LineSource one({record});
    try {
        format.read(one, {&day});
    } catch (const rt::InputError&) {
        return false;
    }
    return true;
}

// Leaves the spreadsheet file before its first record dated on or after JDAY (header records,
// which hold no day, are passed over), or at its end.
void reposition_spreadsheet(State& s, int unit) {
    static const Format day_format("(38X,F10.0)");
    s.units.rewind(unit);
    std::string record;
    while (s.units.read_line(unit, record)) {
        float day = 0.0f;
        if (!day_of(record, day_format, day)) continue;
        // The matching record has already been read, so one step back puts the file in front of
        // it. With JDAY = 100.5, a record of day 100.0 stays and the first one of day 100.5 is
        // where writing resumes. If none qualifies, the loop has reached the end and writing
        // appends.
        if (day >= s.JDAY) {
            s.units.backspace(unit);
            return;
        }
    }
}

// Passes over the profile header, then leaves the file before the first profile record dated
// after JDAY, or at its end.
void reposition_profile(State& s, int jw, int unit) {
    static const Format a("(A)");
    static const Format counts("(8I8,L2)");
    static const Format i10("(10I8)");
    static const Format switches("(20(1X,A))");
    static const Format names("(2A)");
    static const Format a72("(A72)");
    static const Format day_format("(F8.0)");
    s.units.rewind(unit);
    // The header is read with its own formats and items, so that a short header ends the run.
    std::string title;
    // All eleven items point to the same string: the titles are read to move past them, and each
    // overwrites the one before.
    std::vector<rt::InItem> items(11, rt::InItem(&title));
    s.units.read(unit, a, items);
    int n8[8] = {};
    bool constituents = false;
    s.units.read(unit, counts, {&n8[0], &n8[1], &n8[2], &n8[3], &n8[4], &n8[5], &n8[6], &n8[7],
                                &constituents});
    // The limit at zero keeps a negative count from turning into an enormous unsigned size.
    std::vector<int> iprf(static_cast<std::size_t>(std::max(s.NIPRF(jw), 0)));
    items.clear();
    for (int& v : iprf) items.emplace_back(&v);
    s.units.read(unit, i10, items);
    // The same 1 + NCT + NDC entries that profile_header writes, active or not; NAC and NACD play
    // no part in this count.
    const int variables = 1 + s.NCT + s.NDC;
    // The vector gets its full size at once, since the items below hold addresses into it. The
    // same buffers take first the three-character switches and then the names; 43 characters is
    // the widest read into them.
    std::vector<std::array<char, 43>> text(static_cast<std::size_t>(variables));
    items.clear();
    for (auto& t : text) items.emplace_back(t.data(), std::size_t{3});
    s.units.read(unit, switches, items);
    items.clear();
    for (int v = 0; v < variables; ++v)
        items.emplace_back(text[static_cast<std::size_t>(v)].data(), std::size_t{v <= s.NCT ? 26u : 43u});
    s.units.read(unit, names, items);

    std::string record;
    while (true) {
        bool found = false;
        while (s.units.read_or_end(unit, a72, {&record})) {
            // A comma marks the record that opens a dated set of profiles. The name list holds one
            // too, in "Temperature, ", so it had to be read above and not left to this search.
            if (record.find(',') != std::string::npos) {
                found = true;
                break;
            }
        }
        if (!found) return;
        // The search consumed the record as text, so it is stepped back over and read again for
        // the day in its first eight columns.
        s.units.backspace(unit);
        float day = 0.0f;
        s.units.read(unit, day_format, {&day});
        // Strictly later, unlike in the spreadsheet and time-series files: with JDAY = 100.5, a
        // profile set dated 100.5 stays and the first one after it is replaced.
        if (day > s.JDAY) {
            s.units.backspace(unit);
            return;
        }
    }
}

// Passes over the title and label records, then leaves the file before its first record dated
// on or after JDAY, or at its end.
void reposition_time_series(State& s, int unit) {
    static const Format a72("(A72)");
    // The slash passes over the label record, so a single read skips the labels and takes the day
    // of the first data record.
    static const Format first("(/F10.3)");
    static const Format next("(F10.0)");
    s.units.rewind(unit);
    std::string title;
    std::vector<rt::InItem> items(11, rt::InItem(&title));
    s.units.read(unit, a72, items);
    float day = 0.0f;
    // This first day is read without allowing for the end of the file, so at least one data record
    // is expected. In the loop below, reaching the end is normal and leaves the file ready for
    // appending.
    s.units.read(unit, first, {&day});
    while (day < s.JDAY) {
        if (!s.units.read_or_end(unit, next, {&day})) return;
    }
    // Also right when the first data record is already at or past JDAY: the loop does not run, and
    // the file is left directly after the labels.
    s.units.backspace(unit);
}

// Leaves the file after its first `records` records (at its end when it holds fewer): where the
// run that wrote the restart file stood, so that the records of the restart step itself stay and
// everything after them is replaced. A restart file of the original layout does not say where;
// the day rules above then apply.
void reposition_to_record(State& s, int unit, int records) {
    s.units.rewind(unit);
    std::string record;
    // The count is tested before the read, so no record beyond the last one wanted is consumed.
    // With records = 250 in a file of 300, the next write replaces record 251 and what follows.
    for (int n = 0; n < records && s.units.read_line(unit, record); ++n) {
    }
}

// Opens every continued file at its end and writes no header again. Snapshot, vector, contour and
// flux files simply go on from there. Spreadsheet, profile and time-series files are then moved
// back, by record count where the restart file gives a positive one and otherwise by day, so that
// repeated steps do not appear twice.
void reopen_after_restart(State& s) {
    // The record counts of the restart file, for the files that were being written when it was.
    auto counted = [&](int records) { return s.RESTART_CONTINUES && records > 0; };
    const auto append = rt::Position::Append;
    for (int jw = 1; jw <= s.NWB; ++jw) {
        if (s.SNPON(jw)) open_unknown(s, s.SNPUNIT(jw), s.SNPFN(jw), rt::Form::Formatted, append);
        if (s.VPLON(jw)) open_unknown(s, s.VPLUNIT(jw), s.VPLFN(jw), rt::Form::Formatted, append);
        if (s.SPRON(jw)) open_unknown(s, s.SPRUNIT(jw), s.SPRFN(jw), rt::Form::Formatted, append);
        if (s.CPLON(jw)) open_unknown(s, s.CPLUNIT(jw), s.CPLFN(jw), rt::Form::Formatted, append);
        if (s.FLXASCII(jw)) open_unknown(s, s.FLXUNIT(jw), s.FLXFN(jw), rt::Form::Formatted, append);
        if (s.FLXBINARY(jw))
            open_unknown(s, s.FLXUNIT(jw), s.FLXFN(jw), rt::Form::Unformatted, append);
    }
    for (int jw = 1; jw <= s.NWB; ++jw) {
        if (!s.SPRON(jw)) continue;
        if (counted(s.SPRLINES(jw)))
            reposition_to_record(s, s.SPRUNIT(jw), s.SPRLINES(jw));
        else
            reposition_spreadsheet(s, s.SPRUNIT(jw));
    }
    for (int jw = 1; jw <= s.NWB; ++jw) {
        if (!s.PRFON(jw)) continue;
        open_unknown(s, s.PRFUNIT(jw), s.PRFFN(jw), rt::Form::Formatted, append);
        if (counted(s.PRFLINES(jw)))
            reposition_to_record(s, s.PRFUNIT(jw), s.PRFLINES(jw));
        else
            reposition_profile(s, jw, s.PRFUNIT(jw));
    }
    if (s.TSRON) {
        for (int n = 1; n <= s.NITSR; ++n) {
            open_output(s, s.TSRUNIT(n), time_series_file_name(s.TSRFN, n), rt::Form::Formatted, append);
            if (counted(s.TSRLINES(n)))
                reposition_to_record(s, s.TSRUNIT(n), s.TSRLINES(n));
            else
                reposition_time_series(s, s.TSRUNIT(n));
        }
    }
    withdrawal_files(s);
}

}  // namespace

// Keeps the part before the first dot, not the last, and always ends in ".opt": "tsr.opt" with
// station 3 gives "tsr_3.opt". A name without a dot gives an empty stem, hence "_3.opt".
std::string time_series_file_name(const rt::Name& TSRFN, int n) {
    const std::string_view name = TSRFN.view();
    const std::size_t dot = name.find('.');
    const std::string stem(dot == std::string_view::npos ? std::string_view() : name.substr(0, dot));
    return stem + "_" + std::to_string(n) + ".opt";
}

// Both the opening and the check for shared files build the name here, so they cannot disagree:
// "qwo_" and segment 12 give "qwo_12.opt".
std::string withdrawal_file_name(const char* prefix, int segment) {
    return std::string(prefix) + std::to_string(segment) + ".opt";
}

// Steps through the output days from TMSTRT to TMEND and counts them, both ends included. With a
// start of 1, an end of 10 and a frequency of 3, the days are 1, 4, 7 and 10, and 13 ends the
// loop: the count is 4.
int profile_count(const State& s, int jw) {
    float t = s.TMSTRT;
    int d = 1;
    int count = 0;
    if (t > s.TMEND) return 0;
    do {
        count += 1;
        const float next = t + s.PRFF(d, jw);
        // Without progress the loop would never end. Zero and negative frequencies are caught, and
        // so is a positive one lost in 4-byte rounding: near day 100000 neighbouring values lie
        // about 0.008 apart, so adding 0.001 changes nothing. Written as a negation, the test also
        // catches a NaN.
        if (!(next > t))
            refuse_at_card(s, 70, 0,
                           "the profile frequency PRFF(" + std::to_string(d) + "," + std::to_string(jw) +
                               ") is too small to advance the day " + std::to_string(t));
        t = next;
        // The extent is tested first so that PRFD is not read past its last date. At most one date
        // is passed per step, and the new frequency applies from the next step on.
        if (d + 1 <= s.PRFD.extent1() && t >= s.PRFD(d + 1, jw)) d += 1;
    } while (!(t > s.TMEND));
    return count;
}

// A waterbody reaches from the first segment of its first branch to the last segment of its last
// branch, both included. Segments between two of its branches therefore count too: with branches 2
// to 10 and 13 to 20, segment 11 belongs to it. The result is 0 when no range holds the segment.
int waterbody_of_segment(const State& s, int i) {
    for (int jw = 1; jw <= s.NWB; ++jw) {
        if (s.US(s.BS(jw)) <= i && i <= s.DS(s.BE(jw))) return jw;
    }
    return 0;
}

namespace {

// Every output file of the run, before any is opened: two outputs named as one file would
// overwrite each other's records. A device (not a regular file) may take several.
void refuse_outputs_sharing_a_file(const State& s) {
    struct Output {
        std::string name, what;
        int card, line;  // where the name comes from: a card and its data line
    };
    std::vector<Output> all;
    // Only outputs that are switched on enter the list, under the same conditions as their
    // opening, so an unused name may repeat another.
    if (s.TSRON)
        for (int n = 1; n <= s.NITSR; ++n)
            all.push_back({time_series_file_name(s.TSRFN, n), "time-series file of station " + std::to_string(n), 178, 0});
    for (int jw = 1; jw <= s.NWB; ++jw) {
        const std::string of = "(" + std::to_string(jw) + ")";
        if (s.SNPON(jw)) all.push_back({s.SNPFN(jw).trimmed(), "SNPFN" + of, 172, jw - 1});
        if (s.PRFON(jw)) all.push_back({s.PRFFN(jw).trimmed(), "PRFFN" + of, 173, jw - 1});
        if (s.VPLON(jw)) all.push_back({s.VPLFN(jw).trimmed(), "VPLFN" + of, 174, jw - 1});
        if (s.CPLON(jw)) all.push_back({s.CPLFN(jw).trimmed(), "CPLFN" + of, 175, jw - 1});
        if (s.SPRON(jw)) all.push_back({s.SPRFN(jw).trimmed(), "SPRFN" + of, 176, jw - 1});
        if (s.FLXASCII(jw) || s.FLXBINARY(jw)) all.push_back({s.FLXFN(jw).trimmed(), "FLXFN" + of, 177, jw - 1});
    }
    if (s.WDOON)
        for (int i = 1; i <= s.NIWDO; ++i)
            for (const char* prefix : {"qwo_", "two_", "cwo_", "dwo_"}) {
                if ((prefix[0] == 'c' && !s.CONSTITUENTS) || (prefix[0] == 'd' && !s.DERIVED_CALC)) continue;
                all.push_back({withdrawal_file_name(prefix, s.IWDO(i)), "withdrawal-output segment " + std::to_string(i) +
                                   " (IWDO(" + std::to_string(i) + ") = " + std::to_string(s.IWDO(i)) + ")",
                               93, (i - 1) / 9});
            }
    std::vector<std::filesystem::path> paths;
    // The names are compared as normalized paths, so "out/../snp.opt" and "snp.opt" count as one
    // file. The normalization works on the text alone and does not follow symbolic links.
    for (const Output& o : all) paths.push_back(s.units.path_of(o.name).lexically_normal());
    for (std::size_t b = 0; b < all.size(); ++b) {
        // With an error code these queries report a failure without throwing. A file that does not
        // exist yet is still compared, as two new outputs can clash just as well.
        std::error_code ec;
        if (std::filesystem::exists(paths[b], ec) && !std::filesystem::is_regular_file(paths[b], ec)) continue;
        // Each pair is met once, with the later output named as the one at fault and the earlier
        // as the one it collides with. A segment listed twice on card 93 is caught this way, since
        // both entries give the same file name.
        for (std::size_t a = 0; a < b; ++a)
            if (paths[a] == paths[b])
                refuse_at_card(s, all[b].card, all[b].line,
                               all[b].what + " writes the file \"" + all[b].name + "\", which " + all[a].what +
                                   " writes too; each output needs a file of its own");
    }
}

}  // namespace

// The checks run before any opening, so a refused run leaves existing output files as they were.
// The restart flag then decides between continuing the old files and starting new ones with
// headers.
void open_output_files(State& s) {
    refuse_outputs_sharing_a_file(s);
    check_station_layers(s);
    s.snapshot = std::make_unique<Snapshot>(s);
    if (s.RESTART_IN)
        reopen_after_restart(s);
    else
        open_new_run(s);
}

}  // namespace y4
