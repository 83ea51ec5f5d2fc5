/*
 * Settles which vector width the kernels use, from the processor's features and an optional cap in
 * the environment. The first call of path or path_warning builds one static Choice, and both read
 * from it afterwards, so later changes to the variable have no effect.
 */
#include "model/simd/path.hpp"

#include <cstdlib>
#include <cstring>

namespace y4::simd {

const char* path_name(Path p) {
    switch (p) {
    case Path::sse2: return "sse2";
    case Path::avx: return "avx";
    case Path::avx512: return "avx512";
    }
    return "sse2";
}

Path widest_path() {
    if (__builtin_cpu_supports("avx512f")) return Path::avx512;
    if (__builtin_cpu_supports("avx")) return Path::avx;
    return Path::sse2;
}

Path capped_path(Path widest, const char* cap, std::string& warning) {
    warning.clear();
    if (cap == nullptr || *cap == '\0') return widest;
    for (Path p : {Path::sse2, Path::avx, Path::avx512}) {
        if (std::strcmp(cap, path_name(p)) != 0) continue;
        // The enumerators run from narrow to wide, so this comparison means the processor has the
        // requested path; avx512 on an avx processor falls through to the warning.
        if (p <= widest) return p;
        warning = std::string("TAVRIN_Y4_SIMD = ") + cap + ": this processor has no " + cap +
                  "; the vector code takes its widest path, " + path_name(widest);
        return widest;
    }
    warning = std::string("TAVRIN_Y4_SIMD = ") + cap +
              " is not one of sse2, avx, avx512; the vector code takes the processor's widest path, " +
              path_name(widest);
    return widest;
}

namespace {
struct Choice {
    // Must stay declared before path, whose initializer writes into this string.
    std::string warning;
    Path path = capped_path(widest_path(), std::getenv("TAVRIN_Y4_SIMD"), warning);
};
const Choice& choice() {
    static const Choice c;
    return c;
}
}  // namespace

Path path() { return choice().path; }
const std::string& path_warning() { return choice().warning; }

}  // namespace y4::simd
