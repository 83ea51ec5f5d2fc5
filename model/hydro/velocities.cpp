// The velocities of one branch, stages 12 to 20 of the branch's hydrodynamic pass.
#include "model/hydro/velocities.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "model/hydro/density.hpp"
#include "model/simd/lanes.hpp"
#include "model/simd/path.hpp"
#include "model/state/state.hpp"
#include "model/structures/waterbody.hpp"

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

// The layers of a face closed by an internal weir carry no flow: U = 0 there. The flags are
// looked at eight at a time, as most faces have none.
void close_weir_layers(float* __restrict u, const bool* __restrict weir, int n) {
    int j = 0;
    for (; j + 8 <= n; j += 8) {
        std::uint64_t any;
        std::memcpy(&any, weir + j, sizeof any);
        if (any == 0) continue;
        for (int t = j; t < j + 8; ++t)
            if (weir[t]) u[t] = 0.0f;
    }
    for (; j < n; ++j)
        if (weir[j]) u[j] = 0.0f;
}

// Stage 16: interior face i, layers KT..KBMIN(i), from its momentum terms; the layers below the
// surface four (with AVX eight) at a time (element-wise, the same operations as one at a time).
template <bool Wide>
Y4_SIMD_INLINE void interior_face(State& s, int i) {
    const int jw = s.JW, kt = s.KT, n = s.KBMIN(i) - kt + 1;
    const float dlt = s.DLT;
    float* __restrict u = &s.U(kt, i);
    const float* __restrict st = &s.ST(kt, i);
    const float* __restrict sb = &s.SB(kt, i);
    const float* __restrict admz = &s.ADMZ(kt, i);
    const float* __restrict admx = &s.ADMX(kt, i);
    const float* __restrict dm = &s.DM(kt, i);
    const float* __restrict hpg = &s.HPG(kt, i);
    const float* __restrict grav = &s.GRAV(kt, i);
    const float* __restrict admxj = &s.ADMXJ(kt, i);
    const float* __restrict bhr = &s.BHR(kt, i);
    const float* __restrict h = &s.H(kt, jw);
    const bool* __restrict weir = &s.INTERNAL_WEIR(kt, i);
    u[0] = (s.BHRKTOLD(i) * u[0] + dlt * (admxj[0] / s.HKTOLD(i) + st[0] - sb[0] - admz[0] + dm[0] - admx[0] -
                                           hpg[0] + grav[0])) /
           s.BHRKT1(i);
    auto layers = [&]<int L>(int j) Y4_SIMD_LAMBDA {
        auto ld = [](const float* p) Y4_SIMD_LAMBDA { return simd::load<L>(p); };
        auto f = ld(st + j) - ld(sb + j);
        f = f - ld(admz + j);
        f = f + ld(admz + j - 1);
        f = f - ld(admx + j);
        f = f + ld(dm + j);
        f = f - ld(hpg + j);
        f = f + ld(grav + j);
        f = f + ld(admxj + j) / ld(h + j);
        const auto g = dlt / ld(bhr + j);
        simd::store(u + j, ld(u + j) + g * f);
    };
    int j = 1;
    if constexpr (Wide)
        for (; j + 8 <= n; j += 8) layers.template operator()<8>(j);
    for (; j + 4 <= n; j += 4) layers.template operator()<4>(j);
    for (; j < n; ++j)
        u[j] = u[j] + dlt / bhr[j] *
                          (st[j] - sb[j] - admz[j] + admz[j - 1] - admx[j] + dm[j] - hpg[j] + grav[j] + admxj[j] / h[j]);
    close_weir_layers(u, weir, std::max(n, 1));
}

