// The heat, ice and temperature transport step: TEMPERATURE_STEP, with heat_sources (surface and
// bed heat, ice, and the heat carried by water, per branch) and temperature_transport.
#include "model/heat/heat_step.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "model/heat/heat_exchange.hpp"
#include "model/heat/shading.hpp"
#include "model/transport/transport.hpp"
#include "model/simd/expf.hpp"
#include "model/simd/lanes.hpp"
#include "model/state/branch_walk.hpp"
#include "model/state/state.hpp"
#include "model/structures/waterbody.hpp"

namespace y4 {

namespace {

constexpr float LATENT_ICE = 305492416.0f;  // volumetric latent heat of the ice, J/m^3
constexpr float CP_WATER = 4186.0f;         // specific heat of water, J/(kg C)
constexpr float CP_ICE = 1917188.0f;        // volumetric heat capacity of the ice, J/(m^3 C)
constexpr float K_ICE = 2.12f;              // conductivity of the ice, W/(m C)
constexpr float W_TO_MC = 2.392e-7f;        // W/m^2 to m C/s for the heat exchanged with the ice
constexpr float ICE_SRON = 0.94f;           // divisor of the short-wave radiation under ice
constexpr float THINNEST_ICE = 0.005f;      // m; thinner ice is not kept
constexpr int ICE_PASSES = 500;             // the ice-surface iteration runs while J < 500

// Adds q to the heat source of cell (k,i) and q*DLT to the accumulator.
inline void add_heat(State& s, int k, int i, float q, double& account) {
    s.TSRCE(k, i) += q;
    account += static_cast<double>(q) * s.DLT;
}

// The light extinction coefficient of layer k of segment i.
float extinction(const State& s, int k, int i) {
    const int jw = s.JW;
    float gamma = s.EXH2O(jw);
    if (!s.CONSTITUENTS) return gamma;
    gamma += s.EXOM(jw) * (s.LPOM(k, i) + s.RPOM(k, i));
    if (!s.READ_EXTINCTION(jw)) {
        for (int ja = 1; ja <= s.NAL; ++ja) gamma += s.EXA(ja) * s.ALG(k, i, ja);
        float ss = 0.0f;
        for (int js = 1; js <= s.NSS; ++js) ss += s.SS(k, i, js);
        gamma += s.EXSS(jw) * ss;
    }
    return gamma;
}

// Atmospheric long-wave radiation under air temperature ta and cloud cover cloud, W/m^2.
float long_wave(float ta, float cloud) {
    const float cover = 1.0f + 0.0017f * cloud * cloud;
    const float tk = ta + 273.15f;
    if (ta >= 5.0f) return 0.97f * 5.31e-13f * std::pow(tk, 6.0f) * cover;
    return 0.97f * 5.62e-8f * std::pow(tk, 4.0f) * (1.0f - 0.261f * std::exp(-7.77e-4f * ta * ta)) * cover;
}

// The short wave below the surface layer runs eight segments side by side: lane j of a group
// of eight holds one segment, and a layer's values of the group lie together.
constexpr int LANES = 8;

// Work arrays of the surface, penetration and bed heat of a branch, kept from call to call so
// that a step allocates nothing.
struct BranchHeatWork {
    std::vector<float> top;     // per segment: surface flux, short wave leaving, its bed share
    std::vector<float> in;      // per deep segment: short wave entering layer KT+1
    std::vector<int> deep;      // segments whose short wave goes on below the surface layer
    std::vector<float> layer;   // (lane, k, group) short wave absorbed in layer k with its bed share
    std::vector<float> att;     // attenuation by layer, (k, deep segment) when the extinction varies
    std::vector<float> width;   // (lane, k) widths of the group being run
    std::vector<float> group_att;  // (lane, k) attenuation of the group being run
    std::vector<float> bed;     // one column of bed exchange
};

BranchHeatWork& branch_heat_work() {
    static thread_local BranchHeatWork w;
    return w;
}


// The attenuation exponents -gamma*H of layers k0..k1 of segment i into x[k-1], gamma as
// extinction gives it and h[k-1] = H(k), four layers at a time.
void column_exponents(const State& s, int k0, int k1, int i, const float* h, float* x) {
    const int jw = s.JW;
    const float* lpom = &s.LPOM(1, i);
    const float* rpom = &s.RPOM(1, i);
    const bool algae_and_solids = !s.READ_EXTINCTION(jw);
    const v4f water = splat4(s.EXH2O(jw)), om = splat4(s.EXOM(jw)), exss = splat4(s.EXSS(jw));
    int k = k0;
    for (; k + 3 <= k1; k += 4) {
        v4f g = water + om * (load4(lpom + k - 1) + load4(rpom + k - 1));
        if (algae_and_solids) {
            for (int ja = 1; ja <= s.NAL; ++ja) g += splat4(s.EXA(ja)) * load4(&s.ALG(1, i, ja) + k - 1);
            v4f ss = splat4(0.0f);
            for (int js = 1; js <= s.NSS; ++js) ss += load4(&s.SS(1, i, js) + k - 1);
            g += exss * ss;
        }
        store4(x + k - 1, -g * load4(h + k - 1));
    }
    for (; k <= k1; ++k) x[k - 1] = -extinction(s, k, i) * h[k - 1];
}

// Layers k0..k1 of eight columns into the lane layout: to[(k-1)*LANES + j] = from[j][k-1]. Four
// layers of four columns at a time by a 4x4 transpose, the layers left one by one.
void to_lanes(const float* const* from, int k0, int k1, float* to) {
    int k = k0;
    for (; k + 3 <= k1; k += 4) {
        for (int j = 0; j < LANES; j += 4) {
            v4f r0 = load4(from[j] + k - 1), r1 = load4(from[j + 1] + k - 1);
            v4f r2 = load4(from[j + 2] + k - 1), r3 = load4(from[j + 3] + k - 1);
            simd::transpose4(r0, r1, r2, r3);
            float* row = to + (k - 1) * LANES + j;
            store4(row, r0);
            store4(row + LANES, r1);
            store4(row + 2 * LANES, r2);
            store4(row + 3 * LANES, r3);
        }
    }
    for (; k <= k1; ++k)
        for (int j = 0; j < LANES; ++j) to[(k - 1) * LANES + j] = from[j][k - 1];
}

// Short wave down the layers k0..kb of one segment from `in` entering layer k0: layer[(k-1)*LANES]
// gets what layer k absorbs plus the share tsedf of what falls on its bed. b is the segment's
// width column (b[k-1] = B(k)), att[k-1] the attenuation of layer k.
void penetrate(float in, int k0, int kb, const float* b, const float* att, float tsedf, float* layer) {
    for (int k = k0; k <= kb; ++k) {
        const float out = in * att[k - 1];
        const float absorbed = in - out;
        const float bed = k == kb ? out : out * (1.0f - b[k] / b[k - 1]);
        layer[(k - 1) * LANES] = absorbed + bed * tsedf;
        in = out * b[k] / b[k - 1];
    }
}

// Surface exchange, short-wave penetration and sediment exchange of the segments IU..ID of
// branch JB (globals set). The surface terms run segment by segment; the short wave below the
// surface layer runs eight segments side by side, each column's arithmetic as it would run
// alone; the sums then take every term in the order of the segments and layers.
void branch_segment_heat(State& s) {
    const int jw = s.JW, jb = s.JB, kt = s.KT, iu = s.IU, id = s.ID;
    const int kmx = s.KMX;
    const int n = id - iu + 1;
    if (n <= 0) return;
    BranchHeatWork& w = branch_heat_work();
    w.top.resize(static_cast<std::size_t>(3 * n));
    w.in.clear();
    w.deep.clear();
    w.bed.resize(static_cast<std::size_t>(kmx));
    const float tsedf = s.TSEDF(jw);

    // Surface terms, segment by segment.
    int kbdeep = kt;
    for (int i = iu; i <= id; ++i) {
        s.I = i;
        const int kb = s.KB(i);
        const bool one = s.ONE_LAYER(i) || kb <= kt;
        const float dlx = s.DLX(i);
        const float btop = s.B(s.KTI(i), i);
        if (s.DYNAMIC_SHADE(i)) SHADING(s);
        if (s.ICE(i)) continue;
        float q;
        if (s.TERM_HEAT(jw)) {
            float tsur = s.T1(kt, i);
            s.heat_exchange->SURFACE_TERMS(tsur);
            s.RSW(i) = s.SRON(jw) * s.SHADE(i);
            s.RNET(i) = s.RSW(i) + s.RA(jw) - s.RB(i) - s.RE(i) - s.RC(i);
            q = s.RNET(i) / s.RHOWCP * btop * dlx;
        } else {
            s.heat_exchange->EQUILIBRIUM_TEMPERATURE();
            q = (s.ET(i) - s.T1(kt, i)) * s.CSHE(i) * btop * dlx;
        }
        // Short-wave penetration: the share BETA stays in the surface layer (the surface flux
        // above holds all of it), the rest is absorbed on its way down, and the share TSEDF of
        // what falls on the bed of each layer returns to the water.
        const float s0 = (1.0f - s.BETA(jw)) * s.SRON(jw) * s.SHADE(i) / s.RHOWCP;
        const float out = s0 * std::exp(-extinction(s, kt, i) * s.DEPTHB(kt, i)) * btop * dlx;
        const float sed = one ? out * tsedf : out * (1.0f - s.B(kt + 1, i) / btop) * tsedf;
        float* top = &w.top[static_cast<std::size_t>(3 * (i - iu))];
        top[0] = q;
        top[1] = -out;
        top[2] = sed;
        if (!one) {
            w.in.push_back(out * s.B(kt + 1, i) / btop);
            w.deep.push_back(i);
            kbdeep = std::max(kbdeep, kb);
        }
    }

    // The attenuation of every layer below the surface layer: one per layer while the extinction
    // is that of the water alone, else one per cell.
    const bool by_cell = s.CONSTITUENTS;
    const std::size_t ndeep = w.deep.size();
    w.att.resize(by_cell ? static_cast<std::size_t>(kmx) * ndeep : static_cast<std::size_t>(kmx));
    if (!by_cell) {
        const float x = -s.EXH2O(jw);
        for (int k = kt + 1; k <= kbdeep; ++k)
            w.att[static_cast<std::size_t>(k - 1)] = s.heat_exchange->layer_attenuation(k, jw, x * s.H(k, jw));
    } else {
        for (std::size_t d = 0; d < ndeep; ++d) {
            const int i = w.deep[d];
            float* att = &w.att[d * kmx];
            column_exponents(s, kt + 1, s.KB(i), i, &s.H(1, jw), att);
            // Each cell's own exponential (the extinction differs from cell to cell), a column
            // at once.
            if (s.KB(i) > kt) simd::exp_of(att + kt, att + kt, s.KB(i) - kt);
        }
    }

    // Short wave below the surface layer, eight segments side by side while all eight have a
    // layer above their bottom one, then each segment on alone.
    const std::size_t group_size = static_cast<std::size_t>(LANES) * kmx;
    w.layer.resize(((ndeep + LANES - 1) / LANES) * group_size);
    w.width.resize(group_size);
    w.group_att.resize(group_size);
    auto layer_of = [&](std::size_t d) { return &w.layer[(d / LANES) * group_size + d % LANES]; };
    auto att_of = [&](std::size_t d) { return by_cell ? &w.att[d * kmx] : w.att.data(); };
    std::size_t d = 0;
    float* width = w.width.data();
    float* gatt = w.group_att.data();
    // The attenuation of the water alone is the same in every lane.
    if (!by_cell)
        for (int k = kt + 1; k <= kbdeep; ++k)
            for (int j = 0; j < LANES; ++j) gatt[(k - 1) * LANES + j] = w.att[static_cast<std::size_t>(k - 1)];
    for (; d + LANES <= ndeep; d += LANES) {
        const int* g = &w.deep[d];
        int kbmin = s.KB(g[0]);
        for (int j = 1; j < LANES; ++j) kbmin = std::min(kbmin, s.KB(g[j]));
        const float* columns[LANES];
        for (int j = 0; j < LANES; ++j) columns[j] = &s.B(1, g[j]);
        to_lanes(columns, kt + 1, kbmin, width);
        if (by_cell) {
            for (int j = 0; j < LANES; ++j) columns[j] = att_of(d + static_cast<std::size_t>(j));
            to_lanes(columns, kt + 1, kbmin, gatt);
        }
        float* q = layer_of(d);
        const v4f one = {1.0f, 1.0f, 1.0f, 1.0f};
        const v4f ts = {tsedf, tsedf, tsedf, tsedf};
        v4f in0 = load4(&w.in[d]), in1 = load4(&w.in[d + 4]);
        v4f bk0 = load4(width + kt * LANES), bk1 = load4(width + kt * LANES + 4);
        int k = kt + 1;
        for (; k < kbmin; ++k) {
            const float* wk = width + k * LANES;  // B(k+1) of the lanes
            const float* ak = gatt + (k - 1) * LANES;
            const v4f b0 = load4(wk), b1 = load4(wk + 4);
            const v4f out0 = in0 * load4(ak), out1 = in1 * load4(ak + 4);
            store4(q + (k - 1) * LANES, (in0 - out0) + out0 * (one - b0 / bk0) * ts);
            store4(q + (k - 1) * LANES + 4, (in1 - out1) + out1 * (one - b1 / bk1) * ts);
            in0 = out0 * b0 / bk0;
            in1 = out1 * b1 / bk1;
            bk0 = b0;
            bk1 = b1;
        }
        for (int j = 0; j < LANES; ++j) {
            const std::size_t dj = d + static_cast<std::size_t>(j);
            penetrate(j < 4 ? in0[j] : in1[j - 4], k, s.KB(g[j]), &s.B(1, g[j]), att_of(dj), tsedf, q + j);
        }
    }
    for (; d < ndeep; ++d) {
        const int i = w.deep[d];
        penetrate(w.in[d], kt + 1, s.KB(i), &s.B(1, i), att_of(d), tsedf, layer_of(d));
    }

    // The sums, segment by segment as the heat arrives: surface and penetration, then the
    // sediment exchange over the bed area of each layer (also under ice).
    const double dlt = s.DLT;
    double sur = s.ENSURBR(jb);
    double sedacc = s.ENSEDBR(jb);
    const float c = s.CBHE(jw) / s.RHOWCP;
    const float ts = s.TSED(jw);
    float* bedq = w.bed.data();
    d = 0;
    for (int i = iu; i <= id; ++i) {
        const int kb = s.KB(i);
        const bool one = s.ONE_LAYER(i) || kb <= kt;
        const float dlx = s.DLX(i);
        const float btop = s.B(s.KTI(i), i);
        float* tsrce = &s.TSRCE(1, i);
        const float* t1 = &s.T1(1, i);
        const float* b = &s.B(1, i);
        const bool lit = !s.ICE(i);
        if (lit) {
            const float* top = &w.top[static_cast<std::size_t>(3 * (i - iu))];
            for (int j = 0; j < 3; ++j) {
                tsrce[kt - 1] += top[j];
                sur += static_cast<double>(top[j]) * dlt;
            }
        }
        if (one) {
            const float q = c * (ts - t1[kt - 1]) * btop * dlx;
            tsrce[kt - 1] += q;
            sedacc += static_cast<double>(q) * dlt;
            continue;
        }
        bedq[kt - 1] = c * (ts - t1[kt - 1]) * (btop - b[kt]) * dlx;
        int k = kt + 1;
        const v4f cv = {c, c, c, c}, tsv = {ts, ts, ts, ts}, dlxv = {dlx, dlx, dlx, dlx};
        for (; k + 3 <= kb - 1; k += 4)
            store4(bedq + k - 1, cv * (tsv - load4(t1 + k - 1)) * (load4(b + k - 1) - load4(b + k)) * dlxv);
        for (; k <= kb - 1; ++k) bedq[k - 1] = c * (ts - t1[k - 1]) * (b[k - 1] - b[k]) * dlx;
        bedq[kb - 1] = c * (ts - t1[kb - 1]) * b[kb - 1] * dlx;
        tsrce[kt - 1] += bedq[kt - 1];
        sedacc += static_cast<double>(bedq[kt - 1]) * dlt;
        if (lit) {
            const float* layer = layer_of(d++);
            for (k = kt + 1; k <= kb; ++k) {
                const float q = layer[(k - 1) * LANES];
                tsrce[k - 1] = (tsrce[k - 1] + q) + bedq[k - 1];
                sur += static_cast<double>(q) * dlt;
                sedacc += static_cast<double>(bedq[k - 1]) * dlt;
            }
        } else {
            for (k = kt + 1; k <= kb; ++k) {
                tsrce[k - 1] += bedq[k - 1];
                sedacc += static_cast<double>(bedq[k - 1]) * dlt;
            }
        }
    }
    s.ENSURBR(jb) = sur;
    s.ENSEDBR(jb) = sedacc;
}

// Ice of the segments IU..ID of branch JB (globals set), after their surface and bed heat.
void branch_ice(State& s) {
    const int jw = s.JW, jb = s.JB, kt = s.KT, iu = s.IU, id = s.ID;
    const float dlt = s.DLT;
    double& acc = s.ENICEBR(jb);

    bool all_iced = true;
    for (int i = iu; i <= id; ++i) {
        bool cold = true;
        for (int k = kt; k <= s.KB(i); ++k) cold = cold && s.T1(k, i) <= s.ICET2(jw);
        s.COLD_COLUMN(i) = cold;
        all_iced = all_iced && s.ICETH(i) >= s.ICEMIN(jw);
    }
    s.ICE_BRANCH(jb) = all_iced;

    for (int i = iu; i <= id; ++i) {
        s.I = i;
        const float area = s.B(s.KTI(i), i) * s.DLX(i);
        const float t = s.T1(kt, i);

        if (!s.DETAILED_ICE(jw)) {
            // Simple model: growth from the equilibrium temperature through the ice, melt by
            // the water below; the wind is never sheltered.
            const float x = s.CSHE(i) * 0.2367f / 5.65e-8f;
            const float grow = (0.0f - s.ET(i)) / (1.0f / (x + 1.0e-20f) + s.ICETH(i) / K_ICE) - (t - 0.0f);
            s.ICETH(i) = std::max(0.0f, s.ICETH(i) + grow * dlt / LATENT_ICE);
            s.ICE(i) = s.ICETH(i) > 0.0f;
            s.WIND_ICE(i) = 1.0f;
            if (s.ICE(i)) add_heat(s, kt, i, (0.0f - t) * W_TO_MC * area, acc);
            continue;
        }

        float hmelt = 0.0f, hgrow = 0.0f, hice = 0.0f;
        if (!s.ICE(i) && t < 0.0f) {
            // Supercooled open water forms ice once it would be thick enough; the heat that
            // brings the surface layer back to 0 C is then released into it.
            hice = -t * s.RHO(kt, i) * CP_WATER * s.HKTOLD(i) / LATENT_ICE;
            if (hice < THINNEST_ICE) {
                hice = 0.0f;
            } else {
                const float q = t * s.RHO(kt, i) * CP_WATER * s.HKTOLD(i) * area / (s.RHOWCP * dlt);
                add_heat(s, kt, i, -q, acc);
            }
        } else if (s.ICE(i)) {
            // The ice-surface temperature at which the surface flux balances the conduction
            // through the ice, to within 1 W/m^2.
            const float sw = (1.0f - s.ALBEDO(jw)) * s.SRON(jw) * s.SHADE(i);
            float tsur = s.TAIR(jw);
            float del = 2.0f;
            int j = 1;
            do {
                s.heat_exchange->SURFACE_TERMS(tsur);
                s.RNET(i) = sw * s.BETAI(jw) / ICE_SRON + s.RA(jw) - s.RB(i) - s.RE(i) - s.RC(i);
                del = s.RNET(i) + K_ICE * (0.0f - tsur) / s.ICETH(i);
                if (std::fabs(del) > 1.0f) tsur += del / 500.0f;
            } while (del > 1.0f && ++j < ICE_PASSES);

            const float q = sw * (1.0f - s.BETAI(jw)) * std::exp(-s.GAMMAI(jw) * s.ICETH(i)) /
                            (ICE_SRON * s.RHOWCP) * s.DLX(i) * s.B(s.KTI(i), i);
            add_heat(s, kt, i, q, acc);
            if (tsur > 0.0f) {
                hmelt = -tsur * CP_ICE * 0.5f * s.ICETH(i) / LATENT_ICE;
                tsur = 0.0f;
            }
            if (tsur < 0.0f) hgrow = (0.0f - tsur) * K_ICE / s.ICETH(i) * dlt / LATENT_ICE;
            if (t > 0.0f) {
                hice = -dlt * s.HWI(jw) * t / LATENT_ICE;
                add_heat(s, kt, i, -W_TO_MC * s.HWI(jw) * t * area, acc);
            }
        }

        s.ICETH(i) += hmelt + hgrow + hice;
        if (s.ICETH(i) < THINNEST_ICE) s.ICETH(i) = 0.0f;
        if (!s.WINTER && !(s.ICE_BRANCH(jb) || s.COLD_COLUMN(i))) s.ICETH(i) = 0.0f;
        s.ICE(i) = s.ICETH(i) > 0.0f;
        s.WIND_ICE(i) = s.ICE(i) ? 0.0f : 1.0f;
    }
}

// The heat carried by the water that enters and leaves branch JB (globals set).
void water_heat(State& s) {
    const int jw = s.JW, jb = s.JB, kt = s.KT, iu = s.IU, id = s.ID;
    const double dlt = s.DLT;

    if (s.EVAPORATION(jw))
        for (int i = iu; i <= id; ++i) {
            add_heat(s, kt, i, -s.EV(i) * s.T1(kt, i), s.ENEVBR(jb));
            s.VOLEV(jb) -= s.EV(i) * dlt;
        }

    if (s.PRECIPITATION(jw))
        for (int i = iu; i <= id; ++i) {
            add_heat(s, kt, i, s.PRSNP(i) * s.TPR(jb), s.ENPRBR(jb));
            s.VOLPRBR(jb) += s.PRSNP(i) * dlt;
        }

    if (s.TRIBUTARIES)
        for (int jt = 1; jt <= s.JTT; ++jt) {
            if (s.JBTR(jt) != jb) continue;
            const int i = std::max(s.ITR(jt), iu);
            const float q = s.QTR(jt);
            for (int k = s.KTTR(jt); k <= s.KBTR(jt); ++k)
                add_heat(s, k, i, q * s.QTRFR(k, jt) * (q < 0.0f ? s.T1(k, i) : s.TTR(jt)), s.ENTRBR(jb));
            s.VOLTRBR(jb) += q * dlt;
        }

    if (s.DIST_TRIB(jb))
        for (int i = iu; i <= id; ++i) {
            const float q = s.QDT(i);
            add_heat(s, kt, i, q * (q < 0.0f ? s.T1(kt, i) : s.TDTR(jb)), s.ENDTBR(jb));
            s.VOLDTBR(jb) += q * dlt;
        }

    if (s.WITHDRAWALS)
        for (int j = 1; j <= s.JWD; ++j) {
            if (s.QWD(j) == 0.0f || s.JBWD(j) != jb) continue;
            const int i = std::max(iu, s.IWD(j));
            for (int k = s.KTW(j); k <= s.KBW(j); ++k) add_heat(s, k, i, -s.T1(k, i) * s.QSW(k, j), s.ENWDBR(jb));
            s.VOLWDBR(jb) -= s.QWD(j) * dlt;
        }

    if (s.UP_FLOW(jb)) {
        for (int k = kt; k <= s.KB(iu); ++k) {
            float q;
            if (s.PUMPBACK_UP(jb)) {
                q = s.QIN(jb) * s.QINFR(k, jb) * s.T1(k, iu);
            } else if (s.UP_BRANCH_FLOW(jb)) {
                const float u = s.U(k, iu - 1);
                const float a = k == kt ? s.BHRKT1(iu - 1) : s.BHR(k, iu - 1);
                q = u * a * (u >= 0.0f ? s.T2(k, iu - 1) : s.T2(k, iu));
            } else {
                q = s.QINFR(k, jb) * s.QIN(jb) * s.TIN(jb);
            }
            add_heat(s, k, iu, q, s.ENINBR(jb));
        }
        s.VOLINBR(jb) += s.QIN(jb) * dlt;
    }

    if (s.DN_FLOW(jb))
        for (int k = kt; k <= s.KB(id); ++k) {
            add_heat(s, k, id, -s.QOUT(k, jb) * s.T1(k, id), s.ENOUTBR(jb));
            s.VOLOUTBR(jb) -= s.QOUT(k, jb) * dlt;
        }

    if (s.UP_HEAD(jb))
        for (int k = kt; k <= s.KB(iu); ++k) {
            const float quh = s.QUH(k, jb);
            const float q = quh * s.T1(k, quh >= 0.0f ? iu - 1 : iu);
            s.TQUH(k, jb) = q;
            add_heat(s, k, iu, q, s.ENUHBR(jb));
            s.VOLUHBR(jb) += quh * dlt;
        }

    // The heat that crossed an internal upstream head boundary in the finished step leaves the
    // branch that holds UHS; two branches joined both ways exchange it through the flows.
    if (s.UH_INTERNAL(jb)) {
        const int jj = s.UH_BRANCH(jb);
        if (!(s.UHS(jb) == s.DS(jj) && s.DHS(jj) == s.US(jb))) {
            const bool other = jj < s.BS(jw) || jj > s.BE(jw);
            if (other) UPSTREAM_CONC_LINK(s, s.T1, s.TSRCE.view());
            for (int k = kt; k <= s.KB(iu - 1); ++k) {
                if (!other) s.TSRCE(k, s.UHS(jb)) -= s.TVOLUH(k, jb) / s.DLT;
                s.ENUHBR(jj) -= s.TVOLUH(k, jb);
                s.VOLUHBR(jj) -= s.VOLUH(k, jb);
            }
        }
    }

    if (s.DN_HEAD(jb))
        for (int k = kt; k <= s.KB(id + 1); ++k) {
            const float qdh = s.QDH(k, jb);
            s.TQDH(k, jb) = qdh * s.T1(k, qdh >= 0.0f ? id : id + 1);
            add_heat(s, k, id, -s.TQDH(k, jb), s.ENDHBR(jb));
            s.VOLDHBR(jb) -= qdh * dlt;
        }

    if (s.DH_INTERNAL(jb)) {
        const int jj = s.DH_BRANCH(jb);
        if (!(s.DHS(jb) == s.US(jj) && s.UHS(jj) == s.DS(jb))) {
            const bool other = jj < s.BS(jw) || jj > s.BE(jw);
            if (other) DOWNSTREAM_CONC_LINK(s, s.T1, s.TSRCE.view());
            for (int k = kt; k <= s.KB(id + 1); ++k) {
                if (!other) s.TSRCE(k, s.DHSI(jb)) += s.TVOLDH(k, jb) / s.DLT;
                s.ENDHBR(jj) += s.TVOLDH(k, jb);
                s.VOLDHBR(jj) += s.VOLDH(k, jb);
            }
        }
    }
}

}  // namespace

void heat_sources(State& s) {
    bool heat = false;
    walk_branches(
        s, BranchStart::Current,
        [&](int jw) {
            heat = !s.NO_HEAT(jw);
            if (heat) {
                if (!s.READ_RADIATION(jw)) s.heat_exchange->SOLAR_RADIATION(s.JDAY);
                if (s.TERM_HEAT(jw)) s.RA(jw) = long_wave(s.TAIR(jw), s.CLOUD(jw));
            }
        },
        [&](int) {
            if (heat) {
                branch_segment_heat(s);
                if (s.ICE_CALC(s.JW)) branch_ice(s);
            }
            water_heat(s);
        });
}

void temperature_transport(State& s) {
    walk_branches(s, [&](int) {
        s.TR_OLD = s.T1;
        HORIZONTAL_MULTIPLIERS(s);
        VERTICAL_MULTIPLIERS(s);
        s.TR_NEW = s.T2.view();
        s.TR_SRC = s.TSRCE.view();
        // Temperature has no kinetic term: the first plane of CSRCE is zero at this point.
        s.TR_KIN = s.CSRCE.plane(1);
        HORIZONTAL_TRANSPORT(s);
        VERTICAL_TRANSPORT(s);
        TRIDIAGONAL_SOLVE(s);
    });
}

void TEMPERATURE_STEP(State& s) {
    heat_sources(s);
    temperature_transport(s);
}

}  // namespace y4
