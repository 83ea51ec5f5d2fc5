// The transport routine: its work arrays, the fixed interpolation multipliers
// (INTERPOLATION_MULTIPLIERS), the per-step face terms (HORIZONTAL_MULTIPLIERS,
// VERTICAL_MULTIPLIERS) and the solution of one branch (HORIZONTAL_TRANSPORT,
// VERTICAL_TRANSPORT, TRIDIAGONAL_SOLVE).
#include "model/transport/transport.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "model/simd/lanes.hpp"
#include "model/simd/path.hpp"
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
    VTOP.allocate(10, imx);
    HDXC.allocate(kmx, imx);
    for (auto* a : {&VDZC, &VRAT, &VCRV1, &VCRV2, &VCRV3}) a->allocate(kmx, nwb);
    for (auto* a : {&TRIUP, &TRILO, &TRIDG, &HDIF1, &HDIF2, &HDIF3, &HADV1, &HADV2, &HADV3,
                    &VADV1, &VADV2, &VADV3, &VFLUX, &HCOUR, &VCOUR})
        a->allocate(kmx, imx);
    for (auto* a : {&VDZ2, &VWD, &VWU, &VDEN1, &VDEN2, &VDEN3, &VSLP1, &VSLP2, &VSLP3}) a->allocate(kmx, 2, nwb);
    for (auto& k : kept_) k.assign(static_cast<std::size_t>(std::max(s.NBR, 0)) + 1, PassStamp{});
    build_face_sets(s, false);
}

// ---- fixed multipliers ----------------------------------------------------------------------

void TransportScheme::INTERPOLATION_MULTIPLIERS(State& s) {
    const int imx = s.IMX, kmx = s.KMX;
    // Horizontal: the centre distances; the faces' other multipliers are their sets.
    for (s.I = 2; s.I <= imx - 1; ++s.I)
        for (int k = 2; k <= kmx - 1; ++k) HDXC(k, s.I) = (s.DLX(s.I) + s.DLX(s.I + 1)) / 2.0f;
    s.I = std::max(2, imx - 1);  // as the loops over the faces of both directions leave it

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
// flow directions and both far-upstream choices, and per face the set each flow direction
// takes: the far-upstream cell counts only where it has the layer and, toward I+1, the face's
// own cell is no internal weir. Without the stencils, zeros (before the fixed multipliers are
// formed).
void TransportScheme::build_face_sets(const State& s, bool stencils) {
    const int imx = std::max(s.IMX, 0), kmx = std::max(s.KMX, 0);
    hset_.assign(static_cast<std::size_t>(imx + 1) * 6 * 2 * HSET_STRIDE, 0.0);
    known_faces_.assign(static_cast<std::size_t>(imx + 1), KnownFaces{});  // the weirs are read afresh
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
        // Both directions' limiter ratios 1 (equal cells): no division by them.
        known_faces_[static_cast<std::size_t>(i)].unit = sets[HS_R] == 1.0 && sets[3 * HSET_STRIDE + HS_R] == 1.0;
    }
}

double TransportScheme::face_multiplier(const State& s, int k, int i, bool positive, HSetSlot slot) const {
    const int v = hpick_[static_cast<std::size_t>((i - 1) * s.KMX * 2 + 2 * (k - 1) + (positive ? 0 : 1))];
    return hset_[static_cast<std::size_t>((i * 6 + v) * 2 * HSET_STRIDE + 2 * slot)];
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

// Pairs of doubles (v2d, model/simd/lanes.hpp) and their lane masks (the seam's vectors:
// element-wise operators, comparisons giving all-ones or zero lanes, ?: selecting per lane).
using v2l = simd::Mask<double, 2>;

// Two consecutive floats as doubles; a tail pair repeats the first (nothing read past it).
template <bool Tail>
[[gnu::always_inline]] inline v2d load2(const float* p) {
    if constexpr (Tail) return v2d{p[0], p[0]};
    return simd::load_widened<2>(p);
}
template <bool Tail>
[[gnu::always_inline]] inline v2d load2(const double* p) {
    if constexpr (Tail) return simd::splat<2>(p[0]);
    return simd::load<2>(p);
}
template <bool Tail>
[[gnu::always_inline]] inline v2l load2(const bool* p) {
    const std::int64_t a = -static_cast<std::int64_t>(p[0]);
    return v2l{a, Tail ? a : -static_cast<std::int64_t>(p[1])};
}
template <bool Tail>
[[gnu::always_inline]] inline void store2(double* p, v2d v) {
    if constexpr (Tail)
        p[0] = v[0];
    else
        simd::store(p, v);
}

// W doubles (2: SSE2, 4: AVX, 8: AVX-512, in the functions built for them) and their lane
// masks, with the loads and stores of the column kernel; only the two-lane ones are tails.
template <int W>
struct FaceLanes {
    using D = simd::Vec<double, W>;
    using L = simd::Mask<double, W>;
    // 1, 2, .. W.
    [[gnu::always_inline]] static D iota() { return simd::lanes<W, double>([](int l) { return l + 1; }); }
    template <bool Tail>
    [[gnu::always_inline]] static D load(const float* p) {
        if constexpr (W == 2) return load2<Tail>(p);
        return simd::load_widened<W>(p);
    }
    template <bool Tail>
    [[gnu::always_inline]] static D load(const double* p) {
        if constexpr (W == 2) return load2<Tail>(p);
        return simd::load<W>(p);
    }
    template <bool Tail>
    [[gnu::always_inline]] static L load(const bool* p) {
        if constexpr (W == 2) return load2<Tail>(p);
        return simd::lanes<W, std::int64_t>([&](int l) { return -static_cast<std::int64_t>(p[l]); });
    }
    template <bool Tail>
    [[gnu::always_inline]] static void store(double* p, const D& v) {
        if constexpr (W == 2)
            store2<Tail>(p, v);
        else
            simd::store(p, v);
    }
    // A set's value of the lanes: with two lanes the pair at p (the two faces' own), with more
    // (faces of one set) p[0] in every lane.
    [[gnu::always_inline]] static D pair(const double* p) {
        if constexpr (W == 2) return simd::load<2>(p);
        return simd::splat<W>(p[0]);
    }
    [[gnu::always_inline]] static D abs(const D& v) { return simd::abs_of(v); }
    [[gnu::always_inline]] static bool all(const L& m) { return simd::all_of(m); }
};



// The face value of the universal limiter lane by lane, as ultimate_face_value gives it from
// the upwind, downstream and far-upstream values tu, td, tuu, the QUICKEST value tfq, the
// difference del (adel = |del|), the curvature's size acurv and the Courant number cour: every
// candidate is formed and the one its tests pick is selected, in the same order of tests (the
// division by a zero Courant number is formed and not selected; a test of the lanes would be a
// branch the data decide). With Test the lanes are tested first and the bound left out where each
// keeps the QUICKEST or the upwind value: for the faces of one quantity, where the test mostly
// goes one way, that is cheaper; for many quantities at once it is not.
//
// The bound of either sign of del is found by one set of tests: where del <= 0 the values tested
// are negated (their sign bits flipped), which turns each test of that sign into the test of the
// other sign with the same outcome, NaN and zeros of either sign included (ref <= tu is
// -ref >= -tu, ref < td is -td < -ref, v <= tfq <= tu is -tu <= -tfq <= -v). The values selected
// are never negated ones, so the bits are those of the rule.
template <bool Test, class D>
Y4_SIMD_INLINE D limited_values(const D& tu, const D& td, const D& tuu, const D& tfq, const D& del, const D& adel,
                                const D& acurv, const D& cour) {
    using M = simd::MaskOf<D>;
    if constexpr (Test) {
        const auto quick = 0.6 * adel >= acurv, upwind = acurv >= adel;
        if (simd::all_of(simd::either(quick, upwind))) return quick ? tfq : tu;
    }
    const D zero{};
    const D ref = tuu + (tu - tuu) / simd::abs_of(cour);
    const M rising = del > zero;
    const M flip = ~rising & (M{} + std::numeric_limits<std::int64_t>::min());
    auto signed_ = [&](const D& x) Y4_SIMD_LAMBDA { return reinterpret_cast<D>(reinterpret_cast<M>(x) ^ flip); };
    const D ref_s = signed_(ref), tu_s = signed_(tu), tfq_s = signed_(tfq);
    // Rising: td where ref < tu or td < ref, else ref; falling the same mirrored.
    const D v = ((ref_s >= tu_s) & ~(signed_(td) < ref_s)) ? ref : td;
    const D v_s = signed_(v);
    D b = ((tu_s <= tfq_s) & (tfq_s <= v_s)) ? tfq : ((~rising & (tfq <= zero)) ? zero : (tu + v) / 2.0);
    b = cour == zero ? zero : b;
    b = acurv >= adel ? tu : b;
    return 0.6 * adel >= acurv ? tfq : b;
}

}  // namespace

