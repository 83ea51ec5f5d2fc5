// REACTION_RATES: the kinetic rates of one branch from its concentrations, temperatures and the
// temperature multipliers of TEMPERATURE_FACTORS, in four stages over the cells K = KT..KB(I),
// I = IU..ID: the oxygen switches and first-order decay fluxes; the sediment oxygen demand of
// each layer; the phosphorus sorbed on solids and iron and its settling; per algal group the
// light and nutrient limits and the growth, respiration, excretion, mortality and settling.
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/simd/lanes.hpp"
#include "model/state/state.hpp"
#include "model/quality/flux_planes.hpp"
#include "model/quality/kinetics.hpp"

namespace y4 {

namespace {

// 1 where the difference is zero or positive, else 0.
inline float at_or_above(float difference) { return difference >= 0.0f ? 1.0f : 0.0f; }

// A half-saturation limit c/(half + c); no limit when the constant is 0.
inline float saturation_limit(float c, float half) { return half == 0.0f ? 1.0f : c / (half + c); }

struct OxygenSwitches {
    float aerobic, anoxic, present;
};

// The oxygen switches of cell (k,i), stored and returned.
OxygenSwitches oxygen_switches(State& s, int k, int i) {
    const float dox = s.DO(k, i), o2lim = s.O2LIM;
    return {s.DO_AEROBIC(k, i) = at_or_above(dox - o2lim), s.DO_ANOXIC(k, i) = at_or_above(o2lim - dox),
            s.DO_PRESENT(k, i) = at_or_above(dox - 1.0e-10f)};
}

// The decay rate of CBOD group n in cell (k,i), stored and returned.
float cbod_decay(State& s, int k, int i, int n, float present) {
    return s.CBOD_DECAY(k, i, n) = std::pow(s.TBOD(n), s.T2(k, i) - 20.0f) * s.KBOD(n) * present;
}

// The oxygen switches of every cell and the rates of the active CBOD groups: all of this stage
// that is read when not every rate is (see REACTION_RATES).
void oxygen_switches(State& s) {
    for (int i = s.IU; i <= s.ID; ++i)
        for (int k = s.KT; k <= s.KB(i); ++k) oxygen_switches(s, k, i);
    for (int n = 1; n <= s.NBOD; ++n) {
        if (!constituent_active(s, s.NBODS + n - 1)) continue;
        for (int i = s.IU; i <= s.ID; ++i)
            for (int k = s.KT; k <= s.KB(i); ++k) cbod_decay(s, k, i, n, s.DO_PRESENT(k, i));
    }
}

// The switches and the first-order decay fluxes of cells kt..kb of column i, four layers at a
// time with the arithmetic of the scalar loop below (which does the last layers); returns the
// first layer left to it.
int oxygen_switches_and_decay_by_four(State& s, const Kinetics& kn, int i, int kt, int kb) {
    const int jw = s.JW;
    auto& KF = s.KIN_FLUX;
    const float o2lim = s.O2LIM;
    const v4f one = splat4(1.0f), zero{}, lim = splat4(o2lim), tiny = splat4(1.0e-10f);
    const v4f seddk = splat4(s.SEDDK(jw)), nh4dk = splat4(s.NH4DK(jw)), no3dk = splat4(s.NO3DK(jw)),
              ldomdk = splat4(s.LDOMDK(jw)), rdomdk = splat4(s.RDOMDK(jw)), lpomdk = splat4(s.LPOMDK(jw)),
              rpomdk = splat4(s.RPOMDK(jw)), lrddk = splat4(s.LRDDK(jw)), lrpdk = splat4(s.LRPDK(jw));
    auto at = [&](auto& a, int k) { return &a(k, i); };
    auto plane = [&](int f, int k) { return &KF(k, i, f); };
    int k = kt;
    for (; k + 3 <= kb; k += 4) {
        const v4f dox = load4(at(s.DO, k));
        const v4f aerobic = simd::select(dox - lim >= zero, one, zero);
        const v4f anoxic = simd::select(lim - dox >= zero, one, zero);
        const v4f present = simd::select(dox - tiny >= zero, one, zero);
        store4(at(s.DO_AEROBIC, k), aerobic);
        store4(at(s.DO_ANOXIC, k), anoxic);
        store4(at(s.DO_PRESENT, k), present);
        const v4f om = load4(&kn.OM_TMULT(k, i));
        const v4f ldom = load4(at(s.LDOM, k)), lpom = load4(at(s.LPOM, k));
        store4(plane(flux::SEDIMENT_DECAY, k), load4(&kn.SOD_TMULT(k, i)) * seddk * load4(at(s.SED, k)) * present);
        store4(plane(flux::NH4_NITRIFICATION, k), load4(&kn.NH4_TMULT(k, i)) * nh4dk * load4(at(s.NH4, k)) * aerobic);
        store4(plane(flux::NO3_DENITRIFICATION, k), load4(&kn.NO3_TMULT(k, i)) * no3dk * load4(at(s.NO3, k)) * anoxic);
        store4(plane(flux::LDOM_DECAY, k), om * ldomdk * ldom * present);
        store4(plane(flux::RDOM_DECAY, k), om * rdomdk * load4(at(s.RDOM, k)) * present);
        store4(plane(flux::LPOM_DECAY, k), om * lpomdk * lpom * present);
        store4(plane(flux::RPOM_DECAY, k), om * rpomdk * load4(at(s.RPOM, k)) * present);
        store4(plane(flux::LDOM_DECAY_TO_RDOM, k), om * lrddk * ldom * present);
        store4(plane(flux::LPOM_DECAY_TO_RPOM, k), om * lrpdk * lpom * present);
    }
    return k;
}

void oxygen_switches_and_decay(State& s, const Kinetics& kn) {
    const int jw = s.JW, kt = s.KT;
    auto& KF = s.KIN_FLUX;
    for (int i = s.IU; i <= s.ID; ++i) {
        const int kb = s.KB(i);
        for (int k = oxygen_switches_and_decay_by_four(s, kn, i, kt, kb); k <= kb; ++k) {
            const auto [aerobic, anoxic, present] = oxygen_switches(s, k, i);
            const float om = kn.OM_TMULT(k, i);

            KF(k, i, flux::SEDIMENT_DECAY) = kn.SOD_TMULT(k, i) * s.SEDDK(jw) * s.SED(k, i) * present;
            KF(k, i, flux::NH4_NITRIFICATION) = kn.NH4_TMULT(k, i) * s.NH4DK(jw) * s.NH4(k, i) * aerobic;
            KF(k, i, flux::NO3_DENITRIFICATION) = kn.NO3_TMULT(k, i) * s.NO3DK(jw) * s.NO3(k, i) * anoxic;
            KF(k, i, flux::LDOM_DECAY) = om * s.LDOMDK(jw) * s.LDOM(k, i) * present;
            KF(k, i, flux::RDOM_DECAY) = om * s.RDOMDK(jw) * s.RDOM(k, i) * present;
            KF(k, i, flux::LPOM_DECAY) = om * s.LPOMDK(jw) * s.LPOM(k, i) * present;
            KF(k, i, flux::RPOM_DECAY) = om * s.RPOMDK(jw) * s.RPOM(k, i) * present;
            KF(k, i, flux::LDOM_DECAY_TO_RDOM) = om * s.LRDDK(jw) * s.LDOM(k, i) * present;
            KF(k, i, flux::LPOM_DECAY_TO_RPOM) = om * s.LRPDK(jw) * s.LPOM(k, i) * present;
        }
        // The flux of CBOD decay is mass per volume and time, like every other decay flux: each
        // group's rate times its concentration.
        for (int k = kt; k <= kb; ++k) {
            const float present = s.DO_PRESENT(k, i);
            float cbod = 0.0f;
            for (int n = 1; n <= s.NBOD; ++n) {
                cbod += cbod_decay(s, k, i, n, present) * s.BOD(k, i, n);
            }
            KF(k, i, flux::CBOD_DECAY_SINK) = cbod;
        }
    }
}

// Each layer takes the demand of the bed it exposes per unit length (the step in width down to
// the next layer, the whole width at the bottom) over its cross-section area.
void sediment_oxygen_demand(State& s, const Kinetics& kn) {
    const int kt = s.KT;
    auto& KF = s.KIN_FLUX;
    for (int i = s.IU; i <= s.ID; ++i) {
        const int kb = s.KB(i);
        const float sod = s.SOD(i);
        const float top = s.B(s.KTI(i), i);
        if (s.ONE_LAYER(i) || kb <= kt) {
            KF(kt, i, flux::SOD_DECAY) = sod / s.BHKTOLD(i) * kn.SOD_TMULT(kt, i) * top;
            continue;
        }
        KF(kt, i, flux::SOD_DECAY) = sod / s.BHKTOLD(i) * kn.SOD_TMULT(kt, i) * (top - s.B(kt + 1, i));
        int k = kt + 1;
        for (const v4f sod4 = splat4(sod); k + 3 <= kb - 1; k += 4)
            store4(&KF(k, i, flux::SOD_DECAY), sod4 / load4(&s.BH(k, i)) * load4(&kn.SOD_TMULT(k, i)) *
                                                   (load4(&s.B(k, i)) - load4(&s.B(k + 1, i))));
        for (; k <= kb - 1; ++k)
            KF(k, i, flux::SOD_DECAY) = sod / s.BH(k, i) * kn.SOD_TMULT(k, i) * (s.B(k, i) - s.B(k + 1, i));
        KF(kb, i, flux::SOD_DECAY) = sod / s.BH(kb, i) * kn.SOD_TMULT(kb, i) * s.B(kb, i);
    }
}

// The total inorganic solids of cell (k,i).
float inorganic_solids(const State& s, int k, int i) {
    float tiss = 0.0f;
    for (int js = 1; js <= s.NSS; ++js) tiss += s.SS(k, i, js);
    return tiss;
}

// TISS of every cell alone (for the density): the rest of the sorption is read by no one in
// this step.
void inorganic_solids(State& s) {
    for (int i = s.IU; i <= s.ID; ++i)
        for (int k = s.KT; k <= s.KB(i); ++k) s.TISS(k, i) = inorganic_solids(s, k, i);
}

// The sorption of layers kt+1.. of column i (below the top), four at a time with the arithmetic
// of the scalar cell in phosphorus_sorption; the settling into each layer reads the settling out
// of the one above, kept by then. Returns the first layer left.
int sorption_by_four(State& s, int i, int kt, int kb) {
    const int jw = s.JW;
    const float partp = s.PARTP(jw), fes = s.FES(jw);
    const v4f p = splat4(partp), fe_s = splat4(fes), one = splat4(1.0f);
    auto& KF = s.KIN_FLUX;
    int k = kt + 1;
    for (; k + 3 <= kb; k += 4) {
        v4f tiss{};
        for (int js = 1; js <= s.NSS; ++js) tiss += load4(&s.SS(k, i, js));
        store4(&s.TISS(k, i), tiss);
        const v4f fe = load4(&s.FE(k, i));
        const v4f d = p * tiss + p * fe + one;
        const v4f f = p / d;
        const v4f frac_fe = p * fe / d;
        store4(&s.FRAC_P_FE(k, i), frac_fe);
        v4f settling{};
        for (int js = 1; js <= s.NSS; ++js) settling += splat4(s.SSS(js)) * f * load4(&s.SS(k, i, js));
        const v4f sorbed = fe_s * frac_fe + settling;
        const v4f hk = load4(&s.H(k, jw));
        store4(&KF(k, i, flux::TISS_SETTLING_OUT), sorbed / hk * load4(&s.DO_AEROBIC(k, i)));
        v4f above = load4(&s.H(k - 1, jw));
        if (k - 1 == kt) above[0] = s.BHKTOLD(i) / s.B(s.KTI(i), i);
        store4(&KF(k, i, flux::TISS_SETTLING_IN), load4(&KF(k - 1, i, flux::TISS_SETTLING_OUT)) * (above / hk));
        store4(&s.FRAC_P_SOLIDS(k, i), f * tiss);
    }
    return k;
}

void phosphorus_sorption(State& s) {
    const int jw = s.JW, kt = s.KT;
    const float partp = s.PARTP(jw), fes = s.FES(jw);
    auto& KF = s.KIN_FLUX;
    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I, kb = s.KB(i);
        auto cell = [&](int k) {
            const float tiss = s.TISS(k, i) = inorganic_solids(s, k, i);

            const float fe = s.FE(k, i);
            const float d = partp * tiss + partp * fe + 1.0f;
            const float f = partp / d;
            const float frac_fe = s.FRAC_P_FE(k, i) = partp * fe / d;
            float settling = 0.0f;
            for (int js = 1; js <= s.NSS; ++js) settling += s.SSS(js) * f * s.SS(k, i, js);

            const float sorbed = fes * frac_fe + settling;
            if (k == kt) {
                KF(kt, i, flux::TISS_SETTLING_OUT) = sorbed * s.B(s.KTI(i), i) / s.BHKTOLD(i) * s.DO_AEROBIC(kt, i);
            } else {
                // What leaves the cell above per unit of its volume arrives per unit of this
                // cell's: over the width of this cell the same flux through the interface, spread
                // over this cell's thickness (as all settling between layers is; the part over
                // the ledge of a narrowing bed goes to the bed).
                const float above = k - 1 == kt ? s.BHKTOLD(i) / s.B(s.KTI(i), i) : s.H(k - 1, jw);
                KF(k, i, flux::TISS_SETTLING_IN) = KF(k - 1, i, flux::TISS_SETTLING_OUT) * (above / s.H(k, jw));
                KF(k, i, flux::TISS_SETTLING_OUT) = sorbed / s.H(k, jw) * s.DO_AEROBIC(k, i);
            }
            s.FRAC_P_SOLIDS(k, i) = f * tiss;
        };
        // The top layer, then the layers below it four at a time, then the rest one by one.
        if (kb < kt) continue;
        cell(kt);
        for (int k = sorption_by_four(s, i, kt, kb); k <= kb; ++k) cell(k);
    }
}

// Light extinction of cell (k,i), per metre; the solids and algae are part of a waterbody's
// extinction read from a file.
float extinction(const State& s, int k, int i) {
    const int jw = s.JW;
    float ext = s.EXH2O(jw) + s.EXOM(jw) * (s.LPOM(k, i) + s.RPOM(k, i));
    if (s.READ_EXTINCTION(jw)) return ext;
    float ss = 0.0f;
    for (int js = 1; js <= s.NSS; ++js) ss += s.SS(k, i, js);
    ext += s.EXSS(jw) * ss;
    float alg = 0.0f;
    for (int ja = 1; ja <= s.NAL; ++ja) alg += s.EXA(ja) * s.ALG(k, i, ja);
    return ext + alg;
}

// The extinctions of layers first..last of column i into ext[k], four at a time with the
// arithmetic of extinction(); returns the first layer left.
int extinctions_by_four(const State& s, int i, int first, int last, float* ext) {
    const int jw = s.JW;
    const v4f exh2o = splat4(s.EXH2O(jw)), exom = splat4(s.EXOM(jw)), exss = splat4(s.EXSS(jw));
    const bool read = s.READ_EXTINCTION(jw);
    int k = first;
    for (; k + 3 <= last; k += 4) {
        v4f e = exh2o + exom * (load4(&s.LPOM(k, i)) + load4(&s.RPOM(k, i)));
        if (!read) {
            v4f ss{};
            for (int js = 1; js <= s.NSS; ++js) ss += load4(&s.SS(k, i, js));
            e += exss * ss;
            v4f alg{};
            for (int ja = 1; ja <= s.NAL; ++ja) alg += splat4(s.EXA(ja)) * load4(&s.ALG(k, i, ja));
            e = e + alg;
        }
        store4(ext + k, e);
    }
    return k;
}

// The limit of saturation_limit, four cells at a time.
inline v4f saturation_limit(v4f c, float half) { return half == 0.0f ? splat4(1.0f) : c / (splat4(half) + c); }

// The rates of group ja in the layers first..last of column i (each with a layer above and one
// below it), four at a time with the arithmetic of the scalar cell in algal_rates (std::min of a
// list keeps the first smallest, as min_of(next, smallest) does); returns the first layer left.
// llim[k] is the light limit of layer k.
int algal_rates_by_four(State& s, const Kinetics& kn, int ja, int i, int first, int last, const float* llim_of) {
    const int jw = s.JW;
    const float dlt = s.DLT, v = s.AS(ja), ahsp = s.AHSP(ja), ahsn = s.AHSN(ja), ahssi = s.AHSSI(ja);
    const v4f one = splat4(1.0f), tiny = splat4(1.0e-20f), ag = splat4(s.AG(ja)), ar = splat4(s.AR(ja)),
              am = splat4(s.AM(ja)), ae = splat4(s.AE(ja)), dlt_n = splat4(dlt * s.ALGN(ja)),
              dlt_p = splat4(dlt * s.ALGP(ja)), vs = splat4(v), minus_v = splat4(-v);
    int k = first;
    for (; k + 3 <= last; k += 4) {
        const v4f llim = load4(llim_of + k);
        store4(&s.ALLIM(k, i, ja), llim);

        const v4f po4 = load4(&s.PO4(k, i));
        const v4f pd = (one - load4(&s.FRAC_P_SOLIDS(k, i)) - load4(&s.FRAC_P_FE(k, i))) * po4;
        const v4f n = load4(&s.NH4(k, i)) + load4(&s.NO3(k, i));
        const v4f plim = saturation_limit(pd, ahsp), nlim = saturation_limit(n, ahsn),
                  silim = saturation_limit(load4(&s.DSI(k, i)), ahssi);
        store4(&s.APLIM(k, i, ja), plim);
        store4(&s.ANLIM(k, i, ja), nlim);
        store4(&s.ASLIM(k, i, ja), silim);
        const v4f limit = simd::min_of(plim, simd::min_of(nlim, simd::min_of(llim, silim)));

        const v4f alg = load4(&s.ALG(k, i, ja));
        const v4f tmult = load4(&kn.ALG_TMULT(k, i, ja));
        const v4f growth = simd::min_of(po4 / (dlt_p * alg + tiny),
                                        simd::min_of(n / (dlt_n * alg + tiny), tmult * ag * limit));
        store4(&s.AGR(k, i, ja), growth);
        store4(&s.ARR(k, i, ja), tmult * ar * load4(&s.DO_PRESENT(k, i)));
        store4(&s.AMR(k, i, ja), (load4(&kn.ALG_TRISE(k, i, ja)) + one - load4(&kn.ALG_TFALL(k, i, ja))) * am);
        store4(&s.AER(k, i, ja), simd::min_of(growth, (one - llim) * ae * tmult));

        const v4f hk = load4(&s.H(k, jw));
        const v4f settle = v >= 0.0f
                               ? vs * (load4(&s.ALG(k - 1, i, ja)) - alg) / hk
                               : minus_v * (load4(&s.ALG(k + 1, i, ja)) * load4(&s.B(k + 1, i)) / (load4(&s.B(k, i)) * hk) -
                                            alg / hk);
        store4(&s.ASR(k, i, ja), settle);
    }
    return k;
}

// The rates of every algal group, or (all false) of the active ones only.
void algal_rates(State& s, const Kinetics& kn, bool all) {
    const int jw = s.JW, kt = s.KT;
    const float dlt = s.DLT;
    // A column's extinctions, attenuating depths, layer thicknesses and light limits, and the
    // work of the light limits.
    const auto kmx = static_cast<std::size_t>(std::max(s.KMX, 0));
    float* const ext = s.kinetics->light_column.data();
    float* const depth = ext + kmx;
    float* const thickness = depth + kmx;
    float* const light_limits = thickness + kmx;
    float* const work = light_limits + kmx;
    for (int ja = 1; ja <= s.NAL; ++ja) {
        if (!all && !constituent_active(s, s.NAS + ja - 1)) continue;
        const float asat = s.ASAT(ja), v = s.AS(ja);
        for (s.I = s.IU; s.I <= s.ID; ++s.I) {
            const int i = s.I, kb = s.KB(i);
            // A saturating intensity of 0 leaves no light to grow on; the surface layer's light
            // passes its depth below the surface, its limit averages over its thickness.
            const float light = asat > 0.0f ? (1.0f - s.BETA(jw)) * s.SRON(jw) * s.SHADE(i) / asat : 0.0f;
            for (int k = extinctions_by_four(s, i, kt, kb, ext - kt); k <= kb; ++k) ext[k - kt] = extinction(s, k, i);
            for (int k = kt; k <= kb; ++k) {
                thickness[k - kt] = k == kt ? s.HKTOLD(i) : s.H(k, jw);
                depth[k - kt] = k == kt ? s.DEPTHB(kt, i) : thickness[k - kt];
            }
            column_light_limits(light, ext, depth, thickness, kb - kt + 1, light_limits, work);
            // The layers between the top and the bottom four at a time, the rest one by one.
            auto cell = [&](int k) {
                const float llim = s.ALLIM(k, i, ja) = light_limits[k - kt];

                const float po4 = s.PO4(k, i);
                const float pd = (1.0f - s.FRAC_P_SOLIDS(k, i) - s.FRAC_P_FE(k, i)) * po4;
                const float n = s.NH4(k, i) + s.NO3(k, i);
                const float plim = s.APLIM(k, i, ja) = saturation_limit(pd, s.AHSP(ja));
                const float nlim = s.ANLIM(k, i, ja) = saturation_limit(n, s.AHSN(ja));
                const float silim = s.ASLIM(k, i, ja) = saturation_limit(s.DSI(k, i), s.AHSSI(ja));
                const float limit = std::min({silim, llim, nlim, plim});

                const float alg = s.ALG(k, i, ja);
                const float tmult = kn.ALG_TMULT(k, i, ja);
                // Growth is capped at what the nitrogen and the whole phosphate of the cell
                // supply within the step.
                const float growth = s.AGR(k, i, ja) =
                    std::min({tmult * s.AG(ja) * limit, n / (dlt * s.ALGN(ja) * alg + 1.0e-20f),
                              po4 / (dlt * s.ALGP(ja) * alg + 1.0e-20f)});
                s.ARR(k, i, ja) = tmult * s.AR(ja) * s.DO_PRESENT(k, i);
                s.AMR(k, i, ja) = (kn.ALG_TRISE(k, i, ja) + 1.0f - kn.ALG_TFALL(k, i, ja)) * s.AM(ja);
                s.AER(k, i, ja) = std::min((1.0f - llim) * s.AE(ja) * tmult, growth);

                // Settling (v > 0 sinks, v < 0 rises); nothing rises out of the bed.
                const bool under = k < kb;
                const float below = under ? s.ALG(k + 1, i, ja) * s.B(k + 1, i) : 0.0f;
                float settle;
                if (k == kt) {
                    settle = v >= 0.0f ? -v * alg * s.B(s.KTI(i), i) / s.BHKTOLD(i)
                           : under     ? -v * s.ALG(k + 1, i, ja) * s.B(k + 1, i) * s.DLX(i) / s.VOLKT(i)
                                       : 0.0f;
                } else {
                    const float hk = s.H(k, jw);
                    settle = v >= 0.0f ? v * (s.ALG(k - 1, i, ja) - alg) / hk
                                       : -v * (below / (s.B(k, i) * hk) - alg / hk);
                }
                s.ASR(k, i, ja) = settle;
            };
            if (kb < kt) continue;
            cell(kt);
            for (int k = algal_rates_by_four(s, kn, ja, i, kt + 1, kb - 1, light_limits - kt); k <= kb; ++k)
                cell(k);
        }
    }
}

}  // namespace

// Every rate when the waterbody's kinetics needs them all or the derived quantities are read
// (they sum the production of every algal group). Otherwise only what the step reads: the
// oxygen switches, the rates of the active CBOD and algal groups, the sorption their growth and
// the epiphyton read, and the inorganic solids of the density.
void REACTION_RATES(State& s) {
    const Kinetics& kn = *s.kinetics;
    const Kinetics::Needs& need = kn.needs_of(s.JW);
    if (need.all_rates || kn.derived_due) {
        oxygen_switches_and_decay(s, kn);
        sediment_oxygen_demand(s, kn);
        phosphorus_sorption(s);
        algal_rates(s, kn, true);
    } else {
        oxygen_switches(s);
        if (need.sorption) phosphorus_sorption(s);
        else inorganic_solids(s);
        algal_rates(s, kn, false);
    }
    s.I = s.ID + 1;
}

}  // namespace y4
