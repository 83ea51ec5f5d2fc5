// The velocities of one branch, stages 12 to 20 of the branch's hydrodynamic pass.
#include "model/hydro/velocities.hpp"

#include <algorithm>
#include <cmath>

#include "model/hydro/density.hpp"
#include "model/structures/waterbody.hpp"
#include "model/state/state.hpp"
#include "model/hydro/tridiagonal.hpp"

namespace y4 {
namespace {

// Stage 12: the upstream flow boundary of the branch.
void upstream_flow_boundary(State& s) {
    const int jw = s.JW, jb = s.JB, kt = s.KT, iu = s.IU;
    if (s.UP_BRANCH_FLOW(jb)) {
        s.KTPB(jb) = kt;
        s.KBPB(jb) = s.KB(iu);
        const int jjb = s.UH_BRANCH(jb);
        if (s.BS(jw) <= jjb && jjb <= s.BE(jw)) {
            const int seg = s.UHS(jb);
            s.U(kt, iu - 1) = s.U(kt, seg) * s.BHRKT1(seg) / s.BHRKT1(iu - 1);
            for (int k = kt + 1; k <= s.KB(iu); ++k) s.U(k, iu - 1) = s.U(k, seg) * s.BHR(k, seg) / s.BHR(k, iu - 1);
        } else {
            UPSTREAM_SURFACE_LINK(s);
        }
        return;
    }

    for (int k = 1; k <= s.KMX; ++k) s.QINFR(k, jb) = 0.0f;
    if (s.PLACE_QIN(jw)) {
        // Placed by density: from the layer of equal density up to the surface, each layer taking
        // at most half its volume, then down below the starting layer; a remainder left below
        // the bottom goes to the surface layer.
        float ss = 0.0f;
        for (int jc = s.NSSS; jc <= s.NSSE; ++jc) ss += s.CIN(jc, jb);
        const float tds = s.NCT >= 1 ? std::max(s.CIN(1, jb), 0.0f) : 0.0f;
        s.INFLOW_DENSITY = DENSITY(s, s.TIN(jb), tds, std::max(ss, 0.0f));
        int k = kt;
        while (k < s.KB(iu) && s.INFLOW_DENSITY > s.RHO(k, iu)) ++k;
        s.KTPB(jb) = k;
        s.KBPB(jb) = k;
        s.INFLOW_VOLUME = s.QIN(jb) * s.DLT;
        s.INFLOW_VOLUME_LEFT = s.INFLOW_VOLUME;
        float p = 1.0f;
        int d = -1;
        do {
            if (k > s.KB(iu)) {
                s.QINFR(kt, jb) += p;
                p = 0.0f;
            } else {
                const float v1 = k == kt ? s.VOLKT(iu) : s.VOL(k, iu);
                if (s.INFLOW_VOLUME_LEFT > 0.5f * v1) {
                    s.QINFR(k, jb) = 0.5f * v1 / s.INFLOW_VOLUME;
                    p -= s.QINFR(k, jb);
                    s.INFLOW_VOLUME_LEFT -= s.QINFR(k, jb) * s.INFLOW_VOLUME;
                    if (k == kt) {
                        k = s.KBPB(jb);
                        d = 1;
                    }
                } else {
                    s.QINFR(k, jb) = p;
                    p = 0.0f;
                }
                if (d < 0) s.KTPB(jb) = k;
                if (d > 0) s.KBPB(jb) = std::min(k, s.KB(iu));
                k += d;
            }
        } while (p > 0.0f);
    } else if (s.PUMPBACK_UP(jb) || s.PUMPBACK_GEN(jb)) {
        const int k1 = std::max(s.KTP, kt);
        const int k2 = std::min(s.KBP, s.KMX);
        s.KTPB(jb) = k1;
        s.KBPB(jb) = std::min(s.KBP, s.KB(iu));
        auto ca = [&](int k) { return k == s.KTWB(jw) ? s.BHKT(iu) : s.BH(k, iu); };
        float sa = 0.0f;
        for (int k = k1; k <= k2; ++k) sa += ca(k);
        for (int k = k1; k <= k2; ++k) s.QINFR(k, jb) = ca(k) / sa;
    } else {
        s.KTPB(jb) = kt;
        s.KBPB(jb) = s.KB(iu);
        float sa = s.BHKT(iu);
        for (int k = kt + 1; k <= s.KB(iu); ++k) sa += s.BH(k, iu);
        s.QINFR(kt, jb) = s.BHKT(iu) / sa;
        for (int k = kt + 1; k <= s.KB(iu); ++k) s.QINFR(k, jb) = s.BH(k, iu) / sa;
    }
    s.U(kt, iu - 1) = s.QINFR(kt, jb) * s.QIN(jb) / s.BHRKT1(iu - 1);
    for (int k = kt + 1; k <= s.KB(iu); ++k) s.U(k, iu - 1) = s.QINFR(k, jb) * s.QIN(jb) / s.BHR(k, iu - 1);
}

// Stages 14 and 15: a head face i, layers KT..kb, from its momentum terms alone.
void head_face(State& s, int i, int kb) {
    const int kt = s.KT;
    const float dlt = s.DLT;
    auto force = [&](int k) { return s.ST(k, i) - s.SB(k, i) - s.HPG(k, i) + s.GRAV(k, i); };
    s.U(kt, i) = (s.BHRKTOLD(i) * s.U(kt, i) + dlt * force(kt)) / s.BHRKT1(i);
    for (int k = kt + 1; k <= kb; ++k) s.U(k, i) = (s.BHR(k, i) * s.U(k, i) + dlt * force(k)) / s.BHR(k, i);
}

// Stage 17: the coefficients of the implicit vertical viscosity of face i, layers KT..KB(i).
void implicit_viscosity_coefficients(State& s, int i) {
    const int jw = s.JW, kt = s.KT, l = s.KB(i);
    const double dlt = s.DLT;
    // The mean surface-layer width of the face is a 4-byte value; the coefficients use it as stored.
    s.BKT_FACE = s.BHRKT1(i) / s.HRKT1(i);
    const double bkt_face = s.BKT_FACE;
    const double r = static_cast<double>(s.AVHKT(i)) + s.AVHKT(i + 1);
    auto lower = [&](int k) {  // coefficient of U(k-1) for k >= KT+2
        return -dlt / s.BHR(k, i) * (s.BR(k - 1, i) + s.BR(k, i)) * s.AZ(k - 1, i) / (2.0 * s.AVH(k - 1, jw));
    };
    auto upper = [&](int k) {  // coefficient of U(k+1) for k >= KT+1
        return -dlt / s.BHR(k, i) * (s.BR(k, i) + s.BR(k + 1, i)) * s.AZ(k, i) / (2.0 * s.AVH(k, jw));
    };

    s.VV_LOWER(kt, i) = 0.0;
    s.VV_UPPER(kt, i) = -dlt / s.BHRKT1(i) * (bkt_face + s.BR(kt + 1, i)) * s.AZ(kt, i) / r;
    s.VV_DIAG(kt, i) = 1.0 - s.VV_UPPER(kt, i);
    s.VV_RHS(kt, i) = s.U(kt, i);
    if (l >= kt + 2) {
        s.VV_LOWER(kt + 1, i) = -dlt / s.BHR(kt + 1, i) * (bkt_face + s.BR(kt + 1, i)) * s.AZ(kt, i) / r;
        s.VV_UPPER(kt + 1, i) = upper(kt + 1);
        s.VV_DIAG(kt + 1, i) = 1.0 - s.VV_LOWER(kt + 1, i) - s.VV_UPPER(kt + 1, i);
        s.VV_RHS(kt + 1, i) = s.U(kt + 1, i);
    }
    for (int k = kt + 2; k <= l - 1; ++k) {
        s.VV_LOWER(k, i) = lower(k);
        s.VV_UPPER(k, i) = upper(k);
        s.VV_DIAG(k, i) = 1.0 - s.VV_LOWER(k, i) - s.VV_UPPER(k, i);
        s.VV_RHS(k, i) = s.U(k, i);
    }
    // The bottom layer; with two layers the full-layer width BR(KT) stands for the face width.
    s.VV_UPPER(l, i) = 0.0;
    s.VV_LOWER(l, i) = l >= kt + 2 ? lower(l)
                                   : -dlt / s.BHR(l, i) * (s.BR(kt, i) + s.BR(kt + 1, i)) * s.AZ(kt, i) / r;
    s.VV_DIAG(l, i) = 1.0 - s.VV_LOWER(l, i);
    s.VV_RHS(l, i) = s.U(l, i);
}

// Stage 17: the implicit vertical viscosity of the interior faces that have two layers or more,
// each solved over KT..KBMIN(i); the faces' systems are independent and solved four side by side.
void implicit_viscosity(State& s) {
    const int kt = s.KT, iu = s.IU, id = s.ID;
    for (int i = iu; i <= id - 1; ++i)
        if (!s.ONE_LAYER(i)) implicit_viscosity_coefficients(s, i);
    constexpr int batch = 4;
    TridiagonalSystem<float> sys[batch];
    int count = 0;
    for (int i = iu; i <= id - 1; ++i) {
        if (s.ONE_LAYER(i)) continue;
        sys[count++] = {s.KBMIN(i) - kt + 1, &s.VV_LOWER(kt, i), &s.VV_DIAG(kt, i), &s.VV_UPPER(kt, i),
                        &s.VV_RHS(kt, i),    &s.VV_BETA(kt, i),  &s.VV_GAMMA(kt, i), &s.U(kt, i)};
        if (count == batch) {
            tridiagonal_side_by_side<batch>(count, sys);
            count = 0;
        }
    }
    if (count > 0) tridiagonal_side_by_side<batch>(count, sys);
}

// Stage 18: the continuity correction, sweeping away from the boundary where the flow is known.
void continuity_correction(State& s) {
    const int jb = s.JB, kt = s.KT, iu = s.IU, id = s.ID;
    const float dlt = s.DLT;
    auto area = [&](int k, int i) { return k == kt ? s.BHRKT1(i) : s.BHR(k, i); };
    auto qss_seg = [&](int i) {
        float q = 0.0f;
        for (int k = kt; k <= s.KB(i); ++k) q += s.QSS(k, i);
        s.QSS_SEG(i) = q;
    };

    const bool upward = s.UP_HEAD(jb);
    const int is = upward ? id : iu - 1;
    const int ie = upward ? iu - 1 : (s.DN_FLOW(jb) ? id - 1 : id);
    const int step = upward ? -1 : 1;
    const int j = upward ? id : iu;

    float q = s.U(kt, is) * s.BHRKT1(is);
    for (int k = kt + 1; k <= s.KB(j); ++k) q += s.U(k, is) * s.BHR(k, is);
    s.QU_FACE(is) = q;
    if (upward) qss_seg(id);
    s.QC(is) = s.QU_FACE(is);

    for (int i = is + step; upward ? i >= ie : i <= ie; i += step) {
        qss_seg(i);
        float as = 0.0f, qu = 0.0f;
        for (int k = kt; k <= s.KBMIN(i); ++k) {
            if (s.INTERNAL_WEIR(k, i)) continue;
            as += area(k, i);
            qu += s.U(k, i) * area(k, i);
        }
        s.QU_FACE(i) = qu;
        if (upward)
            s.QC(i) = s.QC(i + 1) + (s.BHKT(i + 1) - s.BHKTOLD(i + 1)) * s.DLX(i + 1) / dlt - s.QSS_SEG(i + 1);
        else
            s.QC(i) = s.QC(i - 1) - (s.BHKT(i) - s.BHKTOLD(i)) * s.DLX(i) / dlt + s.QSS_SEG(i);
        const float du = (s.QC(i) - s.QU_FACE(i)) / as;
        for (int k = kt; k <= s.KBMIN(i); ++k) s.U(k, i) = s.INTERNAL_WEIR(k, i) ? 0.0f : s.U(k, i) + du;
    }
}

}  // namespace

void VELOCITIES(State& s) {
    const int jw = s.JW, jb = s.JB, kt = s.KT, iu = s.IU, id = s.ID;
    const float dlt = s.DLT;

    // Stage 12.
    if (s.UP_FLOW(jb)) upstream_flow_boundary(s);

    // Stage 13: downstream flow boundary.
    if (s.DN_FLOW(jb)) {
        s.U(kt, id) = s.QOUT(kt, jb) / s.BHRKT1(id);
        for (int k = kt + 1; k <= s.KB(id); ++k) s.U(k, id) = s.QOUT(k, jb) / s.BHR(k, id);
    }

    // Stages 14 and 15: head faces.
    if (s.UP_HEAD(jb)) head_face(s, iu - 1, s.KB(iu - 1));
    if (s.DN_HEAD(jb)) head_face(s, id, s.KB(id + 1));

    // Stage 16: interior faces.
    for (int i = iu; i <= id - 1; ++i) {
        s.I = i;
        s.U(kt, i) = (s.BHRKTOLD(i) * s.U(kt, i) +
                      dlt * (s.ADMXJ(kt, i) / s.HKTOLD(i) + s.ST(kt, i) - s.SB(kt, i) - s.ADMZ(kt, i) + s.DM(kt, i) -
                             s.ADMX(kt, i) - s.HPG(kt, i) + s.GRAV(kt, i))) /
                     s.BHRKT1(i);
        if (s.INTERNAL_WEIR(kt, i)) s.U(kt, i) = 0.0f;
        for (int k = kt + 1; k <= s.KBMIN(i); ++k) {
            s.U(k, i) = s.U(k, i) + dlt / s.BHR(k, i) *
                                        (s.ST(k, i) - s.SB(k, i) - s.ADMZ(k, i) + s.ADMZ(k - 1, i) - s.ADMX(k, i) +
                                         s.DM(k, i) - s.HPG(k, i) + s.GRAV(k, i) + s.ADMXJ(k, i) / s.H(k, jw));
            if (s.INTERNAL_WEIR(k, i)) s.U(k, i) = 0.0f;
        }
    }

    // Stage 17: implicit vertical viscosity.
    if (s.IMPLICIT_AZ(jw) && iu <= id - 1) implicit_viscosity(s);

    // Stage 18.
    continuity_correction(s);

    // Stage 19: flows through the head faces.
    if (s.UP_HEAD(jb)) {
        s.QUH(kt, jb) = s.U(kt, iu - 1) * s.BHRKT1(iu - 1);
        for (int k = kt + 1; k <= s.KB(iu - 1); ++k) s.QUH(k, jb) = s.U(k, iu - 1) * s.BHR(k, iu - 1);
    }
    if (s.DN_HEAD(jb)) {
        s.QDH(kt, jb) = s.U(kt, id) * s.BHRKT1(id);
        for (int k = kt + 1; k <= s.KB(id + 1); ++k) s.QDH(k, jb) = s.U(k, id) * s.BHR(k, id);
    }

    // Stage 20: vertical velocities by continuity, from the bottom up.
    for (int i = iu; i <= id; ++i)
        for (int k = s.KB(i) - 1; k >= kt; --k)
            s.W(k, i) = (s.W(k + 1, i) * s.BB(k + 1, i) +
                         (s.BHR(k + 1, i) * s.U(k + 1, i) - s.BHR(k + 1, i - 1) * s.U(k + 1, i - 1) - s.QSS(k + 1, i)) /
                             s.DLX(i)) /
                        s.BB(k, i);
}

}  // namespace y4