// One column of faces (i, i+1), layers kt..KB(i), two faces at a time in one pass: the stencil
// values, the face weights, gradients and Courant numbers (with Reuse those the temperature pass
// of the step stored; otherwise formed, and stored when Store), the limited face value and the
// flux ADX. Every branch of the scalar rule is a per-lane select with the same comparisons, so
// each face has the same arithmetic as one at a time.
template <bool Reuse, bool Store, int Limiter, bool Weirs, bool Many, int W>
[[gnu::always_inline]] inline void TransportScheme::horizontal_column_lanes(State& s, int i, int nq,
                                                                           const float* const* planes,
                                                                           double* const* adxs) {
    constexpr bool Ultimate = Limiter != QUICKEST_FACES, UnitRatio = Limiter == ULTIMATE_UNIT_RATIOS;
    (void)UnitRatio;
    const int kt = s.KT, kb = s.KB(i);
    const std::ptrdiff_t lt = s.TR_OLD.extent1(), lu = s.U.extent1();
    // The next quantity's column T(k, i) = t0[k - 1], its neighbours and its fluxes.
    const bool far_column = i + 2 <= s.IMX;
    const float *t0 = nullptr, *tm = nullptr, *tp = nullptr, *tpp = nullptr;
    double* adx = nullptr;
    auto quantity = [&](int q) __attribute__((always_inline)) {
        t0 = planes[q] + (i - 1) * lt;
        tm = t0 - lt;
        tp = t0 + lt;
        tpp = far_column ? t0 + 2 * lt : tp;  // read only where the rule takes it
        adx = adxs[q];
    };
    if constexpr (!Many) quantity(0);
    const float* u0 = s.U.data() + (i - 1) * lu;
    const float* um = u0 - lu;
    const float* up = u0 + lu;
    const bool* weir_m = &s.INTERNAL_WEIR(1, i - 1);
    const bool* weir_0 = &s.INTERNAL_WEIR(1, i);
    const bool* weir_p = &s.INTERNAL_WEIR(1, i + 1);
    const double kb_m1 = s.KB(i - 1), kb_pp1 = i + 2 <= s.IMX ? s.KB(i + 2) : 0;
    const long long last1 = -static_cast<long long>(i == s.ID - 1);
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
    const float dx_t = dxc[kt - 1], hc_t = hdxc[kt - 1];
    const double alpha_top = dlt * static_cast<double>(dx_t) / (static_cast<double>(hc_t) * static_cast<double>(hc_t));
    const std::uint64_t dx_top = std::bit_cast<std::uint32_t>(dx_t) * 0x100000001ull;
    const std::uint64_t hc_top = std::bit_cast<std::uint32_t>(hc_t) * 0x100000001ull;

    // V faces (2 or 4) with the sets at ps[0..V-1]; Dir 1 or -1: one set, so one flow direction
    // (toward I+1 or I), each value read as its pair; Dir 0: the set and direction per face.
    auto face = [&]<int V, bool Tail, int Dir>(std::ptrdiff_t n, const double* const* ps)
                    __attribute__((always_inline)) {
        using v2d = typename FaceLanes<V>::D;
        using v2l = typename FaceLanes<V>::L;
        using Ln = FaceLanes<V>;
        auto load2 = [](const auto* p) __attribute__((always_inline)) { return Ln::template load<Tail>(p); };
        auto store2 = [](double* p, const v2d& v) __attribute__((always_inline)) { Ln::template store<Tail>(p, v); };
        auto abs2 = [](const v2d& v) __attribute__((always_inline)) { return Ln::abs(v); };
        const v2d kb_m = v2d{} + kb_m1, kb_pp = v2d{} + kb_pp1;
        const v2l last = v2l{} + last1;
        const v2d u = load2(u0 + n);
        const v2l positive = u >= 0.0;
        auto by_dir = [&](const v2d& a, const v2d& b) __attribute__((always_inline)) {
            if constexpr (Dir == 1) return a;
            if constexpr (Dir == -1) return b;
            return positive ? a : b;
        };
        auto g = [&](int slot) __attribute__((always_inline)) {
            if constexpr (Dir != 0)
                return Ln::pair(ps[0] + 2 * slot);
            else
                return simd::lanes<V, double>([&](int l) { return ps[l][2 * slot]; });
        };

        // Where the stencil's values are replaced, by those the flow can bring.
        const v2d k = Ln::iota() + static_cast<double>(n);
        v2l cm = (k > kb_m) | (load2(um + n) <= 0.0);
        const v2l cp = last | (k > kb_pp) | (load2(up + n) >= 0.0);
        v2l w0{}, wp{};
        if constexpr (Weirs) {
            w0 = load2(weir_0 + n);
            wp = load2(weir_p + n);
            cm |= load2(weir_m + n);
        }

        v2d cour, d1, d2, d3, a1, a2, a3;
        if constexpr (Reuse) {
            cour = load2(hcour + n);
            d1 = load2(dif1 + n), d2 = load2(dif2 + n), d3 = load2(dif3 + n);
            a1 = load2(adv1 + n), a2 = load2(adv2 + n), a3 = load2(adv3 + n);
        } else {
            const v2d dx = load2(dxc + n), hc = load2(hdxc + n);
            cour = dlt * u / dlxr;
            // The diffusion number repeats down a column (same cell size and centre distance):
            // formed again only where the bits of either differ from the top face's.
            v2d alpha;
            std::uint64_t dx_bits[V / 2], hc_bits[V / 2];
            if constexpr (Tail) {
                dx_bits[0] = std::bit_cast<std::uint32_t>(dxc[n]), hc_bits[0] = std::bit_cast<std::uint32_t>(hdxc[n]);
                dx_bits[0] |= dx_bits[0] << 32, hc_bits[0] |= hc_bits[0] << 32;
            } else {
                std::memcpy(dx_bits, dxc + n, 4 * V), std::memcpy(hc_bits, hdxc + n, 4 * V);
            }
            bool repeats = dx_bits[0] == dx_top && hc_bits[0] == hc_top;
            if constexpr (V == 4) repeats = repeats && dx_bits[1] == dx_top && hc_bits[1] == hc_top;
            if (repeats)
                alpha = v2d{} + alpha_top;
            else
                alpha = dlt * dx / (hc * hc);
            const v2d q = 2.0 * g(HS_DX2) * (alpha - (1.0 - cour * cour) / 6.0);
            a1 = (q - cour * g(HS_SLP1) / 2.0) / g(HS_DEN1) + g(HS_L1);
            a2 = (q - cour * g(HS_SLP2) / 2.0) / g(HS_DEN2) + g(HS_L2);
            a3 = (q - cour * g(HS_SLP3) / 2.0) / g(HS_DEN3) + g(HS_L3);
            d1 = dx * g(HS_GRD1), d2 = dx * g(HS_GRD2), d3 = dx * g(HS_GRD3);
            if constexpr (Store) {
                store2(hcour + n, cour);
                store2(dif1 + n, d1), store2(dif2 + n, d2), store2(dif3 + n, d3);
                store2(adv1 + n, a1), store2(adv2 + n, a2), store2(adv3 + n, a3);
            }
        }

        // Without weirs the stencil's outer points as one select each: t1 the face's cell where
        // the flow is toward I or the cell before it is replaced, t3 the next cell where the flow
        // is toward I+1 or the one after it is replaced.
        const v2l own1 = cm | ~positive, next3 = cp | positive;
        // The limiter weights, read once for all quantities (a store of a flux could be their
        // memory for all the compiler knows).
        v2d r{}, rinv_r{}, sgn{}, c1{}, c2{}, c3{};
        if constexpr (Ultimate) {
            r = g(HS_R), rinv_r = g(HS_RINV) - r, sgn = g(HS_SGN);
            c1 = g(HS_C1), c2 = g(HS_C2), c3 = g(HS_C3);
        }
        for (int q = 0; q < (Many ? nq : 1); ++q) {
        if constexpr (Many) quantity(q);
        // Stencil in index order.
        const v2d ti = load2(t0 + n), tip = load2(tp + n);
        v2d t1, t2, t3;
        if constexpr (Weirs) {
            v2d t_down = tip, t_far = simd::select(cp, tip, load2(tpp + n));
            t_far = w0 ? ti : (wp ? tip : t_far);
            t_down = w0 ? ti : tip;
            t1 = by_dir(simd::select(cm, ti, load2(tm + n)), ti);
            t2 = by_dir(ti, t_down);
            t3 = by_dir(t_down, t_far);
        } else {
            // With one direction the point the flow does not bring is not read: own1 is set in
            // every lane where the flow is toward I, next3 where it is toward I+1.
            if constexpr (Dir == -1)
                t1 = ti;
            else
                t1 = simd::select(own1, ti, load2(tm + n));
            t2 = by_dir(ti, tip);
            if constexpr (Dir == 1)
                t3 = tip;
            else
                t3 = simd::select(next3, tip, load2(tpp + n));
        }

        v2d f;
        if constexpr (Ultimate) {
            // The universal limiter: the QUICKEST value bounded by the upwind value tu, the
            // downstream value td and the value reached from the far-upstream value tuu.
            const v2d tu = t2, td = by_dir(t3, t1), tuu = by_dir(t1, t3);
            const v2d tfq = a1 * t1 + a2 * t2 + a3 * t3;
            // t1 / 1.0 is t1 (t1 holds no signalling NaN: it was a float).
            const v2d t1r = UnitRatio ? t1 : t1 / r;
            const v2d del = sgn * (r * t3 + rinv_r * t2 - t1r);
            const v2d adel = abs2(del);
            const v2d acurv = abs2(c1 * t1 + c2 * t2 + c3 * t3);
            const v2d tf = limited_values<!Many>(tu, td, tuu, tfq, del, adel, acurv, cour);
            f = d1 * t1 + d2 * t2 + d3 * t3 - u * tf;
        } else {
            f = (d1 - u * a1) * t1 + (d2 - u * a2) * t2 + (d3 - u * a3) * t3;
        }
        store2(adx + n, f);
        }
    };

    std::ptrdiff_t n = kt - 1;
    auto set_of = [&](std::ptrdiff_t m) { return set + pick[2 * m + (u0[m] >= 0.0f ? 0 : 1)] * 2 * HSET_STRIDE; };
    // V faces from n: one set (so one direction) read as pairs, or a set per face.
    auto faces = [&]<int V, bool Tail>(std::ptrdiff_t m) __attribute__((always_inline)) {
        const double* ps[V];
        bool one = true;
        for (int l = 0; l < V; ++l) ps[l] = set_of(Tail ? m : m + l), one = one && ps[l] == ps[0];
        if (!one)
            face.template operator()<V, Tail, 0>(m, ps);
        else if (u0[m] >= 0.0f)
            face.template operator()<V, Tail, 1>(m, ps);
        else
            face.template operator()<V, Tail, -1>(m, ps);
    };
    if constexpr (W == 4) {
        for (; n + 3 <= kb - 1; n += 4) faces.template operator()<4, false>(n);
        // The last faces as the last four of the column: those formed twice get the same bits.
        if (n <= kb - 1 && kb - kt >= 3) faces.template operator()<4, false>(kb - 4), n = kb;
    }
    for (; n + 1 <= kb - 1; n += 2) faces.template operator()<2, false>(n);
    if (n == kb - 1) faces.template operator()<2, true>(n);
}

template <bool Reuse, bool Store, int Limiter, bool Weirs, bool Many>
void TransportScheme::horizontal_column(State& s, int i, int nq, const float* const* planes, double* const* adx) {
    horizontal_column_lanes<Reuse, Store, Limiter, Weirs, Many, 2>(s, i, nq, planes, adx);
}

template <bool Reuse, bool Store, int Limiter, bool Weirs, bool Many>
[[gnu::target("avx")]] void TransportScheme::horizontal_column_avx(State& s, int i, int nq, const float* const* planes,
                                                                    double* const* adx) {
    horizontal_column_lanes<Reuse, Store, Limiter, Weirs, Many, 4>(s, i, nq, planes, adx);
}

TransportScheme::FaceKind TransportScheme::face_kind(const State& s, int i) const {
    // An internal weir in the column's faces or beside them.
    const int kt = s.KT, kb = s.KB(i);
    KnownFaces& known = known_faces_[static_cast<std::size_t>(i)];
    if (known.kt != kt || known.kb != kb) {
        const std::size_t faces = static_cast<std::size_t>(std::max(kb - kt + 1, 0));
        auto weir_in = [&](int j) { return std::memchr(&s.INTERNAL_WEIR(kt, j), true, faces) != nullptr; };
        known.kt = kt, known.kb = kb;
        known.weirs = faces > 0 && (weir_in(i - 1) || weir_in(i) || weir_in(i + 1));
    }
    const int limiter = !s.ULTIMATE(s.JW) ? QUICKEST_FACES : known.unit ? ULTIMATE_UNIT_RATIOS : ULTIMATE_FACES;
    return {limiter, known.weirs};
}

