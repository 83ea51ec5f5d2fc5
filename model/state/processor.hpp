// Which wider vector instructions the processor runs, asked once per run. Their element-wise
// IEEE arithmetic (no fused multiply-add) gives the same bits as SSE2's, so the kernels that
// have wider versions pick them by these and keep the SSE2 code for processors without them
// (the division-bound loops gain most, where a wide division takes no longer than a 2-lane one).
#pragma once

namespace y4 {

bool has_avx();     // 256-bit AVX
bool has_avx512();  // the 512-bit AVX-512 foundation

}  // namespace y4
