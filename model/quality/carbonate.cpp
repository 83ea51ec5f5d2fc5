// Inorganic carbon: TIC_SOURCES, the source/sink rate of total inorganic carbon in every active
// cell of a branch with the carbon dioxide exchange at ice-free surfaces; and
// CARBONATE_EQUILIBRIUM, pH and the carbonate species of every active cell from inorganic carbon,
// alkalinity, temperature and dissolved solids or salinity (derived planes 20 to 23).
#include <algorithm>
#include <cmath>

#include "model/state/state.hpp"
#include "model/quality/carbonate.hpp"
#include "model/quality/flux_planes.hpp"
#include "model/quality/kinetic_source_support.hpp"
#include "model/quality/kinetic_sources.hpp"
#include "model/quality/kinetics.hpp"
#include "model/simd/vec.hpp"

namespace y4 {

namespace {

using namespace flux;

constexpr int PH = 20, CO2 = 21, HCO3 = 22, CO3 = 23;  // derived planes

// The proof of balance_signs. For x in [LOWEST_X, HIGHEST_X] (h in [1e-15, 1e-3]) and constants
// in the ranges of balance_signs_lanes, every operation of charge_balance in float stays in the
// normal range, so its result differs from the exact value of the same expression by at most 13
// units of 2^-24 times the sum of its terms' magnitudes: where the exact positive terms P (the
// carbonate term with TIC >= 0, the water term, a negative alkalinity) and negative ones N (the
// activity term, a positive alkalinity) have P (1 - TOLERANCE) > N (1 + TOLERANCE), 64 such
// units, the float balance is positive, and likewise not positive the other way round. pow10 of
// a float of the box is within POW10_ERROR of 10^x (the tests check every one against half of
// it). P falls as h grows and N rises, so a margin proven at one h holds on its whole side.
constexpr float LOWEST_X = SIGNS_LOWEST_X, HIGHEST_X = SIGNS_HIGHEST_X;
constexpr double TOLERANCE = 0x1p-18;
// The relative distance from the root in h at which each side is proven, and the room left for
// the rounding of the bounds in log10.
constexpr double MARGIN = 1.0e-3, ROOM = 1.0e-9;

// The search of carbonate_log_h over any pow10 of the same bits.
template <class Pow10>
float log_h_search(const CarbonateConstants& c, float tic, float alk, float previous_ph, Pow10&& p10) {
    const float ticm = tic / 12000.0f, alkm = alk / 50000.0f;
    // Steps of 1, 0.1 and 0.01 upward in log10 of the hydrogen-ion activity, each pass stopping
    // at the first point where the charge balance is no longer positive and stepping back.
    float x = previous_ph > 0.0f ? -previous_ph - 2.1f : -14.0f;
    for (const float step : {1.0f, 0.1f, 0.01f}) {
        for (int n = 1; n <= 12; ++n) {
            x += step;
            if (c.charge_balance(p10(x), ticm, alkm) <= 0.0f) break;
        }
        x -= step;
    }
    return x;
}


// The balance at h, in double, as its positive and its negative terms, each times h, g1 and the
// denominator of the bicarbonate term (all positive, and no division): polynomials in h, with
// their derivatives in h. The alkalinity is a positive term where it is negative.
template <class V>
struct BalanceParts {
    V positive, negative, d_positive, d_negative;
};
// The products of the constants that do not depend on h are formed once: their rounding (a few
// units of 2^-53) is far inside the proof's tolerance.
template <class V>
struct Balance {
    Balance() = default;
    Y4_SIMD_INLINE Balance(V t, V a_pos, V a_neg, V k1, V k2, V kw, V g1)
        : k1(k1), k1k2(k1 * k2), two_k2(2.0 * k2), carbon(g1 * t * k1), water(g1 * kw), base(g1 * a_neg),
          acid(a_pos * g1) {}
    V k1, k1k2, two_k2, carbon, water, base, acid;
    Y4_SIMD_INLINE BalanceParts<V> at(V h) const {
        const V hh = h * h, d = hh + k1 * h + k1k2, dd = 2.0 * h + k1, n = h + acid, hd = h * d, e = d + h * dd;
        return {carbon * (hh + two_k2 * h) + water * d + base * hd, hd * n,
                carbon * (2.0 * h + two_k2) + water * dd + base * e, e * n + hd};
    }
};

// 2^y for y in [-60, 60], to about 1e-5: the root's first guess only.
template <class V>
Y4_SIMD_INLINE V rough_exp2(V y) {
    using M = simd::MaskOf<V>;
    const double magic = 0x1.8p52;
    const V shifted = y + magic, n = shifted - magic, f = y - n;
    const M scale = ((reinterpret_cast<M>(shifted) - reinterpret_cast<M>(simd::splat<simd::width<V>>(magic))) + 1023) << 52;
    const V p = 1.0 + f * (0.6931471805599453 + f * (0.2402265069591007 + f * (0.05550410866482158 + f * 0.009618129107628477)));
    return p * reinterpret_cast<V>(scale);
}

// log10 of a positive normal h, within 1e-11: h = m 2^e with m in [sqrt(1/2), sqrt(2)), and
// ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| < 0.1716, by its series to s^11 (the tail is
// below s^13 / 13 / (1 - s^2) < 1e-11).
template <class V>
Y4_SIMD_INLINE V log10_of(V h) {
    using M = simd::MaskOf<V>;
    const M bits = reinterpret_cast<M>(h);
    M e = ((bits >> 52) & 0x7ff) - 1023;
    V m = reinterpret_cast<V>((bits & 0xfffffffffffffLL) | 0x3ff0000000000000LL);
    const M big = m > 1.4142135623730951;
    m = simd::select(big, 0.5 * m, m);
    e -= big;
    const double magic = 0x1.8p52;
    const V ed = reinterpret_cast<V>(e + reinterpret_cast<M>(simd::splat<simd::width<V>>(magic))) - magic;
    const V sv = (m - 1.0) / (m + 1.0), s2 = sv * sv;
    const V atanh = sv * (1.0 + s2 * (1.0 / 3.0 + s2 * (1.0 / 5.0 + s2 * (1.0 / 7.0 + s2 * (1.0 / 9.0 + s2 * (1.0 / 11.0))))));
    return ed * 0.30102999566398120 + atanh * (2.0 / 2.302585092994046);
}

// The constants of the four cells from c, read as rows and turned into lanes.
struct ConstantLanes {
    simd::Vec<float, 4> G1, KW, K1, K2;
};
Y4_SIMD_INLINE ConstantLanes constant_lanes(const CarbonateConstants* c) {
    const float* row = reinterpret_cast<const float*>(c);
    ConstantLanes q{simd::load<4>(row), simd::load<4>(row + 4), simd::load<4>(row + 8), simd::load<4>(row + 12)};
    simd::transpose4(q.G1, q.KW, q.K1, q.K2);
    return q;
}

// balance_signs over n cells, W at a time (a last partial group repeats its last cell), each
// stage over every group before the next, so that the groups' chains overlap. Three steps of
// Newton's method from the last pH settle the root well within MARGIN; where they do not, the
// proof fails and the side is left unknown.
constexpr int GROUPS = 16;  // groups of cells taken together
template <int W>
Y4_SIMD_INLINE void balance_signs_lanes(const CarbonateConstants* c, const float* ticm, const float* alkm,
                                        const float* previous_ph, BalanceSigns* known, int n) {
    using V = simd::Vec<double, W>;
    using M = simd::Mask<double, W>;
    for (int g0 = 0; g0 < n; g0 += GROUPS * W) {
        const int groups = std::min(GROUPS, (n - g0 + W - 1) / W);
        Balance<V> f[GROUPS];
        V h[GROUPS];
        M ok[GROUPS];
        for (int g = 0; g < groups; ++g) {
            const int j0 = g0 + g * W, last = std::min(W, n - j0) - 1;
            V k1, k2, kw, g1, t, a, ph;
            if constexpr (W == 4) {
                if (last == W - 1) {
                    const ConstantLanes q = constant_lanes(c + j0);
                    g1 = simd::widen(q.G1), kw = simd::widen(q.KW), k1 = simd::widen(q.K1), k2 = simd::widen(q.K2);
                    t = simd::load_widened<4>(ticm + j0), a = simd::load_widened<4>(alkm + j0);
                    ph = simd::load_widened<4>(previous_ph + j0);
                }
            }
            if (W != 4 || last != W - 1) {
                auto at = [&](auto get) Y4_SIMD_LAMBDA { return simd::lanes<W, double>([&](int l) { return get(j0 + std::min(l, last)); }); };
                k1 = at([&](int j) { return c[j].K1; }), k2 = at([&](int j) { return c[j].K2; });
                kw = at([&](int j) { return c[j].KW; }), g1 = at([&](int j) { return c[j].G1; });
                t = at([&](int j) { return ticm[j]; }), a = at([&](int j) { return alkm[j]; });
                ph = at([&](int j) { return previous_ph[j]; });
            }
            // The ranges of the proof (the comparisons false for NaN).
            ok[g] = (k1 >= 1e-9) & (k1 <= 1e-4) & (k2 >= 1e-13) & (k2 <= 1e-8) & (kw >= 1e-17) & (kw <= 1e-11) &
                    (g1 >= 0.1) & (g1 <= 1.5) & ((t == 0.0) | ((t >= 1e-12) & (t <= 1.0))) & (a >= -1e3) & (a <= 1e3);
            const V zero = simd::splat<W>(0.0);
            f[g] = Balance<V>(t, simd::max_of(a, zero), simd::max_of(-a, zero), k1, k2, kw, g1);
            // The first guess: the activity of the last pH, where there is one.
            h[g] = simd::select((ph > 3.0) & (ph < 15.0), rough_exp2(-3.321928094887362 * ph), simd::splat<W>(1.0e-8));
        }
        // Newton's method in ln h on (P - N) / (P + N), P and N the positive and negative terms:
        // nearly linear in ln h about the root. Steps of at most 1 in ln h; h times about e^step.
        for (int iteration = 0; iteration < 3; ++iteration)
            for (int g = 0; g < groups; ++g) {
                const BalanceParts<V> p = f[g].at(h[g]);
                V step = -(p.positive - p.negative) * (p.positive + p.negative) /
                         (2.0 * h[g] * (p.d_positive * p.negative - p.positive * p.d_negative));
                step = simd::min_of(simd::max_of(step, simd::splat<W>(-1.0)), simd::splat<W>(1.0));
                h[g] = h[g] * (1.0 + step * (1.0 + 0.5 * step));
            }
        for (int g = 0; g < groups; ++g) {
            const int j0 = g0 + g * W, last = std::min(W, n - j0) - 1;
            const M in = ok[g] & (h[g] >= 1.0e-16) & (h[g] <= 1.0e-2);
            const V r = simd::select(in, h[g], simd::splat<W>(1.0e-8));
            const BalanceParts<V> below = f[g].at(r * ((1.0 - MARGIN) * (1.0 + 2.0 * POW10_ERROR)));
            const BalanceParts<V> above = f[g].at(r * ((1.0 + MARGIN) * (1.0 - 2.0 * POW10_ERROR)));
            const M positive = in & (below.positive * (1.0 - TOLERANCE) > below.negative * (1.0 + TOLERANCE));
            const M negative = in & (above.positive * (1.0 + TOLERANCE) < above.negative * (1.0 - TOLERANCE));
            // 10^positive < h (1 - MARGIN) and 10^negative > h (1 + MARGIN), whatever the rounding.
            const V lh = log10_of(r), ln10 = simd::splat<W>(2.302585092994046);
            const V up = simd::min_of(lh - MARGIN * (1.0 + MARGIN) / ln10 - ROOM, simd::splat<W>(double{HIGHEST_X}));
            const V down = simd::max_of(lh + MARGIN / ln10 + ROOM, simd::splat<W>(double{LOWEST_X}));
            const V pos = simd::select(positive, up, simd::splat<W>(LOWEST_X - 1.0));
            const V neg = simd::select(negative, down, simd::splat<W>(HIGHEST_X + 1.0));
            // As floats: the largest not above the positive side's bound, the least not below the
            // negative side's (both negative: one unit more in the bits is one float further from 0).
            using F = simd::Vec<float, W>;
            using I = simd::Mask<float, W>;
            const F pf = simd::narrow(pos), qf = simd::narrow(neg);
            const I pb = reinterpret_cast<I>(pf) - __builtin_convertvector(simd::widen(pf) > pos, I);
            const I qb = reinterpret_cast<I>(qf) + __builtin_convertvector(simd::widen(qf) < neg, I);
            const F p = reinterpret_cast<F>(pb), q = reinterpret_cast<F>(qb);
            for (int l = 0; l <= last; ++l) known[j0 + l] = {p[l], q[l]};
        }
    }
}

// The searches of carbonate_log_h for n cells side by side, W at a time (a last partial group
// repeats its last cell): every lane's points are its own float running sum, and a point whose
// sign is not known is evaluated as the search evaluates it.
template <int W>
Y4_SIMD_INLINE void log_h_lanes(const CarbonateConstants* c, const float* ticm, const float* alkm,
                                const float* previous_ph, const BalanceSigns* known, float* xs, int n,
                                Pow10Memo& p10) {
    using V = simd::Vec<float, W>;
    using M = simd::Mask<float, W>;
    for (int j0 = 0; j0 < n; j0 += W) {
        const int last = std::min(W, n - j0) - 1;
        auto cell = [&](int l) { return j0 + std::min(l, last); };
        const bool full = last == W - 1;
        V ph, negative, positive;
        if (full) {
            // The signs' pairs of a full group read whole and parted.
            using F = simd::Vec<float, 4>;
            const float* pairs = reinterpret_cast<const float*>(known + j0);
            if constexpr (W == 8) {
                const F a = simd::load<4>(pairs), b = simd::load<4>(pairs + 4), c2 = simd::load<4>(pairs + 8),
                        d = simd::load<4>(pairs + 12);
                const V ab = __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7);
                const V cd = __builtin_shufflevector(c2, d, 0, 1, 2, 3, 4, 5, 6, 7);
                positive = __builtin_shufflevector(ab, cd, 0, 2, 4, 6, 8, 10, 12, 14);
                negative = __builtin_shufflevector(ab, cd, 1, 3, 5, 7, 9, 11, 13, 15);
            } else {
                const F a = simd::load<4>(pairs), b = simd::load<4>(pairs + 4);
                positive = __builtin_shufflevector(a, b, 0, 2, 4, 6);
                negative = __builtin_shufflevector(a, b, 1, 3, 5, 7);
            }
            ph = simd::load<W>(previous_ph + j0);
        } else {
            ph = simd::lanes<W, float>([&](int l) { return previous_ph[cell(l)]; });
            negative = simd::lanes<W, float>([&](int l) { return known[cell(l)].negative; });
            positive = simd::lanes<W, float>([&](int l) { return known[cell(l)].positive; });
        }
        V x = simd::select(ph > 0.0f, -ph - 2.1f, simd::splat<W>(-14.0f));
        // Every point lies above the start.
        positive = simd::select(x >= LOWEST_X, positive, simd::splat<W>(-HUGE_VALF));
        for (const float step : {1.0f, 0.1f, 0.01f}) {
            M active = simd::splat<W>(std::int32_t{-1});
            for (int m = 1; m <= 12; ++m) {
                x = simd::select(active, x + step, x);
                M stop = (x >= negative) & (x <= HIGHEST_X);
                const M unknown = active & ~stop & ~(x <= positive);
                if (simd::any_of(unknown))
                    for (int l = 0; l < W; ++l)
                        if (unknown[l]) {
                            const int j = cell(l);
                            if (c[j].charge_balance(p10(x[l]), ticm[j], alkm[j]) <= 0.0f) stop[l] = -1;
                        }
                active &= ~stop;
                if (!simd::any_of(active)) break;
            }
            x = x - step;
        }
        if (full)
            simd::store(xs + j0, x);
        else
            for (int l = 0; l <= last; ++l) xs[j0 + l] = x[l];
    }
}

// The carbonate species of n cells from their constants, TIC (g/m3) and hydrogen-ion activity,
// W at a time (a last partial group repeats its last cell).
template <int W>
Y4_SIMD_INLINE void species_lanes(const CarbonateConstants* c, const float* tic, const float* h, float* co2,
                                  float* hco3, float* co3, int n) {
    using V = simd::Vec<float, W>;
    for (int j0 = 0; j0 < n; j0 += W) {
        const int last = std::min(W, n - j0) - 1;
        V k1, k2, t, a;
        const bool full = last == W - 1;
        if (full) {
            const ConstantLanes q = constant_lanes(c + j0);
            if constexpr (W == 8) {
                const ConstantLanes r = constant_lanes(c + j0 + 4);
                k1 = __builtin_shufflevector(q.K1, r.K1, 0, 1, 2, 3, 4, 5, 6, 7);
                k2 = __builtin_shufflevector(q.K2, r.K2, 0, 1, 2, 3, 4, 5, 6, 7);
            } else {
                k1 = q.K1, k2 = q.K2;
            }
            t = simd::load<W>(tic + j0), a = simd::load<W>(h + j0);
        } else {
            auto at = [&](auto get) Y4_SIMD_LAMBDA { return simd::lanes<W, float>([&](int l) { return get(j0 + std::min(l, last)); }); };
            k1 = at([&](int j) { return c[j].K1; }), k2 = at([&](int j) { return c[j].K2; });
            t = at([&](int j) { return tic[j]; }), a = at([&](int j) { return h[j]; });
        }
        const V c2 = t / (1.0f + k1 / a + k1 * k2 / (a * a));
        const V c3 = t / (1.0f + a / k1 + k2 / a);
        const V c4 = t / (1.0f + a / k2 + a * a / (k1 * k2));
        if (full) {
            simd::store(co2 + j0, c2), simd::store(hco3 + j0, c3), simd::store(co3 + j0, c4);
        } else {
            for (int l = 0; l <= last; ++l) co2[j0 + l] = c2[l], hco3[j0 + l] = c3[l], co3[j0 + l] = c4[l];
        }
    }
}

}  // namespace

