// DENSITY: the one-atmosphere equation of state of water (pure water, dissolved solids,
// salinity, suspended solids). The excess over 999 kg/m^3 is carried as a 4-byte real between
// the terms; each term is evaluated in double and rounded to 4 bytes when it is stored, so only
// the excess, never the 999, is held in 4-byte precision.
#include "model/hydro/density.hpp"

#include <algorithm>
#include <cmath>

#include "model/simd/path.hpp"
#include "model/simd/vec.hpp"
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

// Cells k .. k1 of `column_density`, W at a time (the path's doubles to a register; then half as
// many, and so on down to two), with DENSITY's operations in its order, element-wise; the
// salinity term (a 1.5 power) is not here. Returns the first cell left.
template <int W>
Y4_SIMD_INLINE int density_cells(const float* t, const float* ds, const float* ss, int k, int k1, bool susp, bool tds,
                                 float* rho) {
    using D = simd::Vec<double, W>;
    using F = simd::Vec<float, W>;
    auto d = [](float v) Y4_SIMD_LAMBDA { return simd::splat<W>(static_cast<double>(v)); };
    const D p6 = d(6.536332E-9f), p5 = d(1.120083E-6f), p4 = d(1.001685E-4f), p3 = d(9.095290E-3f),
            p2 = d(6.793952E-2f), p1 = d(0.842594f), cs = d(6.2E-4f), t0 = d(8.221E-4f), t1 = d(3.87E-6f),
            t2 = d(4.99E-8f);
    const F zero{};
    for (; k + W - 1 <= k1; k += W) {
        const D x = simd::load_widened<W>(t + k - 1);
        D r = p6 * x - p5;
        r = r * x + p4;
        r = r * x - p3;
        r = r * x + p2;
        r = r * x + p1;
        r = simd::to_float_precision(r);
        // max_of(0, x) keeps x when x is NaN or a zero of either sign, as std::max(x, 0) does.
        if (susp) r = simd::to_float_precision(r + cs * simd::widen(simd::max_of(zero, simd::load<W>(ss + k - 1))));
        if (tds) {
            const D c = t0 - t1 * x + t2 * x * x;
            r = simd::to_float_precision(r + c * simd::widen(simd::max_of(zero, simd::load<W>(ds + k - 1))));
        }
        simd::store_narrowed(rho + k - 1, r + 999.0);
    }
    if constexpr (W > 2) k = density_cells<W / 2>(t, ds, ss, k, k1, susp, tds, rho);
    return k;
}

int density_cells_sse2(const float* t, const float* ds, const float* ss, int k, int k1, bool susp, bool tds,
                       float* rho) {
    return density_cells<2>(t, ds, ss, k, k1, susp, tds, rho);
}
Y4_SIMD_AVX int density_cells_avx(const float* t, const float* ds, const float* ss, int k, int k1, bool susp, bool tds,
                                  float* rho) {
    return density_cells<4>(t, ds, ss, k, k1, susp, tds, rho);
}
Y4_SIMD_AVX512 int density_cells_avx512(const float* t, const float* ds, const float* ss, int k, int k1, bool susp,
                                        bool tds, float* rho) {
    return density_cells<8>(t, ds, ss, k, k1, susp, tds, rho);
}

}  // namespace

void column_density(const State& s, const float* t, const float* ds, const float* ss, int k0, int k1, float* rho) {
    const int jw = s.JW;
    const bool susp = s.SUSP_SOLIDS, tds = s.TDS_DENSITY(jw);
    int k = k0;
    if (!s.SALT_DENSITY(jw)) {
        switch (simd::path()) {
        case simd::Path::avx512: k = density_cells_avx512(t, ds, ss, k, k1, susp, tds, rho); break;
        case simd::Path::avx: k = density_cells_avx(t, ds, ss, k, k1, susp, tds, rho); break;
        case simd::Path::sse2: k = density_cells_sse2(t, ds, ss, k, k1, susp, tds, rho); break;
        }
    }
    for (; k <= k1; ++k)
        rho[k - 1] = DENSITY(s, t[k - 1], ds ? std::max(ds[k - 1], 0.0f) : 0.0f, ss ? std::max(ss[k - 1], 0.0f) : 0.0f);
}

}  // namespace y4
