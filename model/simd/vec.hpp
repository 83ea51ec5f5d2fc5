// The one vector type of the model, `Vec<T, W>` (W lanes of T, GCC vector extensions), with its
// loads, stores, selects and conversions. Every operation is element-wise the IEEE operation on
// one value, in the order written (no fused multiply-add: the build has -ffp-contract=off), so a
// kernel written once over W gives every lane the bits the scalar routine gives it alone, at any
// width. The helpers carry no target: they are inlined into a kernel's entry for a path
// (path.hpp), which the compiler builds with that path's instructions.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include <emmintrin.h>
#include <immintrin.h>
#include <xmmintrin.h>

// A helper or kernel body inlined into the entry of a path; a lambda of such a body likewise.
// Every function or lambda that takes or returns a vector wider than 16 bytes must be one of
// these: such vectors are passed one way with AVX and another without, so a call between code
// built for two paths would read the wrong registers (the build's -Wno-psabi silences the
// compiler's note on it).
#define Y4_SIMD_INLINE __attribute__((always_inline)) inline
#define Y4_SIMD_LAMBDA __attribute__((always_inline))
// The entry of a kernel for the AVX and the AVX-512 paths (path.hpp): built with their
// instructions, called only where the processor has them.
#define Y4_SIMD_AVX __attribute__((target("avx")))
#define Y4_SIMD_AVX512 __attribute__((target("avx512f")))

