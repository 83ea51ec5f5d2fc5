/*
 * Computes batches of float exponentials either with an eight-lane vector kernel or with one
 * library call per element, chosen once per run. Callers enter through exp_of, which asks
 * exp_vector_in_use; its first call tests the processor, the chosen path and the self-check, and
 * keeps the answer. The kernel walks the array in blocks of eight, each split into two halves of
 * four computed in double. The self-check calls the kernel directly, since going through exp_of
 * would re-enter the static whose value is still being decided.
 */
#include "model/simd/expf.hpp"

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "model/simd/path.hpp"

namespace y4::simd {

namespace {

// Bits of 2^(j/32), correctly rounded to double, less j << 47 (added back with the exponent of k).
alignas(64) const std::uint64_t EXP_TABLE[32] = {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51,
    0x3fef72b83c7d517b, 0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1,
    0x3fef06fe0a31b715, 0x3feef1a7373aa9cb, 0x3feedea64c123422, 0x3feece086061892d,
    0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429, 0x3feea47eb03a5585,
    0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d,
    0x3feee89f995ad3ad, 0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069,
    0x3fef5818dcfba487, 0x3fef7c97337b9b5f, 0x3fefa4afa2a490da, 0x3fefd0765b6e4540,
};
// 32/ln 2, the rounding shift, and the cubic's coefficients for r in 32nds.
constexpr double INV_LN2_32 = 0x1.71547652b82fep+0 * 32;
// Adding 1.5·2^52 leaves no fraction bits in the sum, so it rounds to an integer and its low bits
// hold k in two's complement, for negative k too.
constexpr double SHIFT = 0x1.8p+52;
constexpr double C0 = 0x1.c6af84b912394p-5 / 32 / 32 / 32;
constexpr double C1 = 0x1.ebfce50fac4f3p-3 / 32 / 32;
constexpr double C2 = 0x1.62e42ff0c52d6p-1 / 32;

#define Y4_EXP_TARGET __attribute__((target("avx2,fma")))

// Four of the floats, in double: k = round(x·32/ln 2) (the product fused into the shift's sum
// and into the remainder, as the library's build does), s = 2^(k/32), the cubic, y·s to float.
Y4_EXP_TARGET inline __m128 exp4(__m128 x) {
    const __m256d xd = _mm256_cvtps_pd(x);
    const __m256d inv = _mm256_set1_pd(INV_LN2_32), shift = _mm256_set1_pd(SHIFT);
    const __m256d kshift = _mm256_fmadd_pd(inv, xd, shift);
    const __m256i ki = _mm256_castpd_si256(kshift);
    const __m256d kd = _mm256_sub_pd(kshift, shift);
    const __m256d r = _mm256_fmsub_pd(inv, xd, kd);
    // With k = 32q + j, the low five bits give j, between 0 and 31 whatever the lane holds, so
    // even a NaN lane gathers inside the table. For k = -46, j is 18 and q is -2.
    const __m256i j = _mm256_and_si256(ki, _mm256_set1_epi64x(31));
    __m256i t = _mm256_i64gather_epi64(reinterpret_cast<const long long*>(EXP_TABLE), j, 8);
    // Shifting k by 47 puts q in the exponent field and adds back the j << 47 taken out of the
    // table entry; the shift constant's own high bits fall off the top. For x = 1, k = 46, j = 14
    // and q = 1, so s = 2^(46/32), about 2.7085, and the cubic at r = 0.166 supplies the remaining
    // factor 1.0036.
    t = _mm256_add_epi64(t, _mm256_slli_epi64(ki, 47));
    const __m256d s = _mm256_castsi256_pd(t);
    const __m256d z = _mm256_fmadd_pd(_mm256_set1_pd(C0), r, _mm256_set1_pd(C1));
    const __m256d r2 = _mm256_mul_pd(r, r);
    __m256d y = _mm256_fmadd_pd(_mm256_set1_pd(C2), r, _mm256_set1_pd(1.0));
    y = _mm256_fmadd_pd(z, r2, y);
    return _mm256_cvtpd_ps(_mm256_mul_pd(y, s));
}

// Eight floats; the lanes of the library's special branch (|x| >= 88, NaN) by the library call.
Y4_EXP_TARGET inline void exp8(const float* x, float* y) {
    const __m256 v = _mm256_loadu_ps(x);
    const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), v);
    // The unordered not-less-than comparison is also true for NaN, so one test catches both NaN
    // and magnitudes from 88 up.
    const int special = _mm256_movemask_ps(_mm256_cmp_ps(magnitude, _mm256_set1_ps(88.0f), _CMP_NLT_UQ));
    const __m256 e = _mm256_set_m128(exp4(_mm256_extractf128_ps(v, 1)), exp4(_mm256_castps256_ps128(v)));
    if (special == 0) {
        _mm256_storeu_ps(y, e);
        return;
    }
    // The inputs come from v, not from x, so the scalar calls do not depend on whether y overlaps
    // x.
    alignas(32) float in[8], out[8];
    _mm256_store_ps(in, v);
    _mm256_store_ps(out, e);
    for (int l = 0; l < 8; ++l)
        if (special & (1 << l)) out[l] = std::exp(in[l]);
    std::memcpy(y, out, sizeof out);
}

