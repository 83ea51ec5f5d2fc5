// std::exp of a float, many at a time, with the C library's own bits. The kernel repeats the
// library's algorithm step for step (the variant it runs on processors with AVX2 and FMA): the
// argument scaled to 32nds of a power of two in double, rounded to an integer k by the shift
// 0x1.8p52, the remainder r, 2^(k/32) from a 32-entry table and the exponent bits of k, and a
// cubic in r; the multiply-adds fused where the library fuses them. Inputs with |x| >= 88 or NaN,
// where the library takes its special branch (overflow, underflow, errno), go to the library
// call itself. The kernel is used only where the processor has AVX2 and FMA, the path
// (TAVRIN_Y4_SIMD) is wider than sse2, and a start-up self-check against std::exp agrees to the
// bit; else every value is the library call.
#pragma once

namespace y4::simd {

// y[j] = std::exp(x[j]) for j < n, bit for bit; y may be x.
void exp_of(const float* x, float* y, int n);

// Whether exp_of runs the vector kernel in this run (decided on the first ask).
bool exp_vector_in_use();

// Whether the processor has what the kernel needs (AVX2 and FMA).
bool exp_kernel_runs_here();

// The kernel itself over n floats; only where exp_kernel_runs_here(). For the self-check, the
// tests and bench/expf-exhaustive.
void exp_kernel(const float* x, float* y, int n);

// The kernel against std::exp over the edge values and a spread of inputs (every 2^20-th bit
// pattern, the model's range of arguments densely, and inputs where an unfused library would
// round differently); true when every bit agrees. Needs exp_kernel_runs_here().
bool exp_self_check();

}  // namespace y4::simd
