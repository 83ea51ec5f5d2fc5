// The water density function DENSITY: the model's one equation of state.
#pragma once

namespace y4 {

struct State;

// Density of water in kg/m^3 from the temperature T (degrees C), the dissolved-solids
// concentration or salinity DS and the suspended-solids concentration SS. The waterbody is the
// state's current JW; SUSP_SOLIDS, TDS_DENSITY(JW) and SALT_DENSITY(JW) choose the terms.
float DENSITY(const State& s, float T, float DS, float SS);

}  // namespace y4
