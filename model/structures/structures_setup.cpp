// Set-up operations of the waterbody links, the culvert solver and the pipes. Their work
// arrays come with their own subsystems; the shared pipe flows get their first value here.
#include "model/structures/structures_setup.hpp"

#include "model/driver/state.hpp"

namespace y4 {

void WATERBODY(State&) {}

void OPEN_CHANNEL_INITIALIZE(State&) {}

void PIPE_FLOW_INITIALIZE(State& s) { s.QPIOLD.fill(0.01f); }

}  // namespace y4
