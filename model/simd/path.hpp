// The processor's vector features and the path the kernels take: SSE2 (every x86-64), AVX
// (256-bit) or AVX-512 (512-bit foundation), the widest the processor has unless the environment
// variable TAVRIN_Y4_SIMD (sse2, avx or avx512) caps it. Chosen once, on the first ask; every
// path gives the same bits (vec.hpp), so the cap only serves to run the narrower code.
#pragma once

#include <string>

namespace y4::simd {

enum class Path { sse2 = 0, avx = 1, avx512 = 2 };

// The name of a path as TAVRIN_Y4_SIMD spells it.
const char* path_name(Path p);

// The widest path the processor has.
Path widest_path();

// The path taken when the processor's widest is `widest` and TAVRIN_Y4_SIMD is `cap` (null when
// unset): the cap when the processor has it, else `widest`, with the reason in `warning` (left
// empty when there is none).
Path capped_path(Path widest, const char* cap, std::string& warning);

// The path of this run (widest_path capped by TAVRIN_Y4_SIMD), and the warning its choice gave.
Path path();
const std::string& path_warning();

// Lanes of T in the path's vectors.
template <class T>
constexpr int lanes_of(Path p) {
    return static_cast<int>((16u << static_cast<int>(p)) / sizeof(T));
}

}  // namespace y4::simd
