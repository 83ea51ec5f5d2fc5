// Branch boundaries of one time step (BRANCH_BOUNDARIES): inflow mixing, boundary columns,
// densities, hydrostatic pressure and the pressure-gradient term HDG of every face.
#include "model/hydro/branch_boundaries.hpp"

#include <algorithm>
#include <string>

#include "model/hydro/density.hpp"
#include "model/simd/lanes.hpp"
#include "model/state/state.hpp"
#include "model/structures/waterbody.hpp"

namespace y4 {
namespace {

// Branch jb lies in waterbody jw.
bool in_waterbody(const State& s, int jw, int jb) { return s.BS(jw) <= jb && jb <= s.BE(jw); }

// Every active constituent number, CN(1..NAC); a negative NAC counts as none.
template <class F>
void for_active(const State& s, F&& f) {
    const int nac = std::max(s.NAC, 0);
    for (int n = 1; n <= nac; ++n) f(s.CN(n));
}

// Copies column src into the boundary column dst, layers KT..kb: temperatures at both levels
// from T (T1 or T2 of src) and C1, C2, CONC_KIN from C1 of src. The constituent loops run
// outside the layer loops, so that each copy walks a contiguous column.
void copy_column(State& s, int dst, int src, int kb, bool from_t2) {
    for (int k = s.KT; k <= kb; ++k) {
        const float t = from_t2 ? s.T2(k, src) : s.T1(k, src);
        s.T2(k, dst) = t;
        s.T1(k, dst) = t;
    }
    for_active(s, [&](int jc) {
        for (int k = s.KT; k <= kb; ++k) {
            const float c = s.C1(k, src, jc);
            s.C1(k, dst, jc) = c;
            s.C2(k, dst, jc) = c;
            s.CONC_KIN(k, dst, jc) = c;
        }
    });
}

// Step 1.1: the inflow file's water mixed with the structure releases routed to this branch, or
// the first active column copied while water is pumped back into the branch.
// The mixed values are the same for every layer; they are set only when the column has a layer.
void file_inflow(State& s, int jb, int iu) {
    const int kt = s.KT, kb = s.KB(iu);
    if (kt > kb) return;
    if (s.PUMPBACK_UP(jb)) {
        for (int k = kt; k <= kb; ++k) {
            s.T2(k, iu - 1) = s.T2(k, iu);
            s.T1(k, iu - 1) = s.T1(k, iu);
        }
        for_active(s, [&](int jc) {
            for (int k = kt; k <= kb; ++k) s.C1(k, iu - 1, jc) = s.C1(k, iu, jc);
        });
        return;
    }
    const float q = s.QIN_FILE(jb) + s.QINSTR(jb);
    if (q > 0.0f) {
        s.TIN(jb) = (s.TINSTR(jb) * s.QINSTR(jb) + s.TIN_FILE(jb) * s.QIN_FILE(jb)) / q;
        for (int k = kt; k <= kb; ++k) {
            s.T1(k, iu - 1) = s.TIN(jb);
            s.T2(k, iu - 1) = s.TIN(jb);
        }
        for_active(s, [&](int jc) {
            s.CIN(jc, jb) = (s.CINSTR(jc, jb) * s.QINSTR(jb) + s.CIN_FILE(jc, jb) * s.QIN_FILE(jb)) / q;
            for (int k = kt; k <= kb; ++k) s.C1(k, iu - 1, jc) = s.CIN(jc, jb);
        });
        s.QIN(jb) = q;
    } else {
        s.QIN(jb) = 0.0f;
        s.TIN(jb) = s.TIN_FILE(jb);
        for (int k = kt; k <= kb; ++k) {
            s.T1(k, iu - 1) = s.TIN_FILE(jb);
            s.T2(k, iu - 1) = s.TIN_FILE(jb);
        }
        for_active(s, [&](int jc) {
            for (int k = kt; k <= kb; ++k) s.C1(k, iu - 1, jc) = s.CIN_FILE(jc, jb);
        });
    }
}

void upstream_flow_boundary(State& s, int jw, int jb, int iu, int id) {
    if (!s.DAM_INFLOW(jb)) {
        file_inflow(s, jb, iu);
    } else if (s.UP_STRUCTURE_FLOW(jb)) {
        // Structure releases of the branch above; the column is filled down to the bottom of the
        // downstream segment, which is the deepest one of the branch below the dam.
        s.TIN(jb) = s.TINSTR(jb);
        s.QIN(jb) = s.QINSTR(jb);
        for_active(s, [&](int jc) { s.CIN(jc, jb) = s.CINSTR(jc, jb); });
        for (int k = s.KT; k <= s.KB(id); ++k) {
            s.T2(k, iu - 1) = s.TINSTR(jb);
            s.T1(k, iu - 1) = s.TINSTR(jb);
        }
        for_active(s, [&](int jc) {
            for (int k = s.KT; k <= s.KB(id); ++k) s.C1(k, iu - 1, jc) = s.CIN(jc, jb);
        });
    } else if (in_waterbody(s, jw, s.UH_BRANCH(jb))) {
        const int src = s.UHS(jb);
        s.TIN(jb) = s.T2(s.KT, src);
        for_active(s, [&](int jc) { s.CIN(jc, jb) = s.C1(s.KT, src, jc); });
        copy_column(s, iu - 1, src, s.KB(iu), true);
    } else {
        UPSTREAM_DENSITY_LINK(s);
        s.TIN(jb) = s.T2(s.KT, iu - 1);
        for_active(s, [&](int jc) { s.CIN(jc, jb) = s.C2(s.KT, iu - 1, jc); });
    }
}

void downstream_flow_boundary(State& s, int jb, int id) {
    const int kt = s.KT, kb = s.KB(id);
    if (s.PUMPBACK_DN(jb)) {
        for (int k = kt; k <= kb; ++k) {
            s.T2(k, id + 1) = s.TPB(jb);
            s.T1(k, id + 1) = s.TPB(jb);
        }
        for_active(s, [&](int jc) {
            for (int k = kt; k <= kb; ++k) s.C1(k, id + 1, jc) = s.CPB(jc, jb);
        });
    } else {
        for (int k = kt; k <= kb; ++k) {
            s.T2(k, id + 1) = s.T1(k, id);
            s.T1(k, id + 1) = s.T1(k, id);
        }
        for_active(s, [&](int jc) {
            for (int k = kt; k <= kb; ++k) s.C1(k, id + 1, jc) = s.C1(k, id, jc);
        });
    }
}

// Head-boundary column col filled from the head input profiles T (KMX,NBR) and C (KMX,NCT,NBR).
void external_head(State& s, int jb, int col, const rt::Array2<float>& t, const rt::Array3<float>& c) {
    const int kt = s.KT, kb = s.KB(col);
    for (int k = kt; k <= kb; ++k) {
        s.T2(k, col) = t(k, jb);
        s.T1(k, col) = t(k, jb);
    }
    for_active(s, [&](int jc) {
        for (int k = kt; k <= kb; ++k) {
            const float v = c(k, jc, jb);
            s.C1(k, col, jc) = v;
            s.C2(k, col, jc) = v;
            s.CONC_KIN(k, col, jc) = v;
        }
    });
}

void upstream_head_boundary(State& s, int jw, int jb, int iu) {
    if (s.UH_INTERNAL(jb)) {
        if (in_waterbody(s, jw, s.UH_BRANCH(jb)))
            copy_column(s, iu - 1, s.UHS(jb), s.KB(iu - 1), false);
        else
            UPSTREAM_DENSITY_LINK(s);
    } else if (s.UH_EXTERNAL(jb)) {
        external_head(s, jb, iu - 1, s.TUH, s.CUH);
    }
}

void downstream_head_boundary(State& s, int jw, int jb, int id) {
    if (s.DH_INTERNAL(jb)) {
        if (in_waterbody(s, jw, s.DH_BRANCH(jb)))
            copy_column(s, id + 1, s.DHS(jb), s.KB(id + 1), false);
        else
            DOWNSTREAM_DENSITY_LINK(s);
    } else if (s.DH_EXTERNAL(jb)) {
        external_head(s, jb, id + 1, s.TDH, s.CDH);
    }
}

}  // namespace

void hydrostatic_pressure(State& s, int iut, int idt, float cosa, bool surface_now) {
    const int kt = s.KT;
    const float g = State::G;
    const float* h = &s.H(1, s.JW);
    // The thickness of the surface layer: its present one, or the full layer's.
    auto top = [&](int i) { return surface_now ? s.HKT(i) : h[kt - 1]; };
    auto down = [&](int i, int k0) {
        const float* rho = &s.RHO(1, i);
        float* p = &s.PHYD(1, i);
        for (int k = k0; k <= s.KB(i); ++k) p[k - 1] = p[k - 2] + g * rho[k - 1] * h[k - 1] * cosa;
    };
    int i = iut;
    for (; i + 3 <= idt; i += 4) {
        const float *r0 = &s.RHO(1, i), *r1 = &s.RHO(1, i + 1), *r2 = &s.RHO(1, i + 2), *r3 = &s.RHO(1, i + 3);
        float *p0 = &s.PHYD(1, i), *p1 = &s.PHYD(1, i + 1), *p2 = &s.PHYD(1, i + 2), *p3 = &s.PHYD(1, i + 3);
        float a0 = p0[kt - 1] = g * r0[kt - 1] * top(i) * cosa;
        float a1 = p1[kt - 1] = g * r1[kt - 1] * top(i + 1) * cosa;
        float a2 = p2[kt - 1] = g * r2[kt - 1] * top(i + 2) * cosa;
        float a3 = p3[kt - 1] = g * r3[kt - 1] * top(i + 3) * cosa;
        const int kb = std::min(std::min(s.KB(i), s.KB(i + 1)), std::min(s.KB(i + 2), s.KB(i + 3)));
        int k = kt + 1;
        // Four layers of the four columns at a time: the 4x4 block of densities is transposed so
        // that one register holds a layer of the four columns, the sums go on layer by layer, and
        // the block of pressures is transposed back.
        if (k + 3 <= kb) {
            v4f acc{a0, a1, a2, a3};
            for (; k + 3 <= kb; k += 4) {
                v4f c0 = load4(r0 + k - 1), c1 = load4(r1 + k - 1), c2 = load4(r2 + k - 1), c3 = load4(r3 + k - 1);
                simd::transpose4(c0, c1, c2, c3);
                c0 = acc = acc + g * c0 * h[k - 1] * cosa;
                c1 = acc = acc + g * c1 * h[k] * cosa;
                c2 = acc = acc + g * c2 * h[k + 1] * cosa;
                c3 = acc = acc + g * c3 * h[k + 2] * cosa;
                simd::transpose4(c0, c1, c2, c3);
                store4(p0 + k - 1, c0);
                store4(p1 + k - 1, c1);
                store4(p2 + k - 1, c2);
                store4(p3 + k - 1, c3);
            }
            a0 = acc[0];
            a1 = acc[1];
            a2 = acc[2];
            a3 = acc[3];
        }
        for (; k <= kb; ++k) {
            const float hk = h[k - 1];
            p0[k - 1] = a0 = a0 + g * r0[k - 1] * hk * cosa;
            p1[k - 1] = a1 = a1 + g * r1[k - 1] * hk * cosa;
            p2[k - 1] = a2 = a2 + g * r2[k - 1] * hk * cosa;
            p3[k - 1] = a3 = a3 + g * r3[k - 1] * hk * cosa;
        }
        for (int j = 0; j < 4; ++j) down(i + j, k);
    }
    for (; i <= idt; ++i) {
        s.PHYD(kt, i) = g * s.RHO(kt, i) * top(i) * cosa;
        down(i, kt + 1);
    }
}

namespace {

// Densities, hydrostatic pressure at the bottom of every layer (the surface layer counted with
// its full height) and the pressure-gradient term of every face of iut..idt.
void densities_and_pressure(State& s, int jw, int jb, int iut, int idt) {
    const int kt = s.KT;
    const float cosa = s.COSA(jb);
    const bool with_ds = s.TDS_DENSITY(jw) || s.SALT_DENSITY(jw), with_ss = s.SUSP_SOLIDS;
    const float* h = &s.H(1, jw);
    for (int i = iut; i <= idt; ++i) {
        s.I = i;
        column_density(s, &s.T1(1, i), with_ds ? &s.CONC_KIN(1, i, 1) : nullptr, with_ss ? &s.TISS(1, i) : nullptr,
                       kt, s.KB(i), &s.RHO(1, i));
    }

    hydrostatic_pressure(s, iut, idt, cosa, false);

    for (int f = iut; f <= idt - 1; ++f) {
        const float* pa = &s.PHYD(1, f);
        const float* pb = &s.PHYD(1, f + 1);
        const float* bhr = &s.BHR(1, f);
        float* hdg = &s.HDG(1, f);
        const float pg = s.PGFAC(f);
        hdg[kt - 1] = 0.5f * (s.BKT(f) + s.BKT(f + 1)) * pg * (h[kt - 1] * pb[kt - 1] - h[kt - 1] * pa[kt - 1]);
        const int kb = s.KBMIN(f);
        int k = kt + 1;
        const v4f pgv = splat4(pg);
        for (; k + 3 <= kb; k += 4) {
            const v4f up = load4(pb + k - 2) - load4(pa + k - 2);
            const v4f at = load4(pb + k - 1) - load4(pa + k - 1);
            store4(hdg + k - 1, pgv * load4(bhr + k - 1) * (up + at));
        }
        for (; k <= kb; ++k) hdg[k - 1] = pg * bhr[k - 1] * ((pb[k - 2] - pa[k - 2]) + (pb[k - 1] - pa[k - 1]));
    }
}

}  // namespace

int branch_first_column(const State& s, int jb, int iu) { return s.UP_HEAD(jb) ? iu - 1 : iu; }
int branch_last_column(const State& s, int jb, int id) { return s.DN_HEAD(jb) ? id + 1 : id; }

void BRANCH_BOUNDARIES(State& s) {
    const int jw = s.JW, jb = s.JB;
    s.IU = s.CUS(jb);
    s.ID = s.DS(jb);
    const int iu = s.IU, id = s.ID;

    if (s.UP_FLOW(jb)) upstream_flow_boundary(s, jw, jb, iu, id);
    if (s.DN_FLOW(jb)) downstream_flow_boundary(s, jb, id);
    if (s.UP_HEAD(jb)) upstream_head_boundary(s, jw, jb, iu);
    if (s.DN_HEAD(jb)) downstream_head_boundary(s, jw, jb, id);

    densities_and_pressure(s, jw, jb, branch_first_column(s, jb, iu), branch_last_column(s, jb, id));
}

}  // namespace y4
