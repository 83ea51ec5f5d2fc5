// The velocities of one branch after its water surface: the boundary faces (branch inflow placed
// by layers, linked-branch flow, outflows, head faces), the interior faces from the momentum
// terms, the optional implicit vertical viscosity, the continuity correction of every face, the
// head-face flows and the vertical velocities. Entered from the time step for each branch with
// JW, JB, KT, IU and ID set, right after WATER_SURFACE.
#pragma once

namespace y4 {

struct State;

void VELOCITIES(State& s);

}  // namespace y4
