// CHECK_BATHYMETRY: the surface layer KTI, surface offset Z and bottom layer KB of every
// segment and KTWB, KBMAX of every waterbody, found while the initial water surface is checked;
// then the width checks (boundary segments, growth downward, small widths, the boundary layers),
// the boundary segments' widths copied from their neighbours, the width ratio of neighbouring
// segments, and the layer thicknesses. A water surface below the grid stops the run.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "preprocessor/checks/grid_checks.hpp"
#include "preprocessor/state/card_error.hpp"
#include "preprocessor/state/findings.hpp"

namespace pre {

namespace {

constexpr std::string_view kTooLow = "Water surface elevation too low in branch ";
constexpr std::string_view kAtSegment = " at segment ";
constexpr std::string_view kUpBoundary = "Upstream boundary segment width [B(";
constexpr std::string_view kDownBoundary = "Downstream boundary segment width [B(";
constexpr std::string_view kBoundaryEnd = "] /= 0 for branch ";
constexpr std::string_view kCellWidth = "Cell width [B(";
constexpr std::string_view kComma = ",";
constexpr std::string_view kEquals = ")=";
constexpr std::string_view kGrows = "] > [B(";
constexpr std::string_view kSmall = "] < 5m which can cause stability problems";
constexpr std::string_view kSurfaceLayer = "Surface boundary layer cell width [B(1,";
constexpr std::string_view kBottomLayer = "Bottom boundary layer cell width [B(";
constexpr std::string_view kNonZero = "] /= 0";
constexpr std::string_view kRatio = "] < or > 7x width [B(";
constexpr std::string_view kRatioEnd = "]";
constexpr std::string_view kThickness = "Layer thickness [H =";
constexpr std::string_view kNotPositive = "] <= 0.0 m for layer ";
constexpr std::string_view kThin = "] <  0.1 m for layer ";
constexpr std::string_view kThick = "] >  3.0 m for layer ";
constexpr std::string_view kInWaterbody = " in waterbody ";
// No water body is 10 km deep: a thicker layer is a mistyped value, whose volumes would overflow.
constexpr float kThickest = 10000.0f;
constexpr std::string_view kTooThick = "] > 10000 m, deeper than any water body, for layer ";

// Step 2: the layers of every segment of the waterbody's branches.
void surface_and_bottom_layers(PreState& s, int jw) {
    const int kmx = s.KMX;
    for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb) {
        s.ALPHA(jb) = std::atan(s.SLOPE(jb));
        bool too_low = false;
        for (int i = s.US(jb) - 1; i <= s.DS(jb) + 1; ++i) {
            int k = 2;
            while (k < kmx && s.EL(k, i) > s.ELWS(i)) {
                ++k;
                if (k == kmx) FATAL_STOP(s, FatalExit::SurfaceBelowGrid, i);
            }
            s.Z(i) = (s.EL(k, i) - s.ELWS(i)) / std::cos(s.ALPHA(jb));
            s.KTWB(jw) = std::max({s.KTWB(jw), k, 2});
            s.KTI(i) = std::max(k - 1, 2);
            if (s.KTWB(jw) >= kmx && !too_low) {
                report_error(s, s.layouts.INTS, {kTooLow, jb, kAtSegment, i});
                too_low = true;
            }
            int kb = 2;
            while (kb < kmx - 1 && s.B(kb + 1, i) != 0.0f) ++kb;
            s.KB(i) = kb;
            s.KBMAX(jw) = std::max(s.KBMAX(jw), s.KB(i));
        }
        s.KB(s.US(jb) - 1) = s.KB(s.US(jb));
        s.KB(s.DS(jb) + 1) = s.KB(s.DS(jb));
    }
}

// Step 3 for one branch.
void width_findings(PreState& s, int jb) {
    const int us = s.US(jb), ds = s.DS(jb), kmx = s.KMX;
    const rt::Format& cell = s.layouts.CELL_REAL;
    for (int k = 1; k <= kmx; ++k) {
        if (s.B(k, us - 1) != 0.0f)
            report_error(s, cell, {kUpBoundary, k, kComma, us - 1, kEquals, s.B(k, us - 1), kBoundaryEnd, jb});
        if (s.B(k, ds + 1) != 0.0f)
            report_error(s, cell, {kDownBoundary, k, kComma, ds + 1, kEquals, s.B(k, ds + 1), kBoundaryEnd, jb});
    }
    for (int i = us; i <= ds; ++i) {
        for (int k = 2; k <= s.KB(i); ++k) {
            const float b = s.B(k, i), below = s.B(k + 1, i);
            if (below != 0.0f && below > b)
                report_error(s, cell, {kCellWidth, k + 1, kComma, i, kEquals, below, kGrows, k, kComma, i, kEquals, b});
            if (b > 0.0f && b < 5.0f) report_warning(s, cell, {kCellWidth, k, kComma, i, kEquals, b, kSmall});
        }
        if (s.B(1, i) != 0.0f)
            report_error(s, s.layouts.INT_REAL, {kSurfaceLayer, i, kEquals, s.B(1, i), kNonZero});
        else if (s.B(kmx, i) != 0.0f)
            report_error(s, cell, {kBottomLayer, kmx, kComma, i, kEquals, s.B(kmx, i), kNonZero});
    }
}

// Step 5 for one branch: neighbouring segments whose widths differ sevenfold or more.
void width_ratio_findings(PreState& s, int jb) {
    for (int i = s.US(jb); i <= s.DS(jb) - 1; ++i)
        for (int k = 2; k <= s.KB(i); ++k) {
            const float b = s.B(k, i), next = s.B(k, i + 1);
            if (b != 0.0f && next != 0.0f && (b / next >= 7.0f || next / b >= 7.0f))
                report_warning(s, s.layouts.CELL_REAL,
                               {kCellWidth, k, kComma, i, kEquals, b, kRatio, k, kComma, i + 1, kEquals, next, kRatioEnd});
        }
}

void thickness_findings(PreState& s, int jw) {
    const rt::Format& layout = s.layouts.REAL2_INTS;
    for (int k = 1; k <= s.KMX; ++k) {
        const float h = s.H(k, jw);
        if (h <= 0.0f)
            report_error(s, layout, {kThickness, h, kNotPositive, k, kInWaterbody, jw});
        else if (h < 0.1f)
            report_warning(s, layout, {kThickness, h, kThin, k, kInWaterbody, jw});
        else if (h > kThickest)
            report_error(s, layout, {kThickness, h, kTooThick, k, kInWaterbody, jw});
        else if (h > 3.0f)
            report_warning(s, layout, {kThickness, h, kThick, k, kInWaterbody, jw});
    }
}

// A segment orientation beyond one turn either way is no direction (a mistyped value).
void orientation_findings(PreState& s, int jw) {
    static const rt::Format layout("(A,E10.3,A,I0)");
    constexpr float kTurn = 6.2832f;
    for (int i = s.US(s.BS(jw)) - 1; i <= s.DS(s.BE(jw)) + 1; ++i)
        if (s.PHI0(i) < -kTurn || s.PHI0(i) > kTurn)
            report_error(s, layout, {"Segment orientation [PHI0=", s.PHI0(i), "] outside -2 pi to 2 pi rad for segment ", i});
}

}  // namespace

