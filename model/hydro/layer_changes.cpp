// Surface layer addition and subtraction with the upstream segment changes: the layer block of
// the step (surface_layer_changes) and the three segment updates it calls.
#include "model/hydro/layer_changes.hpp"

#include <algorithm>
#include <string>

#include "model/heat/shading.hpp"
#include "model/hydro/density.hpp"
#include "model/quality/kinetics.hpp"
#include "model/state/messages.hpp"
#include "model/state/state.hpp"
#include "runtime/format/format.hpp"

namespace y4 {

namespace {

// Moves the surface layer of each waterbody up or down with the water surface and shifts the
// active upstream end of its branches to match. surface_layer_changes finds the lowest surface and
// repeats add_layer or subtract_layer while a threshold is passed. Both split or merge the two top
// cells of a branch, then call its segment update, which may activate or deactivate segments.
// Indices travel in the shared state (JW, JB, KT, IU, ID), so they must be set beforehand, and IU
// must be read again after a segment update. Z counts downward from the top of layer KT, so the
// lowest surface has the largest Z.
const char* const LOW_WATER = "Low water in segment ";
const char* const RAISING_BOTTOM = "Raising bottom layer at segment ";
const char* const LOWERING_SEGMENT = "Lowering segment ";

// Built on first use and shared by the bottom-raising and bottom-lowering warnings. The arguments
// must come as text, integer, text, integer, text, real to fit the format.
const rt::Format& segment_warning_format() {
    static const rt::Format f("(2(A,I8),A,F0.3)");
    return f;
}

// Depths to the bottom and to the middle of layers KT..KMX of segment i, from its surface
// layer thickness HKT(i).
void surface_depths(State& s, int jw, int kt, int i) {
    s.DEPTHB(kt, i) = s.HKT(i);
    s.DEPTHM(kt, i) = 0.5f * s.HKT(i);
    // When the surface layer is the last layer of the grid there is nothing below it to fill.
    if (kt + 1 > s.KMX) return;
    s.DEPTHB(kt + 1, i) = s.HKT(i) + s.H(kt + 1, jw);
    s.DEPTHM(kt + 1, i) = s.HKT(i) + 0.5f * s.H(kt + 1, jw);
    for (int k = kt + 2; k <= s.KMX; ++k) {
        s.DEPTHB(k, i) = s.DEPTHB(k - 1, i) + s.H(k, jw);
        // Middles lie half of each neighbouring thickness apart: layers of 1 and 2 give a step of
        // 1.5.
        s.DEPTHM(k, i) = s.DEPTHM(k - 1, i) + 0.5f * (s.H(k - 1, jw) + s.H(k, jw));
    }
}

// The partial layer KTI(i) above the surface layer's top and the full layers KTI+1..KT: the
// area of the surface cell of segment i from its surface deviation Z(i). `single` chooses the
// plain B(KT)*HKT of a cell that is its segment's only layer.
float surface_cell_area(const State& s, int jb, int kt, int i, bool single) {
    const int kti = s.KTI(i);
    const float cosa = s.COSA(jb);
    // EL(kt) - cosa*Z is the elevation of the water surface. Its height above the top of layer
    // KTI+1, divided by cosa to measure it across the sloping layers, times the width of KTI gives
    // the partial layer.
    float a = static_cast<float>(s.B(kti, i) * (s.EL(kt, i) - s.EL(kti + 1, i) - cosa * s.Z(i)) / cosa);
    if (single) a = s.B(kt, i) * s.HKT(i);
    for (int k = kti + 1; k <= kt; ++k) a += s.BH(k, i);
    return a;
}

// IUN rule: the first segment of the active range is one past the last segment with too few
// layers.
void iun_rule(const State& s, int jb, int kt, int i, int& iun) {
    // Example with NL = 2 and kt = 5: a bottom at layer 5 gives 0 < 1, so the range starts after
    // this segment, while a bottom at 6 gives 1 < 1 and passes. Callers go through i in ascending
    // order, so the last short segment decides.
    if (s.KB(i) - kt < s.NL(jb) - 1) iun = i + 1;
}

// The bottom layer of the upstream boundary segment IUN-1 of branch jb.
void upstream_boundary_bottom(State& s, int jw, int jb, int kt, int iun) {
    if (s.UH_EXTERNAL(jb)) {
        s.KB(iun - 1) = s.KB(iun);
    } else if (s.UH_INTERNAL(jb)) {
        const int uhs = s.UHS(jb);
        const int jbu = s.UH_BRANCH(jb);
        // Within one waterbody the layer numbers of both branches can be compared directly;
        // otherwise the bottom has to be matched by elevation.
        if (jbu >= s.BS(jw) && jbu <= s.BE(jw)) {
            s.KB(iun - 1) = std::min(s.KB(uhs), s.KB(iun));
        } else {
            const float e = s.EL(s.KB(uhs), uhs);
            int k = kt;
            while (k <= s.KMX && !(s.EL(k, iun) <= e)) ++k;
            // The search stops at the first layer of iun whose elevation is at or below that of
            // the linked segment's bottom layer. If none is found k is KMX+1, and the minimum
            // falls back to the bottom of iun.
            s.KB(iun - 1) = std::min(k, s.KB(iun));
        }
    }
}

// Segments iun..IU-1 of the current branch become active, initialised from the old upstream
// segment IU layer by layer; their heat and mass enter the branch totals. Leaves CUS(JB) and IU
// at iun.
void activate_segments(State& s, int iun) {
    static const rt::Format add_segments("(/17X,2(A,I0))");
    const int jw = s.JW, jb = s.JB, kt = s.KT, iu = s.IU;
    if (s.SNPON(jw)) s.units.write(s.SNPUNIT(jw), add_segments, {" Add segments ", iun, " through ", iu - 1});

    // Starts at iun-1 because the new boundary segment needs a surface and cell geometry too. HKT
    // must be set before BKT and the depths, which are derived from it.
    for (int i = iun - 1; i <= iu - 1; ++i) {
        s.Z(i) = s.Z(iu);
        s.KTI(i) = s.KTI(iu);
        s.HKT(i) = static_cast<float>(s.H(kt, jw) - s.Z(i));
        s.BHKT(i) = surface_cell_area(s, jb, kt, i, s.KTI(i) >= s.KB(i));
        s.BKT(i) = s.BHKT(i) / s.HKT(i);
        surface_depths(s, jw, kt, i);
    }
    // A separate pass, since each face averages its own segment with the next one, whose BHKT is
    // set only once the loop above has finished.
    for (int i = iun - 1; i <= iu - 1; ++i) s.BHRKT1(i) = 0.5f * (s.BHKT(i) + s.BHKT(i + 1));

    for (int i = iun; i <= iu - 1; ++i) {
        s.ICE(i) = s.ICE(iu);
        s.ICETH(i) = s.ICETH(iu);
        if (s.DYNAMIC_SHADE(i)) {
            // SHADING receives only the state, so the segment is handed over in I.
            s.I = i;
            SHADING(s);
        }
        for (int k = kt; k <= s.KB(i); ++k) {
            // The surface cell has its own area BHKT; the layers below it use the full-layer area
            // BH. The same volume v weights both the mass and the heat booked for the cell.
            const double a = k == kt ? s.BHKT(i) : s.BH(k, i);
            const double v = a * s.DLX(i);
            s.DXCELL(k, i) = s.INTERNAL_WEIR(k, i) ? 0.0f : s.DX(jw);
            s.T2(k, i) = s.T2(k, iu);
            s.T1(k, i) = s.T2(k, iu);
            s.U(k, i) = s.U(k, iu);
            s.U_SAVE(k, i) = s.U(k, iu);
            for (int j = 1; j <= s.NAC; ++j) {
                const int jc = s.CN(j);
                s.C2(k, i, jc) = s.C2(k, iu, jc);
                s.CONC_KIN(k, i, jc) = s.C2(k, iu, jc);
                s.CMBRT(jc, jb) += v * s.C2(k, iu, jc);
            }
            // Epiphyton is not copied from IU like the other state: each group starts from a fixed
            // 0.01.
            for (int je = 1; je <= s.EPC.extent3(); ++je) s.EPC(k, i, je) = 0.01f;
            s.ENLAYBR(jb) += v * s.T2(k, iu);
        }
        // AZ belongs to the interfaces between layers, so the bottom layer KB(i) has none.
        // Interfaces at an internal weir get zero.
        for (int k = kt; k <= s.KB(i) - 1; ++k) {
            const float az = s.INTERNAL_WEIR(k, i) ? 0.0f : s.AZ(k, iu);
            s.AZ(k, i) = az;
            s.AZ_SAVE(k, i) = az;
        }
    }

    // The old boundary face is now inside the branch.
    for (int k = s.KB(iun); k <= s.KB(iu); ++k) {
        s.U(k, iu - 1) = 0.0f;
        s.U_SAVE(k, iu - 1) = 0.0f;
        s.ADX(k, iu) = 0.0;
    }

    s.CUS(jb) = iun;
    // IU moves only now because the loops above run up to the old upstream segment. Callers that
    // kept a local copy of IU must read it again.
    s.IU = iun;
    upstream_boundary_bottom(s, jw, jb, kt, iun);
    if (s.UP_HEAD(jb))
        for (int k = kt; k <= s.KB(iun - 1) - 1; ++k) {
            s.AZ(k, iun - 1) = 1.4E-6f;
            s.AZ_SAVE(k, iun - 1) = 1.4E-6f;
        }
}

// Segments IU..iun-1 of the current branch stop being active: their heat and mass leave the
// branch totals and their state is cleared; the new boundary segment iun-1 takes the water
// surface of iun. Leaves CUS(JB) and IU at iun.
void deactivate_segments(State& s, int iun) {
    static const rt::Format subtract_segments("(/17X,A,I0,A,I0)");
    const int jw = s.JW, jb = s.JB, kt = s.KT, iu = s.IU;
    if (s.SNPON(jw))
        s.units.write(s.SNPUNIT(jw), subtract_segments, {" Subtract segments ", iu, " through ", iun - 1});

    const double dlt = s.DLT;
    for (int i = iu; i <= iun - 1; ++i) {
        // Must run before the clearing loop below, which wipes the temperatures and concentrations
        // these totals are taken from.
        double heat = static_cast<double>(s.T2(kt, i)) * s.VOLKT(i);
        for (int k = kt + 1; k <= s.KB(i); ++k) heat += static_cast<double>(s.T2(k, i)) * s.VOL(k, i);
        s.ENLAYBR(jb) -= heat;
        for (int j = 1; j <= s.NAC; ++j) {
            const int jc = s.CN(j);
            for (int k = kt; k <= s.KB(i); ++k) {
                const double v = k == kt ? s.VOLKT(i) : s.VOL(k, i);
                // CSRC is a rate per volume and is multiplied by the cell volume; CSRCE is already
                // a total for the cell and is not. The sources over DLT are booked together with
                // the removal of the stored mass.
                s.CMBRT(jc, jb) += dlt * (v * s.CSRC(k, i, jc) + s.CSRCE(k, i, jc)) - v * s.C2(k, i, jc);
            }
        }
    }

    const int kbn = s.KB(iun);
    // Starts at iu-1 so that the former boundary segment is cleared as well. Segment iun-1 is
    // cleared here too and gets its surface back further down.
    for (int i = iu - 1; i <= iun - 1; ++i) {
        s.MOM_SUM(i) = 0.0;
        s.Z(i) = 0.0;
        s.ICETH(i) = 0.0f;
        s.BHRHO(i) = 0.0;
        s.ICE(i) = false;
        for (int k = kt; k <= kbn; ++k) {
            s.ADX(k, i) = 0.0;
            s.DXCELL(k, i) = 0.0f;
            s.AZ_SAVE(k, i) = 0.0f;
            s.U_SAVE(k, i) = 0.0f;
            s.T2(k, i) = 0.0f;
            s.TSRCE(k, i) = 0.0f;
            s.QSS(k, i) = 0.0f;
            s.AZ(k, i) = 0.0f;
            s.U(k, i) = 0.0f;
            for (int j = 1; j <= s.NAC; ++j) {
                const int jc = s.CN(j);
                s.C2(k, i, jc) = 0.0f;
                s.CONC_KIN(k, i, jc) = 0.0f;
                s.C1(k, i, jc) = 0.0f;
                s.CSRCE(k, i, jc) = 0.0f;
                s.CSRC(k, i, jc) = 0.0f;
            }
        }
    }

    s.CUS(jb) = iun;
    s.IU = iun;

    const int ib = iun - 1;
    const double cosa = s.COSA(jb);
    // Gives iun-1 the same surface elevation as iun, not the same deviation. With cosa = 1, EL of
    // 100 at iun and 100.5 at iun-1, and Z(iun) = 0.2, the surface is at 99.8 and Z(iun-1) becomes
    // 0.7. It has to follow the clearing loop, which sets Z to zero.
    s.Z(ib) = (s.EL(kt, ib) - (s.EL(kt, iun) - cosa * s.Z(iun))) / cosa;
    s.Z_SAVE(ib) = s.Z(iun);
    s.KTI(ib) = s.KTI(iun);
    s.HKT(ib) = static_cast<float>(s.H(kt, jw) - s.Z(ib));
    s.BHKT(ib) = surface_cell_area(s, jb, kt, ib, kt >= s.KB(ib));
    s.BKT(ib) = s.BHKT(ib) / s.HKT(ib);
    s.BHRKT1(ib) = 0.5f * (s.BHKT(ib) + s.BHKT(iun));
    upstream_boundary_bottom(s, jw, jb, kt, iun);
}

// ZMIN(JW) again over the active segments of the waterbody (IZMIN is kept).
void largest_deviation(State& s, int jw) {
    // A start value far below real deviations, so that the first active segment replaces it.
    s.ZMIN(jw) = -1000.0;
    for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
        for (int i = s.CUS(jb); i <= s.DS(jb); ++i) s.ZMIN(jw) = std::max(s.ZMIN(jw), s.Z(i));
}

// Points the branch globals at jb. The segment updates and the kinetics take only the state and so
// depend on these; JW and KT must already be set.
void set_branch(State& s, int jb) {
    s.JB = jb;
    s.IU = s.CUS(jb);
    s.ID = s.DS(jb);
}

// add_layer runs this before and after the segment update, because IU may have moved upstream in
// between. It does nothing when constituents are off.
void kinetic_rates(State& s) {
    if (!s.CONSTITUENTS) return;
    TEMPERATURE_FACTORS(s);
    REACTION_RATES(s);
}

// One layer added on top of waterbody jw (KT decreases by one).
void add_layer(State& s, int jw) {
    static const rt::Format add_message("(/1X,13('*'),A,I0,A,F0.3,A,I0,13('*'))");
    if (s.SNPON(jw))
        s.units.write(s.SNPUNIT(jw), add_message,
                      {"   Add layer ", s.KT - 1, " at Julian day = ", s.JDAY, "    NIT = ", s.NIT});
    // KTWB is the lasting surface layer index of the waterbody and KT the working copy; both must
    // change together, and only after the message above has used the old KT.
    s.KTWB(jw) -= 1;
    const int kt = s.KT = s.KTWB(jw);
    const float h = s.H(kt, jw);
    const float h1 = s.H(kt + 1, jw);

    for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb) {
        set_branch(s, jb);
        const int iu = s.IU, id = s.ID;
        for (int i = iu - 1; i <= id + 1; ++i) {
            // Z now counts from the top of the new layer, which lies h higher. With h = 1, a
            // deviation of -0.9 becomes 0.1 and the new surface cell is 0.9 thick.
            s.Z(i) += h;
            s.HKT(i) = static_cast<float>(h - s.Z(i));
            surface_depths(s, jw, kt, i);
            // The old surface cell reached up through the new layer. Taking off the full area of
            // layer kt+1 leaves the part that lies in the new one. VOLKT and BKT below rely on
            // this reduced area.
            s.BHKT(i) -= s.BH(kt + 1, i);
            s.VOLKT(i) = s.BHKT(i) * s.DLX(i);
            s.BKT(i) = s.BHKT(i) / s.HKT(i);
            // Both parts of the divided cell keep the same temperature and concentrations, so the
            // split itself neither adds nor removes heat or mass.
            s.T2(kt, i) = s.T2(kt + 1, i);
            for (int j = 1; j <= s.NAC; ++j) {
                const int jc = s.CN(j);
                s.C2(kt, i, jc) = s.C2(kt + 1, i, jc);
                s.CSRC(kt, i, jc) = s.CSRC(kt + 1, i, jc);
            }
            s.RHO(kt, i) = DENSITY(s, s.T2(kt, i), std::max(s.TDS(kt, i), 0.0f), std::max(s.TISS(kt, i), 0.0f));
            // The biomass of the former surface cell is shared by wetted perimeter.
            for (int je = 1; je <= s.NEP; ++je) {
                const float pt = s.B(s.KTI(i), i) - s.B(kt + 1, i) + 2.0f * s.HKT(i);
                const float p1 = kt + 1 != s.KB(i) && kt + 2 <= s.KMX ? s.B(kt + 1, i) - s.B(kt + 2, i) + 2.0f * h1
                                                   : s.B(kt + 1, i) + 2.0f * h1;
                // Both cells end with the same biomass per wetted perimeter. With pt = 2, p1 = 3
                // and m = 10, f is 0.4 and the two densities are 10*0.4/2 = 2 and 10*0.6/3 = 2.
                const float f = pt / (pt + p1);
                // The old concentration times the whole former area, which is the sum of the two
                // new ones. It is read before EPC(kt+1) is overwritten below.
                const float m = s.EPC(kt + 1, i, je) * (s.BH(kt + 1, i) + s.BHKT(i));
                s.EPIBIO(kt, i, je) = m * f / pt;
                s.EPIBIO(kt + 1, i, je) = m * (1.0f - f) / p1;
                s.EPC(kt, i, je) = pt * s.EPIBIO(kt, i, je) / s.BHKT(i);
                s.EPC(kt + 1, i, je) = p1 * s.EPIBIO(kt + 1, i, je) / s.BH(kt + 1, i);
            }
        }
        for (int i = iu - 1; i <= id; ++i) {
            s.BHRKT1(i) = 0.5f * (s.BHKT(i) + s.BHKT(i + 1));
            s.U(kt, i) = s.U(kt + 1, i);
        }
        for (int i = iu; i <= id; ++i) {
            // ONE_LAYER still describes the column before the addition; it is refreshed only at
            // the end of the branch loop.
            if (s.ONE_LAYER(i)) {
                s.W(kt, i) = 0.0f;
            } else {
                const float bh1 = s.BH(kt + 1, i);
                // Continuity of layer kt+1: the flow through its top balances the flow through its
                // bottom plus the net outflow through its side faces, less its source. QSS still
                // belongs to the undivided cell, so only the area share of this layer counts.
                s.W(kt, i) = (-s.QSS(kt + 1, i) * bh1 / (bh1 + s.BHKT(i)) / s.DLX(i) +
                              s.W(kt + 1, i) * s.BB(kt + 1, i) +
                              (s.BHR(kt + 1, i) * s.U(kt + 1, i) - s.BHR(kt + 1, i - 1) * s.U(kt + 1, i - 1)) /
                                  s.DLX(i)) /
                             s.BB(kt, i);
            }
        }
        // The flow of the former surface layer at a head boundary, shared by face area.
        auto split = [&](float f, float e, auto&& q) {
            const float g = e + f;
            // The old total is read before q(kt+1) is overwritten. With f = 1, e = 3 and a total
            // of 8, the new layer gets 2 and the one below 6.
            const float total = q(kt + 1);
            q(kt) = f * total / g;
            q(kt + 1) = e * total / g;
        };
        if (s.UP_HEAD(jb)) {
            const float f = s.BHRKT1(iu - 1), e = s.BHR(kt + 1, iu - 1);
            split(f, e, [&](int k) -> float& { return s.QUH(k, jb); });
            split(f, e, [&](int k) -> float& { return s.TQUH(k, jb); });
            for (int j = 1; j <= s.NAC; ++j) {
                const int jc = s.CN(j);
                split(f, e, [&](int k) -> float& { return s.CQUH(k, jc, jb); });
            }
        }
        if (s.DN_HEAD(jb)) {
            const float f = s.BHRKT1(id), e = s.BHR(kt + 1, id);
            split(f, e, [&](int k) -> float& { return s.QDH(k, jb); });
            split(f, e, [&](int k) -> float& { return s.TQDH(k, jb); });
            for (int j = 1; j <= s.NAC; ++j) {
                const int jc = s.CN(j);
                split(f, e, [&](int k) -> float& { return s.CQDH(k, jc, jb); });
            }
        }
        for (int i = iu; i <= id - 1; ++i) s.DXCELL(kt, i) = s.INTERNAL_WEIR(kt, i) ? 0.0f : s.DX(jw);
        // Face i lies between segments i and i+1. The outer faces iu-1 and id take part only where
        // that end is a head boundary.
        const int az_first = s.UP_HEAD(jb) ? iu - 1 : iu;
        const int az_last = s.DN_HEAD(jb) ? id : id - 1;
        for (int i = az_first; i <= az_last; ++i) {
            const float az = s.INTERNAL_WEIR(kt, i) ? 0.0f : 1.4E-6f;
            s.AZ(kt, i) = az;
            s.AZ_SAVE(kt, i) = az;
        }

        kinetic_rates(s);
        segments_after_layer_addition(s);
        kinetic_rates(s);

        // Uses s.IU and not the local iu, so that segments just activated upstream are included.
        for (int i = s.IU; i <= id; ++i) {
            s.ONE_LAYER(i) = s.KTWB(jw) == s.KB(i);
            ++s.NTAC;
        }
        s.NTACMX = std::max(s.NTACMX, s.NTAC);
    }
}

// The surface layer of waterbody jw removed (KT increases by one); its water joins the layer
// below.
void subtract_layer(State& s, int jw) {
    static const rt::Format subtract_message("(/1X,13('*'),2(A,I0,A,F0.3),1X,13('*'))");
    if (s.SNPON(jw))
        s.units.write(s.SNPUNIT(jw), subtract_message,
                      {"Subtract layer ", s.KT, " at Julian day = ", s.JDAY, " NIT = ", s.NIT});
    s.KTWB(jw) += 1;
    const int kt = s.KT = s.KTWB(jw);
    const float hr = s.H(kt - 1, jw);

    for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb) {
        set_branch(s, jb);
        const int iu = s.IU, id = s.ID;
        if (s.CONSTITUENTS)
            for (int i = iu - 1; i <= id + 1; ++i) s.DO_AEROBIC(kt - 1, i) = 0.0f;
        for (int i = iu - 1; i <= id + 1; ++i) {
            const float g = s.BH(kt, i);
            // g is the area of the layer that stays and h the area of the merged cell, so g and h
            // - g are the mixing weights used below.
            const float h = g + s.BHKT(i);
            // The reference drops by the removed layer's thickness. With hr = 1, a deviation of
            // 0.7 becomes -0.3, and the surface now stands above the top of layer kt.
            s.Z(i) -= hr;
            s.HKT(i) = static_cast<float>(s.H(kt, jw) - s.Z(i));
            s.BHKT(i) = h;
            s.BKT(i) = h / s.HKT(i);
            if (s.ONE_LAYER(i)) {
                s.ENLAYBR(jb) -= static_cast<double>(s.T2(kt, i)) * s.VOLKT(i);
            } else {
                // Weighted by the face areas of the two layers, which keeps the flow through the
                // face. BHRKT1 must still be that of the removed layer here, so it is recomputed
                // only after this loop.
                s.U(kt, i) = (s.U(kt, i) * s.BHR(kt, i) + s.U(kt - 1, i) * s.BHRKT1(i)) / (s.BHRKT1(i) + s.BHR(kt, i));
                // Area-weighted mean: with g = 10 at 12 degrees and h - g = 2 at 18 degrees, the
                // merged cell gets (120 + 36) / 12 = 13 degrees.
                s.T2(kt, i) = (g * s.T2(kt, i) + (h - g) * s.T2(kt - 1, i)) / h;
            }
            // Set after the branch above, which needs the volume from before the merge.
            s.VOLKT(i) = h * s.DLX(i);
            for (int j = 1; j <= s.NAC; ++j) {
                const int jc = s.CN(j);
                s.C2(kt, i, jc) = (g * s.C2(kt, i, jc) + (h - g) * s.C2(kt - 1, i, jc)) / h;
                s.CSRC(kt, i, jc) = (g * s.CSRC(kt, i, jc) + (h - g) * s.CSRC(kt - 1, i, jc)) / h;
                // A cell total, so the two values are added, unlike the volume rate CSRC, which is
                // averaged. The removed layer is then zeroed.
                s.CSRCE(kt, i, jc) = s.CSRCE(kt - 1, i, jc) + s.CSRCE(kt, i, jc);
                s.CSRCE(kt - 1, i, jc) = 0.0f;
                s.CSRC(kt - 1, i, jc) = 0.0f;
            }
            for (int je = 1; je <= s.NEP; ++je) {
                // Two side walls plus the width that rests on the bed: the whole surface width in
                // a bottom cell, otherwise only what extends beyond the layer below.
                const float p = kt != s.KB(i) && kt + 1 <= s.KMX ? 2.0f * s.HKT(i) + s.B(s.KTI(i), i) - s.B(kt + 1, i)
                                              : 2.0f * s.HKT(i) + s.B(s.KTI(i), i);
                s.EPIBIO(kt, i, je) = ((h - g) * s.EPC(kt - 1, i, je) + g * s.EPC(kt, i, je)) / p;
                s.EPC(kt, i, je) = p * s.EPIBIO(kt, i, je) / h;
            }
        }
        for (int i = iu - 1; i <= id; ++i) s.BHRKT1(i) = 0.5f * (s.BHKT(i) + s.BHKT(i + 1));
        if (s.UP_HEAD(jb)) {
            // Boundary flows are totals per layer, so the removed layer's share is simply added to
            // the one below, the reverse of the split in add_layer.
            s.QUH(kt, jb) += s.QUH(kt - 1, jb);
            s.TQUH(kt, jb) += s.TQUH(kt - 1, jb);
            for (int j = 1; j <= s.NAC; ++j) s.CQUH(kt, s.CN(j), jb) += s.CQUH(kt - 1, s.CN(j), jb);
        }
        if (s.DN_HEAD(jb)) {
            s.QDH(kt, jb) += s.QDH(kt - 1, jb);
            s.TQDH(kt, jb) += s.TQDH(kt - 1, jb);
            for (int j = 1; j <= s.NAC; ++j) s.CQDH(kt, s.CN(j), jb) += s.CQDH(kt - 1, s.CN(j), jb);
        }

        segments_after_layer_subtraction(s);

        if (s.IU <= id) s.NTAC -= id - s.IU + 1;
        s.NTACMN = std::min(s.NTACMN, s.NTAC);
    }
}

}  // namespace