// Stage 20, first part: the horizontal inflow of every layer below the surface of columns
// iu..id, put in W (layers four, with AVX eight, at a time).
template <bool Wide>
Y4_SIMD_INLINE void layer_inflows(State& s, int iu, int id) {
    const int kt = s.KT;
    for (int i = iu; i <= id; ++i) {
        const int n = s.KB(i) - kt;  // rows KT..KB-1
        float* __restrict w = &s.W(kt, i);
        const float* __restrict bhr = &s.BHR(kt + 1, i);
        const float* __restrict u = &s.U(kt + 1, i);
        const float* __restrict bhrm = &s.BHR(kt + 1, i - 1);
        const float* __restrict um = &s.U(kt + 1, i - 1);
        const float* __restrict qss = &s.QSS(kt + 1, i);
        const float dlx = s.DLX(i);
        auto rows = [&]<int L>(int j) Y4_SIMD_LAMBDA {
            auto ld = [](const float* p) Y4_SIMD_LAMBDA { return simd::load<L>(p); };
            simd::store(w + j, (ld(bhr + j) * ld(u + j) - ld(bhrm + j) * ld(um + j) - ld(qss + j)) / dlx);
        };
        int j = 0;
        if constexpr (Wide)
            for (; j + 8 <= n; j += 8) rows.template operator()<8>(j);
        for (; j + 4 <= n; j += 4) rows.template operator()<4>(j);
        for (; j < n; ++j) w[j] = (bhr[j] * u[j] - bhrm[j] * um[j] - qss[j]) / dlx;
    }
}

// Stages 16 and 20's inflows of the branch, by path.
void interior_faces_sse2(State& s) {
    for (int i = s.IU; i <= s.ID - 1; ++i) interior_face<false>(s, i);
}
Y4_SIMD_AVX void interior_faces_avx(State& s) {
    for (int i = s.IU; i <= s.ID - 1; ++i) interior_face<true>(s, i);
}
void layer_inflows_sse2(State& s, int iu, int id) { layer_inflows<false>(s, iu, id); }
Y4_SIMD_AVX void layer_inflows_avx(State& s, int iu, int id) { layer_inflows<true>(s, iu, id); }

// Stage 17: the implicit vertical viscosity of the interior faces that have two layers or more,
// each solved over KT..KBMIN(i) (its coefficients are formed as far as they are read). Sixteen faces
// are solved side by side, W to a register (the path's width in doubles), so that their divisions
// overlap; each face's arithmetic is that of `tridiagonal`, in the same order (rows past a face's
// end, computed alongside the longer faces, are never stored or read).
template <int W>
class ViscositySolve {
public:
    static constexpr int B = 16;
    using V = simd::Vec<double, W>;
    static constexpr int G = B / W;             // registers of a batch
    static constexpr int K = W == 2 ? 4 : 2;    // registers eliminated row by row together

    // Two solvers (slots 0 and 1) have their own work arrays, so that one can keep its batch's
    // eliminated rows while the other eliminates the next batch.
    ViscositySolve(State& s, int slot)
        : s_(s), kt_(s.KT), jw_(s.JW), dlt_(s.DLT), c_(work(slot).c), beta_(work(slot).beta),
          gamma_(work(slot).gamma), avh2_(work(slot).avh2) {
        const std::size_t need = static_cast<std::size_t>(s.KMX + 1) * B;
        if (c_.size() < need) {
            c_.resize(need);
            beta_.resize(need);
            gamma_.resize(need);
            avh2_.resize(static_cast<std::size_t>(s.KMX + 1));
        }
        for (int k = kt_; k <= s.KMX; ++k) avh2_[k] = 2.0 * s.AVH(k, jw_);
    }

