// Branch boundaries of one time step: the branch inflow and the water written into the virtual
// columns beyond each end of a branch (flow boundaries, head boundaries, pump-back, dam inflow),
// then the densities, hydrostatic pressures and pressure-gradient terms of the branch. Entered
// from the time step once per branch, before the wind and momentum terms.
#pragma once

namespace y4 {

struct State;

// For the branch JB of waterbody JW (globals; KT = KTWB(JW) set by the caller): sets IU = CUS(JB)
// and ID = DS(JB), fills the boundary columns IU-1 and ID+1 and QIN, TIN, CIN, and computes RHO,
// PHYD and HDG over the branch and its head-boundary columns. The global I is left at the last
// segment of the density pass.
void BRANCH_BOUNDARIES(State& s);

// The first and last segment of the branch's pressure and momentum extent: IU-1 with an upstream
// head boundary (else IU), ID+1 with a downstream head boundary (else ID).
int branch_first_column(const State& s, int jb, int iu);
int branch_last_column(const State& s, int jb, int id);

// PHYD of columns iut..idt, layers KT..KB(i): the pressure at the bottom of every layer from the
// densities RHO, the surface layer with its present thickness HKT when surface_now, else with the
// full layer's H(KT). Four columns run down side by side, each column's sum in its own order.
void hydrostatic_pressure(State& s, int iut, int idt, float cosa, bool surface_now);

}  // namespace y4
