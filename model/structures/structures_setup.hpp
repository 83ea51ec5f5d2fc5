// Set-up operations of the waterbody links, the culvert solver and the pipes, called once
// after the model state is allocated.
#pragma once

namespace y4 {

struct State;

void WATERBODY(State& s);
void OPEN_CHANNEL_INITIALIZE(State& s);
// Sets QPIOLD to 0.01 for every pipe.
void PIPE_FLOW_INITIALIZE(State& s);

}  // namespace y4