// balance_signs, carbonate_log_h and carbonate_species run their cells eight floats (four
// doubles) side by side on the AVX path (kinetic_sources::at_widest), else four (two).
void balance_signs(const CarbonateConstants* c, const float* tic_molar, const float* alk_molar,
                   const float* previous_ph, BalanceSigns* known, int n) {
    kinetic_sources::at_widest([&](auto width) Y4_SIMD_LAMBDA {
        balance_signs_lanes<decltype(width)::value / 2>(c, tic_molar, alk_molar, previous_ph, known, n);
    });
}

StrengthTerms strength_terms(float S) {
    const float r = std::sqrt(S), S2 = S * S;
    StrengthTerms g;
    g.G1 = pow10(0.004745694f - 0.5085f * r / (1.0f + 1.3124f * r) + 0.04160762f * S - 0.009284843f * S2);
    g.G2 = pow10(0.01205665f - 2.034f * r / (1.0f + 1.4765f * r) + 0.09715745f * S - 0.02067746f * S2);
    g.G0 = pow10(0.0755f * S);
    return g;
}

TemperatureTerms temperature_terms_kelvin(float tk) {
    TemperatureTerms k;
    k.KW = pow10(102.24447f * std::log10(tk) + 13323.0f / tk - 283.971f - 0.05069842f * tk - 1119669.0f / (tk * tk));
    k.K1 = pow10(14.8435f - 3404.71f / tk - 0.032786f * tk);
    k.K2 = pow10(6.498f - 2902.39f / tk - 0.02379f * tk);
    return k;
}