template <bool Reuse, bool Store, bool Many>
void TransportScheme::horizontal_faces(State& s, int i, FaceKind kind, int nq, const float* const* planes,
                                       double* const* adx) {
    const bool avx = (simd::path() >= simd::Path::avx);
    auto column = [&]<int Limiter>() {
        if (avx)
            kind.weirs ? horizontal_column_avx<Reuse, Store, Limiter, true, Many>(s, i, nq, planes, adx)
                       : horizontal_column_avx<Reuse, Store, Limiter, false, Many>(s, i, nq, planes, adx);
        else
            kind.weirs ? horizontal_column<Reuse, Store, Limiter, true, Many>(s, i, nq, planes, adx)
                       : horizontal_column<Reuse, Store, Limiter, false, Many>(s, i, nq, planes, adx);
    };
    if (kind.limiter == ULTIMATE_UNIT_RATIOS)
        column.template operator()<ULTIMATE_UNIT_RATIOS>();
    else if (kind.limiter == ULTIMATE_FACES)
        column.template operator()<ULTIMATE_FACES>();
    else
        column.template operator()<QUICKEST_FACES>();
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
        const bool reuse = reuses(s, KEPT_H), store = !reuse && keeps(s);
        const float* plane = T.data();
        for (int i = iu; i <= id - 1; ++i) {
            const FaceKind kind = face_kind(s, i);
            double* adx = &s.ADX(1, i);
            if (reuse)
                horizontal_faces<true, false, false>(s, i, kind, 1, &plane, &adx);
            else if (store)
                horizontal_faces<false, true, false>(s, i, kind, 1, &plane, &adx);
            else
                horizontal_faces<false, false, false>(s, i, kind, 1, &plane, &adx);
        }
        if (store) kept_[KEPT_H][static_cast<std::size_t>(s.JB)] = stamp_of(s);
    }
    s.I = std::max(iu, id);
}

namespace {

// The universal limiter's face value of ultimate_face_value for an interface whose upwind value
// is t2, computed without branches: every candidate is formed and the one the tests of
// ultimate_face_value pick is selected, in the same order of tests, so that the result is the
// same bit for bit (the division by a zero Courant number is formed and not selected).
[[gnu::always_inline]] inline double vertical_limited_value(double t1, double t2, double t3, double r,
                                                            double rinv, double c1, double c2, double c3,
                                                            double cour, bool positive, double tfq) {
    const double tu = t2;
    const double td = positive ? t3 : t1, tuu = positive ? t1 : t3;
    const double sgn = positive ? 1.0 : -1.0;
    const double del = sgn * (r * t3 + (rinv - r) * t2 - t1 / r);
    const double adel = std::fabs(del);
    const double acurv = std::fabs(c1 * t1 + c2 * t2 + c3 * t3);
    const double ref = tuu + (tu - tuu) / std::fabs(cour);
    const double vp = ref >= tu ? (td < ref ? td : ref) : td;
    const double up = (tu <= tfq && tfq <= vp) ? tfq : (tu + vp) / 2.0;
    const double vn = ref <= tu ? (ref < td ? td : ref) : td;
    const double un = (vn <= tfq && tfq <= tu) ? tfq : (tfq <= 0.0 ? 0.0 : (tu + vn) / 2.0);
    double v = del > 0.0 ? up : un;
    v = cour == 0.0 ? 0.0 : v;
    v = acurv >= adel ? tu : v;
    return 0.6 * adel >= acurv ? tfq : v;
}

}  // namespace

// The rows of the regular interfaces k = first..last of the waterbody, from its fixed
// multipliers as they stand and (ULTIMATE) its limiter weights: row 2(k-1) with the flow
// upward-positive (w >= 0), row 2(k-1)+1 with the flow downward. Formed afresh by every pass, so
// they follow whatever a pass with another surface layer left in the fixed rows.
void TransportScheme::vertical_rows(const State& s, int first, int last, bool ultimate) {
    const int jw = s.JW;
    if (vrows_.size() < 2 * static_cast<std::size_t>(std::max(s.KMX, 0))) vrows_.resize(2 * static_cast<std::size_t>(s.KMX));
    for (int k = first; k <= last; ++k)
        for (int p = 1; p <= 2; ++p) {
            VerticalRow& r = vrows_[2 * static_cast<std::size_t>(k - 1) + static_cast<std::size_t>(p - 1)];
            const double wd = VWD(k, p, jw);
            r = {VDZ2(k, p, jw), p == 1 ? 0.0 : wd, VWU(k, p, jw), p == 1 ? wd : 0.0, VSLP1(k, p, jw),
                 VSLP2(k, p, jw), VSLP3(k, p, jw), VDEN1(k, p, jw), VDEN2(k, p, jw), VDEN3(k, p, jw),
                 VDZC(k, jw), 0.0, 0.0, 0.0, 0.0, 0.0};
            if (!ultimate) continue;
            // The limiter weights at the upstream point: k with the flow upward-positive, k+1 downward.
            const double rat = p == 1 ? static_cast<double>(VRAT(k, jw)) : static_cast<double>(s.AVH(k, jw) / s.AVH(k + 1, jw));
            const int ku = p == 1 ? k : k + 1;
            r.rat = rat;
            r.rinv = 1.0 / rat;
            r.crv1 = VCRV1(ku, jw);
            r.crv2 = VCRV2(ku, jw);
            r.crv3 = VCRV3(ku, jw);
        }
}

