// Wind and momentum terms of a branch (WIND_AND_JUNCTION_TERMS, MOMENTUM_TERMS). The terms of
// index (K,I) belong to the face between segments I and I+1, where U(K,I) lives.
#include "model/hydro/momentum.hpp"

#include <cmath>

#include "model/hydro/branch_boundaries.hpp"
#include "model/state/state.hpp"
#include "model/structures/waterbody.hpp"

namespace y4 {
namespace {

bool in_waterbody(const State& s, int jw, int jb) { return s.BS(jw) <= jb && jb <= s.BE(jw); }

// Drag coefficient of the wind at 10 m.
float drag(float w10) {
    if (w10 < 1.0f) return 0.0f;
    if (w10 < 15.0f) return 0.0005f * std::sqrt(w10);
    return 0.0026f;
}

// Face area of layer K at face I: the surface layer with its start-of-step area.
float face_area(const State& s, int k, int i) { return k == s.KT ? s.BHRKTOLD(i) : s.BHR(k, i); }

// Momentum and lateral inflow of the branches that start or end at segment i.
void junction_momentum(State& s, int jw, int jb, int i) {
    const int kt = s.KT;
    const float dlt = s.DLT;
    for (int jjb = 1; jjb <= s.NBR; ++jjb) {
        s.JJB = jjb;
        if (!s.DAM_INFLOW(jjb) && i == s.UHS(jjb)) {
            const int us = s.US(jjb);
            s.DPHI0 = s.PHI0(i) - s.PHI0(us);
            if (in_waterbody(s, jw, jjb)) {
                for (int k = kt; k <= s.KBMIN(i); ++k) {
                    if (!(s.U(k, us) < 0.0f)) continue;
                    s.ADMXJ(k, i) += std::cos(s.DPHI0) * std::fabs(s.U(k, us)) * s.VOLUH(k, jjb) / (dlt * s.DLX(i));
                    s.QLAT(k, i) += std::fabs(std::sin(s.DPHI0)) * std::fabs(s.VOLUH(k, jjb) / dlt);
                }
            } else {
                UPSTREAM_FLOW_LINK(s);
            }
        }
        if (i == s.DHS(jjb)) {
            const int ds = s.DS(jjb);
            s.DPHI0 = s.PHI0(i) - s.PHI0(ds);
            // The two branches continue one another: the flow enters through the upstream face.
            if (i == s.US(jb) && s.UHS(jb) == ds) continue;
            if (in_waterbody(s, jw, jjb)) {
                for (int k = kt; k <= s.KBMIN(i); ++k) {
                    if (!(s.U(k, ds) >= 0.0f)) continue;
                    s.ADMXJ(k, i) += std::cos(s.DPHI0) * s.U(k, ds) * s.VOLDH(k, jjb) / (dlt * s.DLX(i));
                    s.QLAT(k, i) += std::fabs(std::sin(s.DPHI0)) * s.VOLDH(k, jjb) / dlt;
                }
            } else {
                DOWNSTREAM_FLOW_LINK(s);
            }
        }
    }
}

// Friction factor of a layer whose hydraulic radius is r: Manning or Chezy.
float friction_factor(const State& s, int jw, int i, float r) {
    if (s.MANNING(jw)) return State::G * s.FRIC(i) * s.FRIC(i) / std::pow(r, 0.3333333f);
    return s.FRIC(i) == 0.0f ? 0.0f : State::G / (s.FRIC(i) * s.FRIC(i));
}

// The part of a cell's wetted perimeter that the change of width to the cell below adds: the
// step's size either way, so an undercut bank (a cell wider than the one above it) still wets a
// positive perimeter; where widths narrow downward it is the plain difference.
float width_step(float upper, float lower) { return std::fabs(upper - lower); }

// Shear stress at the top of each layer and friction plus shear at its bottom, face i.
void shear_and_friction(State& s, int jw, int i) {
    const int kt = s.KT, km = s.KBMIN(i), kti = s.KTI(i);
    const bool one = s.ONE_LAYER(i), implicit = s.IMPLICIT_AZ(jw);
    const float wshx = s.WSHX(i);

    s.ST(kt, i) = wshx * s.BR(kti, i);
    if (!one) {
        s.ST(kt + 1, i) = wshx * s.DECAY(kt, i) * s.BR(kt + 1, i);
        if (!implicit)
            s.ST(kt + 1, i) += 0.5f * (s.BR(kt, i) + s.BR(kt + 1, i)) * s.AZ(kt, i) *
                               (s.U(kt, i) - s.U(kt + 1, i)) / (0.5f * (s.AVHKT(i) + s.AVHKT(i + 1)));
        for (int k = kt + 2; k <= km; ++k) {
            s.ST(k, i) = wshx * s.DECAY(k - 1, i) * s.BR(k, i);
            if (!implicit)
                s.ST(k, i) += 0.5f * (s.BR(k - 1, i) + s.BR(k, i)) * s.AZ(k - 1, i) *
                              (s.U(k - 1, i) - s.U(k, i)) / s.AVH(k - 1, jw);
        }
    }

    // Surface layer: its start-of-step area over the perimeter of the side walls and the step
    // to the layer below.
    float f;
    if (s.MANNING(jw)) {
        const float r = s.BHRKTOLD(i) / (2.0f * s.HRKT1(i) + width_step(s.BR(kti, i), s.BR(kt + 1, i)));
        f = State::G * s.FRIC(i) * s.FRIC(i) / std::pow(r, 0.33333334f);
    } else {
        f = friction_factor(s, jw, i, 0.0f);
    }
    float p = one ? 2.0f * s.HRKT1(i) + s.BR(kti, i) : 2.0f * s.HRKT1(i) + width_step(s.BR(kti, i), s.BR(kt + 1, i));
    s.SB(kt, i) = std::fabs(s.U(kt, i)) * (p * f * s.U(kt, i));

    // Chezy friction is the segment's, the same below the surface.
    const bool manning = s.MANNING(jw);
    const float chezy = manning ? 0.0f : friction_factor(s, jw, i, 0.0f);
    for (int k = kt + 1; k <= km - 1; ++k) {
        p = 2.0f * s.H(k, jw) + width_step(s.BR(k, i), s.BR(k + 1, i));
        f = manning ? friction_factor(s, jw, i, s.BHR(k, i) / p) : chezy;
        s.SB(k, i) = std::fabs(s.U(k, i)) * (f * p * s.U(k, i));
    }
    if (!one && km != kt) {
        f = friction_factor(s, jw, i, s.BHR(km, i) / (2.0f * s.H(km, jw) + s.BR(km, i)));
        p = km == s.KB(i) ? 2.0f * s.H(km, jw) + s.BR(km, i)
                          : 2.0f * s.H(km, jw) + width_step(s.BR(km, i), s.BR(km + 1, i));
        s.SB(km, i) = std::fabs(s.U(km, i)) * (p * f * s.U(km, i));
    }
    if (!one) {
        s.SB(kt, i) += s.ST(kt + 1, i);
        for (int k = kt + 1; k <= km - 1; ++k) s.SB(k, i) += s.ST(k + 1, i);
    }
    // The wind stress that reaches the bottom.
    s.SB(km, i) += 0.5f * wshx * s.DECAY(km, i) * (s.BR(km - 1, i) + s.BR(km, i));
}

// Horizontal advection and diffusion of momentum, and vertical advection, at the face i.
void advection_and_diffusion(State& s, int jw, int i) {
    const int kt = s.KT;
    for (int k = kt; k <= s.KBMIN(i); ++k) {
        const float ar = k == kt ? s.BHKTOLD(i + 1) : s.BH(k, i + 1);
        const float al = k == kt ? s.BHKTOLD(i) : s.BH(k, i);
        const float ur = (s.U(k, i) + s.U(k, i + 1)) * 0.5f;
        const float ul = (s.U(k, i) + s.U(k, i - 1)) * 0.5f;
        const float a = ur >= 0.0f ? 1.0f : 0.0f;
        const float b = ul >= 0.0f ? 1.0f : 0.0f;
        s.ADMX(k, i) = (ar * ur * (a * s.U(k, i) + (1.0f - a) * s.U(k, i + 1)) -
                        al * ul * (b * s.U(k, i - 1) + (1.0f - b) * s.U(k, i))) /
                       s.DLXR(i);
        s.DM(k, i) = s.AX(jw) *
                     ((s.U(k, i + 1) - s.U(k, i)) * ar / s.DLX(i + 1) - (s.U(k, i) - s.U(k, i - 1)) * al / s.DLX(i)) /
                     s.DLXR(i);
    }
    for (int k = kt; k <= s.KB(i) - 1; ++k) {
        const float w = 0.5f * (s.W(k, i) + s.W(k, i + 1));
        const float c = w >= 0.0f ? 1.0f : 0.0f;
        s.ADMZ(k, i) = 0.5f * (s.BR(k, i) + s.BR(k + 1, i)) * w * (c * s.U(k, i) + (1.0f - c) * s.U(k + 1, i));
    }
}

// The BHRHO term of layer k > KT of the face i.
double area_over_density_layer(const State& s, int k, int i) {
    return static_cast<double>(s.BH(k, i + 1) / s.RHO(k, i + 1)) + static_cast<double>(s.BH(k, i) / s.RHO(k, i));
}

// BHRHO of the face i, layers down to KBMIN(i).
double area_over_density(const State& s, int i) {
    const int kt = s.KT;
    double sum = static_cast<double>(s.BHKTOLD(i + 1) / s.RHO(kt, i + 1)) +
                 static_cast<double>(s.BHKTOLD(i) / s.RHO(kt, i));
    for (int k = kt + 1; k <= s.KBMIN(i); ++k) sum += area_over_density_layer(s, k, i);
    return sum;
}

// Layer k's part of the FLOW_SUM of an interior segment i, added to sum.
void add_segment_flow_layer(const State& s, int k, int i, double& sum) {
    sum += static_cast<double>((s.ADMXJ(k, i) - s.ADMXJ(k, i - 1)) * s.DLT);
    sum += static_cast<double>(s.U(k, i) * face_area(s, k, i));
    sum -= static_cast<double>(s.U(k, i - 1) * face_area(s, k, i - 1));
    sum -= static_cast<double>(s.QSS(k, i));
}

// FLOW_SUM of an interior segment i: junction momentum and the flows through its two faces,
// less its sources.
double segment_flow_sum(const State& s, int i) {
    double sum = 0.0;
    for (int k = s.KT; k <= s.KB(i); ++k) add_segment_flow_layer(s, k, i, sum);
    return sum;
}

// Layer k's part of the MOM_SUM of the face i, added to sum; a head-boundary face has no
// advection or diffusion.
void add_face_momentum_layer(const State& s, int k, int i, bool interior, double& sum) {
    sum += static_cast<double>(s.ST(k, i));
    sum -= static_cast<double>(s.SB(k, i));
    if (interior) {
        sum -= static_cast<double>(s.ADMX(k, i));
        sum += static_cast<double>(s.DM(k, i));
    }
    sum -= static_cast<double>(s.HDG(k, i));
    sum += static_cast<double>(s.GRAV(k, i));
}

// MOM_SUM of the face i over layers down to kb.
double face_momentum_sum(const State& s, int i, int kb, bool interior) {
    double sum = 0.0;
    for (int k = s.KT; k <= kb; ++k) add_face_momentum_layer(s, k, i, interior, sum);
    return sum;
}

// BHRHO, FLOW_SUM and MOM_SUM of an interior face i in one pass down its column: the three
// sums, each in the order of its own function, side by side.
void interior_face_sums(State& s, int i) {
    const int kt = s.KT, km = s.KBMIN(i), kb = s.KB(i);
    double area = static_cast<double>(s.BHKTOLD(i + 1) / s.RHO(kt, i + 1)) +
                  static_cast<double>(s.BHKTOLD(i) / s.RHO(kt, i));
    double flow = 0.0, momentum = 0.0;
    for (int k = kt; k <= kb; ++k) {
        if (k > kt && k <= km) area += area_over_density_layer(s, k, i);
        add_segment_flow_layer(s, k, i, flow);
        add_face_momentum_layer(s, k, i, true, momentum);
    }
    s.BHRHO(i) = area;
    s.FLOW_SUM(i) = flow;
    s.MOM_SUM(i) = momentum;
}

// GRAV of the face i: the along-channel weight of its layers.
void gravity(State& s, int i, float g, float sina) {
    const int kt = s.KT;
    s.GRAV(kt, i) = 0.5f * (s.BKT(i) + s.BKT(i + 1)) * s.HRKT1(i) * g * sina;
    for (int k = kt + 1; k <= s.KB(i); ++k) s.GRAV(k, i) = g * s.BHR(k, i) * sina;
}

}  // namespace

void WIND_AND_JUNCTION_TERMS(State& s) {
    const int jw = s.JW, jb = s.JB, kt = s.KT, iu = s.IU, id = s.ID;
    const int iut = branch_first_column(s, jb, iu), idt = branch_last_column(s, jb, id);
    const float phi = s.PHI(jw);
    const float log_height = std::log(s.WINDH(jw) / 0.01f);

    for (int i = iu - 1; i <= id + 1; ++i) {
        s.W10(i) = s.WIND(jw) * s.WSC(i) * 6.9077554f / log_height;
        s.FETCH(i) = std::cos(phi - s.PHI0(i)) >= 0.0f ? s.FETCHU(i, jb) : s.FETCHD(i, jb);
        s.FETCH(i) = std::fmax(s.FETCH(i), s.DLX(i));
        if (s.FETCH_CALC(jw)) {
            const float f = 0.8f * std::log(0.5f * s.FETCH(i)) - 1.0718f;
            s.W10(i) = s.W10(i) * (5.0f * f + 4.6052f) / (3.0f * f + 9.2103f);
        }
        s.CZ(i) = drag(s.W10(i));
    }

    for (int i = iut; i <= idt - 1; ++i) {
        s.I = i;
        const float stress = s.W10(i) * s.W10(i) * s.CZ(i) * 1.25f / 1000.0f;
        s.WSHX(i) = std::cos(phi - s.PHI0(i)) * stress * s.WIND_ICE(i);
        s.WSHY(i) = std::fabs(std::sin(phi - s.PHI0(i))) * stress * s.WIND_ICE(i);

        s.WAVEP = 0.0f;
        if (s.W10(i) != 0.0f) s.WAVEP = 0.0695f * std::pow(s.FETCH(i), 0.233f) * std::pow(s.W10(i), 0.534f);
        const float a = -8.0f * State::PI * State::PI / (State::G * s.WAVEP * s.WAVEP + 1.0e-20f);
        // Below the depth where the exponent reaches its floor (everywhere once calm) the decay
        // is the floor's, exp(-30), found once.
        static const float floor_decay = std::exp(-30.0f);
        for (int k = kt; k <= s.KBMIN(i); ++k) {
            const float x = std::fmax(a * s.DEPTHB(k, i), -30.0f);
            s.DECAY(k, i) = x == -30.0f ? floor_decay : std::exp(x);
        }

        junction_momentum(s, jw, jb, i);

        s.LAT_SHEAR(kt, i) = 0.125f * s.FI(jw) * s.RHO(kt, i) *
                             std::pow(s.QLAT(kt, i) / (s.DLX(i) * s.HKTOLD(i)), 2.0f);
        for (int k = kt + 1; k <= s.KBMIN(i); ++k)
            s.LAT_SHEAR(k, i) = 0.125f * s.FI(jw) * s.RHO(k, i) *
                                std::pow(s.QLAT(k, i) / (s.DLX(i) * s.H(k, jw)), 2.0f);
    }
}

void MOMENTUM_TERMS(State& s) {
    const int jw = s.JW, jb = s.JB, kt = s.KT, iu = s.IU, id = s.ID;
    const int iut = branch_first_column(s, jb, iu), idt = branch_last_column(s, jb, id);
    const float dlt = s.DLT, g = State::G, sina = s.SINA(jb);

    for (int i = iut; i <= idt - 1; ++i) {
        for (int k = 1; k <= s.KMX; ++k) s.SB(k, i) = 0.0f;
        shear_and_friction(s, jw, i);
    }

    // The terms of each face depend on its own column and read none that a neighbour's terms
    // write, so each interior face is finished in one visit.
    gravity(s, iu - 1, g, sina);
    for (int i = iu; i <= id - 1; ++i) {
        advection_and_diffusion(s, jw, i);
        gravity(s, i, g, sina);
        s.I = i;
        interior_face_sums(s, i);
    }
    gravity(s, id, g, sina);

    // Upstream end: no flow through the upstream face (the inflow or the head face is added by
    // the water surface and below).
    double sum = 0.0;
    for (int k = kt; k <= s.KB(iu); ++k) {
        sum += static_cast<double>(s.U(k, iu) * face_area(s, k, iu));
        sum -= static_cast<double>(s.QSS(k, iu));
        sum += static_cast<double>(dlt * s.ADMXJ(k, iu));
    }
    s.FLOW_SUM(iu) = sum;

    // Downstream flow boundary: the outflows leave through the downstream face. In a branch of
    // one segment the upstream face is that of the upstream end, already accounted for.
    if (s.DN_FLOW(jb)) {
        sum = 0.0;
        for (int k = kt; k <= s.KB(id); ++k) {
            if (id > iu) {
                sum += static_cast<double>((s.ADMXJ(k, id) - s.ADMXJ(k, id - 1)) * dlt);
                sum -= static_cast<double>(s.U(k, id - 1) * face_area(s, k, id - 1));
            } else {
                sum += static_cast<double>(s.ADMXJ(k, id) * dlt);
            }
            sum -= static_cast<double>(s.QSS(k, id));
            sum += static_cast<double>(s.QOUT(k, jb));
        }
        s.FLOW_SUM(id) = sum;
    }

    if (s.UP_HEAD(jb)) {
        s.BHRHO(iu - 1) = area_over_density(s, iu - 1);
        sum = 0.0;
        for (int k = kt; k <= s.KB(iu); ++k) sum += static_cast<double>(s.U(k, iu - 1) * face_area(s, k, iu - 1));
        s.FLOW_SUM(iu) -= sum;
        s.MOM_SUM(iu - 1) = face_momentum_sum(s, iu - 1, s.KB(iu), false);
    }

    if (s.DN_HEAD(jb)) {
        s.BHRHO(id) = area_over_density(s, id);
        // In a branch of one segment the upstream end above already holds both faces.
        if (id > iu) s.FLOW_SUM(id) = segment_flow_sum(s, id);
        s.MOM_SUM(id) = face_momentum_sum(s, id, s.KB(id), false);
    }
}

}  // namespace y4
