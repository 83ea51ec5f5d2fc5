// The implicit water surface of one branch: the surface deviation Z along the branch with the
// boundary conditions of its ends, the move of the surface layer to the new surface, the branch
// volume change and the pressure with the new surface-layer thickness. Entered from the time
// step for each branch, with JW, JB, KT, IU and ID set, right before the branch's velocities.
#pragma once

namespace y4 {

struct State;

void WATER_SURFACE(State& s);

}  // namespace y4
