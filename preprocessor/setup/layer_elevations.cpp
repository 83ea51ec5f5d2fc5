// The last steps of the set-up of the checks: the index ranges of the grid (CHECK_GRID_RANGES)
// and the layer elevations EL with the grid-linkage walk (LAYER_ELEVATIONS).
//
// A sloping waterbody's elevations start at its downstream branch JBDN and are carried from a
// branch whose elevations are set to the next along four kinds of link (a downstream head inside
// a done branch, a done branch starting from the last segment, a done branch starting inside,
// an upstream head inside a done branch). A branch that cannot be reached is a linkage error;
// the walk never stops the run.
#include <cmath>
#include <string_view>

#include "preprocessor/setup/setup_checks.hpp"
#include "preprocessor/state/findings.hpp"

namespace pre {

namespace {

constexpr std::string_view kTooFewLayers = "Number of layers [KMX=";
constexpr std::string_view kTooFewLayersEnd = "] < 3";
constexpr std::string_view kBranchFirst = "Branch segments [US-1=";
constexpr std::string_view kBranchLast = "] to [DS+1=";
constexpr std::string_view kBranchGrid = "] outside segments 1 to ";
constexpr std::string_view kBranchOf = " for branch ";
constexpr std::string_view kBranchReversed = "Branch upstream segment [US=";
constexpr std::string_view kBranchReversedEnd = "] > downstream segment [DS=";
constexpr std::string_view kBranchReversedOf = "] for branch ";
constexpr std::string_view kWbFirst = "Waterbody branches [BS=";
constexpr std::string_view kWbLast = "] to [BE=";
constexpr std::string_view kWbGrid = "] not a range inside branches 1 to ";
constexpr std::string_view kWbOf = " for waterbody ";

constexpr std::string_view kLinkage =
    "Error in grid linkage - check [US], [DS], [UHS], [DHS], and or [JBDN] for waterbody ";
constexpr std::string_view kNotLogical = "Model linkage not logical for waterbody ";
constexpr std::string_view kSlopeWarning1 = "Branch ";
constexpr std::string_view kSlopeWarning1End = " has non-zero slope and is only";
constexpr std::string_view kSlopeWarning2 = "connected through a UHS BC. This may not be";
constexpr std::string_view kSlopeWarning3 = "a problem:if it is,change branch to a waterbody";

enum class Start { FromDownstream, FromUpstream, FromJunction };

// The walk over one sloping waterbody.
class LinkageWalk {
public:
    LinkageWalk(PreState& s, int jw) : s_(s), jw_(jw) {}

    void run() {
        const int nb = s_.BE(jw_) - s_.BS(jw_) + 1;
        for (int jb = 1; jb <= s_.NBR; ++jb) s_.BRANCH_DONE(jb) = 0;
        jb_ = s_.JBDN(jw_);
        if (jb_ < s_.BS(jw_) || jb_ > s_.BE(jw_)) {
            // No branch to start from: the walk cannot begin.
            report_error(s_, s_.layouts.INTS, {kLinkage, jw_});
            return;
        }
        s_.BRANCH_DONE(jb_) = 1;
        int ndone = 1, npass = 0;
        s_.EL(s_.KMX, s_.DS(jb_) + 1) = s_.ELBOT(jw_);
        start_ = Start::FromDownstream;
        bool connected = true;
        while (ndone <= nb) {
            if (++npass > s_.NBR) {
                report_error(s_, s_.layouts.INTS, {kNotLogical, jw_});
                return;
            }
            if (connected) {
                fill_branch();
                start_ = Start::FromDownstream;
            }
            if (ndone == nb) return;
            connected = search();
            if (connected)
                ++ndone;
            else
                report_error(s_, s_.layouts.INTS, {kLinkage, jw_});
        }
    }

private:
    float& EL(int k, int i) { return s_.EL(k, i); }
    float DLX(int i) const { return s_.DLX(i); }

