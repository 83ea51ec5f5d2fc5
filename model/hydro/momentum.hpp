// Wind and momentum terms of one branch and time step: the wind at 10 m, drag and surface wind
// stress, the decay of the wind stress with depth, junction momentum and lateral-inflow shear
// (WIND_AND_JUNCTION_TERMS); then, after the vertical eddy viscosity, the shear stress, bottom
// and side friction, advection, diffusion and gravity terms of every face and the 8-byte column
// sums that the water-surface solution uses (MOMENTUM_TERMS). Both run per branch after
// BRANCH_BOUNDARIES, with JW, JB, KT, IU and ID set.
#pragma once

namespace y4 {

struct State;

// W10, FETCH and CZ of the segments IU-1..ID+1; WSHX, WSHY, DECAY, the junction terms ADMXJ and
// QLAT, and LAT_SHEAR of the faces of the branch. The global I follows the face loop.
void WIND_AND_JUNCTION_TERMS(State& s);

// ST, SB, ADMX, DM, ADMZ, GRAV and the column sums BHRHO, FLOW_SUM and MOM_SUM of the branch,
// with the branch ends. Needs AZ of the current step. The global I follows the column-sum loop.
void MOMENTUM_TERMS(State& s);

}  // namespace y4
