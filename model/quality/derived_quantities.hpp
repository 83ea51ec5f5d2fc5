// DERIVED_QUANTITIES: the derived planes of CDER (carbon, nitrogen and phosphorus totals, algal
// production, chlorophyll, total algae, oxygen saturation, total suspended solids, total oxygen
// demand) of every active cell of every waterbody, from the current concentrations. Plane 18 is
// REACTION_RATES' (total inorganic solids), planes 20-23 the carbonate equilibrium's.
#pragma once

namespace y4 {

struct State;

// Planes 1-17 and 19 for K = KT..KB(I), I = CUS..DS of every branch, after zeroing planes 13,
// 14, 15 and 17 everywhere. Sets JW, JB, KT and I as it goes.
void DERIVED_QUANTITIES(State& s);

// The pressure-altitude factor of branch jb of waterbody JW (KT set): from the water-surface
// elevation at the middle segment of its active segments IU..ID.
float altitude_factor(const State& s, int jb, int iu, int id);

}  // namespace y4
