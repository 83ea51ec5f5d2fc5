// LUDCMP and LUBKSB: LU factorisation with scaled partial pivoting and the substitutions.
#include "model/structures/lu_solution.hpp"

#include <cmath>
#include <cstddef>
#include <vector>

namespace y4 {

namespace {

// Rows whose scale factors fit on the stack; larger systems (never the culvert's) use the heap.
constexpr int kStackRows = 32;
constexpr float kTiny = 1.0E-20f;

}  // namespace

void LUDCMP(float* MAT, int NEQ, int LDIM, int* PIV, float& PAR) {
    const int n = NEQ;
    auto a = [MAT, LDIM](int i, int j) -> float& {
        return MAT[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * LDIM];
    };

    float stack_scale[kStackRows];
    std::vector<float> heap_scale;
    float* scale = stack_scale;
    if (n > kStackRows) {
        heap_scale.resize(static_cast<std::size_t>(n));
        scale = heap_scale.data();
    }
    auto sc = [scale](int i) -> float& { return scale[i - 1]; };

    PAR = 1.0f;
    for (int i = 1; i <= n; ++i) {
        float big = 0.0f;
        for (int j = 1; j <= n; ++j) {
            const float m = std::fabs(a(i, j));
            if (m > big) big = m;
        }
        // A row of zeros would get an infinite factor, and infinity times its zero entries no
        // usable pivot measure; it is scaled by 1 and ends on the replaced zero pivot.
        sc(i) = big > 0.0f ? 1.0f / big : 1.0f;
    }

    for (int j = 1; j <= n; ++j) {
        for (int i = 1; i < j; ++i) {
            double s = a(i, j);
            for (int k = 1; k < i; ++k) s -= static_cast<double>(a(i, k)) * a(k, j);
            a(i, j) = static_cast<float>(s);
        }
        float big = 0.0f;
        int p = j;
        for (int i = j; i <= n; ++i) {
            double s = a(i, j);
            for (int k = 1; k < j; ++k) s -= static_cast<double>(a(i, k)) * a(k, j);
            a(i, j) = static_cast<float>(s);
            const float measure = sc(i) * std::fabs(a(i, j));
            if (measure >= big) {
                big = measure;
                p = i;
            }
        }
        if (p != j) {
            for (int k = 1; k <= n; ++k) {
                const float t = a(p, k);
                a(p, k) = a(j, k);
                a(j, k) = t;
            }
            PAR = -PAR;
            sc(p) = sc(j);
        }
        PIV[j - 1] = p;
        if (a(j, j) == 0.0f) a(j, j) = kTiny;
        if (j < n) {
            const float r = 1.0f / a(j, j);
            for (int i = j + 1; i <= n; ++i) a(i, j) *= r;
        }
    }
}

void LUBKSB(const float* MAT, int NEQ, int LDIM, const int* PIV, float* VEC) {
    const int n = NEQ;
    auto a = [MAT, LDIM](int i, int j) {
        return MAT[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * LDIM];
    };
    auto b = [VEC](int i) -> float& { return VEC[i - 1]; };

    int first = 0;
    for (int i = 1; i <= n; ++i) {
        const int p = PIV[i - 1];
        double s = b(p);
        b(p) = b(i);
        if (first != 0) {
            for (int k = first; k < i; ++k) s -= static_cast<double>(a(i, k)) * b(k);
        } else if (s != 0.0) {
            first = i;
        }
        b(i) = static_cast<float>(s);
    }
    for (int i = n; i >= 1; --i) {
        double s = b(i);
        for (int k = i + 1; k <= n; ++k) s -= static_cast<double>(a(i, k)) * b(k);
        b(i) = static_cast<float>(s / a(i, i));
    }
}

}  // namespace y4
