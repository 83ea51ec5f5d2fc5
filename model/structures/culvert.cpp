// The culvert solver (OPEN_CHANNEL_INITIALIZE, CULVERT_SOLVE): see culvert.hpp.
#include "model/structures/culvert.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "model/driver/state.hpp"
#include "model/structures/circular_section.hpp"
#include "model/structures/lu_solution.hpp"
#include "model/structures/pipes.hpp"
#include "runtime/errors.hpp"
#include "runtime/format/format.hpp"

namespace y4 {

// The eight vectors, the matrix and the pivots are dimensioned by NNMAX, while the solver fills
// and solves just the first N7 rows; NNMAX is therefore passed to the LU routines beside N7.
CulvertSolver::CulvertSolver() {
    for (auto* a : {&YN, &VN, &VNOLD, &VX, &RH, &AY, &TY, &RHS}) a->allocate(NNMAX);
    CM.allocate(NNMAX, NNMAX);
    PIV.allocate(NNMAX);
}

// Must run before CULVERT_SOLVE, which dereferences s.culvert unconditionally. A failed allocation
// becomes an rt::Stop with a readable message.
void OPEN_CHANNEL_INITIALIZE(State& s) {
    try {
        s.culvert = std::make_unique<CulvertSolver>();
    } catch (const std::bad_alloc&) {
        throw rt::Stop("out of memory: cannot allocate the culvert solver's work arrays");
    }
}

namespace {

// Area over wetted perimeter; an empty section has none.
float hydraulic_radius(float y, float d) {
    const float p = WETPER(y, d);
    return p > 0.0f ? BAREA(y, d) / p : 0.0f;
}

// The file is opened on the first warning, and warning_open keeps later warnings from opening it
// again.
void write_smoothing_warning(State& s, CulvertSolver& c, int jp, float jday) {
    static const rt::Format line("(A,I3,A,F10.3,A)");
    if (!c.warning_open) {
        s.units.open(CULVERT_UNIT, CULVERT_FILE, rt::Status::Unknown);
        c.warning_open = true;
    }
    s.units.write(CULVERT_UNIT, line,
                  {"water levels for culvert ", jp, " on Julian Day ", jday, " are <= 0 - predictions have been smoothed"});
}

}  // namespace

// Advances one pipe by DT with a single linear solve for depths (even nodes) and velocities (odd
// nodes), weighting the new time level 0.55 and the old 0.45. The caller must first set the
// PIPE_*_CUR values for pipe JP. The work arrays are shared by all pipes, so whatever must last
// between calls is kept per pipe in s.
void CULVERT_SOLVE(State& s, float ELU, float ELD, float& Q, int JP, float DT, float JDAY) {
    CulvertSolver& c = *s.culvert;
    Pipes& p = *s.pipes;
    constexpr float G = DimState::G;
    const float D = p.PIPE_DIAM_CUR, L = p.PIPE_LENGTH_CUR, n = p.PIPE_FRICTION_CUR, KL = p.PIPE_MINOR_LOSS_CUR;
    const float EU = p.PIPE_EUP_CUR, ED = p.PIPE_EDN_CUR;

    // 1. Geometry.
    const float SC = (EU - ED) / L;
    const float ANG = std::asin(SC);
    const float cosa = std::cos(ANG), sina = std::sin(ANG);
    // Distance between neighbouring nodes of the same kind. For N7 = 7 it is L/3: velocity nodes
    // sit at 0, L/3, 2L/3 and L, with the depth nodes midway between them.
    const float DXC = L / ((N7 - 1) * 0.5f);

    // 2. Boundary depths at the points half a node spacing outside the ends, and the straight
    // profile between them.
    float YU = cosa * (ELU - (EU + SC * DXC / 2.0f));
    // With a falling bed the outside point lies above the inlet. For EU = 10, SC = 0.01 and DXC =
    // 20 its bed is at 10.1, so a level of 10.05 gives a negative depth there, and the depth at
    // the inlet, 0.05, is used.
    if (YU <= 0.0f) YU = ELU - EU;
    float YD = cosa * (ELD - (ED - SC * DXC / 2.0f));
    if (YD <= 0.0f) YD = ELD - ED;
    const float PS = cosa * (YU - YD) / (L + DXC);
    auto prof = [&](int j) { return YU - static_cast<float>(j / 2) * DXC * PS; };

    // 3. Start values.
    if (p.PIPE_FIRST(JP)) {
        p.PIPE_FIRST(JP) = false;
        for (int j = 2; j < N7; j += 2) c.YN(j) = prof(j);
        for (int i = 1; i <= N7; i += 2) c.VN(i) = c.VNOLD(i) = 0.0f;
        // Makes the extrapolation in step 5 divide by a positive interval when no earlier step
        // length applies.
        s.DLTPI(JP) = DT;
    } else if (p.PIPE_RESTART(JP)) {
        // A restart rebuilds the depths from the current boundary levels but keeps both stored
        // velocity levels.
        for (int j = 2; j < N7; j += 2) c.YN(j) = prof(j);
        s.DLTPI(JP) = DT;
        for (int i = 1; i <= N7; i += 2) {
            c.VN(i) = s.VPI(i, JP);
            c.VNOLD(i) = s.VPIOLD(i, JP);
        }
    } else {
        for (int j = 2; j < N7; j += 2) c.YN(j) = s.YPI(j, JP);
        for (int i = 1; i <= N7; i += 2) {
            c.VN(i) = s.VPI(i, JP);
            c.VNOLD(i) = s.VPIOLD(i, JP);
        }
    }
    // The assembly writes only the entries near the diagonal, so leftovers from the previous solve
    // would otherwise enter the system.
    rt::fill_zero(c.CM);
    rt::fill_zero(c.RHS);

    // Depth at node or boundary point k (0 and N7+1 are the boundary points); velocity at odd
    // node k, zero beyond the ends.
    auto y = [&](int k) { return k <= 0 ? YU : k >= N7 + 1 ? YD : c.YN(k); };
    auto v = [&](int k) { return k < 1 || k > N7 ? 0.0f : c.VN(k); };

    // 4. Section properties at the current depths.
    for (int i = 1; i <= N7; i += 2) c.RH(i) = 0.5f * (hydraulic_radius(y(i - 1), D) + hydraulic_radius(y(i + 1), D));
    for (int j = 2; j < N7; j += 2) {
        c.AY(j) = BAREA(c.YN(j), D);
        c.TY(j) = TWIDTH(c.YN(j), D);
    }
    // Area over top width. The crown slot keeps it finite in a full pipe: for D = 1 it is 0.7854 /
    // 0.005, about 157. An empty section gives 0 instead of a division by zero.
    auto dh = [&](int j) { return c.TY(j) > 0.0f ? c.AY(j) / c.TY(j) : 0.0f; };

    // 5. Velocities extrapolated to the new level.
    const float last = s.DLTPI(JP);
    // Linear extrapolation over unequal steps: VN = 1.2, VNOLD = 1.0, last = 4 and DT = 2 give
    // 1.3. Using VX in the coefficients keeps the system linear, so no iteration is needed.
    for (int i = 1; i <= N7; i += 2)
        c.VX(i) = last > 0.0f ? c.VN(i) + DT * (c.VN(i) - c.VNOLD(i)) / last : c.VN(i);

    const float r = DT / DXC;
    auto cm = [&](int row, int col) -> float& { return c.CM(row, col); };

    // 6. Continuity at the depth nodes.
    for (int j = 2; j < N7; j += 2) {
        const float vxm = 0.5f * (c.VX(j - 1) + c.VX(j + 1));
        const float vm = 0.5f * (c.VN(j - 1) + c.VN(j + 1));
        const float h = dh(j);
        if (j > 2) cm(j, j - 2) = -0.5f * 0.55f * r * vxm;
        cm(j, j - 1) = -0.55f * r * h;
        cm(j, j) = 1.0f;
        cm(j, j + 1) = 0.55f * r * h;
        if (j < N7 - 1) cm(j, j + 2) = 0.5f * 0.55f * r * vxm;
        c.RHS(j) = c.YN(j) - 0.45f * r * h * (c.VN(j + 1) - c.VN(j - 1)) - 0.5f * 0.45f * r * vm * (y(j + 2) - y(j - 2));
        // The boundary depth is known and has no matrix column, so its new-level term moves to the
        // right side with its sign reversed.
        if (j == 2) c.RHS(j) += 0.5f * 0.55f * r * vxm * YU;
        if (j == N7 - 1) c.RHS(j) -= 0.5f * 0.55f * r * vxm * YD;
    }

    // 7. Flow direction, which picks the upwind side of the velocity advection.
    float vsum = 0.0f;
    for (int i = 1; i <= N7; i += 2) vsum += c.VN(i);
    // On a pipe's first call all velocities are zero, and the water levels decide.
    const bool downstream = vsum > 0.0f || (vsum == 0.0f && ELU > ELD);

    // 8. Momentum at the velocity nodes.
    const float GC = cosa * G * 0.55f * r;
    for (int i = 1; i <= N7; i += 2) {
        // An empty section has no hydraulic radius; the friction then stops the flow.
        const float R43 = std::max(std::pow(c.RH(i), 4.0f / 3.0f), 1.0E-20f);
        const float vx = c.VX(i), vn = c.VN(i);
        // Friction and minor loss are linearized as |VX| times the new velocity, so they add to
        // the diagonal and damp the flow.
        const float FN = 0.55f * DT * G * n * n * std::fabs(vx) / R43 + 0.55f * 0.5f * KL * (DT / L) * std::fabs(vx);
        const float CV = 0.55f * r * vx;
        float adv;
        if (downstream) {
            if (i > 1) cm(i, i - 2) = -CV;
            cm(i, i) = 1.0f + FN + CV;
            adv = 0.45f * r * vn * (vn - v(i - 2));
        } else {
            cm(i, i) = 1.0f + FN - CV;
            if (i < N7) cm(i, i + 2) = CV;
            adv = 0.45f * r * vn * (v(i + 2) - vn);
        }
        if (i > 1) cm(i, i - 1) = -GC;
        if (i < N7) cm(i, i + 1) = GC;
        c.RHS(i) = vn - 0.45f * r * G * cosa * (y(i + 1) - y(i - 1)) - adv -
                   0.45f * DT * G * n * n * std::fabs(vn) * vn / R43 - 0.45f * 0.5f * KL * (DT / L) * std::fabs(vn) * vn +
                   G * DT * sina;
        if (i == 1) c.RHS(i) += GC * YU;
        if (i == N7) c.RHS(i) -= GC * YD;
    }

    // 9. Solution.
    float parity = 0.0f;
    LUDCMP(c.CM.data(), N7, NNMAX, c.PIV.data(), parity);
    // The solution replaces RHS, which steps 10 and 11 read.
    LUBKSB(c.CM.data(), N7, NNMAX, c.PIV.data(), c.RHS.data());

    // 10. New depths; a depth that is not positive smooths all three to the straight profile.
    bool smooth = false;
    for (int j = 2; j < N7; j += 2) {
        // The old depth must be stored before the next line overwrites it.
        s.YPIOLD(j, JP) = c.YN(j);
        c.YN(j) = c.RHS(j);
    }
    for (int j = 2; j < N7; j += 2)
        if (!(c.YN(j) > 0.0f)) smooth = true;
    if (smooth) {
        for (int j = 2; j < N7; j += 2) c.YN(j) = prof(j);
        write_smoothing_warning(s, c, JP, JDAY);
    }

    // 11. New velocities, the discharge and the stored state.
    float qsum = 0.0f, vmax = 0.0f;
    for (int i = 1; i <= N7; i += 2) {
        s.VPIOLD(i, JP) = c.VN(i);
        c.VN(i) = c.RHS(i);
        // Each velocity is multiplied by the mean area of its two neighbouring depth points, so
        // the depths must be final by now. Q is the average over the velocity nodes.
        qsum += c.VN(i) * 0.5f * (BAREA(y(i - 1), D) + BAREA(y(i + 1), D));
        vmax = std::max(vmax, std::fabs(c.VN(i)));
    }
    Q = qsum / static_cast<float>((N7 + 1) / 2);
    for (int j = 2; j < N7; j += 2) s.YPI(j, JP) = c.YN(j);
    for (int i = 1; i <= N7; i += 2) s.VPI(i, JP) = c.VN(i);
    p.PIPE_VMAX(JP) = vmax;
    // Becomes the previous step length in the next call's extrapolation, so it may change only
    // after step 5 has read it.
    s.DLTPI(JP) = DT;
    s.QPIOLD(JP) = Q;
    p.PIPE_RESTART(JP) = false;
}

}  // namespace y4
