// The run-status windows as the main program calls them.
#pragma once

namespace y4 {

struct State;

// Refreshes the run-status window of waterbody JW (KT = KTWB(JW)) with the state of the step,
// and the array viewers when UPDATE_VIEWERS is set (which it then clears).
void SCREEN_UPDATE(State& s);

}  // namespace y4