CarbonateConstants::CarbonateConstants(const StrengthTerms& g, const TemperatureTerms& k)
    : G1(g.G1), KW(k.KW / g.G1), K1(k.K1 * g.G0 / g.G1), K2(k.K2 * g.G1 / g.G2) {}

float CarbonateConstants::charge_balance(float h, float tic_molar, float alk_molar) const {
    return tic_molar * K1 * h / (h * h + K1 * h + K1 * K2) * (1.0f + 2.0f * K2 / h) + KW / h - alk_molar -
           h / G1;
}

float ionic_strength(const State& s, int jw, float c1) {
    // Water that carries neither dissolved solids nor salinity is taken to hold nothing dissolved.
    float S = 0.0f;
    if (s.TDS_DENSITY(jw)) S = 2.5e-5f * c1;
    if (s.SALT_DENSITY(jw)) S = 0.00147f + 0.019885f * c1 + 3.8e-5f * (c1 * c1);
    return S;
}

float carbonate_log_h(const CarbonateConstants& c, float tic, float alk, float previous_ph) {
    return log_h_search(c, tic, alk, previous_ph, pow10);
}

float carbonate_log_h(const CarbonateConstants& c, float tic, float alk, float previous_ph, Pow10Memo& p10) {
    return log_h_search(c, tic, alk, previous_ph, p10);
}

