// The constituent step after an accepted step: kinetic rates and sources and the transport of
// the active constituents. Still an empty call.
#pragma once

namespace y4 {

struct State;

// Kinetic rates and sources and constituent transport (after the heat step). For now: nothing.
void constituent_step(State& s);

}  // namespace y4
