// Set-up operations of the transport and the kinetics, called once after the model state is
// allocated.
#pragma once

namespace y4 {

struct State;

// Makes the transport work arrays (State::transport); clears ADX.
void TRANSPORT(State& s);
// Temperature rate-multiplier arrays of the kinetics.
void KINETICS(State& s);

}  // namespace y4