void segments_after_layer_addition(State& s) {
    const int jb = s.JB, kt = s.KT;
    // If no segment is too shallow, iun stays at US and the whole branch is active.
    int iun = s.US(jb);
    if (s.SLOPE(jb) == 0.0f) {
        for (int i = s.US(jb); i <= s.DS(jb); ++i) iun_rule(s, jb, kt, i, iun);
    } else {
        for (int i = s.US(jb) - 1; i <= s.DS(jb) + 1; ++i) {
            // The bottom lies deeper than KBI. It goes back one layer per added layer until it
            // reaches KBI.
            if (s.KBI(i) < s.KB(i)) {
                s.DXCELL(s.KB(i), i) = 0.0f;
                s.KB(i) -= 1;
                // A bottom is shared by the faces on both sides, so KBMIN of face i and of face
                // i-1 are both renewed. The two tests skip the outer face that has no neighbour.
                if (i != s.DS(jb) + 1) s.KBMIN(i) = std::min(s.KB(i), s.KB(i + 1));
                if (i != s.US(jb) - 1) s.KBMIN(i - 1) = std::min(s.KB(i - 1), s.KB(i));
                write_warning(s, segment_warning_format(),
                              {RAISING_BOTTOM, i, " on iteration ", s.NIT, " at Julian day ", s.JDAY});
            }
            // A boundary segment never starts the active range: the downstream one would put
            // it past the branch.
            if (i >= s.US(jb) && i <= s.DS(jb)) iun_rule(s, jb, kt, i, iun);
        }
    }
    // Only a move upstream is acted on here; an iun at or beyond IU leaves the range as it is.
    if (iun < s.IU) activate_segments(s, iun);
}

