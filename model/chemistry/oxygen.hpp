// SATO: the dissolved-oxygen saturation of water in equilibrium with the atmosphere, used by the
// oxygen source term (surface reaeration), the derived quantities (percent saturation) and the
// dissolved gas below spillways and gates (structures/dissolved_gas.cpp).
#pragma once

namespace y4 {

// Saturation (g/m3) at water temperature T (deg C) and pressure factor P (surface pressure over
// sea-level pressure); with SALT_WATER the salinity S (the dissolved-solids plane of a salt-water
// waterbody) lowers it. S is not read for fresh water.
float SATO(float T, float S, float P, bool SALT_WATER);

}  // namespace y4
