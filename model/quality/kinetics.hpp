// Operations of the transport and the water-quality kinetics that the main program calls at
// start-up. Filled by the transport and kinetics subsystem; until then they are empty.
#pragma once

namespace y4 {

struct State;

// The fixed geometric interpolation weights of the transport, from the initial grid (DLX, DLXR,
// H, AVH, KB, INTERNAL_WEIR, the branch ranges) and ULTIMATE. Called last by the initial geometry.
void INTERPOLATION_MULTIPLIERS(State& s);

// The temperature rate multipliers of the cells IU..ID, KT..KB(I) of waterbody JW.
void TEMPERATURE_FACTORS(State& s);

// The kinetic rates of the cells IU..ID, KT..KB(I) of waterbody JW; needs TEMPERATURE_FACTORS.
void REACTION_RATES(State& s);

}  // namespace y4
