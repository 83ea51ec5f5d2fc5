// The set-up operation of the transport, called once after the model state is allocated
// (KINETICS is declared with the kinetics, kinetics.hpp).
#pragma once

namespace y4 {

struct State;

// Makes the transport work arrays (State::transport); clears ADX.
void TRANSPORT(State& s);

}  // namespace y4
