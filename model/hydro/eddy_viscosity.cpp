// Vertical eddy viscosity and diffusivity of a branch (VERTICAL_EDDY_VISCOSITY). AZ, DZ, DZQ
// and SHEAR of index (K,I) belong to the interface at the bottom of layer K of the face between
// segments I and I+1; the diffusivities are then turned into values of the segments.
#include "model/hydro/eddy_viscosity.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>


#include "model/hydro/branch_boundaries.hpp"
#include "model/simd/expf.hpp"
#include "model/simd/lanes.hpp"
#include "model/simd/path.hpp"
#include "model/simd/vec.hpp"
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

// ---- the Y4 form, four interfaces of a face at a time -------------------------------------
// Element-wise vector arithmetic (the seam's) gives the bits of the scalar operations it replaces.
// std::max(a, b) is (a < b) ? b : a and simd::max_of(x, y) is (x > y) ? x : y, so std::max(a, b)
// is max_of(b, a) (and so for min), NaNs and signed zeros included.
using F4 = v4f;
using y4::load4;  // the whole four, beside the short loads and stores below
using y4::store4;
inline F4 max4(F4 a, F4 b) { return simd::max_of(b, a); }
inline F4 min4(F4 a, F4 b) { return simd::min_of(b, a); }

// n (1..4) floats from p; lanes past n hold 1.0f, harmless in any arithmetic below. The short
// vectors are put together in registers (a vector load of single stores would wait for them).
inline F4 load4(const float* p, int n) {
    switch (n) {
    case 1: return F4{p[0], 1.0f, 1.0f, 1.0f};
    case 2: return F4{p[0], p[1], 1.0f, 1.0f};
    case 3: return F4{p[0], p[1], p[2], 1.0f};
    default: return load4(p);
    }
}
inline void store4(float* p, F4 v, int n) {
    if (n >= 4) {
        store4(p, v);
        return;
    }
    for (int j = 0; j < n; ++j) p[j] = v[j];
}

// The damping factor at the Richardson cap, exp(-1.5*10), by the same library call as any other
// value of it (volatile: not folded at compile time, where the rounding could differ).
float capped_damping() {
    volatile float x = -1.5f * 10.0f;
    return std::exp(x);
}

// Work columns of the Y4 form for one face: A0, Ri and E of each interface, the interfaces whose
// E needs the library (with the log first, or the exp alone) and the groups that wait for them.
// Kept from call to call (the step allocates nothing); each call clears them to its grid's size.
struct Y4Work {
    std::vector<float> a0, ri, e, args;
    std::vector<int> with_log, exp_only, groups;
    void clear_to(int kmx) {
        const std::size_t n = static_cast<std::size_t>(kmx) + 4;
        for (auto* v : {&a0, &ri, &e, &args}) v->assign(n, 0.0f);
        for (auto* v : {&with_log, &exp_only, &groups}) v->assign(n, 0);
    }
};

