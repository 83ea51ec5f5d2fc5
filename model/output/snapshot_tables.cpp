// OUTPUT: the tables of one snapshot record. The columns are the waterbody's snapshot segments
// from the first one still active in the first branch; a listed segment that its branch's
// current upstream segment has passed shows blank cells. Layer tables start a new page with
// the title lines once the page's line count has passed 72.
#include "model/output/snapshot_tables.hpp"

#include <algorithm>
#include <string>

#include "model/setup/graph_names.hpp"
#include "model/setup/refuse.hpp"
#include "model/state/messages.hpp"
#include "model/state/state.hpp"
#include "runtime/errors.hpp"

namespace y4 {
namespace {

using Cell = rt::Text<10>;

const rt::Format& fmt_f10_2() { static const rt::Format f("(F10.2)"); return f; }
const rt::Format& fmt_f10_3() { static const rt::Format f("(F10.3)"); return f; }
const rt::Format& fmt_f10_4() { static const rt::Format f("(F10.4)"); return f; }
const rt::Format& fmt_f8_4() { static const rt::Format f("(F8.4)"); return f; }

// Writes one value into a cell with the cell's edit format.
void put(Cell& cell, const rt::Format& format, rt::OutItem value) {
    cell.assign(format.write({value}).front());
}

// The positions printed and the rules shared by the tables of one call.
struct Columns {
    int jw, first, last, kt, kbmax;
    rt::Array2<int>* isnp;
    rt::View1<int> skip;
    int nskip;
    int segment(int i) const { return (*isnp)(i, jw); }
};

// Writes a row table: heading, optionally the segment line, then the cells of CONV row 1.
void write_row_table(State& s, const Columns& c, const char* title, bool segments,
                     const rt::Format& cells_format) {
    static const rt::Format head("(/A//2X,1000I10)");
    std::vector<rt::OutItem> items;
    const int unit = s.SNPUNIT(c.jw);
    if (segments) {
        items.emplace_back(title);
        for (int i = c.first; i <= c.last; ++i) items.emplace_back(c.segment(i));
        s.units.write(unit, head, items);
        items.clear();
    } else {
        items.emplace_back(title);
    }
    for (int i = c.first; i <= c.last; ++i) items.emplace_back(s.CONV(1, i));
    s.units.write(unit, cells_format, items);
}

void blank_row_cells(State& s, const Columns& c) {
    for (int n = 1; n <= c.nskip; ++n) s.CONV(1, c.skip(n)) = Cell();
}

class LayerTables {
public:
    LayerTables(State& s, const Columns& c, float jday, int& lines)
        : s_(s), c_(c), jday_(jday), lines_(lines) {}

    // Page control, heading and column line of one table.
    void begin(const char* day_label, std::string_view name, int group = 0) {
        static const rt::Format title("('1',11(A/1X))");
        static const rt::Format heading("(/1X,3(A,1X,I0),A,F0.2,A/)");
        static const rt::Format heading_group("(/1X,3(A,1X,I0),A,F0.2,A,I0,A/)");
        static const rt::Format columns("(1X,A,1000I10)");
        const int unit = s_.SNPUNIT(c_.jw);
        const int depth_rows = s_.KMX - c_.kt;
        if (newpage_) {
            std::vector<rt::OutItem> t;
            for (int n = 1; n <= 11; ++n) t.emplace_back(s_.TITLE(n));
            // The record after the last title holds only the format's closing 1X: one blank,
            // which the engine, skipping trailing positions, would leave out.
            std::vector<std::string> page = title.write(t);
            if (!page.empty() && page.back().empty()) page.back() = " ";
            for (const std::string& line : page) s_.units.write_line(unit, line);
            lines_ = depth_rows + 14;
        }
        lines_ += depth_rows + 6;
        newpage_ = lines_ > 72;

        const int day = static_cast<int>(jday_);
        const float hours = (jday_ - static_cast<float>(day)) * 24.0f;
        if (group == 0) {
            s_.units.write(unit, heading, {s_.MONTH, s_.GDAY, ",", s_.YEAR, day_label, day,
                                           " days ", hours, name});
        } else {
            s_.units.write(unit, heading_group, {s_.MONTH, s_.GDAY, ",", s_.YEAR, day_label, day,
                                                 " days ", hours, name, group, " limiting factor"});
        }
        std::vector<rt::OutItem> items{"Layer  Depth"};
        for (int i = c_.first; i <= c_.last; ++i) items.emplace_back(c_.segment(i));
        s_.units.write(unit, columns, items);
    }