namespace {

[[gnu::always_inline]] inline v2d lanes(const double* p) { return v2d{p[0], p[1]}; }
[[gnu::always_inline]] inline v2d lanes(const float* p) {
    return v2d{static_cast<double>(p[0]), static_cast<double>(p[1])};
}

// vertical_limited_value W lanes at a time (FaceLanes<W>: 2 with SSE2, 4 with AVX), every
// operation element-wise the same; Test as for limited_values. Dir 1 or -1: every lane's flow
// upward-positive or downward (positive all set or none), so nothing is selected by it.
template <int W, bool Test, int Dir = 0>
[[gnu::always_inline]] inline typename FaceLanes<W>::D vertical_limited_values(
    const typename FaceLanes<W>::D& t1, const typename FaceLanes<W>::D& t2, const typename FaceLanes<W>::D& t3,
    const typename FaceLanes<W>::D& r, const typename FaceLanes<W>::D& rinv, const typename FaceLanes<W>::D& c1,
    const typename FaceLanes<W>::D& c2, const typename FaceLanes<W>::D& c3, const typename FaceLanes<W>::D& cour,
    const typename FaceLanes<W>::L& positive, const typename FaceLanes<W>::D& tfq) {
    using Ln = FaceLanes<W>;
    using D = typename Ln::D;
    auto by_dir = [&](const D& a, const D& b) Y4_SIMD_LAMBDA {
        if constexpr (Dir == 1) return a;
        if constexpr (Dir == -1) return b;
        return positive ? a : b;
    };
    const D tu = t2;
    const D td = by_dir(t3, t1), tuu = by_dir(t1, t3);
    const D sgn = by_dir(D{} + 1.0, D{} - 1.0);
    // t1 / 1.0 is t1 (t1 holds no signalling NaN: it was a float), so lanes of unit ratios
    // (layers of equal thickness) skip the division.
    const D t1r = simd::all_of(r == D{} + 1.0) ? t1 : t1 / r;
    const D del = sgn * (r * t3 + (rinv - r) * t2 - t1r);
    const D adel = Ln::abs(del);
    const D acurv = Ln::abs(c1 * t1 + c2 * t2 + c3 * t3);
    return limited_values<Test>(tu, td, tuu, tfq, del, adel, acurv, cour);
}

// The padded columns of nq quantities (vertical_column), pad_stride apart, and the columns their
// interface fluxes go to; or, where planes is set, the quantities' own columns planes[q] + offset,
// read in place with the pads' values put into the end lanes instead.
struct PaddedColumns {
    int nq;
    const float* pads;
    std::ptrdiff_t pad_stride;
    double* const* fluxes;
    const float* const* planes = nullptr;
    std::ptrdiff_t offset = 0;
};

// The fluxes of the W interfaces n..n+W-1 of vertical_interior_fluxes side by side, each with
// the operations of one interface at a time; the weights once for all quantities. Ends 0 reads
// the padded columns; otherwise the columns in place (IN_PLACE), with TOP_END the surface
// interface's upper point and with BOTTOM_END the bottom interface's lower point taken from the
// cell beside it, as the pads hold them.
enum : int { PADDED = 0, IN_PLACE = 1, TOP_END = 2, BOTTOM_END = 4 };
template <int W, bool Ultimate, bool Form, bool Keep, bool Many, int Ends = PADDED>
[[gnu::always_inline]] inline void vertical_interfaces(const TransportScheme::VerticalRow* __restrict rows,
                                                       std::ptrdiff_t n, double dlt, const PaddedColumns& qs,
                                                       const float* __restrict w0, const float* __restrict dzq,
                                                       double* __restrict vcour, double* __restrict adv1,
                                                       double* __restrict adv2, double* __restrict adv3) {
    using Row = TransportScheme::VerticalRow;
    using Ln = FaceLanes<W>;
    using D = typename Ln::D;
    using L = typename Ln::L;
    // Each interface's row for its flow direction.
    const Row* r[W];
    for (int j = 0; j < W; ++j) r[j] = &rows[2 * (n + j) + (w0[n + j] >= 0.0f ? 0 : 1)];
    auto get = [&](double Row::*f) __attribute__((always_inline)) {
        return [&]<std::size_t... J>(std::index_sequence<J...>) __attribute__((always_inline)) {
            return D{(r[J]->*f)...};
        }(std::make_index_sequence<W>{});
    };
    auto load = [](const auto* p) __attribute__((always_inline)) { return Ln::template load<false>(p); };
    auto store = [](double* p, const D& v) __attribute__((always_inline)) { Ln::template store<false>(p, v); };
    const D w = load(w0 + n);
    const L positive = w >= D{};
    D cour, a1, a2, a3;
    if constexpr (Form) {
        const D dzc = get(&Row::dzc);
        cour = dlt * w / dzc;
        const D alpha = dlt * load(dzq + n) / (dzc * dzc);
        const D q = 2.0 * get(&Row::dx2) * (alpha - (1.0 - cour * cour) / 6.0);
        a1 = (q - cour * get(&Row::slp1) / 2.0) / get(&Row::den1) + get(&Row::l1);
        a2 = (q - cour * get(&Row::slp2) / 2.0) / get(&Row::den2) + get(&Row::l2);
        a3 = (q - cour * get(&Row::slp3) / 2.0) / get(&Row::den3) + get(&Row::l3);
        if constexpr (Keep) store(vcour + n, cour), store(adv1 + n, a1), store(adv2 + n, a2), store(adv3 + n, a3);
    } else {
        cour = load(vcour + n), a1 = load(adv1 + n), a2 = load(adv2 + n), a3 = load(adv3 + n);
    }
    D rat{}, rinv{}, crv1{}, crv2{}, crv3{};
    if constexpr (Ultimate)
        rat = get(&Row::rat), rinv = get(&Row::rinv), crv1 = get(&Row::crv1), crv2 = get(&Row::crv2),
        crv3 = get(&Row::crv3);
    // The columns as locals: a store of a flux could be their memory for all the compiler knows.
    const int nq = Many ? qs.nq : 1;
    const float* t0 = qs.pads;
    const std::ptrdiff_t stride = qs.pad_stride;
    double* const* fluxes = qs.fluxes;
    const float* const* planes = qs.planes;
    const std::ptrdiff_t offset = qs.offset;
    // Dir as for vertical_limited_values.
    auto quantities = [&]<int Dir>() Y4_SIMD_LAMBDA {
    auto by_dir = [&](const D& a, const D& b) Y4_SIMD_LAMBDA {
        if constexpr (Dir == 1) return a;
        if constexpr (Dir == -1) return b;
        return positive ? a : b;
    };
    for (int q = 0; q < nq; ++q, t0 += stride) {
        if constexpr (Ends != PADDED) t0 = planes[q] + offset;
        // The values t0[n-1..n+W+1].
        D windows[4];
        simd::load_widened_windows<W>(t0 + n - 1, windows);
        if constexpr ((Ends & TOP_END) != 0)
            windows[0] = simd::lanes<W, std::int64_t>([](int l) { return -static_cast<std::int64_t>(l == 0); })
                             ? windows[1]
                             : windows[0];
        if constexpr ((Ends & BOTTOM_END) != 0)
            windows[3] = simd::lanes<W, std::int64_t>([](int l) { return -static_cast<std::int64_t>(l == W - 1); })
                             ? windows[2]
                             : windows[3];
        const D tm = windows[0], tk = windows[1], tp = windows[2], tpp = windows[3];
        const D t1 = by_dir(tm, tk);
        const D t2 = by_dir(tk, tp);
        const D t3 = by_dir(tp, tpp);
        const D tfq = a1 * t1 + a2 * t2 + a3 * t3;
        D tf;
        if constexpr (Ultimate) {
            tf = vertical_limited_values<W, !Many, Dir>(t1, t2, t3, rat, rinv, crv1, crv2, crv3, cour, positive, tfq);
        } else {
            tf = tfq;
        }
        store(fluxes[q] + n, -w * tf);
    }
    };
    // For many quantities the flow's direction tested once for all of them: the selects by it are
    // left out where it is the same in every lane.
    if constexpr (Many && Ultimate) {
        const unsigned up = simd::bits(positive);
        if (up == (1u << W) - 1u)
            quantities.template operator()<1>();
        else if (up == 0u)
            quantities.template operator()<-1>();
        else
            quantities.template operator()<0>();
    } else {
        quantities.template operator()<0>();
    }
}

// The interfaces n0..n1 of vertical_interior_fluxes four at a time (AVX), the columns read in
// place (four interfaces or more: vertical_column pads the columns of fewer, and those go two at
// a time): the first four with the surface's end, the last four with the bottom's, those formed
// twice with the same bits.
template <bool Ultimate, bool Form, bool Keep, bool Many>
[[gnu::target("avx")]] void vertical_interior_fluxes_avx(const TransportScheme::VerticalRow* __restrict rows,
                                                         std::ptrdiff_t n0, std::ptrdiff_t n1, double dlt,
                                                         const PaddedColumns& qs, const float* __restrict w0,
                                                         const float* __restrict dzq, double* __restrict vcour,
                                                         double* __restrict adv1, double* __restrict adv2,
                                                         double* __restrict adv3) {
    auto four = [&]<int Ends>(std::ptrdiff_t m) __attribute__((always_inline)) {
        vertical_interfaces<4, Ultimate, Form, Keep, Many, Ends>(rows, m, dlt, qs, w0, dzq, vcour, adv1, adv2, adv3);
    };
    if (n1 - n0 == 3) {
        four.template operator()<IN_PLACE | TOP_END | BOTTOM_END>(n0);
        return;
    }
    four.template operator()<IN_PLACE | TOP_END>(n0);
    for (std::ptrdiff_t n = n0 + 4; n + 3 < n1; n += 4) four.template operator()<IN_PLACE>(n);
    four.template operator()<IN_PLACE | BOTTOM_END>(n1 - 3);
}

// The fluxes of the interfaces n = n0..n1 (k = n + 1) of a column, over the quantities' columns
// in place (vertical_interior_fluxes_avx) or their padded copies (every interface with the
// regular stencil) two at a time, without branches, each reading the row of its flow direction (vertical_rows, the two
// top interfaces' rows made by the column). With Form the Courant numbers and face weights are
// formed here (and kept in cour, adv1..adv3 when Keep); otherwise they are read from there.
template <bool Ultimate, bool Form, bool Keep, bool Many>
void vertical_interior_fluxes(const TransportScheme::VerticalRow* __restrict rows, std::ptrdiff_t n0,
                              std::ptrdiff_t n1, double dlt, const PaddedColumns& qs, const float* __restrict w0,
                              const float* __restrict dzq, double* __restrict vcour, double* __restrict adv1,
                              double* __restrict adv2, double* __restrict adv3) {
    using Row = TransportScheme::VerticalRow;
    if (qs.planes) {
        vertical_interior_fluxes_avx<Ultimate, Form, Keep, Many>(rows, n0, n1, dlt, qs, w0, dzq, vcour, adv1, adv2,
                                                                 adv3);
        return;
    }
    std::ptrdiff_t n = n0;
    for (; n + 1 <= n1; n += 2)
        vertical_interfaces<2, Ultimate, Form, Keep, Many>(rows, n, dlt, qs, w0, dzq, vcour, adv1, adv2, adv3);
    for (; n <= n1; ++n) {
        const double w = w0[n];
        const bool positive = w >= 0.0;
        const Row& r = rows[2 * n + (positive ? 0 : 1)];
        double cour, a1, a2, a3;
        if constexpr (Form) {
            const double dzc = r.dzc;
            cour = dlt * w / dzc;
            const double alpha = dlt * dzq[n] / (dzc * dzc);
            const double q = 2.0 * r.dx2 * (alpha - (1.0 - cour * cour) / 6.0);
            a1 = (q - cour * r.slp1 / 2.0) / r.den1 + r.l1;
            a2 = (q - cour * r.slp2 / 2.0) / r.den2 + r.l2;
            a3 = (q - cour * r.slp3 / 2.0) / r.den3 + r.l3;
            if constexpr (Keep) vcour[n] = cour, adv1[n] = a1, adv2[n] = a2, adv3[n] = a3;
        } else {
            cour = vcour[n], a1 = adv1[n], a2 = adv2[n], a3 = adv3[n];
        }
        for (int q = 0; q < (Many ? qs.nq : 1); ++q) {
            const float* t0 = qs.pads + q * qs.pad_stride;
            const double t1 = positive ? t0[n - 1] : t0[n];
            const double t2 = positive ? t0[n] : t0[n + 1];
            const double t3 = positive ? t0[n + 1] : t0[n + 2];
            const double tfq = a1 * t1 + a2 * t2 + a3 * t3;
            if constexpr (Ultimate) {
                const double tf =
                    vertical_limited_value(t1, t2, t3, r.rat, r.rinv, r.crv1, r.crv2, r.crv3, cour, positive, tfq);
                qs.fluxes[q][n] = -w * tf;
            } else {
                qs.fluxes[q][n] = -w * tfq;
            }
        }
    }
}

}  // namespace

