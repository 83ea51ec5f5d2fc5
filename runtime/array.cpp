// The failure report of the checked array index (runtime/array.hpp).
#include "runtime/array.hpp"

#include <cstdio>
#include <cstdlib>

namespace rt {

void bounds_failure(int dim, long index, long extent) {
    std::fprintf(stderr, "array index %ld outside 1..%ld in dimension %d\n", index, extent, dim);
    std::fflush(stderr);
    std::abort();
}

}  // namespace rt
