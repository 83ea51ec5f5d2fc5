// The checks of the grid and its initial state: the bathymetry (bathymetry_checks.cpp), the
// volume-area-elevation tables (volume_checks.cpp) and the initial profiles (profile_checks.cpp).
#pragma once

#include "preprocessor/state/pre_state.hpp"

namespace pre {

void CHECK_BATHYMETRY(PreState& s);  // bathymetry values, surface and bottom layers
void CHECK_VOLUME_AREA_ELEVATION(PreState& s);
void CHECK_INITIAL_PROFILES(PreState& s);

}  // namespace pre
