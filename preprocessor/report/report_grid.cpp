// The end of the pre.opt report: the overall grid, per waterbody its segments, branches, bottom,
// surface layer and layer heights; then, waterbody by waterbody, the initial volumes with the
// volume-area-elevation tables, the bathymetry widths and the initial-state grids (PRINT_GRID).
#include <algorithm>
#include <cmath>

#include "preprocessor/report/report.hpp"

namespace pre {

namespace {

constexpr std::string_view kRow = "(1X,I3,T12,F7.2,T24,F8.3,T36,F9.3,T50,I5,T62,F8.1,T78,F9.2,T93,F9.2)";
// Same columns as kRow with a KT mark for the surface layer; the two must be changed together. The
// last field is for the residence time of the waterbody tables; rows with seven items end before
// it.
constexpr std::string_view kRowKT = "(1X,I3,' KT',T12,F7.2,T24,F8.3,T36,F9.3,T50,I5,T62,F8.1,T78,F9.2,T93,F9.2)";

// Weaker than waterbody_in_grid: it checks the branch numbers, not their segments. BS = 3, BE = 5
// with NBR = 4 fails, so first_pass reads US and DS for existing branches only.
bool branches_exist(const PreState& s, int jw) {
    return s.BS(jw) >= 1 && s.BE(jw) <= s.NBR && s.BS(jw) <= s.BE(jw);
}

void first_pass(PreState& s, int jw) {
    if (!branches_exist(s, jw)) return;
    report(s, "(/3X,'Waterbody ',I0/5X,'Segments                 = ',I0,'-',I0/5X,'Branches                 = ',I0,'-',I0/5X,'Bottom elevation [ELBOT] =',F9.2,' m'/5X,'Surface layer       [KT] =',I9/5X,'Vertical spacing     [H]')",
           {jw, s.US(s.BS(jw)) - 1, s.DS(s.BE(jw)) + 1, s.BS(jw), s.BE(jw), s.ELBOT(jw), s.KTWB(jw)});
    // k2 is the last layer printed so far and advances inside the body: KMX = 40 gives 1-19, 20-38
    // and 39-40. The layouts hold 14 values, so a batch of 19 takes two labelled lines, 14 and 5,
    // for the layers and then for the heights.
    for (int k2 = 0; k2 < s.KMX;) {
        const int k1 = k2 + 1;
        k2 = std::min(k2 + 19, s.KMX);
        ReportItems layers, heights;
        for (int k = k1; k <= k2; ++k) {
            layers.emplace_back(k);
            heights.emplace_back(s.H(k, jw));
        }
        report(s, "(7X,'Layer',6X,14I5)", layers);
        report(s, "(7X,'Height (m) ',14F5.1)", heights);
    }
    for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
        report(s, "(5X,'Branch ',I0/7X,'Upstream segment',T31,'[US] = ',I0,T44,'Downstream ','segment       [DS] = ',I0/7X,'Upstream head segment [UHS] = ',I0,T44,'Downstream ','head segment [DHS] = ',I0)",
               {jb, s.US(jb), s.DS(jb), s.UHS(jb), s.DHS(jb)});
}

// The segment whose layer tops stand in the elevation column of the waterbody's tables: the
// downstream segment of its downstream branch, or of its last branch when JBDN is not one of its
// branches.
int elevation_segment(const PreState& s, int jw) {
    const int jb = s.JBDN(jw) >= s.BS(jw) && s.JBDN(jw) <= s.BE(jw) ? s.JBDN(jw) : s.BE(jw);
    return s.DS(jb);
}

void volume_tables(PreState& s, int jw) {
    const int kt = s.KTWB(jw);
    const int ie = elevation_segment(s, jw);
    // With one branch in the grid, only the waterbody table below is written. The layer loops of
    // both tables leave out layers 1 and KMX.
    if (s.NBR >= 2)
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb) {
            report(s, "(/1X,'Initial Branch Volume [VOLB] = ',F0.1,' m^3'/)", {s.VOLB(jb)});
            report(s, "(T34,'Branch ',I0,' Volume-Area-Elevation Table'/)", {jb});
            report(s, "(1X,'Layer',T12,'Elevation',T27,'Area',T39,'Volume',T48,'Active Cells',T62,'Average depth',T77,'Average width'/T15,'(m)',T24,'(1.0E6 m^2)',T37,'(1.0E6 m^3)',T66,'(m)',T82,'(m)'/)", {});
            for (int k = 2; k <= s.KMX - 1; ++k)
                report(s, k == kt ? kRowKT : kRow,
                       {k, s.EL(k, ie), s.BRANCH_AREA(k, jb) / 1.0E6f, s.BRANCH_VOLUME(k, jb) / 1.0E6f, s.BRANCH_CELLS(k, jb),
                        s.BRANCH_DEPTH(k, jb), s.BRANCH_WIDTH(k, jb)});
        }
    report(s, "(/1X,'Waterbody ',I0,' Initial Volume [VOLG] = ',F0.1,' m^3'/)", {jw, s.VOLG(jw)});
    report(s, "(T34,'Waterbody ',I0,' Volume-Area-Elevation Table'/)", {jw});
    report(s, "(1X,'Layer',T12,'Elevation',T27,'Area',T39,'Volume',T48,'Active Cells',T62,'Average depth',T77,'Average width',T92,'Residence time'/T15,'(m)',T24,'(1.0E6 m^2)',T37,'(1.0E6 m^3)',T66,'(m)',T82,'(m)',T96,'(days)'/)", {});
    for (int k = 2; k <= s.KMX - 1; ++k) {
        // Seven items; the residence time is the optional eighth. A volume of 8.64E6 m^3 with an
        // outflow of 10 m^3/s gives 8.64E6 / (10 * 86400) = 10 days. With neither flow above zero
        // the column stays blank and nothing is divided by zero.
        ReportItems row{k, s.EL(k, ie), s.WB_AREA(k, jw) / 1.0E6f, s.WB_VOLUME(k, jw) / 1.0E6f, s.WB_CELLS(k, jw),
                  s.WB_DEPTH(k, jw), s.WB_WIDTH(k, jw)};
        // Residence time: the volume at and below the layer over the average outflow, or over the
        // average inflow when nothing flows out.
        if (s.QOUTW_AVG(jw) > 0.0f)
            row.emplace_back(s.WB_VOLUME(k, jw) / (s.QOUTW_AVG(jw) * 86400.0f));
        else if (s.QINW_AVG(jw) > 0.0f)
            row.emplace_back(s.WB_VOLUME(k, jw) / (s.QINW_AVG(jw) * 86400.0f));
        report(s, k == kt ? kRowKT : kRow, row);
    }
}

void bathymetry_grid(PreState& s, int jw) {
    const std::string e(1, s.ESC);
    if (s.PRINTER_II)
        report(s, "(A)", {e + "&l1o4.8C" + e + "&a8L"});
    else if (s.PRINTER_III || s.PRINTER_IV)
        report(s, "(A)", {e + "&l1o4e4.8C" + e + "&a8L"});
    report(s, "(8X,'Waterbody ',I0,' Bathymetry [B], m')", {jw});
    static const rt::Format width_text("(F8.0)");
    const int last = s.DS(s.BE(jw));
    std::vector<std::string> texts;
    // Starts one before the first segment so that i1 begins at US: segments 2 to 40 print as 2-19,
    // 20-37 and 38-40.
    for (int i2 = s.US(s.BS(jw)) - 1; i2 < last;) {
        const int i1 = i2 + 1;
        i2 = std::min(i2 + 18, last);
        ReportItems segments, distances;
        for (int i = i1; i <= i2; ++i) {
            segments.emplace_back(i);
            // The I10 field needs an integer, and the distance is cut, not rounded: 1234.9 prints
            // as 1234.
            distances.emplace_back(static_cast<long long>(std::trunc(s.SEG_DIST(i))));
        }
        report(s, "(/7X,21I10)", segments);
        report(s, "(7X,21I10)", distances);
        for (int k = 1; k <= s.KMX; ++k) {
            texts.clear();
            for (int i = i1; i <= i2; ++i) texts.push_back(width_text.write({s.B(k, i)}).front());
            // The row is built after texts is complete and written before the next clear, so its
            // items stay valid even if they refer to the strings instead of copying them.
            ReportItems row{k};
            for (const std::string& t : texts) row.emplace_back(t);
            // Both layouts use eight columns before the widths, so the KT row lines up with the
            // others.
            report(s, k == s.KTWB(jw) ? "(1X,I3,1X,'KT',1X,25A10)" : "(1X,I3,4X,25A10)", row);
        }
    }
}

}  // namespace

void report_geometry(PreState& s) {
    report(s, "(/A8/3X,'Overall Grid'/5X,'Total'/7X,'segments [IMX] = ',I0/7X,'layers   [KMX] = ',I0/7X,'branches [NBR] = ',I0)",
           {"Geometry", s.IMX, s.KMX, s.NBR});
    for (int jw = 1; jw <= s.NWB; ++jw) first_pass(s, jw);
    const std::string codes = printer_codes(s);
    for (int jw = 1; jw <= s.NWB; ++jw) {
        // In Fortran carriage control a leading '+' means no line advance; with PRINTER_IV the
        // codes go out as an ordinary record.
        if (!codes.empty()) report(s, s.PRINTER_IV ? "(A)" : "('+',A)", {codes});
        if (waterbody_in_grid(s, jw)) {
            volume_tables(s, jw);
            bathymetry_grid(s, jw);
        }
        // PRINT_GRID takes its waterbody from s.JW, so this must be set first. The call is made
        // even when the tables above were skipped.
        s.JW = jw;
        PRINT_GRID(s, s.KTWB(jw));
    }
}

}  // namespace pre
