// Set-up operations of the waterbody links, the culvert solver and the pipes, called once
// after the model state is allocated.
#pragma once

#include "model/structures/culvert.hpp"  // OPEN_CHANNEL_INITIALIZE
#include "model/structures/pipes.hpp"    // PIPE_FLOW_INITIALIZE

namespace y4 {

struct State;

void WATERBODY(State& s);

}  // namespace y4
