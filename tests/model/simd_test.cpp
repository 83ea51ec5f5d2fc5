// The vector seam: the path a TAVRIN_Y4_SIMD value gives on each processor, with its warning, and
// the seam's operations against the scalar operations they stand for, lane by lane, on the
// values where they could part (NaN, zeros of both signs, halfway roundings).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "model/simd/path.hpp"
#include "model/simd/vec.hpp"

namespace {

using y4::simd::Path;

TEST(SimdPath, CapTakesTheNamedPathWhereTheProcessorHasItElseTheWidestWithAWarning) {
    struct Case {
        Path widest;
        const char* cap;
        Path taken;
        const char* warning;  // a part of the warning, or null for none
    };
    const Case cases[] = {
        {Path::avx512, nullptr, Path::avx512, nullptr},
        {Path::avx512, "", Path::avx512, nullptr},
        {Path::avx512, "sse2", Path::sse2, nullptr},
        {Path::avx512, "avx", Path::avx, nullptr},
        {Path::avx, "avx", Path::avx, nullptr},
        {Path::avx, "sse2", Path::sse2, nullptr},
        {Path::avx, "avx512", Path::avx, "this processor has no avx512; the vector code takes its widest path, avx"},
        {Path::sse2, "avx", Path::sse2, "has no avx; the vector code takes its widest path, sse2"},
        {Path::avx, "AVX", Path::avx, "TAVRIN_Y4_SIMD = AVX is not one of sse2, avx, avx512"},
        {Path::sse2, "neon", Path::sse2, "is not one of sse2, avx, avx512; the vector code takes the processor's widest path, sse2"},
    };
    for (const Case& c : cases) {
        std::string warning = "left over";
        EXPECT_EQ(y4::simd::capped_path(c.widest, c.cap, warning), c.taken) << (c.cap ? c.cap : "(unset)");
        if (c.warning)
            EXPECT_NE(warning.find(c.warning), std::string::npos) << warning;
        else
            EXPECT_EQ(warning, "") << (c.cap ? c.cap : "(unset)");
    }
}

TEST(SimdPath, TheRunsPathIsOneTheProcessorHas) {
    EXPECT_LE(y4::simd::path(), y4::simd::widest_path());
    EXPECT_EQ(y4::simd::lanes_of<float>(Path::sse2), 4);
    EXPECT_EQ(y4::simd::lanes_of<double>(Path::avx), 4);
    EXPECT_EQ(y4::simd::lanes_of<float>(Path::avx512), 16);
}

// Every operation of the seam on 8 lanes gives each lane the bits of the scalar operation.
TEST(SimdVec, OperationsGiveTheScalarBitsInEveryLane) {
    namespace s = y4::simd;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float a[8] = {1.5f, -0.0f, 0.0f, nan, -3.0f, 1.0e-30f, 7.0f, -nan};
    const float b[8] = {-2.0f, 0.0f, -0.0f, 1.0f, nan, -1.0e-30f, 7.0f, 0.0f};
    // Doubles halfway between two floats, and near it, to see the rounding of narrow.
    const double d[8] = {1.0 + 0x1p-24, 1.0 + 0x1p-23 + 0x1p-24, -1.0 - 0x1p-24, 1.0e300, -0.0, 3.0e-46, 0.1, 1.0 / 3.0};
    const auto va = s::load<8>(a), vb = s::load<8>(b);
    const auto vd = s::load<8>(d);
    float mx[8], mn[8], ab[8], sq[8], nw[8], sel[8];
    double wd[8], fp[8];
    s::store(mx, s::max_of(va, vb));
    s::store(mn, s::min_of(va, vb));
    s::store(ab, s::abs_of(va));
    s::store(sq, s::sqrt_of(s::abs_of(va)));
    s::store(nw, s::narrow(vd));
    s::store(wd, s::widen(va));
    s::store(fp, s::to_float_precision(vd));
    s::store(sel, s::select(va < vb, va, s::zero_where(va == vb, vb)));
    const unsigned less = s::bits(va < vb);
    auto same = [](auto x, auto y) { return std::bit_cast<std::conditional_t<sizeof(x) == 4, std::uint32_t, std::uint64_t>>(x) ==
                                             std::bit_cast<std::conditional_t<sizeof(y) == 4, std::uint32_t, std::uint64_t>>(y); };
    for (int l = 0; l < 8; ++l) {
        EXPECT_TRUE(same(mx[l], a[l] > b[l] ? a[l] : b[l])) << l;
        EXPECT_TRUE(same(mn[l], a[l] < b[l] ? a[l] : b[l])) << l;
        EXPECT_TRUE(same(ab[l], std::fabs(a[l]))) << l;
        EXPECT_TRUE(same(sq[l], std::sqrt(std::fabs(a[l])))) << l;
        EXPECT_TRUE(same(nw[l], static_cast<float>(d[l]))) << l;
        EXPECT_TRUE(same(wd[l], static_cast<double>(a[l]))) << l;
        EXPECT_TRUE(same(fp[l], static_cast<double>(static_cast<float>(d[l])))) << l;
        EXPECT_TRUE(same(sel[l], a[l] < b[l] ? a[l] : a[l] == b[l] ? 0.0f : b[l])) << l;
        EXPECT_EQ((less >> l) & 1u, a[l] < b[l] ? 1u : 0u) << l;
    }
    // max_of(0, x) is std::max(x, 0): x kept when NaN or a zero of either sign.
    float kept[8];
    s::store(kept, s::max_of(s::splat<8>(0.0f), va));
    for (int l = 0; l < 8; ++l) EXPECT_TRUE(same(kept[l], std::max(a[l], 0.0f))) << l;
}

// The windows of four doubles, in code built for AVX as the kernels that use them are.
Y4_SIMD_AVX void wide_windows(const float* f, y4::simd::Vec<double, 4> (&wide)[4]) {
    y4::simd::load_widened_windows<4>(f, wide);
}

// The masks' tests at every width, and the rearranging loads and stores, against lane by lane.
TEST(SimdVec, MaskTestsAndRearrangingLoadsTakeEveryLaneWhereItBelongs) {
    namespace s = y4::simd;
    const double a[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (unsigned pattern : {0u, 1u, 0x80u, 0x55u, 0xfeu, 0xffu}) {
        double b[8];
        for (int l = 0; l < 8; ++l) b[l] = pattern >> l & 1u ? a[l] : -a[l];
        const auto set = s::load<8>(a) == s::load<8>(b), none = s::load<8>(a) < s::load<8>(b);
        EXPECT_EQ(s::bits(set), pattern);
        EXPECT_EQ(s::all_of(set), pattern == 0xffu);
        EXPECT_EQ(s::any_of(set), pattern != 0u);
        EXPECT_EQ(s::bits(s::either(set, none)), pattern);
        EXPECT_EQ(s::bits(s::both(set, ~set)), 0u);
        const auto set2 = s::load<2>(a) == s::load<2>(b);
        EXPECT_EQ(s::bits(s::either(set2, set2)), pattern & 3u);
    }
    const float f[8] = {0.5f, -1.25f, 3.0f, 1.0e-40f, -0.0f, 7.5f, 1.0e30f, 2.0f};
    s::Vec<double, 2> windows[4];
    s::load_widened_windows<2>(f, windows);
    // The four-lane widening is AVX code: run it only where the processor has AVX.
    const bool avx = s::widest_path() != s::Path::sse2;
    s::Vec<double, 4> wide[4] = {};
    if (avx) wide_windows(f, wide);
    for (int w = 0; w < 4; ++w)
        for (int l = 0; l < 2; ++l) {
            EXPECT_EQ(windows[w][l], static_cast<double>(f[w + l]));
            if (avx) {
                EXPECT_EQ(wide[w][l], static_cast<double>(f[w + l]));
            }
        }
    s::Vec<double, 2> rows[4];
    s::widened_pairs(s::load<4>(f), s::load<4>(f + 4), rows);
    s::Vec<float, 4> r0 = s::load<4>(f), r1 = s::load<4>(f + 4), r2 = r0 * 2.0f, r3 = r1 * 3.0f;
    const s::Vec<float, 4> before[4] = {r0, r1, r2, r3};
    s::transpose4(r0, r1, r2, r3);
    const s::Vec<float, 4> after[4] = {r0, r1, r2, r3};
    for (int m = 0; m < 4; ++m) {
        EXPECT_EQ(rows[m][0], static_cast<double>(f[m]));
        EXPECT_EQ(rows[m][1], static_cast<double>(f[m + 4]));
        for (int l = 0; l < 4; ++l) EXPECT_EQ(after[m][l], before[l][m]);
    }
    const double d[2] = {1.0 + 0x1p-24, -1.0e300};
    float out[3] = {9.0f, 9.0f, 9.0f};
    s::store_narrowed(out, s::load<2>(d));
    EXPECT_EQ(out[0], static_cast<float>(d[0]));
    EXPECT_EQ(out[1], static_cast<float>(d[1]));
    EXPECT_EQ(out[2], 9.0f);
    EXPECT_EQ(s::load_widened<2>(f + 1)[1], static_cast<double>(f[2]));
}

}  // namespace
