// Wind and momentum terms of a branch (WIND_AND_JUNCTION_TERMS, MOMENTUM_TERMS). The terms of
// index (K,I) belong to the face between segments I and I+1, where U(K,I) lives.
#include "model/hydro/momentum.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>


#include "model/hydro/branch_boundaries.hpp"
#include "model/simd/expf.hpp"
#include "model/simd/lanes.hpp"
#include "model/simd/path.hpp"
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

// x^y, kept with the argument it was found for: the same argument gives the same power (for the
// positive, non-integer exponents it is used with, -0 and +0 both give +0), a NaN never matches.
float kept_power(float& arg, float& power, float x, float y) {
    if (!(x == arg)) {
        arg = x;
        power = std::pow(x, y);
    }
    return power;
}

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

// Column k-loops run four layers at a time on 4-float vectors (the same operations on each
// lane as on a float, model/simd/lanes.hpp) and finish the remainder one layer at a time.
template <class V>
Y4_SIMD_INLINE V load(const float* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store(float* p, float v) { *p = v; }
inline void store(float* p, v4f v) { store4(p, v); }
inline float select(bool m, float a, float b) { return m ? a : b; }
inline v4f select(v4i m, v4f a, v4f b) { return m ? a : b; }
inline float magnitude(float x) { return std::fabs(x); }
inline v4f magnitude(v4f x) { return reinterpret_cast<v4f>(reinterpret_cast<v4i>(x) & 0x7fffffff); }
// Eight layers at a time on the AVX path (inlined into its entry only).
using v8i = simd::Mask<float, 8>;
Y4_SIMD_INLINE void store(float* p, v8f v) { simd::store(p, v); }
Y4_SIMD_INLINE v8f select(v8i m, v8f a, v8f b) { return m ? a : b; }
Y4_SIMD_INLINE v8f magnitude(v8f x) { return reinterpret_cast<v8f>(reinterpret_cast<v8i>(x) & 0x7fffffff); }
// 1 where the value is not negative, else 0.
template <class V>
Y4_SIMD_INLINE V upwind(V x) {
    return select(x >= 0.0f, V{} + 1.0f, V{});
}

// f(k) for V = v4f on layers k..k+3, then V = float on each layer left, k in k0..k1; when Wide
// (the AVX entry), first V = v8f on layers k..k+7.
template <bool Wide = false, class F>
Y4_SIMD_INLINE void over_layers(int k0, int k1, F f) {
    int k = k0;
    if constexpr (Wide)
        for (; k + 7 <= k1; k += 8) f.template operator()<v8f>(k);
    for (; k + 3 <= k1; k += 4) f.template operator()<v4f>(k);
    for (; k <= k1; ++k) f.template operator()<float>(k);
}

// Column j of a (KMX, n) array by layer, as a view: c[k] is element (k, j) and c + k points at
// it. The column j itself is not checked: the face sums name the columns either side of a face.
template <class A>
inline auto column(A& a, int j) {
    using T = std::remove_pointer_t<decltype(a.data())>;
    return rt::View1<T>(a.data() + static_cast<std::ptrdiff_t>(j - 1) * a.extent1(), a.extent1());
}

// The part of a cell's wetted perimeter that the change of width to the cell below adds: the
// step's size either way, so an undercut bank (a cell wider than the one above it) still wets a
// positive perimeter; where widths narrow downward it is the plain difference.
template <class V>
Y4_SIMD_INLINE V width_step(V upper, V lower) {
    return magnitude(upper - lower);
}

// Cube root of a hydraulic radius below the surface layer for the Manning friction, kept per
// cell with the radius it was found for: the radius changes only with the layers.
float manning_root(rt::View1<float> radius, rt::View1<float> root, int k, float r) {
    std::uint32_t now, was;
    std::memcpy(&now, &r, sizeof now);
    std::memcpy(&was, &radius[k], sizeof was);
    if (now != was) {
        radius[k] = r;
        root[k] = std::pow(r, 0.3333333f);
    }
    return root[k];
}

// Shear stress at the top of each layer and friction plus shear at its bottom, face i.
template <bool Wide>
Y4_SIMD_INLINE void shear_and_friction(State& s, int jw, int i) {
    const int kt = s.KT, km = s.KBMIN(i), kti = s.KTI(i);
    const bool one = s.ONE_LAYER(i), implicit = s.IMPLICIT_AZ(jw), manning = s.MANNING(jw);
    const float wshx = s.WSHX(i), fric = s.FRIC(i);
    const auto st = column(s.ST, i);
    const auto sb = column(s.SB, i);
    const auto br = column(s.BR, i);
    const auto u = column(s.U, i);
    const auto az = column(s.AZ, i);
    const auto decay = column(s.DECAY, i);
    const auto bhr = column(s.BHR, i);
    const auto h = column(s.H, jw);
    const auto avh = column(s.AVH, jw);

    // Zero outside the layers kt..km-1 that are set below (km itself may only be added to).
    std::fill(sb + 1, sb + std::max(kt, 1), 0.0f);
    std::fill(sb + std::max(km, 1), sb + s.KMX + 1, 0.0f);

    st[kt] = wshx * br[kti];
    if (!one) {
        st[kt + 1] = wshx * decay[kt] * br[kt + 1];
        if (!implicit)
            st[kt + 1] += 0.5f * (br[kt] + br[kt + 1]) * az[kt] * (u[kt] - u[kt + 1]) /
                          (0.5f * (s.AVHKT(i) + s.AVHKT(i + 1)));
        if (implicit) {
            over_layers<Wide>(kt + 2, km, [&]<class V>(int k) Y4_SIMD_LAMBDA {
                store(st + k, wshx * load<V>(decay + k - 1) * load<V>(br + k));
            });
        } else {
            over_layers<Wide>(kt + 2, km, [&]<class V>(int k) Y4_SIMD_LAMBDA {
                const V brk = load<V>(br + k), bra = load<V>(br + k - 1);
                V t = wshx * load<V>(decay + k - 1) * brk;
                t += 0.5f * (bra + brk) * load<V>(az + k - 1) * (load<V>(u + k - 1) - load<V>(u + k)) /
                     load<V>(avh + k - 1);
                store(st + k, t);
            });
        }
    }

    // Surface layer: its start-of-step area over the perimeter of the side walls and the step
    // to the layer below.
    const float g = State::G;
    // Chezy friction is the segment's, the same below the surface.
    const float chezy = fric == 0.0f ? 0.0f : g / (fric * fric);
    float f;
    if (manning) {
        const float r = s.BHRKTOLD(i) / (2.0f * s.HRKT1(i) + width_step(br[kti], br[kt + 1]));
        f = g * fric * fric / std::pow(r, 0.33333334f);
    } else {
        f = chezy;
    }
    float p = one ? 2.0f * s.HRKT1(i) + br[kti] : 2.0f * s.HRKT1(i) + width_step(br[kti], br[kt + 1]);
    sb[kt] = std::fabs(u[kt]) * (p * f * u[kt]);

    // Layers kt+1..km-1, each with the shear at the top of the layer below added.
    if (manning) {
        const auto radius = column(s.MANNING_RADIUS, i);
        const auto root = column(s.MANNING_ROOT, i);
        for (int k = kt + 1; k <= km - 1; ++k) {
            p = 2.0f * h[k] + width_step(br[k], br[k + 1]);
            f = g * fric * fric / manning_root(radius, root, k, bhr[k] / p);
            sb[k] = std::fabs(u[k]) * (f * p * u[k]);
            if (!one) sb[k] += st[k + 1];
        }
        if (!one && km != kt) f = g * fric * fric / manning_root(radius, root, km, bhr[km] / (2.0f * h[km] + br[km]));
    } else {
        auto layer = [&]<class V>(int k) Y4_SIMD_LAMBDA {
            const V uk = load<V>(u + k);
            const V pk = 2.0f * load<V>(h + k) + width_step(load<V>(br + k), load<V>(br + k + 1));
            return magnitude(uk) * (chezy * pk * uk);
        };
        if (one)
            over_layers<Wide>(kt + 1, km - 1, [&]<class V>(int k) Y4_SIMD_LAMBDA { store(sb + k, layer.template operator()<V>(k)); });
        else
            over_layers<Wide>(kt + 1, km - 1, [&]<class V>(int k) Y4_SIMD_LAMBDA {
                store(sb + k, layer.template operator()<V>(k) + load<V>(st + k + 1));
            });
        f = chezy;
    }
    if (!one && km != kt) {
        p = km == s.KB(i) ? 2.0f * h[km] + br[km] : 2.0f * h[km] + width_step(br[km], br[km + 1]);
        sb[km] = std::fabs(u[km]) * (p * f * u[km]);
    }
    if (!one) sb[kt] += st[kt + 1];
    // The wind stress that reaches the bottom.
    sb[km] += 0.5f * wshx * decay[km] * (br[km - 1] + br[km]);
}

// The advective and diffusive fluxes of momentum through segment i+1, between the faces i and
// i+1, layers KT..k_end (adv[k], diff[k]). Face i takes them as its right fluxes and face i+1 as
// its left ones: both write them by the same operations on the same values.
template <bool Wide>
Y4_SIMD_INLINE void segment_fluxes(const State& s, int i, int k_end, float* adv, float* diff) {
    const int kt = s.KT;
    const auto u = column(s.U, i);
    const auto un = column(s.U, i + 1);
    const auto bh = column(s.BH, i + 1);
    const float dlx = s.DLX(i + 1);
    auto layer = [&]<class V>(int k, V area) Y4_SIMD_LAMBDA {
        const V uk = load<V>(u + k), unk = load<V>(un + k);
        const V ur = (uk + unk) * 0.5f;
        const V a = upwind(ur);
        store(adv + k, area * ur * (a * uk + (1.0f - a) * unk));
        store(diff + k, (unk - uk) * area / dlx);
    };
    layer.template operator()<float>(kt, s.BHKTOLD(i + 1));
    over_layers<Wide>(kt + 1, k_end, [&]<class V>(int k) Y4_SIMD_LAMBDA { layer(k, load<V>(bh + k)); });
}

// Horizontal advection and diffusion of momentum at the face i from the fluxes through its two
// segments, and vertical advection.
template <bool Wide>
Y4_SIMD_INLINE void advection_and_diffusion(State& s, int jw, int i, const float* left_adv, const float* left_diff,
                             const float* right_adv, const float* right_diff) {
    const int kt = s.KT, km = s.KBMIN(i);
    const auto u = column(s.U, i);
    const auto admx = column(s.ADMX, i);
    const auto dm = column(s.DM, i);
    const float dlxr = s.DLXR(i), ax = s.AX(jw);
    over_layers<Wide>(kt, km, [&]<class V>(int k) Y4_SIMD_LAMBDA {
        store(admx + k, (load<V>(right_adv + k) - load<V>(left_adv + k)) / dlxr);
        store(dm + k, ax * (load<V>(right_diff + k) - load<V>(left_diff + k)) / dlxr);
    });

    const auto br = column(s.BR, i);
    const auto w = column(s.W, i);
    const auto wn = column(s.W, i + 1);
    const auto admz = column(s.ADMZ, i);
    over_layers<Wide>(kt, s.KB(i) - 1, [&]<class V>(int k) Y4_SIMD_LAMBDA {
        const V wk = 0.5f * (load<V>(w + k) + load<V>(wn + k));
        const V c = upwind(wk);
        store(admz + k, 0.5f * (load<V>(br + k) + load<V>(br + k + 1)) * wk *
                            (c * load<V>(u + k) + (1.0f - c) * load<V>(u + k + 1)));
    });
}

// GRAV of the face i: the along-channel weight of its layers.
template <bool Wide>
Y4_SIMD_INLINE void gravity(State& s, int i, float g, float sina) {
    const int kt = s.KT;
    const auto grav = column(s.GRAV, i);
    const auto bhr = column(s.BHR, i);
    grav[kt] = 0.5f * (s.BKT(i) + s.BKT(i + 1)) * s.HRKT1(i) * g * sina;
    over_layers<Wide>(kt + 1, s.KB(i), [&]<class V>(int k) Y4_SIMD_LAMBDA { store(grav + k, g * load<V>(bhr + k) * sina); });
}

// Face area of layer K at face I: the surface layer with its start-of-step area.
float face_area(const State& s, int k, int i) { return k == s.KT ? s.BHRKTOLD(i) : s.BHR(k, i); }

// BHRHO of the face i, layers down to KBMIN(i).
double area_over_density(const State& s, int i) {
    const int kt = s.KT;
    double sum = static_cast<double>(s.BHKTOLD(i + 1) / s.RHO(kt, i + 1)) +
                 static_cast<double>(s.BHKTOLD(i) / s.RHO(kt, i));
    for (int k = kt + 1; k <= s.KBMIN(i); ++k)
        sum += static_cast<double>(s.BH(k, i + 1) / s.RHO(k, i + 1)) + static_cast<double>(s.BH(k, i) / s.RHO(k, i));
    return sum;
}

// FLOW_SUM of an interior segment i: junction momentum and the flows through its two faces,
// less its sources.
double segment_flow_sum(const State& s, int i) {
    double sum = 0.0;
    for (int k = s.KT; k <= s.KB(i); ++k) {
        sum += static_cast<double>((s.ADMXJ(k, i) - s.ADMXJ(k, i - 1)) * s.DLT);
        sum += static_cast<double>(s.U(k, i) * face_area(s, k, i));
        sum -= static_cast<double>(s.U(k, i - 1) * face_area(s, k, i - 1));
        sum -= static_cast<double>(s.QSS(k, i));
    }
    return sum;
}

// MOM_SUM of a head-boundary face i over layers down to kb: no advection or diffusion.
double head_momentum_sum(const State& s, int i, int kb) {
    double sum = 0.0;
    for (int k = s.KT; k <= kb; ++k) {
        sum += static_cast<double>(s.ST(k, i));
        sum -= static_cast<double>(s.SB(k, i));
        sum -= static_cast<double>(s.HDG(k, i));
        sum += static_cast<double>(s.GRAV(k, i));
    }
    return sum;
}

// The columns and running sums of an interior face i: BHRHO (area), FLOW_SUM (flow) and MOM_SUM
// (momentum). q and qn hold BH/RHO of the columns i and i+1.
struct FaceSums {
    rt::View1<const float> st, sb, admx, dm, hdg, grav, jr, jl, ur, ul, ar, al, qss, q, qn;
    int km, kb;
    double area, flow, momentum;
};

// Layer k > KT of each sum, each added in its order.
inline void add_area_layer(FaceSums& f, int k) {
    f.area += static_cast<double>(f.qn[k]) + static_cast<double>(f.q[k]);
}
inline void add_flow_layer(FaceSums& f, int k, float dlt) {
    f.flow += static_cast<double>((f.jr[k] - f.jl[k]) * dlt);
    f.flow += static_cast<double>(f.ur[k] * f.ar[k]);
    f.flow -= static_cast<double>(f.ul[k] * f.al[k]);
    f.flow -= static_cast<double>(f.qss[k]);
}
inline void add_momentum_layer(FaceSums& f, int k) {
    f.momentum += static_cast<double>(f.st[k]);
    f.momentum -= static_cast<double>(f.sb[k]);
    f.momentum -= static_cast<double>(f.admx[k]);
    f.momentum += static_cast<double>(f.dm[k]);
    f.momentum -= static_cast<double>(f.hdg[k]);
    f.momentum += static_cast<double>(f.grav[k]);
}

// The interior faces are summed in blocks of this many (even), side by side.
constexpr int block_faces = 4;

// Layers k.. of the three sums of a block of faces (all have the layers down to end), four
// layers at a time, each pair of faces side by side in 2-double vectors: every element takes
// the additions of its own face in its order. Returns the first layer left. Below, the flow and
// momentum sums only (below_area), on down to the deepest face's bottom (end): a face past its
// bottom adds zeros there, which leave its sums as they are (see the zero terms below).
template <int faces, bool below_area>
int block_by_pairs(FaceSums* f, int k, int end, float dlt) {
    constexpr int pairs = faces / 2;
    v2d area[pairs], flow[pairs], momentum[pairs];
    for (int p = 0; p < pairs; ++p) {
        area[p] = v2d{f[2 * p].area, f[2 * p + 1].area};
        flow[p] = v2d{f[2 * p].flow, f[2 * p + 1].flow};
        momentum[p] = v2d{f[2 * p].momentum, f[2 * p + 1].momentum};
    }
    const v4f zero{};
    enum { Q, QN, JUMP, IN, OUT, QSS, ST, SB, ADMX, DM, HDG, GRAV, TERMS };
    for (; k + 3 <= end; k += 4) {
        // The layers of each face down to its bottom; all of them above end of the area sum.
        v4i in_face[faces];
        for (int j = 0; j < faces; ++j)
            in_face[j] = below_area ? v4i{k, k + 1, k + 2, k + 3} < f[j].kb + 1 : v4i{} - 1;
        auto ld = [&](int j, const float* p) {
            return below_area ? simd::zero_where(~in_face[j], load4(p)) : load4(p);
        };
        // A term that is zero in every face and layer of these is left out: the flow and
        // momentum sums start at +0 and so are never -0, and adding or subtracting a zero (of
        // either sign) leaves any other value as it is.
        v4f jump[faces];
        v4i jump_set{}, qss_set{}, grav_set{};
        for (int j = 0; j < faces; ++j) {
            jump[j] = (load4(f[j].jr + k) - load4(f[j].jl + k)) * dlt;
            if (below_area) jump[j] = simd::zero_where(~in_face[j], jump[j]);
            jump_set = simd::either(jump_set, jump[j] != zero);
            qss_set = simd::either(qss_set, ld(j, f[j].qss + k) != zero);
            grav_set = simd::either(grav_set, ld(j, f[j].grav + k) != zero);
        }
        const bool has_jump = simd::any_of(jump_set), has_qss = simd::any_of(qss_set),
                   has_grav = simd::any_of(grav_set);
        v2d r[pairs][TERMS][4];
        for (int p = 0; p < pairs; ++p) {
            const int ja = 2 * p, jb = 2 * p + 1;
            const FaceSums &a = f[ja], &b = f[jb];
            if (!below_area) {
                simd::widened_pairs(ld(ja, a.q + k), ld(jb, b.q + k), r[p][Q]);
                simd::widened_pairs(ld(ja, a.qn + k), ld(jb, b.qn + k), r[p][QN]);
            }
            if (has_jump) simd::widened_pairs(jump[ja], jump[jb], r[p][JUMP]);
            auto product = [&](int j, const float* x, const float* y) {
                const v4f v = load4(x) * load4(y);
                return below_area ? simd::zero_where(~in_face[j], v) : v;
            };
            simd::widened_pairs(product(ja, a.ur + k, a.ar + k), product(jb, b.ur + k, b.ar + k), r[p][IN]);
            simd::widened_pairs(product(ja, a.ul + k, a.al + k), product(jb, b.ul + k, b.al + k), r[p][OUT]);
            if (has_qss) simd::widened_pairs(ld(ja, a.qss + k), ld(jb, b.qss + k), r[p][QSS]);
            simd::widened_pairs(ld(ja, a.st + k), ld(jb, b.st + k), r[p][ST]);
            simd::widened_pairs(ld(ja, a.sb + k), ld(jb, b.sb + k), r[p][SB]);
            simd::widened_pairs(ld(ja, a.admx + k), ld(jb, b.admx + k), r[p][ADMX]);
            simd::widened_pairs(ld(ja, a.dm + k), ld(jb, b.dm + k), r[p][DM]);
            simd::widened_pairs(ld(ja, a.hdg + k), ld(jb, b.hdg + k), r[p][HDG]);
            if (has_grav) simd::widened_pairs(ld(ja, a.grav + k), ld(jb, b.grav + k), r[p][GRAV]);
        }
#pragma GCC unroll 4
        for (int m = 0; m < 4; ++m) {
#pragma GCC unroll 4
            for (int p = 0; p < pairs; ++p) {
                const auto& t = r[p];
                if (!below_area) area[p] = area[p] + (t[QN][m] + t[Q][m]);
                if (has_jump) flow[p] = flow[p] + t[JUMP][m];
                flow[p] = flow[p] + t[IN][m];
                flow[p] = flow[p] - t[OUT][m];
                if (has_qss) flow[p] = flow[p] - t[QSS][m];
                momentum[p] = momentum[p] + t[ST][m];
                momentum[p] = momentum[p] - t[SB][m];
                momentum[p] = momentum[p] - t[ADMX][m];
                momentum[p] = momentum[p] + t[DM][m];
                momentum[p] = momentum[p] - t[HDG][m];
                if (has_grav) momentum[p] = momentum[p] + t[GRAV][m];
            }
        }
    }
    for (int p = 0; p < pairs; ++p) {
        f[2 * p].area = area[p][0];
        f[2 * p + 1].area = area[p][1];
        f[2 * p].flow = flow[p][0];
        f[2 * p + 1].flow = flow[p][1];
        f[2 * p].momentum = momentum[p][0];
        f[2 * p + 1].momentum = momentum[p][1];
    }
    return k;
}

// BH/RHO of the column j below the surface layer, kept for the faces on either side.
template <bool Wide>
Y4_SIMD_INLINE void column_quotient(State& s, int j) {
    const auto q = column(s.MOMENTUM_WORK, j);
    const auto bh = column(s.BH, j);
    const auto rho = column(s.RHO, j);
    over_layers<Wide>(s.KT + 1, s.KB(j), [&]<class V>(int k) Y4_SIMD_LAMBDA { store(q + k, load<V>(bh + k) / load<V>(rho + k)); });
}

// BHRHO, FLOW_SUM and MOM_SUM of the interior faces i0..i1 (one or a block, with the quotients
// of their columns and the next). Each face's sums run down its column in layer order; a block's
// faces go side by side so that their additions overlap.
void interior_face_sums(State& s, int i0, int i1) {
    const int kt = s.KT;
    const float dlt = s.DLT;
    auto face = [&](int i) {
        FaceSums f{column(s.ST, i),   column(s.SB, i),  column(s.ADMX, i),          column(s.DM, i),
                   column(s.HDG, i),  column(s.GRAV, i), column(s.ADMXJ, i),        column(s.ADMXJ, i - 1),
                   column(s.U, i),    column(s.U, i - 1), column(s.BHR, i),          column(s.BHR, i - 1),
                   column(s.QSS, i),  column(s.MOMENTUM_WORK, i), column(s.MOMENTUM_WORK, i + 1),
                   s.KBMIN(i),        s.KB(i),          0.0, 0.0, 0.0};
        f.area = static_cast<double>(s.BHKTOLD(i + 1) / s.RHO(kt, i + 1)) + static_cast<double>(s.BHKTOLD(i) / s.RHO(kt, i));
        f.flow += static_cast<double>((f.jr[kt] - f.jl[kt]) * dlt);
        f.flow += static_cast<double>(f.ur[kt] * s.BHRKTOLD(i));
        f.flow -= static_cast<double>(f.ul[kt] * s.BHRKTOLD(i - 1));
        f.flow -= static_cast<double>(f.qss[kt]);
        add_momentum_layer(f, kt);
        return f;
    };
    // The layers left: of the area sum from k_area, of the others from k.
    auto finish = [&](FaceSums& f, int i, int k_area, int k) {
        for (int kk = k_area; kk <= f.km; ++kk) add_area_layer(f, kk);
        for (; k <= f.kb; ++k) {
            add_flow_layer(f, k, dlt);
            add_momentum_layer(f, k);
        }
        s.BHRHO(i) = f.area;
        s.FLOW_SUM(i) = f.flow;
        s.MOM_SUM(i) = f.momentum;
    };
    constexpr int n = block_faces;
    int i = i0;
    for (; i + n - 1 <= i1; i += n) {
        FaceSums f[n];
        int common = s.KMX, deepest = 0;
#pragma GCC unroll 4
        for (int j = 0; j < n; ++j) {
            f[j] = face(i + j);
            common = std::min(common, f[j].km);
            deepest = std::max(deepest, f[j].kb);
        }
        const int k_area = block_by_pairs<n, false>(f, kt + 1, common, dlt);
        const int k = block_by_pairs<n, true>(f, k_area, deepest, dlt);
        for (int j = 0; j < n; ++j) finish(f[j], i + j, k_area, k);
    }
    for (; i <= i1; ++i) {
        FaceSums f = face(i);
        finish(f, i, kt + 1, kt + 1);
    }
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

    // The cells of a column whose decay exponent changed, with their exponents (then their
    // exponentials); kept from call to call, the step allocates nothing.
    static thread_local std::vector<int> fresh_cells;
    static thread_local std::vector<float> fresh_values;
    fresh_cells.resize(static_cast<std::size_t>(s.KMX) + 1);
    fresh_values.resize(static_cast<std::size_t>(s.KMX) + 1);
    int* const fresh_k = fresh_cells.data();
    float* const fresh_x = fresh_values.data();

    for (int i = iut; i <= idt - 1; ++i) {
        s.I = i;
        const float stress = s.W10(i) * s.W10(i) * s.CZ(i) * 1.25f / 1000.0f;
        s.WSHX(i) = std::cos(phi - s.PHI0(i)) * stress * s.WIND_ICE(i);
        s.WSHY(i) = std::fabs(std::sin(phi - s.PHI0(i))) * stress * s.WIND_ICE(i);

        s.WAVEP = 0.0f;
        if (s.W10(i) != 0.0f) {
            float* const kept = &s.WAVE_POWERS(1, i);
            s.WAVEP = 0.0695f * kept_power(kept[0], kept[1], s.FETCH(i), 0.233f) *
                      kept_power(kept[2], kept[3], s.W10(i), 0.534f);
        }
        const float a = -8.0f * State::PI * State::PI / (State::G * s.WAVEP * s.WAVEP + 1.0e-20f);
        // Below the depth where the exponent reaches its floor (everywhere once calm) the decay
        // is the floor's, exp(-30), found once.
        static const float floor_decay = std::exp(-30.0f);
        const int km = s.KBMIN(i);
        const auto decay = column(s.DECAY, i);
        const auto depth = column(s.DEPTHB, i);
        // The exponent, at least -30 (a NaN gives -30, as fmax does), then its exponential. Above
        // the floor each cell keeps its last exponent with its exponential, and a cell whose
        // exponent is unchanged (the surface and the wind as they were) reuses it. Four layers
        // where each is at the floor or unchanged take their values by a select.
        const auto last = column(s.DECAY_EXPONENT, i);
        const auto last_exp = column(s.DECAY_EXP, i);
        // A changed exponent waits in the list, and the list's exponentials are found at once.
        int n_fresh = 0;
        auto cell = [&](int k, float x) {
            if (x == -30.0f) {
                decay[k] = floor_decay;
                return;
            }
            if (!(x == last[k])) {
                last[k] = x;
                fresh_k[n_fresh] = k;
                fresh_x[n_fresh++] = x;
                return;
            }
            decay[k] = last_exp[k];
        };
        int k = kt;
        for (; k + 3 <= km; k += 4) {
            const v4f ax = a * load<v4f>(depth + k);
            const v4f x = select(ax >= -30.0f, ax, v4f{} - 30.0f);
            const v4i floor = x == -30.0f;
            const v4i known = floor | (x == load<v4f>(last + k));
            if (simd::all_of(known)) {
                store(decay + k, select(floor, v4f{} + floor_decay, load<v4f>(last_exp + k)));
            } else {
                for (int m = 0; m < 4; ++m) cell(k + m, x[m]);
            }
        }
        for (; k <= km; ++k) {
            const float ax = a * depth[k];
            cell(k, select(ax >= -30.0f, ax, -30.0f));
        }
        simd::exp_of(fresh_x, fresh_x, n_fresh);
        for (int m = 0; m < n_fresh; ++m) decay[fresh_k[m]] = last_exp[fresh_k[m]] = fresh_x[m];

        junction_momentum(s, jw, jb, i);

        // The lateral inflow's shear: its velocity squared (pow(v, 2) as the product v*v).
        const float fi = 0.125f * s.FI(jw), dlx = s.DLX(i);
        const auto shear = column(s.LAT_SHEAR, i);
        const auto rho = column(s.RHO, i);
        const auto qlat = column(s.QLAT, i);
        const auto h = column(s.H, jw);
        const float v = qlat[kt] / (dlx * s.HKTOLD(i));
        shear[kt] = fi * rho[kt] * (v * v);
        over_layers(kt + 1, km, [&]<class V>(int k) Y4_SIMD_LAMBDA {
            const V vk = load<V>(qlat + k) / (dlx * load<V>(h + k));
            store(shear + k, fi * load<V>(rho + k) * (vk * vk));
        });
    }
}

namespace {

// The terms of every face of the branch and the sums of its interior faces, in one walk. The
// fluxes through a segment serve the faces on either side: the right ones of a face are kept as
// the left ones of the next, down to the deeper of the two faces (fluxes: four columns of KMX+1).
template <bool Wide>
Y4_SIMD_INLINE void face_terms_and_sums(State& s, float* fluxes) {
    const int jw = s.JW, jb = s.JB, iu = s.IU, id = s.ID;
    const int iut = branch_first_column(s, jb, iu), idt = branch_last_column(s, jb, id);
    const float g = State::G, sina = s.SINA(jb);
    float *left_adv = fluxes, *left_diff = left_adv + s.KMX + 1;
    float *right_adv = left_diff + s.KMX + 1, *right_diff = right_adv + s.KMX + 1;
    int left_face = 0;
    auto terms = [&](int i) Y4_SIMD_LAMBDA {
        if (iut <= i && i <= idt - 1) shear_and_friction<Wide>(s, jw, i);
        if (iu <= i && i <= id - 1) {
            if (left_face != i) segment_fluxes<Wide>(s, i - 1, s.KBMIN(i), left_adv, left_diff);
            segment_fluxes<Wide>(s, i, std::max(s.KBMIN(i), s.KBMIN(i + 1)), right_adv, right_diff);
            advection_and_diffusion<Wide>(s, jw, i, left_adv, left_diff, right_adv, right_diff);
            std::swap(left_adv, right_adv);
            std::swap(left_diff, right_diff);
            left_face = i + 1;
            column_quotient<Wide>(s, i + 1);
        }
        gravity<Wide>(s, i, g, sina);
    };
    terms(iu - 1);
    if (iu <= id - 1) column_quotient<Wide>(s, iu);
    int i = iu;
    for (; i + block_faces - 1 <= id - 1; i += block_faces) {
        for (int j = i; j <= i + block_faces - 1; ++j) terms(j);
        interior_face_sums(s, i, i + block_faces - 1);
    }
    for (; i <= id - 1; ++i) {
        terms(i);
        interior_face_sums(s, i, i);
    }
    terms(id);
}

void face_terms_and_sums_sse2(State& s, float* fluxes) { face_terms_and_sums<false>(s, fluxes); }
Y4_SIMD_AVX void face_terms_and_sums_avx(State& s, float* fluxes) { face_terms_and_sums<true>(s, fluxes); }

}  // namespace

void MOMENTUM_TERMS(State& s) {
    const int jb = s.JB, kt = s.KT, iu = s.IU, id = s.ID;
    const float dlt = s.DLT;

    // The terms of each face depend on its own column and read none that a neighbour's terms
    // write, so each face is finished in one visit.
    // The interior faces go in blocks, their sums following their terms while the columns
    // are at hand; the layers eight at a time with AVX.
    static thread_local std::vector<float> fluxes;  // kept from call to call: the step allocates nothing
    fluxes.assign(4 * (static_cast<std::size_t>(s.KMX) + 1), 0.0f);
    if (simd::path() == simd::Path::sse2)
        face_terms_and_sums_sse2(s, fluxes.data());
    else
        face_terms_and_sums_avx(s, fluxes.data());
    if (iu <= id - 1) s.I = id - 1;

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
        s.MOM_SUM(iu - 1) = head_momentum_sum(s, iu - 1, s.KB(iu));
    }

    if (s.DN_HEAD(jb)) {
        s.BHRHO(id) = area_over_density(s, id);
        // In a branch of one segment the upstream end above already holds both faces.
        if (id > iu) s.FLOW_SUM(id) = segment_flow_sum(s, id);
        s.MOM_SUM(id) = head_momentum_sum(s, id, s.KB(id));
    }
}

}  // namespace y4
