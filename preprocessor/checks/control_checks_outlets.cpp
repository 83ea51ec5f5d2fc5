// Control-file value checks of the outlet structures and the pipes, the first groups under
// "  inflow/outflow". Most rows compare a layer or an elevation with the grid at the structure's
// segment (EL, KB, B); a row that cannot read the grid there reports the segment instead.
#include <array>
#include <cmath>

#include "preprocessor/checks/check_engine.hpp"
#include "preprocessor/checks/control_checks.hpp"

namespace pre {

using namespace check;

namespace {

// Eight-character fields, right-justified as in the control file; the comparison with "    LINE"
// further down relies on the same padding.
constexpr std::array<std::string_view, 2> kSink{"    LINE", "   POINT"};
constexpr std::string_view kPlacementPipe = "] /= \"SPECIFY\" or \"DISTR\" or \"DENSITY\" for pipe ";

// The layer of the structure's centreline at segment id: the layer whose top is the lowest layer
// top at or above the elevation (1 when the segment has fewer than two active layers).
int centreline_layer(const PreState& s, float elevation, int id) {
    // With layer tops EL(2)=100, EL(3)=98, EL(4)=96 and KB=6, an elevation of 97 moves k to 3 and
    // then to 4, where 96 is below it, and the result is layer 3. An elevation of exactly 98 also
    // gives 3, because the test includes equality.
    int k = 2;
    while (k < s.KB(id) + 1 && s.EL(k, id) >= elevation) ++k;
    // Above EL(2) the loop does not run and the result is 1; below the whole column it stops at
    // KB(id)+1 and the result is the bottom active layer.
    return k - 1;
}

// A structure sits in the downstream segment of its branch. The layer tests together ask for 2 <=
// KTSTR <= KSTR <= KBSTR <= KB, and each broken link has its own message, so one structure can
// give several.
void outlet_structure(PreState& s, int js, int jb) {
    const int id = s.DS(jb);
    const int kt = s.KTSTR(js, jb), kb = s.KBSTR(js, jb);
    const float estr = s.ESTR(js, jb);
    // The range test must stand before KB(id), since it keeps the subscript inside the grid. A
    // segment without an active layer counts as outside too, as it has no layer to compare with.
    const bool in_grid = id >= 1 && id <= s.IMX && s.KB(id) >= 1;
    // The 0 is a filler for a segment outside the grid; each use of kstr below is guarded by
    // in_grid, and a new use must be as well.
    const int kstr = in_grid ? centreline_layer(s, estr, id) : 0;

    if (kt < 2) report(s, E, Layout::INTS, {"Structure ", js, " selective withdrawal top layer [KTSTR=", kt, "] < 2 for branch ", jb});
    if (kt > kb)
        report(s, E, Layout::INTS,
               {"Structure ", js, " selective withdrawal top layer [KTSTR=", kt,
                "] > bottom selective withdrawal layer [KBSTR=", kb, "] in branch ", jb});
    // The two tests above need just the control file and are made in any case. Those that need the
    // grid are replaced by one message about the segment.
    if (!in_grid) {
        report_outside_grid(s, "Downstream segment [DS=", id, "structure ", js);
    } else {
        // With the centreline in layer 3, a KTSTR of 4 or a KBSTR of 2 is an error, while 2 and 5
        // pass if the segment reaches down to layer 5. A centreline above the grid gives layer 1,
        // so any KTSTR of 2 or more is then reported.
        if (kt > kstr)
            report(s, E, Layout::INTS,
                   {"Structure ", js, " selective withdrawal top layer [KTSTR=", kt, "] > centerline elevation [KSTR=",
                    kstr, "] in branch ", jb});
        if (kb > s.KB(id))
            report(s, E, Layout::INTS,
                   {"Structure ", js, " selective withdrawal bottom layer [KBSTR=", kb, "] > bottom active layer [KB=",
                    s.KB(id), "] in branch ", jb});
        if (kb < kstr)
            report(s, E, Layout::INTS,
                   {"Structure ", js, " Selective withdrawal bottom layer [KBSTR=", kb,
                    "] < centerline layer elevation [KSTR=", kstr, "] in branch ", jb});
    }
    const K8& sink = s.SINKC(js, jb);
    if (!one_of(sink, kSink)) {
        std::string text(" sink type [SINKC=");
        text += sink.view();
        text += "] /= \"    LINE\" or \"   POINT\" in branch ";
        report(s, E, Layout::INTS, {"Structure ", js, text, jb});
    }
    // The width is read for a line sink alone; for a point sink WSTR may hold anything.
    if (sink == "    LINE") {
        const float w = s.WSTR(js, jb);
        if (w <= 0.0f) report(s, E, Layout::INT_REAL, {"Structure ", js, " width [WSTR=", w, "] <= 0 in branch ", jb});
        // The width is compared with the cell at the layer of the centreline, not with the widest
        // or the surface cell of the segment.
        if (in_grid && w > s.B(kstr, id)) {
            // The values run out within the first pass of the repeated groups: the width as F0.3,
            // layer and segment as I0, the cell width as F0.2 and the branch as I0.
            static const rt::Format width_layout("(A,I0,A,2(F0.3,2(A,I0,A,I0,A,F0.2,A,I0)))");
            report(s, E, width_layout,
                   {"Structure ", js, " width [WSTR=", w, "] > cell width [B(", kstr, ",", id, ")=", s.B(kstr, id),
                    "] in branch ", jb});
        }
    }
    float bottom = 0.0f, top = 0.0f;
    // The order of the terms matters: the lookup fills bottom and tells whether it could, so the
    // elevation is compared only with a value that was really read. An elevation equal to the
    // limit passes, and the same holds for the grid top below.
    if (in_grid && below_bottom_cell(s, id, bottom) && estr < bottom)
        report(s, E, Layout::REAL_INT,
               {"Selective withdrawal elevation [ESTR=", estr, "] < the bottom active cell elevation [EL(", s.KB(id) + 1,
                ")=", bottom, "] for structure ", js});
    if (in_grid && grid_top(s, id, top) && estr > top)
        report(s, E, Layout::REALS_INT,
               {"Selective withdrawal elevation [ESTR=", estr, "] > grid top layer elevation [EL(2)=", top,
                "] for structure ", js});
}

void outlet_structures(PreState& s) {
    heading(s, "    outlet structures");
    for (int jw = 1; jw <= s.NWB; ++jw) {
        const BranchRange br = branches_of(s, jw);
        for (int jb = br.first; jb <= br.last; ++jb) {
            // Structures belong only to branches with a downstream flow boundary. There a count of
            // 0 is a warning and elsewhere a count of 1 or more is an error; a negative count
            // passes both and is reported with the other negative counts under the control limits.
            if (s.DN_FLOW(jb)) {
                if (s.NSTR(jb) == 0)
                    report(s, W, Layout::INTS,
                           {"No structures defined [NSTR=0] for downstream flow boundary in branch ", jb});
                // Bounded by NST, the number of structures the arrays are meant to hold, so that a
                // larger NSTR does not run past them.
                for (int js = 1; js <= upto(s.NSTR(jb), s.NST); ++js) outlet_structure(s, js, jb);
            } else if (s.NSTR(jb) >= 1) {
                report(s, E, Layout::INTS,
                       {"Number of outlet structures [NSTR=", s.NSTR(jb), "] > 0 for branch ", jb,
                        ", but this branch has an internal head or flow downstream boundary"});
            }
        }
    }
}

// Rows 104-112: the pipe's own values.
const Row kPipeValues[] = {
    real(&PreState::WPI, le(0.0f), E, "Pipe diameter [WPI=", "] <= 0 for pipe "),
    real(&PreState::WPI, gt(5.0f), W, "Pipe diameter [WPI=", "] > 5 for pipe "),
    real(&PreState::DLXPI, le(0.0f), E, "Pipe length [DLXPI=", "] <= 0 for pipe "),
    real(&PreState::DLXPI, gt(1000.0f), W, "Pipe length [DLXPI=", "] > 1000 m for pipe "),
    real(&PreState::FPI, le(0.0f) || gt(1.0f), E, "Friction factor [FPI=", "] < 0 or > 1 for pipe "),
    real(&PreState::FMINPI, lt(0.0f), E, "Minor friction [FMINPI=", "] <  0 for pipe "),
    real(&PreState::FMINPI, gt(10.0f), W, "Minor friction [FMINPI=", "] > 10 for pipe "),
    keyword(&PreState::PUPIC, PLACEMENT, "Upstream inflow placement [PUPIC=", kPlacementPipe),
    integer(&PreState::KTUPI, lt(2), E, "Selective withdrawal top layer [KTUPI=", "] < 2 for pipe "),
};

// Kept apart from kPipeValues because it applies just to a pipe with a downstream segment, and so
// is made from pipe_downstream_end.
const Row kPipeDownstreamTop[] = {
    integer(&PreState::KTDPI, lt(2), E, "Downstream selective withdrawal top layer [KTDPI=", "] < 2 for pipe "),
};

void pipe_upstream_end(PreState& s, int jp) {
    const int i = s.IUPI(jp);
    // The last segment is refused along with those outside, which keeps both i and i + 1 within
    // the grid for the lookups below.
    if (i < 1 || i >= s.IMX) {
        report_outside_grid(s, "Upstream segment [IUPI=", i, "pipe ", jp);
        return;
    }
    float top = 0.0f, bottom = 0.0f;
    const bool has_top = grid_top(s, i, top);
    const bool has_bottom = bottom_by_next(s, i, bottom);
    // Each limit keeps its own flag, so when one cannot be read the segment is reported and the
    // elevation is still compared with the other.
    if (!has_top || !has_bottom) report_outside_grid(s, "Upstream segment [IUPI=", i, "pipe ", jp);
    const float eupi = s.EUPI(jp);
    if (has_top && eupi > top)
        report(s, E, Layout::REALS_INT,
               {"Upstream elevation [EUPI=", eupi, "] > top elevation of the grid [EL=", top, "] for pipe ", jp});
    if (has_bottom && eupi < bottom)
        report(s, E, Layout::REAL_INT, {"Upstream elevation [EUPI=", eupi, "] < elevation of the bottom active cell for pipe ", jp});
    // ETUPI and KBUPI are compared with the grid only when the placement is given by the user;
    // under the other placements a value out of range gives no message here.
    if (!(s.PUPIC(jp) == " SPECIFY")) return;
    const float etupi = s.ETUPI(jp);
    if (has_top && etupi > top)
        report(s, E, Layout::REAL_INT,
               {"Upstream inflow placement top elevation [ETUPI=", etupi, "] > top elevation of the grid for pipe ", jp});
    if (has_bottom && etupi < bottom)
        report(s, E, Layout::REAL_INT,
               {"Upstream inflow placement top elevation [ETUPI=", etupi,
                "] < elevation of the bottom active cell for pipe ", jp});
    if (s.KBUPI(jp) > s.KB(i))
        report(s, E, Layout::INTS,
               {"Upstream selective withdrawal bottom layer [KBUPI=", s.KBUPI(jp), "] > segment bottom active layer [KB=",
                s.KB(i), "] for pipe ", jp});
}

void pipe_downstream_end(PreState& s, int jp) {
    const int i = s.IDPI(jp);
    // The branch holding the segment never has it as its own boundary segment: a segment that no
    // branch holds (one between two branches) is the boundary segment this row is after.
    const bool boundary = i < 2 || i >= s.IMX || s.JBDPI(jp) == 0;
    // Does not return: the layer and placement rows that follow do not depend on the branch, so
    // they are still made for a boundary segment.
    if (boundary)
        report(s, E, Layout::INTS, {"Downstream segment [IDPI=", i, "] is located in a boundary segment for pipe ", jp});
    make_rows(s, kPipeDownstreamTop, jp);
    if (s.KTDPI(jp) > s.KBDPI(jp))
        report(s, E, Layout::INTS,
               {"Downstream selective withdrawal top layer [KTDPI=", s.KTDPI(jp),
                "] > bottom selective withdrawal layer [KBDPI=", s.KBDPI(jp), "] for pipe ", jp});
    // Wider than the boundary test: segment 1 is a boundary segment but does have a column, so its
    // layers can be compared.
    const bool in_grid = i >= 1 && i < s.IMX;
    if (in_grid && s.KBDPI(jp) > s.KB(i))
        report(s, E, Layout::INTS,
               {"Downstream selective withdrawal bottom layer [KBDPI=", s.KBDPI(jp), "] = bottom active layer [KBDPI=",
                s.KB(i), "] for pipe ", jp});
    // Tested before the return below, so a misspelt placement is reported even when the segment is
    // outside the grid.
    if (!one_of(s.PDPIC(jp), PLACEMENT)) {
        std::string text("Downstream inflow placement [PDPIC=");
        text += s.PDPIC(jp).view();
        text += kPlacementPipe;
        report(s, E, Layout::INTS, {text, jp});
    }
    if (!in_grid || !(s.PDPIC(jp) == " SPECIFY")) return;
    float top = 0.0f, bottom = 0.0f;
    const bool has_top = grid_top(s, i, top);
    const bool has_bottom = bottom_by_next(s, i, bottom);
    if (!has_top || !has_bottom) report_outside_grid(s, "Downstream segment [IDPI=", i, "pipe ", jp);
    const float etdpi = s.ETDPI(jp);
    if (has_top && etdpi > top)
        report(s, E, Layout::REAL_INT,
               {"Downstream inflow placement top elevation [ETDPI=", etdpi, "] > grid top elevation for pipe ", jp});
    if (has_bottom && etdpi < bottom)
        report(s, E, Layout::REAL_INT,
               {"Downstream inflow placement top elevation [ETDPI=", etdpi,
                "] < elevation of the bottom active cell for pipe ", jp});
}

// A pipe whose ends lie further apart in height than its length: no pipe of that length joins
// them (the culvert's slope would be the sine of more than a right angle).
void pipe_drop(PreState& s, int jp) {
    // The absolute value lets either end be the higher one. Ends at 120 and 100 differ by 20: a
    // length of 15 is an error, while 20 passes as a vertical pipe. A length of zero or less is
    // left to the DLXPI row, which already reports it.
    const float drop = std::abs(s.EUPI(jp) - s.EDPI(jp)), length = s.DLXPI(jp);
    if (length > 0.0f && drop > length)
        report(s, E, Layout::REALS_INT,
               {"Pipe end elevations differ by [EUPI-EDPI=", drop, "] m, more than the pipe length [DLXPI=", length,
                "] for pipe ", jp});
}

void pipes(PreState& s) {
    heading(s, "    pipes");
    for (int jp = 1; jp <= s.NPI; ++jp) {
        // JBUPI is 0 when no branch holds the upstream segment, the same sign that the downstream
        // end reads from JBDPI.
        if (s.JBUPI(jp) == 0)
            report(s, E, Layout::INTS,
                   {"Upstream segment [IUPI=", s.IUPI(jp), "] is located in a boundary segment for pipe ", jp});
        if (s.JBUPI(jp) == s.JBDPI(jp))
            report(s, W, Layout::INTS,
                   {"Upstream [IUPI=", s.IUPI(jp), "] and downstream [IDPI=", s.IDPI(jp),
                    "] segments are in same branch for pipe ", jp});
        pipe_upstream_end(s, jp);
        make_rows(s, kPipeValues, jp);
        pipe_drop(s, jp);
        if (s.KTUPI(jp) > s.KBUPI(jp))
            report(s, E, Layout::INTS,
                   {"Upstream selective withdrawal top layer [KTUPI=", s.KTUPI(jp),
                    "] > bottom selective withdrawal layer [KBUPI=", s.KBUPI(jp), "] for pipe ", jp});
        // A downstream segment of 0 means the pipe has no downstream end in the grid, so none of
        // the rows for that end apply.
        if (s.IDPI(jp) != 0) pipe_downstream_end(s, jp);
    }
}

}  // namespace

void check_outlets_and_pipes(PreState& s) {
    heading(s, "  inflow/outflow");
    outlet_structures(s);
    pipes(s);
}

}  // namespace pre
