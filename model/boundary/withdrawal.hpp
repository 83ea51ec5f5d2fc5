// Selective withdrawal: the distribution of an outflow over the layers of a stratified column.
// The water leaves from a zone around the outlet whose extent follows from the flow, the outlet's
// geometry and the density gradient; within the zone each layer's share follows a parabola in
// density weighted by the layer's face area.
// DOWNSTREAM_WITHDRAWAL handles one outlet structure at the downstream face of segment ID and
// adds its layer flows to QOUT; LATERAL_WITHDRAWAL handles one withdrawal from the side of
// segment I and writes QSW, KTW and KBW. Both are called from the structure part of the step.
// They keep nothing between calls: VNORM and QSTRK are the state's.
#pragma once

namespace y4 {

struct State;

// No effect.
void WITHDRAWAL(State& s);

// Structure slot JS (not changed) of branch JB, released through the downstream face of
// segment ID, surface layer KT: writes VNORM and QSTRK (layer flows, summing to QSTR(JS,JB)),
// adds QSTRK to QOUT(:,JB), and, when JS is NST, clears U(K,ID) in every layer K whose
// QOUT(K,JB) is 0.
void DOWNSTREAM_WITHDRAWAL(State& s, int& JS);

// Withdrawal JWD (not changed) from the side of segment I, surface layer KT: writes VNORM,
// column JWD of QSW (layer flows, summing to QWD(JWD)) and the zone's layer range KTW(JWD),
// KBW(JWD). Changes neither QSS nor QOUT.
void LATERAL_WITHDRAWAL(State& s, int& JWD);

}  // namespace y4