void carbonate_log_h(const CarbonateConstants* c, const float* tic_molar, const float* alk_molar,
                     const float* previous_ph, const BalanceSigns* known, float* log_h, int n, Pow10Memo& p10) {
    kinetic_sources::at_widest([&](auto width) Y4_SIMD_LAMBDA {
        log_h_lanes<decltype(width)::value>(c, tic_molar, alk_molar, previous_ph, known, log_h, n, p10);
    });
}

void carbonate_species(const CarbonateConstants* c, const float* tic, const float* h, float* co2, float* hco3,
                       float* co3, int n) {
    kinetic_sources::at_widest([&](auto width) Y4_SIMD_LAMBDA {
        species_lanes<decltype(width)::value>(c, tic, h, co2, hco3, co3, n);
    });
}

void TIC_SOURCES(State& s) {
    const int jw = s.JW, kt = s.KT;
    auto& F = s.KIN_FLUX;
    auto& cbod_c = s.kinetics->CBOD_C;
    kinetic_sources::zero_sum_planes(s, {TIC_ALGAL_UPTAKE, TIC_EPIPHYTON_UPTAKE});

    const float co2r = s.CO2R(jw), orgc = s.ORGC(jw);

    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        // One layer or four, the sums over the groups kept in registers in the order the planes
        // would receive them.
        kinetic_sources::down_column(kt, s.KB(i), [&](int k, auto zero) {
            using T = decltype(zero);
            using kinetic_sources::at, kinetic_sources::put;
            auto f = [&](int plane) { return at<T>(&F(k, i, plane)); };
            T cbod = zero, algal = zero, epiphyton = zero;
            for (int jbod = 1; jbod <= s.NBOD; ++jbod)
                cbod += s.BODC(jbod) * at<T>(&s.CBOD_DECAY(k, i, jbod)) * at<T>(&s.BOD(k, i, jbod));
            for (int ja = 1; ja <= s.NAL; ++ja)
                algal += (at<T>(&s.ARR(k, i, ja)) - at<T>(&s.AGR(k, i, ja))) * s.ALGC(ja) * at<T>(&s.ALG(k, i, ja));
            for (int je = 1; je <= s.NEP; ++je)
                epiphyton += (at<T>(&s.ERR(k, i, je)) - at<T>(&s.EGR(k, i, je))) * s.EC(je) * at<T>(&s.EPC(k, i, je));
            put(&cbod_c(k, i), cbod);
            put(&F(k, i, TIC_ALGAL_UPTAKE), algal);
            put(&F(k, i, TIC_EPIPHYTON_UPTAKE), epiphyton);
            put(&s.TICSRC(k, i), co2r * f(SOD_DECAY) * at<T>(&s.DO_PRESENT(k, i)) + algal + epiphyton +
                                     (f(LPOM_DECAY) + f(RPOM_DECAY) + f(LDOM_DECAY) + f(RDOM_DECAY) +
                                      f(SEDIMENT_DECAY)) *
                                         orgc +
                                     cbod);
        });

        if (!s.ICE(i)) {
            // The transfer velocity of this step: the same value DO_SOURCES stored when dissolved
            // oxygen is simulated, and a current one when it is not.
            GAS_TRANSFER(s);
            // Carbon dioxide saturation against the carbon dioxide of the last equilibrium.
            const float saturation = 0.286f * std::exp(-0.0314f * s.T1(kt, i) * s.PALT);
            s.TICSRC(kt, i) += kinetic_sources::through_surface(
                s, i, (saturation - s.CDER(kt, i, CO2)) * 0.923f * s.REAER_RATE(i));
        }
    }
}

