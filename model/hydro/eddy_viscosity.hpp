// Vertical eddy viscosity of one branch and time step: AZ at the interfaces between layers of
// every face in the formulation chosen by the waterbody's AZC keyword, damped by the Richardson
// number; the vertical diffusivity DZ of the transport and its capped copy DZQ. Runs per branch
// between WIND_AND_JUNCTION_TERMS and MOMENTUM_TERMS.
#pragma once

#include "runtime/text.hpp"

namespace y4 {

struct State;

enum class EddyViscosity { Nick, Parabolic, Rng, Y4N, Y4 };

// The formulation named by an AZC keyword; any text other than the four named ones is Y4.
EddyViscosity eddy_viscosity_formulation(const rt::Keyword& azc);

// AZ, SHEAR, DZ and DZQ of the branch JB of waterbody JW (globals JW, JB, KT, IU, ID).
void VERTICAL_EDDY_VISCOSITY(State& s);

}  // namespace y4
