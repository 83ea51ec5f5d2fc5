// Short names for the vectors of the column kernels: the 16-byte ones that run four layers (or
// two doubles) at a time on every path (four floats, their lane masks, two doubles), and eight
// floats, for kernels inlined into an AVX entry only (vec.hpp).
#pragma once

#include "model/simd/vec.hpp"

namespace y4 {

using v4f = simd::Vec<float, 4>;
using v4i = simd::Mask<float, 4>;
using v2d = simd::Vec<double, 2>;
using v8f = simd::Vec<float, 8>;

// Four floats from, or to, p[0..3], at any float (no alignment asked).
Y4_SIMD_INLINE v4f load4(const float* p) { return simd::load<4>(p); }
Y4_SIMD_INLINE void store4(float* p, v4f v) { simd::store(p, v); }
Y4_SIMD_INLINE v4f splat4(float x) { return simd::splat<4>(x); }

}  // namespace y4
