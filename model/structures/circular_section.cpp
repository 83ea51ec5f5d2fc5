// Circular pipe sections and critical depth: BAREA, TWIDTH, WETPER, CDFUNC, DEPTHCRIT.
#include "model/structures/circular_section.hpp"

#include <cmath>

#include "model/state/state.hpp"

namespace y4 {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kSlot = 0.005f;  // top width of a full pipe, as a fraction of the diameter

// A depth below the bottom would take the square root of a negative number and the arcsine
// outside [-1, 1]; it is an empty section.
float depth_in_pipe(float Y) { return Y < 0.0f ? 0.0f : Y; }

}  // namespace

float BAREA(float Y, float D) {
    if (Y >= D) return kPi * D * D / 4.0f;
    const float y = depth_in_pipe(Y);
    return kPi * D * D / 8.0f + (y - D / 2.0f) * std::sqrt(y * D - y * y) +
           (D * D / 4.0f) * std::asin(2.0f * (y - D / 2.0f) / D);
}

float TWIDTH(float Y, float D) {
    if (Y >= D) return kSlot * D;
    const float y = depth_in_pipe(Y);
    return 2.0f * std::sqrt(y * D - y * y);
}

float WETPER(float Y, float D) {
    if (Y >= D) return kPi * D;
    const float y = depth_in_pipe(Y);
    return D * (std::asin(2.0f * (y - D / 2.0f) / D) + kHalfPi);
}

float CDFUNC(float Y, float Q, float D) {
    const float B = TWIDTH(Y, D);
    const float A = BAREA(Y, D);
    return Q * Q * B / (State::G * A * A * A) - 1.0f;
}

float DEPTHCRIT(float Q, float D) {
    // With no flow (or one whose square is below the smallest float) CDFUNC is -1 at every
    // depth and has no root: the critical depth of no flow is zero.
    if (Q * Q == 0.0f) return 0.0f;
    // Still supercritical with the pipe full (its slot included): the critical level is the
    // crown, not a point the bracket search would push beyond the pipe.
    if (CDFUNC(D, Q, D) >= 0.0f) return D;
    float x1 = D / 1.0E7f;
    float x2 = D;
    return ZBRENT1([D](float Y, float Qa) { return CDFUNC(Y, Qa, D); }, x1, x2, 0.001f, Q);
}

}  // namespace y4
