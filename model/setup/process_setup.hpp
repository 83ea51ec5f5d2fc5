// The state at its size after the dimension cards with the set-up calls of the rooms that hold
// work arrays or process objects: HEAT_EXCHANGE, TRANSPORT, KINETICS, WATERBODY,
// OPEN_CHANNEL_INITIALIZE and PIPE_FLOW_INITIALIZE. Entered by the control-file reading and the
// start-up, between the dimension cards and card 6.
#pragma once

#include "model/state/allocate.hpp"

namespace y4 {

struct State;

// The set-up calls of the rooms, in this order: the heat exchange, the transport, the kinetics,
// the waterbody links, the culvert solver and the pipes.
void set_up_processes(State& s);

// allocate_arrays, then set_up_processes. Throws rt::Stop when memory cannot be obtained.
void allocate_state(State& s);

}  // namespace y4
