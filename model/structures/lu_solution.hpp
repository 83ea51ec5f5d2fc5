// Dense linear systems by LU factorisation: LUDCMP factors a square matrix in place (Crout's
// method, partial pivoting on scaled rows), LUBKSB solves for one right-hand side with the
// factors. The culvert solver calls them on its 7 by 7 system stored with leading dimension 19.
#pragma once

namespace y4 {

// Factors the leading NEQ by NEQ block of MAT (column-major, leading dimension LDIM >= NEQ) in
// place: the multipliers of the unit lower factor below the diagonal, the upper factor on and
// above it. PIV(j) (PIV[j-1]) is the row interchanged with row j at step j; PAR is +1 or -1, the
// parity of the interchanges. A singular matrix is not reported: an exactly zero pivot becomes
// 1.0E-20 and the factorisation goes on. Elements outside the leading block are not touched.
void LUDCMP(float* MAT, int NEQ, int LDIM, int* PIV, float& PAR);

// With MAT and PIV as LUDCMP left them, replaces VEC by the solution of the factored system.
// MAT and PIV are not changed, so the same factors serve any number of right-hand sides.
void LUBKSB(const float* MAT, int NEQ, int LDIM, const int* PIV, float* VEC);

}  // namespace y4
