// The vector exponential against the C library's std::exp, bit for bit: a dense stride over
// every float bit pattern, the edge values (NaN, infinities, zeros, subnormals, the overflow and
// underflow edges, the special branch's start at 88), the arguments the temperature multipliers
// and light limits give it, odd counts and a result written over its input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "model/simd/expf.hpp"
#include "model/simd/path.hpp"

namespace {

std::uint32_t bits_of(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

float float_of(std::uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

// The first input of x whose kernel result differs from std::exp, in hex, or "" when none does.
std::string first_difference(const std::vector<float>& x) {
    std::vector<float> y(x.size());
    y4::simd::exp_kernel(x.data(), y.data(), static_cast<int>(x.size()));
    for (std::size_t j = 0; j < x.size(); ++j) {
        const float want = std::exp(x[j]);
        if (bits_of(want) != bits_of(y[j])) {
            char text[96];
            std::snprintf(text, sizeof text, "x = %a (0x%08x): library %a, kernel %a", x[j], bits_of(x[j]), want, y[j]);
            return text;
        }
    }
    return "";
}

TEST(VectorExp, KernelGivesTheLibrarysBitsOverAStrideOfEveryFloatAndTheEdges) {
    if (!y4::simd::exp_kernel_runs_here()) GTEST_SKIP() << "no AVX2 and FMA";
    std::vector<float> edges = {0.0f, -0.0f, INFINITY, -INFINITY, NAN, -NAN, float_of(0x7fa00001),
                                float_of(0x00000001), float_of(0x80000001), float_of(0x007fffff),
                                float_of(0x807fffff), float_of(0x00800000), float_of(0x80800000),
                                0x1.62e42ep6f, 0x1.62e430p6f, -0x1.9fe368p6f, -0x1.9fe36ap6f,
                                88.0f, -88.0f, 0x1.5ffffep6f, -0x1.5ffffep6f, -0x1.5d589ep6f,
                                -0x1.5d58a0p6f, 0x1.fffffep127f, -0x1.fffffep127f,
                                float_of(0x4202422f), float_of(0xc27c65d9)};
    EXPECT_EQ(first_difference(edges), "");
    // Every 251st bit pattern, in slices.
    std::vector<float> x;
    for (std::uint64_t b = 0; b < (std::uint64_t{1} << 32); b += 251) {
        x.push_back(float_of(static_cast<std::uint32_t>(b)));
        if (x.size() == (1u << 16)) {
            ASSERT_EQ(first_difference(x), "");
            x.clear();
        }
    }
    EXPECT_EQ(first_difference(x), "");
}

TEST(VectorExp, KernelGivesTheLibrarysBitsOnTheModelsArguments) {
    if (!y4::simd::exp_kernel_runs_here()) GTEST_SKIP() << "no AVX2 and FMA";
    // Temperature limbs: rate·(T - T1) with rates of gentle to steep limbs and water from -5 to
    // 45 degrees; light: -extinction·depth and -scaled light, 0 to -60 densely.
    std::vector<float> x;
    for (float rate : {0.05f, 0.1f, 0.3f, 0.6931472f, 1.5f, 4.6f, 13.8f})
        for (int j = 0; j <= 5000; ++j) {
            const float tt = -5.0f + 0.01f * static_cast<float>(j);
            x.push_back(rate * (tt - 5.0f));
            x.push_back(rate * (30.0f - tt));
        }
    for (int j = 0; j <= 200000; ++j) x.push_back(-0.0003f * static_cast<float>(j));
    EXPECT_EQ(first_difference(x), "");
}

TEST(VectorExp, AnyCountAndInPlace) {
    for (int n : {0, 1, 7, 8, 9, 23}) {
        std::vector<float> x(static_cast<std::size_t>(n));
        for (int j = 0; j < n; ++j) x[static_cast<std::size_t>(j)] = 0.37f * static_cast<float>(j) - 3.0f;
        std::vector<float> y = x;
        y4::simd::exp_of(y.data(), y.data(), n);
        for (int j = 0; j < n; ++j)
            EXPECT_EQ(bits_of(y[static_cast<std::size_t>(j)]), bits_of(std::exp(x[static_cast<std::size_t>(j)]))) << n << " " << j;
    }
}

TEST(VectorExp, UsedWhereTheProcessorAndThePathHaveItAndTheSelfCheckAgrees) {
    const bool runs = y4::simd::exp_kernel_runs_here();
    if (runs) {
        EXPECT_TRUE(y4::simd::exp_self_check());
    }
    EXPECT_EQ(y4::simd::exp_vector_in_use(), runs && y4::simd::path() != y4::simd::Path::sse2);
}

}  // namespace
