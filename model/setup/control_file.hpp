// The control file y4_con.npt: its 179 cards read once at start-up, in two phases with the
// allocation of the model state between them. Entered from the start-up sequence of the run.
#pragma once

#include "model/state/state.hpp"

namespace y4 {

inline constexpr const char* CONTROL_FILE = "y4_con.npt";
inline constexpr int CONTROL_UNIT = 10;

// First phase: takes the processor time into CPU_START, opens the control file on unit 10
// (status OLD), allocates TITLE, reads the title card and the four dimension cards and computes
// the derived counts. More tributaries or withdrawals than their slots (NTRT, NWDT) is refused.
void read_control_dimensions(State& s);

// Second phase, after allocate_state: cards 6 to 179 into the allocated state (ITSR and ETSR are
// allocated after card 85, IWDO after card 90), then unit 10 is closed. A count above the extent
// of the array it fills, or a kinetics update frequency below 1 with constituents on, is refused.
void read_control_cards(State& s);

// Both phases with allocate_state between them.
void read_control_file(State& s);

}  // namespace y4
