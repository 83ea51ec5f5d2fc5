// What the kinetic source entries share: the clearing of the flux planes that are sums over
// groups, the surface exchange factor, settling between the layers of a column, and the loop
// that runs a source's cells eight layers at a time (on the AVX path), four at a time and one by
// one (model/simd), each lane with the operations of the one-layer form in the same order.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <type_traits>

#include "model/simd/lanes.hpp"
#include "model/simd/path.hpp"
#include "model/state/state.hpp"
#include "model/quality/flux_planes.hpp"
#include "model/quality/kinetics.hpp"

namespace y4::kinetic_sources {

// Sets KIN_FLUX planes `planes` to 0 in the layers 1..KMX of the segments IU..ID that lie outside
// the active cells KT..KB(I): planes that sum the contributions of groups hold 0 there after each
// call, and a source writes every active cell of them itself (its sums start from 0). Only the
// layers that may hold another value are written: those outside KT..KB(I) among the cells the
// call before wrote (Kinetics::sum_plane_layers).
inline void zero_sum_planes(State& s, std::initializer_list<int> planes) {
    const int kt = s.KT;
    for (int n : planes)
        for (int i = s.IU; i <= s.ID; ++i) {
            Kinetics::Layers& held = s.kinetics->sum_plane_layers(n, i);
            const int kb = s.KB(i);
            for (int k = held.lo; k <= std::min(held.hi, kt - 1); ++k) s.KIN_FLUX(k, i, n) = 0.0f;
            for (int k = std::max(held.lo, kb + 1); k <= held.hi; ++k) s.KIN_FLUX(k, i, n) = 0.0f;
            held = {kt, kb};
        }
}

// The exchange through the water surface (or through the bottom of the surface cell) per unit
// of cell volume: the surface width over the surface-cell area at the start of the step.
inline float surface_factor(const State& s, int i) { return s.B(s.KTI(i), i) / s.BHKTOLD(i); }
// A rate per unit of that area, x, as a rate per unit of surface-cell volume.
inline float through_surface(const State& s, int i, float x) { return x * s.B(s.KTI(i), i) / s.BHKTOLD(i); }

// The widest layer vector of a source's column loop: body(std::integral_constant<int, W>{}) with
// W = 8, in an entry built for AVX, where the path has 32-byte vectors, else with W = 4. The body
// and every function or lambda it calls with eight floats must be inlined (Y4_SIMD_INLINE,
// Y4_SIMD_LAMBDA; see vec.hpp).
template <class Body>
Y4_SIMD_AVX void eight_wide(Body& body) {
    body(std::integral_constant<int, 8>{});
}
template <class Body>
void four_wide(Body& body) {
    body(std::integral_constant<int, 4>{});
}
template <class Body>
void at_widest(Body body) {
    if (simd::path() >= simd::Path::avx) eight_wide(body);
    else four_wide(body);
}

// A loop down a column W (8 or 4) layers at a time: cell(k, zero) works on layers k..k+7 with zero
// a v8f, on k..k+3 with zero a v4f (each lane the arithmetic of one layer, in the scalar order)
// and on layer k alone with zero a float, for the layers that do not fill four.
template <int W = 4, class Cell>
Y4_SIMD_INLINE void down_column(int from, int to, Cell cell) {
    int k = from;
    if constexpr (W >= 8)
        for (; k + 7 <= to; k += 8) cell(k, v8f{});
    for (; k + 3 <= to; k += 4) cell(k, v4f{});
    for (; k <= to; ++k) cell(k, 0.0f);
}
// The same loop for a source whose surface cell differs: cell(KT, 0.0f) alone, then the layers
// below W or four at a time; `surface_or_below` picks the surface form only for a lone layer KT.
template <int W = 4, class Cell>
Y4_SIMD_INLINE void surface_then_down(const State& s, int i, Cell cell) {
    if (s.KT > s.KB(i)) return;
    cell(s.KT, 0.0f);
    down_column<W>(s.KT + 1, s.KB(i), cell);
}
template <class T, class Surface, class Below>
Y4_SIMD_INLINE T surface_or_below(const State& s, int k, Surface surface, Below below) {
    if constexpr (std::is_same_v<T, float>) return k == s.KT ? surface() : below();
    else return below();
}

// The layers of T: 1 for a float, else its lanes.
template <class T>
inline constexpr int layers_of = std::is_same_v<T, float> ? 1 : static_cast<int>(sizeof(T) / sizeof(float));

// The value at p (T = float) or the layers_of<T> from p (T = v4f or v8f), and the store of any.
template <class T>
Y4_SIMD_INLINE T at(const float* p) {
    if constexpr (std::is_same_v<T, float>) return *p;
    else return simd::load<layers_of<T>>(p);
}
// The vectors are stored as floats, not as bytes (as simd::store's copy is): the compiler then
// knows the store changes no index, extent or count of the state, and keeps those in registers.
Y4_SIMD_INLINE void put(float* p, float v) { *p = v; }
Y4_SIMD_INLINE void put(float* p, v4f v) {
    typedef float Floats __attribute__((vector_size(16), aligned(4)));
    *reinterpret_cast<Floats*>(p) = v;
}
Y4_SIMD_INLINE void put(float* p, v8f v) {
    typedef float Floats __attribute__((vector_size(32), aligned(4)));
    *reinterpret_cast<Floats*>(p) = v;
}
// x in one layer (T = float) or in all of T's.
template <class T>
Y4_SIMD_INLINE T all_lanes(float x) {
    if constexpr (std::is_same_v<T, float>) return x;
    else return simd::splat<layers_of<T>>(x);
}

// Settling at velocity w of concentration plane c in cell (k,i) (or the four or eight from k,
// below the surface), each cell passing on the share weight(k,i) of its concentration: the
// surface cell loses through its bottom, a cell below gains from the cell above and loses to the
// cell below (the bottom cell to the bed, which receives nothing).
template <class T>
Y4_SIMD_INLINE T settling(const State& s, int k, int i, float w, const rt::View2<float>& c,
                          const rt::Array2<float>& weight) {
    return surface_or_below<T>(
        s, k, [&] { return -through_surface(s, i, w * c(k, i) * weight(k, i)); },
        [&]() Y4_SIMD_LAMBDA {
            return w * (at<T>(&c(k - 1, i)) * at<T>(&weight(k - 1, i)) - at<T>(&c(k, i)) * at<T>(&weight(k, i))) /
                   at<T>(&s.H(k, s.JW));
        });
}
// Settling of a concentration plane that passes all of its cells' matter.
template <class T>
Y4_SIMD_INLINE T settling(const State& s, int k, int i, float w, const rt::View2<float>& c) {
    return surface_or_below<T>(
        s, k, [&] { return -through_surface(s, i, w * c(k, i)); },
        [&]() Y4_SIMD_LAMBDA { return w * (at<T>(&c(k - 1, i)) - at<T>(&c(k, i))) / at<T>(&s.H(k, s.JW)); });
}

// Net settling of matter sorbed on the settling solids, at the per-second rates REACTION_RATES
// left in KIN_FLUX planes 1 (arriving from the cell above) and 2 (leaving the cell): the surface
// cell only loses, whatever plane 1 holds there.
template <class T>
Y4_SIMD_INLINE T sorbed_settling(const State& s, int k, int i, const rt::View2<float>& c) {
    const T out = at<T>(&s.KIN_FLUX(k, i, flux::TISS_SETTLING_OUT)) * at<T>(&c(k, i));
    return surface_or_below<T>(
        s, k, [&]() Y4_SIMD_LAMBDA { return -out; },
        [&]() Y4_SIMD_LAMBDA { return at<T>(&s.KIN_FLUX(k, i, flux::TISS_SETTLING_IN)) * at<T>(&c(k - 1, i)) - out; });
}

}  // namespace y4::kinetic_sources
