/*
 * Each answer is kept in a function-local static, so the processor is queried once.
 */
#include "model/state/processor.hpp"

namespace y4 {

bool has_avx() {
    static const bool avx = __builtin_cpu_supports("avx");
    return avx;
}

bool has_avx512() {
    static const bool avx512 = __builtin_cpu_supports("avx512f");
    return avx512;
}

}  // namespace y4