    // EL(K,I) for K = KMX-1 .. 1 from EL(KMX,I): layer tops spaced by H(K) along the bed normal.
    void column(int i, float cosine) {
        for (int k = s_.KMX - 1; k >= 1; --k) EL(k, i) = EL(k + 1, i) + s_.H(k, jw_) * cosine;
    }

    void fill_branch() {
        const int kmx = s_.KMX, us = s_.US(jb_), ds = s_.DS(jb_);
        const float slope = s_.SLOPE(jb_);
        const float cosine = std::cos(std::atan(slope));
        switch (start_) {
        case Start::FromDownstream:
            for (int i = ds; i >= us - 1; --i) {
                EL(kmx, i) = i == ds ? EL(kmx, ds + 1) : EL(kmx, i + 1) + 0.5f * (DLX(i) + DLX(i + 1)) * slope;
                column(i, cosine);
            }
            boundary_columns(us, ds, slope);
            break;
        case Start::FromUpstream:
            for (int i = us; i <= ds + 1; ++i) {
                EL(kmx, i) = i == us ? EL(kmx, us - 1) : EL(kmx, i - 1) - 0.5f * (DLX(i - 1) + DLX(i)) * slope;
                column(i, cosine);
            }
            boundary_columns(us, ds, slope);
            break;
        case Start::FromJunction: {
            const int ij = s_.UHS(jjb_);
            column(ij, cosine);
            for (int i = ij + 1; i <= ds; ++i) {
                EL(kmx, i) = EL(kmx, i - 1) - 0.5f * (DLX(i - 1) + DLX(i)) * slope;
                column(i, cosine);
            }
            for (int i = ij - 1; i >= us; --i) {
                EL(kmx, i) = EL(kmx, i + 1) + 0.5f * (DLX(i) + DLX(i + 1)) * slope;
                column(i, cosine);
            }
            break;
        }
        }
    }

    void boundary_columns(int us, int ds, float slope) {
        const bool up_head = s_.UHS(jb_) != 0 && !s_.UP_INTERNAL_FLOW(jb_);
        const bool down_head = s_.DHS(jb_) != 0;
        for (int k = s_.KMX; k >= 1; --k) {
            EL(k, us - 1) = up_head ? EL(k, us) + slope * DLX(us) : EL(k, us);
            EL(k, ds + 1) = down_head ? EL(k, ds) - slope * DLX(ds) : EL(k, ds);
        }
    }

    // Connects the first branch not done to a done one by the first link that holds; false when
    // no branch can be connected.
    bool search() {
        const int kmx = s_.KMX, bs = s_.BS(jw_), be = s_.BE(jw_);
        for (int jb2 = bs; jb2 <= be; ++jb2) {
            if (s_.BRANCH_DONE(jb2) == 1) continue;
            const int us2 = s_.US(jb2), ds2 = s_.DS(jb2);
            const float slope2 = s_.SLOPE(jb2);
            for (int jjb = bs; jjb <= be; ++jjb) {
                if (s_.BRANCH_DONE(jjb) != 1) continue;
                const int usj = s_.US(jjb), dsj = s_.DS(jjb), uhsj = s_.UHS(jjb);
                const int dhs2 = s_.DHS(jb2), uhs2 = s_.UHS(jb2);
                if (usj <= dhs2 && dhs2 <= dsj) {
                    EL(kmx, ds2 + 1) = EL(kmx, dhs2) + 0.5f * (DLX(ds2) + DLX(dhs2)) * slope2;
                    start_ = Start::FromDownstream;
                } else if (uhsj == ds2) {
                    EL(kmx, ds2 + 1) = EL(kmx, usj) + 0.5f * (DLX(usj) + DLX(ds2)) * slope2;
                    start_ = Start::FromDownstream;
                } else if (us2 <= uhsj && uhsj <= ds2) {
                    EL(kmx, uhsj) = EL(kmx, usj) + 0.5f * s_.SLOPE(jjb) * DLX(usj);
                    start_ = Start::FromJunction;
                    jjb_ = jjb;
                } else if (usj <= uhs2 && uhs2 <= dsj) {
                    EL(kmx, us2 - 1) = EL(kmx, uhs2) - 0.5f * slope2 * DLX(us2);
                    start_ = Start::FromUpstream;
                    if (slope2 != 0.0f) {
                        COUNT_WARNING(s_);
                        write_warning_line(s_, s_.layouts.INTS, {kSlopeWarning1, jb2, kSlopeWarning1End});
                        write_warning_line(s_, s_.layouts.A, {kSlopeWarning2});
                        write_warning_line(s_, s_.layouts.A, {kSlopeWarning3});
                    }
                } else {
                    continue;
                }
                s_.BRANCH_DONE(jb2) = 1;
                jb_ = jb2;
                return true;
            }
        }
        return false;
    }

