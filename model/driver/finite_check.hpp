// The guard that no value that is not a number, or an infinite one, ends a run normally: after
// every accepted step, before its outputs, the surface of every active segment and the
// velocities, temperatures and active constituents of every active cell are checked.
#pragma once

namespace y4 {

struct State;

// A non-finite value writes its quantity, segment, layer and day to y4.err and ends the run as a
// fatal end (the message also goes to standard error); the outputs written so far are kept.
void check_values_finite(State& s);

}  // namespace y4