// One column of interfaces (k, k+1) of segment i, k = kt..KB(i)-1; Reuse and Store as for the
// horizontal faces. The rows of the surface layer and the layer below are rewritten for this
// segment before the weights are formed, as the fixed multipliers of the waterbody (so that the
// rows hold the last segment's values afterwards, as the next pass expects); a reused pass
// rewrites nothing, the rows already hold those values. Every interface goes through the one
// branch-free loop: the far-upstream point of the surface interface with the flow upward is the
// surface cell, and the far-upstream point of the bottom interface with the flow downward is the
// bottom cell, so a padded copy of the column gives every interface the regular stencil; the
// rows of the two top interfaces (which the regular rows do not cover) are formed here for the
// segment's flow directions, with their own limiter weights (kept with Store, read with Reuse).
template <bool Reuse, bool Store, bool Many>
void TransportScheme::vertical_column(State& s, int i, bool ultimate, int nq, const float* const* planes,
                                      double* const* fluxes) {
    const int jw = s.JW, kt = s.KT, kb = s.KB(i);
    const std::ptrdiff_t lt = s.TR_OLD.extent1();
    const float* w0 = &s.W(1, i);
    // The kept weights: read with Reuse, written with Store, not touched otherwise.
    double* vcour = &VCOUR(1, i);
    double* adv1 = &VADV1(1, i);
    double* adv2 = &VADV2(1, i);
    double* adv3 = &VADV3(1, i);
    if (kb - 1 < kt) return;
    if constexpr (!Reuse) {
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
    }
    const std::ptrdiff_t stride = std::max(s.KMX, 0);
    // With AVX and four interfaces or more the kernel reads the columns in place.
    const bool in_place = simd::path() >= simd::Path::avx && kb - kt >= 4;
    if (!in_place) tpad_.resize(static_cast<std::size_t>(nq * stride));
    for (int q = 0; q < (in_place ? 0 : nq); ++q) {
        const float* t0 = planes[q] + (i - 1) * lt;  // T(k, i) = t0[k - 1]
        float* __restrict tt = tpad_.data() + q * stride;
        for (int n = kt - 1; n <= kb - 1; ++n) tt[n] = t0[n];
        tt[kt - 2] = t0[kt - 1];
        tt[kb] = t0[kb - 1];
    }
    for (int f = 0; f < 2 && kt + f <= kb - 1; ++f) {
        const int k = kt + f, n = k - 1;
        const bool positive = w0[n] >= 0.0f;
        VerticalRow& r = vrows_[2 * static_cast<std::size_t>(n) + (positive ? 0 : 1)];
        if constexpr (!Reuse) {
            const int p = positive ? 1 : 2;
            const double wd = VWD(k, p, jw);
            r = {VDZ2(k, p, jw),  p == 1 ? 0.0 : wd,  VWU(k, p, jw),    p == 1 ? wd : 0.0, VSLP1(k, p, jw),
                 VSLP2(k, p, jw), VSLP3(k, p, jw),    VDEN1(k, p, jw),  VDEN2(k, p, jw),   VDEN3(k, p, jw),
                 VDZC(k, jw),     0.0,                0.0,              0.0,               0.0,
                 0.0};
            if (ultimate) {
                Curvature c;
                if (f == 0) {
                    const float hb = s.H(kt + 1, jw);
                    c = positive ? Curvature{1.0f, 1.0f, -2.0f, 1.0f}
                                 : curvature(s.AVHKT(i), s.AVH(kt + 1, jw), 2.0f * hb * hb);
                } else {
                    const float hk = s.H(k, jw);
                    c = positive ? curvature(s.AVHKT(i), s.AVH(k, jw), 2.0f * hk * hk)
                                 : Curvature{s.AVH(k, jw) / s.AVH(k + 1, jw), VCRV1(k + 1, jw), VCRV2(k + 1, jw),
                                             VCRV3(k + 1, jw)};
                }
                r.rat = c.rat;
                r.rinv = 1.0 / r.rat;
                r.crv1 = c.c1;
                r.crv2 = c.c2;
                r.crv3 = c.c3;
                if constexpr (Store) {
                    double* e = &VTOP(1, i) + 5 * f;
                    e[0] = r.rat, e[1] = r.rinv, e[2] = r.crv1, e[3] = r.crv2, e[4] = r.crv3;
                }
            }
        } else if (ultimate) {
            const double* e = &VTOP(1, i) + 5 * f;
            r.rat = e[0];
            r.rinv = e[1];
            r.crv1 = e[2];
            r.crv2 = e[3];
            r.crv3 = e[4];
        }
    }
    const float* dzq = &s.DZQ(1, i);
    const PaddedColumns qs = in_place ? PaddedColumns{nq, nullptr, 0, fluxes, planes, (i - 1) * lt}
                                      : PaddedColumns{nq, tpad_.data(), stride, fluxes};
    if (ultimate)
        vertical_interior_fluxes<true, !Reuse, Store, Many>(vrows_.data(), kt - 1, kb - 2, s.DLT, qs, w0, dzq, vcour,
                                                            adv1, adv2, adv3);
    else
        vertical_interior_fluxes<false, !Reuse, Store, Many>(vrows_.data(), kt - 1, kb - 2, s.DLT, qs, w0, dzq, vcour,
                                                             adv1, adv2, adv3);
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
        vertical_rows(s, kt + 2, s.KMX - 2, ultimate);
        const float* plane = s.TR_OLD.data();
        for (int i = iu; i <= id; ++i) {
            double* flux = &VFLUX(1, i);
            if (reuse)
                vertical_column<true, false, false>(s, i, ultimate, 1, &plane, &flux);
            else if (store)
                vertical_column<false, true, false>(s, i, ultimate, 1, &plane, &flux);
            else
                vertical_column<false, false, false>(s, i, ultimate, 1, &plane, &flux);
        }
        if (store) kept_[KEPT_V][static_cast<std::size_t>(s.JB)] = stamp_of(s);
    }
    s.I = std::max(iu, id + 1);
}

// ---- solution -------------------------------------------------------------------------------

namespace {

// The terms of the layers below the surface for HORIZONTAL_TRANSPORT, W at a time (elements
// n .. n+W-1 of the columns, from n while n + W - 1 <= last), with the same operations in the
// same order as the two-layer loop; returns the first element not done.
template <int W>
[[gnu::always_inline]] inline std::ptrdiff_t horizontal_layers(
    std::ptrdiff_t n, std::ptrdiff_t last, const float* __restrict src, const float* __restrict t,
    const float* __restrict rate, const float* __restrict bh, const float* __restrict bhr,
    const float* __restrict bhr_m, const float* __restrict bb, const double* __restrict adx,
    const double* __restrict adx_m, const double* __restrict vflux, float* __restrict out, bool kinetics, double dlt,
    double dlx, double explicit_share) {
    using Ln = FaceLanes<W>;
    using D = typename Ln::D;
    auto ld = [](const auto* p) __attribute__((always_inline)) { return Ln::template load<false>(p); };
    for (; n + W - 1 <= last; n += W) {
        const D kin = kinetics ? dlt * ld(rate + n) : D{};
        const D b = ld(bh + n);
        const D face = ld(bhr + n) * ld(adx + n);
        const D face_m = ld(bhr_m + n) * ld(adx_m + n);
        const D below = ld(bb + n) * ld(vflux + n);
        const D above = ld(bb + n - 1) * ld(vflux + n - 1);
        const D v = (ld(src + n) / dlx + ld(t + n) * b / dlt + (face - face_m) / dlx + explicit_share * (below - above)) *
                        dlt / b +
                    kin;
        simd::store_narrowed(out + n, v);
    }
    return n;
}

// Four layers at a time with AVX, eight with AVX-512.
[[gnu::target("avx")]] std::ptrdiff_t horizontal_layers_avx(std::ptrdiff_t n, std::ptrdiff_t last, const float* src,
                                                          const float* t, const float* rate, const float* bh,
                                                          const float* bhr, const float* bhr_m, const float* bb,
                                                          const double* adx, const double* adx_m, const double* vflux,
                                                          float* out, bool kinetics, double dlt, double dlx,
                                                          double explicit_share) {
    return horizontal_layers<4>(n, last, src, t, rate, bh, bhr, bhr_m, bb, adx, adx_m, vflux, out, kinetics, dlt, dlx,
                                explicit_share);
}
[[gnu::target("avx512f")]] std::ptrdiff_t horizontal_layers_avx512(std::ptrdiff_t n, std::ptrdiff_t last,
                                                                 const float* src, const float* t, const float* rate,
                                                                 const float* bh, const float* bhr, const float* bhr_m,
                                                                 const float* bb, const double* adx,
                                                                 const double* adx_m, const double* vflux, float* out,
                                                                 bool kinetics, double dlt, double dlx,
                                                                 double explicit_share) {
    return horizontal_layers<8>(n, last, src, t, rate, bh, bhr, bhr_m, bb, adx, adx_m, vflux, out, kinetics, dlt, dlx,
                                explicit_share);
}

// The new values of segment i from its old values t, sources src and kinetic rates rate into out,
// with the fluxes adx of its right face, adx_m of its left face and vflux of its interfaces (each
// a column, element k - 1 for layer k).
void horizontal_transport_column(State& s, int i, const float* t, const float* src, const float* rate, float* out,
                                 const double* adx, const double* adx_m, const double* vflux) {
    const int jw = s.JW, kt = s.KT;
    const double dlt = s.DLT, explicit_share = 1.0 - static_cast<double>(s.THETA(jw));
    const bool kinetics = s.CONSTITUENTS, avx = simd::path() >= simd::Path::avx;
    const bool avx512 = simd::path() >= simd::Path::avx512;
    const double dlx = s.DLX(i);
    const std::ptrdiff_t t0 = kt - 1;
    double kin = kinetics ? dlt * rate[t0] : 0.0;
    // The old content with the area at the start of the step, divided by the area after the
    // water-surface solution: the content is kept while the surface layer changes volume.
    out[t0] = static_cast<float>(
        (src[t0] / dlx + t[t0] * static_cast<double>(s.BHKTOLD(i)) / dlt +
         (s.BHRKT1(i) * adx[t0] - s.BHRKT1(i - 1) * adx_m[t0]) / dlx + explicit_share * s.BB(kt, i) * vflux[t0]) *
            dlt / s.BHKT(i) +
        kin);
    // The layers below, two at a time (element k - 1 of each column).
    const float *bh = &s.BH(1, i), *bhr = &s.BHR(1, i), *bhr_m = &s.BHR(1, i - 1), *bb = &s.BB(1, i);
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
        if constexpr (Tail)
            out[n] = static_cast<float>(v[0]);
        else
            simd::store_narrowed(out + n, v);
    };
    std::ptrdiff_t n = kt;
    const std::ptrdiff_t last = s.KB(i) - 1;
    if (avx512)
        n = horizontal_layers_avx512(n, last, src, t, rate, bh, bhr, bhr_m, bb, adx, adx_m, vflux, out, kinetics, dlt,
                                     dlx, explicit_share);
    if (avx)
        n = horizontal_layers_avx(n, last, src, t, rate, bh, bhr, bhr_m, bb, adx, adx_m, vflux, out, kinetics, dlt,
                                  dlx, explicit_share);
    for (; n + 1 <= last; n += 2) layers.template operator()<false>(n);
    if (n == last) layers.template operator()<true>(n);
}

// Segments ahead whose sources and rates the new values fetch.
constexpr int FETCH_AHEAD = 2;

// The shared terms of a segment's new values: those of its surface cell and of every layer.
struct NewValueTerms {
    const float *bh, *bhr, *bhr_m, *bb;
    double dlt, dlx, explicit_share, bhktold, bhrkt1, bhrkt1_m, bb_kt, bhkt;
    bool kinetics;
    // Elements from a column of the sources and rates to the same column of a segment ahead, and
    // the range of elements fetched there (none when ahead is 0).
    std::ptrdiff_t ahead, fetch_from, fetch_to;
    // The same for the old values of the segment the faces of the next segment first read.
    std::ptrdiff_t ahead_t, fetch_t_from, fetch_t_to;
};

// Elements from .. to - 1 of the column at p fetched into the cache, a line at a time.
[[gnu::always_inline]] inline void fetch_lines(const float* p, std::ptrdiff_t from, std::ptrdiff_t to) {
    const auto end = reinterpret_cast<std::uintptr_t>(p + to);
    for (auto a = reinterpret_cast<std::uintptr_t>(p + from) & ~std::uintptr_t{63}; a < end; a += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(a));
}

// The sources and rates of a constituent's column in the segment ahead, and its old values
// three segments on, fetched while this segment's values are formed: the planes are too many for
// the processor to follow each by itself, and fetches spread among the divisions, a constituent
// at a time, do not wait on one another as a burst of them at the segment's start does.
[[gnu::always_inline]] inline void fetch_ahead(const NewValueColumns& col, const NewValueTerms& v) {
    if (v.ahead != 0) {
        fetch_lines(col.src + v.ahead, v.fetch_from, v.fetch_to);
        fetch_lines(col.rate + v.ahead, v.fetch_from, v.fetch_to);
    }
    if (v.ahead_t != 0) fetch_lines(col.t + v.ahead_t, v.fetch_t_from, v.fetch_t_to);
}

