// SHADING: topographic shade from the horizon angles of 18 directions, then the shadow that the
// vegetation of the bank on the sun's side throws across the water.
#include "model/heat/shading.hpp"

#include <algorithm>
#include <cmath>

#include "model/heat/heat_exchange.hpp"
#include "model/state/state.hpp"

namespace y4 {

namespace {
// Share of the radiation that the topography holds back when the sun is behind it.
constexpr float TOPO_SHADE_REDUCTION = 0.9f;
}  // namespace

void SHADING(State& s) {
    const int jw = s.JW;
    const int i = s.I;
    const float PI = s.PI;
    const float TWO_PI = 2.0f * PI;

    if (s.READ_RADIATION(jw)) sun_position(s, s.JDAY);
    if (s.A00(jw) < 0.0f) {
        s.SHADE(i) = 0.0f;
        return;
    }

    // Altitude and azimuth (clockwise from north) of the sun.
    const float ALPHA = s.A00(jw) / 57.29578f;
    const float PHI = s.LAT(jw) * 0.017453f;
    const float DECL = s.DECL(jw);
    const float HA = s.HA(jw);
    const float R = std::clamp(
        (std::cos(PHI) * std::sin(DECL) - std::cos(HA) * std::cos(DECL) * std::sin(PHI)) / std::cos(ALPHA), -1.0f, 1.0f);
    const float AZ = HA < 0.0f ? std::acos(R) : TWO_PI - std::acos(R);

    // Horizon angle in the sun's direction, interpolated between the neighbouring directions.
    for (int j = 1; j <= 18; ++j) s.TOPOAZ(j) = static_cast<float>(j - 1) * 20.0f * PI / 180.0f;
    const float DELTA = TWO_PI / 18.0f;
    float THETA = s.TOPO(i, 1);
    if (AZ > s.TOPOAZ(18)) {
        THETA = s.TOPO(i, 18) + (AZ - s.TOPOAZ(18)) * (s.TOPO(i, 1) - s.TOPO(i, 18)) / DELTA;
    } else {
        for (int j = 1; j <= 17; ++j) {
            if ((AZ > s.TOPOAZ(j) || j == 1) && AZ <= s.TOPOAZ(j + 1)) {
                THETA = s.TOPO(i, j) + (AZ - s.TOPOAZ(j)) * (s.TOPO(i, j + 1) - s.TOPO(i, j)) / DELTA;
                break;
            }
        }
    }
    if (ALPHA <= THETA) {
        s.SHADE(i) = 1.0f - TOPO_SHADE_REDUCTION;
        return;
    }

    // Orientation of the segment; one outside 0..2 pi is brought into it, which decides the bank.
    float P = s.PHI0(i);
    if (P < 0.0f || P > TWO_PI) {
        P = std::fmod(P, TWO_PI);
        if (P < 0.0f) P += TWO_PI;
    }
    // The sun straight along or against the channel: no bank can shade the water.
    if (AZ + PI == P || AZ == P || AZ == P + PI) {
        s.SHADE(i) = 1.0f;
        return;
    }
    bool left;
    if (P > 0.0f && P <= PI) {
        left = P < AZ && AZ <= P + PI;
    } else {
        const float PE = P == 0.0f ? TWO_PI : P;
        left = AZ >= PE || AZ < PE - PI;
    }

    const float WS = static_cast<float>(static_cast<double>(s.EL(s.KT, i)) - s.Z(i) * std::cos(s.SLOPEANG(s.JB)));
    const bool leaf = s.SRFJD1(i) < static_cast<float>(s.JDAYG) && static_cast<float>(s.JDAYG) <= s.SRFJD2(i);
    const float V = left ? s.VEGTOPL(i) : s.VEGTOPR(i);
    const float D = left ? s.VEGDSTL(i) : s.VEGDSTR(i);
    const float F = left ? (leaf ? s.SRFL1(i) : s.SRFL2(i)) : (leaf ? s.SRFR1(i) : s.SRFR2(i));
    if (V <= WS) {  // vegetation no higher than the water throws no shadow on it
        s.SHADE(i) = 1.0f;
        return;
    }

    // Shadow of the vegetation top, its reach across the channel against the water's edge.
    const float H = V - WS;
    const float TANAL = std::tan(ALPHA);
    const float W = s.B(s.KTI(i), i);
    const float E = std::max(D - 0.5f * W, 0.0f);
    const float SINPSI = std::fabs(std::sin(P - AZ));
    float S;
    if (TANAL <= 0.0f) {  // sun on the horizon: the shadow has no end
        S = W;
    } else {
        const float L = H / TANAL;
        if (SINPSI == 0.0f || E / SINPSI >= L) {
            s.SHADE(i) = 1.0f;
            return;
        }
        S = std::min(H * SINPSI / TANAL - E, W);
    }
    s.SHADE(i) = std::max(1.0f - F * S / W, 0.0f);
}

}  // namespace y4
