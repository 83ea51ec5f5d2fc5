// Pipe discharge (PIPE_FLOW_INITIALIZE, PIPE_DISCHARGE) and the pipe part of the step's saved
// state: see pipes.hpp.
#include "model/structures/pipes.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "model/driver/state.hpp"
#include "model/structures/circular_section.hpp"
#include "model/structures/culvert.hpp"
#include "runtime/errors.hpp"

namespace y4 {

Pipes::Pipes(int npi) {
    for (auto* a : {&PIPE_FIRST, &PIPE_RESTART, &FIRST_SAVE, &RESTART_SAVE}) a->allocate(npi);
    for (auto* a : {&PIPE_VMAX, &VMAX_SAVE}) a->allocate(npi);
    PIPE_FIRST.fill(true);
    PIPE_RESTART.fill(true);
    PIPE_VMAX.fill(0.01f);
}

void PIPE_FLOW_INITIALIZE(State& s) {
    try {
        s.pipes = std::make_unique<Pipes>(s.NPI);
    } catch (const std::bad_alloc&) {
        throw rt::Stop("out of memory: cannot allocate the pipe work arrays");
    }
    s.QPIOLD.fill(0.01f);
}

namespace {

// Water-surface elevation of segment i, surface layer of waterbody jw, branch jb.
float surface(const State& s, int jw, int jb, int i) {
    return static_cast<float>(s.EL(s.KTWB(jw), i) - s.Z(i) * s.COSA(jb));
}

// The levels the culvert solver holds at the two ends, and whether the tail end is a free
// outfall at critical depth that follows the flow.
struct EndLevels {
    float elu, eld;
    bool free_outfall, forward;
};

// Whether pipe jp flows at heads hu, hd: a diameter, water more than 1 mm above the higher
// end, and at least 2 cm of water at the higher side.
bool flows(const State& s, int jp, float hu, float hd) {
    if (s.WPI(jp) == 0.0f) return false;
    const float emax = std::max(s.EUPI(jp), s.EDPI(jp));
    if (hu <= emax + 0.001f && hd <= emax + 0.001f) return false;
    const float depth = hu > hd ? hu - s.EUPI(jp) : hd - s.EDPI(jp);
    return depth >= 0.02f;
}

EndLevels end_levels(const State& s, int jp, float hu, float hd, float d) {
    EndLevels e{hu, hd, false, hu > hd};
    if (hu >= s.EUPI(jp) + s.WPI(jp) && hd >= s.EDPI(jp) + s.WPI(jp)) return e;
    const float tail = e.forward ? hd - s.EDPI(jp) : hu - s.EUPI(jp);
    const float yc = DEPTHCRIT(std::fabs(s.QPIOLD(jp)), d);
    if (tail > yc) return e;
    e.free_outfall = true;
    if (e.forward)
        e.eld = s.EDPI(jp) + yc;
    else
        e.elu = s.EUPI(jp) + yc;
    return e;
}

}  // namespace

void PIPE_DISCHARGE(State& s, int NIT, float JDAY) {
    Pipes& p = *s.pipes;
    const float dlt = s.DLT;
    float dt = dlt / 10.0f;
    for (int jp = 1; jp <= s.NPI; ++jp) {
        p.PIPE_DIAM_CUR = s.WPI(jp);
        p.PIPE_LENGTH_CUR = s.DLXPI(jp);
        p.PIPE_FRICTION_CUR = s.FPI(jp);
        p.PIPE_MINOR_LOSS_CUR = s.FMINPI(jp);
        p.PIPE_EUP_CUR = s.EUPI(jp);
        p.PIPE_EDN_CUR = s.EDPI(jp);
        const float d = s.WPI(jp);
        const float dxc = s.DLXPI(jp) / ((N7 - 1) * 0.5f);

        const int iu = s.IUPI(jp), id = s.IDPI(jp);
        float hu = surface(s, s.JWUPI(jp), s.JBUPI(jp), iu);
        if (!s.LATPIC_ON(jp)) hu -= 0.5f * s.SINA(s.JBUPI(jp)) * s.DLX(iu);
        // A pipe without a downstream segment discharges into a free outfall below its outlet.
        float hd = std::min(-1.0f, s.EDPI(jp) - 1.0f);
        if (id != 0) {
            hd = surface(s, s.JWDPI(jp), s.JBDPI(jp), id);
            if (s.US(s.JBDPI(jp)) == id) hd += 0.5f * s.SINA(s.JBDPI(jp)) * s.DLX(id);
        }

        s.QPI(jp) = 0.0f;
        if (flows(s, jp, hu, hd)) {
            if (std::fabs(s.QPIOLD(jp)) < 0.001f) s.QPIOLD(jp) = 0.001f;
            EndLevels e = end_levels(s, jp, hu, hd, d);
            float sum = 0.0f, t = 0.0f;
            do {
                if (NIT != 0) {
                    const float rest = dlt - t;
                    // No velocity in the last solution leaves the sub-step unbounded.
                    dt = p.PIPE_VMAX(jp) > 0.0f ? 0.8f * dxc / p.PIPE_VMAX(jp) : rest;
                    if (!(dt <= rest)) {
                        dt = rest;
                    } else if (2.0f * dt > rest) {
                        dt = rest / 2.0f;
                    }
                }
                CULVERT_SOLVE(s, e.elu, e.eld, s.QPI(jp), jp, dt, JDAY);
                if (e.free_outfall) {
                    const float yc = DEPTHCRIT(std::fabs(s.QPI(jp)), d);
                    if (e.forward)
                        e.eld = s.EDPI(jp) + yc;
                    else
                        e.elu = s.EUPI(jp) + yc;
                }
                sum += dt * s.QPI(jp);
                t += dt;
            } while (t < dlt - 1.0E-4f);
            s.QPI(jp) = sum / dlt;
            // Nothing flows back in from outside the model.
            if (id == 0) s.QPI(jp) = std::max(s.QPI(jp), 0.0f);
        }
        s.QPIOLD(jp) = s.QPI(jp);
        if (s.QPI(jp) == 0.0f) p.PIPE_RESTART(jp) = true;
    }
}

void save_pipe_state(State& s) {
    rt::copy_values(s.YPI_SAVE, s.YPI);
    rt::copy_values(s.VPI_SAVE, s.VPI);
    rt::copy_values(s.VPIOLD_SAVE, s.VPIOLD);
    rt::copy_values(s.YPIOLD_SAVE, s.YPIOLD);
    rt::copy_values(s.DLTPI_SAVE, s.DLTPI);
    rt::copy_values(s.QPIOLD_SAVE, s.QPIOLD);
    Pipes& p = *s.pipes;
    rt::copy_values(p.FIRST_SAVE, p.PIPE_FIRST);
    rt::copy_values(p.RESTART_SAVE, p.PIPE_RESTART);
    rt::copy_values(p.VMAX_SAVE, p.PIPE_VMAX);
}

void restore_pipe_state(State& s) {
    rt::copy_values(s.YPI, s.YPI_SAVE);
    rt::copy_values(s.VPI, s.VPI_SAVE);
    rt::copy_values(s.VPIOLD, s.VPIOLD_SAVE);
    rt::copy_values(s.YPIOLD, s.YPIOLD_SAVE);
    rt::copy_values(s.DLTPI, s.DLTPI_SAVE);
    rt::copy_values(s.QPIOLD, s.QPIOLD_SAVE);
    Pipes& p = *s.pipes;
    rt::copy_values(p.PIPE_FIRST, p.FIRST_SAVE);
    rt::copy_values(p.PIPE_RESTART, p.RESTART_SAVE);
    rt::copy_values(p.PIPE_VMAX, p.VMAX_SAVE);
}

}  // namespace y4
