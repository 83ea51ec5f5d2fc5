// The water density function DENSITY: the model's one equation of state.
#pragma once

namespace y4 {

struct State;

// Density of water in kg/m^3 from the temperature T (degrees C), the dissolved-solids
// concentration or salinity DS and the suspended-solids concentration SS. The waterbody is the
// state's current JW; SUSP_SOLIDS, TDS_DENSITY(JW) and SALT_DENSITY(JW) choose the terms.
float DENSITY(const State& s, float T, float DS, float SS);

// DENSITY of the layers k0..k1 of one column, bit for bit: rho[k-1] from t[k-1], ds[k-1] and
// ss[k-1] (each limited below at 0 as the density takes them); ds and ss are read only when
// their terms are on, and may then be null.
void column_density(const State& s, const float* t, const float* ds, const float* ss, int k0, int k1, float* rho);

}  // namespace y4
