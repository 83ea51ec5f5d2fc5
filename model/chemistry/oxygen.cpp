// The oxygen saturation function SATO: a fresh-water solubility curve in temperature scaled by
// the pressure factor, with a salinity correction for salt water applied on top of it.
#include "model/chemistry/oxygen.hpp"

#include <cmath>

namespace y4 {

float SATO(float T, float S, float P, bool SALT_WATER) {
    const float fresh = std::exp(7.7117f - 1.31403f * std::log(T + 45.93f)) * P;
    if (!SALT_WATER) return fresh;
    const float tk = T + 273.15f;
    return std::exp(std::log(fresh) - S * (0.017674f - 10.754f / tk + 2140.7f / (tk * tk)));
}

}  // namespace y4
