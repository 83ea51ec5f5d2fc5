// Small vectors for the column kernels (GCC vector extensions): four floats, their lane masks,
// two doubles. Their arithmetic is element-wise the same IEEE operations as on one value, so a
// kernel that runs four layers at a time gives each layer the bits it would have alone.
#pragma once

#include <cstring>

namespace y4 {

using v4f = float __attribute__((vector_size(16)));
using v4i = int __attribute__((vector_size(16)));
using v2d = double __attribute__((vector_size(16)));

// Four floats from, or to, p[0..3], at any float (no alignment asked).
inline v4f load4(const float* p) {
    v4f v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store4(float* p, v4f v) { std::memcpy(p, &v, sizeof v); }
inline v4f splat4(float x) { return v4f{x, x, x, x}; }

}  // namespace y4