    Y4_SIMD_INLINE void solve(int count, const int* faces) {
        int n[B];
        for (int q = 0; q < B; ++q) face_[q] = faces[q < count ? q : count - 1];
        int m = 1 << 30, lmin = 1 << 30;
        for (int q = 0; q < B; ++q) {
            const int i = face_[q];
            l_[q] = s_.KB(i);
            n[q] = s_.KBMIN(i) - kt_ + 1;
            m = std::min(m, n[q]);
            lmin = std::min(lmin, l_[q]);
            s_.BKT_FACE = s_.BHRKT1(i) / s_.HRKT1(i);
            bkt_[q] = s_.BKT_FACE;
            r_[q] = static_cast<double>(s_.AVHKT(i)) + s_.AVHKT(i + 1);
        }
        if (count > 0) s_.BKT_FACE = bkt_[count - 1];
        if (m < 1) {
            for (int q = 0; q < count; ++q) scalar_face(q, n[q]);
            return;
        }
        // Rows 0 .. M-1 in the registers for every face, a face that ends above row M-1 computing
        // rows past its end that nothing reads; the rows of a longer face below face by face. M
        // is the cheapest split, a row alone costing about four faces' rows in the registers.
        int M = m, best = 1 << 30;
        for (int c = 0; c < B; ++c) {
            int cost = B * n[c];
            for (int q = 0; q < B; ++q) cost += 4 * std::max(0, n[q] - n[c]);
            if (cost < best) {
                best = cost;
                M = n[c];
            }
        }
        M = std::max(M, 2);
        // Forward elimination: rows 0 and 1 (their own coefficients), rows 2 .. M-1, the rest of
        // the longer faces.
        if (m >= 2 && lmin >= kt_ + 2)
#pragma GCC unroll 8
            for (int g = 0; g < G; ++g) top_rows(g);
        else
            for (int q = 0; q < B; ++q)
                for (int j = 0; j < std::min(2, n[q]); ++j) scalar_row(q, j);
        for (int q = 0; q < B; ++q) {
            bottom_[q] = l_[q] - kt_;
            last_[q] = n[q] - 1;
        }
        if (M > 2) forward_rows(2, M);
        for (int q = 0; q < B; ++q)
            for (int j = M; j < n[q]; ++j) scalar_row(q, j);
        // Back substitution: the longer faces from their last row to row M, face by face; rows
        // M-1 .. 0 of every face are left to back_rows_together or finish.
        for (int q = 0; q < B; ++q) {
            if (n[q] <= M) continue;
            float* x = &s_.U(kt_, face_[q]);
            x[n[q] - 1] = static_cast<float>(gamma_[idx(n[q] - 1, q)]);
            for (int j = n[q] - 2; j >= M; --j)
                x[j] = static_cast<float>(gamma_[idx(j, q)] - c_[idx(j, q)] * static_cast<double>(x[j + 1]) /
                                                                 beta_[idx(j, q)]);
        }
        pending_ = M;
    }

    // Whether the batch solved last still waits for rows M-1 .. 0 of its back substitution.
    bool pending() const { return pending_ > 0; }

    // The waiting back substitution of one batch.
    Y4_SIMD_INLINE void finish() {
        V x[G];
        back_start(pending_ - 1, x);
        for (int j = pending_ - 1; j >= 0; --j)
#pragma GCC unroll 8
            for (int g = 0; g < G; ++g) back_row(g, j, x[g]);
        pending_ = 0;
    }

    // The waiting back substitutions of two batches (faces of their own: neither reads what the
    // other stores), row by row together where both have rows, so that the rows' divisions,
    // each waiting on the row below, overlap.
    static Y4_SIMD_INLINE void back_rows_together(ViscositySolve& a, ViscositySolve& b) {
        ViscositySolve& hi = a.pending_ >= b.pending_ ? a : b;
        ViscositySolve& lo = a.pending_ >= b.pending_ ? b : a;
        V x[G], y[G];
        hi.back_start(hi.pending_ - 1, x);
        int j = hi.pending_ - 1;
        for (; j >= lo.pending_; --j)
#pragma GCC unroll 8
            for (int g = 0; g < G; ++g) hi.back_row(g, j, x[g]);
        lo.back_start(j, y);
        for (; j >= 0; --j) {
#pragma GCC unroll 8
            for (int g = 0; g < G; ++g) hi.back_row(g, j, x[g]);
#pragma GCC unroll 8
            for (int g = 0; g < G; ++g) lo.back_row(g, j, y[g]);
        }
        a.pending_ = b.pending_ = 0;
    }

private:
    static std::size_t idx(int j, int q) { return static_cast<std::size_t>(j) * B + q; }

