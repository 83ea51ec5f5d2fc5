// Dissolved gas below the structures: the saturation concentration at the water's temperature
// and the altitude factor (SATO of chemistry/oxygen.hpp), then the structure's gas relation
// (supersaturation growing with the flow, or aeration of the deficit over a drop).
// TOTAL_DISSOLVED_GAS enters here.
#include "model/structures/dissolved_gas.hpp"

#include <algorithm>
#include <cmath>

#include "model/state/state.hpp"
#include "model/chemistry/oxygen.hpp"

namespace y4 {

void TOTAL_DISSOLVED_GAS(State& s, int kind, int js, float t, float& c) {
    // The fresh-water saturation, below a structure of a salt-water waterbody too.
    const float sat = SATO(t, 0.0f, s.PALT, false);
    const bool spill = kind == GAS_SPILLWAY;
    const int eq = spill ? s.EQSP(js) : s.EQGT(js);
    const float a = spill ? s.AGASSP(js) : s.AGASGT(js);
    const float b = spill ? s.BGASSP(js) : s.BGASGT(js);
    const float cg = spill ? s.CGASSP(js) : s.CGASGT(js);
    const float q = spill ? s.SPILL_FLOW_Q(js) : s.GATE_FLOW_Q(js);

    if (eq == 1 || eq == 2) {
        // Percent saturation from the flow in thousands of cubic feet per second.
        float tdg = eq == 1 ? a * 0.035313f * q + b : a + b * std::exp(0.035313f * cg * q);
        tdg = std::min(tdg, 145.0f);
        c = sat;
        if (tdg >= 100.0f) c = sat * tdg / 100.0f;
        return;
    }
    // Ratio of the saturation deficit above the drop to the deficit below it.
    const float r = 1.0f + 0.38f * a * b * cg * (1.0f - 0.11f * cg) * (1.0f + 0.046f * t);
    // Past the relation's range of drops the ratio is no longer positive: no aeration then.
    if (!(r > 0.0f)) return;
    c = std::max(sat - (sat - c) / r, 0.0f);
}

}  // namespace y4
