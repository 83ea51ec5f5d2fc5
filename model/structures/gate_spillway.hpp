// Flows through the gates and over the spillways, from the water-surface heads on the two sides
// of each structure. Entered by the structure stage of the time step (SPILLWAY_FLOW, then
// GATE_FLOW); both write only their flow array.
#pragma once

namespace y4 {

struct State;

// Fills SPILL_FLOW_Q(1..NSP), m^3/s, positive from the upstream to the downstream segment.
void SPILLWAY_FLOW(State& s);

// Fills GATE_FLOW_Q(1..NGT), m^3/s, positive from the upstream to the downstream segment.
void GATE_FLOW(State& s);

}  // namespace y4
