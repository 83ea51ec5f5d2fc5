// Surface layer addition and subtraction, and the upstream segment changes that follow them.
// Once per accepted step, after the constituent step and before the balances: every waterbody
// whose lowest surface stands well above the top of its surface layer gains a layer on top, and
// one whose surface has fallen well into the surface layer loses it; after each change the
// active upstream segments of every branch are revised (segments appear or vanish at the
// upstream end, and on a sloping branch bottoms are lowered or raised back). Heat, mass and the
// boundary flows are carried over; what enters or leaves with a segment is booked in ENLAYBR and
// CMBRT for the balances.
#pragma once

namespace y4 {

struct State;

// The whole block of the step: the layer decisions and changes of every waterbody, then the
// downstream link update, then VOLSR and VOLTR of every waterbody cleared for the balances.
// Ends the run through insufficient_segments_end when a subtraction leaves a branch with fewer
// than two active segments.
void surface_layer_changes(State& s);

// The segment update of branch JB after a layer addition (JW, JB, KT, IU, ID set; KT the new
// surface layer). May move CUS(JB) and IU upstream.
void segments_after_layer_addition(State& s);

// The segment update of branch JB after a layer subtraction (indices as above). May move
// CUS(JB) and IU; ends the run when fewer than two active segments would remain.
void segments_after_layer_subtraction(State& s);

// DHSI of every branch whose downstream end joins a segment that is no longer active.
void downstream_link_update(State& s);

}  // namespace y4
