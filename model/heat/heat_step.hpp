// The heat, ice and temperature transport step of the time loop: the external heat sources of
// every cell (surface exchange, short-wave penetration, sediment, ice, and the heat carried by
// the water that flows in and out), their energy and volume balance accumulators, and then the
// transport of temperature from T1 to T2, branch by branch.
#pragma once

namespace y4 {

struct State;

// One accepted step: the sources of every waterbody and branch first (a link between
// waterbodies writes into the cells of the other one), then the transport of every branch.
// Leaves JW, KT, JB, IU and ID at the last branch.
void TEMPERATURE_STEP(State& s);

// The two halves, for tests that look at the sources before they are transported.
void heat_sources(State& s);
void temperature_transport(State& s);

}  // namespace y4
