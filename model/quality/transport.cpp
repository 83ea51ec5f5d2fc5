// The transport routine: its work arrays, the fixed interpolation multipliers
// (INTERPOLATION_MULTIPLIERS), the per-step face terms (HORIZONTAL_MULTIPLIERS,
// VERTICAL_MULTIPLIERS) and the solution of one branch (HORIZONTAL_TRANSPORT,
// VERTICAL_TRANSPORT, TRIDIAGONAL_SOLVE).
#include "model/quality/transport.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <memory>

#include <emmintrin.h>

#include "model/state/state.hpp"

namespace y4 {
namespace {

// The multipliers of one face and plane: linear weights, squared upstream length, and the
// denominators and slope numerators (times m = MIN(Lu, Ld)) of the quadratic through the three
// stencil centres, measured from the face.
struct Stencil {
    float wd, dx2, wu, den1, den2, den3, slp1, slp2, slp3;
};

// Flow toward higher numbers: points far-upstream, upstream, downstream.
Stencil plane1(float lu, float ld, float lf) {
    const float m = std::min(lu, ld);
    return {lu / (lu + ld),
            lu * lu,
            ld / (lu + ld),
            (lf + lu) * (lf + 2.0f * lu + ld) / 4.0f,
            -(lu + ld) * (lf + lu) / 4.0f,
            (lu + ld) * (lf + 2.0f * lu + ld) / 4.0f,
            m * (lu - ld) / 2.0f,
            m * (lf + 2.0f * lu - ld) / 2.0f,
            m * (lf + 3.0f * lu) / 2.0f};
}

// Flow toward lower numbers: points downstream, upstream, far-upstream.
Stencil plane2(float lu, float ld, float lf) {
    const float m = std::min(lu, ld);
    return {lu / (lu + ld),
            lu * lu,
            ld / (lu + ld),
            (lu + ld) * (ld + 2.0f * lu + lf) / 4.0f,
            -(lu + ld) * (lu + lf) / 4.0f,
            (lu + lf) * (ld + 2.0f * lu + lf) / 4.0f,
            -m * (lf + 3.0f * lu) / 2.0f,
            m * (ld - 2.0f * lu - lf) / 2.0f,
            m * (ld - lu) / 2.0f};
}

// Stores a vertical stencil as row k of plane p of waterbody jw's fixed multipliers.
void store_vertical(TransportScheme& t, int k, int p, int jw, const Stencil& st) {
    t.VDZ2(k, p, jw) = st.dx2;
    t.VWD(k, p, jw) = st.wd;
    t.VWU(k, p, jw) = st.wu;
    t.VDEN1(k, p, jw) = st.den1;
    t.VDEN2(k, p, jw) = st.den2;
    t.VDEN3(k, p, jw) = st.den3;
    t.VSLP1(k, p, jw) = st.slp1;
    t.VSLP2(k, p, jw) = st.slp2;
    t.VSLP3(k, p, jw) = st.slp3;
}

// Ratio and curvature weights of a point whose neighbours lie a before and b after it; the
// curvature is scaled by s (twice the squared cell size).
struct Curvature {
    float rat, c1, c2, c3;
};

Curvature curvature(float a, float b, float s) {
    return {a / b, s / ((a + b) * a), -s / (a * b), s / ((a + b) * b)};
}

}  // namespace

TransportScheme::TransportScheme(const State& s) {
    const int imx = std::max(s.IMX, 0), kmx = std::max(s.KMX, 0), nwb = std::max(s.NWB, 0);
    for (auto* a : {&HRAT, &HCRV1, &HCRV2, &HCRV3}) a->allocate(imx);
    HRATINV.allocate(imx);
    TRIRHSR.allocate(kmx);
    TRIRHSR2.allocate(kmx);
    COLUMN.allocate(kmx, 7);
    HDXC.allocate(kmx, imx);
    for (auto* a : {&VDZC, &VRAT, &VCRV1, &VCRV2, &VCRV3}) a->allocate(kmx, nwb);
    for (auto* a : {&TRIUP, &TRILO, &TRIDGR, &TRIDG, &TRIRHS, &HDIF1, &HDIF2, &HDIF3, &HADV1, &HADV2, &HADV3,
                    &VADV1, &VADV2, &VADV3, &VFLUX, &HCOUR, &VCOUR, &TRIMUL})
        a->allocate(kmx, imx);
    for (auto* a : {&HWD, &HDX2, &HWU, &HDEN1, &HDEN2, &HDEN3, &HSLP1, &HSLP2, &HSLP3, &HGRD1, &HGRD2, &HGRD3})
        a->allocate(kmx, imx, 2);
    for (auto* a : {&VDZ2, &VWD, &VWU, &VDEN1, &VDEN2, &VDEN3, &VSLP1, &VSLP2, &VSLP3}) a->allocate(kmx, 2, nwb);
    for (auto& k : kept_) k.assign(static_cast<std::size_t>(std::max(s.NBR, 0)) + 1, PassStamp{});
    build_face_sets(s, false);
}

// ---- fixed multipliers ----------------------------------------------------------------------

void TransportScheme::INTERPOLATION_MULTIPLIERS(State& s) {
    const int imx = s.IMX, kmx = s.KMX;
    auto put_h = [&](int k, int i, int p, const Stencil& st) {
        HWD(k, i, p) = st.wd;
        HDX2(k, i, p) = st.dx2;
        HWU(k, i, p) = st.wu;
        HDEN1(k, i, p) = st.den1;
        HDEN2(k, i, p) = st.den2;
        HDEN3(k, i, p) = st.den3;
        HSLP1(k, i, p) = st.slp1;
        HSLP2(k, i, p) = st.slp2;
        HSLP3(k, i, p) = st.slp3;
        HDXC(k, i) = (s.DLX(i) + s.DLX(i + 1)) / 2.0f;
        HGRD1(k, i, p) = st.slp1 / st.den1 / HDXC(k, i);
        HGRD2(k, i, p) = st.slp2 / st.den2 / HDXC(k, i);
        HGRD3(k, i, p) = st.slp3 / st.den3 / HDXC(k, i);
    };

    // Horizontal, plane 1: the far-upstream cell counts only where it has the layer and the
    // face's own cell is no internal weir.
    for (s.I = 2; s.I <= imx - 1; ++s.I) {
        const int i = s.I;
        for (int k = 2; k <= kmx - 1; ++k) {
            const float lu = s.DLX(i), ld = s.DLX(i + 1);
            const float lf = (k > s.KB(i - 1) || s.INTERNAL_WEIR(k, i)) ? lu : s.DLX(i - 1);
            put_h(k, i, 1, plane1(lu, ld, lf));
        }
    }
    // Horizontal, plane 2.
    for (s.I = 2; s.I <= imx - 2; ++s.I) {
        const int i = s.I;
        for (int k = 2; k <= kmx - 1; ++k) {
            const float lu = s.DLX(i + 1), ld = s.DLX(i);
            const float lf = k > s.KB(i + 2) ? lu : s.DLX(i + 2);
            put_h(k, i, 2, plane2(lu, ld, lf));
        }
    }

    // Limiter weights of the segments of ULTIMATE waterbodies.
    for (s.JW = 1; s.JW <= s.NWB; ++s.JW) {
        if (!s.ULTIMATE(s.JW)) continue;
        for (s.JB = s.BS(s.JW); s.JB <= s.BE(s.JW); ++s.JB)
            for (s.I = s.US(s.JB); s.I <= s.DS(s.JB); ++s.I) {
                const int i = s.I;
                const Curvature c = curvature(s.DLXR(i - 1), s.DLXR(i), 2.0f * s.DLX(i) * s.DLX(i));
                HRAT(i) = c.rat;
                HRATINV(i) = 1.0 / static_cast<double>(c.rat);
                HCRV1(i) = c.c1;
                HCRV2(i) = c.c2;
                HCRV3(i) = c.c3;
            }
    }
    build_face_sets(s, true);
    if (s.NWB <= 0) return;

    // Vertical, per waterbody, from the nominal layer thicknesses.
    for (s.JW = 1; s.JW <= s.NWB; ++s.JW) {
        const int jw = s.JW;
        for (int k = 2; k <= kmx - 1; ++k) {
            store_vertical(*this, k, 1, jw, plane1(s.H(k, jw), s.H(k + 1, jw), s.H(k - 1, jw)));
            VDZC(k, jw) = (s.H(k, jw) + s.H(k + 1, jw)) / 2.0f;
        }
        for (int k = 2; k <= kmx - 2; ++k)
            store_vertical(*this, k, 2, jw, plane2(s.H(k + 1, jw), s.H(k, jw), s.H(k + 2, jw)));
        if (s.ULTIMATE(jw))
            for (int k = 2; k <= kmx - 1; ++k) {
                const Curvature c = curvature(s.AVH(k - 1, jw), s.AVH(k, jw), 2.0f * s.H(k, jw) * s.H(k, jw));
                VRAT(k, jw) = c.rat;
                VCRV1(k, jw) = c.c1;
                VCRV2(k, jw) = c.c2;
                VCRV3(k, jw) = c.c3;
            }
    }
}

// The face sets of the horizontal kernel (hset_, hpick_): per segment the multipliers of both
// planes and both far-upstream choices, made by the same stencils as the arrays above, and per
// face the set each flow direction takes, so that a column reads its sets and not the arrays.
// Without the stencils, as the arrays stand before the fixed multipliers are formed (zeros).
void TransportScheme::build_face_sets(const State& s, bool stencils) {
    const int imx = std::max(s.IMX, 0), kmx = std::max(s.KMX, 0);
    hset_.assign(static_cast<std::size_t>(imx + 1) * 6 * 2 * HSET_STRIDE, 0.0);
    hpick_.assign(static_cast<std::size_t>(imx) * kmx * 2, 0);
    for (int i = 1; i <= imx; ++i) {
        double sets[6 * HSET_STRIDE] = {};
        for (int v = 0; v < 6; ++v) {
            double* q = sets + v * HSET_STRIDE;
            const int j = v < 3 ? i : i + 1;  // the upstream point of the direction
            if (j <= imx) {
                q[HS_R] = HRAT(j), q[HS_RINV] = HRATINV(j);
                q[HS_C1] = HCRV1(j), q[HS_C2] = HCRV2(j), q[HS_C3] = HCRV3(j);
            }
            q[HS_SGN] = v < 3 ? 1.0 : -1.0;
        }
        auto put = [&](int v, const Stencil& st) {
            double* q = sets + v * HSET_STRIDE;
            const float hc = (s.DLX(i) + s.DLX(i + 1)) / 2.0f;
            q[HS_DX2] = st.dx2;
            q[HS_L1] = v < 3 ? 0.0 : st.wd;
            q[HS_L2] = st.wu;
            q[HS_L3] = v < 3 ? st.wd : 0.0;
            q[HS_SLP1] = st.slp1, q[HS_SLP2] = st.slp2, q[HS_SLP3] = st.slp3;
            q[HS_DEN1] = st.den1, q[HS_DEN2] = st.den2, q[HS_DEN3] = st.den3;
            q[HS_GRD1] = st.slp1 / st.den1 / hc;
            q[HS_GRD2] = st.slp2 / st.den2 / hc;
            q[HS_GRD3] = st.slp3 / st.den3 / hc;
        };
        if (stencils && i >= 2 && i <= imx - 1) {
            const float lu = s.DLX(i), ld = s.DLX(i + 1);
            put(1, plane1(lu, ld, s.DLX(i - 1)));
            put(2, plane1(lu, ld, lu));
        }
        if (stencils && i >= 2 && i <= imx - 2) {
            const float lu = s.DLX(i + 1), ld = s.DLX(i);
            put(4, plane2(lu, ld, s.DLX(i + 2)));
            put(5, plane2(lu, ld, lu));
        }
        std::uint8_t* pick = hpick_.data() + static_cast<std::ptrdiff_t>(i - 1) * kmx * 2;
        for (int k = 1; k <= kmx; ++k) {
            const bool inner = stencils && k >= 2 && k <= kmx - 1;
            pick[2 * (k - 1)] = !inner || i < 2 || i > imx - 1 ? 0 : (k > s.KB(i - 1) || s.INTERNAL_WEIR(k, i)) ? 2 : 1;
            pick[2 * (k - 1) + 1] = !inner || i < 2 || i > imx - 2 ? 3 : k > s.KB(i + 2) ? 5 : 4;
        }
        // Each value twice, so that two faces of one set read it as a pair.
        double* kept = hset_.data() + static_cast<std::ptrdiff_t>(i) * 6 * 2 * HSET_STRIDE;
        for (int j = 0; j < 6 * HSET_STRIDE; ++j) kept[2 * j] = kept[2 * j + 1] = sets[j];
    }
}

// ---- limiter --------------------------------------------------------------------------------

namespace {

// The face value of the universal limiter: the QUICKEST value tfq bounded by the upwind value
// tu, the downstream value td and the value reached from the far-upstream value tuu at the
// Courant number cour; t1..t3 the stencil values in index order, r (with its reciprocal rinv,
// 1.0 / r) and c1..c3 the ratio and curvature weights at the upstream point, positive whether
// the velocity is >= 0.
[[gnu::always_inline]] inline double ultimate_face_value(double t1, double t2, double t3, double tu, double td,
                                                         double tuu, double r, double rinv, double c1, double c2,
                                                         double c3, double cour, bool positive, double tfq) {
    const double sgn = positive ? 1.0 : -1.0;
    const double del = sgn * (r * t3 + (rinv - r) * t2 - t1 / r);
    const double adel = std::fabs(del);
    const double acurv = std::fabs(c1 * t1 + c2 * t2 + c3 * t3);
    if (0.6 * adel >= acurv) return tfq;
    if (acurv >= adel) return tu;
    if (cour == 0.0) return 0.0;
    const double ref = tuu + (tu - tuu) / std::fabs(cour);
    if (del > 0.0) {
        const double v = ref >= tu ? std::min(ref, td) : td;
        if (tu <= tfq && tfq <= v) return tfq;
        return (tu + v) / 2.0;
    }
    const double v = ref <= tu ? std::max(ref, td) : td;
    if (v <= tfq && tfq <= tu) return tfq;
    if (tfq <= 0.0) return 0.0;
    return (tu + v) / 2.0;
}

}  // namespace

// ---- per-step face terms --------------------------------------------------------------------

bool TransportScheme::constituents_follow(const State& s) { return s.CONSTITUENTS && s.NAC > 0; }

TransportScheme::PassStamp TransportScheme::stamp_of(const State& s) {
    return {s.NIT, s.KT, s.IU, s.ID, s.ELTM, s.DLT};
}

bool TransportScheme::same(const PassStamp& a, const PassStamp& b) {
    return a.nit == b.nit && a.kt == b.kt && a.iu == b.iu && a.id == b.id && a.eltm == b.eltm && a.dlt == b.dlt;
}

bool TransportScheme::keeps(const State& s) { return constituents_follow(s) && s.TR_OLD.data() == s.T1.data(); }

bool TransportScheme::reuses(const State& s, Kept k) const {
    if (s.TR_OLD.data() == s.T1.data() || s.JB < 1 || s.JB >= static_cast<int>(kept_[k].size())) return false;
    return same(kept_[k][static_cast<std::size_t>(s.JB)], stamp_of(s));
}

namespace {

// The fixed multipliers of one face, plane 1 at a[n] and plane 2 at a[n + plane].
struct FacePlanes {
    const float *dx2, *wd, *wu, *slp1, *slp2, *slp3, *den1, *den2, *den3;
    std::ptrdiff_t plane;
};

// The value of face n of a fixed multiplier in plane 1 (at a[n]) or plane 2 (at a[n + plane]),
// picked by the flow direction with a bit mask.
[[gnu::always_inline]] inline double from_plane(const float* __restrict a, std::ptrdiff_t n, std::ptrdiff_t plane,
                                                bool positive) {
    const std::uint32_t keep1 = 0u - static_cast<std::uint32_t>(positive);
    return static_cast<double>(std::bit_cast<float>((std::bit_cast<std::uint32_t>(a[n]) & keep1) |
                                                    (std::bit_cast<std::uint32_t>(a[n + plane]) & ~keep1)));
}

// The QUICKEST weights a1..a3 of face n at Courant number c and diffusion number alpha, the
// plane picked by the flow direction with bit masks (both planes read, one kept), so that a
// loop over faces has no branch.
[[gnu::always_inline]] inline void quickest_weights(const FacePlanes& f, std::ptrdiff_t n, bool positive, double c,
                                                    double alpha, double& a1, double& a2, double& a3) {
    auto pick = [&](const float* __restrict a) { return from_plane(a, n, f.plane, positive); };
    const double q = 2.0 * pick(f.dx2) * (alpha - (1.0 - c * c) / 6.0);
    const double wd = pick(f.wd);
    const std::uint64_t keep1d = 0u - static_cast<std::uint64_t>(positive);
    const double l1 = std::bit_cast<double>(std::bit_cast<std::uint64_t>(wd) & ~keep1d);  // 0.0 or wd
    const double l2 = pick(f.wu);
    const double l3 = std::bit_cast<double>(std::bit_cast<std::uint64_t>(wd) & keep1d);  // wd or 0.0
    a1 = (q - c * pick(f.slp1) / 2.0) / pick(f.den1) + l1;
    a2 = (q - c * pick(f.slp2) / 2.0) / pick(f.den2) + l2;
    a3 = (q - c * pick(f.slp3) / 2.0) / pick(f.den3) + l3;
}

}  // namespace

namespace {

// SSE2 pairs of doubles and their lane masks (GCC vector extensions: element-wise operators,
// comparisons giving all-ones or zero lanes, ?: selecting per lane).
using v2d = double __attribute__((vector_size(16)));
using v2l = long long __attribute__((vector_size(16)));

// Two consecutive floats as doubles; a tail pair repeats the first (nothing read past it).
template <bool Tail>
[[gnu::always_inline]] inline v2d load2(const float* p) {
    if constexpr (Tail) return v2d{p[0], p[0]};
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}
template <bool Tail>
[[gnu::always_inline]] inline v2d load2(const double* p) {
    if constexpr (Tail) return _mm_load1_pd(p);
    return _mm_loadu_pd(p);
}
template <bool Tail>
[[gnu::always_inline]] inline v2l load2(const bool* p) {
    const long long a = -static_cast<long long>(p[0]);
    return v2l{a, Tail ? a : -static_cast<long long>(p[1])};
}
template <bool Tail>
[[gnu::always_inline]] inline void store2(double* p, v2d v) {
    if constexpr (Tail)
        _mm_store_sd(p, v);
    else
        _mm_storeu_pd(p, v);
}
[[gnu::always_inline]] inline v2d abs2(v2d v) { return _mm_andnot_pd(_mm_set1_pd(-0.0), v); }

}  // namespace

// One column of faces (i, i+1), layers kt..KB(i), two faces at a time in one pass: the stencil
// values, the face weights, gradients and Courant numbers (with Reuse those the temperature pass
// of the step stored; otherwise formed, and stored when Store), the limited face value and the
// flux ADX. Every branch of the scalar rule is a per-lane select with the same comparisons, so
// each face has the same arithmetic as one at a time.
template <bool Reuse, bool Store, int Limiter, bool Weirs>
void TransportScheme::horizontal_column(State& s, int i) {
    constexpr bool Ultimate = Limiter != QUICKEST_FACES, UnitRatio = Limiter == ULTIMATE_UNIT_RATIOS;
    const int kt = s.KT, kb = s.KB(i);
    const std::ptrdiff_t lt = s.TR_OLD.extent1(), lu = s.U.extent1();
    const float* t0 = s.TR_OLD.data() + (i - 1) * lt;  // T(k, i) = t0[k - 1]
    const float* tm = t0 - lt;
    const float* tp = t0 + lt;
    const float* tpp = i + 2 <= s.IMX ? t0 + 2 * lt : tp;  // read only where the rule takes it
    const float* u0 = s.U.data() + (i - 1) * lu;
    const float* um = u0 - lu;
    const float* up = u0 + lu;
    const bool* weir_m = &s.INTERNAL_WEIR(1, i - 1);
    const bool* weir_0 = &s.INTERNAL_WEIR(1, i);
    const bool* weir_p = &s.INTERNAL_WEIR(1, i + 1);
    const v2d kb_m = v2d{1.0, 1.0} * static_cast<double>(s.KB(i - 1));
    const v2d kb_pp = v2d{1.0, 1.0} * static_cast<double>(i + 2 <= s.IMX ? s.KB(i + 2) : 0);
    const v2l last = v2l{1, 1} * -static_cast<long long>(i == s.ID - 1);
    const float* dxc = &s.DXCELL(1, i);
    const float* hdxc = &HDXC(1, i);
    const double dlt = s.DLT, dlxr = s.DLXR(i);
    const double* set = hset_.data() + static_cast<std::ptrdiff_t>(i) * 6 * 2 * HSET_STRIDE;
    const std::uint8_t* pick = hpick_.data() + static_cast<std::ptrdiff_t>(i - 1) * s.KMX * 2;
    double* hcour = &HCOUR(1, i);
    double* dif1 = &HDIF1(1, i);
    double* dif2 = &HDIF2(1, i);
    double* dif3 = &HDIF3(1, i);
    double* adv1 = &HADV1(1, i);
    double* adv2 = &HADV2(1, i);
    double* adv3 = &HADV3(1, i);
    double* adx = &s.ADX(1, i);
    const v2d zero{0.0, 0.0};
    const float dx_t = dxc[kt - 1], hc_t = hdxc[kt - 1];
    const double alpha_top = dlt * static_cast<double>(dx_t) / (static_cast<double>(hc_t) * static_cast<double>(hc_t));
    const std::uint64_t dx_top = std::bit_cast<std::uint32_t>(dx_t) * 0x100000001ull;
    const std::uint64_t hc_top = std::bit_cast<std::uint32_t>(hc_t) * 0x100000001ull;

    // Two faces with the sets at p0 and p1; Dir 1 or -1: one set, so one flow direction (toward
    // I+1 or I), each value read as its pair; Dir 0: the direction per face.
    auto face = [&]<bool Tail, int Dir>(std::ptrdiff_t n, const double* p0, const double* p1)
                    __attribute__((always_inline)) {
        const v2d u = load2<Tail>(u0 + n);
        const v2l positive = u >= 0.0;
        auto by_dir = [&](v2d a, v2d b) __attribute__((always_inline)) {
            if constexpr (Dir == 1) return a;
            if constexpr (Dir == -1) return b;
            return positive ? a : b;
        };
        auto g = [&](int slot) __attribute__((always_inline)) {
            if constexpr (Dir != 0) return v2d(_mm_loadu_pd(p0 + 2 * slot));
            return v2d(_mm_loadh_pd(_mm_load_sd(p0 + 2 * slot), p1 + 2 * slot));
        };

        // Stencil in index order; the values the flow cannot bring are replaced.
        const v2d ti = load2<Tail>(t0 + n), tip = load2<Tail>(tp + n);
        const v2d k = v2d{1.0, 2.0} + static_cast<double>(n);
        v2l cm = (k > kb_m) | (load2<Tail>(um + n) <= 0.0);
        v2l cp = last | (k > kb_pp) | (load2<Tail>(up + n) >= 0.0);
        v2d t_down = tip, t_far = cp ? tip : load2<Tail>(tpp + n);
        if constexpr (Weirs) {
            const v2l w0 = load2<Tail>(weir_0 + n);
            cm |= load2<Tail>(weir_m + n);
            t_far = w0 ? ti : (load2<Tail>(weir_p + n) ? tip : t_far);
            t_down = w0 ? ti : tip;
        }
        const v2d t1 = by_dir(cm ? ti : load2<Tail>(tm + n), ti);
        const v2d t2 = by_dir(ti, t_down);
        const v2d t3 = by_dir(t_down, t_far);

        v2d cour, d1, d2, d3, a1, a2, a3;
        if constexpr (Reuse) {
            cour = load2<Tail>(hcour + n);
            d1 = load2<Tail>(dif1 + n), d2 = load2<Tail>(dif2 + n), d3 = load2<Tail>(dif3 + n);
            a1 = load2<Tail>(adv1 + n), a2 = load2<Tail>(adv2 + n), a3 = load2<Tail>(adv3 + n);
        } else {
            const v2d dx = load2<Tail>(dxc + n), hc = load2<Tail>(hdxc + n);
            cour = dlt * u / dlxr;
            // The diffusion number repeats down a column (same cell size and centre distance):
            // formed again only where the bits of either differ from the top face's.
            v2d alpha;
            std::uint64_t dx_bits, hc_bits;
            if constexpr (Tail) {
                dx_bits = std::bit_cast<std::uint32_t>(dxc[n]), hc_bits = std::bit_cast<std::uint32_t>(hdxc[n]);
                dx_bits |= dx_bits << 32, hc_bits |= hc_bits << 32;
            } else {
                std::memcpy(&dx_bits, dxc + n, 8), std::memcpy(&hc_bits, hdxc + n, 8);
            }
            if (dx_bits == dx_top && hc_bits == hc_top)
                alpha = v2d{alpha_top, alpha_top};
            else
                alpha = dlt * dx / (hc * hc);
            const v2d q = 2.0 * g(HS_DX2) * (alpha - (1.0 - cour * cour) / 6.0);
            a1 = (q - cour * g(HS_SLP1) / 2.0) / g(HS_DEN1) + g(HS_L1);
            a2 = (q - cour * g(HS_SLP2) / 2.0) / g(HS_DEN2) + g(HS_L2);
            a3 = (q - cour * g(HS_SLP3) / 2.0) / g(HS_DEN3) + g(HS_L3);
            d1 = dx * g(HS_GRD1), d2 = dx * g(HS_GRD2), d3 = dx * g(HS_GRD3);
            if constexpr (Store) {
                store2<Tail>(hcour + n, cour);
                store2<Tail>(dif1 + n, d1), store2<Tail>(dif2 + n, d2), store2<Tail>(dif3 + n, d3);
                store2<Tail>(adv1 + n, a1), store2<Tail>(adv2 + n, a2), store2<Tail>(adv3 + n, a3);
            }
        }

        v2d f;
        if constexpr (Ultimate) {
            // The universal limiter: the QUICKEST value bounded by the upwind value tu, the
            // downstream value td and the value reached from the far-upstream value tuu.
            const v2d tu = t2, td = by_dir(t3, t1), tuu = by_dir(t1, t3);
            const v2d tfq = a1 * t1 + a2 * t2 + a3 * t3;
            const v2d r = g(HS_R);
            // t1 / 1.0 is t1 (t1 holds no signalling NaN: it was a float).
            const v2d t1r = UnitRatio ? t1 : t1 / r;
            const v2d del = g(HS_SGN) * (r * t3 + (g(HS_RINV) - r) * t2 - t1r);
            const v2d adel = abs2(del);
            const v2d acurv = abs2(g(HS_C1) * t1 + g(HS_C2) * t2 + g(HS_C3) * t3);
            const v2l smooth = 0.6 * adel >= acurv, steep = acurv >= adel;
            v2d tf = smooth ? tfq : tu;
            // The bounds from the far-upstream value only where a face is neither (most are).
            if (_mm_movemask_pd(_mm_castsi128_pd(__m128i(smooth | steep))) != 3) {
                const v2d ref = tuu + (tu - tuu) / abs2(cour);
                const v2d vp = ref >= tu ? (td < ref ? td : ref) : td;
                const v2d fp = (tu <= tfq) & (tfq <= vp) ? tfq : (tu + vp) / 2.0;
                const v2d vn = ref <= tu ? (ref < td ? td : ref) : td;
                const v2d fn = (vn <= tfq) & (tfq <= tu) ? tfq : (tfq <= 0.0 ? zero : (tu + vn) / 2.0);
                tf = smooth ? tfq : steep ? tu : cour == 0.0 ? zero : del > 0.0 ? fp : fn;
            }
            f = d1 * t1 + d2 * t2 + d3 * t3 - u * tf;
        } else {
            f = (d1 - u * a1) * t1 + (d2 - u * a2) * t2 + (d3 - u * a3) * t3;
        }
        store2<Tail>(adx + n, f);
    };

    std::ptrdiff_t n = kt - 1;
    auto set_of = [&](std::ptrdiff_t m) { return set + pick[2 * m + (u0[m] >= 0.0f ? 0 : 1)] * 2 * HSET_STRIDE; };
    for (; n + 1 <= kb - 1; n += 2) {
        const double *p0 = set_of(n), *p1 = set_of(n + 1);
        if (p0 != p1)
            face.template operator()<false, 0>(n, p0, p1);
        else if (u0[n] >= 0.0f)
            face.template operator()<false, 1>(n, p0, p1);
        else
            face.template operator()<false, -1>(n, p0, p1);
    }
    if (n == kb - 1) {
        const double* p0 = set_of(n);
        if (u0[n] >= 0.0f)
            face.template operator()<true, 1>(n, p0, p0);
        else
            face.template operator()<true, -1>(n, p0, p0);
    }
}

void TransportScheme::HORIZONTAL_MULTIPLIERS(State& s) {
    const int jw = s.JW, kt = s.KT, iu = s.IU, id = s.ID;
    const auto& T = s.TR_OLD;
    if (s.UPWIND(jw)) {
        for (int i = iu; i <= id - 1; ++i)
            for (int k = kt; k <= s.KB(i); ++k) {
                const double u = s.U(k, i);
                const double d = static_cast<double>(s.DXCELL(k, i)) / HDXC(k, i);
                s.ADX(k, i) = u >= 0.0 ? -(d + u) * T(k, i) + d * T(k, i + 1) : -d * T(k, i) + (d - u) * T(k, i + 1);
            }
    } else {
        const bool ultimate = s.ULTIMATE(jw), reuse = reuses(s, KEPT_H), store = !reuse && keeps(s);
        auto branch = [&]<bool Reuse, bool Store>() {
            for (int i = iu; i <= id - 1; ++i) {
                // An internal weir in the column's faces or beside them.
                const std::size_t faces = static_cast<std::size_t>(std::max(s.KB(i) - kt + 1, 0));
                auto weir_in = [&](int j) { return std::memchr(&s.INTERNAL_WEIR(kt, j), true, faces) != nullptr; };
                const bool weirs = faces > 0 && (weir_in(i - 1) || weir_in(i) || weir_in(i + 1));
                // Both directions' limiter ratios 1 (equal cells): no division by them.
                const double* set = hset_.data() + static_cast<std::ptrdiff_t>(i) * 6 * 2 * HSET_STRIDE;
                const bool unit = set[2 * HS_R] == 1.0 && set[2 * (3 * HSET_STRIDE + HS_R)] == 1.0;
                if (ultimate && unit)
                    weirs ? horizontal_column<Reuse, Store, ULTIMATE_UNIT_RATIOS, true>(s, i)
                          : horizontal_column<Reuse, Store, ULTIMATE_UNIT_RATIOS, false>(s, i);
                else if (ultimate)
                    weirs ? horizontal_column<Reuse, Store, ULTIMATE_FACES, true>(s, i)
                          : horizontal_column<Reuse, Store, ULTIMATE_FACES, false>(s, i);
                else
                    weirs ? horizontal_column<Reuse, Store, QUICKEST_FACES, true>(s, i)
                          : horizontal_column<Reuse, Store, QUICKEST_FACES, false>(s, i);
            }
        };
        if (reuse)
            branch.template operator()<true, false>();
        else if (store)
            branch.template operator()<false, true>();
        else
            branch.template operator()<false, false>();
        if (store) kept_[KEPT_H][static_cast<std::size_t>(s.JB)] = stamp_of(s);
    }
    s.I = std::max(iu, id);
}

// The face weights and Courant numbers of the interfaces (k, k+1) of segment i, k = first..last,
// into cour and a1..a3 (element k - 1), from the waterbody's fixed multipliers as they stand:
// one pass without branches, the plane chosen per interface by the flow direction.
void TransportScheme::vertical_weights(const State& s, int i, int first, int last, double* __restrict cour,
                                       double* __restrict a1, double* __restrict a2, double* __restrict a3) const {
    const int jw = s.JW;
    const double dlt = s.DLT;
    const float* __restrict w0 = &s.W(1, i);
    const float* __restrict dzq = &s.DZQ(1, i);
    // Row k of plane p of the waterbody's fixed multipliers is at k - 1 + (p - 1) * KMX.
    const FacePlanes f{&VDZ2(1, 1, jw),  &VWD(1, 1, jw),   &VWU(1, 1, jw),   &VSLP1(1, 1, jw), &VSLP2(1, 1, jw),
                       &VSLP3(1, 1, jw), &VDEN1(1, 1, jw), &VDEN2(1, 1, jw), &VDEN3(1, 1, jw), VDZ2.extent1()};
    const float* __restrict vdzc = &VDZC(1, jw);
    for (int n = first - 1; n <= last - 1; ++n) {
        const double w = w0[n];
        const double dzc = vdzc[n];
        const double c = dlt * w / dzc;
        const double alpha = dlt * dzq[n] / (dzc * dzc);
        cour[n] = c;
        quickest_weights(f, n, w >= 0.0, c, alpha, a1[n], a2[n], a3[n]);
    }
}

// One column of interfaces (k, k+1) of segment i, k = kt..KB(i)-1; Reuse and Store as for the
// horizontal faces. The rows of the surface layer and the layer below are rewritten for this
// segment before the weights are formed, as the fixed multipliers of the waterbody (so that the
// rows hold the last segment's values afterwards, as the next pass expects); a reused pass
// rewrites nothing, the rows already hold those values.
template <bool Reuse, bool Store>
void TransportScheme::vertical_column(State& s, int i, bool ultimate) {
    const int jw = s.JW, kt = s.KT, kb = s.KB(i);
    const auto& T = s.TR_OLD;
    const float* t0 = T.data() + (i - 1) * static_cast<std::ptrdiff_t>(T.extent1());  // T(k, i) = t0[k - 1]
    const float* w0 = &s.W(1, i);
    const bool kept = Reuse || Store;
    double* vcour = kept ? &VCOUR(1, i) : &COLUMN(1, 1);
    double* adv1 = kept ? &VADV1(1, i) : &COLUMN(1, 5);
    double* adv2 = kept ? &VADV2(1, i) : &COLUMN(1, 6);
    double* adv3 = kept ? &VADV3(1, i) : &COLUMN(1, 7);
    double* flux = &VFLUX(1, i);
    if (!Reuse && kb - 1 >= kt) {
        auto rewrite = [&](int k, int p, float lu, float ld, float lf) {
            store_vertical(*this, k, p, jw, p == 1 ? plane1(lu, ld, lf) : plane2(lu, ld, lf));
            VDZC(k, jw) = (lu + ld) / 2.0f;
        };
        // The surface interface, either direction; the one below it with the flow downward.
        if (w0[kt - 1] >= 0.0f)
            rewrite(kt, 1, s.HKT(i), s.H(kt + 1, jw), s.HKT(i));
        else
            rewrite(kt, 2, s.H(kt + 1, jw), s.HKT(i), s.H(kt + 2, jw));
        if (kt + 1 <= kb - 1 && w0[kt] >= 0.0f) rewrite(kt + 1, 1, s.H(kt + 1, jw), s.H(kt + 2, jw), s.HKT(i));
        vertical_weights(s, i, kt, kb - 1, vcour, adv1, adv2, adv3);
    }

    for (int k = kt; k <= kb - 1; ++k) {
        const int n = k - 1;
        const double w = w0[n];
        const bool positive = w >= 0.0;
        double t1, t2, t3;
        Curvature c{};
        if (!positive) {
            t1 = t0[n];
            t2 = t0[n + 1];
            t3 = k == kb - 1 ? t2 : t0[n + 2];
            if (ultimate) {
                if (k == kt) {
                    const float hb = s.H(kt + 1, jw);
                    c = curvature(s.AVHKT(i), s.AVH(kt + 1, jw), 2.0f * hb * hb);
                } else {
                    c = {s.AVH(k, jw) / s.AVH(k + 1, jw), VCRV1(k + 1, jw), VCRV2(k + 1, jw), VCRV3(k + 1, jw)};
                }
            }
        } else {
            t2 = t0[n];
            t3 = t0[n + 1];
            if (k <= kt + 1) {
                // The surface cell is the far-upstream point of the two top interfaces.
                t1 = t0[kt - 1];
                if (ultimate) {
                    if (k == kt) {
                        c = {1.0f, 1.0f, -2.0f, 1.0f};
                    } else {
                        const float hk = s.H(k, jw);
                        c = curvature(s.AVHKT(i), s.AVH(k, jw), 2.0f * hk * hk);
                    }
                }
            } else {
                t1 = t0[n - 1];
                if (ultimate) c = {VRAT(k, jw), VCRV1(k, jw), VCRV2(k, jw), VCRV3(k, jw)};
            }
        }

        const double cour = vcour[n];
        const double a1 = adv1[n], a2 = adv2[n], a3 = adv3[n];
        const double tfq = a1 * t1 + a2 * t2 + a3 * t3;
        if (ultimate) {
            const double td = positive ? t3 : t1, tuu = positive ? t1 : t3;
            const double rat = c.rat;
            const double tf = ultimate_face_value(t1, t2, t3, t2, td, tuu, rat, 1.0 / rat, c.c1, c.c2, c.c3, cour,
                                                  positive, tfq);
            flux[n] = -w * tf;
        } else {
            flux[n] = -w * tfq;
        }
    }
}

void TransportScheme::VERTICAL_MULTIPLIERS(State& s) {
    const int jw = s.JW, kt = s.KT, iu = s.IU, id = s.ID;
    if (s.UPWIND(jw)) {
        const auto& T = s.TR_OLD;
        for (int i = iu; i <= id; ++i)
            for (int k = kt; k <= s.KB(i) - 1; ++k) {
                const double w = s.W(k, i);
                VFLUX(k, i) = w >= 0.0 ? -w * T(k, i) : -w * T(k + 1, i);
            }
    } else {
        const bool ultimate = s.ULTIMATE(jw), reuse = reuses(s, KEPT_V), store = !reuse && keeps(s);
        for (int i = iu; i <= id; ++i) {
            if (reuse)
                vertical_column<true, false>(s, i, ultimate);
            else if (store)
                vertical_column<false, true>(s, i, ultimate);
            else
                vertical_column<false, false>(s, i, ultimate);
        }
        if (store) kept_[KEPT_V][static_cast<std::size_t>(s.JB)] = stamp_of(s);
    }
    s.I = std::max(iu, id + 1);
}

// ---- solution -------------------------------------------------------------------------------

void TransportScheme::HORIZONTAL_TRANSPORT(State& s) {
    const int jw = s.JW, kt = s.KT, iu = s.IU, id = s.ID;
    const auto &T = s.TR_OLD, &NEW = s.TR_NEW, &SRC = s.TR_SRC, &KIN = s.TR_KIN;
    const double dlt = s.DLT, explicit_share = 1.0 - static_cast<double>(s.THETA(jw));
    const bool kinetics = s.CONSTITUENTS;
    for (int i = iu; i <= id; ++i) {
        const double dlx = s.DLX(i);
        double kin = kinetics ? dlt * KIN(kt, i) : 0.0;
        // The old content with the area at the start of the step, divided by the area after the
        // water-surface solution: the content is kept while the surface layer changes volume.
        NEW(kt, i) = static_cast<float>(
            (SRC(kt, i) / dlx + T(kt, i) * static_cast<double>(s.BHKTOLD(i)) / dlt +
             (s.BHRKT1(i) * s.ADX(kt, i) - s.BHRKT1(i - 1) * s.ADX(kt, i - 1)) / dlx +
             explicit_share * s.BB(kt, i) * VFLUX(kt, i)) *
                dlt / s.BHKT(i) +
            kin);
        // The layers below, two at a time (element k - 1 of each column).
        const float *src = &SRC(1, i), *t = &T(1, i), *rate = &KIN(1, i), *bh = &s.BH(1, i);
        const float *bhr = &s.BHR(1, i), *bhr_m = &s.BHR(1, i - 1), *bb = &s.BB(1, i);
        const double *adx = &s.ADX(1, i), *adx_m = &s.ADX(1, i - 1), *vflux = &VFLUX(1, i);
        float* out = &NEW(1, i);
        auto layers = [&]<bool Tail>(std::ptrdiff_t n) __attribute__((always_inline)) {
            const v2d kin2 = kinetics ? dlt * load2<Tail>(rate + n) : v2d{0.0, 0.0};
            const v2d b = load2<Tail>(bh + n);
            const v2d face = load2<Tail>(bhr + n) * load2<Tail>(adx + n);
            const v2d face_m = load2<Tail>(bhr_m + n) * load2<Tail>(adx_m + n);
            const v2d below = load2<Tail>(bb + n) * load2<Tail>(vflux + n);
            const v2d above = load2<Tail>(bb + n - 1) * load2<Tail>(vflux + n - 1);
            const v2d v = (load2<Tail>(src + n) / dlx + load2<Tail>(t + n) * b / dlt + (face - face_m) / dlx +
                           explicit_share * (below - above)) *
                              dlt / b +
                          kin2;
            const __m128 f = _mm_cvtpd_ps(v);
            if constexpr (Tail)
                _mm_store_ss(out + n, f);
            else
                _mm_storel_pi(reinterpret_cast<__m64*>(out + n), f);
        };
        std::ptrdiff_t n = kt;
        const std::ptrdiff_t last = s.KB(i) - 1;
        for (; n + 1 <= last; n += 2) layers.template operator()<false>(n);
        if (n == last) layers.template operator()<true>(n);
    }
    s.I = std::max(iu, id + 1);
}

void TransportScheme::VERTICAL_TRANSPORT(State& s) {
    const int jw = s.JW, kt = s.KT, iu = s.IU, id = s.ID;
    const double dlt = s.DLT, h = static_cast<double>(s.THETA(jw)) / 2.0;
    for (int i = iu; i <= id; ++i) {
        // Conductance and advective factor of the interface below layer j.
        auto d = [&](int j) {
            return static_cast<double>(s.DZ(j, i)) / (j == kt ? s.AVHKT(i) : s.AVH(j, jw));
        };
        auto a = [&](int j) { return h * s.W(j, i); };

        const double cs = dlt / s.BHKT(i);
        TRILO(kt, i) = 0.0;
        TRIUP(kt, i) = (a(kt) - d(kt)) * s.BB(kt, i) * cs;
        TRIDG(kt, i) = 1.0 + (d(kt) + a(kt)) * s.BB(kt, i) * cs;

        const int kb = s.KB(i);
        if (s.ONE_LAYER(i) || kb <= kt) continue;
        for (int k = kt + 1; k <= kb - 1; ++k) {
            const double c = dlt / s.BH(k, i);
            TRILO(k, i) = -(d(k - 1) + a(k - 1)) * s.BB(k - 1, i) * c;
            TRIUP(k, i) = (a(k) - d(k)) * s.BB(k, i) * c;
            TRIDG(k, i) = 1.0 + ((d(k) + a(k)) * s.BB(k, i) + (d(k - 1) - a(k - 1)) * s.BB(k - 1, i)) * c;
        }
        const double c = dlt / s.BH(kb, i);
        TRILO(kb, i) = -(d(kb - 1) + a(kb - 1)) * s.BB(kb - 1, i) * c;
        TRIUP(kb, i) = 0.0;
        TRIDG(kb, i) = 1.0 + (d(kb - 1) - a(kb - 1)) * s.BB(kb - 1, i) * c;
    }
    s.I = std::max(iu, id + 1);
}

// The implicit vertical systems of the N segments cols[0..N-1] for the values in TR_NEW, solved
// side by side (the recurrences of different segments are independent, so their divisions
// overlap), each with its own arithmetic unchanged. With Reuse the eliminated diagonal and the
// multipliers are those the temperature pass of the step left (the systems of the step differ
// only in their right-hand sides); otherwise they are formed and, when Store, the multipliers
// kept.
template <bool Reuse, bool Store, int N>
void TransportScheme::solve_columns(State& s, const int* cols) {
    const int kt = s.KT;
    struct Column {
        const double *lo, *up, *dg;
        double *dgr, *mul, *rhs, *rhsr;
        float* x;
        int kb;
    } c[N];
    int kbmax = kt;
    for (int j = 0; j < N; ++j) {
        const int i = cols[j];
        c[j] = {&TRILO(1, i), &TRIUP(1, i),  &TRIDG(1, i),      &TRIDGR(1, i),    &TRIMUL(1, i),
                &TRIRHS(1, i), j == 0 ? &TRIRHSR(1) : &TRIRHSR2(1), &s.TR_NEW(1, i), s.KB(i)};
        kbmax = std::max(kbmax, c[j].kb);
        Column& q = c[j];
        q.rhs[kt - 1] = q.x[kt - 1];
        if (!Reuse) q.dgr[kt - 1] = q.dg[kt - 1];
        q.rhsr[kt - 1] = q.rhs[kt - 1];
    }
    // One elimination sweep: the multiplier of each row serves its diagonal and its right-hand side.
    for (int n = kt; n <= kbmax - 1; ++n)
        for (int j = 0; j < N; ++j) {
            Column& q = c[j];
            if (n > q.kb - 1) continue;
            q.rhs[n] = q.x[n];
            double m;
            if (Reuse) {
                m = q.mul[n];
            } else {
                m = q.lo[n] / q.dgr[n - 1];
                q.dgr[n] = q.dg[n] - m * q.up[n - 1];
                if (Store) q.mul[n] = m;
            }
            q.rhsr[n] = q.rhs[n] - m * q.rhsr[n - 1];
        }
    for (int j = 0; j < N; ++j) c[j].x[c[j].kb - 1] = static_cast<float>(c[j].rhsr[c[j].kb - 1] / c[j].dgr[c[j].kb - 1]);
    for (int n = kbmax - 2; n >= kt - 1; --n)
        for (int j = 0; j < N; ++j) {
            Column& q = c[j];
            if (n > q.kb - 2) continue;
            q.x[n] = static_cast<float>((q.rhsr[n] - q.up[n] * static_cast<double>(q.x[n + 1])) / q.dgr[n]);
        }
}

template <bool Reuse, bool Store>
void TransportScheme::solve_branch(State& s) {
    const int kt = s.KT, iu = s.IU, id = s.ID;
    int pair[2], held = 0;
    for (int i = iu; i <= id; ++i) {
        if (s.ONE_LAYER(i) || s.KB(i) <= kt) continue;
        pair[held++] = i;
        if (held == 2) {
            solve_columns<Reuse, Store, 2>(s, pair);
            held = 0;
        }
    }
    if (held == 1) solve_columns<Reuse, Store, 1>(s, pair);
}

void TransportScheme::TRIDIAGONAL_SOLVE(State& s) {
    const int iu = s.IU, id = s.ID;
    const bool reuse = reuses(s, KEPT_SOLVE), store = !reuse && keeps(s);
    if (reuse)
        solve_branch<true, false>(s);
    else if (store)
        solve_branch<false, true>(s);
    else
        solve_branch<false, false>(s);
    if (store) kept_[KEPT_SOLVE][static_cast<std::size_t>(s.JB)] = stamp_of(s);
    s.I = std::max(iu, id + 1);
}

// ---- entries on the state's object -----------------------------------------------------------

void INTERPOLATION_MULTIPLIERS(State& s) {
    if (!s.transport) s.transport = std::make_unique<TransportScheme>(s);
    s.transport->INTERPOLATION_MULTIPLIERS(s);
}
void HORIZONTAL_MULTIPLIERS(State& s) { s.transport->HORIZONTAL_MULTIPLIERS(s); }
void VERTICAL_MULTIPLIERS(State& s) { s.transport->VERTICAL_MULTIPLIERS(s); }
void HORIZONTAL_TRANSPORT(State& s) { s.transport->HORIZONTAL_TRANSPORT(s); }
void VERTICAL_TRANSPORT(State& s) { s.transport->VERTICAL_TRANSPORT(s); }
void TRIDIAGONAL_SOLVE(State& s) { s.transport->TRIDIAGONAL_SOLVE(s); }

}  // namespace y4
