// The surface water budget of a pass (surface_budget) and the layer placement of a tributary
// (place_tributary). The volumes and the heat of these flows are accounted by the heat step from
// EV, PRSNP, QTRFR, QDT and QSW as left here.
#include "model/hydro/surface_budget.hpp"

#include <algorithm>
#include <cmath>

#include "model/boundary/withdrawal.hpp"
#include "model/hydro/density.hpp"
#include "model/state/branch_walk.hpp"
#include "model/state/state.hpp"
#include "model/structures/waterbody.hpp"

namespace y4 {

namespace {

// Saturation vapour pressure in mm of mercury, with the constants over ice below 0 degrees.
float vapour_pressure(float t) {
    const float a = t < 0.0f ? 9.5f : 7.5f;
    const float b = t < 0.0f ? 265.5f : 237.3f;
    return std::exp(2.3026f * (a * t / (t + b) + 0.6609f));
}

// The evaporation wind function of waterbody JW for a surface at TS and a wind W at 2 m.
float wind_function(const State& s, int jw, float ts, float w) {
    if (!s.RHEVC_ON(jw)) return s.AFW(jw) + s.BFW(jw) * std::pow(w, s.CFW(jw));
    // Free convection from the virtual-temperature difference, never below the forced term, so
    // the function is never negative, also in calm, stable air.
    const float ea = vapour_pressure(s.TDEW(jw));
    const float es = vapour_pressure(ts);
    const float tav = (s.TAIR(jw) + 273.0f) / (1.0f - 0.378f * ea / 760.0f);
    const float tsv = (ts + 273.0f) / (1.0f - 0.378f * es / 760.0f);
    const float dtv = std::max(tsv - tav, 0.0084f * w * w * w);
    return 3.59f * std::pow(dtv, 1.0f / 3.0f) + 4.26f * w;
}

void evaporation(State& s, int jw, int kt, int iu, int id) {
    for (int i = iu; i <= id; ++i) {
        const float ts = s.T1(kt, i), td = s.TDEW(jw);
        const float fw = wind_function(s, jw, ts, s.WIND2(i));
        const float tm = (ts + td) * 0.5f;
        float ev = (0.35f + 0.015f * tm + 0.0012f * tm * tm) * (ts - td) * fw * s.B(s.KTI(i), i) * s.DLX(i) / 2.45e9f;
        if (s.ICE(i) || ev < 0.0f) ev = 0.0f;
        s.EV(i) = ev;
        s.QSS(kt, i) -= ev;
    }
}

void precipitation(State& s, int jb, int kt, int iu, int id) {
    for (int i = iu; i <= id; ++i) {
        s.PRSNP(i) = s.PR(jb) * s.B(s.KTI(i), i) * s.DLX(i);
        s.QSS(kt, i) += s.PRSNP(i);
    }
}

// Placed by density: from the layer whose density the inflow reaches up to the surface, each
// layer taking at most half its volume of the step's inflow, then down from below the starting
// layer; what is left below the bottom enters the surface layer.
void place_by_density(State& s, int jt, int i) {
    const int kt = s.KT, kb = s.KB(i);
    float ss = 0.0f;
    for (int jc = s.NSSS; jc <= s.NSSE; ++jc) ss += s.CTR(jc, jt);
    const float tds = s.NCT >= 1 ? s.CTR(1, jt) : 0.0f;
    const float rhoin = DENSITY(s, s.TTR(jt), tds, ss);

    int k = kt;
    while (k < kb && rhoin > s.RHO(k, i)) ++k;
    s.KTTR(jt) = k;
    s.KBTR(jt) = k;

    const float vin = s.QTR(jt) * s.DLT;
    float vrem = vin, fr = 1.0f;
    int d = -1;
    while (fr > 0.0f) {
        if (k > kb) {
            s.QTRFR(kt, jt) += fr;
            fr = 0.0f;
            continue;
        }
        const float hv = 0.5f * (k == kt ? s.VOLKT(i) : s.VOL(k, i));
        const bool more = vrem > hv;
        if (more) {
            s.QTRFR(k, jt) = hv / vin;
            fr -= hv / vin;
            vrem -= hv;
        } else {
            s.QTRFR(k, jt) = fr;
            fr = 0.0f;
        }
        if (d == -1)
            s.KTTR(jt) = k;
        else
            s.KBTR(jt) = std::min(k, kb);
        if (more && d == -1 && k == kt) {
            d = 1;
            k = s.KBTR(jt) + 1;
        } else {
            k += d;
        }
    }
}

// Placed between the given elevations or over the whole depth, in proportion to the layer areas.
void place_by_area(State& s, int jt, int i) {
    const int kt = s.KT, kb = s.KB(i);
    int ktop = kt, kbot = kb;
    if (s.PLACE_SPECIFY(jt)) {
        // The searches stop at the grid's ends: a top below every layer boundary, or a bottom
        // above every one, then falls to the clipping below.
        ktop = 2;
        while (ktop < s.KMX && s.EL(ktop, i) > s.ETTR(jt)) ++ktop;
        kbot = s.KMX - 1;
        while (kbot > 1 && s.EL(kbot, i) < s.EBTR(jt)) --kbot;
    }
    // Within the water column: an interval that misses it, or is reversed, gives one layer.
    ktop = std::clamp(ktop, kt, kb);
    kbot = std::clamp(kbot, kt, kb);
    if (kbot < ktop) kbot = ktop;
    s.KTTR(jt) = ktop;
    s.KBTR(jt) = kbot;

    auto area = [&](int k) { return k == kt ? s.BHKTOLD(i) : s.BH(k, i); };
    float sum = 0.0f;
    for (int k = ktop; k <= kbot; ++k) sum += area(k);
    for (int k = ktop; k <= kbot; ++k) s.QTRFR(k, jt) = area(k) / sum;
}

void tributaries(State& s, int jb, int iu) {
    for (int jt = 1; jt <= s.JTT; ++jt) {
        if (s.JBTR(jt) != jb) continue;
        const int i = s.I = std::max(iu, s.ITR(jt));
        place_tributary(s, jt, i);
        for (int k = s.KTTR(jt); k <= s.KBTR(jt); ++k) s.QSS(k, i) += s.QTR(jt) * s.QTRFR(k, jt);
    }
}

// Spread over the branch in proportion to the surface area of each segment.
void distributed_tributary(State& s, int jb, int kt, int iu, int id) {
    double a = 0.0;
    for (int i = iu; i <= id; ++i) a += static_cast<double>(s.B(s.KTI(i), i)) * s.DLX(i);
    for (int i = iu; i <= id; ++i) {
        // A branch without surface area takes no distributed inflow.
        s.QDT(i) = a > 0.0 ? static_cast<float>(s.QDTR(jb) * s.B(s.KTI(i), i) * s.DLX(i) / a) : 0.0f;
        s.QSS(kt, i) += s.QDT(i);
    }
}

// The control file's withdrawals; those of the structures were taken in the structure transfers.
void withdrawals(State& s, int jb) {
    for (int jwd = 1; jwd <= s.NWD; ++jwd) {
        if (s.JBWD(jwd) != jb) continue;
        const int i = s.I = std::max(s.CUS(jb), s.IWD(jwd));
        LATERAL_WITHDRAWAL(s, jwd);
        for (int k = s.KTW(jwd); k <= s.KBW(jwd); ++k) s.QSS(k, i) -= s.QSW(k, jwd);
    }
}

// The volumes that crossed an internal head boundary in the previous step leave (upstream) or
// enter (downstream) the boundary segment of the other branch, unless the two branches are
// joined both ways, where the face flows carry the water.
void internal_heads(State& s, int jw, int jb, int kt, int iu, int id) {
    const float dlt = s.DLT;
    if (s.UH_INTERNAL(jb)) {
        const int jj = s.UH_BRANCH(jb);
        const bool both_ways = s.UHS(jb) == s.DS(jj) && s.DHS(jj) == s.US(jb);
        if (!both_ways) {
            if (s.BS(jw) <= jj && jj <= s.BE(jw)) {
                const int seg = s.UHS(jb);
                for (int k = kt; k <= s.KB(iu - 1); ++k) s.QSS(k, seg) -= s.VOLUH(k, jb) / dlt;
            } else {
                UPSTREAM_HEAD_LINK(s);
            }
        }
    }
    if (s.DH_INTERNAL(jb)) {
        const int jj = s.DH_BRANCH(jb);
        const bool both_ways = s.DHS(jb) == s.US(jj) && s.UHS(jj) == s.DS(jb);
        if (!both_ways) {
            if (s.BS(jw) <= jj && jj <= s.BE(jw)) {
                const int seg = s.DHSI(jb);
                for (int k = kt; k <= s.KB(id + 1); ++k) s.QSS(k, seg) += s.VOLDH(k, jb) / dlt;
            } else {
                DOWNSTREAM_HEAD_LINK(s);
            }
        }
    }
}

}  // namespace

void place_tributary(State& s, int JT, int I) {
    for (int k = s.KT; k <= s.KB(I); ++k) s.QTRFR(k, JT) = 0.0f;
    if (s.PLACE_DENSITY(JT))
        place_by_density(s, JT, I);
    else
        place_by_area(s, JT, I);
}

void surface_budget(State& s) {
    walk_branches(s, [&](int jb) {
        const int jw = s.JW, kt = s.KT, iu = s.IU, id = s.ID;
        if (s.EVAPORATION(jw)) evaporation(s, jw, kt, iu, id);
        if (s.PRECIPITATION(jw)) precipitation(s, jb, kt, iu, id);
        if (s.TRIBUTARIES) tributaries(s, jb, iu);
        if (s.DIST_TRIB(jb)) distributed_tributary(s, jb, kt, iu, id);
        if (s.WITHDRAWALS) withdrawals(s, jb);
        internal_heads(s, jw, jb, kt, iu, id);
    });

    if (!s.TRIBUTARIES) return;
    for (int jw = 1; jw <= s.NWB; ++jw)
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
            for (int jt = 1; jt <= s.JTT; ++jt) {
                if (s.JBTR(jt) != jb) continue;
                const int i = std::max(s.CUS(jb), s.ITR(jt));
                const float q = std::fabs(s.QTR(jt));
                for (int k = s.KTWB(jw); k <= s.KBMIN(i); ++k) s.QLAT(k, i) += q * s.QTRFR(k, jt);
            }
}

}  // namespace y4
