// The run-status windows: one text window per waterbody with screen output on, showing the time
// parameters, the meteorology, the water surface, the run times and the branch inflows and
// outflows. The window of waterbody JW is the window keyed JW on the run's screen; without a
// screen (s.screen null) the entries do nothing.
#pragma once

#include <string_view>

namespace rt {
class Window;
}

namespace y4 {

struct State;

// Opens, paints and labels the window of waterbody JW; the first call with START_VIEWERS set
// also starts the array viewers and clears START_VIEWERS.
void SCREEN_SETUP(State& s);

// Refreshes the run-status window of waterbody JW (KT = KTWB(JW)) with the state of the step,
// and the array viewers when UPDATE_VIEWERS is set (which it then clears).
void SCREEN_UPDATE(State& s);

// Brings the window of JW to the front, writes "End     =" with the time of day over the
// current-time line and the message on the row below the inflow/outflow block.
void SCREEN_END(State& s, int JW, std::string_view message);

// Moves the text cursor of the window to (row, column).
void SCREEN_CURSOR(rt::Window& window, int column, int row);

}  // namespace y4
