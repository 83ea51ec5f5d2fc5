// The transport routine: its work arrays, the fixed interpolation multipliers
// (INTERPOLATION_MULTIPLIERS), the per-step face terms (HORIZONTAL_MULTIPLIERS,
// VERTICAL_MULTIPLIERS) and the solution of one branch (HORIZONTAL_TRANSPORT,
// VERTICAL_TRANSPORT, TRIDIAGONAL_SOLVE).
#include "model/quality/transport.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "model/state/state.hpp"
#include "model/quality/kinetics.hpp"

namespace y4 {
namespace {

// The multipliers of one face and plane: linear weights, squared upstream length, and the
// denominators and slope numerators (times m = MIN(Lu, Ld)) of the quadratic through the three
// stencil centres, measured from the face.
struct Stencil {
    float wd, dx2, wu, den1, den2, den3, slp1, slp2, slp3;
};

// Flow toward higher numbers: points far-upstream, upstream, downstream.
Stencil plane1(float lu, float ld, float lf) {
    const float m = std::min(lu, ld);
    return {lu / (lu + ld),
            lu * lu,
            ld / (lu + ld),
            (lf + lu) * (lf + 2.0f * lu + ld) / 4.0f,
            -(lu + ld) * (lf + lu) / 4.0f,
            (lu + ld) * (lf + 2.0f * lu + ld) / 4.0f,
            m * (lu - ld) / 2.0f,
            m * (lf + 2.0f * lu - ld) / 2.0f,
            m * (lf + 3.0f * lu) / 2.0f};
}

// Flow toward lower numbers: points downstream, upstream, far-upstream.
Stencil plane2(float lu, float ld, float lf) {
    const float m = std::min(lu, ld);
    return {lu / (lu + ld),
            lu * lu,
            ld / (lu + ld),
            (lu + ld) * (ld + 2.0f * lu + lf) / 4.0f,
            -(lu + ld) * (lu + lf) / 4.0f,
            (lu + lf) * (ld + 2.0f * lu + lf) / 4.0f,
            -m * (lf + 3.0f * lu) / 2.0f,
            m * (ld - 2.0f * lu - lf) / 2.0f,
            m * (ld - lu) / 2.0f};
}

// Stores a vertical stencil as row k of plane p of waterbody jw's fixed multipliers.
void store_vertical(TransportScheme& t, int k, int p, int jw, const Stencil& st) {
    t.VDZ2(k, p, jw) = st.dx2;
    t.VWD(k, p, jw) = st.wd;
    t.VWU(k, p, jw) = st.wu;
    t.VDEN1(k, p, jw) = st.den1;
    t.VDEN2(k, p, jw) = st.den2;
    t.VDEN3(k, p, jw) = st.den3;
    t.VSLP1(k, p, jw) = st.slp1;
    t.VSLP2(k, p, jw) = st.slp2;
    t.VSLP3(k, p, jw) = st.slp3;
}

// Ratio and curvature weights of a point whose neighbours lie a before and b after it; the
// curvature is scaled by s (twice the squared cell size).
struct Curvature {
    float rat, c1, c2, c3;
};

Curvature curvature(float a, float b, float s) {
    return {a / b, s / ((a + b) * a), -s / (a * b), s / ((a + b) * b)};
}

}  // namespace

TransportScheme::TransportScheme(const State& s) {
    const int imx = std::max(s.IMX, 0), kmx = std::max(s.KMX, 0), nwb = std::max(s.NWB, 0);
    for (auto* a : {&HRAT, &HCRV1, &HCRV2, &HCRV3}) a->allocate(imx);
    TRIRHSR.allocate(kmx);
    HDXC.allocate(kmx, imx);
    for (auto* a : {&VDZC, &VRAT, &VCRV1, &VCRV2, &VCRV3}) a->allocate(kmx, nwb);
    for (auto* a : {&TRIUP, &TRILO, &TRIDGR, &TRIDG, &TRIRHS, &HDIF1, &HDIF2, &HDIF3, &HADV1, &HADV2, &HADV3,
                    &VADV1, &VADV2, &VADV3, &VFLUX})
        a->allocate(kmx, imx);
    for (auto* a : {&HWD, &HDX2, &HWU, &HDEN1, &HDEN2, &HDEN3, &HSLP1, &HSLP2, &HSLP3, &HGRD1, &HGRD2, &HGRD3})
        a->allocate(kmx, imx, 2);
    for (auto* a : {&VDZ2, &VWD, &VWU, &VDEN1, &VDEN2, &VDEN3, &VSLP1, &VSLP2, &VSLP3}) a->allocate(kmx, 2, nwb);
}

// ---- fixed multipliers ----------------------------------------------------------------------

void TransportScheme::INTERPOLATION_MULTIPLIERS(State& s) {
    const int imx = s.IMX, kmx = s.KMX;
    auto put_h = [&](int k, int i, int p, const Stencil& st) {
        HWD(k, i, p) = st.wd;
        HDX2(k, i, p) = st.dx2;
        HWU(k, i, p) = st.wu;
        HDEN1(k, i, p) = st.den1;
        HDEN2(k, i, p) = st.den2;
        HDEN3(k, i, p) = st.den3;
        HSLP1(k, i, p) = st.slp1;
        HSLP2(k, i, p) = st.slp2;
        HSLP3(k, i, p) = st.slp3;
        HDXC(k, i) = (s.DLX(i) + s.DLX(i + 1)) / 2.0f;
        HGRD1(k, i, p) = st.slp1 / st.den1 / HDXC(k, i);
        HGRD2(k, i, p) = st.slp2 / st.den2 / HDXC(k, i);
        HGRD3(k, i, p) = st.slp3 / st.den3 / HDXC(k, i);
    };

    // Horizontal, plane 1: the far-upstream cell counts only where it has the layer and the
    // face's own cell is no internal weir.
    for (s.I = 2; s.I <= imx - 1; ++s.I) {
        const int i = s.I;
        for (int k = 2; k <= kmx - 1; ++k) {
            const float lu = s.DLX(i), ld = s.DLX(i + 1);
            const float lf = (k > s.KB(i - 1) || s.INTERNAL_WEIR(k, i)) ? lu : s.DLX(i - 1);
            put_h(k, i, 1, plane1(lu, ld, lf));
        }
    }
    // Horizontal, plane 2.
    for (s.I = 2; s.I <= imx - 2; ++s.I) {
        const int i = s.I;
        for (int k = 2; k <= kmx - 1; ++k) {
            const float lu = s.DLX(i + 1), ld = s.DLX(i);
            const float lf = k > s.KB(i + 2) ? lu : s.DLX(i + 2);
            put_h(k, i, 2, plane2(lu, ld, lf));
        }
    }

    // Limiter weights of the segments of ULTIMATE waterbodies.
    for (s.JW = 1; s.JW <= s.NWB; ++s.JW) {
        if (!s.ULTIMATE(s.JW)) continue;
        for (s.JB = s.BS(s.JW); s.JB <= s.BE(s.JW); ++s.JB)
            for (s.I = s.US(s.JB); s.I <= s.DS(s.JB); ++s.I) {
                const int i = s.I;
                const Curvature c = curvature(s.DLXR(i - 1), s.DLXR(i), 2.0f * s.DLX(i) * s.DLX(i));
                HRAT(i) = c.rat;
                HCRV1(i) = c.c1;
                HCRV2(i) = c.c2;
                HCRV3(i) = c.c3;
            }
    }
    if (s.NWB <= 0) return;

    // Vertical, per waterbody, from the nominal layer thicknesses.
    for (s.JW = 1; s.JW <= s.NWB; ++s.JW) {
        const int jw = s.JW;
        for (int k = 2; k <= kmx - 1; ++k) {
            store_vertical(*this, k, 1, jw, plane1(s.H(k, jw), s.H(k + 1, jw), s.H(k - 1, jw)));
            VDZC(k, jw) = (s.H(k, jw) + s.H(k + 1, jw)) / 2.0f;
        }
        for (int k = 2; k <= kmx - 2; ++k)
            store_vertical(*this, k, 2, jw, plane2(s.H(k + 1, jw), s.H(k, jw), s.H(k + 2, jw)));
        if (s.ULTIMATE(jw))
            for (int k = 2; k <= kmx - 1; ++k) {
                const Curvature c = curvature(s.AVH(k - 1, jw), s.AVH(k, jw), 2.0f * s.H(k, jw) * s.H(k, jw));
                VRAT(k, jw) = c.rat;
                VCRV1(k, jw) = c.c1;
                VCRV2(k, jw) = c.c2;
                VCRV3(k, jw) = c.c3;
            }
    }
}

// ---- limiter --------------------------------------------------------------------------------

double ultimate_face_value(double t1, double t2, double t3, double tu, double td, double tuu, double r, double c1,
                           double c2, double c3, double cour, bool positive, double tfq) {
    const double sgn = positive ? 1.0 : -1.0;
    const double del = sgn * (r * t3 + (1.0 / r - r) * t2 - t1 / r);
    const double adel = std::fabs(del);
    const double acurv = std::fabs(c1 * t1 + c2 * t2 + c3 * t3);
    if (0.6 * adel >= acurv) return tfq;
    if (acurv >= adel) return tu;
    if (cour == 0.0) return 0.0;
    const double ref = tuu + (tu - tuu) / std::fabs(cour);
    if (del > 0.0) {
        const double v = ref >= tu ? std::min(ref, td) : td;
        if (tu <= tfq && tfq <= v) return tfq;
        return (tu + v) / 2.0;
    }
    const double v = ref <= tu ? std::max(ref, td) : td;
    if (v <= tfq && tfq <= tu) return tfq;
    if (tfq <= 0.0) return 0.0;
    return (tu + v) / 2.0;
}

// ---- per-step face terms --------------------------------------------------------------------

void TransportScheme::HORIZONTAL_MULTIPLIERS(State& s) {
    const int jw = s.JW, kt = s.KT, iu = s.IU, id = s.ID;
    const auto& T = s.TR_OLD;
    const double dlt = s.DLT;
    const bool upwind = s.UPWIND(jw), ultimate = s.ULTIMATE(jw);
    for (int i = iu; i <= id - 1; ++i) {
        for (int k = kt; k <= s.KB(i); ++k) {
            const double u = s.U(k, i);
            const double dx = s.DXCELL(k, i);
            if (upwind) {
                const double d = dx / HDXC(k, i);
                if (u >= 0.0) {
                    HDIF2(k, i) = -d;
                    HDIF3(k, i) = d;
                    s.ADX(k, i) = -(d + u) * T(k, i) + d * T(k, i + 1);
                } else {
                    HDIF1(k, i) = -d;
                    HDIF2(k, i) = d;
                    s.ADX(k, i) = -d * T(k, i) + (d - u) * T(k, i + 1);
                }
                continue;
            }

            // Stencil in index order; the values the flow cannot bring are replaced.
            const int p = u >= 0.0 ? 1 : 2;
            double t1, t2, t3, tu, td, tuu;
            if (p == 1) {
                t2 = T(k, i);
                t1 = (s.INTERNAL_WEIR(k, i - 1) || k > s.KB(i - 1) || s.U(k, i - 1) <= 0.0f) ? t2 : T(k, i - 1);
                t3 = s.INTERNAL_WEIR(k, i) ? t2 : T(k, i + 1);
                tu = t2, td = t3, tuu = t1;
            } else {
                t1 = T(k, i);
                t2 = T(k, i + 1);
                t3 = (i == id - 1 || s.INTERNAL_WEIR(k, i + 1) || k > s.KB(i + 2) || s.U(k, i + 1) >= 0.0f)
                         ? t2
                         : T(k, i + 2);
                if (s.INTERNAL_WEIR(k, i)) t2 = t3 = t1;
                tu = t2, td = t1, tuu = t3;
            }

            const double cour = dlt * u / s.DLXR(i);
            const double hdxc = HDXC(k, i);
            const double alpha = dlt * dx / (hdxc * hdxc);
            const double q = 2.0 * HDX2(k, i, p) * (alpha - (1.0 - cour * cour) / 6.0);
            const double l1 = p == 1 ? 0.0 : HWD(k, i, p);
            const double l2 = HWU(k, i, p);
            const double l3 = p == 1 ? HWD(k, i, p) : 0.0;
            const double d1 = dx * HGRD1(k, i, p), d2 = dx * HGRD2(k, i, p), d3 = dx * HGRD3(k, i, p);
            const double a1 = (q - cour * HSLP1(k, i, p) / 2.0) / HDEN1(k, i, p) + l1;
            const double a2 = (q - cour * HSLP2(k, i, p) / 2.0) / HDEN2(k, i, p) + l2;
            const double a3 = (q - cour * HSLP3(k, i, p) / 2.0) / HDEN3(k, i, p) + l3;
            HDIF1(k, i) = d1, HDIF2(k, i) = d2, HDIF3(k, i) = d3;
            HADV1(k, i) = a1, HADV2(k, i) = a2, HADV3(k, i) = a3;
            s.ADX(k, i) = (d1 - u * a1) * t1 + (d2 - u * a2) * t2 + (d3 - u * a3) * t3;

            if (ultimate) {
                const int iup = p == 1 ? i : i + 1;
                const double tfq = a1 * t1 + a2 * t2 + a3 * t3;
                const double tf = ultimate_face_value(t1, t2, t3, tu, td, tuu, HRAT(iup), HCRV1(iup), HCRV2(iup),
                                                      HCRV3(iup), cour, p == 1, tfq);
                s.ADX(k, i) = d1 * t1 + d2 * t2 + d3 * t3 - u * tf;
            }
        }
    }
    s.I = std::max(iu, id);
}

void TransportScheme::VERTICAL_MULTIPLIERS(State& s) {
    const int jw = s.JW, kt = s.KT, iu = s.IU, id = s.ID;
    const auto& T = s.TR_OLD;
    const double dlt = s.DLT;
    const bool upwind = s.UPWIND(jw), ultimate = s.ULTIMATE(jw);
    auto rewrite = [&](int k, int p, float lu, float ld, float lf) {
        store_vertical(*this, k, p, jw, p == 1 ? plane1(lu, ld, lf) : plane2(lu, ld, lf));
        VDZC(k, jw) = (lu + ld) / 2.0f;
    };

    for (int i = iu; i <= id; ++i) {
        const int kb = s.KB(i);
        for (int k = kt; k <= kb - 1; ++k) {
            const double w = s.W(k, i);
            if (upwind) {
                VFLUX(k, i) = w >= 0.0 ? -w * T(k, i) : -w * T(k + 1, i);
                continue;
            }

            const int p = w >= 0.0 ? 1 : 2;
            double t1, t2, t3;
            Curvature c{};
            if (p == 2) {
                t1 = T(k, i);
                t2 = T(k + 1, i);
                t3 = k == kb - 1 ? t2 : T(k + 2, i);
                if (ultimate)
                    c = {s.AVH(k, jw) / s.AVH(k + 1, jw), VCRV1(k + 1, jw), VCRV2(k + 1, jw), VCRV3(k + 1, jw)};
                if (k == kt) {
                    rewrite(kt, 2, s.H(kt + 1, jw), s.HKT(i), s.H(kt + 2, jw));
                    if (ultimate) {
                        const float hb = s.H(kt + 1, jw);
                        c = curvature(s.AVHKT(i), s.AVH(kt + 1, jw), 2.0f * hb * hb);
                    }
                }
            } else {
                t2 = T(k, i);
                t3 = T(k + 1, i);
                if (k <= kt + 1) {
                    // The surface cell is the far-upstream point of the two top interfaces.
                    t1 = T(kt, i);
                    rewrite(k, 1, k == kt ? s.HKT(i) : s.H(k, jw), s.H(k + 1, jw), s.HKT(i));
                    if (ultimate) {
                        if (k == kt) {
                            c = {1.0f, 1.0f, -2.0f, 1.0f};
                        } else {
                            const float hk = s.H(k, jw);
                            c = curvature(s.AVHKT(i), s.AVH(k, jw), 2.0f * hk * hk);
                        }
                    }
                } else {
                    t1 = T(k - 1, i);
                    if (ultimate) c = {VRAT(k, jw), VCRV1(k, jw), VCRV2(k, jw), VCRV3(k, jw)};
                }
            }

            const double vdzc = VDZC(k, jw);
            const double cour = dlt * w / vdzc;
            const double alpha = dlt * s.DZQ(k, i) / (vdzc * vdzc);
            const double q = 2.0 * VDZ2(k, p, jw) * (alpha - (1.0 - cour * cour) / 6.0);
            const double l1 = p == 1 ? 0.0 : VWD(k, p, jw);
            const double l2 = VWU(k, p, jw);
            const double l3 = p == 1 ? VWD(k, p, jw) : 0.0;
            const double a1 = (q - cour * VSLP1(k, p, jw) / 2.0) / VDEN1(k, p, jw) + l1;
            const double a2 = (q - cour * VSLP2(k, p, jw) / 2.0) / VDEN2(k, p, jw) + l2;
            const double a3 = (q - cour * VSLP3(k, p, jw) / 2.0) / VDEN3(k, p, jw) + l3;
            VADV1(k, i) = a1, VADV2(k, i) = a2, VADV3(k, i) = a3;
            const double tfq = a1 * t1 + a2 * t2 + a3 * t3;
            VFLUX(k, i) = -w * tfq;
            if (ultimate) {
                const double td = p == 1 ? t3 : t1, tuu = p == 1 ? t1 : t3;
                const double tf =
                    ultimate_face_value(t1, t2, t3, t2, td, tuu, c.rat, c.c1, c.c2, c.c3, cour, p == 1, tfq);
                VFLUX(k, i) = -w * tf;
            }
        }
    }
    s.I = std::max(iu, id + 1);
}

// ---- solution -------------------------------------------------------------------------------

void TransportScheme::HORIZONTAL_TRANSPORT(State& s) {
    const int jw = s.JW, kt = s.KT, iu = s.IU, id = s.ID;
    const auto &T = s.TR_OLD, &NEW = s.TR_NEW, &SRC = s.TR_SRC, &KIN = s.TR_KIN;
    const double dlt = s.DLT, explicit_share = 1.0 - static_cast<double>(s.THETA(jw));
    const bool kinetics = s.CONSTITUENTS;
    for (int i = iu; i <= id; ++i) {
        const double dlx = s.DLX(i);
        double kin = kinetics ? dlt * KIN(kt, i) : 0.0;
        // The old content with the area at the start of the step, divided by the area after the
        // water-surface solution: the content is kept while the surface layer changes volume.
        NEW(kt, i) = static_cast<float>(
            (SRC(kt, i) / dlx + T(kt, i) * static_cast<double>(s.BHKTOLD(i)) / dlt +
             (s.BHRKT1(i) * s.ADX(kt, i) - s.BHRKT1(i - 1) * s.ADX(kt, i - 1)) / dlx +
             explicit_share * s.BB(kt, i) * VFLUX(kt, i)) *
                dlt / s.BHKT(i) +
            kin);
        for (int k = kt + 1; k <= s.KB(i); ++k) {
            kin = kinetics ? dlt * KIN(k, i) : 0.0;
            NEW(k, i) = static_cast<float>(
                (SRC(k, i) / dlx + T(k, i) * static_cast<double>(s.BH(k, i)) / dlt +
                 (s.BHR(k, i) * s.ADX(k, i) - s.BHR(k, i - 1) * s.ADX(k, i - 1)) / dlx +
                 explicit_share * (s.BB(k, i) * VFLUX(k, i) - s.BB(k - 1, i) * VFLUX(k - 1, i))) *
                    dlt / s.BH(k, i) +
                kin);
        }
    }
    s.I = std::max(iu, id + 1);
}

void TransportScheme::VERTICAL_TRANSPORT(State& s) {
    const int jw = s.JW, kt = s.KT, iu = s.IU, id = s.ID;
    const double dlt = s.DLT, h = static_cast<double>(s.THETA(jw)) / 2.0;
    for (int i = iu; i <= id; ++i) {
        // Conductance and advective factor of the interface below layer j.
        auto d = [&](int j) {
            return static_cast<double>(s.DZ(j, i)) / (j == kt ? s.AVHKT(i) : s.AVH(j, jw));
        };
        auto a = [&](int j) { return h * s.W(j, i); };

        const double cs = dlt / s.BHKT(i);
        TRILO(kt, i) = 0.0;
        TRIUP(kt, i) = (a(kt) - d(kt)) * s.BB(kt, i) * cs;
        TRIDG(kt, i) = 1.0 + (d(kt) + a(kt)) * s.BB(kt, i) * cs;

        const int kb = s.KB(i);
        if (s.ONE_LAYER(i) || kb <= kt) continue;
        for (int k = kt + 1; k <= kb - 1; ++k) {
            const double c = dlt / s.BH(k, i);
            TRILO(k, i) = -(d(k - 1) + a(k - 1)) * s.BB(k - 1, i) * c;
            TRIUP(k, i) = (a(k) - d(k)) * s.BB(k, i) * c;
            TRIDG(k, i) = 1.0 + ((d(k) + a(k)) * s.BB(k, i) + (d(k - 1) - a(k - 1)) * s.BB(k - 1, i)) * c;
        }
        const double c = dlt / s.BH(kb, i);
        TRILO(kb, i) = -(d(kb - 1) + a(kb - 1)) * s.BB(kb - 1, i) * c;
        TRIUP(kb, i) = 0.0;
        TRIDG(kb, i) = 1.0 + (d(kb - 1) - a(kb - 1)) * s.BB(kb - 1, i) * c;
    }
    s.I = std::max(iu, id + 1);
}

void TransportScheme::TRIDIAGONAL_SOLVE(State& s) {
    const int kt = s.KT, iu = s.IU, id = s.ID;
    const auto& X = s.TR_NEW;
    for (int i = iu; i <= id; ++i) {
        const int kb = s.KB(i);
        if (s.ONE_LAYER(i) || kb <= kt) continue;
        for (int k = kt; k <= kb; ++k) TRIRHS(k, i) = X(k, i);
        TRIDGR(kt, i) = TRIDG(kt, i);
        for (int k = kt + 1; k <= kb; ++k)
            TRIDGR(k, i) = TRIDG(k, i) - (TRILO(k, i) / TRIDGR(k - 1, i)) * TRIUP(k - 1, i);
        TRIRHSR(kt) = TRIRHS(kt, i);
        for (int k = kt + 1; k <= kb; ++k)
            TRIRHSR(k) = TRIRHS(k, i) - (TRILO(k, i) / TRIDGR(k - 1, i)) * TRIRHSR(k - 1);
        X(kb, i) = static_cast<float>(TRIRHSR(kb) / TRIDGR(kb, i));
        for (int k = kb - 1; k >= kt; --k)
            X(k, i) = static_cast<float>((TRIRHSR(k) - TRIUP(k, i) * static_cast<double>(X(k + 1, i))) / TRIDGR(k, i));
    }
    s.I = std::max(iu, id + 1);
}

// ---- entries on the state's object -----------------------------------------------------------

void INTERPOLATION_MULTIPLIERS(State& s) {
    if (!s.transport) s.transport = std::make_unique<TransportScheme>(s);
    s.transport->INTERPOLATION_MULTIPLIERS(s);
}
void HORIZONTAL_MULTIPLIERS(State& s) { s.transport->HORIZONTAL_MULTIPLIERS(s); }
void VERTICAL_MULTIPLIERS(State& s) { s.transport->VERTICAL_MULTIPLIERS(s); }
void HORIZONTAL_TRANSPORT(State& s) { s.transport->HORIZONTAL_TRANSPORT(s); }
void VERTICAL_TRANSPORT(State& s) { s.transport->VERTICAL_TRANSPORT(s); }
void TRIDIAGONAL_SOLVE(State& s) { s.transport->TRIDIAGONAL_SOLVE(s); }

}  // namespace y4
