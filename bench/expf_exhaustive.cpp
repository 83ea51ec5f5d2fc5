// The vector exponential against std::exp over every one of the 2^32 float bit patterns, on
// threads; prints the count of differences and the first few. Run by hand on a machine with
// AVX2 and FMA (a Release build: build-bench/bench/expf_exhaustive [threads]).
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "model/simd/expf.hpp"

int main(int argc, char** argv) {
    if (!y4::simd::exp_kernel_runs_here()) {
        std::puts("this processor has no AVX2 and FMA: the kernel is never used here");
        return 0;
    }
    const int threads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;
    constexpr std::uint64_t ALL = std::uint64_t{1} << 32, SLICE = 1 << 16;
    std::atomic<std::uint64_t> next{0}, differences{0};
    std::mutex print;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            std::vector<float> x(SLICE), y(SLICE);
            for (std::uint64_t start; (start = next.fetch_add(SLICE)) < ALL;) {
                for (std::uint64_t j = 0; j < SLICE; ++j) {
                    const auto b = static_cast<std::uint32_t>(start + j);
                    std::memcpy(&x[j], &b, sizeof b);
                }
                y4::simd::exp_kernel(x.data(), y.data(), static_cast<int>(SLICE));
                for (std::uint64_t j = 0; j < SLICE; ++j) {
                    const float want = std::exp(x[j]);
                    if (std::memcmp(&want, &y[j], sizeof want) == 0) continue;
                    if (differences.fetch_add(1) < 10) {
                        std::lock_guard<std::mutex> lock(print);
                        std::printf("x = %a: library %a, kernel %a\n", x[j], want, y[j]);
                    }
                }
            }
        });
    for (auto& t : pool) t.join();
    std::printf("%llu of 4294967296 inputs differ\n", static_cast<unsigned long long>(differences.load()));
    return differences.load() == 0 ? 0 : 1;
}
