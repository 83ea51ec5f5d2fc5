// Set-up operations of the culvert solver and the pipes, called once after the model state is
// allocated (WATERBODY, the set-up of the waterbody links, is declared in waterbody.hpp).
#pragma once

namespace y4 {

struct State;

void OPEN_CHANNEL_INITIALIZE(State& s);
// Sets QPIOLD to 0.01 for every pipe.
void PIPE_FLOW_INITIALIZE(State& s);

}  // namespace y4