// The new values of elements n of the columns cs[0 .. nq-1] (n = t0 the surface cell, else the
// layers below from n to last), W constituents to a vector (the last repeated in lanes past nq),
// each value with the operations of horizontal_transport_column.
template <int W>
[[gnu::always_inline]] inline void new_values_across(const NewValueColumns* cs, int nq, std::ptrdiff_t t0,
                                                     std::ptrdiff_t n, std::ptrdiff_t last, const NewValueTerms& v) {
    using D = simd::Vec<double, W>;
    const double dlt = v.dlt, dlx = v.dlx, es = v.explicit_share;
    for (int c0 = 0; c0 < nq; c0 += W) {
        const NewValueColumns* col[W];
#pragma GCC unroll 8
        for (int l = 0; l < W; ++l) col[l] = cs + std::min(c0 + l, nq - 1);
        auto gather = [&](auto member, std::ptrdiff_t e) Y4_SIMD_LAMBDA {
            return simd::lanes<W, double>([&](int l) { return static_cast<double>((col[l]->*member)[e]); });
        };
        auto kin = [&](std::ptrdiff_t e) Y4_SIMD_LAMBDA {
            return v.kinetics ? dlt * gather(&NewValueColumns::rate, e) : D{};
        };
        auto put = [&](std::ptrdiff_t e, D x) Y4_SIMD_LAMBDA {
            const auto f = simd::narrow(x);
#pragma GCC unroll 8
            for (int l = 0; l < W; ++l)
                if (c0 + l < nq) col[l]->out[e] = f[l];
        };
        {
            const std::ptrdiff_t e = t0;
            const D x = (gather(&NewValueColumns::src, e) / dlx + gather(&NewValueColumns::t, e) * v.bhktold / dlt +
                         (v.bhrkt1 * gather(&NewValueColumns::adx, e) - v.bhrkt1_m * gather(&NewValueColumns::adx_m, e)) /
                             dlx +
                         es * v.bb_kt * gather(&NewValueColumns::vflux, e)) *
                            dlt / v.bhkt +
                        kin(e);
            put(e, x);
        }
        for (std::ptrdiff_t e = n; e <= last; ++e) {
            const double b = v.bh[e], bhr = v.bhr[e], bhr_m = v.bhr_m[e], bb = v.bb[e], bb_m = v.bb[e - 1];
            const D face = bhr * gather(&NewValueColumns::adx, e);
            const D face_m = bhr_m * gather(&NewValueColumns::adx_m, e);
            const D below = bb * gather(&NewValueColumns::vflux, e);
            const D above = bb_m * gather(&NewValueColumns::vflux, e - 1);
            const D x = (gather(&NewValueColumns::src, e) / dlx + gather(&NewValueColumns::t, e) * b / dlt +
                         (face - face_m) / dlx + es * (below - above)) *
                            dlt / b +
                        kin(e);
            put(e, x);
        }
    }
}

[[gnu::target("avx")]] void new_values_across_avx(const NewValueColumns* cs, int nq, std::ptrdiff_t t0,
                                                 std::ptrdiff_t n, std::ptrdiff_t last, const NewValueTerms& v) {
    new_values_across<4>(cs, nq, t0, n, last, v);
}

// Every new value of the segment with AVX: the layers from n four at a time constituent by
// constituent, then the rest four constituents at a time.
[[gnu::target("avx")]] void new_values_avx(const NewValueColumns* cs, int nq, std::ptrdiff_t t0, std::ptrdiff_t n,
                                          std::ptrdiff_t last, const NewValueTerms& v) {
    std::ptrdiff_t m = n;
    for (int c = 0; c < nq; ++c) {
        const NewValueColumns& col = cs[c];
        fetch_ahead(col, v);
        m = horizontal_layers<4>(n, last, col.src, col.t, col.rate, v.bh, v.bhr, v.bhr_m, v.bb, col.adx, col.adx_m,
                                 col.vflux, col.out, v.kinetics, v.dlt, v.dlx, v.explicit_share);
    }
    new_values_across<4>(cs, nq, t0, m, last, v);
}

// The new values of segment i for the columns cs[0 .. nq-1] of nq constituents, each as
// horizontal_transport_column gives it: the layers below the surface four (eight) at a time
// constituent by constituent, the surface cell and the layers left over four constituents at a
// time. Without AVX, horizontal_transport_column for each. Each constituent's columns ahead are
// fetched before its values (fetch_ahead).
void horizontal_transport_constituents(State& s, int i, int nq, const NewValueColumns* cs) {
    const int jw = s.JW, kt = s.KT;
    NewValueTerms v;
    v.bh = &s.BH(1, i), v.bhr = &s.BHR(1, i), v.bhr_m = &s.BHR(1, i - 1), v.bb = &s.BB(1, i);
    v.dlt = s.DLT, v.dlx = s.DLX(i), v.explicit_share = 1.0 - static_cast<double>(s.THETA(jw));
    v.bhktold = s.BHKTOLD(i), v.bhrkt1 = s.BHRKT1(i), v.bhrkt1_m = s.BHRKT1(i - 1), v.bb_kt = s.BB(kt, i);
    v.bhkt = s.BHKT(i);
    v.kinetics = s.CONSTITUENTS;
    v.ahead = 0, v.fetch_from = kt - 1, v.fetch_to = 0;
    if (i + FETCH_AHEAD <= s.ID) v.ahead = FETCH_AHEAD * s.CSRC.extent1(), v.fetch_to = s.KB(i + FETCH_AHEAD);
    v.ahead_t = i + 3 <= s.IMX ? 3 * s.C1.extent1() : 0;
    v.fetch_t_from = std::max(kt - 2, 0), v.fetch_t_to = s.C1.extent1();
    if (simd::path() < simd::Path::avx) {
        for (int c = 0; c < nq; ++c) {
            fetch_ahead(cs[c], v);
            horizontal_transport_column(s, i, cs[c].t, cs[c].src, cs[c].rate, cs[c].out, cs[c].adx, cs[c].adx_m,
                                        cs[c].vflux);
        }
        return;
    }
    const bool avx512 = simd::path() >= simd::Path::avx512;
    const std::ptrdiff_t t0 = kt - 1, last = s.KB(i) - 1;
    if (!avx512) {
        new_values_avx(cs, nq, t0, kt, last, v);
        return;
    }
    std::ptrdiff_t n = kt;
    for (int c = 0; c < nq; ++c) {
        const NewValueColumns& col = cs[c];
        fetch_ahead(col, v);
        const std::ptrdiff_t m =
            horizontal_layers_avx512(kt, last, col.src, col.t, col.rate, v.bh, v.bhr, v.bhr_m, v.bb, col.adx,
                                     col.adx_m, col.vflux, col.out, v.kinetics, v.dlt, v.dlx, v.explicit_share);
        n = horizontal_layers_avx(m, last, col.src, col.t, col.rate, v.bh, v.bhr, v.bhr_m, v.bb, col.adx, col.adx_m,
                                  col.vflux, col.out, v.kinetics, v.dlt, v.dlx, v.explicit_share);
    }
    new_values_across_avx(cs, nq, t0, n, last, v);
}

}  // namespace

void TransportScheme::HORIZONTAL_TRANSPORT(State& s) {
    const int iu = s.IU, id = s.ID;
    const auto &T = s.TR_OLD, &NEW = s.TR_NEW, &SRC = s.TR_SRC, &KIN = s.TR_KIN;
    for (int i = iu; i <= id; ++i)
        horizontal_transport_column(s, i, &T(1, i), &SRC(1, i), &KIN(1, i), &NEW(1, i), &s.ADX(1, i),
                                    &s.ADX(1, i - 1), &VFLUX(1, i));
    s.I = std::max(iu, id + 1);
}

// The implicit vertical system of every segment: per interface below layer j the conductance
// d(j) = DZ / AVH and the advective factor a(j) = THETA/2 W, each formed once and used by the
// rows on either side of the interface; the rows below the surface two at a time.
void TransportScheme::VERTICAL_TRANSPORT(State& s) {
    const int jw = s.JW, kt = s.KT, iu = s.IU, id = s.ID;
    const double dlt = s.DLT, h = static_cast<double>(s.THETA(jw)) / 2.0;
    const float* __restrict avh = &s.AVH(1, jw);
    for (int i = iu; i <= id; ++i) {
        const float* __restrict dz = &s.DZ(1, i);
        const float* __restrict w = &s.W(1, i);
        const float* __restrict bb = &s.BB(1, i);
        const float* __restrict bh = &s.BH(1, i);
        double* __restrict lo = &TRILO(1, i);
        double* __restrict upr = &TRIUP(1, i);
        double* __restrict dg = &TRIDG(1, i);
        // Row n = k - 1 of the arrays; the interface below layer j is at j - 1.
        const int nt = kt - 1;
        const double dt = static_cast<double>(dz[nt]) / s.AVHKT(i), at = h * w[nt];
        const double cs = dlt / s.BHKT(i);
        lo[nt] = 0.0;
        upr[nt] = (at - dt) * bb[nt] * cs;
        dg[nt] = 1.0 + (dt + at) * bb[nt] * cs;

        const int kb = s.KB(i);
        if (s.ONE_LAYER(i) || kb <= kt) continue;
        // The interface above the row: d, a and BB of row n - 1.
        double dm = dt, am = at, bm = bb[nt];
        int n = kt;
        for (; n + 1 <= kb - 2; n += 2) {
            const v2d d = lanes(dz + n) / lanes(avh + n), a = h * lanes(w + n), b = lanes(bb + n);
            const v2d c = dlt / lanes(bh + n);
            const v2d dp{dm, d[0]}, ap{am, a[0]}, bp{bm, b[0]};
            const v2d l = -(dp + ap) * bp * c;
            const v2d u = (a - d) * b * c;
            const v2d g = 1.0 + ((d + a) * b + (dp - ap) * bp) * c;
            lo[n] = l[0], lo[n + 1] = l[1];
            upr[n] = u[0], upr[n + 1] = u[1];
            dg[n] = g[0], dg[n + 1] = g[1];
            dm = d[1], am = a[1], bm = b[1];
        }
        for (; n <= kb - 2; ++n) {
            const double d = static_cast<double>(dz[n]) / avh[n], a = h * w[n];
            const double b = bb[n];
            const double c = dlt / bh[n];
            lo[n] = -(dm + am) * bm * c;
            upr[n] = (a - d) * b * c;
            dg[n] = 1.0 + ((d + a) * b + (dm - am) * bm) * c;
            dm = d, am = a, bm = b;
        }
        const double c = dlt / bh[kb - 1];
        lo[kb - 1] = -(dm + am) * bm * c;
        upr[kb - 1] = 0.0;
        dg[kb - 1] = 1.0 + (dm - am) * bm * c;
    }
    s.I = std::max(iu, id + 1);
}