    // The coefficients of row j (layer KT+j) of face q, as the full set of rows KT..KB forms them.
    void coefficients(int q, int j, double& a, double& d, double& c, double& r) const {
        State& s = s_;
        const int i = face_[q], kt = kt_, k = kt + j, l = l_[q];
        const double dlt = dlt_;
        auto lower = [&](int kk) {
            return -dlt / s.BHR(kk, i) * (s.BR(kk - 1, i) + s.BR(kk, i)) * s.AZ(kk - 1, i) / (2.0 * s.AVH(kk - 1, jw_));
        };
        auto upper = [&](int kk) {
            return -dlt / s.BHR(kk, i) * (s.BR(kk, i) + s.BR(kk + 1, i)) * s.AZ(kk, i) / (2.0 * s.AVH(kk, jw_));
        };
        r = s.U(k, i);
        if (k == l) {
            // The bottom layer; with two layers the full-layer width BR(KT) stands for the face width.
            c = 0.0;
            a = l >= kt + 2 ? lower(l) : -dlt / s.BHR(l, i) * (s.BR(kt, i) + s.BR(kt + 1, i)) * s.AZ(kt, i) / r_[q];
            d = 1.0 - a;
        } else if (k == kt) {
            a = 0.0;
            c = -dlt / s.BHRKT1(i) * (bkt_[q] + s.BR(kt + 1, i)) * s.AZ(kt, i) / r_[q];
            d = 1.0 - c;
        } else if (k == kt + 1) {
            a = -dlt / s.BHR(kt + 1, i) * (bkt_[q] + s.BR(kt + 1, i)) * s.AZ(kt, i) / r_[q];
            c = upper(kt + 1);
            d = 1.0 - a - c;
        } else {
            a = lower(k);
            c = upper(k);
            d = 1.0 - a - c;
        }
    }

    // Row j of face q: coefficients and elimination.
    void scalar_row(int q, int j) {
        double a, d, c, r;
        coefficients(q, j, a, d, c, r);
        c_[idx(j, q)] = c;
        if (j == 0) {
            beta_[idx(0, q)] = d;
            gamma_[idx(0, q)] = r / d;
        } else {
            const double beta = d - a * c_[idx(j - 1, q)] / beta_[idx(j - 1, q)];
            beta_[idx(j, q)] = beta;
            gamma_[idx(j, q)] = (r - a * gamma_[idx(j - 1, q)]) / beta;
        }
    }

    // A face alone (a batch with a face of no rows).
    void scalar_face(int q, int n) {
        if (n < 1) return;
        for (int j = 0; j < n; ++j) scalar_row(q, j);
        float* x = &s_.U(kt_, face_[q]);
        x[n - 1] = static_cast<float>(gamma_[idx(n - 1, q)]);
        for (int j = n - 2; j >= 0; --j)
            x[j] = static_cast<float>(gamma_[idx(j, q)] - c_[idx(j, q)] * static_cast<double>(x[j + 1]) / beta_[idx(j, q)]);
    }

    // The columns of faces Wg .. Wg+W-1 that the interior rows read, and what row j carries to
    // row j+1: its eliminated row and its lower width sum and viscosity, which are the upper
    // ones of the row below.
    struct Rows {
        const float *bhr[W], *br[W], *az[W], *u[W];
        double *cw, *bw, *gw;
        V cp, bp, gp, slo, azlo, bottom;
    };

    // Element j of the W columns, widened.
    static Y4_SIMD_INLINE V column(const float* const* p, int j) {
        return simd::widen(simd::lanes<W, float>([&](int l) { return p[l][j]; }));
    }
    // The 4-byte sums p[j] + p[j+1] of the W columns, widened.
    static Y4_SIMD_INLINE V column_sums(const float* const* p, int j) {
        return simd::widen(simd::lanes<W, float>([&](int l) { return p[l][j]; }) +
                           simd::lanes<W, float>([&](int l) { return p[l][j + 1]; }));
    }
    // The element of face Wg+l, for each lane l.
    template <class T, class F>
    Y4_SIMD_INLINE simd::Vec<T, W> faces(int g, F f) const {
        return simd::lanes<W, T>([&](int l) { return f(face_[W * g + l], W * g + l); });
    }

    Y4_SIMD_INLINE Rows rows(int g, int j0) {
        const int kt = kt_;
        Rows t;
#pragma GCC unroll 16
        for (int l = 0; l < W; ++l) {
            const int i = face_[W * g + l];
            t.bhr[l] = &s_.BHR(kt, i);
            t.br[l] = &s_.BR(kt, i);
            t.az[l] = &s_.AZ(kt, i);
            t.u[l] = &s_.U(kt, i);
        }
        t.cw = c_.data() + W * g;
        t.bw = beta_.data() + W * g;
        t.gw = gamma_.data() + W * g;
        t.bottom = simd::lanes<W, double>([&](int l) { return bottom_[W * g + l]; });
        t.cp = simd::load<W>(t.cw + (j0 - 1) * B);
        t.bp = simd::load<W>(t.bw + (j0 - 1) * B);
        t.gp = simd::load<W>(t.gw + (j0 - 1) * B);
        t.slo = column_sums(t.br, j0 - 1);
        t.azlo = column(t.az, j0 - 1);
        return t;
    }

