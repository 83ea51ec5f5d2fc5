// Set-up operations of the culvert solver and the pipes (WATERBODY is in waterbody.cpp). Their work
// arrays come with their own subsystems; the shared pipe flows get their first value here.
#include "model/structures/structures_setup.hpp"

#include "model/state/state.hpp"

namespace y4 {

void OPEN_CHANNEL_INITIALIZE(State&) {}

void PIPE_FLOW_INITIALIZE(State& s) { s.QPIOLD.fill(0.01f); }

}  // namespace y4
