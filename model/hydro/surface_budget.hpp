// The surface water budget of a pass: what enters or leaves every branch through its surface and
// its sides, added to the cell sources QSS. Evaporation, precipitation, tributaries (those of the
// control file and those the structure transfers added, 1..JTT), distributed tributaries, the
// lateral withdrawals of the control file and the flows across internal head boundaries; then
// the lateral inflow magnitude QLAT of the tributaries for the momentum terms.
#pragma once

namespace y4 {

struct State;

// One pass, after the structure transfers. Sets JW, KT, JB, IU, ID and I while it runs.
void surface_budget(State& s);

// Places tributary JT over the layers of segment I (JW and KT set): KTTR(JT), KBTR(JT) and the
// shares QTRFR(KT..KB(I),JT), which sum to 1 over KTTR..KBTR and are 0 elsewhere in the column.
// By density, between the given elevations, or over the whole depth.
void place_tributary(State& s, int JT, int I);

}  // namespace y4
