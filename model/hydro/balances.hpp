// The volume, energy and mass balances of every branch, and the end-of-step state update: the
// old time level takes the new values, the copies that repeat a rejected step are taken, the
// per-step sources are cleared and the surfaces and head-boundary volumes are formed. Entered
// once per accepted step, after the layer changes and before the time bookkeeping.
#pragma once

namespace y4 {

struct State;

// Volume, heat and constituent-mass sums of every branch whose waterbody has the check on; the
// one-time volume warning in y4.wrn.
void BALANCES(State& s);

// The end-of-step state update (every step, whatever the switches).
void end_of_step_update(State& s);

}  // namespace y4