    // Row j of W faces: its coefficients and elimination, the previous row's in t. At a face's
    // bottom layer the upper coefficient is +0, which leaves 1 - lower as its diagonal.
    static Y4_SIMD_INLINE void row(Rows& t, int j, V ndlt, V avh_lo, V avh_up) {
        const V ndb = ndlt / column(t.bhr, j);
        const V sup = column_sums(t.br, j);
        const V azup = column(t.az, j);
        const V a = ndb * t.slo * t.azlo / avh_lo;
        const V c = simd::zero_where(simd::splat<W>(static_cast<double>(j)) == t.bottom, ndb * sup * azup / avh_up);
        const V d = 1.0 - a - c;
        const V r = column(t.u, j);
        const V beta = d - a * t.cp / t.bp;
        const V gamma = (r - a * t.gp) / beta;
        simd::store(t.cw + j * B, c);
        simd::store(t.bw + j * B, beta);
        simd::store(t.gw + j * B, gamma);
        t.cp = c;
        t.bp = beta;
        t.gp = gamma;
        t.slo = sup;
        t.azlo = azup;
    }

    // Rows 0 and 1 of faces Wg .. Wg+W-1, every face having three layers or more and two rows
    // or more.
    Y4_SIMD_INLINE void top_rows(int g) {
        State& s = s_;
        const int kt = kt_;
        const V ndlt = simd::splat<W>(-dlt_);
        const V bkt = faces<double>(g, [&](int, int q) { return bkt_[q]; });
        const V r = faces<double>(g, [&](int, int q) { return r_[q]; });
        const V br1 = faces<double>(g, [&](int i, int) { return s.BR(kt + 1, i); });
        const V az0 = faces<double>(g, [&](int i, int) { return s.AZ(kt, i); });
        const V wide = bkt + br1;
        // Row 0: the surface layer.
        const V c0 = ndlt / faces<double>(g, [&](int i, int) { return s.BHRKT1(i); }) * wide * az0 / r;
        const V d0 = 1.0 - c0;
        const V g0 = faces<double>(g, [&](int i, int) { return s.U(kt, i); }) / d0;
        // Row 1: the layer below the surface.
        const V ndb = ndlt / faces<double>(g, [&](int i, int) { return s.BHR(kt + 1, i); });
        const V a1 = ndb * wide * az0 / r;
        const V sup = faces<double>(g, [&](int i, int) { return s.BR(kt + 1, i) + s.BR(kt + 2, i); });
        const V c1 = ndb * sup * faces<double>(g, [&](int i, int) { return s.AZ(kt + 1, i); }) /
                     simd::splat<W>(avh2_[kt + 1]);
        const V d1 = 1.0 - a1 - c1;
        const V b1 = d1 - a1 * c0 / d0;
        const V g1 = (faces<double>(g, [&](int i, int) { return s.U(kt + 1, i); }) - a1 * g0) / b1;
        simd::store(c_.data() + idx(0, W * g), c0);
        simd::store(beta_.data() + idx(0, W * g), d0);
        simd::store(gamma_.data() + idx(0, W * g), g0);
        simd::store(c_.data() + idx(1, W * g), c1);
        simd::store(beta_.data() + idx(1, W * g), b1);
        simd::store(gamma_.data() + idx(1, W * g), g1);
    }

    // Interior rows j0 .. j1-1 of every face, W faces to a register, K registers row by row (as
    // many as keep the dividers busy), then the next K.
    Y4_SIMD_INLINE void forward_rows(int j0, int j1) {
        const V ndlt = simd::splat<W>(-dlt_);
        const double* avh2 = avh2_.data() + kt_;
        for (int g = 0; g < G; g += K) {
            Rows t[K];
#pragma GCC unroll 4
            for (int k = 0; k < K; ++k) t[k] = rows(g + k, j0);
            for (int j = j0; j < j1; ++j) {
                const V lo = simd::splat<W>(avh2[j - 1]), up = simd::splat<W>(avh2[j]);
#pragma GCC unroll 4
                for (int k = 0; k < K; ++k) row(t[k], j, ndlt, lo, up);
            }
        }
    }