    PreState& s_;
    const int jw_;
    int jb_ = 0;   // the branch to fill next
    int jjb_ = 0;  // the done branch of a junction start
    Start start_ = Start::FromDownstream;
};

// The flat rule: every column of the waterbody from ELBOT up by the layer thicknesses.
void flat_elevations(PreState& s, int jw) {
    for (int i = s.US(s.BS(jw)) - 1; i <= s.DS(s.BE(jw)) + 1; ++i) {
        s.EL(s.KMX, i) = s.ELBOT(jw);
        for (int k = s.KMX - 1; k >= 1; --k) s.EL(k, i) = s.EL(k + 1, i) + s.H(k, jw);
    }
}

}  // namespace

void CHECK_GRID_RANGES(PreState& s) {
    s.BRANCH_IN_GRID.allocate(s.NBR);
    s.WB_IN_GRID.allocate(s.NWB);
    s.LAYERS_IN_GRID = s.KMX >= 3;
    if (!s.LAYERS_IN_GRID) report_error(s, s.layouts.INTS, {kTooFewLayers, s.KMX, kTooFewLayersEnd});
    for (int jb = 1; jb <= s.NBR; ++jb) {
        // Both boundary segments inside the grid and the branch's segments in order: no check
        // that walks US-1 .. DS+1 then reads outside the arrays.
        const int first = s.US(jb) - 1, last = s.DS(jb) + 1;
        const bool inside = first >= 1 && first <= s.IMX && last >= 1 && last <= s.IMX;
        s.BRANCH_IN_GRID(jb) = inside && s.US(jb) <= s.DS(jb);
        if (!inside)
            report_error(s, s.layouts.INTS, {kBranchFirst, first, kBranchLast, last, kBranchGrid, s.IMX, kBranchOf, jb});
        else if (!s.BRANCH_IN_GRID(jb))
            report_error(s, s.layouts.INTS, {kBranchReversed, s.US(jb), kBranchReversedEnd, s.DS(jb), kBranchReversedOf, jb});
    }
    for (int jw = 1; jw <= s.NWB; ++jw) {
        const int bs = s.BS(jw), be = s.BE(jw);
        const bool range = 1 <= bs && bs <= be && be <= s.NBR;
        if (!range) report_error(s, s.layouts.INTS, {kWbFirst, bs, kWbLast, be, kWbGrid, s.NBR, kWbOf, jw});
        bool branches = range;
        for (int jb = bs; range && jb <= be; ++jb) branches = branches && s.BRANCH_IN_GRID(jb);
        s.WB_IN_GRID(jw) = branches;
    }
}

void LAYER_ELEVATIONS(PreState& s) {
    if (!s.LAYERS_IN_GRID) return;
    for (int jw = 1; jw <= s.NWB; ++jw) {
        if (!s.WB_IN_GRID(jw)) continue;
        if (s.ZERO_SLOPE(jw))
            flat_elevations(s, jw);
        else
            LinkageWalk(s, jw).run();
    }
}

}  // namespace pre