// The implicit vertical systems of the N segments cols[0..N-1], all with bottom layer kb, for the
// values in TR_NEW, solved side by side two segments per lane pair (the recurrences of different
// segments are independent), each with its own arithmetic unchanged. The rows of the batch are
// interleaved by segment, lanes padded to an even count with a system whose solution is zero.
// With Reuse the multipliers, eliminated diagonals and upper entries are those the temperature
// pass of the step kept in solve_kept_ (the systems of the step differ only in their right-hand
// sides); otherwise they are formed and, when Store, kept there.
template <bool Reuse, bool Store, int N>
void TransportScheme::solve_columns(State& s, const int* cols, int kb) {
    constexpr int NP = (N + 1) & ~1, P = NP / 2;
    const int kt = s.KT;
    const std::ptrdiff_t kmx = s.KMX;
    // Rows kt-1..kb-1 as m = 0..rows-1; row m of the kept block holds the multipliers, the
    // eliminated diagonals and the upper entries of its lanes.
    const std::ptrdiff_t n0 = kt - 1, rows = kb - kt + 1;
    double* __restrict kept = Reuse || Store ? solve_kept_.data() + (cols[0] - 1) * 6 * kmx : nullptr;
    double* __restrict rhs = solve_scratch_.data();
    double* __restrict dgr = Reuse || Store ? kept + NP : solve_scratch_.data() + NP * kmx;
    const std::ptrdiff_t dstep = Reuse || Store ? 3 * NP : NP;
    // The segments' columns of the system arrays start at off[j]; TR_NEW's at x[j].
    std::ptrdiff_t off[NP];
    float* x[NP];
    for (int j = 0; j < NP; ++j) {
        off[j] = j < N ? (cols[j] - 1) * static_cast<std::ptrdiff_t>(TRILO.extent1()) : 0;
        x[j] = j < N ? &s.TR_NEW(1, cols[j]) : nullptr;
    }
    const double* __restrict lo = TRILO.data();
    const double* __restrict up = TRIUP.data();
    const double* __restrict dg = TRIDG.data();
    auto gather = [&](const double* __restrict a, int p, std::ptrdiff_t n, double pad) {
        return v2d{a[off[2 * p] + n], 2 * p + 1 < N ? a[off[2 * p + 1] + n] : pad};
    };
    auto load = [&](int p, std::ptrdiff_t n) {
        return v2d{static_cast<double>(x[2 * p][n]), 2 * p + 1 < N ? static_cast<double>(x[2 * p + 1][n]) : 0.0};
    };
    auto store = [&](double* a, v2d v) { __builtin_memcpy(a, &v, sizeof(v2d)); };

    v2d r[P], d[P];
#pragma GCC unroll 4
    for (int p = 0; p < P; ++p) {
        r[p] = load(p, n0);
        store(rhs + 2 * p, r[p]);
        if constexpr (Reuse) {
            d[p] = lanes(dgr + 2 * p);
        } else {
            d[p] = gather(dg, p, n0, 1.0);
            store(dgr + 2 * p, d[p]);
            if constexpr (Store) {
                store(kept + 2 * p, v2d{0.0, 0.0});
                store(kept + 2 * NP + 2 * p, gather(up, p, n0, 0.0));
            }
        }
    }
    // One elimination sweep: the multiplier of each row serves its diagonal and its right-hand side.
    for (std::ptrdiff_t m = 1; m < rows; ++m) {
        const std::ptrdiff_t n = n0 + m;
#pragma GCC unroll 4
        for (int p = 0; p < P; ++p) {
            v2d mm;
            if constexpr (Reuse) {
                mm = lanes(kept + m * 3 * NP + 2 * p);
            } else {
                mm = gather(lo, p, n, 0.0) / d[p];
                d[p] = gather(dg, p, n, 1.0) - mm * gather(up, p, n - 1, 0.0);
                store(dgr + m * dstep + 2 * p, d[p]);
                if constexpr (Store) {
                    store(kept + m * 3 * NP + 2 * p, mm);
                    store(kept + m * 3 * NP + 2 * NP + 2 * p, gather(up, p, n, 0.0));
                }
            }
            r[p] = load(p, n) - mm * r[p];
            store(rhs + m * NP + 2 * p, r[p]);
        }
    }
    auto put = [&](int p, std::ptrdiff_t n, v2d v) {
        // The value rounded to a float, widened again for the row above.
        const auto f = simd::narrow(v);
        x[2 * p][n] = f[0];
        if (2 * p + 1 < N) x[2 * p + 1][n] = f[1];
        return simd::widen(f);
    };
    v2d xp[P];
#pragma GCC unroll 4
    for (int p = 0; p < P; ++p) xp[p] = put(p, n0 + rows - 1, r[p] / lanes(dgr + (rows - 1) * dstep + 2 * p));
    for (std::ptrdiff_t m = rows - 2; m >= 0; --m) {
        const std::ptrdiff_t n = n0 + m;
#pragma GCC unroll 4
        for (int p = 0; p < P; ++p) {
            const v2d u = Reuse ? lanes(kept + m * 3 * NP + 2 * NP + 2 * p) : gather(up, p, n, 0.0);
            xp[p] = put(p, n, (lanes(rhs + m * NP + 2 * p) - u * xp[p]) / lanes(dgr + m * dstep + 2 * p));
        }
    }
}

namespace {

// Holds segment i for the batch of up to B neighbours with the same bottom layer: the held
// batch is solved first when i's bottom differs, and at once when i fills it. A one-layer
// column, or one without a layer below the surface, has no system.
template <int B, class Flush>
void hold_segment(const State& s, int i, int kt, int* batch, int& held, int& kb_held, Flush& flush) {
    const int kb = s.KB(i);
    if (s.ONE_LAYER(i) || kb <= kt) return;
    if (held > 0 && kb != kb_held) flush();
    kb_held = kb;
    batch[held++] = i;
    if (held == B) flush();
}

}  // namespace

template <bool Reuse, bool Store>
void TransportScheme::solve_held(State& s, const int* cols, int held, int kb) {
    switch (held) {
        case 1: solve_columns<Reuse, Store, 1>(s, cols, kb); break;
        case 2: solve_columns<Reuse, Store, 2>(s, cols, kb); break;
        case 3: solve_columns<Reuse, Store, 3>(s, cols, kb); break;
        case 4: solve_columns<Reuse, Store, 4>(s, cols, kb); break;
        case 5: solve_columns<Reuse, Store, 5>(s, cols, kb); break;
        case 6: solve_columns<Reuse, Store, 6>(s, cols, kb); break;
        case 7: solve_columns<Reuse, Store, 7>(s, cols, kb); break;
        case 8: solve_columns<Reuse, Store, 8>(s, cols, kb); break;
        default: break;
    }
}

// The held batch of N segments cols[0..N-1] (bottom kb) for the G constituents whose columns of
// TR_NEW start at x[g] (segment j's at x[g] + off[j]), with the multipliers, eliminated diagonals
// and upper entries the temperature pass kept: the systems of solve_columns<true, false, N>, W
// segments to a vector and the G constituents interleaved, so that the recurrences of
// G * NP / W vectors run side by side; each value's arithmetic as there.
template <int W, int N, int G>
[[gnu::always_inline]] inline void TransportScheme::solve_kept_lanes(const State& s, const int* cols, int kb,
                                                                     const std::ptrdiff_t* off, float* const* x) {
    constexpr int NP = (N + 1) & ~1, P = NP / W;
    static_assert(NP % W == 0);
    using D = simd::Vec<double, W>;
    using F = simd::Vec<float, W>;
    const int kt = s.KT;
    const std::ptrdiff_t n0 = kt - 1, rows = kb - kt + 1;
    const double* __restrict kept = solve_kept_.data() + (cols[0] - 1) * 6 * static_cast<std::ptrdiff_t>(s.KMX);
    double* __restrict rhs = solve_scratch_.data();
    // Row m of the kept block: the multipliers, the eliminated diagonals, the upper entries;
    // row m of the right-hand sides: the G constituents' NP lanes in turn.
    auto mult = [&](std::ptrdiff_t m, int q) Y4_SIMD_LAMBDA { return simd::load<W>(kept + m * 3 * NP + W * q); };
    auto diag = [&](std::ptrdiff_t m, int q) Y4_SIMD_LAMBDA { return simd::load<W>(kept + (m * 3 + 1) * NP + W * q); };
    auto upper = [&](std::ptrdiff_t m, int q) Y4_SIMD_LAMBDA { return simd::load<W>(kept + (m * 3 + 2) * NP + W * q); };
    auto rhs_at = [&](std::ptrdiff_t m, int g, int q) Y4_SIMD_LAMBDA { return rhs + (m * G + g) * NP + W * q; };
    // Row m of the W segments of vector q of constituent g, and the same rounded to floats and
    // stored (widened again for the row above).
    auto load = [&](int g, int q, std::ptrdiff_t m) Y4_SIMD_LAMBDA {
        return simd::widen(simd::lanes<W, float>([&](int l) {
            const int j = W * q + l;
            return j < N ? x[g][off[j] + n0 + m] : 0.0f;
        }));
    };
    auto put = [&](int g, int q, std::ptrdiff_t m, D v) Y4_SIMD_LAMBDA {
        const F f = simd::narrow(v);
#pragma GCC unroll 8
        for (int l = 0; l < W; ++l)
            if (W * q + l < N) x[g][off[W * q + l] + n0 + m] = f[l];
        return simd::widen(f);
    };
    // Four rows m .. m+3 of four segments' columns at once, transposed: rw[k] is row m + k of
    // vector q's segments (with four lanes only).
    using F4 = simd::Vec<float, 4>;
    auto load_block = [&](int g, int q, std::ptrdiff_t m, F4 (&rw)[4]) Y4_SIMD_LAMBDA {
#pragma GCC unroll 4
        for (int l = 0; l < 4; ++l) rw[l] = W * q + l < N ? simd::load<4>(x[g] + off[W * q + l] + n0 + m) : F4{};
        simd::transpose4(rw[0], rw[1], rw[2], rw[3]);
    };
    auto store_block = [&](int g, int q, std::ptrdiff_t m, F4 (&rw)[4]) Y4_SIMD_LAMBDA {
        simd::transpose4(rw[0], rw[1], rw[2], rw[3]);
#pragma GCC unroll 4
        for (int l = 0; l < 4; ++l)
            if (W * q + l < N) simd::store(x[g] + off[W * q + l] + n0 + m, rw[l]);
    };

    // Forward elimination: r = x - multiplier * r of the row above (the first row's x itself).
    D r[G][P] = {};  // set by the first row; cleared so that no path reads an unset lane
    std::ptrdiff_t m = 0;
    auto step = [&](std::ptrdiff_t mr, int g, int q, D xv) Y4_SIMD_LAMBDA {
        r[g][q] = mr == 0 ? xv : xv - mult(mr, q) * r[g][q];
        simd::store(rhs_at(mr, g, q), r[g][q]);
    };
    if constexpr (W == 4) {
        for (; m + 4 <= rows; m += 4) {
            F4 rw[G][P][4];
#pragma GCC unroll 8
            for (int g = 0; g < G; ++g)
#pragma GCC unroll 4
                for (int q = 0; q < P; ++q) load_block(g, q, m, rw[g][q]);
#pragma GCC unroll 4
            for (int k = 0; k < 4; ++k)
#pragma GCC unroll 4
                for (int q = 0; q < P; ++q)
#pragma GCC unroll 8
                    for (int g = 0; g < G; ++g) step(m + k, g, q, simd::widen(rw[g][q][k]));
        }
    }
    for (; m < rows; ++m)
#pragma GCC unroll 4
        for (int q = 0; q < P; ++q)
#pragma GCC unroll 8
            for (int g = 0; g < G; ++g) step(m, g, q, load(g, q, m));

    // Back substitution from the bottom row: x = (r - upper * x of the row below) / diagonal.
    D xp[G][P] = {};  // set by the bottom row
    auto value = [&](std::ptrdiff_t mr, int g, int q) Y4_SIMD_LAMBDA {
        return mr == rows - 1 ? r[g][q] / diag(mr, q)
                              : (simd::load<W>(rhs_at(mr, g, q)) - upper(mr, q) * xp[g][q]) / diag(mr, q);
    };
    m = rows - 1;
    if constexpr (W == 4) {
        for (; m - 3 >= 0; m -= 4) {
            F4 rw[G][P][4];
#pragma GCC unroll 4
            for (int k = 0; k < 4; ++k)
#pragma GCC unroll 4
                for (int q = 0; q < P; ++q)
#pragma GCC unroll 8
                    for (int g = 0; g < G; ++g) {
                        const F4 f = simd::narrow(value(m - k, g, q));
                        xp[g][q] = simd::widen(f);
                        rw[g][q][3 - k] = f;
                    }
#pragma GCC unroll 8
            for (int g = 0; g < G; ++g)
#pragma GCC unroll 4
                for (int q = 0; q < P; ++q) store_block(g, q, m - 3, rw[g][q]);
        }
    }
    for (; m >= 0; --m)
#pragma GCC unroll 4
        for (int q = 0; q < P; ++q)
#pragma GCC unroll 8
            for (int g = 0; g < G; ++g) xp[g][q] = put(g, q, m, value(m, g, q));
}