    // Back substitution of row j of faces Wg .. Wg+W-1, x holding row j+1; a face starts at its
    // last row (x = gamma) and stores nothing above it.
    Y4_SIMD_INLINE void back_row(int g, int j, V& x) {
        const std::size_t o = static_cast<std::size_t>(j) * B + W * g;
        const V gv = simd::load<W>(gamma_.data() + o);
        const V v = gv - simd::load<W>(c_.data() + o) * x / simd::load<W>(beta_.data() + o);
        // Rounded to the 4-byte solution, as stored, before the row above reads it.
        const auto f = simd::narrow(simd::select(simd::splat<W>(static_cast<double>(j)) == last_v_[g], gv, v));
        x = simd::widen(f);
#pragma GCC unroll 16
        for (int l = 0; l < W; ++l)
            if (j <= last_[W * g + l]) xs_[W * g + l][j] = f[l];
    }

    // The solution columns, the last rows, and x holding row j0+1 of the G registers.
    Y4_SIMD_INLINE void back_start(int j0, V* x) {
        for (int q = 0; q < B; ++q) xs_[q] = &s_.U(kt_, face_[q]);
#pragma GCC unroll 8
        for (int g = 0; g < G; ++g) {
            last_v_[g] = simd::lanes<W, double>([&](int l) { return last_[W * g + l]; });
            x[g] = column(xs_ + W * g, j0 + 1);
        }
    }

    State& s_;
    const int kt_, jw_;
    const double dlt_;
    int face_[B], l_[B], bottom_[B], last_[B];
    float* xs_[B];
    V last_v_[G];
    double bkt_[B], r_[B];
    int pending_ = 0;
    struct Work {
        std::vector<double> c, beta, gamma, avh2;
    };
    static Work& work(int slot) {
        static thread_local Work w[2];
        return w[slot];
    }
    std::vector<double>&c_, &beta_, &gamma_, &avh2_;
};

template <int W>
Y4_SIMD_INLINE void implicit_viscosity_lanes(State& s) {
    using Solve = ViscositySolve<W>;
    const int iu = s.IU, id = s.ID;
    // Batches alternate between two solvers; a batch whose back substitution waits is finished
    // together with the next batch that waits too.
    Solve first(s, 0), second(s, 1);
    auto batch = [&](int count, const int* faces) Y4_SIMD_LAMBDA {
        Solve& solver = first.pending() ? second : first;
        solver.solve(count, faces);
        if (&solver == &second && second.pending()) Solve::back_rows_together(first, second);
    };
    int faces[Solve::B];
    int count = 0;
    for (int i = iu; i <= id - 1; ++i) {
        if (s.ONE_LAYER(i)) continue;
        faces[count++] = i;
        if (count == Solve::B) {
            batch(count, faces);
            count = 0;
        }
    }
    if (count > 0) batch(count, faces);
    if (first.pending()) first.finish();
}

void implicit_viscosity_sse2(State& s) { implicit_viscosity_lanes<2>(s); }
Y4_SIMD_AVX void implicit_viscosity_avx(State& s) { implicit_viscosity_lanes<4>(s); }
Y4_SIMD_AVX512 void implicit_viscosity_avx512(State& s) { implicit_viscosity_lanes<8>(s); }

void implicit_viscosity(State& s) {
    switch (simd::path()) {
    case simd::Path::avx512: implicit_viscosity_avx512(s); break;
    case simd::Path::avx: implicit_viscosity_avx(s); break;
    case simd::Path::sse2: implicit_viscosity_sse2(s); break;
    }
}
// Stage 18: the sums of column i for the continuity correction: the flow and the area of the
// face's open layers KT..KBMIN(i), and the source flow of the column, layers KT..KB(i). Four
// columns are summed side by side (each in its own order, layer by layer) so that their
// additions overlap.
struct ColumnSums {
    const float *u, *bhr, *qss;
    const bool* weir;
    float bhrkt1;
    int n, nq;  // layers of the face and of the column
    float as, qu, q;
};