// The Y4 viscosity of face i, interfaces KT .. max(KBMIN-1, KT), the arithmetic of face_viscosity
// lane by lane. Where Ri >= 10, the bounds leave it at the cap whatever the log, and E is e_cap.
// Where Ri >= 0 and A0 <= AZMAX, log(A0/AZMAX)/1.5 <= 0 <= Ri, so the lower bound leaves Ri as it
// is and its log is not taken; there, where Ri is zero (no density step), E is exp(-0) = 1 exactly.
// W interfaces at a time (4, or 8 with AVX, while eight are left; then four), A0, Ri and the E
// that is known; a group with an E left waits while those are found one by one, then takes its
// AZ and DZ four at a time.
template <int W>
Y4_SIMD_INLINE void y4_face_lanes(State& s, int jw, int i, float e_cap, Y4Work& w) {
    const int kt = s.KT, km = s.KBMIN(i);
    const int nk = std::max(km - 1, kt) - kt + 1;
    const float azmax = s.AZMAX(jw);
    const bool bound_known = azmax > 0.0f;
    const float* __restrict u = &s.U(kt, i);
    const float* __restrict avh = &s.AVH(kt, jw);
    const float* __restrict rho0 = &s.RHO(kt, i);
    const float* __restrict rho1 = &s.RHO(kt, i + 1);
    const float* __restrict decay = &s.DECAY(kt, i);
    const float* __restrict lat = &s.LAT_SHEAR(kt, i);
    float* __restrict az = &s.AZ(kt, i);
    float* __restrict dz = &s.DZ(kt, i);
    float* __restrict shear = &s.SHEAR(kt, i);
    float* __restrict a0s = w.a0.data();
    float* __restrict ris = w.ri.data();
    float* __restrict es = w.e.data();
    int* __restrict with_log = w.with_log.data();
    int* __restrict exp_only = w.exp_only.data();
    int* __restrict groups = w.groups.data();
    const float hkt = s.AVHKT(i), den_kt = 0.5f * (s.AVHKT(i) + s.AVHKT(i + 1));
    const float wshy = s.WSHY(i), c_a0 = 0.4f * s.HMAX2;

    // AZ and DZ of interfaces j .. j+n-1 from their A0 and E.
    auto store_viscosity = [&]<class V>(int j, int n, V a0, V e) Y4_SIMD_LAMBDA {
        constexpr int L = simd::width<V>;
        const V one = simd::splat<L>(1.0f), az_floor = simd::splat<L>(AZ_FLOOR), dz_floor = simd::splat<L>(DZ_FLOOR);
        const V a0e = a0 * e, rest = one - e;
        const V azv = simd::max_of(az_floor, az_floor * rest + a0e);
        const V dzv = simd::max_of(dz_floor, simd::splat<L>(0.14f) * (dz_floor * rest + a0e));
        if constexpr (L == 4) {
            store4(az + j, azv, n);
            store4(dz + j, dzv, n);
        } else {
            simd::store(az + j, azv);
            simd::store(dz + j, dzv);
        }
    };
    int n_log = 0, n_exp = 0, n_groups = 0;
    // Interfaces j .. j+n-1, L of them to a vector V (n < L only when L is 4).
    auto group = [&]<class V>(int j, int n) Y4_SIMD_LAMBDA {
        constexpr int L = simd::width<V>;
        auto ld = [n](const float* p) Y4_SIMD_LAMBDA {
            if constexpr (L == 4)
                return load4(p, n);
            else
                return simd::load<L>(p);
        };
        auto c = [](float x) Y4_SIMD_LAMBDA { return simd::splat<L>(x); };
        V hk = ld(avh + j), den = hk;
        if (j == 0) {  // the surface interface: the layer's own thickness, the face's mean for the shear
            hk[0] = hkt;
            den[0] = den_kt;
        }
        const V du = (ld(u + j + 1) - ld(u + j)) / den;
        const V sh = du * du;
        const V drho = (ld(rho0 + j + 1) - ld(rho0 + j)) + (ld(rho1 + j + 1) - ld(rho1 + j));
        const V nn = drho / (c(2.0f) * hk);
        const V lateral = (c(wshy) * ld(decay + j) + ld(lat + j)) / (ld(az + j) + c(1.0e-20f));
        V root;
        if constexpr (L == 4)
            root = simd::sqrt_of(lateral * lateral + sh);
        else
            root = simd::sqrt_of_avx(lateral * lateral + sh);
        const V a0 = c(c_a0) * root + c(AZ_FLOOR);
        const V ri = c(State::G) * nn / (c(1000.0f) * sh + c(1.0e-20f));
        const V zero{};
        const int unbounded =
            bound_known ? static_cast<int>(simd::bits(simd::both(ri >= zero, a0 <= c(azmax)))) : 0;
        const auto at_cap = ri >= c(10.0f);
        const int known = static_cast<int>(simd::bits(at_cap) | (unbounded & simd::bits(ri == zero)));
        if constexpr (L == 4)
            store4(shear + j, sh, n);
        else
            simd::store(shear + j, sh);
        const V e = simd::select(at_cap, c(e_cap), c(1.0f));
        const int left = ((1 << n) - 1) & ~known;
        if (!left) {
            store_viscosity(j, n, a0, e);
            return;
        }
        // The group waits for the E of its interfaces left, listed without branches.
        simd::store(a0s + j, a0);
        simd::store(ris + j, ri);
        simd::store(es + j, e);
        for (int q = 0; q < L; q += 4) groups[n_groups++] = j + q;
        for (int l = 0; l < L; ++l) {
            with_log[n_log] = j + l;
            n_log += (left & ~unbounded) >> l & 1;
            exp_only[n_exp] = j + l;
            n_exp += (left & unbounded) >> l & 1;
        }
    };
    int j = 0;
    if constexpr (W > 4)
        for (; j + W <= nk; j += W) group.template operator()<simd::Vec<float, W>>(j, W);
    for (; j < nk; j += 4) group.template operator()<F4>(j, std::min(4, nk - j));
    // The arguments of E side by side, then their exponentials at once.
    float* __restrict args = w.args.data();
    for (int m = 0; m < n_log; ++m) {
        const int j = with_log[m];
        float r = std::max(ris[j], std::log(a0s[j] / azmax) / 1.5f);
        r = std::min(r, 10.0f);
        args[m] = -1.5f * r;
    }
    for (int m = 0; m < n_exp; ++m) args[n_log + m] = -1.5f * std::min(ris[exp_only[m]], 10.0f);
    simd::exp_of(args, args, n_log + n_exp);
    for (int m = 0; m < n_log; ++m) es[with_log[m]] = args[m];
    for (int m = 0; m < n_exp; ++m) es[exp_only[m]] = args[n_log + m];
    for (int m = 0; m < n_groups; ++m) {
        const int j = groups[m];
        store_viscosity(j, std::min(4, nk - j), load4(a0s + j), load4(es + j));
    }

    if (km <= kt + 1 && s.KB(i) > km) {
        s.AZ(km, i) = AZ_FLOOR;
        s.DZ(km, i) = DZ_FLOOR;
    }
}