    // The rows of a table whose cells are CONV (layer, list position).
    void rows() {
        static const rt::Format row("(1X,I4,F8.2,1000A10)");
        write_rows(row, [&](int k, int i) -> const Cell& { return s_.CONV(k, i); });
    }
    // The rows of a limiting-factor table: cells CONV1 (layer, segment).
    void limiting_rows() {
        static const rt::Format row("(1X,I4,F8.2,1000A)");
        write_rows(row, [&](int k, int i) -> const Cell& { return s_.CONV1(k, c_.segment(i)); });
    }

    // Fills CONV(K,i), K = KTWB..KB(I), at every printed position with value(K,I), then blanks
    // the same cells of the excluded positions.
    template <class Value>
    void fill(const rt::Format& format, Value value) {
        for (int i = c_.first; i <= c_.last; ++i) {
            const int seg = c_.segment(i);
            for (int k = c_.kt; k <= s_.KB(seg); ++k) put(s_.CONV(k, i), format, value(k, seg));
        }
        for (int n = 1; n <= c_.nskip; ++n) {
            const int i = c_.skip(n);
            for (int k = c_.kt; k <= s_.KB(c_.segment(i)); ++k) s_.CONV(k, i) = Cell();
        }
    }

private:
    template <class CellAt>
    void write_rows(const rt::Format& row, CellAt cell_at) {
        const int unit = s_.SNPUNIT(c_.jw);
        const int depth_segment = s_.DS(s_.BS(c_.jw));
        std::vector<rt::OutItem> items;
        for (int k = c_.kt; k <= c_.kbmax; ++k) {
            items.clear();
            items.emplace_back(k);
            items.emplace_back(s_.DEPTHM(k, depth_segment));
            for (int i = c_.first; i <= c_.last; ++i) items.emplace_back(cell_at(k, i));
            s_.units.write(unit, row, items);
        }
    }

