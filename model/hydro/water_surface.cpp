// The water surface of one branch, in eleven stages: linked inflow, head-boundary columns,
// the coefficients and the tridiagonal solution for Z (8-byte), flow-boundary columns, the move
// of the surface layer, face values, the branch volume change with the layer-2 warning, and the
// hydrostatic pressure and pressure gradient with the new surface.
#include "model/hydro/water_surface.hpp"

#include <algorithm>

#include "model/hydro/branch_boundaries.hpp"
#include "model/hydro/tridiagonal.hpp"
#include "model/simd/lanes.hpp"
#include "model/state/branch_walk.hpp"
#include "model/state/messages.hpp"
#include "model/state/state.hpp"
#include "runtime/format/format.hpp"

namespace y4 {

namespace {

// The layer that holds the surface of column i: ELWS(i) from Z(i), then the first layer from 2
// down whose top lies at or below it (kept within the grid).
void surface_layer_search(State& s, int i, float cosa) {
    s.ELWS(i) = static_cast<float>(s.EL(s.KT, i) - cosa * s.Z(i));
    int k = 2;
    while (k < s.KMX && s.EL(k, i) > s.ELWS(i)) ++k;
    s.KTI(i) = std::max(k - 1, 2);
}

// The width ratio by which the surface moves into the next layer, volume for volume. A column
// without cells there (a boundary column whose bathymetry gives zero widths) has no volume to
// spread: the ratio is 1, so the surface moves as it is.
float width_ratio(float from, float to) { return to == 0.0f ? 1.0f : from / to; }

// Stage 11: the pressure gradient of faces iut..idt-1 with the new surface-layer thickness; the
// layers below the surface four at a time.
void pressure_gradient(State& s, int iut, int idt) {
    const int kt = s.KT;
    for (int i = iut; i <= idt - 1; ++i) {
        s.HPG(kt, i) = 0.5f * (s.BKT(i) + s.BKT(i + 1)) * s.PGFAC(i) *
                       (s.HKT(i + 1) * s.PHYD(kt, i + 1) - s.HKT(i) * s.PHYD(kt, i));
        const int n = s.KBMIN(i) - kt + 1;
        float* __restrict hpg = &s.HPG(kt, i);
        const float* __restrict p = &s.PHYD(kt, i);
        const float* __restrict pn = &s.PHYD(kt, i + 1);
        const float* __restrict bhr = &s.BHR(kt, i);
        const float pgfac = s.PGFAC(i);
        int j = 1;
        for (; j + 4 <= n; j += 4) {
            const v4f above = load4(pn + j - 1) - load4(p + j - 1);
            const v4f here = load4(pn + j) - load4(p + j);
            store4(hpg + j, pgfac * load4(bhr + j) * (above + here));
        }
        for (; j < n; ++j) hpg[j] = pgfac * bhr[j] * ((pn[j - 1] - p[j - 1]) + (pn[j] - p[j]));
    }
}

}  // namespace

void WATER_SURFACE(State& s) {
    const int jw = s.JW, jb = s.JB, kt = s.KT, iu = s.IU, id = s.ID;
    const float cosa = s.COSA(jb), sina = s.SINA(jb);
    const float G = State::G;
    auto surf = [&](int i) { return s.EL(kt, i) - cosa * s.Z(i); };

    // Stage 1: inflow from the face flow of a linked branch.
    if (s.DAM_INFLOW(jb) && !s.UP_STRUCTURE_FLOW(jb)) {
        const int jjw = waterbody_of_branch(s, s.UH_BRANCH(jb));
        const int seg = s.UHS(jb);
        const int ktj = s.KTWB(jjw);
        float q = s.U(ktj, seg) * s.BHRKTOLD(seg);
        for (int k = ktj + 1; k <= s.KB(seg); ++k) q += s.U(k, seg) * s.BHR(k, seg);
        s.QIN(jb) = q;
    }

    // Stage 2.
    if (s.UP_FLOW(jb)) s.FLOW_SUM(iu) -= s.QIN(jb);

    // Stage 3: head-boundary columns before the solution.
    if (s.UH_INTERNAL(jb)) {
        const int jjb = s.UH_BRANCH(jb);
        const int jjw = waterbody_of_branch(s, jjb);
        const int seg = s.UHS(jb);
        s.Z(iu - 1) = (s.COSA(jjb) * s.Z(seg) - s.EL(s.KTWB(jjw), seg) + s.EL(kt, iu - 1) + sina * s.DLXR(iu - 1)) / cosa;
        surface_layer_search(s, iu - 1, cosa);
    }
    if (s.UH_EXTERNAL(jb)) s.Z(iu - 1) = (s.EL(kt, iu - 1) - (s.ELUH(jb) + 0.5f * sina * s.DLX(iu))) / cosa;
    if (s.DH_INTERNAL(jb)) {
        const int jjb = s.DH_BRANCH(jb);
        const int jjw = waterbody_of_branch(s, jjb);
        const int seg = s.DHS(jb);
        s.Z(id + 1) = (s.COSA(jjb) * s.Z(seg) - s.EL(s.KTWB(jjw), seg) + s.EL(kt, id + 1)) / cosa;
        surface_layer_search(s, id + 1, cosa);
        if (s.KTI(id + 1) >= s.KB(id)) {
            s.Z(id + 1) = s.Z(id) - 0.5f * s.SLOPE(jb) * s.DLX(id);
            surface_layer_search(s, id + 1, cosa);
        }
    }
    if (s.DH_EXTERNAL(jb)) s.Z(id + 1) = (s.EL(kt, id + 1) - (s.ELDH(jb) - 0.5f * sina * s.DLX(id))) / cosa;

    // Stage 4: coefficients and right-hand side.
    // Assembled in 8-byte reals throughout, so that the coupling of two neighbours enters both
    // of their equations with the same value and a level surface stays level.
    const double dlt = s.DLT;
    const double F = static_cast<double>(G) * cosa * dlt * dlt;
    for (int i = iu; i <= id; ++i) {
        const double width = static_cast<double>(s.DLX(i)) * s.B(s.KTI(i), i);
        const double left = s.BHRHO(i - 1) * 0.5 / s.DLXR(i - 1), right = s.BHRHO(i) * 0.5 / s.DLXR(i);
        s.WS_LOWER(i) = -F * s.RHO(kt, i - 1) * left;
        s.WS_UPPER(i) = -F * s.RHO(kt, i + 1) * right;
        s.WS_DIAG(i) = width + (left + right) * F * s.RHO(kt, i);
        s.FLOW_SUM(i) = dlt * (s.FLOW_SUM(i) + dlt * (s.MOM_SUM(i) - s.MOM_SUM(i - 1))) + width * s.Z(i);
    }

    // Stage 5: head boundaries.
    if (s.UP_HEAD(jb)) s.FLOW_SUM(iu) -= s.WS_LOWER(iu) * s.Z(iu - 1);
    if (s.DN_HEAD(jb)) s.FLOW_SUM(id) -= s.WS_UPPER(id) * s.Z(id + 1);

    // Stage 6: the tridiagonal solution.
    if (id >= iu)
        tridiagonal(id - iu + 1, &s.WS_LOWER(iu), &s.WS_DIAG(iu), &s.WS_UPPER(iu), &s.FLOW_SUM(iu), &s.WS_BETA(iu),
                    &s.WS_GAMMA(iu), &s.Z(iu));

    // Stage 7: flow-boundary columns after the solution.
    if (s.UP_FLOW(jb) && !s.UP_BRANCH_FLOW(jb)) s.Z(iu - 1) = s.Z(iu);
    if (s.UP_FLOW(jb) && s.UP_BRANCH_FLOW(jb)) {
        const int jjb = s.UH_BRANCH(jb);
        const int jjw = waterbody_of_branch(s, jjb);
        const int seg = s.UHS(jb);
        s.Z(iu - 1) = (s.COSA(jjb) * s.Z(seg) - s.EL(s.KTWB(jjw), seg) + s.EL(kt, iu - 1) + s.SINA(jjb) * s.DLXR(iu - 1)) /
                      s.COSA(jjb);
    }
    if (s.DN_FLOW(jb)) s.Z(id + 1) = s.Z(id);

    // Stage 8: the surface layer follows the new surface.
    for (int i = iu - 1; i <= id + 1; ++i) {
        const float e = s.EL(kt, i);
        int& kti = s.KTI(i);
        if (surf(i) > s.EL(kti, i)) {
            // Risen above the top of its layer: the water above the old top spreads over the
            // width of the layer above, volume for volume.
            while (kti != 2 && surf(i) > s.EL(kti, i)) {
                const float r = e - s.EL(kti, i);
                s.Z(i) = (r - width_ratio(s.B(kti, i), s.B(kti - 1, i)) * (r - cosa * s.Z(i))) / cosa;
                kti = std::max(kti - 1, 2);
            }
        } else {
            while (kti < s.KB(i) && surf(i) < s.EL(kti + 1, i)) {
                const float r = e - s.EL(kti + 1, i);
                s.Z(i) = (r - width_ratio(s.B(kti, i), s.B(kti + 1, i)) * (r - cosa * s.Z(i))) / cosa;
                ++kti;
            }
        }
        s.HKT(i) = static_cast<float>(s.H(kt, jw) - s.Z(i));
        s.AVHKT(i) = 0.5f * (s.H(kt + 1, jw) + s.HKT(i));
        if (kti == kt || kti >= s.KB(i)) {
            s.BHKT(i) = s.HKT(i) * s.B(kt, i);
        } else {
            double bhkt = (surf(i) - s.EL(kti + 1, i)) * s.B(kti, i) / cosa;
            for (int k = kti + 1; k <= kt; ++k) bhkt += s.BH(k, i);
            s.BHKT(i) = static_cast<float>(bhkt);
        }
        s.BKT(i) = s.BHKT(i) / s.HKT(i);
        s.VOLKT(i) = s.BHKT(i) * s.DLX(i);
    }

    // Stage 9: face values.
    for (int i = iu - 1; i <= id; ++i) {
        s.HRKT1(i) = 0.5f * (s.HKT(i) + s.HKT(i + 1));
        s.BHRKT1(i) = 0.5f * (s.BHKT(i) + s.BHKT(i + 1));
    }
    s.HRKT1(id + 1) = s.HKT(id + 1);
    s.BHRKT1(id + 1) = s.BHKT(id + 1);
    s.DLVOLBR(jb) = 0.0;

    // Stage 10: branch volume change and the layer-2 warning.
    static const rt::Format layer2("(A,I0,A,F0.3)");
    for (int i = iu; i <= id; ++i) {
        s.DLVOLBR(jb) += static_cast<double>(s.BHKT(i) - s.BHKTOLD(i)) * s.DLX(i);
        if (kt == 2 && !s.LAYER2_WARNED && s.HKT(i) > s.H(2, jw)) {
            write_warning(s, layer2, {"Water surface is above the top of layer 2 in segment ", i, " at day ", s.JDAY});
            s.LAYER2_WARNED = true;
        }
    }

    // Stage 11: pressure and pressure gradient with the new surface-layer thickness.
    const int iut = s.UP_HEAD(jb) ? iu - 1 : iu;
    const int idt = s.DN_HEAD(jb) ? id + 1 : id;
    hydrostatic_pressure(s, iut, idt, cosa, true);
    pressure_gradient(s, iut, idt);
}

}  // namespace y4
