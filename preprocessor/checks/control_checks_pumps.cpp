// Control-file value checks of the pumps, internal weirs, lateral withdrawals, tributaries and
// distributed tributaries: the last inflow/outflow groups. Rows that read the grid at a segment
// are made only where the grid has that segment and its active layers; a segment that lies in
// the grid's range but has no active layers there is reported instead.
#include "preprocessor/checks/check_engine.hpp"
#include "preprocessor/checks/control_checks.hpp"

namespace pre {

using namespace check;

namespace {

// Ends with "for " so that the caller's object word and the number can follow. The keywords are
// quoted with their leading blanks, which bring each to eight characters.
constexpr std::string_view kPlacementTail = "] /= \" SPECIFY\" or \"   DISTR\" or \" DENSITY\" for ";

// True when the segment lies just outside branch jb or at or beyond the ends of the grid. For a
// branch from 2 to 10 these are 1 and 11. The tests against 1 and IMX do not depend on jb, so a
// segment they catch is a boundary for every branch.
bool boundary_of(const PreState& s, int segment, int jb) {
    return segment >= s.IMX || segment < 1 || segment == s.US(jb) - 1 || segment == s.DS(jb) + 1;
}

// Reports a placement keyword that is not in PLACEMENT and does nothing for a valid one. The
// object text must bring its own trailing blank, as in "pump ", because the number is put straight
// after it.
void placement_keyword(PreState& s, std::string_view label, const K8& k, std::string_view object, int number) {
    if (one_of(k, PLACEMENT)) return;
    std::string text(label);
    text += k.view();
    text += kPlacementTail;
    text += object;
    report(s, E, Layout::INTS, {text, number});
}

// Checks the upstream side of a pump: its elevations against the grid and each other, then its
// withdrawal layers. The grid top and bottom are looked up separately, and a row that needs one of
// them is made only if that lookup succeeded.
void pump_upstream(PreState& s, int jpu) {
    const int i = s.IUPU(jpu);
    // Also keeps the reads of KB(i) and KB(i + 1) below within the segments 1 to IMX.
    if (i < 1 || i >= s.IMX) return;  // reported by the segment rows
    float top = 0.0f, bottom = 0.0f;
    const bool has_top = grid_top(s, i, top);
    const bool has_bottom = bottom_by_next(s, i, bottom);
    // One message covers a missing top, a missing bottom or both. The function goes on, because
    // the rows that compare the pump's own values need no grid.
    if (!has_top || !has_bottom) report_outside_grid(s, "Upstream pump segment [IUPU=", i, "pump ", jpu);
    const float epu = s.EPU(jpu), eon = s.EONPU(jpu), eoff = s.EOFFPU(jpu);
    if (has_top && epu > top) report(s, E, Layout::REAL_INT, {"Upstream pump elevation [EPU=", epu, "] > layer 2 for pump ", jpu});
    if (has_bottom && epu < bottom)
        report(s, E, Layout::REAL2_INTS,
               {"Upstream pump elevation [EPU=", epu, "] < bottom active layer [KB=", s.KB(i + 1), "] for pump ", jpu});
    if (has_top && eon > top)
        report(s, E, Layout::REAL_INT, {"Upstream elevation for turning pump on [EONPU=", eon, "] < layer 2 for pump ", jpu});
    if (has_bottom && eon < bottom)
        report(s, E, Layout::REAL2_INTS,
               {"Upstream elevation for turning pump on [EONPU=", eon, "] < bottom active layer [KB=", s.KB(i),
                "] for pump ", jpu});
    // The on elevation must be strictly above the off elevation: on at 98 and off at 96 passes,
    // both at 96 is reported.
    if (eon <= eoff)
        report(s, E, Layout::REAL_INT,
               {"Upstream elevation for turning pump on [EONPU=", eon,
                "] < the elevation for turning the pump off for pump ", jpu});
    if (has_top && eoff > top)
        report(s, E, Layout::REAL_INT,
               {"Upstream elevation for turning pump off [EOFFPU=", eoff, "] < grid top elevation for pump ", jpu});
    if (has_bottom && eoff < bottom)
        report(s, E, Layout::REAL2_INTS,
               {"Upstream elevation for turning pump off [EOFFPU=", eoff, "] > bottom active layer [KB=", s.KB(i),
                "] for pump ", jpu});
    if (s.KTPU(jpu) < 2)
        report(s, E, Layout::INTS, {"Top selective withdrawal layer [KTPU=", s.KTPU(jpu), "] < layer 2 for pump ", jpu});
    // The bottom layer may lie one below KB(i): with KB = 20, a KBPU of 21 passes and 22 is
    // reported.
    if (s.KBPU(jpu) > s.KB(i) + 1)
        report(s, E, Layout::INTS,
               {"Bottom selective withdrawal layer [KBPU=", s.KBPU(jpu), "] > bottom active layer [KB=", s.KB(i),
                "] for pump ", jpu});
    if (s.KTPU(jpu) > s.KBPU(jpu))
        report(s, E, Layout::INTS,
               {"Top selective withdrawal layer [KTPU=", s.KTPU(jpu), "] > bottom selective withdrawal layer [KBPU=",
                s.KBPU(jpu), "] for pump ", jpu});
    // With the on/off row above, the order that passes is EPU <= EOFFPU < EONPU. For EPU = 97,
    // EOFFPU = 96 and EONPU = 98 only the row for the off elevation fires.
    if (epu > eon) report(s, E, Layout::REAL_INT, {"Centerline elevation [EPU=", epu, "] > on elevation for pump ", jpu});
    if (epu > eoff) report(s, E, Layout::REAL_INT, {"Centerline elevation [EPU=", epu, "] > off elevation for pump ", jpu});
}

// Checks the inflow placement of a pump that has a downstream segment. The elevation rows are made
// whatever the placement keyword is, whereas tributaries checks elevations only for " SPECIFY".
void pump_downstream(PreState& s, int jpu) {
    const int j = s.IDPU(jpu);
    // Comes before the range test, so a bad keyword is reported even when the segment is outside
    // the grid.
    placement_keyword(s, "Inflow placement [PPPUC=", s.PPUC(jpu), "pump ", jpu);
    if (j < 1 || j >= s.IMX) return;  // reported by the segment rows
    float top = 0.0f, bottom = 0.0f;
    const bool has_top = grid_top(s, j, top);
    const bool has_bottom = bottom_by_next(s, j, bottom);
    // As on the upstream side, a failed lookup drops only the rows that need that value; the
    // comparisons with EPU and between ETPU and EBPU still run.
    if (!has_top || !has_bottom) report_outside_grid(s, "Downstream pump segment [IDPU=", j, "pump ", jpu);
    const float et = s.ETPU(jpu), eb = s.EBPU(jpu);
    const Layout l = Layout::REAL_INT;
    if (has_top && et > top)
        report(s, E, l, {"Downstream inflow placement top elevation [ETPU=", et, "] > grid top elevation for pump ", jpu});
    if (has_bottom && et < bottom)
        report(s, E, l, {"Downstream inflow placement top elevation [ETPU=", et, "] < bottom active cell elevation for pump ", jpu});
    if (has_top && eb > top)
        report(s, E, l, {"Downstream inflow placement bottom elevation [EBPU=", eb, "] > top elevation of pump ", jpu});
    if (has_bottom && eb < bottom)
        report(s, E, l,
               {"Downstream inflow placement bottom elevation [EBPU=", eb, "] < bottom active cell elevation for pump ", jpu});
    // Needs no grid value: the bottom of the placement may be level with the pump centerline but
    // not above it.
    if (eb > s.EPU(jpu))
        report(s, E, l, {"Downstream inflow placement bottom elevation [EBPU=", eb, "] > elevation of pump ", jpu});
    if (et < eb)
        report(s, E, l,
               {"Downstream inflow placement top elevation [ETPU=", et, "] < inflow placement bottom elevation for pump ", jpu});
}

void pumps(PreState& s) {
    heading(s, "    pumps");
    for (int jpu = 1; jpu <= s.NPU; ++jpu) {
        // The boundary rows are made per branch while the message names only the pump, so a
        // segment below 1 or at IMX or beyond gives one message for each branch.
        for (int jb = 1; jb <= s.NBR; ++jb) {
            if (boundary_of(s, s.IUPU(jpu), jb))
                report(s, E, Layout::INTS,
                       {"Upstream pump segment [IUPU=", s.IUPU(jpu), "] is located in a boundary segment for pump ", jpu});
            if (boundary_of(s, s.IDPU(jpu), jb))
                report(s, E, Layout::INTS,
                       {"Downstream pump segment [IDPU=", s.IDPU(jpu), "] is located in a boundary segment for pump ", jpu});
        }
        pump_upstream(s, jpu);
        // A downstream segment of 0 skips the placement keyword and the elevation rows.
        if (s.IDPU(jpu) != 0) pump_downstream(s, jpu);
    }
}

// Finds the waterbody of each weir to get its surface layer, then checks the weir's layers against
// that surface, each other and the grid, and last its segment against the ends of each branch.
void internal_weirs(PreState& s) {
    heading(s, "    internal weir");
    int kt = 0;  // the surface layer of the weir's waterbody; kept when no branch holds the weir
    for (int jwr = 1; jwr <= s.NIW; ++jwr) {
        const int iwr = s.IWR(jwr);
        // The weir input gives only a segment, so the waterbody is found through its branches: the
        // first one with a branch where US <= IWR <= DS supplies KTWB, and the search stops there.
        for (int jw = 1; jw <= s.NWB; ++jw) {
            const BranchRange br = branches_of(s, jw);
            bool held = false;
            for (int jb = br.first; jb <= br.last; ++jb)
                if (s.US(jb) <= iwr && iwr <= s.DS(jb)) held = true;
            if (held) {
                kt = s.KTWB(jw);
                break;
            }
        }
        // The top of the weir must lie strictly below the surface layer, and layer numbers grow
        // downward: with KT = 2 a KTWR of 2 is reported and 3 passes.
        if (s.KTWR(jwr) <= kt)
            report(s, E, Layout::INTS,
                   {"Internal weir surface layer [KTWR=", s.KTWR(jwr), "] < water surface layer [KT=", kt, "] for weir ", jwr});
        if (s.KTWR(jwr) > s.KBWR(jwr))
            report(s, E, Layout::INTS,
                   {"Internal weir top layer [KTWR=", s.KTWR(jwr), "] > weir bottom layer [KBWR=", s.KBWR(jwr),
                    "] for weir ", jwr});
        // The range test must come first, because the next condition indexes KB with the segment.
        // At IMX itself there is no next segment to read, so the bottom layer row is left out.
        if (iwr < 1 || iwr > s.IMX) {
            report_outside_grid(s, "Internal weir segment [IWR=", iwr, "weir ", jwr);
        } else if (iwr <= s.IMX - 1 && s.KBWR(jwr) > s.KB(iwr + 1)) {
            report(s, E, Layout::INTS,
                   {"Internal weir bottom layer [KBWR=", s.KBWR(jwr), "] > bottom active layer [KB=", s.KB(iwr),
                    "] for weir ", jwr});
        }
        // At most one of the three rows is made per branch. The last segment of a branch is
        // refused as well as the boundary segments on both sides of it; the first segment US is
        // accepted.
        for (int jb = 1; jb <= s.NBR; ++jb) {
            if (iwr == s.US(jb) - 1) {
                report(s, E, Layout::INTS,
                       {"Internal weir segment [IWR=", iwr, "] is an upstream boundary segment in branch ", jb});
            } else if (iwr == s.DS(jb) + 1) {
                report(s, E, Layout::INTS,
                       {"Internal weir segment [IWR=", iwr, "] is a downstream boundary segment in branch ", jb});
            } else if (iwr == s.DS(jb)) {
                report(s, E, Layout::INTS, {"Internal weir segment [IWR=", iwr, "] is a downstream segment in branch ", jb});
            }
        }
    }
}

// Segment 0 counts as an upstream boundary through branch 1 only, so that this clause gives one
// message and not one for each branch.
bool withdrawal_upstream_boundary(const PreState& s, int iwd, int jb) { return iwd == s.US(jb) - 1 || (jb == 1 && iwd == 0); }

// Checks the elevation of each withdrawal against the grid, its segment against the branch ends
// and its selective withdrawal layers. A segment that a boundary row will report does not also get
// the outside-grid message.
void lateral_withdrawals(PreState& s) {
    heading(s, "    lateral withdrawals");
    for (int jwd = 1; jwd <= s.NWD; ++jwd) {
        const int i = s.IWD(jwd);
        // The outside-grid message comes before the boundary rows in the report, so this first
        // pass finds out whether one of those rows will follow. Its conditions must stay the same
        // as in the loop below, or a segment could be reported twice or not at all.
        bool segment_reported = false;
        for (int jb = 1; jb <= s.NBR; ++jb)
            if (withdrawal_upstream_boundary(s, i, jb) || i == s.DS(jb) + 1) segment_reported = true;
        float top = 0.0f, bottom = 0.0f;
        // The order of the conditions matters: the range is tested before the grid is read at i.
        // Top and bottom may be used only when the whole expression is true, as a lookup that was
        // not reached leaves them at 0.
        const bool readable = i >= 1 && i < s.IMX && grid_top(s, i, top) && bottom_by_next(s, i, bottom);
        if (readable) {
            if (s.EWD(jwd) > top) {
                report(s, E, Layout::REAL_INT,
                       {"Withdrawal elevation [EWD=", s.EWD(jwd), "] > grid top elevation for withdrawal ", jwd});
            } else if (s.EWD(jwd) < bottom) {
                report(s, E, Layout::REALS_INT,
                       {"Withdrawal elevation [EWD=", s.EWD(jwd), "] < bottom active layer elevation [EL=", bottom,
                        "] for withdrawal ", jwd});
            }
        } else if (!segment_reported) {
            report_outside_grid(s, "Withdrawal segment [IWD=", i, "withdrawal ", jwd);
        }
        for (int jb = 1; jb <= s.NBR; ++jb) {
            if (withdrawal_upstream_boundary(s, i, jb)) {
                report(s, E, Layout::INTS,
                       {"Withdrawal segment [IWD=", i, "] is an upstream boundary segment in branch ", jb});
            } else if (i == s.DS(jb) + 1) {
                report(s, E, Layout::INTS,
                       {"Withdrawal segment [IWD=", i, "] is a downstream boundary segment in branch ", jb});
            }
        }
        if (s.KTWD(jwd) < 2)
            report(s, E, Layout::INTS, {"Top selective withdrawal layer [KTWD=", s.KTWD(jwd), "] < layer 2 for withdrawal ", jwd});
        // Repeats the range test instead of using readable, because this row needs only KB(i) and
        // is made even where the elevation lookups failed.
        if (i >= 1 && i < s.IMX && s.KBWD(jwd) > s.KB(i) + 1)
            report(s, E, Layout::INTS,
                   {"Bottom selective withdrawal layer [KBWD=", s.KBWD(jwd), "] > bottom active layer [KB=", s.KB(i),
                    "] for withdrawal ", jwd});
        if (s.KTWD(jwd) > s.KBWD(jwd))
            report(s, E, Layout::INTS,
                   {"Top selective withdrawal layer [KTWD=", s.KTWD(jwd), "] > bottom selective withdrawal layer [KBWD=",
                    s.KBWD(jwd), "] for withdrawal ", jwd});
    }
}

// Checks the placement keyword and the segment of each tributary, and goes on to the placement
// elevations only when the user specifies them.
void tributaries(PreState& s) {
    heading(s, "    tributaries");
    for (int jt = 1; jt <= s.NTR; ++jt) {
        const int i = s.ITR(jt);
        placement_keyword(s, "Inflow placement [PTRC=", s.PTRC(jt), "tributary ", jt);
        const bool in_branch = branch_holding(s, i) != 0;
        if (!in_branch)
            report(s, E, Layout::INTS, {"Tributary segment [ITR(", jt, ")=", i, "] is a boundary segment for tributary ", jt});
        // The comparison includes the leading blank of the keyword. For the other placements ETTR
        // and EBTR are not looked at.
        if (!(s.PTRC(jt) == " SPECIFY")) continue;
        const float et = s.ETTR(jt), eb = s.EBTR(jt);
        const Layout l = Layout::REAL_INT;
        float top = 0.0f, bottom = 0.0f;
        // Unlike the pump checks, this needs both the top and the bottom before it makes any grid
        // row.
        if (i >= 1 && i < s.IMX && grid_top(s, i, top) && bottom_by_next(s, i, bottom)) {
            if (et > top) report(s, E, l, {"Inflow placement top elevation [ETTR=", et, "] > grid top elevation for tributary ", jt});
            if (et < bottom)
                report(s, E, l, {"Inflow placement top elevation [ETTR=", et, "] < bottom active cell elevation for tributary ", jt});
            if (eb > top)
                report(s, E, l, {"Inflow placement bottom elevation [EBTR=", eb, "] > grid top elevation for tributary ", jt});
            if (eb < bottom)
                report(s, E, l,
                       {"Inflow placement bottom elevation [EBTR=", eb, "] < bottom active cell elevation for tributary ", jt});
        } else if (in_branch) {
            report_outside_grid(s, "Tributary segment [ITR=", i, "tributary ", jt);
        }
        // Stands outside the grid test because it compares two input values, and so runs for an
        // unreadable segment too.
        if (et < eb)
            report(s, E, l,
                   {"Inflow placement top elevation [ETTR=", et, "] < bottom elevation inflow placement for tributary ", jt});
    }
}

// A table with a single row, applied by make_rows_for_each with NBR as the count, one index per
// branch.
const Row kDistributedTributaries[] = {
    keyword(&PreState::DTRC, ON_OFF, "Distributed tributary control [DTRC=", "] must be either \" ON\" or \"OFF\" for branch ")
        .showing(Shown::Last3),
};

}  // namespace

// Runs the groups in the order of their headings. The heading "Output controls" at the end opens
// the next group; check_output_control does not write it and begins with its own first
// sub-heading.
void check_pumps_weirs_withdrawals_tributaries(PreState& s) {
    pumps(s);
    internal_weirs(s);
    lateral_withdrawals(s);
    tributaries(s);
    heading(s, "    distributed tributaries");
    make_rows_for_each(s, kDistributedTributaries, s.NBR);
    heading(s, "Output controls");
}

}  // namespace pre