template <int N, int G>
void TransportScheme::solve_kept_sse2(const State& s, const int* cols, int kb, const std::ptrdiff_t* off,
                                      float* const* x) {
    solve_kept_lanes<2, N, G>(s, cols, kb, off, x);
}
template <int N, int G>
[[gnu::target("avx")]] void TransportScheme::solve_kept_avx(const State& s, const int* cols, int kb,
                                                            const std::ptrdiff_t* off, float* const* x) {
    constexpr int NP = (N + 1) & ~1;
    solve_kept_lanes<NP % 4 == 0 ? 4 : 2, N, G>(s, cols, kb, off, x);
}

template <int N>
void TransportScheme::solve_kept_batch(State& s, const int* cols, int kb, int nq, float* const* x) {
    std::ptrdiff_t off[N];
    for (int j = 0; j < N; ++j) off[j] = (cols[j] - cols[0]) * static_cast<std::ptrdiff_t>(s.C2.extent1());
    const bool avx = simd::path() >= simd::Path::avx;
    auto group = [&]<int G>(int q) {
        if (avx)
            solve_kept_avx<N, G>(s, cols, kb, off, x + q);
        else
            solve_kept_sse2<N, G>(s, cols, kb, off, x + q);
    };
    int q = 0;
    for (; q + SOLVE_GROUP <= nq; q += SOLVE_GROUP) group.template operator()<SOLVE_GROUP>(q);
    switch (nq - q) {
        case 1: group.template operator()<1>(q); break;
        case 2: if constexpr (SOLVE_GROUP > 2) group.template operator()<2>(q); break;
        case 3: if constexpr (SOLVE_GROUP > 3) group.template operator()<3>(q); break;
        default: break;
    }
}

void TransportScheme::solve_kept_held(State& s, const int* cols, int held, int kb, int nq, float* const* x) {
    switch (held) {
        case 1: solve_kept_batch<1>(s, cols, kb, nq, x); break;
        case 2: solve_kept_batch<2>(s, cols, kb, nq, x); break;
        case 3: solve_kept_batch<3>(s, cols, kb, nq, x); break;
        case 4: solve_kept_batch<4>(s, cols, kb, nq, x); break;
        case 5: solve_kept_batch<5>(s, cols, kb, nq, x); break;
        case 6: solve_kept_batch<6>(s, cols, kb, nq, x); break;
        case 7: solve_kept_batch<7>(s, cols, kb, nq, x); break;
        case 8: solve_kept_batch<8>(s, cols, kb, nq, x); break;
        default: break;
    }
}

// The systems of the branch's segments, up to eight at a time among neighbours with the same
// bottom layer.
template <bool Reuse, bool Store>
void TransportScheme::solve_branch(State& s) {
    const int kt = s.KT, iu = s.IU, id = s.ID;
    constexpr int B = 8;
    int batch[B], held = 0, kb_held = 0;
    solve_scratch_.resize(2 * B * static_cast<std::size_t>(std::max(s.KMX, 0)));
    if (Store) solve_kept_.resize(6 * static_cast<std::size_t>(std::max(s.KMX, 0)) * static_cast<std::size_t>(std::max(s.IMX, 0)));
    auto flush = [&] {
        solve_held<Reuse, Store>(s, batch, held, kb_held);
        held = 0;
    };
    for (int i = iu; i <= id; ++i) hold_segment<B>(s, i, kt, batch, held, kb_held, flush);
    flush();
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

// ---- the constituents together --------------------------------------------------------------

void TransportScheme::transport_constituents(State& s) {
    const int nac = s.NAC;
    if (nac <= 0) return;
    auto point = [&](int jac) {
        const int jc = s.CN(jac);
        s.TR_OLD = s.C1.plane(jc);
        s.TR_NEW = s.C2.plane(jc);
        s.TR_SRC = s.CSRCE.plane(jc);
        s.TR_KIN = s.CSRC.plane(jc);
    };
    point(1);
    // Without the kept terms of the temperature pass, one constituent after another.
    if (s.UPWIND(s.JW) || !reuses(s, KEPT_H) || !reuses(s, KEPT_V) || !reuses(s, KEPT_SOLVE)) {
        for (int jac = 1; jac <= nac; ++jac) {
            point(jac);
            HORIZONTAL_MULTIPLIERS(s);
            VERTICAL_MULTIPLIERS(s);
            HORIZONTAL_TRANSPORT(s);
            TRIDIAGONAL_SOLVE(s);
        }
        return;
    }
    const int kt = s.KT, iu = s.IU, id = s.ID;
    const bool ultimate = s.ULTIMATE(s.JW);
    const std::ptrdiff_t kmx = std::max(s.KMX, 0);
    // The fluxes of every constituent but the last, which has ADX and VFLUX themselves (left as
    // a pass of the last constituent alone leaves them): the faces of two neighbouring segments
    // (by the parity of i) and the interfaces of one.
    const std::ptrdiff_t held_fluxes = nac - 1;
    column_fluxes_.resize(static_cast<std::size_t>(3 * held_fluxes * kmx));
    double* const ring = column_fluxes_.data();
    double* const vbuf = ring + 2 * held_fluxes * kmx;
    // Faces no pass writes (those of IU-1 and ID) are read from ADX by every constituent.
    auto adx_of = [&](int c, int i) -> double* {
        if (c == nac - 1 || i < iu || i >= id) return &s.ADX(1, i);
        return ring + ((i & 1) * held_fluxes + c) * kmx;
    };
    vertical_rows(s, kt + 2, s.KMX - 2, ultimate);

    constexpr int B = 8;
    int batch[B], held = 0, kb_held = 0;
    solve_scratch_.resize(static_cast<std::size_t>(SOLVE_GROUP * B * kmx));
    // Each constituent's columns of C2 from the batch's first segment.
    column_new_.resize(static_cast<std::size_t>(nac));
    auto flush = [&] {
        if (held == 0) return;
        for (int c = 0; c < nac; ++c) column_new_[static_cast<std::size_t>(c)] = &s.C2(1, batch[0], s.CN(c + 1));
        solve_kept_held(s, batch, held, kb_held, nac, column_new_.data());
        held = 0;
    };
    column_planes_.resize(static_cast<std::size_t>(nac));
    column_new_values_.resize(static_cast<std::size_t>(nac));
    column_out_.resize(static_cast<std::size_t>(nac));
    for (int c = 0; c < nac; ++c) column_planes_[static_cast<std::size_t>(c)] = s.C1.plane(s.CN(c + 1)).data();
    for (int i = iu; i <= id; ++i) {
        const int kb = s.KB(i);
        if (i <= id - 1) {
            for (int c = 0; c < nac; ++c) column_out_[static_cast<std::size_t>(c)] = adx_of(c, i);
            horizontal_faces<true, false, true>(s, i, face_kind(s, i), nac, column_planes_.data(), column_out_.data());
            // The rows below the column's faces that this segment and the next read.
            for (int c = 0; c < nac - 1; ++c) {
                double* adx = column_out_[static_cast<std::size_t>(c)];
                for (int k = std::max(kt, kb + 1); k <= std::max(kt, s.KB(i + 1)); ++k) adx[k - 1] = s.ADX(k, i);
            }
        }
        for (int c = 0; c < nac; ++c)
            column_out_[static_cast<std::size_t>(c)] = c == nac - 1 ? &VFLUX(1, i) : vbuf + c * kmx;
        vertical_column<true, false, true>(s, i, ultimate, nac, column_planes_.data(), column_out_.data());
        for (int c = 0; c < nac; ++c) {
            const int jc = s.CN(c + 1);
            double* vflux = column_out_[static_cast<std::size_t>(c)];
            // The interfaces the vertical pass leaves (the bottom one, or all of a single layer).
            if (c < nac - 1)
                for (int k = kb - 1 >= kt ? kb : kt; k <= std::max(kb, kt); ++k) vflux[k - 1] = VFLUX(k, i);
            column_new_values_[static_cast<std::size_t>(c)] = {&s.C1(1, i, jc), &s.CSRCE(1, i, jc), &s.CSRC(1, i, jc),
                                                               &s.C2(1, i, jc), adx_of(c, i), adx_of(c, i - 1), vflux};
        }
        horizontal_transport_constituents(s, i, nac, column_new_values_.data());
        // The systems of up to eight neighbours with the same bottom layer, as TRIDIAGONAL_SOLVE
        // takes them, once the new values of the last of them are formed.
        hold_segment<B>(s, i, kt, batch, held, kb_held, flush);
    }
    flush();
    point(nac);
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
void transport_constituents(State& s) { s.transport->transport_constituents(s); }

}  // namespace y4
