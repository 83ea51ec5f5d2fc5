// Structure transfers: the start-up build of the structure tables and active-constituent lists,
// and the pass of every time step that moves water, heat and constituents through the outlet
// structures of the branches, the pump-back scheme, pumps, pipes, spillways and gates.
#pragma once

namespace y4 {

struct State;

// Once at start-up, after the control file and the switches, before the initial geometry: finds
// the branch and waterbody at both ends of every pump, pipe, spillway and gate, raises NST for the
// structures released in line, sets JWP, builds the working structure tables (freeing the card
// arrays) and, when constituents are on, the active lists NAC/CN, NACIN/INCN, NACDT/DTCN,
// NACPR/PRCN, NACTR/TRCN, NACD/CDN and NAF/KFCN.
void structure_setup(State& s);

// The active-constituent lists alone (part of structure_setup).
void build_active_lists(State& s);

// Every pass of the time step, before the surface water budget: outlet structures and pump-back
// (QOUT, QSUM, TOUT, COUT, QINSTR), then pumps, pipes, spillways and gates into the withdrawal and
// tributary slots above NWD and NTR.
void structure_transfers(State& s);

}  // namespace y4