// The layers j0.. of the face and jq0.. of the column added to the sums so far.
void sum_face(ColumnSums& t, int j0, int jq0) {
    float as = t.as, qu = t.qu;
    for (int j = j0; j < t.n; ++j) {
        if (t.weir[j]) continue;
        const float area = j == 0 ? t.bhrkt1 : t.bhr[j];
        as += area;
        qu += t.u[j] * area;
    }
    t.as = as;
    t.qu = qu;
    float q = t.q;
    for (int j = jq0; j < t.nq; ++j) q += t.qss[j];
    t.q = q;
}

void sum_columns(int count, ColumnSums* c) {
    if (count < 4) {
        for (int t = 0; t < count; ++t) sum_face(c[t], 0, 0);
        return;
    }
    int m = c[0].n, mq = c[0].nq;
    for (int t = 1; t < 4; ++t) {
        m = std::min(m, c[t].n);
        mq = std::min(mq, c[t].nq);
    }
    // The four columns' sums in named locals, so that they stay in registers. A layer behind a
    // weir adds +0: the sums start at +0 and so are never -0, and x + 0 is x.
    float as0 = 0.0f, as1 = 0.0f, as2 = 0.0f, as3 = 0.0f, qu0 = 0.0f, qu1 = 0.0f, qu2 = 0.0f, qu3 = 0.0f;
    const float *u0 = c[0].u, *u1 = c[1].u, *u2 = c[2].u, *u3 = c[3].u;
    const float *a0 = c[0].bhr, *a1 = c[1].bhr, *a2 = c[2].bhr, *a3 = c[3].bhr;
    const bool *w0 = c[0].weir, *w1 = c[1].weir, *w2 = c[2].weir, *w3 = c[3].weir;
    auto add = [](bool weir, float area, float u, float& as, float& qu) {
        as += weir ? 0.0f : area;
        qu += weir ? 0.0f : u * area;
    };
    if (m > 0) {
        add(w0[0], c[0].bhrkt1, u0[0], as0, qu0);
        add(w1[0], c[1].bhrkt1, u1[0], as1, qu1);
        add(w2[0], c[2].bhrkt1, u2[0], as2, qu2);
        add(w3[0], c[3].bhrkt1, u3[0], as3, qu3);
    }
    for (int j = 1; j < m; ++j) {
        add(w0[j], a0[j], u0[j], as0, qu0);
        add(w1[j], a1[j], u1[j], as1, qu1);
        add(w2[j], a2[j], u2[j], as2, qu2);
        add(w3[j], a3[j], u3[j], as3, qu3);
    }
    float q0 = 0.0f, q1 = 0.0f, q2 = 0.0f, q3 = 0.0f;
    const float *p0 = c[0].qss, *p1 = c[1].qss, *p2 = c[2].qss, *p3 = c[3].qss;
    for (int j = 0; j < mq; ++j) {
        q0 += p0[j];
        q1 += p1[j];
        q2 += p2[j];
        q3 += p3[j];
    }
    const float as[4] = {as0, as1, as2, as3}, qu[4] = {qu0, qu1, qu2, qu3}, q[4] = {q0, q1, q2, q3};
    for (int t = 0; t < 4; ++t) {
        c[t].as = as[t];
        c[t].qu = qu[t];
        c[t].q = q[t];
        sum_face(c[t], std::max(m, 0), std::max(mq, 0));
    }
}

