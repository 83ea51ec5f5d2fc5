// Dynamic shading of a segment by the surrounding topography and the vegetation of its banks.
// SHADING is called for segment I (branch JB, waterbody JW, surface layer KT) of every segment
// whose shade is dynamic, in the heat step and when segments are added upstream.
#pragma once

namespace y4 {

struct State;

// SHADE(I): the fraction of the short-wave radiation that reaches the water of segment I. Also
// refills TOPOAZ and, when the radiation of JW is read from file, places the sun (EQTNEW,
// HA(JW), DECL(JW), A00(JW)) at JDAY.
void SHADING(State& s);

}  // namespace y4
