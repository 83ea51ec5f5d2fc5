// Control-file value checks of the spillways: segments against the branch boundaries, crest and
// layers against the grid, inflow placement against the grid and the crest, the discharge
// coefficients and the dissolved-gas coefficients by gas equation.
#include "preprocessor/check_engine.hpp"
#include "preprocessor/control_checks.hpp"

namespace pre {

using namespace check;

namespace {

// Closes the bracket opened by the PUSPC and PDSPC labels in downstream_end, so the keyword read
// from the file stands between label and this text; the spillway number follows.
constexpr std::string_view kPlacementSpillway = "] /= \"SPECIFY\" or \"DISTR\" or \"DENSITY\" for spillway ";

// True only when all three hold: the spillway has a downstream segment, its gas control is on, and
// its equation number is eq. An EQSP outside 1 to 3 therefore matches none of the per-equation
// rows below.
bool gas_by_equation(const PreState& s, int jsp, int eq) {
    return s.IDSP(jsp) != 0 && on(s.GASSPC(jsp)) && s.EQSP(jsp) == eq;
}

// Builds a row for a real coefficient whose text already states the violated limit and ends in
// "for spillway ", so the trailing text is empty and only the index is left to be printed.
Row coefficient(RArr1 PreState::*v, Test<float> t, Severity sev, std::string_view text) {
    return real(v, t, sev, text, "").with(Shape::Index).with(Layout::INTS);
}

// Each row is tested on its own, so a coefficient may have several. The three for B1SP do not
// overlap: -1 gives the error, 0 the first warning, 2.5 the second, and 2.0 passes. A1SP must be
// above zero, while A2SP and B2SP may be zero. The GASSPC keyword is checked here whether or not
// the spillway has a downstream segment.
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

// The equation number is written into each lambda, so none has to capture eq. Any argument other
// than 1 or 2 yields the test for equation 3.
When equation(int eq) {
    switch (eq) {
        case 1: return [](const PreState& s, int jsp) { return gas_by_equation(s, jsp, 1); };
        case 2: return [](const PreState& s, int jsp) { return gas_by_equation(s, jsp, 2); };
        default: return [](const PreState& s, int jsp) { return gas_by_equation(s, jsp, 3); };
    }
}

// The same coefficient has different limits under each equation: an AGASSP of 1.0 passes for
// equations 1 and 3 but is warned about for equation 2. The last row cannot use equation(), since
// it looks for numbers that match no equation; with EQSP = 4 it is the only row here that can
// fire.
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
        .only_when([](const PreState& s, int jsp) { return s.IDSP(jsp) != 0 && on(s.GASSPC(jsp)); }),
};

void segments(PreState& s, int jsp) {
    const int iu = s.IUSP(jsp), id = s.IDSP(jsp);
    for (int jb = 1; jb <= s.NBR; ++jb) {
        // US - 1 and DS + 1 are the boundary segments on either side of a branch: for a branch
        // from 2 to 10, segments 1 and 11 are refused.
        if (iu > s.IMX || iu < 2 || iu == s.US(jb) - 1 || iu == s.DS(jb) + 1)
            report(s, E, Layout::INTS, {"Upstream segment [IUSP=", iu, "] is located in a boundary segment for spillway ", jsp});
        // Zero means the spillway has no downstream segment and is exempt; a negative number is
        // still reported through id < 2.
        if (id != 0 && (id >= s.IMX || id < 2 || id == s.US(jb) - 1 || id == s.DS(jb) + 1))
            report(s, E, Layout::INTS,
                   {"Downstream segment [IDSP=", id, "] is located in a boundary segment for spillway ", jsp});
    }
    // branch_holding gives 0 when no branch holds the segment. Without the test on jbu, two
    // segments that both lie outside the branches would compare equal and be reported as sharing
    // one.
    const int jbu = branch_holding(s, iu), jbd = branch_holding(s, id);
    if (jbu != 0 && jbd == jbu && id != 0)
        report(s, E, Layout::INTS,
               {"Upstream [IUSP=", iu, "] and downstream [IDSP=", id, "] are in same branch for spillway ", jsp});
}

void crest_and_upstream_layers(PreState& s, int jsp) {
    const int i = s.IUSP(jsp);
    const float esp = s.ESP(jsp);
    float top = 0.0f, bottom = 0.0f;
    if (grid_top(s, i, top) && esp > top)
        report(s, E, Layout::REALS_INT,
               {"Upstream centerline elevation [ESP=", esp, "] > the top elevation of the grid [EL=", top,
                "] for spillway ", jsp});
    // The range test comes first because the bottom is looked up by segment. When the lookup
    // fails, the grid finding replaces the crest comparison, as bottom then holds no usable
    // elevation.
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
    // KB is subscripted by the segment, so the range tests must stay ahead of it in the condition.
    if (i >= 1 && i <= s.IMX && s.KBUSP(jsp) > s.KB(i))
        report(s, E, Layout::INTS,
               {"Upstream selective withdrawal bottom layer [KBUSP=", s.KBUSP(jsp), "] >= segment bottom active layer [KB=",
                s.KB(i), "] for spillway ", jsp});
}

// The grid at a placement segment: its top and the bottom of its active cells, when it has them.
struct Placement {
    // Meaningful only when readable is true; otherwise either may still be the initial 0.0.
    float top = 0.0f, bottom = 0.0f;
    bool readable = false;
};
Placement placement_at(const PreState& s, int i) {
    Placement p;
    // The && skips the bottom lookup once the top has failed, so readable stands for both
    // elevations together.
    p.readable = grid_top(s, i, p.top) && bottom_by_next(s, i, p.bottom);
    return p;
}

// Requires grid bottom <= EBUSP <= ESP <= ETUSP <= grid top, equality being allowed. The tests are
// independent, so one bad pair can give several errors: with a grid from 90 to 120 and a crest at
// 100, a top of 95 and a bottom of 105 give three.
void upstream_placement(PreState& s, int jsp) {
    const int i = s.IUSP(jsp);
    if (i < 1 || i >= s.IMX) return;  // reported by the segment rows
    const Placement g = placement_at(s, i);
    if (!g.readable) {
        report_outside_grid(s, "Upstream segment [IUSP=", i, "spillway ", jsp);
        return;
    }
    const float et = s.ETUSP(jsp), eb = s.EBUSP(jsp), esp = s.ESP(jsp);
    const Layout l = Layout::REAL_INT;
    if (et > g.top) report(s, E, l, {"Upstream inflow placement top elevation [ETUSP=", et, "] > grid top elevationfor spillway ", jsp});
    if (et < g.bottom)
        report(s, E, l,
               {"Upstream inflow placement top elevation [ETUSP=", et, "] < elevation of the bottom active cell for spillway ", jsp});
    if (et < esp) report(s, E, l, {"Upstream inflow placement top elevation [ETUSP=", et, "] < spillway ", jsp, " elevation"});
    if (eb > g.top) report(s, E, l, {"Upstream inflow placement bottom elevation [EBUSP=", eb, "] > spillway ", jsp, " top elevation"});
    if (eb < g.bottom)
        report(s, E, l,
               {"Upstream inflow placement bottom elevation [EBUSP=", eb,
                "] < elevation of the bottom active cell for spillway ", jsp});
    if (eb > esp)
        report(s, E, l,
               {"Upstream inflow placement bottom elevation [EBUSP=", eb, "] > elevation of the spillway for spillway ", jsp});
    // Never the only finding: a top below the bottom means that the top is under the crest or the
    // bottom is over it, which is reported above as well.
    if (et < eb)
        report(s, E, l,
               {"Upstream inflow placement top elevation [ETUSP=", et,
                "] < elevation of the bottom inflow placement for spillway ", jsp});
}

// Keeps the same ordering as upstream_placement, with the grid taken at the downstream segment but
// the crest still the spillway's single ESP.
void downstream_placement(PreState& s, int jsp) {
    const int i = s.IDSP(jsp);
    if (i < 1 || i >= s.IMX) return;  // reported by the segment rows
    const Placement g = placement_at(s, i);
    if (!g.readable) {
        report_outside_grid(s, "Downstream segment [IDSP=", i, "spillway ", jsp);
        return;
    }
    const float et = s.ETDSP(jsp), eb = s.EBDSP(jsp), esp = s.ESP(jsp);
    const Layout l = Layout::REAL_INT;
    if (et > g.top) report(s, E, l, {"Downstream inflow placement top elevation [ETDSP=", et, "] > grid top elevation for spillway ", jsp});
    if (et < g.bottom)
        report(s, E, l,
               {"Downstream inflow placement top elevation [ETDSP=", et, "] < bottom active cell elevation for spillway ", jsp});
    if (et < esp)
        report(s, E, l, {"Downstream inflow placement top elevation [ETDSP=", et, "] < spillway elevation for spillway ", jsp});
    if (eb > g.top)
        report(s, E, l,
               {"Downstream inflow placement bottom elevation [EBDSP=", eb, "] > spillway top elevation for spillway ", jsp});
    if (eb < g.bottom)
        report(s, E, l,
               {"Downstream inflow placement bottom elevation [EBDSP=", eb, "] < bottom active cell elevation for spillway ", jsp});
    if (eb > esp)
        report(s, E, l, {"Downstream inflow placement bottom elevation [EBDSP=", eb, "] > spillway elevation for spillway ", jsp});
    if (et < eb)
        report(s, E, l,
               {"Downstream inflow placement top elevation [ETDSP=", et,
                "] < bottom inflow placement elevation for spillway ", jsp});
}

// Called only for a nonzero IDSP. The placement keywords and elevations of both ends are checked
// here, the upstream ones included, so a spillway without a downstream segment gets none of those
// checks.
void downstream_end(PreState& s, int jsp) {
    const int j = s.IDSP(jsp);
    if (s.KTDSP(jsp) < 2)
        report(s, E, Layout::INTS, {"Selective withdrawal top layer [KTDSP=", s.KTDSP(jsp), "] < 2 for spillway ", jsp});
    if (s.KTDSP(jsp) > s.KBDSP(jsp))
        report(s, E, Layout::INTS,
               {"Downstream selective withdrawal top layer [KTDSP=", s.KTDSP(jsp),
                "] > bottom selective withdrawal layer [KBUSP=", s.KBDSP(jsp), "] for spillway ", jsp});
    if (j >= 1 && j < s.IMX && s.KBDSP(jsp) > s.KB(j))
        report(s, E, Layout::INTS,
               {"Downstream selective withdrawal bottom layer [KBDSP=", s.KBDSP(jsp),
                "] >= segment bottom active layer [KB=", s.KB(j), "] for spillway ", jsp});
    // Pairs each keyword array with its label through a member pointer, so both ends go through
    // one test and one message form.
    for (const auto& [field, label] : {std::pair{&PreState::PUSPC, "Upstream inflow placement [PUSPC="},
                                       std::pair{&PreState::PDSPC, "Downstream inflow placement [PDSPC="}}) {
        const K8& k = (s.*field)(jsp);
        if (one_of(k, PLACEMENT)) continue;
        std::string text(label);
        text += k.view();
        text += kPlacementSpillway;
        report(s, E, Layout::INTS, {text, jsp});
    }
    // The literal carries a leading blank that fills the keyword to eight characters. The
    // placement elevations are compared for this keyword alone; under the others they are not
    // looked at.
    if (s.PUSPC(jsp) == " SPECIFY") upstream_placement(s, jsp);
    if (s.PDSPC(jsp) == " SPECIFY") downstream_placement(s, jsp);
}

}  // namespace

// Completes one spillway before starting the next, so its findings stay together: segments, crest
// and layers, downstream end, then the coefficient tables. With NSP = 0 only the heading is
// written.
void check_spillways(PreState& s) {
    heading(s, "    spillways");
    for (int jsp = 1; jsp <= s.NSP; ++jsp) {
        segments(s, jsp);
        crest_and_upstream_layers(s, jsp);
        if (s.IDSP(jsp) != 0) downstream_end(s, jsp);
        make_rows(s, kCoefficients, jsp);
        make_rows(s, kGasCoefficients, jsp);
    }
}

}  // namespace pre
