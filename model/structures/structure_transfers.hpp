// The structure transfers: the start-up build of the structure tables and the per-pass transfers
// through outlet structures, pumps, pipes, spillways and gates with their withdrawals and
// dissolved gas. Still empty calls but for what the rest of the run relies on (said at each).
#pragma once

namespace y4 {

struct State;

// Start-up: the structure ends, the raised NST, the outlet-structure tables of every branch and
// the active-constituent lists. For now: allocates the structure tables at the card NST.
void structure_setup(State& s);

// First stage of every pass. For now: the slot counters JWD := NWD and JTT := NTR only, so that
// the control file's withdrawals and tributaries are handled by the later stages of the pass.
void structure_transfers(State& s);

}  // namespace y4