void y4_face_viscosity_sse2(State& s, int jw, int i, float e_cap, Y4Work& w) { y4_face_lanes<4>(s, jw, i, e_cap, w); }
Y4_SIMD_AVX void y4_face_viscosity_avx(State& s, int jw, int i, float e_cap, Y4Work& w) {
    y4_face_lanes<8>(s, jw, i, e_cap, w);
}

// DZ of segment i from the interfaces of its face: the mean of the two interfaces of each layer
// above the face's bottom, below it the value of segment i-1 where that reaches as deep.
// Ascending k reads DZ(k+1) before it is replaced; segment i-1 is already a segment value.
void segment_diffusivity(State& s, int iut, int i) {
    const int kt = s.KT, kb = s.KB(i), kmin = s.KBMIN(i);
    if (kb - 1 < kt) return;
    float* __restrict dz = &s.DZ(kt, i);
    const int nmean = std::min(kmin, kb) - kt;  // layers kt .. kt+nmean-1 take the mean
    int j = 0;
    for (; j + 4 <= nmean; j += 4) store4(dz + j, 0.5f * (load4(dz + j) + load4(dz + j + 1)));
    for (; j < nmean; ++j) dz[j] = 0.5f * (dz[j] + dz[j + 1]);
    const int first = std::max(kt, kmin);
    if (first > kb - 1) return;
    if (i > iut && s.KB(i - 1) >= kb) {
        const float* up = &s.DZ(first, i - 1);
        std::copy(up, up + (kb - first), &s.DZ(first, i));
    } else {
        std::fill(&s.DZ(first, i), &s.DZ(first, i) + (kb - first), DZ_FLOOR);
    }
}

// DZQ of segment i, DZ capped for the transport, and convective mixing where the density
// increases upwards.
void capped_and_convective(State& s, int i) {
    const int kt = s.KT, kb = s.KB(i);
    if (kb - 1 < kt) return;
    float* __restrict dz = &s.DZ(kt, i);
    float* __restrict dzq = &s.DZQ(kt, i);
    const float* __restrict rho = &s.RHO(kt, i);
    const int nk = kb - kt;
    const F4 cap = splat4(1.0e-4f), mixed = splat4(1000.0f);
    int j = 0;
    for (; j + 4 <= nk; j += 4) {
        const F4 d = load4(dz + j);
        store4(dzq + j, min4(d, cap));
        store4(dz + j, simd::select(load4(rho + j) > load4(rho + j + 1), mixed, d));
    }
    for (; j < nk; ++j) {
        dzq[j] = std::min(dz[j], 1.0e-4f);
        if (rho[j] > rho[j + 1]) dz[j] = 1000.0f;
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
    static const float e_cap = capped_damping();
    static thread_local Y4Work work;
    if (form == EddyViscosity::Y4) work.clear_to(s.KMX);
    const bool wide = simd::path() != simd::Path::sse2;

    // The last segment takes the interface values of the face above it, before they become
    // segment values.
    auto last_segment = [&] { for (int k = kt; k <= s.KB(idt); ++k) s.DZ(k, idt) = s.DZ(k, idt - 1); };

    // One walk down the branch: face i's viscosity, its weirs, segment i's diffusivity, and then
    // the cap and convective mixing of segment i-1, whose segment value segment i has read.
    if (idt - 1 < iut) last_segment();
    for (int i = iut; i <= idt - 1; ++i) {
        if (!s.ONE_LAYER(i)) {
            if (form == EddyViscosity::Y4 && wide)
                y4_face_viscosity_avx(s, jw, i, e_cap, work);
            else if (form == EddyViscosity::Y4)
                y4_face_viscosity_sse2(s, jw, i, e_cap, work);
            else
                face_viscosity(s, form, jw, jb, i);
        }
        if (const int nw = s.KBMIN(i) - kt + 1; nw > 0 && std::memchr(&s.INTERNAL_WEIR(kt, i), true, nw))
            for (int k = kt; k <= s.KBMIN(i); ++k)
                if (s.INTERNAL_WEIR(k, i)) s.AZ(k, i) = 0.0f;
        if (i == idt - 1) last_segment();
        segment_diffusivity(s, iut, i);
        if (i > iut) capped_and_convective(s, i - 1);
    }
    if (idt - 1 >= iut) capped_and_convective(s, idt - 1);
    capped_and_convective(s, idt);
}

}  // namespace y4