namespace y4::simd {

template <class T, int W>
struct VecOf {
    typedef T type __attribute__((vector_size(sizeof(T) * W)));
};
// W lanes of T (float or double).
template <class T, int W>
using Vec = typename VecOf<T, W>::type;

template <class T>
struct LaneInt;
template <>
struct LaneInt<float> {
    using type = std::int32_t;
};
template <>
struct LaneInt<double> {
    using type = std::int64_t;
};
// A lane mask of Vec<T, W>: all bits set where a comparison holds, none where it does not.
template <class T, int W>
using Mask = typename VecOf<typename LaneInt<T>::type, W>::type;

// The lane type and lane count of a vector V, and its mask type.
template <class V>
using Lane = std::remove_cvref_t<decltype(std::declval<V>()[0])>;
template <class V>
inline constexpr int width = static_cast<int>(sizeof(V) / sizeof(Lane<V>));
template <class V>
using MaskOf = Mask<Lane<V>, width<V>>;

// W values from, or to, p[0 .. W-1], at any element (no alignment asked).
template <int W, class T>
Y4_SIMD_INLINE Vec<T, W> load(const T* p) {
    Vec<T, W> v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class V>
Y4_SIMD_INLINE void store(Lane<V>* p, V v) {
    std::memcpy(p, &v, sizeof v);
}
// x in every lane.
template <int W, class T>
Y4_SIMD_INLINE Vec<T, W> splat(T x) {
    Vec<T, W> v;
#pragma GCC unroll 16
    for (int l = 0; l < W; ++l) v[l] = x;
    return v;
}
// Lane l = f(l): a column's element from each of W columns, and the like.
template <int W, class T, class F>
Y4_SIMD_INLINE Vec<T, W> lanes(F f) {
    Vec<T, W> v;
#pragma GCC unroll 16
    for (int l = 0; l < W; ++l) v[l] = static_cast<T>(f(l));
    return v;
}

// The explicit conversions: a float widened to double (exact) and a double rounded to the
// nearest float, as a 4-byte store of a double value rounds it.
template <class V>
Y4_SIMD_INLINE Vec<double, width<V>> widen(V v) {
    // One instruction for the pair and for the four (GCC converts them by halves); the four only
    // in code built for AVX, where the builtin expands.
    if constexpr (width<V> == 2)
        return reinterpret_cast<Vec<double, 2>>(
            _mm_cvtps_pd(reinterpret_cast<__m128>(__builtin_shufflevector(v, v, 0, 1, -1, -1))));
    else if constexpr (width<V> == 4)
        return __builtin_ia32_cvtps2pd256(v);
    else
        return __builtin_convertvector(v, Vec<double, width<V>>);
}
template <class V>
Y4_SIMD_INLINE Vec<float, width<V>> narrow(V v) {
    return __builtin_convertvector(v, Vec<float, width<V>>);
}
// W floats from p[0 .. W-1] as doubles; W doubles rounded to floats into p[0 .. W-1].
template <int W>
Y4_SIMD_INLINE Vec<double, W> load_widened(const float* p) {
    if constexpr (W == 2)
        return reinterpret_cast<Vec<double, W>>(
            _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)))));
    else
        return widen(load<W>(p));
}
template <class V>
Y4_SIMD_INLINE void store_narrowed(float* p, V v) {
    if constexpr (width<V> == 2)
        _mm_storel_pi(reinterpret_cast<__m64*>(p), _mm_cvtpd_ps(reinterpret_cast<__m128d>(v)));
    else
        store(p, narrow(v));
}
// The four windows p[0 .. W-1], p[1 .. W], p[2 .. W+1], p[3 .. W+2] of floats as doubles (with two
// lanes the five floats from one unaligned load of four and one load of one).
template <int W>
Y4_SIMD_INLINE void load_widened_windows(const float* p, Vec<double, W> (&v)[4]) {
    if constexpr (W == 2) {
        using D = Vec<double, W>;
        const __m128 f = _mm_loadu_ps(p);
        const __m128 f3 = _mm_shuffle_ps(f, f, _MM_SHUFFLE(3, 3, 3, 3));
        v[0] = reinterpret_cast<D>(_mm_cvtps_pd(f));
        v[1] = reinterpret_cast<D>(_mm_cvtps_pd(_mm_shuffle_ps(f, f, _MM_SHUFFLE(3, 3, 2, 1))));
        v[2] = reinterpret_cast<D>(_mm_cvtps_pd(_mm_movehl_ps(f, f)));
        v[3] = reinterpret_cast<D>(_mm_cvtps_pd(_mm_unpacklo_ps(f3, _mm_load_ss(p + 4))));
    } else {
#pragma GCC unroll 16
        for (int w = 0; w < 4; ++w) v[w] = load_widened<W>(p + w);
    }
}
// Lane m of x beside lane m of y, widened: r[m] = {x[m], y[m]} for m = 0 .. 3 (layer rows of two
// columns of four layers).
Y4_SIMD_INLINE void widened_pairs(Vec<float, 4> x, Vec<float, 4> y, Vec<double, 2>* r) {
    using D = Vec<double, 2>;
    const __m128 a = reinterpret_cast<__m128>(x), b = reinterpret_cast<__m128>(y);
    const __m128 lo = _mm_unpacklo_ps(a, b), hi = _mm_unpackhi_ps(a, b);
    r[0] = reinterpret_cast<D>(_mm_cvtps_pd(lo));
    r[1] = reinterpret_cast<D>(_mm_cvtps_pd(_mm_movehl_ps(lo, lo)));
    r[2] = reinterpret_cast<D>(_mm_cvtps_pd(hi));
    r[3] = reinterpret_cast<D>(_mm_cvtps_pd(_mm_movehl_ps(hi, hi)));
}
// The 4x4 block of rows a, b, c, d transposed in place (row m becomes lane m of each).
Y4_SIMD_INLINE void transpose4(Vec<float, 4>& a, Vec<float, 4>& b, Vec<float, 4>& c, Vec<float, 4>& d) {
    __m128 r0 = reinterpret_cast<__m128>(a), r1 = reinterpret_cast<__m128>(b), r2 = reinterpret_cast<__m128>(c),
           r3 = reinterpret_cast<__m128>(d);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    a = reinterpret_cast<Vec<float, 4>>(r0);
    b = reinterpret_cast<Vec<float, 4>>(r1);
    c = reinterpret_cast<Vec<float, 4>>(r2);
    d = reinterpret_cast<Vec<float, 4>>(r3);
}
// A double value rounded to 4 bytes and read back as a double (a term stored as a float).
template <class V>
Y4_SIMD_INLINE V to_float_precision(V v) {
    return widen(narrow(v));
}

// a where m is set, else b; +0 where m is set, else v. Bit operations, so that a mask made by
// either() or loaded takes no lane-by-lane branch.
template <class V>
Y4_SIMD_INLINE V select(MaskOf<V> m, V a, V b) {
    using M = MaskOf<V>;
    return reinterpret_cast<V>((reinterpret_cast<M>(a) & m) | (reinterpret_cast<M>(b) & ~m));
}
template <class V>
Y4_SIMD_INLINE V zero_where(MaskOf<V> m, V v) {
    return reinterpret_cast<V>(reinterpret_cast<MaskOf<V>>(v) & ~m);
}
// The lanes set in a or b, in both. (On 16 bytes by the instruction itself: GCC would otherwise
// rebuild the comparison masks lane by lane before a test of them.)
template <class M>
Y4_SIMD_INLINE M either(M a, M b) {
    if constexpr (sizeof(M) == 16)
        return reinterpret_cast<M>(_mm_or_pd(reinterpret_cast<__m128d>(a), reinterpret_cast<__m128d>(b)));
    else
        return a | b;
}
template <class M>
Y4_SIMD_INLINE M both(M a, M b) {
    if constexpr (sizeof(M) == 16)
        return reinterpret_cast<M>(_mm_and_pd(reinterpret_cast<__m128d>(a), reinterpret_cast<__m128d>(b)));
    else
        return a & b;
}

