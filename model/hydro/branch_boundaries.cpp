// Branch boundaries of one time step (BRANCH_BOUNDARIES): inflow mixing, boundary columns,
// densities, hydrostatic pressure and the pressure-gradient term HDG of every face.
#include "model/hydro/branch_boundaries.hpp"

#include <algorithm>
#include <string>

#include "model/hydro/density.hpp"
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

// Densities, hydrostatic pressure at the bottom of every layer (the surface layer counted with
// its full height) and the pressure-gradient term of every face of iut..idt.
void densities_and_pressure(State& s, int jw, int jb, int iut, int idt) {
    const int kt = s.KT;
    const float g = State::G, cosa = s.COSA(jb);
    for (int i = iut; i <= idt; ++i) {
        s.I = i;
        for (int k = kt; k <= s.KB(i); ++k)
            s.RHO(k, i) = DENSITY(s, s.T1(k, i), std::max(s.CONC_KIN(k, i, 1), 0.0f),
                                  std::max(s.TISS(k, i), 0.0f));
    }
    for (int i = iut; i <= idt; ++i) {
        s.PHYD(kt, i) = g * s.RHO(kt, i) * s.H(kt, jw) * cosa;
        for (int k = kt + 1; k <= s.KB(i); ++k)
            s.PHYD(k, i) = s.PHYD(k - 1, i) + g * s.RHO(k, i) * s.H(k, jw) * cosa;
    }
    for (int i = iut; i <= idt - 1; ++i) {
        s.HDG(kt, i) = 0.5f * (s.BKT(i) + s.BKT(i + 1)) * s.PGFAC(i) *
                       (s.H(kt, jw) * s.PHYD(kt, i + 1) - s.H(kt, jw) * s.PHYD(kt, i));
        for (int k = kt + 1; k <= s.KBMIN(i); ++k)
            s.HDG(k, i) = s.PGFAC(i) * s.BHR(k, i) *
                          ((s.PHYD(k - 1, i + 1) - s.PHYD(k - 1, i)) + (s.PHYD(k, i + 1) - s.PHYD(k, i)));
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