float float_of(std::uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

bool decide() {
    // The order matters: the self-check executes AVX2 and FMA instructions, so the processor test
    // must come first and short-circuit.
    return exp_kernel_runs_here() && path() != Path::sse2 && exp_self_check();
}

}  // namespace

bool exp_kernel_runs_here() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }

Y4_EXP_TARGET void exp_kernel(const float* x, float* y, int n) {
    int j = 0;
    for (; j + 8 <= n; j += 8) exp8(x + j, y + j);
    if (j == n) return;
    // The last one to seven values go through a zero-padded block, so nothing past n is read or
    // written; for n = 11, three are copied back. n must not be negative, because the copy length
    // is converted to unsigned.
    float in[8] = {}, out[8];
    std::memcpy(in, x + j, sizeof(float) * static_cast<unsigned>(n - j));
    exp8(in, out);
    std::memcpy(y + j, out, sizeof(float) * static_cast<unsigned>(n - j));
}

bool exp_self_check() {
    std::vector<float> x = {0.0f, -0.0f, INFINITY, -INFINITY, NAN, -NAN, 1.0f, -1.0f,
                            float_of(0x00000001), float_of(0x80000001), float_of(0x007fffff),
                            float_of(0x807fffff), 0x1.62e42ep6f, 0x1.62e430p6f, -0x1.9fe368p6f,
                            -0x1.9fe36ap6f, 88.0f, -88.0f, 0x1.5ffffep6f, -0x1.5ffffep6f,
                            -0x1.5d589ep6f, -0x1.5d58a0p6f,
                            // rounded differently by a library that does not fuse
                            float_of(0x4202422f), float_of(0xc27c65d9)};
    // The counter is 64 bits wide because a 32-bit one would wrap before reaching 2^32. The offset
    // is below the step, so the sum still fits 32 bits.
    for (std::uint64_t b = 0; b < (std::uint64_t{1} << 32); b += std::uint64_t{1} << 20)
        x.push_back(float_of(static_cast<std::uint32_t>(b + 0x5a5a5)));
    for (int j = -4000; j <= 4000; ++j) x.push_back(static_cast<float>(j) * 0.0125f);
    std::vector<float> y(x.size());
    exp_kernel(x.data(), y.data(), static_cast<int>(x.size()));
    for (std::size_t j = 0; j < x.size(); ++j) {
        const float want = std::exp(x[j]);
        // Comparing bytes lets equal NaNs match and tells apart zeros of different sign, neither
        // of which == would do.
        if (std::memcmp(&want, &y[j], sizeof want) != 0) return false;
    }
    return true;
}

bool exp_vector_in_use() {
    static const bool on = decide();
    return on;
}

void exp_of(const float* x, float* y, int n) {
    if (n <= 0) return;
    if (exp_vector_in_use()) {
        exp_kernel(x, y, n);
        return;
    }
    for (int j = 0; j < n; ++j) y[j] = std::exp(x[j]);
}

}  // namespace y4::simd