// The processor's maximum and minimum: a where a > b (a < b), else b, so b when either is NaN
// or both are zeros. max_of(zero, x) keeps x when x is NaN or a zero of either sign, as
// std::max(x, 0.0f) does.
template <class V>
Y4_SIMD_INLINE V max_of(V a, V b) {
    return a > b ? a : b;
}
template <class V>
Y4_SIMD_INLINE V min_of(V a, V b) {
    return a < b ? a : b;
}
// |v|, the sign bit cleared (std::fabs).
template <class V>
Y4_SIMD_INLINE V abs_of(V v) {
    using I = typename LaneInt<Lane<V>>::type;
    constexpr I magnitude = static_cast<I>(~(static_cast<std::make_unsigned_t<I>>(1) << (8 * sizeof(I) - 1)));
    return reinterpret_cast<V>(reinterpret_cast<MaskOf<V>>(v) & magnitude);
}
// The lanes of v with every exponent bit set: its infinities and NaNs.
template <class V>
Y4_SIMD_INLINE MaskOf<V> non_finite(V v) {
    static_assert(std::is_same_v<Lane<V>, float>);
    return (reinterpret_cast<MaskOf<V>>(v) & 0x7f800000) == 0x7f800000;
}
// The correctly rounded square root of every lane.
template <class V>
Y4_SIMD_INLINE V sqrt_of(V v) {
    if constexpr (std::is_same_v<Lane<V>, float> && width<V> == 4) {
        return reinterpret_cast<V>(_mm_sqrt_ps(reinterpret_cast<__m128>(v)));
    } else if constexpr (std::is_same_v<Lane<V>, double> && width<V> == 2) {
        return reinterpret_cast<V>(_mm_sqrt_pd(reinterpret_cast<__m128d>(v)));
    } else {
#pragma GCC unroll 16
        for (int l = 0; l < width<V>; ++l) v[l] = __builtin_sqrt(v[l]);
        return v;
    }
}
// sqrt_of eight floats in one instruction: only in code built for AVX, where the builtin expands.
template <class V>
Y4_SIMD_INLINE V sqrt_of_avx(V v) {
    static_assert(std::is_same_v<Lane<V>, float> && width<V> == 8);
    return __builtin_ia32_sqrtps256(v);
}
namespace detail {
// The lower and the upper half of a vector.
template <class V, std::size_t... L>
Y4_SIMD_INLINE auto low_half(V v, std::index_sequence<L...>) {
    return __builtin_shufflevector(v, v, L...);
}
template <class V, std::size_t... L>
Y4_SIMD_INLINE auto high_half(V v, std::index_sequence<L...>) {
    return __builtin_shufflevector(v, v, (L + sizeof...(L))...);
}
}  // namespace detail

// Bit l set where lane l of m is (the sign bits of 16 bytes at a time).
template <class M>
Y4_SIMD_INLINE unsigned bits(M m) {
    constexpr int W = width<M>;
    if constexpr (sizeof(M) == 16 && sizeof(Lane<M>) == 4) {
        return static_cast<unsigned>(_mm_movemask_ps(reinterpret_cast<__m128>(m)));
    } else if constexpr (sizeof(M) == 16 && sizeof(Lane<M>) == 8) {
        return static_cast<unsigned>(_mm_movemask_pd(reinterpret_cast<__m128d>(m)));
    } else if constexpr (sizeof(M) > 16) {
        const auto half = std::make_index_sequence<W / 2>{};
        return bits(detail::low_half(m, half)) | bits(detail::high_half(m, half)) << (W / 2);
    } else {
        unsigned b = 0;
#pragma GCC unroll 16
        for (int l = 0; l < W; ++l) b |= (m[l] != 0 ? 1u : 0u) << l;
        return b;
    }
}
// Whether every lane of m is set; whether any is.
template <class M>
Y4_SIMD_INLINE bool all_of(M m) {
    if constexpr (sizeof(M) > 16) {
        const auto half = std::make_index_sequence<width<M> / 2>{};
        return all_of(both(detail::low_half(m, half), detail::high_half(m, half)));
    } else {
        return bits(m) == (1u << width<M>) - 1u;
    }
}
template <class M>
Y4_SIMD_INLINE bool any_of(M m) {
    if constexpr (sizeof(M) > 16) {
        const auto half = std::make_index_sequence<width<M> / 2>{};
        return any_of(either(detail::low_half(m, half), detail::high_half(m, half)));
    } else {
        return bits(m) != 0u;
    }
}

}  // namespace y4::simd