void segments_after_layer_subtraction(State& s) {
    const int jw = s.JW, jb = s.JB, kt = s.KT;
    if (s.SLOPE(jb) != 0.0f) {
        for (int i = s.US(jb) - 1; i <= s.DS(jb) + 1; ++i) {
            // The column ended above the new surface layer, so its bottom is lowered to kt. The
            // segment with the lowest surface is excluded, keeps its short column and can drop out
            // of the active range below.
            if (s.KB(i) < kt && i != s.IZMIN(jw)) {
                s.KB(i) = kt;
                // The cell in layer kt is new to this segment and takes the values of the former
                // bottom cell above it.
                s.T2(kt, i) = s.T2(kt - 1, i);
                for (int j = 1; j <= s.NAC; ++j) s.C2(kt, i, s.CN(j)) = s.C2(kt - 1, i, s.CN(j));
                s.DXCELL(kt, i) = s.DX(jw);
                if (i != s.DS(jb) + 1) s.KBMIN(i) = std::min(kt, s.KB(i + 1));
                if (i != s.US(jb) - 1) s.KBMIN(i - 1) = std::min(s.KB(i - 1), kt);
                write_warning(s, segment_warning_format(),
                              {LOWERING_SEGMENT, i, " on iteration ", s.NIT, " at Julian day ", s.JDAY});
            }
        }
    }
    int iun = s.US(jb);
    for (int i = s.US(jb); i <= s.DS(jb); ++i) {
        s.ONE_LAYER(i) = s.KTWB(jw) == s.KB(i);
        iun_rule(s, jb, kt, i, iun);
    }
    // At least two segments must stay active. With DS = 10, iun = 9 leaves segments 9 and 10,
    // while iun = 10 ends the run. The test comes before any segment is removed.
    if (iun > s.DS(jb) - 1)
        throw FatalEnd(FatalEnd::Kind::InsufficientSegments,
                       "Fatal error - insufficient segments in branch " + std::to_string(jb));
    // Segments upstream that a lowered bottom gave enough layers come in as after an addition.
    if (iun > s.IU) deactivate_segments(s, iun);
    else if (iun < s.IU) activate_segments(s, iun);
}

