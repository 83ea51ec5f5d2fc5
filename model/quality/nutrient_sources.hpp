// The ammonium preference of a group's nitrogen uptake, shared by the ammonium and the nitrate
// source entries (nutrient_sources.cpp; the entries themselves are in kinetic_sources.hpp).
#pragma once

namespace y4 {

// Whether preference equation eqn is defined (1 or 2); for any other number the entries keep
// the preference of the group evaluated before.
bool has_ammonium_preference(int eqn);

// The share of nitrogen uptake taken as ammonium under equation eqn (1 or 2) with half-
// saturation p, in water holding nh4 and no3 (g/m3, not negative).
float ammonium_preference(int eqn, float p, float nh4, float no3);

}  // namespace y4
