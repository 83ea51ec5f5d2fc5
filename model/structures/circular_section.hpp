// Geometry of a partly or completely full circular pipe, the critical depth of a flow in it, and
// the bracketing root finder the critical depth uses. Called by the pipe discharge and the
// culvert solver. Depths are measured from the pipe's bottom (m); all values are 4-byte reals.
#pragma once

#include <cmath>

namespace y4 {

// Flow area, top width and wetted perimeter at depth Y in a pipe of diameter D. A full pipe
// (Y >= D) has a narrow slot at its crown, 0.5 % of the diameter wide, so the open-channel
// equations stay usable under pressure. A negative depth counts as an empty pipe.
float BAREA(float Y, float D);
float TWIDTH(float Y, float D);
float WETPER(float Y, float D);

// Critical-flow function Q^2*T/(G*A^3) - 1 of depth Y for flow Q in a pipe of diameter D (the
// current pipe's diameter, PIPE_DIAM_CUR): zero at the critical depth, positive below it.
float CDFUNC(float Y, float Q, float D);

// Critical depth of flow Q in a pipe of diameter D, to 1 mm. No flow has no critical depth and
// gives 0; a flow that is still supercritical in the full pipe with its slot gives D.
float DEPTHCRIT(float Q, float D);

// A root of FUNC(X, ARG) near [X1, X2] to the absolute tolerance TOL. FUNC is first made positive
// at X1 (dividing X1 by 10, at most 40 times), the interval is then widened until FUNC changes
// sign across it (at most 50 moves of the end with the larger |FUNC|), and Brent's method runs
// for at most 100 iterations. The moved ends are left in X1 and X2. Without a bracket or without
// convergence the last estimate is returned; nothing is reported. Allocates nothing.
template <class Func>
float ZBRENT1(Func&& FUNC, float& X1, float& X2, float TOL, float ARG) {
    constexpr int kLowerTries = 40;
    constexpr int kWidenTries = 50;
    constexpr int kIterations = 100;
    constexpr float kEps = 6.0E-8f;

    float f1 = FUNC(X1, ARG);
    float f2 = FUNC(X2, ARG);
    if (f1 <= 0.0f) {
        for (int n = 0; n < kLowerTries; ++n) {
            X1 = X1 / 10.0f;
            f1 = FUNC(X1, ARG);
            if (f1 > 0.0f) break;
        }
    }
    for (int n = 0; n < kWidenTries && !(f1 * f2 < 0.0f); ++n) {
        if (std::fabs(f1) < std::fabs(f2)) {
            X1 = X1 + 0.1f * (X1 - X2);
            f1 = FUNC(X1, ARG);
        } else {
            X2 = X2 + 0.1f * (X2 - X1);
            f2 = FUNC(X2, ARG);
        }
    }

    float a = X1, b = X2, c = X2;
    float fa = FUNC(a, ARG), fb = FUNC(b, ARG), fc = fb;
    float d = 0.0f, e = 0.0f;
    for (int iter = 0; iter < kIterations; ++iter) {
        if (fb * fc > 0.0f) {
            c = a;
            fc = fa;
            d = b - a;
            e = d;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const float tol1 = kEps * std::fabs(b) + 0.5f * TOL;
        const float xm = 0.5f * (c - b);
        if (fb == 0.0f || std::fabs(xm) <= tol1) return b;
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
            const float s = fb / fa;
            float p, q;
            if (a == c) {
                p = 2.0f * xm * s;
                q = 1.0f - s;
            } else {
                q = fa / fc;
                const float r = fb / fc;
                p = s * (2.0f * xm * q * (q - r) - (b - a) * (r - 1.0f));
                q = (q - 1.0f) * (r - 1.0f) * (s - 1.0f);
            }
            if (p > 0.0f) q = -q;
            p = std::fabs(p);
            const float lim = std::fmin(3.0f * xm * q - std::fabs(tol1 * q), std::fabs(e * q));
            if (2.0f * p < lim) {
                e = d;
                d = p / q;
            } else {
                d = xm;
                e = d;
            }
        } else {
            d = xm;
            e = d;
        }
        a = b;
        fa = fb;
        if (std::fabs(d) > tol1) {
            b = b + d;
        } else {
            b = b + (xm >= 0.0f ? tol1 : -tol1);
        }
        fb = FUNC(b, ARG);
    }
    return b;
}

}  // namespace y4
