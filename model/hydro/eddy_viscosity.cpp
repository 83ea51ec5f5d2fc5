// Vertical eddy viscosity and diffusivity of a branch (VERTICAL_EDDY_VISCOSITY). AZ, DZ, DZQ
// and SHEAR of index (K,I) belong to the interface at the bottom of layer K of the face between
// segments I and I+1; the diffusivities are then turned into values of the segments.
#include "model/hydro/eddy_viscosity.hpp"

#include <algorithm>
#include <cmath>

#include "model/hydro/branch_boundaries.hpp"
#include "model/state/state.hpp"

namespace y4 {
namespace {

constexpr float AZ_FLOOR = 1.4e-6f;
constexpr float DZ_FLOOR = 1.4e-7f;

// Molecular kinematic viscosity of water at temperature t, m^2/s.
float molecular_viscosity(float t) {
    return t <= 30.0f ? std::exp((t + 495.691f) / (-37.3877f)) : std::exp((t + 782.19f) / (-57.76f));
}

// Water depth of segment i from its surface to its bed.
float water_depth(const State& s, int jw, int i, float cosa) {
    const int kb = s.KB(i);
    return static_cast<float>((s.H(kb, jw) * cosa + s.EL(s.KT, i) - cosa * s.Z(i) - s.EL(kb, i)) / cosa);
}

// Height above the bed of interface k of segment i (the surface interface with the start-of-step
// thickness of the surface layer).
float height_above_bed(const State& s, int jw, int i, int k, float depth, float cosa) {
    if (k == s.KT) return depth - s.HKTOLD(i);
    const int kb = s.KB(i);
    return (s.H(kb, jw) * cosa + s.EL(k, i) - s.EL(kb, i)) / cosa;
}

void face_viscosity(State& s, EddyViscosity form, int jw, int jb, int i) {
    const int kt = s.KT, km = s.KBMIN(i);
    const float g = State::G, cosa = s.COSA(jb);

    s.SHEAR(kt, i) = std::pow((s.U(kt + 1, i) - s.U(kt, i)) / (0.5f * (s.AVHKT(i) + s.AVHKT(i + 1))), 2.0f);
    for (int k = kt + 1; k <= km - 1; ++k)
        s.SHEAR(k, i) = std::pow((s.U(k + 1, i) - s.U(k, i)) / s.AVH(k, jw), 2.0f);

    const bool profile = form != EddyViscosity::Y4;
    float d1 = 0.0f, d2 = 0.0f;
    if (profile) {
        d1 = water_depth(s, jw, i, cosa);
        d2 = water_depth(s, jw, i + 1, cosa);
        s.HBAR = 0.5f * (d1 + d2);
    }

    // Shear velocity of the face, from the bed slope (either sign: an adverse slope drives the
    // same turbulence) or from the stresses of the last step. AZ is a kinematic viscosity, so
    // AZ*|dU/dz| is already the stress over the density and is not divided by RHO again: that
    // would make u* about 30 times smaller than the slope form gives for the same flow.
    float ustar = 0.0f;
    if (form == EddyViscosity::Parabolic || form == EddyViscosity::Rng) {
        if (s.SLOPE(jb) != 0.0f) {
            ustar = std::sqrt(s.HBAR * g * std::fabs(s.SLOPE(jb)));
        } else {
            float sum = 0.0f;
            for (int k = kt; k <= km; ++k) sum += std::sqrt(std::sqrt(s.SHEAR(k - 1, i)) * s.AZ(k - 1, i));
            ustar = sum / static_cast<float>(km - kt + 1);
        }
    }

    for (int k = kt; k <= std::max(km - 1, kt); ++k) {
        const float hk = k == kt ? s.AVHKT(i) : s.AVH(k, jw);
        const float n = ((s.RHO(k + 1, i) - s.RHO(k, i)) + (s.RHO(k + 1, i + 1) - s.RHO(k, i + 1))) / (2.0f * hk);

        float r = 0.0f, z = 0.0f, l = 0.0f;
        if (profile) {
            const float h1 = height_above_bed(s, jw, i, k, d1, cosa);
            const float h2 = height_above_bed(s, jw, i + 1, k, d2, cosa);
            r = (h1 + h2) / (d1 + d2);
            z = 0.5f * (h1 + h2);
            const float q = 1.0f - r;
            l = s.HBAR * (0.14f - 0.08f * q * q - 0.06f * q * q * q * q);
        }

        float a0 = 0.0f;
        switch (form) {
        case EddyViscosity::Nick:
            a0 = std::max(l * l * std::sqrt(s.SHEAR(k, i)), AZ_FLOOR);
            break;
        case EddyViscosity::Parabolic:
            a0 = std::max(0.41f * ustar * z * (1.0f - r), AZ_FLOOR);
            break;
        case EddyViscosity::Rng: {
            const float v = molecular_viscosity(k == kt ? s.T2(kt, i) : s.T2(k + 1, i));
            const float x = std::max(0.08477f * std::pow(z * ustar / v, 3.0f) * std::pow(1.0f - z / s.HBAR, 3.0f) - 100.0f,
                                     0.0f);
            a0 = std::max(v * std::pow(1.0f + x, 0.33333334f), AZ_FLOOR);
            break;
        }
        case EddyViscosity::Y4N:
        case EddyViscosity::Y4: {
            const float l2 = form == EddyViscosity::Y4N ? l * l : s.HMAX2;
            const float lateral = (s.WSHY(i) * s.DECAY(k, i) + s.LAT_SHEAR(k, i)) / (s.AZ(k, i) + 1.0e-20f);
            a0 = 0.4f * l2 * std::sqrt(lateral * lateral + s.SHEAR(k, i)) + AZ_FLOOR;
            break;
        }
        }

        // Richardson damping; the lower bound keeps A0*E at or below AZMAX.
        float ri = g * n / (1000.0f * s.SHEAR(k, i) + 1.0e-20f);
        ri = std::max(ri, std::log(a0 / s.AZMAX(jw)) / 1.5f);
        ri = std::min(ri, 10.0f);
        const float e = std::exp(-1.5f * ri);
        s.AZ(k, i) = std::max(AZ_FLOOR * (1.0f - e) + a0 * e, AZ_FLOOR);
        s.DZ(k, i) = std::max(0.14f * (DZ_FLOOR * (1.0f - e) + a0 * e), DZ_FLOOR);
    }

    if (km <= kt + 1 && s.KB(i) > km) {
        s.AZ(km, i) = AZ_FLOOR;
        s.DZ(km, i) = DZ_FLOOR;
    }
}

}  // namespace

EddyViscosity eddy_viscosity_formulation(const rt::Keyword& azc) {
    if (azc == "    NICK") return EddyViscosity::Nick;
    if (azc == "   PARAB") return EddyViscosity::Parabolic;
    if (azc == "     RNG") return EddyViscosity::Rng;
    if (azc == "     Y4N") return EddyViscosity::Y4N;
    return EddyViscosity::Y4;
}

void VERTICAL_EDDY_VISCOSITY(State& s) {
    const int jw = s.JW, jb = s.JB, kt = s.KT;
    const int iut = branch_first_column(s, jb, s.IU), idt = branch_last_column(s, jb, s.ID);
    const EddyViscosity form = eddy_viscosity_formulation(s.AZC(jw));

    for (int i = iut; i <= idt - 1; ++i)
        if (!s.ONE_LAYER(i)) face_viscosity(s, form, jw, jb, i);

    for (int i = iut; i <= idt - 1; ++i)
        for (int k = kt; k <= s.KBMIN(i); ++k)
            if (s.INTERNAL_WEIR(k, i)) s.AZ(k, i) = 0.0f;

    for (int k = kt; k <= s.KB(idt); ++k) s.DZ(k, idt) = s.DZ(k, idt - 1);

    // Diffusivity of the segments: the mean of the interfaces of the face, and below the face's
    // bottom the value of the segment upstream when it reaches as deep.
    for (int i = iut; i <= idt - 1; ++i) {
        for (int k = kt; k <= s.KB(i) - 1; ++k) {
            if (k < s.KBMIN(i))
                s.DZ(k, i) = 0.5f * (s.DZ(k, i) + s.DZ(k + 1, i));
            else
                s.DZ(k, i) = i > iut && s.KB(i - 1) >= s.KB(i) ? s.DZ(k, i - 1) : DZ_FLOOR;
        }
    }

    for (int i = iut; i <= idt; ++i) {
        for (int k = kt; k <= s.KB(i) - 1; ++k) {
            s.DZQ(k, i) = std::min(s.DZ(k, i), 1.0e-4f);
            if (s.RHO(k, i) > s.RHO(k + 1, i)) s.DZ(k, i) = 1000.0f;  // convective mixing
        }
    }
}

}  // namespace y4
