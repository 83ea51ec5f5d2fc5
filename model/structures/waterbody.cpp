// The waterbody-link operations; see waterbody.hpp.
#include "model/structures/waterbody.hpp"

#include <algorithm>
#include <cmath>

#include "model/state/branch_walk.hpp"
#include "model/state/state.hpp"

namespace y4 {

WaterbodyLinks::WaterbodyLinks(int kmx, int imx, int nct) {
    EL_LINKED.allocate(kmx);
    EL_OWN.allocate(kmx);
    C_SUM_LINKED.allocate(nct);
    QUH_LINKED.allocate(kmx, imx);
    QDH_LINKED.allocate(kmx, imx);
}

void WATERBODY(State& s) { s.waterbody_links = std::make_unique<WaterbodyLinks>(s.KMX, s.IMX, s.NCT); }

namespace {

WaterbodyLinks& links(State& s) {
    if (!s.waterbody_links) WATERBODY(s);
    return *s.waterbody_links;
}

// Half the bed drop over segment i of branch j: the faces lie this far above (upstream) and
// below (downstream) the segment's centre.
float shift(const State& s, int j, int i) { return 0.5f * s.SINA(j) * s.DLX(i); }

// Water surface of segment i of branch j at its centre, in 4-byte precision.
float surface(const State& s, int j, int i, int kt) {
    return static_cast<float>(s.EL(kt, i) - s.COSA(j) * s.Z(i));
}

// Layer tops of column i from layer kt down to the bottom of layer kb (entry kb+1), moved by
// dz; one entry further when there is room, for a walk that reads past the bottom.
void profile(const State& s, rt::Array1<float>& p, int i, int kt, int kb, float dz) {
    const int last = std::min(kb + 2, s.KMX);
    for (int k = kt; k <= last; ++k) p(k) = s.EL(k, i) + dz;
}

// The branch whose current segments hold segment il.
int branch_of(const State& s, int il) {
    for (int jb = 1; jb <= s.NBR; ++jb)
        if (s.CUS(jb) <= il && il <= s.DS(jb)) return jb;
    return 0;
}

// The overlap walk. The driving profile pd (layers td..bd) is visited layer by layer and the
// followed profile po (layers to..bo) alongside, from the surface E0 down. A driving layer
// lying inside one followed layer is a within step; one reaching below it is a spanning step
// made of full pieces in the followed layers it covers and a rest in the layer where it ends.
// within(a, b, t) and finish(a, b, t, used) return false to end the walk; used tells that the
// followed layers were used up, b being then the layer just below the followed bottom.
template <class Within, class Begin, class Piece, class Finish>
void walk(const rt::Array1<float>& pd, int td, int bd, const rt::Array1<float>& po, int to, int bo, float e0,
          Within within, Begin begin, Piece piece, Finish finish) {
    float e = e0;
    int b = to;
    if (b > bo) return;
    for (int a = td; a <= bd; ++a) {
        const float d = pd(a + 1);
        if (d >= po(b + 1)) {
            if (!within(a, b, e - d)) return;
            if (d == po(b + 1)) {
                ++b;
                if (b > bo) return;
            }
        } else {
            begin(a);
            bool first = true;
            while (b <= bo && po(b + 1) >= d) {
                piece(a, b, e - po(b + 1), first);
                first = false;
                e = po(b + 1);
                ++b;
            }
            const bool used = b > bo;
            if (!finish(a, b, e - d, used) || used) return;
        }
        e = d;
    }
}

// Geometry of a head link: the linked segment drives at its centre, the own boundary segment
// io of branch JB is followed at its face (sigma +1 upstream, -1 downstream).
struct HeadLink {
    int il, jjw, ktl, kbl, io;
    float e0;
};

HeadLink head_geometry(State& s, bool upstream) {
    WaterbodyLinks& w = links(s);
    HeadLink g{};
    g.il = upstream ? s.UHS(s.JB) : s.DHSI(s.JB);
    s.JJB = branch_of(s, g.il);
    g.jjw = waterbody_of_branch(s, s.JJB);
    g.ktl = s.KTWB(g.jjw);
    g.kbl = s.KB(g.il);
    g.io = upstream ? s.IU : s.ID;
    const float dz = (upstream ? 1.0f : -1.0f) * shift(s, s.JB, g.io);
    profile(s, w.EL_LINKED, g.il, g.ktl, g.kbl, 0.0f);
    profile(s, w.EL_OWN, g.io, s.KT, s.KB(g.io), dz);
    g.e0 = surface(s, s.JB, g.io, s.KT) + dz;
    return g;
}

void head_link(State& s, bool upstream) {
    WaterbodyLinks& w = links(s);
    const HeadLink g = head_geometry(s, upstream);
    const int jb = s.JB, jw = s.JW, kt = s.KT;
    const rt::Array2<float>& vol = upstream ? s.VOLUH : s.VOLDH;
    rt::Array2<float>& out = upstream ? w.QUH_LINKED : w.QDH_LINKED;
    const float sign = upstream ? -1.0f : 1.0f;
    const float dlt = s.DLT;
    auto q = [&](int k) { return vol(k, jb) / dlt; };
    auto h = [&](int k) { return k == kt ? s.HKTOLD(g.io) : s.H(k, jw); };
    auto share = [&](int k, float t, float hk) { return hk != 0.0f ? q(k) * t / hk : 0.0f; };
    auto store = [&](int l, float f) {
        out(l, g.il) = f;
        s.QSS(l, g.il) += sign * f;
    };
    float sum = 0.0f;
    walk(
        w.EL_LINKED, g.ktl, g.kbl, w.EL_OWN, kt, s.KB(g.io), g.e0,
        [&](int l, int k, float t) {
            store(l, share(k, t, h(k)));
            return true;
        },
        [&](int) { sum = 0.0f; },
        [&](int, int k, float t, bool) { sum += share(k, t, h(k)); },
        [&](int l, int k, float t, bool) {
            sum += share(k, t, s.H(k, jw));
            store(l, sum);
            return true;
        });
}

void conc_link(State& s, bool upstream, rt::View2<float> c, rt::View2<float> src) {
    WaterbodyLinks& w = links(s);
    const HeadLink g = head_geometry(s, upstream);
    const int kt = s.KT, io = g.io;
    const rt::Array2<float>& flow = upstream ? w.QUH_LINKED : w.QDH_LINKED;
    const float sign = upstream ? -1.0f : 1.0f;
    // Upwind column of the face for a layer flow f (positive from upstream to downstream).
    auto upwind = [&](float f) {
        if (upstream) return f >= 0.0f ? s.IU - 1 : s.IU;
        return f >= 0.0f ? s.ID : s.ID + 1;
    };
    float wsum = 0.0f, csum = 0.0f, clast = 0.0f;
    int col = io;
    walk(
        w.EL_LINKED, g.ktl, g.kbl, w.EL_OWN, kt, s.KB(io), g.e0,
        [&](int l, int k, float) {
            const float f = flow(l, g.il);
            src(l, g.il) += sign * c(k, upwind(f)) * f;
            return true;
        },
        [&](int l) {
            wsum = csum = 0.0f;
            col = upwind(flow(l, g.il));
        },
        [&](int l, int k, float t, bool first) {
            const float wt = (first && k == kt && l == g.ktl) ? s.BHKTOLD(io) : t * s.B(k, io);
            wsum += wt;
            csum += wt * c(k, col);
            clast = c(k, col);
        },
        [&](int l, int k, float t, bool) {
            const float wt = t * s.B(k, io);
            wsum += wt;
            csum += wt * c(k, col);
            const float cl = wsum != 0.0f ? csum / wsum : clast;
            src(l, g.il) += sign * cl * flow(l, g.il);
            return true;
        });
}

// Boundary column of branch JB filled from the linked column by the overlap of their layers.
void density_link(State& s, bool upstream) {
    WaterbodyLinks& w = links(s);
    const int jb = s.JB, kt = s.KT;
    const int il = upstream ? s.UHS(jb) : s.DHSI(jb);
    const int jjb = s.JJB = branch_of(s, il);
    const int jjw = waterbody_of_branch(s, jjb);
    const int ktl = s.KTWB(jjw), kbl = s.KB(il);
    const int io = upstream ? s.IU : s.ID;
    const int ib = upstream ? s.IU - 1 : s.ID + 1;
    const float own_dz = (upstream ? 1.0f : -1.0f) * shift(s, jb, io);
    const float link_dz = (upstream ? -1.0f : 1.0f) * shift(s, jjb, il);
    profile(s, w.EL_OWN, io, kt, s.KB(io), own_dz);
    profile(s, w.EL_LINKED, il, ktl, kbl, link_dz);
    const float e0 = upstream ? surface(s, jjb, il, ktl) + link_dz : surface(s, jb, io, kt) + own_dz;

    auto copy = [&](int k, int l) {
        s.T2(k, ib) = s.T2(l, il);
        s.T1(k, ib) = s.T1(l, il);
        for (int j = 1; j <= s.NAC; ++j) {
            const int jc = s.CN(j);
            const float v = s.C1(l, il, jc);
            s.C1(k, ib, jc) = v;
            s.C2(k, ib, jc) = v;
            s.CONC_KIN(k, ib, jc) = v;
        }
    };
    float wsum = 0.0f, s2 = 0.0f, s1 = 0.0f;
    walk(
        w.EL_OWN, kt, s.KB(io), w.EL_LINKED, ktl, kbl, e0,
        [&](int k, int l, float) {
            copy(k, l);
            return true;
        },
        [&](int) {
            w.C_SUM_LINKED.fill(0.0f);
            wsum = s2 = s1 = 0.0f;
        },
        [&](int k, int l, float t, bool first) {
            const float wt = (first && k == kt && l == ktl) ? s.BHKTOLD(il) : t * s.B(l, il);
            wsum += wt;
            s2 += wt * s.T2(l, il);
            s1 += wt * s.T1(l, il);
            for (int j = 1; j <= s.NAC; ++j) {
                const int jc = s.CN(j);
                w.C_SUM_LINKED(jc) += wt * s.C1(l, il, jc);
            }
        },
        [&](int k, int l, float t, bool used) {
            const float wr = used ? 0.0f : t * s.B(l, il);
            wsum += wr;
            const bool weighed = upstream ? wsum > 0.0f : wsum != 0.0f;
            if (weighed) {
                // Past the linked bottom the rest has no weight and its cell is not read.
                const int lr = used ? kbl : l;
                s.T2(k, ib) = (wr * s.T2(lr, il) + s2) / wsum;
                s.T1(k, ib) = (wr * s.T1(lr, il) + s1) / wsum;
                for (int j = 1; j <= s.NAC; ++j) {
                    const int jc = s.CN(j);
                    const float v = (wr * s.C1(lr, il, jc) + w.C_SUM_LINKED(jc)) / wsum;
                    s.C1(k, ib, jc) = v;
                    s.C2(k, ib, jc) = v;
                    s.CONC_KIN(k, ib, jc) = v;
                }
                return true;
            }
            if (!upstream) return false;
            // No weight: the values of the linked layer the walk stands in, or of the linked
            // bottom layer once the linked layers are used up.
            copy(k, std::min(l, kbl));
            return true;
        });
}

// Junction momentum of branch JJB of another waterbody at segment I.
void flow_link(State& s, bool upstream) {
    WaterbodyLinks& w = links(s);
    const int i = s.I, kt = s.KT, jjb = s.JJB;
    const int jjw = waterbody_of_branch(s, jjb);
    const int ktl = s.KTWB(jjw);
    const int il = upstream ? s.CUS(jjb) : s.DS(jjb);
    const int kbl = s.KB(il);
    const int f = upstream ? il - 1 : il;
    const float dz = (upstream ? 1.0f : -1.0f) * shift(s, jjb, il);
    profile(s, w.EL_OWN, i, kt, s.KB(i), 0.0f);
    profile(s, w.EL_LINKED, il, ktl, kbl, dz);
    const float e0 = surface(s, jjb, il, ktl) + dz;
    const rt::Array2<float>& vol = upstream ? s.VOLUH : s.VOLDH;
    const float dlt = s.DLT;

    auto qv = [&](int l) { return vol(l, jjb) / dlt; };
    auto hl = [&](int l) { return l == ktl ? s.HKTOLD(il) : s.H(l, jjw); };
    auto al = [&](int l) { return l == ktl ? s.BHRKTOLD(f) : s.BHR(l, f); };
    auto ao = [&](int k) { return k == kt ? s.BHRKTOLD(i) : s.BHR(k, i); };
    auto add = [&](int k, float u, float q) {
        s.ADMXJ(k, i) += std::fabs(std::cos(s.DPHI0) * u * q) / s.DLX(i);
        s.QLAT(k, i) += std::fabs(q * std::sin(s.DPHI0));
    };
    float su = 0.0f, sq = 0.0f;
    walk(
        w.EL_OWN, kt, s.KB(i), w.EL_LINKED, ktl, kbl, e0,
        [&](int k, int l, float t) {
            if (hl(l) != 0.0f && ao(k) != 0.0f) add(k, s.U(l, f) * al(l) / ao(k), t / hl(l) * qv(l));
            return true;
        },
        [&](int) { su = sq = 0.0f; },
        [&](int, int l, float t, bool) {
            if (hl(l) == 0.0f) return;
            su += t / hl(l) * al(l) * s.U(l, f);
            sq += t / hl(l) * qv(l);
        },
        [&](int k, int l, float t, bool) {
            if (s.H(l, jjw) == 0.0f || ao(k) == 0.0f) return true;
            sq += t / hl(l) * qv(l);
            add(k, su / ao(k), sq);
            return true;
        });
}

}  // namespace

void UPSTREAM_HEAD_LINK(State& s) { head_link(s, true); }
void DOWNSTREAM_HEAD_LINK(State& s) { head_link(s, false); }
void UPSTREAM_CONC_LINK(State& s, rt::View2<float> Q, rt::View2<float> SRC) { conc_link(s, true, Q, SRC); }
void DOWNSTREAM_CONC_LINK(State& s, rt::View2<float> Q, rt::View2<float> SRC) { conc_link(s, false, Q, SRC); }
void UPSTREAM_DENSITY_LINK(State& s) { density_link(s, true); }
void DOWNSTREAM_DENSITY_LINK(State& s) { density_link(s, false); }
void UPSTREAM_FLOW_LINK(State& s) { flow_link(s, true); }
void DOWNSTREAM_FLOW_LINK(State& s) { flow_link(s, false); }

// End-to-end continuation: the layer flows leaving segment UHS(JB) of the other waterbody
// through its downstream face are spread over the layers of the upstream face of branch JB.
void UPSTREAM_SURFACE_LINK(State& s) {
    WaterbodyLinks& w = links(s);
    const int jb = s.JB, kt = s.KT, iu = s.IU;
    const int il = s.UHS(jb);
    const int jjb = s.JJB = branch_of(s, il);
    const int jjw = waterbody_of_branch(s, jjb);
    const int ktl = s.KTWB(jjw), kbl = s.KB(il), kb = s.KB(iu);
    const float own_dz = shift(s, jb, iu), link_dz = -shift(s, jjb, il);
    profile(s, w.EL_OWN, iu, kt, kb, own_dz);
    profile(s, w.EL_LINKED, il, ktl, kbl, link_dz);
    const rt::Array1<float>& po = w.EL_OWN;
    const rt::Array1<float>& pl = w.EL_LINKED;
    const float e0 = surface(s, jjb, il, ktl) + link_dz;

    auto ql = [&](int l) { return l == ktl ? s.U(ktl, il) * s.BHRKT1(il) : s.U(l, il) * s.BHR(l, il); };
    auto hl = [&](int l) {
        if (l != ktl) return s.H(l, jjw);
        // A one-layer linked column reaching below the own bottom passes its whole flow.
        if (ktl == kbl && pl(kbl + 1) < po(kb + 1)) return e0 - po(kb + 1);
        return s.HKT(il);
    };
    auto ao = [&](int k) { return k == kt ? s.BHRKT1(iu - 1) : s.BHR(k, iu - 1); };
    auto set = [&](int k, float q) {
        const float a = ao(k);
        if (a != 0.0f) s.U(k, iu - 1) = q / a;
    };

    float e = e0;
    int l = ktl;
    for (int k = kt; k <= kb; ++k) {
        const float d = po(k + 1);
        if (d >= pl(l + 1)) {
            const float h = hl(l);
            set(k, h != 0.0f ? (e - d) / h * ql(l) : 0.0f);
            if (d == pl(l + 1) && ++l > kbl) return;
        } else {
            float sum = 0.0f;
            bool first = true;
            while (first || (l <= kbl - 1 && pl(l + 1) >= d)) {
                const float t = e - pl(l + 1);
                if (l == ktl && k == kt) {
                    sum += ql(ktl);
                } else if (l == ktl) {
                    if (s.HKT(il) != 0.0f) sum += t / s.HKT(il) * ql(ktl);
                } else if (s.H(l, jjw) != 0.0f) {
                    sum += t / s.H(l, jjw) * ql(l);
                }
                first = false;
                e = pl(l + 1);
                ++l;
            }
            // The rest in layer l, where the pieces stopped.
            const float lq = s.U(l, il) * s.BHR(l, il);
            float f = 0.0f, r = lq;
            if (l + 1 < s.KMX) {
                const float hr = s.H(l, jjw);
                const bool whole = k >= s.KB(iu - 1) && kbl > s.KB(iu - 1);
                f = hr != 0.0f ? ((whole ? e - pl(l + 1) : e - d) / hr) : 0.0f;
                r = f * lq;
            }
            set(k, sum + r);
            if (l >= kbl) {
                if (f > 0.0f && f < 1.0f) {
                    const float g = (1.0f - f) * lq;
                    if (k == kb)
                        set(k, sum + r + g);
                    else if (s.BHR(k + 1, iu - 1) != 0.0f)
                        s.U(k + 1, iu - 1) = g / s.BHR(k + 1, iu - 1);
                }
                return;
            }
        }
        e = d;
    }
}

}  // namespace y4