void downstream_link_update(State& s) {
    for (int jb = 1; jb <= s.NBR; ++jb) {
        const int dhs = s.DHS(jb);
        if (dhs <= 0) continue;
        int jjb = 0;
        for (int j = 1; j <= s.NBR && jjb == 0; ++j)
            if (s.US(j) <= dhs && dhs <= s.DS(j)) jjb = j;
        // Example: DHS = 12 in a branch of segments 10 to 20 whose active range starts at 14 gives
        // DHSI = 14. In other cases DHSI is left as it is.
        if (jjb != 0 && dhs < s.CUS(jjb)) s.DHSI(jb) = s.CUS(jjb);
    }
}

void surface_layer_changes(State& s) {
    static const rt::Format low_water("(A,I0,2(A,F0.3))");
    for (int jw = 1; jw <= s.NWB; ++jw) {
        s.JW = jw;
        s.KT = s.KTWB(jw);
        s.ZMIN(jw) = -1000.0;
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
            for (int i = s.CUS(jb); i <= s.DS(jb); ++i) {
                // Strictly greater, so of several equally low segments the first one is kept in
                // IZMIN and JBIZMIN.
                if (s.Z(i) > s.ZMIN(jw)) {
                    s.IZMIN(jw) = i;
                    s.JBIZMIN = jb;
                }
                s.ZMIN(jw) = std::max(s.ZMIN(jw), s.Z(i));
            }

        // With layers 1 thick, one is added when even the lowest surface is more than 0.85 above
        // the top of layer KT, and one is removed when it is more than 0.60 below. The gap
        // prevents flipping: after an addition at -0.85 the deviation is 0.15. KT = 2 blocks an
        // addition, so layer 1 never becomes the surface layer.
        s.ADD_LAYER = s.ZMIN(jw) < -0.85f * s.H(s.KT - 1, jw) && s.KT != 2;
        s.SUBTRACT_LAYER = s.ZMIN(jw) > 0.60f * s.H(s.KT, jw);

        // On a sloping branch the layer is kept when only one grid layer lies below KT and the
        // lowest segment has no other layer of its own. The message follows only once the surface
        // is more than 99 percent down the layer, but WARNING_OPEN is set either way.
        if (s.SUBTRACT_LAYER && s.JBIZMIN >= 1 && s.SLOPE(s.JBIZMIN) > 0.0f && s.KT == s.KMX - 1 &&
            s.ONE_LAYER(s.IZMIN(jw))) {
            s.SUBTRACT_LAYER = false;
            s.WARNING_OPEN = true;
            if (s.ZMIN(jw) > 0.99f * s.H(s.KT, jw))
                write_warning(s, low_water,
                              {LOW_WATER, s.IZMIN(jw), " water surface deviation = ", s.ZMIN(jw), " at day ", s.JDAY});
        }

        // A fast rise can need several layers in one step: with layers 1 thick, Z = -1.85 becomes
        // -0.85, which passes the looser 0.80 limit, and then 0.15, which stops. ZMIN must be
        // found again after each change, since both Z and the active range have moved.
        while (s.ADD_LAYER) {
            add_layer(s, jw);
            largest_deviation(s, jw);
            s.ADD_LAYER = s.ZMIN(jw) < -0.80f * s.H(s.KT - 1, jw) && s.KT != 2;
        }
        while (s.SUBTRACT_LAYER) {
            subtract_layer(s, jw);
            largest_deviation(s, jw);
            s.SUBTRACT_LAYER = s.ZMIN(jw) > 0.60f * s.H(s.KT, jw);
        }
    }
    // Runs after the last waterbody because a branch may join one in another waterbody, whose CUS
    // must be final.
    downstream_link_update(s);
    for (int jw = 1; jw <= s.NWB; ++jw) {
        s.VOLSR(jw) = 0.0;
        s.VOLTR(jw) = 0.0;
    }
}

}  // namespace y4
