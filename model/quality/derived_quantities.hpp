// DERIVED_QUANTITIES: the derived planes of CDER (carbon, nitrogen and phosphorus totals, algal
// production, chlorophyll, total algae, oxygen saturation, total suspended solids, total oxygen
// demand) of every active cell of every waterbody, from the current concentrations. Plane 18 is
// REACTION_RATES' (total inorganic solids), planes 20-23 the carbonate equilibrium's.
#pragma once

#include "runtime/array.hpp"

namespace y4 {

struct State;

// Planes 1-17 and 19 for K = KT..KB(I), I = CUS..DS of every branch, after zeroing planes 13,
// 14, 15 and 17 everywhere. Sets JW, JB, KT and I as it goes.
void DERIVED_QUANTITIES(State& s);

// What DERIVED_QUANTITIES leaves in JW, KT, JB and I, without its work: for a step whose
// outputs do not read the derived quantities.
void derived_index_scalars(State& s);

// An output on the schedule XD (dates), XDP (pointer), NXTMX (next day) falls due at JDAY:
// OUTPUT_SCHEDULE's answer, without moving the schedule.
bool output_due(bool on, float JDAY, rt::View1<float> XD, int XDP, float NXTMX);

// An output that reads the derived quantities falls due at the end of the current step (at the
// day the step ends on): a snapshot, profile, spreadsheet, vector or contour plot, a screen
// refresh with a derived array viewer, the time series, the withdrawal output or the restart
// file.
bool derived_quantities_due(State& s);

// The pressure-altitude factor of branch jb of waterbody JW (KT set): from the water-surface
// elevation at the middle segment of its active segments IU..ID.
float altitude_factor(const State& s, int jb, int iu, int id);

}  // namespace y4