// Stage 18: the continuity correction, sweeping away from the boundary where the flow is known.
void continuity_correction(State& s) {
    const int jb = s.JB, kt = s.KT, iu = s.IU, id = s.ID;
    const float dlt = s.DLT;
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

    // The sums of every face of the sweep first (they read nothing the sweep changes), then the
    // sweep.
    const int lo = upward ? ie : is + 1, hi = upward ? is - 1 : ie;
    static thread_local std::vector<float> open_area;
    if (open_area.size() < static_cast<std::size_t>(s.IMX) + 2) open_area.resize(static_cast<std::size_t>(s.IMX) + 2);
    for (int i0 = lo; i0 <= hi; i0 += 4) {
        ColumnSums c[4];
        const int count = std::min(4, hi - i0 + 1);
        for (int t = 0; t < count; ++t) {
            const int i = i0 + t;
            c[t] = {&s.U(kt, i), &s.BHR(kt, i), &s.QSS(kt, i), &s.INTERNAL_WEIR(kt, i), s.BHRKT1(i),
                    s.KBMIN(i) - kt + 1, s.KB(i) - kt + 1, 0.0f, 0.0f, 0.0f};
        }
        sum_columns(count, c);
        for (int t = 0; t < count; ++t) {
            const int i = i0 + t;
            s.QSS_SEG(i) = c[t].q;
            s.QU_FACE(i) = c[t].qu;
            open_area[static_cast<std::size_t>(i)] = c[t].as;
        }
    }

    for (int i = is + step; upward ? i >= ie : i <= ie; i += step) {
        if (upward)
            s.QC(i) = s.QC(i + 1) + (s.BHKT(i + 1) - s.BHKTOLD(i + 1)) * s.DLX(i + 1) / dlt - s.QSS_SEG(i + 1);
        else
            s.QC(i) = s.QC(i - 1) - (s.BHKT(i) - s.BHKTOLD(i)) * s.DLX(i) / dlt + s.QSS_SEG(i);
        const float du = (s.QC(i) - s.QU_FACE(i)) / open_area[static_cast<std::size_t>(i)];
        float* __restrict u = &s.U(kt, i);
        const bool* __restrict weir = &s.INTERNAL_WEIR(kt, i);
        const int n = s.KBMIN(i) - kt + 1;
        int k = 0;
        for (; k + 4 <= n; k += 4) store4(u + k, load4(u + k) + du);
        for (; k < n; ++k) u[k] = u[k] + du;
        close_weir_layers(u, weir, n);
    }
}

// Stage 20: the vertical velocities of columns iu..id by continuity, from the bottom up. First the
// horizontal inflow of every layer below the surface is put in W (`layer_inflows`), then the
// recurrence runs up eight columns side by side, each in its own order.
void vertical_velocities(State& s, int iu, int id) {
    const int kt = s.KT;
    if (simd::path() == simd::Path::sse2)
        layer_inflows_sse2(s, iu, id);
    else
        layer_inflows_avx(s, iu, id);
    // Eight columns at a time, four to a register: each column's rows below the shared ones
    // alone, then the shared rows m-1 .. 0 of all eight together.
    constexpr int B = 8;
    for (int i0 = iu; i0 <= id; i0 += B) {
        const int count = std::min(B, id - i0 + 1);
        float* w[B];
        const float* bb[B];
        int n[B];
        int m = 1 << 30;
        for (int t = 0; t < count; ++t) {
            w[t] = &s.W(kt, i0 + t);
            bb[t] = &s.BB(kt, i0 + t);
            n[t] = s.KB(i0 + t) - kt;
            m = std::min(m, n[t]);
        }
        if (count < B) m = 0;
        for (int t = 0; t < count; ++t)
            for (int j = n[t] - 1; j >= m; --j) w[t][j] = (w[t][j + 1] * bb[t][j + 1] + w[t][j]) / bb[t][j];
        if (m <= 0) continue;
        auto lanes = [](const float* const* p, int j) { return simd::lanes<4, float>([&](int l) { return p[l][j]; }); };
        auto store = [](float* const* p, int j, v4f v) {
#pragma GCC unroll 16
            for (int l = 0; l < 4; ++l) p[l][j] = v[l];
        };
        v4f wa = lanes(w, m), wb = lanes(w + 4, m), ba = lanes(bb, m), bbb = lanes(bb + 4, m);
        for (int j = m - 1; j >= 0; --j) {
            const v4f ca = lanes(bb, j), cb = lanes(bb + 4, j);
            wa = (wa * ba + lanes(w, j)) / ca;
            wb = (wb * bbb + lanes(w + 4, j)) / cb;
            store(w, j, wa);
            store(w + 4, j, wb);
            ba = ca;
            bbb = cb;
        }
    }
}

}  // namespace

void VELOCITIES(State& s) {
    const int jw = s.JW, jb = s.JB, kt = s.KT, iu = s.IU, id = s.ID;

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
    if (simd::path() == simd::Path::sse2)
        interior_faces_sse2(s);
    else
        interior_faces_avx(s);
    if (iu <= id - 1) s.I = id - 1;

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

    // Stage 20.
    vertical_velocities(s, iu, id);
}

}  // namespace y4
