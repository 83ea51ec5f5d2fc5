// Control-file value checks of the spillways: segments against the branch boundaries, crest and
// layers against the grid, inflow placement against the grid and the crest, the discharge
// coefficients and the dissolved-gas coefficients by gas equation.
#include "preprocessor/checks/check_engine.hpp"
#include "preprocessor/checks/control_checks.hpp"

namespace pre {

using namespace check;

namespace {

// Unlike the tail used for pumps and tributaries, this one already names the object, so only the
// spillway number follows it.
constexpr std::string_view kPlacementSpillway = "] /= \"SPECIFY\" or \"DISTR\" or \"DENSITY\" for spillway ";

// The gas coefficients matter only for a spillway that has a downstream segment and its gas
// control on; eq then picks the rows that belong to the chosen equation.
bool gas_by_equation(const PreState& s, int jsp, int eq) {
    return s.IDSP(jsp) != 0 && keyword_on(s.GASSPC(jsp)) && s.EQSP(jsp) == eq;
}

// Builds a row whose message shows the spillway number and not the coefficient's value, which is
// why the tail is empty and the layout is the one for integers although the tested value is real.
Row coefficient(RArr1 PreState::*v, Test<float> t, Severity sev, std::string_view text) {
    return real(v, t, sev, text, "").with(Shape::Index).with(Layout::INTS);
}

// The three rows for b1 exclude each other: -1 is an error, 0 a warning, 1 passes and 2.5 is a
// warning. A zero a1 is an error, while zero passes for a2 and b2.
const Row kCoefficients[] = {
    coefficient(&PreState::A1SP, le(0.0f), E, "Spillway coefficient a1 [A1SP] <= 0 for spillway "),
    coefficient(&PreState::A2SP, lt(0.0f), E, "Spillway coefficient a2 [A2SP] < 0 for spillway "),
    coefficient(&PreState::B1SP, lt(0.0f), E, "Spillway coefficient b1 [B1SP] < 0 for spillway "),
    coefficient(&PreState::B2SP, lt(0.0f), E, "Spillway coefficient b2 [B2SP] < 0 for spillway "),
    coefficient(&PreState::B1SP, eq(0.0f), W, "Spillway coefficient b1 [B1SP] = 0 for spillway "),
    coefficient(&PreState::B1SP, gt(2.0f), W, "Spillway coefficient b1 [B1SP] > 2 for spillway "),
    keyword(&PreState::GASSPC, ON_OFF, "Spillway gas control [GASSPC=",
            "] must be either \" ON\" or \"OFF\" for spillway ")
        .showing(Shown::Last3),
};

// Gives the condition for one gas equation. Each lambda has its number written in and captures
// nothing, and any argument other than 1 or 2 selects equation 3.
When equation(int eq) {
    switch (eq) {
        case 1: return [](const PreState& s, int jsp) { return gas_by_equation(s, jsp, 1); };
        case 2: return [](const PreState& s, int jsp) { return gas_by_equation(s, jsp, 2); };
        default: return [](const PreState& s, int jsp) { return gas_by_equation(s, jsp, 3); };
    }
}

// The accepted range of a coefficient depends on the equation: an AGASSP of 120 is too high for
// equations 1 and 3 but passes for equation 2. The conditions compare EQSP with one number each,
// so the rows of at most one equation apply. With EQSP = 4 none of them do, and the last row
// reports the number itself.
const Row kGasCoefficients[] = {
    coefficient(&PreState::AGASSP, lt(0.0f) || gt(10.0f), W, "Spillway gas coefficient a [AGASSP] < 0 or > 10 for spillway ")
        .only_when(equation(1)),
    coefficient(&PreState::BGASSP, lt(100.0f) || gt(150.0f), W,
                "Spillway gas coefficient b [BGASSP] < 100 or > 150 for spillway ")
        .only_when(equation(1)),
    coefficient(&PreState::AGASSP, lt(100.0f), W, "Spillway gas coefficient a [AGASSP] < 100 for spillway ")
        .only_when(equation(2)),
    coefficient(&PreState::BGASSP, gt(0.0f), W, "Spillway gas coefficient b [BGASSP] > 0 for spillway ")
        .only_when(equation(2)),
    coefficient(&PreState::CGASSP, gt(0.0f), W, "Spillway gas coefficient c [CGASSP] > 0 for spillway ")
        .only_when(equation(2)),
    coefficient(&PreState::AGASSP, lt(0.65f) || gt(1.85f), W,
                "Spillway gas coefficient a [AGASSP] < 0.65 or > 1.85 for spillway ")
        .only_when(equation(3)),
    coefficient(&PreState::BGASSP, gt(1.0f) || lt(0.05f), W, "Spillway gas coefficient b [BGASSP] > 1 or < 0.05 for spillway ")
        .only_when(equation(3)),
    coefficient(&PreState::CGASSP, lt(0.0f) || gt(10.0f), W, "Spillway gas coefficient c [CGASSP] < 0 or > 10 for spillway ")
        .only_when(equation(3)),
    integer(&PreState::EQSP, lt(1) || gt(3), E, "Equation number [EQSP]=", "] must be between 1 and 3 for spillway ")
        .only_when([](const PreState& s, int jsp) { return s.IDSP(jsp) != 0 && keyword_on(s.GASSPC(jsp)); }),
};

// Checks both segments against the grid and the ends of each branch, then that they lie in
// different branches. As the first part runs per branch, a segment outside the grid limits is
// reported once for each branch.
void segments(PreState& s, int jsp) {
    const int iu = s.IUSP(jsp), id = s.IDSP(jsp);
    for (int jb = 1; jb <= s.NBR; ++jb) {
        // The upstream segment may be IMX itself, while the downstream one below must stay short
        // of it. This matches the at_last_segment setting of the two placement sides.
        if (iu > s.IMX || iu < 2 || iu == s.US(jb) - 1 || iu == s.DS(jb) + 1)
            report(s, E, Layout::INTS, {"Upstream segment [IUSP=", iu, "] is located in a boundary segment for spillway ", jsp});
        // A downstream segment of 0 means that the spillway has none, so it is exempt from the
        // boundary test.
        if (id != 0 && (id >= s.IMX || id < 2 || id == s.US(jb) - 1 || id == s.DS(jb) + 1))
            report(s, E, Layout::INTS,
                   {"Downstream segment [IDSP=", id, "] is located in a boundary segment for spillway ", jsp});
    }
    const int jbu = branch_holding(s, iu), jbd = branch_holding(s, id);
    // branch_holding gives 0 for a segment in no branch. Without the test on jbu, two such
    // segments would compare equal and pass for being in the same branch.
    if (jbu != 0 && jbd == jbu && id != 0)
        report(s, E, Layout::INTS,
               {"Upstream [IUSP=", iu, "] and downstream [IDSP=", id, "] are in same branch for spillway ", jsp});
}

// Checks the crest elevation against the top and bottom of the grid at the upstream segment, then
// the upstream withdrawal layers. The top and the bottom are looked up on their own, so the top
// row can be made where the bottom row cannot.
void crest_and_upstream_layers(PreState& s, int jsp) {
    const int i = s.IUSP(jsp);
    const float esp = s.ESP(jsp);
    float top = 0.0f, bottom = 0.0f;
    if (grid_top(s, i, top) && esp > top)
        report(s, E, Layout::REALS_INT,
               {"Upstream centerline elevation [ESP=", esp, "] > the top elevation of the grid [EL=", top,
                "] for spillway ", jsp});
    // The crest is compared with the bottom from bottom_by_own, whereas the placement rows use
    // bottom_by_next. The outside-grid message is tied to this lookup alone.
    if (i >= 1 && i < s.IMX) {
        if (!bottom_by_own(s, i, bottom)) {
            report_outside_grid(s, "Upstream segment [IUSP=", i, "spillway ", jsp);
        } else if (esp < bottom) {
            report(s, E, Layout::REALS_INT,
                   {"Upstream centerline elevation [ESP=", esp, "] < the bottom active cell elevation [EL=", bottom,
                    "] for spillway ", jsp});
        }
    }
    if (s.KTUSP(jsp) < 2)
        report(s, E, Layout::INTS, {"Selective withdrawal top layer [KTUSP=", s.KTUSP(jsp), "] < 2 for spillway", jsp});
    if (s.KTUSP(jsp) > s.KBUSP(jsp))
        report(s, E, Layout::INTS,
               {"Upstream selective withdrawal top layer [KTUSP=", s.KTUSP(jsp),
                "] > bottom selective withdrawal layer [KBUSP=", s.KBUSP(jsp), "] for spillway ", jsp});
    // The bottom layer may equal KB(i) but not pass it: with KB = 20, 20 is accepted and 21
    // reported. Only the segment's own KB is read, so IMX is allowed here.
    if (i >= 1 && i <= s.IMX && s.KBUSP(jsp) > s.KB(i))
        report(s, E, Layout::INTS,
               {"Upstream selective withdrawal bottom layer [KBUSP=", s.KBUSP(jsp), "] >= segment bottom active layer [KB=",
                s.KB(i), "] for spillway ", jsp});
}

// The grid at a placement segment: its top and, short of the grid's last segment, the bottom of
// its active cells EL(KB(I+1), I), when it has them.
struct Placement {
    float top = 0.0f, bottom = 0.0f;
    bool has_bottom = false;  // a next segment to take KB from
    // False when a needed lookup failed; top and bottom must not be used then.
    bool readable = false;
};
// At the last segment has_bottom is false, so the lookup through the next segment is skipped and
// its absence does not make the placement unreadable. In that case bottom stays 0 and means
// nothing; users must test has_bottom first.
Placement placement_at(const PreState& s, int i) {
    Placement p;
    p.has_bottom = i < s.IMX;
    p.readable = grid_top(s, i, p.top) && (!p.has_bottom || bottom_by_next(s, i, p.bottom));
    return p;
}

// One message of the placement rows: label, value, tail, spillway; or, with an ending, label,
// value, tail, spillway, ending.
struct PlacementMessage {
    // The ending is needed where the spillway number stands inside the sentence, as in "< spillway
    // 3 elevation". When it is empty the message stops at the number.
    std::string_view label, tail, ending = {};
};

// The seven placement rows of one side of a spillway, in their order: the top above the grid,
// below the bottom active cell, below the crest; the bottom above the grid, below the bottom
// active cell, above the crest; the top below the bottom. The rows against the bottom active cell
// read KB(I+1): at the grid's last segment, where the upstream side is still checked, only those
// two are left out.
struct PlacementSide {
    IArr1 PreState::*segment;
    RArr1 PreState::*top;
    RArr1 PreState::*bottom;
    std::string_view segment_label;
    bool at_last_segment;  // the side is checked when its segment is IMX
    // The position is the link to the tests: entry r is the text for fired[r] and value[r] in
    // placement, so all three must be reordered together.
    PlacementMessage rows[7];
};

// The upstream side is also checked at segment IMX. Its third and fourth messages use the ending,
// because the spillway number comes before their last words.
const PlacementSide kUpstreamPlacement{
    &PreState::IUSP,
    &PreState::ETUSP,
    &PreState::EBUSP,
    "Upstream segment [IUSP=",
    true,
    {{"Upstream inflow placement top elevation [ETUSP=", "] > grid top elevationfor spillway "},
     {"Upstream inflow placement top elevation [ETUSP=", "] < elevation of the bottom active cell for spillway "},
     {"Upstream inflow placement top elevation [ETUSP=", "] < spillway ", " elevation"},
     {"Upstream inflow placement bottom elevation [EBUSP=", "] > spillway ", " top elevation"},
     {"Upstream inflow placement bottom elevation [EBUSP=", "] < elevation of the bottom active cell for spillway "},
     {"Upstream inflow placement bottom elevation [EBUSP=", "] > elevation of the spillway for spillway "},
     {"Upstream inflow placement top elevation [ETUSP=", "] < elevation of the bottom inflow placement for spillway "}}};

// Here no message has an ending, and a segment at IMX is not checked.
const PlacementSide kDownstreamPlacement{
    &PreState::IDSP,
    &PreState::ETDSP,
    &PreState::EBDSP,
    "Downstream segment [IDSP=",
    false,
    {{"Downstream inflow placement top elevation [ETDSP=", "] > grid top elevation for spillway "},
     {"Downstream inflow placement top elevation [ETDSP=", "] < bottom active cell elevation for spillway "},
     {"Downstream inflow placement top elevation [ETDSP=", "] < spillway elevation for spillway "},
     {"Downstream inflow placement bottom elevation [EBDSP=", "] > spillway top elevation for spillway "},
     {"Downstream inflow placement bottom elevation [EBDSP=", "] < bottom active cell elevation for spillway "},
     {"Downstream inflow placement bottom elevation [EBDSP=", "] > spillway elevation for spillway "},
     {"Downstream inflow placement top elevation [ETDSP=", "] < bottom inflow placement elevation for spillway "}}};

// Makes the seven rows for the side it is given. It evaluates all the tests first and then reports
// those that fired in table order, so several messages can come from one wrong elevation.
void placement(PreState& s, const PlacementSide& side, int jsp) {
    const int i = (s.*side.segment)(jsp);
    const int last = side.at_last_segment ? s.IMX : s.IMX - 1;
    if (i < 1 || i > last) return;  // reported by the segment rows
    const Placement g = placement_at(s, i);
    // Where the grid cannot be read, the single outside-grid message replaces all seven rows,
    // including those that compare only the crest and the placement elevations.
    if (!g.readable) {
        report_outside_grid(s, side.segment_label, i, "spillway ", jsp);
        return;
    }
    const float et = (s.*side.top)(jsp), eb = (s.*side.bottom)(jsp), esp = s.ESP(jsp);
    // The bottom tests check has_bottom first, as g.bottom holds no grid value without it.
    // Example: for a grid from 90 to 110, a crest of 100, a placement top of 95 and a placement
    // bottom of 98, the third test fires (95 < 100) and so does the seventh (95 < 98).
    const bool fired[7] = {et > g.top, g.has_bottom && et < g.bottom, et < esp, eb > g.top, g.has_bottom && eb < g.bottom,
                           eb > esp, et < eb};
    // The elevation shown with each row: the placement top for the first three and the last, the
    // placement bottom for the three between.
    const float value[7] = {et, et, et, eb, eb, eb, et};
    for (int r = 0; r < 7; ++r) {
        if (!fired[r]) continue;
        const PlacementMessage& m = side.rows[r];
        if (m.ending.empty()) {
            report(s, E, Layout::REAL_INT, {m.label, value[r], m.tail, jsp});
        } else {
            report(s, E, Layout::REAL_INT, {m.label, value[r], m.tail, jsp, m.ending});
        }
    }
}

// Runs only for a spillway with a downstream segment. Besides the downstream layers it checks the
// placement on both sides, so the upstream placement is also left unchecked when IDSP is 0.
void downstream_end(PreState& s, int jsp) {
    const int j = s.IDSP(jsp);
    if (s.KTDSP(jsp) < 2)
        report(s, E, Layout::INTS, {"Selective withdrawal top layer [KTDSP=", s.KTDSP(jsp), "] < 2 for spillway ", jsp});
    if (s.KTDSP(jsp) > s.KBDSP(jsp))
        report(s, E, Layout::INTS,
               {"Downstream selective withdrawal top layer [KTDSP=", s.KTDSP(jsp),
                "] > bottom selective withdrawal layer [KBUSP=", s.KBDSP(jsp), "] for spillway ", jsp});
    // The range test guards the read of KB(j). As upstream, a layer equal to KB passes.
    if (j >= 1 && j < s.IMX && s.KBDSP(jsp) > s.KB(j))
        report(s, E, Layout::INTS,
               {"Downstream selective withdrawal bottom layer [KBDSP=", s.KBDSP(jsp),
                "] >= segment bottom active layer [KB=", s.KB(j), "] for spillway ", jsp});
    // Both keywords are tested before any elevation row is made. The two pairs can share one list
    // because std::pair stores each label as a pointer, which gives them the same type although
    // the texts differ in length.
    for (const auto& [field, label] : {std::pair{&PreState::PUSPC, "Upstream inflow placement [PUSPC="},
                                       std::pair{&PreState::PDSPC, "Downstream inflow placement [PDSPC="}}) {
        const K8& k = (s.*field)(jsp);
        if (one_of(k, PLACEMENT)) continue;
        std::string text(label);
        text += k.view();
        text += kPlacementSpillway;
        report(s, E, Layout::INTS, {text, jsp});
    }
    // Elevations are compared only for the side whose keyword asks for given values, and the
    // leading blank is part of that keyword.
    if (s.PUSPC(jsp) == " SPECIFY") placement(s, kUpstreamPlacement, jsp);
    if (s.PDSPC(jsp) == " SPECIFY") placement(s, kDownstreamPlacement, jsp);
}

}  // namespace

// Takes the spillways one at a time, so all messages of one spillway stand together. The segment
// rows come first because placement returns without a message for a segment outside its range and
// relies on them to report it.
void check_spillways(PreState& s) {
    heading(s, "    spillways");
    for (int jsp = 1; jsp <= s.NSP; ++jsp) {
        segments(s, jsp);
        crest_and_upstream_layers(s, jsp);
        // Keeps a downstream segment of 0 out of the layer and placement checks; the general
        // coefficient rows after it are still applied to such a spillway.
        if (s.IDSP(jsp) != 0) downstream_end(s, jsp);
        make_rows(s, kCoefficients, jsp);
        make_rows(s, kGasCoefficients, jsp);
    }
}

}  // namespace pre
