// CHECK_VOLUME_AREA_ELEVATION: per branch, the water-surface jumps across head links and between
// neighbouring segments, the surface against the bottom, the current upstream segment CUS and the
// branches linked to an inactive upstream segment; the segment distances and lengths, the initial
// branch and waterbody volumes (accumulated in 8-byte reals), the volume-area-elevation tables
// with their depths and widths, and the segments of each waterbody's report grids.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "preprocessor/checks/grid_checks.hpp"
#include "preprocessor/state/findings.hpp"

namespace pre {

namespace {

constexpr std::string_view kUpDifference = "Water surface elevation difference of";
constexpr std::string_view kDifference = "Water surface elevation difference of ";
constexpr std::string_view kBetween = " m between segment ";
constexpr std::string_view kBetweenNoBlank = "m between segment ";
constexpr std::string_view kAndSegment = "and segment ";
constexpr std::string_view kBelowBottom = "Water surface elevation is below bottom elevation at segment ";
constexpr std::string_view kCloseToBottom = "Water surface elevation is close to bottom elevation at segment ";
constexpr std::string_view kNoActive = "No active segments in branch ";
constexpr std::string_view kTooLowIn = "Water level too low in branch ";
constexpr std::string_view kDownCus = "[CUS(JB)=";
constexpr std::string_view kUpCus = " [CUS(JB)=";
constexpr std::string_view kDownConnected = "] connected to branch ";
constexpr std::string_view kUpConnected = "[ connected to branch ";
constexpr std::string_view kByDownstreamHead = " by downstream head";
constexpr std::string_view kByUpstreamHead = " by upstream head";

constexpr float kJump = 1.5f;

// Steps 1 and 2: the jumps across the branch's head links (external heads, code 1, and an
// upstream internal flow are not compared). A link to a segment outside the grid is left to the
// control-value checks.
void head_link_findings(PreState& s, int jb) {
    const int us = s.US(jb), ds = s.DS(jb), uhs = s.UHS(jb), dhs = s.DHS(jb);
    const rt::Format& layout = s.layouts.REAL2_INTS;
    if (!s.UP_INTERNAL_FLOW(jb) && uhs > 1 && uhs <= s.IMX) {
        const float d = std::fabs(s.ELWS(us) - s.ELWS(uhs));
        if (d > kJump) report_warning(s, layout, {kUpDifference, d, kBetween, us, kAndSegment, uhs});
    }
    if (dhs > 1 && dhs <= s.IMX) {
        const float d = std::fabs(s.ELWS(ds) - s.ELWS(dhs));
        if (d > kJump) report_warning(s, layout, {kDifference, d, kBetween, ds, kAndSegment, dhs});
    }
}

// Step 4: the surface against the bottom of every segment, and against its downstream neighbour.
void surface_findings(PreState& s, int jw, int jb) {
    for (int i = s.US(jb) - 1; i <= s.DS(jb) + 1; ++i) {
        const float bottom = s.EL(s.KB(i) + 1, i);
        if (s.ELWS(i) <= bottom)
            report_warning(s, s.layouts.INTS, {kBelowBottom, i});
        else if (s.ELWS(i) <= bottom + 0.4f * s.H(s.KB(i), jw))
            report_warning(s, s.layouts.INTS, {kCloseToBottom, i});
        if (i <= s.DS(jb)) {
            const float d = std::fabs(s.ELWS(i) - s.ELWS(i + 1));
            if (d > kJump) report_warning(s, s.layouts.REAL2_INTS, {kDifference, d, kBetweenNoBlank, i, kAndSegment, i + 1});
        }
    }
}

// Steps 5 and 6: the first segment after the last one with fewer than NL active layers.
void current_upstream_segment(PreState& s, int jw, int jb) {
    const int us = s.US(jb), ds = s.DS(jb);
    int cus = us;
    for (int i = us; i <= ds; ++i)
        if (s.KB(i) - s.KTWB(jw) < s.NL(jb) - 1) cus = i + 1;
    s.CUS(jb) = cus;
    if (cus > ds - 1) report_error(s, s.layouts.INTS, {kNoActive, jb});
    if (cus == us) return;
    for (int jjb = 1; jjb <= s.NBR; ++jjb) {
        if (s.DHS(jjb) == us)
            report_error(s, s.layouts.INTS, {kTooLowIn, jb, kDownCus, cus, kDownConnected, jjb, kByDownstreamHead});
        if (s.UHS(jjb) == us)
            report_error(s, s.layouts.INTS, {kTooLowIn, jb, kUpCus, cus, kUpConnected, jjb, kByUpstreamHead});
    }
}

// Step 7: the active cells' volumes; the surface cell holds the water above the top of layer KT
// (Z is zero or negative). Each cell's volume is a 4-byte product; the sums are 8-byte.
void initial_volumes(PreState& s, int jw, int jb) {
    const int kt = s.KTWB(jw);
    for (int i = s.US(jb); i <= s.DS(jb); ++i) {
        const float surface = s.DLX(i) * s.B(kt, i) * (s.H(kt, jw) - s.Z(i));
        s.VOLB(jb) += surface;
        s.VOLG(jw) += surface;
        for (int k = kt + 1; k <= s.KB(i); ++k) {
            const float cell = s.DLX(i) * s.B(k, i) * s.H(k, jw);
            s.VOLB(jb) += cell;
            s.VOLG(jw) += cell;
        }
    }
}

// Step 8: per layer from the bottom up, the plan area, the volume of the layer and all below it
// and the number of cells; the branch's rows are added to the waterbody's.
void branch_tables(PreState& s, int jw, int jb) {
    for (int k = s.KMX - 1; k >= 2; --k) {
        s.BRANCH_VOLUME(k, jb) = s.BRANCH_VOLUME(k + 1, jb);
        s.BRANCH_CELLS(k, jb) = s.BRANCH_CELLS(k + 1, jb);
        for (int i = s.US(jb); i <= s.DS(jb); ++i) {
            if (k > s.KB(i)) continue;
            s.BRANCH_AREA(k, jb) += s.B(k, i) * s.DLX(i);
            s.BRANCH_VOLUME(k, jb) += s.B(k, i) * s.H(k, jw) * s.DLX(i);
            s.BRANCH_CELLS(k, jb) += 1;
        }
        s.WB_AREA(k, jw) += s.BRANCH_AREA(k, jb);
        s.WB_VOLUME(k, jw) += s.BRANCH_VOLUME(k, jb);
        s.WB_CELLS(k, jw) += s.BRANCH_CELLS(k, jb);
    }
}

// Step 9 for one row: depth = volume / area and width = area / length, each left at 0.0 where
// its divisor is 0.0.
void depth_and_width(float area, float volume, float length, float& depth, float& width) {
    if (area != 0.0f) depth = volume / area;
    if (length != 0.0f) width = area / length;
}

void branch(PreState& s, int jw, int jb) {
    head_link_findings(s, jb);
    for (int i = s.DS(jb); i >= s.US(jb); --i) {
        s.SEG_DIST(i) = s.SEG_DIST(i + 1) + 0.5f * (s.DLX(i) + s.DLX(i + 1));
        s.BRANCH_LENGTH(jb) += s.DLX(i);
    }
    s.WB_LENGTH(jw) += s.BRANCH_LENGTH(jb);
    surface_findings(s, jw, jb);
    current_upstream_segment(s, jw, jb);
    initial_volumes(s, jw, jb);
    branch_tables(s, jw, jb);
}

// Step 10: the report grids' segments in the order listed; their deepest bottom layer is taken
// over the listed segments that lie in the grid.
void report_segments(PreState& s) {
    for (int jw = 1; jw <= s.NWB; ++jw) {
        s.SNP_NSEG(jw) = s.NISNP(jw);
        const int listed = std::min(s.NISNP(jw), s.SNP_SEG.extent1());
        for (int n = 1; n <= listed; ++n) {
            const int i = s.ISNP(n, jw);
            s.SNP_SEG(n, jw) = i;
            if (i >= 1 && i <= s.IMX) s.SNP_KBMAX(jw) = std::max(s.SNP_KBMAX(jw), s.KB(i));
        }
    }
}

}  // namespace

void CHECK_VOLUME_AREA_ELEVATION(PreState& s) {
    s.screen.write_list("Volume-area-elevation");
    if (s.LAYERS_IN_GRID) {
        for (int jw = 1; jw <= s.NWB; ++jw) {
            if (!s.WB_IN_GRID(jw)) continue;
            s.VOLG(jw) = 0.0;
            for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb) branch(s, jw, jb);
        }
        for (int k = s.KMX - 1; k >= 2; --k)
            for (int jw = 1; jw <= s.NWB; ++jw) {
                if (!s.WB_IN_GRID(jw)) continue;
                depth_and_width(s.WB_AREA(k, jw), s.WB_VOLUME(k, jw), s.WB_LENGTH(jw), s.WB_DEPTH(k, jw),
                                s.WB_WIDTH(k, jw));
                for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
                    depth_and_width(s.BRANCH_AREA(k, jb), s.BRANCH_VOLUME(k, jb), s.BRANCH_LENGTH(jb),
                                    s.BRANCH_DEPTH(k, jb), s.BRANCH_WIDTH(k, jb));
            }
    }
    report_segments(s);
}

}  // namespace pre