void CarbonateColumn::resize(std::size_t n) {
    if (known.size() >= n) return;
    constants.resize(n);
    tic_molar.resize(n);
    alk_molar.resize(n);
    log_h.resize(n);
    h.resize(n);
    known.resize(n);
}

void CARBONATE_EQUILIBRIUM(State& s) {
    const int jw = s.JW, kt = s.KT;
    // The library's results for the arguments met so far, each computed once: the absolute
    // temperature (as a float, coarser than the temperature) and the ionic strength often repeat
    // down a column and from step to step, the search's points from cell to cell.
    CarbonateMemos& memo = *s.kinetics->carbonate_memos;
    Pow10Memo& p10 = memo.p10;
    auto& by_kelvin = memo.by_kelvin;
    auto& by_strength = memo.by_strength;
    CarbonateColumn& col = memo.column;
    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I, n = s.KB(i) - kt + 1;
        if (n <= 0) continue;
        col.resize(static_cast<std::size_t>(n));
        // The column's last pH, TIC and species are read and written in place (k runs along a
        // column's cells); the pH only once every search has read it.
        float* const previous_ph = &s.CDER(kt, i, PH);
        for (int m = 0; m < n; ++m) {
            const int k = kt + m;
            const float S = ionic_strength(s, jw, s.CONC_KIN(k, i, 1)), t = s.T2(k, i);
            col.constants[m] = CarbonateConstants(by_strength(S), by_kelvin(kelvin(t)));
            col.tic_molar[m] = s.TIC(k, i) / 12000.0f;
            col.alk_molar[m] = s.ALK(k, i) / 50000.0f;
        }
        balance_signs(col.constants.data(), col.tic_molar.data(), col.alk_molar.data(), previous_ph, col.known.data(),
                      n);
        carbonate_log_h(col.constants.data(), col.tic_molar.data(), col.alk_molar.data(), previous_ph,
                        col.known.data(), col.log_h.data(), n, p10);
        for (int m = 0; m < n; ++m) {
            col.h[m] = p10(col.log_h[m]);
            previous_ph[m] = -col.log_h[m];
        }
        carbonate_species(col.constants.data(), &s.TIC(kt, i), col.h.data(), &s.CDER(kt, i, CO2),
                          &s.CDER(kt, i, HCO3), &s.CDER(kt, i, CO3), n);
    }
}

}  // namespace y4
