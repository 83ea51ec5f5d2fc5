// FLUX_ACCUMULATION: the mass each active kinetic flux of a waterbody moved in the step, added
// to its flux sum KF_SUM for the kinetic-flux output.
#pragma once

namespace y4 {

struct State;

// For waterbody JW: KF_SUM += KIN_FLUX times the cell volume (VOLKT at the surface) times DLT,
// for the active fluxes KFCN(1..NAF(JW),JW) and the active cells of its branches. Sets KT and I.
void FLUX_ACCUMULATION(State& s);

}  // namespace y4
