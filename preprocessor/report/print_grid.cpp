// PRINT_GRID: the last block of a waterbody in pre.opt, its initial state over its report-grid
// segments: the water-surface deviation, the ice thickness when ice is computed, and layer-by-
// segment grids of the temperature, the printed constituents and the switched-on derived
// variables (computed by COMPUTE_DERIVED). Each value is formatted into its text cell CONV(K,m)
// and the rows are written from the cells.
#include <algorithm>

#include "preprocessor/report/report.hpp"
#include "preprocessor/setup/setup_checks.hpp"

namespace pre {

namespace {

// A line holds at most 1000 values; the cells of a longer list of segments continue on lines of
// their own, in the same columns.
constexpr std::size_t kPerLine = 1000;

void write_cells(PreState& s, std::string_view format, ReportItems items, const ReportItems& cells) {
    const std::size_t first = std::min(cells.size(), kPerLine);
    items.insert(items.end(), cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(first));
    report(s, format, items);
    for (std::size_t m = first; m < cells.size(); m += kPerLine) {
        const std::size_t end = std::min(cells.size(), m + kPerLine);
        report(s, "(3X,1000A10)", ReportItems(cells.begin() + static_cast<std::ptrdiff_t>(m), cells.begin() + static_cast<std::ptrdiff_t>(end)));
    }
}

const rt::Format& cell_format() {
    static const rt::Format f("(F10.3)");
    return f;
}

class GridWriter {
public:
    GridWriter(PreState& s, int kt) : s_(s), jw_(s.JW), kt_(kt), n_(held(s.SNP_NSEG(s.JW), s.SNP_SEG.extent1())) {
        for (int m = 1; m <= n_; ++m) segments_.emplace_back(s.SNP_SEG(m, jw_));
    }

    int columns() const { return n_; }
    // The segment of print column m, or 0 when the listed number lies outside the grid (its
    // column stays blank).
    int segment(int m) const {
        const int i = s_.SNP_SEG(m, jw_);
        return i >= 1 && i <= s_.IMX ? i : 0;
    }
    void segment_line() { report(s_, "(2X,1000I10)", segments_); }

    // One grid: the member's value of every cell into its text cell, the title, the segment line
    // and the layer rows KT .. the deepest bottom layer of the print segments.
    template <class Value>
    void grid(std::string_view title_format, const rt::OutItem& title, Value value) {
        for (int m = 1; m <= n_; ++m) {
            const int i = segment(m);
            if (i == 0) continue;
            for (int k = kt_; k <= std::min(s_.KB(i), s_.KMX); ++k) s_.CONV(k, m) = rt::Text<10>(cell_format().write({value(k, i)}).front());
        }
        report(s_, title_format, {title});
        segment_line();
        for (int k = kt_; k <= std::min(s_.SNP_KBMAX(jw_), s_.KMX); ++k) {
            ReportItems row;
            for (int m = 1; m <= n_; ++m) row.emplace_back(s_.CONV(k, m));
            write_cells(s_, "(1X,I2,1000A10)", {k}, row);
        }
    }

private:
    PreState& s_;
    int jw_, kt_, n_;
    ReportItems segments_;
};

}  // namespace

void PRINT_GRID(PreState& s, int kt) {
    const int jw = s.JW;
    s.CONV.fill(rt::Text<10>());
    GridWriter g(s, kt);

    report(s, "(//5X,A/)", {"Water Surface [Z], m"});
    static const rt::Format surface("(F10.4)");
    for (int m = 1; m <= g.columns(); ++m)
        if (g.segment(m) != 0) s.CONV(1, m) = rt::Text<10>(surface.write({s.Z(g.segment(m))}).front());
    g.segment_line();
    ReportItems cells;
    for (int m = 1; m <= g.columns(); ++m) cells.emplace_back(s.CONV(1, m));
    write_cells(s, "(3X,1000A10/)", {}, cells);

    if (s.ICE_CALC(jw)) {
        // Written straight from ICETH with F10.4; a listed segment outside the grid shows blank.
        std::vector<std::string> thickness;
        for (int m = 1; m <= g.columns(); ++m)
            thickness.push_back(g.segment(m) != 0 ? surface.write({s.ICETH(g.segment(m))}).front() : std::string(10, ' '));
        ReportItems ice;
        for (const std::string& t : thickness) ice.emplace_back(t);
        write_cells(s, "(/2X,A24/3X,1000A10/)", {"Ice Thickness (m)"}, ice);
    }

    if (keyword_on(s.HPRWBC(4, jw)))
        g.grid("(/2X,A35/)", s.HNAME(4), [&](int k, int i) { return s.T2(k, i); });
    const int nac = s.NAC;
    for (int m = 1; m <= nac; ++m) {
        const int jc = s.CN(m);
        if (keyword_on(s.CPRWBC(jc, jw)))
            g.grid("(/5X,A37/)", s.CNAMEL(jc), [&](int k, int i) { return s.C2(k, i, jc) * s.CMULT(jc); });
    }
    COMPUTE_DERIVED(s);
    const int nd = s.NACD(jw);
    for (int j = 1; j <= nd; ++j) {
        const int jd = s.CDN(j, jw);
        if (keyword_on(s.CDWBC(jd, jw)))
            g.grid("(/5X,A43/)", s.CDNAMEL(jd), [&](int k, int i) { return s.CD(k, i, jd) * s.CDMULT(jd); });
    }
}

}  // namespace pre
