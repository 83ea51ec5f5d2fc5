// DENSITY: the one-atmosphere equation of state of water (pure water, dissolved solids,
// salinity, suspended solids). The excess over 999 kg/m^3 is carried as a 4-byte real between
// the terms; each term is evaluated in double and rounded to 4 bytes when it is stored, so only
// the excess, never the 999, is held in 4-byte precision.
#include "model/hydro/density.hpp"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <cmath>

#include "model/simd/path.hpp"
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

namespace {

#define Y4_WIDEST __attribute__((target("avx512f"), always_inline)) inline
Y4_WIDEST __m512d widen(__m256 v) { return _mm512_maskz_cvtps_pd(0xFF, v); }
Y4_WIDEST __m256 narrow(__m512d v) { return _mm512_maskz_cvtpd_ps(0xFF, v); }
Y4_WIDEST __m512d wide_double(float v) { return _mm512_set1_pd(static_cast<double>(v)); }
#undef Y4_WIDEST

// Cells k .. k1 of column_density's four-at-a-time loop eight at a time in a 64-byte register,
// where the processor has them (the same operations, element-wise); returns the first cell left.
// (The conversions carry a full mask: the maskless forms read an undefined register.)
__attribute__((target("avx512f"))) int column_density_widest(const float* t, const float* ds, const float* ss, int k,
                                                            int k1, bool susp, bool tds, float* rho) {
    const __m512d p6 = wide_double(6.536332E-9f), p5 = wide_double(1.120083E-6f), p4 = wide_double(1.001685E-4f),
                  p3 = wide_double(9.095290E-3f), p2 = wide_double(6.793952E-2f), p1 = wide_double(0.842594f),
                  cs = wide_double(6.2E-4f), t0 = wide_double(8.221E-4f), t1 = wide_double(3.87E-6f),
                  t2 = wide_double(4.99E-8f), base = _mm512_set1_pd(999.0);
    const __m256 zero = _mm256_setzero_ps();
    for (; k + 7 <= k1; k += 8) {
        const __m512d x = widen(_mm256_loadu_ps(t + k - 1));
        __m512d r = _mm512_sub_pd(_mm512_mul_pd(p6, x), p5);
        r = _mm512_add_pd(_mm512_mul_pd(r, x), p4);
        r = _mm512_sub_pd(_mm512_mul_pd(r, x), p3);
        r = _mm512_add_pd(_mm512_mul_pd(r, x), p2);
        r = _mm512_add_pd(_mm512_mul_pd(r, x), p1);
        r = widen(narrow(r));
        if (susp) {
            const __m512d ssv = widen(_mm256_max_ps(zero, _mm256_loadu_ps(ss + k - 1)));
            r = widen(narrow(_mm512_add_pd(r, _mm512_mul_pd(cs, ssv))));
        }
        if (tds) {
            const __m512d dsv = widen(_mm256_max_ps(zero, _mm256_loadu_ps(ds + k - 1)));
            const __m512d c =
                _mm512_add_pd(_mm512_sub_pd(t0, _mm512_mul_pd(t1, x)), _mm512_mul_pd(_mm512_mul_pd(t2, x), x));
            r = widen(narrow(_mm512_add_pd(r, _mm512_mul_pd(c, dsv))));
        }
        _mm256_storeu_ps(rho + k - 1, narrow(_mm512_add_pd(r, base)));
    }
    return k;
}

}  // namespace

void column_density(const State& s, const float* t, const float* ds, const float* ss, int k0, int k1, float* rho) {
    const int jw = s.JW;
    const bool susp = s.SUSP_SOLIDS, tds = s.TDS_DENSITY(jw);
    int k = k0;
    // Four cells at a time, each in two halves of two doubles, with DENSITY's operations in its
    // order; the salinity term (a 1.5 power) stays cell by cell.
    if (!s.SALT_DENSITY(jw)) {
        const bool widest = (simd::path() >= simd::Path::avx512);
        if (widest) k = column_density_widest(t, ds, ss, k, k1, susp, tds, rho);
        auto d = [](float v) { return _mm_set1_pd(static_cast<double>(v)); };
        const __m128d p6 = d(6.536332E-9f), p5 = d(1.120083E-6f), p4 = d(1.001685E-4f), p3 = d(9.095290E-3f),
                      p2 = d(6.793952E-2f), p1 = d(0.842594f), cs = d(6.2E-4f), t0 = d(8.221E-4f),
                      t1 = d(3.87E-6f), t2 = d(4.99E-8f), base = _mm_set1_pd(999.0);
        const __m128 zero = _mm_setzero_ps();
        auto half = [&](__m128d x, __m128d dsv, __m128d ssv) {
            __m128d r = _mm_sub_pd(_mm_mul_pd(p6, x), p5);
            r = _mm_add_pd(_mm_mul_pd(r, x), p4);
            r = _mm_sub_pd(_mm_mul_pd(r, x), p3);
            r = _mm_add_pd(_mm_mul_pd(r, x), p2);
            r = _mm_add_pd(_mm_mul_pd(r, x), p1);
            r = _mm_cvtps_pd(_mm_cvtpd_ps(r));
            if (susp) r = _mm_cvtps_pd(_mm_cvtpd_ps(_mm_add_pd(r, _mm_mul_pd(cs, ssv))));
            if (tds) {
                const __m128d c = _mm_add_pd(_mm_sub_pd(t0, _mm_mul_pd(t1, x)), _mm_mul_pd(_mm_mul_pd(t2, x), x));
                r = _mm_cvtps_pd(_mm_cvtpd_ps(_mm_add_pd(r, _mm_mul_pd(c, dsv))));
            }
            return _mm_cvtpd_ps(_mm_add_pd(r, base));
        };
        for (; k + 3 <= k1; k += 4) {
            const __m128 tv = _mm_loadu_ps(t + k - 1);
            // max(0, x) keeps x when x is NaN or a zero of either sign, as std::max(x, 0) does.
            const __m128 dsv = tds ? _mm_max_ps(zero, _mm_loadu_ps(ds + k - 1)) : zero;
            const __m128 ssv = susp ? _mm_max_ps(zero, _mm_loadu_ps(ss + k - 1)) : zero;
            const __m128 lo = half(_mm_cvtps_pd(tv), _mm_cvtps_pd(dsv), _mm_cvtps_pd(ssv));
            const __m128 hi = half(_mm_cvtps_pd(_mm_movehl_ps(tv, tv)), _mm_cvtps_pd(_mm_movehl_ps(dsv, dsv)),
                                   _mm_cvtps_pd(_mm_movehl_ps(ssv, ssv)));
            _mm_storeu_ps(rho + k - 1, _mm_movelh_ps(lo, hi));
        }
    }
    for (; k <= k1; ++k)
        rho[k - 1] = DENSITY(s, t[k - 1], ds ? std::max(ds[k - 1], 0.0f) : 0.0f, ss ? std::max(ss[k - 1], 0.0f) : 0.0f);
}

}  // namespace y4
