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

extern template void tridiagonal<double>(int, const double*, const double*, const double*, const double*, double*,
                                         double*, double*);

}  // namespace y4