    State& s_;
    const Columns& c_;
    float jday_;
    int& lines_;
    bool newpage_ = true;
};

// The limiting-factor cells CONV1 of every segment 2..IMX-1, layers KT..KB(I): the letter of
// the limiting factor (the first equal to the minimum in the order P, N, S, L) and the minimum.
template <class Factors>
void limiting_cells(State& s, Factors& light, Factors& silica, Factors& nitrogen,
                    Factors& phosphorus, int group) {
    for (int i = 2; i <= s.IMX - 1; ++i) {
        for (int k = s.KT; k <= s.KB(i); ++k) {
            const float l = light(k, i, group), si = silica(k, i, group);
            const float n = nitrogen(k, i, group), p = phosphorus(k, i, group);
            const float least = std::min(std::min(l, si), std::min(n, p));
            const char* letter = p == least ? " P" : n == least ? " N" : si == least ? " S" : " L";
            std::string text(letter);
            text += fmt_f8_4().write({least}).front();
            s.CONV1(k, i).assign(text);
        }
    }
}

// A table's format must write the values every table holds, 0 and 1 of either sign, as
// numbers: a field too narrow for its descriptor ("(E5.3)") writes every cell as asterisks.
void refuse_narrow_format(const rt::Format& format, const rt::Where& where, const std::string& which) {
    for (const float v : {0.0f, 1.0f, -1.0f}) {
        const std::string written = format.write({v}).front();
        if (written.find_first_of("0123456789") == std::string::npos)
            throw rt::InputError(where, which + " is too narrow for its values: it writes " + shown(v) + " as \"" +
                                            written + "\"; widen its field");
    }
}

}  // namespace

SnapshotTables::SnapshotTables(const State& s) : hunit_(static_cast<std::size_t>(s.NHY)) {
    for (int j = 1; j <= s.NHY; ++j) {
        bool printed = false;
        for (int jw = 1; jw <= s.NWB; ++jw) printed = printed || (s.SNPON(jw) && s.HPRWBC_ON(j, jw));
        if (!printed) continue;
        const std::string text = s.HUNIT(j).trimmed();
        // The format is tried on a value as the tables will write one, so a format that parses
        // but cannot write a real ("()", "(I10)") is refused here, at its line of graph.npt
        // (three title lines, the constituents, two heading lines, then the variables).
        const rt::Where where{0, std::string(GRAPH_FILE), 5 + s.NCT + j, 45};
        const std::string which = "the format \"" + text + "\" of hydrodynamic variable " + std::to_string(j) +
                                  " (" + s.HNAME(j).trimmed() + ")";
        try {
            hunit_[static_cast<std::size_t>(j - 1)].emplace(text);
            (void)hunit_[static_cast<std::size_t>(j - 1)]->write({1.0f});
        } catch (const rt::FormatError& e) {
            throw rt::InputError(where, which + " is not a format: " + e.what());
        }
        refuse_narrow_format(*hunit_[static_cast<std::size_t>(j - 1)], where, which);
    }
}

void SnapshotTables::OUTPUT(State& s, const float& JDAY, int& SNP_FIRST, const int& NISNP,
                             const int& SNP_KBMAX, rt::Array2<int>& ISNP,
                             rt::View1<int> SNP_SKIP, int& SNP_NSKIP) {
    const int jw = s.JW;

    // 1. List walk. Before each position the branch pointer moves on to the branch that holds
    // the segment, and never past the waterbody's last branch, even when the list skips a branch
    // or runs beyond the last one.
    SNP_FIRST = 1;
    SNP_NSKIP = 0;
    int jb = s.BS(jw);
    for (int i = 1; i <= NISNP - 1; ++i) {
        while (jb < s.BE(jw) && ISNP(i, jw) > s.DS(jb)) jb += 1;
        if (s.CUS(jb) > ISNP(i, jw)) {
            SNP_NSKIP += 1;
            SNP_SKIP(SNP_NSKIP) = i;
            if (jb == s.BS(jw)) SNP_FIRST = i + 1;
        }
    }
    s.JB = jb;

    const Columns c{jw, SNP_FIRST, NISNP, s.KTWB(jw), SNP_KBMAX, &ISNP, SNP_SKIP, SNP_NSKIP};

    // 2. Row tables.
    static const rt::Format cells_line("(2X,1000A10/)");
    static const rt::Format cells_ice("(/A//3X,1000A10)");
    static const rt::Format cells_sod("(/A//3X,1000A10/)");
    for (int i = c.first; i <= c.last; ++i) {
        const int seg = c.segment(i);
        int jjb = s.BS(jw);
        for (int b = 1; b <= s.NBR; ++b) {
            if (s.US(b) - 1 <= seg && seg <= s.DS(b) + 1) {
                jjb = b;
                break;
            }
        }
        s.JJB = jjb;
        put(s.CONV(1, i), fmt_f10_3(), s.EL(c.kt, seg) - s.Z(seg) * s.COSA(jjb));
    }
    blank_row_cells(s, c);
    write_row_table(s, c, "          Water Surface, m", true, cells_line);

    for (int i = c.first; i <= c.last; ++i)
        put(s.CONV(1, i), fmt_f10_4(), static_cast<float>(s.Z(c.segment(i))));
    blank_row_cells(s, c);
    write_row_table(s, c, "          Water Surface Deviation (positive downwards), m", true,
                    cells_line);

    if (s.ICE_CALC(jw)) {
        for (int i = c.first; i <= c.last; ++i) put(s.CONV(1, i), fmt_f10_3(), s.ICETH(c.segment(i)));
        blank_row_cells(s, c);
        write_row_table(s, c, "          Ice Thickness, m", false, cells_ice);
    }
    if (s.CONSTITUENTS) {
        for (int i = c.first; i <= c.last; ++i)
            put(s.CONV(1, i), fmt_f10_3(), s.SOD(c.segment(i)) * 86400.0f);
        blank_row_cells(s, c);
        if (s.DISSOLVED_OXYGEN)
            write_row_table(s, c, "          Sediment Oxygen Demand, g/m^2/day", false, cells_sod);
    }

    // 3 and 4. Layer tables.
    LayerTables t(s, c, JDAY, SNP_LINES);
    std::string name;
    for (int j = 1; j <= s.NHY; ++j) {
        if (!s.HPRWBC_ON(j, jw)) continue;
        const rt::Format& format = *hunit_[static_cast<std::size_t>(j - 1)];
        t.fill(format, [&](int k, int seg) -> rt::OutItem {
            return j <= 6 ? s.HYD(k, seg, j) : s.DLT * s.HYD(k, seg, j);
        });
        for (int i = c.first; i <= c.last; ++i) {
            for (int k = s.KB(c.segment(i)) + 1; k <= c.kbmax; ++k) s.CONV(k, i) = Cell();
        }
        name = " hours   " + s.HNAME(j).str();
        t.begin("    Julian day = ", name);
        t.rows();
    }
    if (!s.CONSTITUENTS) return;

    for (int jac = 1; jac <= s.NAC; ++jac) {
        const int jc = s.CN(jac);
        s.JC = jc;
        if (!s.CPRWBC_ON(jc, jw)) continue;
        t.fill(fmt_f10_2(), [&](int k, int seg) -> rt::OutItem {
            return s.CONC_KIN(k, seg, jc) * s.CMULT(jc);
        });
        name = " hours   " + s.CNAMEL(jc).str();
        t.begin("    Julian Date ", name);
        t.rows();
    }
    for (int jd = 1; jd <= s.NDC; ++jd) {
        if (!s.CDWBC_ON(jd, jw)) continue;
        t.fill(fmt_f10_2(), [&](int k, int seg) -> rt::OutItem {
            return s.CDER(k, seg, jd) * s.CDMULT(jd);
        });
        name = " hours    " + s.CDNAMEL(jd).str();
        t.begin("    Julian Date ", name);
        t.rows();
    }
    if (s.PRNSC_ON(jw)) {
        t.fill(fmt_f10_3(), [&](int k, int seg) -> rt::OutItem { return s.SED(k, seg); });
        t.begin("    Julian Date ", " hours     Sediment, g/m^3");
        t.rows();
    }
    for (int je = 1; je <= s.NEP; ++je) {
        if (!s.EPIPRC_ON(jw, je)) continue;
        t.fill(fmt_f10_2(), [&](int k, int seg) -> rt::OutItem { return s.EPIBIO(k, seg, je); });
        t.begin("    Julian Date ", " hours     Epiphyton, g/m^2");
        t.rows();
    }
    for (int ja = 1; ja <= s.NAL; ++ja) {
        if (!s.LIMC_ON(ja)) continue;
        limiting_cells(s, s.ALLIM, s.ASLIM, s.ANLIM, s.APLIM, ja);
        t.begin("    Julian Date", " hours    Algal group ", ja);
        t.limiting_rows();
    }
    for (int je = 1; je <= s.NEP; ++je) {
        if (!s.EPIPRC_ON(jw, je)) continue;
        limiting_cells(s, s.ELLIM, s.ESLIM, s.ENLIM, s.EPLIM, je);
        t.begin("    Julian Date", " hours    Epiphyton group ", je);
        t.limiting_rows();
    }
}

}  // namespace y4