void CHECK_BATHYMETRY(PreState& s) {
    s.screen.write_list("Bathymetry file checks");
    s.screen.write_list("  water surface elevations");
    // Grids whose index ranges lie outside the arrays were reported by the set-up and are
    // skipped here.
    const bool layers = s.LAYERS_IN_GRID;
    for (int jw = 1; jw <= s.NWB; ++jw)
        if (layers && s.WB_IN_GRID(jw)) surface_and_bottom_layers(s, jw);

    s.screen.write_list("  widths");
    for (int jb = 1; jb <= s.NBR; ++jb)
        if (layers && s.BRANCH_IN_GRID(jb)) width_findings(s, jb);
    for (int jb = 1; jb <= s.NBR; ++jb) {
        if (!layers || !s.BRANCH_IN_GRID(jb)) continue;
        for (int k = 2; k <= s.KMX; ++k) {
            s.B(k, s.US(jb) - 1) = s.B(k, s.US(jb));
            s.B(k, s.DS(jb) + 1) = s.B(k, s.DS(jb));
        }
    }
    for (int jb = 1; jb <= s.NBR; ++jb)
        if (layers && s.BRANCH_IN_GRID(jb)) width_ratio_findings(s, jb);

    s.screen.write_list("  layer thickness");
    for (int jw = 1; jw <= s.NWB; ++jw) thickness_findings(s, jw);
    for (int jw = 1; jw <= s.NWB; ++jw)
        if (s.WB_IN_GRID(jw)) orientation_findings(s, jw);
}

}  // namespace pre
