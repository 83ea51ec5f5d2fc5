// DENSITY: the one-atmosphere equation of state of water (pure water, dissolved solids,
// salinity, suspended solids). The excess over 999 kg/m^3 is carried as a 4-byte real between
// the terms; each term is evaluated in double and rounded to 4 bytes when it is stored, so only
// the excess, never the 999, is held in 4-byte precision.
#include "model/hydro/density.hpp"

#include <cmath>

#include "model/state/state.hpp"

namespace y4 {

float DENSITY(const State& s, float T, float DS, float SS) {
    const double t = T;

    // Pure water, by Horner's rule from the highest power down.
    float r = static_cast<float>(
        ((((6.536332E-9f * t - 1.120083E-6f) * t + 1.001685E-4f) * t - 9.095290E-3f) * t +
         6.793952E-2f) * t + 0.842594f);

    if (s.SUSP_SOLIDS) r = static_cast<float>(r + 6.2E-4f * static_cast<double>(SS));

    const int jw = s.JW;
    if (s.TDS_DENSITY(jw))
        r = static_cast<float>(r + (8.221E-4f - 3.87E-6f * t + 4.99E-8f * t * t) *
                                       static_cast<double>(DS));

    if (s.SALT_DENSITY(jw)) {
        // A negative salinity has no 1.5 power: it is taken as fresh water (salinity 0), which
        // keeps the density continuous at 0 and never lets a NaN into the density field.
        const double sal = DS > 0.0f ? static_cast<double>(DS) : 0.0;
        const double a =
            (((5.3875E-9f * t - 8.2467E-7f) * t + 7.6438E-5f) * t - 4.0899E-3f) * t + 0.824493f;
        const float b = static_cast<float>(-5.72466E-3f + 1.0227E-4f * t - 1.6546E-6f * t * t);
        r = static_cast<float>((a * sal + r) + b * std::pow(sal, 1.5) + 4.8314E-4f * sal * sal);
    }

    return static_cast<float>(r + 999.0);
}

}  // namespace y4
