// The tridiagonal solver shared by every implicit system of the model: forward elimination and
// back substitution without pivoting, in 8-byte reals.
#pragma once

namespace y4 {

// Solves a[j]*x[j-1] + d[j]*x[j] + c[j]*x[j+1] = r[j] for j = 0..n-1 (a[0] and c[n-1] are not
// used). The eliminated diagonal and right-hand side are left in beta and gamma; the solution
// goes to x, whose elements may be 4-byte (each back-substitution step then reads the stored,
// rounded value of the element below it). Nothing is done when n < 1.
template <class X>
void tridiagonal(int n, const double* a, const double* d, const double* c, const double* r, double* beta,
                 double* gamma, X* x) {
    if (n < 1) return;
    beta[0] = d[0];
    gamma[0] = r[0] / d[0];
    for (int j = 1; j < n; ++j) {
        beta[j] = d[j] - a[j] * c[j - 1] / beta[j - 1];
        gamma[j] = (r[j] - a[j] * gamma[j - 1]) / beta[j];
    }
    x[n - 1] = static_cast<X>(gamma[n - 1]);
    for (int j = n - 2; j >= 0; --j) x[j] = static_cast<X>(gamma[j] - c[j] * static_cast<double>(x[j + 1]) / beta[j]);
}

// One system of `tridiagonal_side_by_side`: its size and its arrays, as in `tridiagonal`.
template <class X>
struct TridiagonalSystem {
    int n;
    const double *a, *d, *c, *r;
    double *beta, *gamma;
    X* x;
};

// Solves up to B independent systems side by side, step j of every system in one pass, so that
// the recurrences of different systems overlap in the machine. Each system's arithmetic is that
// of `tridiagonal`, in the same order; only the systems are interleaved.
template <int B, class X>
void tridiagonal_side_by_side(int count, const TridiagonalSystem<X>* sys) {
    int nmax = 0;
    for (int q = 0; q < count; ++q) {
        const TridiagonalSystem<X>& t = sys[q];
        if (t.n < 1) continue;
        nmax = t.n > nmax ? t.n : nmax;
        t.beta[0] = t.d[0];
        t.gamma[0] = t.r[0] / t.d[0];
    }
    for (int j = 1; j < nmax; ++j)
        for (int q = 0; q < B; ++q) {
            if (q >= count || j >= sys[q].n) continue;
            const TridiagonalSystem<X>& t = sys[q];
            t.beta[j] = t.d[j] - t.a[j] * t.c[j - 1] / t.beta[j - 1];
            t.gamma[j] = (t.r[j] - t.a[j] * t.gamma[j - 1]) / t.beta[j];
        }
    for (int q = 0; q < count; ++q)
        if (sys[q].n >= 1) sys[q].x[sys[q].n - 1] = static_cast<X>(sys[q].gamma[sys[q].n - 1]);
    // Back substitution, each system from its own last row up: step m is row n-2-m.
    for (int m = 0; m + 1 < nmax; ++m)
        for (int q = 0; q < B; ++q) {
            if (q >= count) continue;
            const TridiagonalSystem<X>& t = sys[q];
            const int j = t.n - 2 - m;
            if (j < 0) continue;
            t.x[j] = static_cast<X>(t.gamma[j] - t.c[j] * static_cast<double>(t.x[j + 1]) / t.beta[j]);
        }
}

extern template void tridiagonal<double>(int, const double*, const double*, const double*, const double*, double*,
                                         double*, double*);
extern template void tridiagonal<float>(int, const double*, const double*, const double*, const double*, double*,
                                        double*, float*);

}  // namespace y4
