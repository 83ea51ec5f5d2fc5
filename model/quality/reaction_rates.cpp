// REACTION_RATES: the kinetic rates of one branch from its concentrations, temperatures and the
// temperature multipliers of TEMPERATURE_FACTORS, in four stages over the cells K = KT..KB(I),
// I = IU..ID: the oxygen switches and first-order decay fluxes; the sediment oxygen demand of
// each layer; the phosphorus sorbed on solids and iron and its settling; per algal group the
// light and nutrient limits and the growth, respiration, excretion, mortality and settling.
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "model/simd/lanes.hpp"
#include "model/state/state.hpp"
#include "model/quality/flux_planes.hpp"
#include "model/quality/kinetic_source_support.hpp"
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

// 1 where the difference is zero or positive, else 0: in one layer, or in each of a vector's.
template <class T>
Y4_SIMD_INLINE T at_or_above_zero(T difference) {
    if constexpr (std::is_same_v<T, float>) return at_or_above(difference);
    else return simd::select(difference >= T{}, kinetic_sources::all_lanes<T>(1.0f), T{});
}

// The oxygen switches and the first-order decay fluxes of cell (k,i), or of the four or eight
// from k (T = v4f or v8f, each lane the one-layer arithmetic).
template <class T>
Y4_SIMD_INLINE void switches_and_decay(State& s, const Kinetics& kn, int k, int i) {
    using kinetic_sources::all_lanes, kinetic_sources::at, kinetic_sources::put;
    const int jw = s.JW;
    auto plane = [&](int f) { return &s.KIN_FLUX(k, i, f); };
    const T dox = at<T>(&s.DO(k, i)), lim = all_lanes<T>(s.O2LIM);
    const T aerobic = at_or_above_zero(dox - lim), anoxic = at_or_above_zero(lim - dox);
    const T present = at_or_above_zero(dox - all_lanes<T>(1.0e-10f));
    put(&s.DO_AEROBIC(k, i), aerobic);
    put(&s.DO_ANOXIC(k, i), anoxic);
    put(&s.DO_PRESENT(k, i), present);
    const T om = at<T>(&kn.OM_TMULT(k, i));
    const T ldom = at<T>(&s.LDOM(k, i)), lpom = at<T>(&s.LPOM(k, i));
    put(plane(flux::SEDIMENT_DECAY), at<T>(&kn.SOD_TMULT(k, i)) * s.SEDDK(jw) * at<T>(&s.SED(k, i)) * present);
    put(plane(flux::NH4_NITRIFICATION), at<T>(&kn.NH4_TMULT(k, i)) * s.NH4DK(jw) * at<T>(&s.NH4(k, i)) * aerobic);
    put(plane(flux::NO3_DENITRIFICATION), at<T>(&kn.NO3_TMULT(k, i)) * s.NO3DK(jw) * at<T>(&s.NO3(k, i)) * anoxic);
    put(plane(flux::LDOM_DECAY), om * s.LDOMDK(jw) * ldom * present);
    put(plane(flux::RDOM_DECAY), om * s.RDOMDK(jw) * at<T>(&s.RDOM(k, i)) * present);
    put(plane(flux::LPOM_DECAY), om * s.LPOMDK(jw) * lpom * present);
    put(plane(flux::RPOM_DECAY), om * s.RPOMDK(jw) * at<T>(&s.RPOM(k, i)) * present);
    put(plane(flux::LDOM_DECAY_TO_RDOM), om * s.LRDDK(jw) * ldom * present);
    put(plane(flux::LPOM_DECAY_TO_RPOM), om * s.LRPDK(jw) * lpom * present);
}

template <int W>
Y4_SIMD_INLINE void oxygen_switches_and_decay(State& s, const Kinetics& kn) {
    const int kt = s.KT;
    auto& KF = s.KIN_FLUX;
    for (int i = s.IU; i <= s.ID; ++i) {
        const int kb = s.KB(i);
        kinetic_sources::down_column<W>(kt, kb, [&](int k, auto zero) Y4_SIMD_LAMBDA {
            switches_and_decay<decltype(zero)>(s, kn, k, i);
        });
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
template <int W>
Y4_SIMD_INLINE void sediment_oxygen_demand(State& s, const Kinetics& kn) {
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
        kinetic_sources::down_column<W>(kt + 1, kb - 1, [&](int k, auto zero) Y4_SIMD_LAMBDA {
            using T = decltype(zero);
            using kinetic_sources::at;
            kinetic_sources::put(&KF(k, i, flux::SOD_DECAY), kinetic_sources::all_lanes<T>(sod) / at<T>(&s.BH(k, i)) *
                                                               at<T>(&kn.SOD_TMULT(k, i)) *
                                                               (at<T>(&s.B(k, i)) - at<T>(&s.B(k + 1, i))));
        });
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

// The phosphorus sorbed on solids and iron in cell (k,i), or in the four or eight from k below
// the top (T = v4f or v8f, each lane the one-layer arithmetic), and its settling: out of the cell
// per unit of its volume, and into it from the cell above (whose settling out is kept by then).
template <class T>
Y4_SIMD_INLINE void sorption(State& s, int k, int i) {
    using kinetic_sources::all_lanes, kinetic_sources::at, kinetic_sources::put;
    const int jw = s.JW, kt = s.KT;
    const float partp = s.PARTP(jw);
    auto& KF = s.KIN_FLUX;
    T tiss{};
    for (int js = 1; js <= s.NSS; ++js) tiss += at<T>(&s.SS(k, i, js));
    put(&s.TISS(k, i), tiss);

    const T fe = at<T>(&s.FE(k, i));
    const T d = partp * tiss + partp * fe + 1.0f;
    const T f = all_lanes<T>(partp) / d;
    const T frac_fe = partp * fe / d;
    put(&s.FRAC_P_FE(k, i), frac_fe);
    T settling{};
    for (int js = 1; js <= s.NSS; ++js) settling += s.SSS(js) * f * at<T>(&s.SS(k, i, js));

    const T sorbed = s.FES(jw) * frac_fe + settling;
    if (std::is_same_v<T, float> && k == kt) {
        put(&KF(kt, i, flux::TISS_SETTLING_OUT), sorbed * s.B(s.KTI(i), i) / s.BHKTOLD(i) * at<T>(&s.DO_AEROBIC(kt, i)));
    } else {
        // What leaves the cell above per unit of its volume arrives per unit of this cell's:
        // over the width of this cell the same flux through the interface, spread over this
        // cell's thickness (as all settling between layers is; the part over the ledge of a
        // narrowing bed goes to the bed).
        const T hk = at<T>(&s.H(k, jw));
        T above = at<T>(&s.H(k - 1, jw));
        if (k - 1 == kt) {
            const float top = s.BHKTOLD(i) / s.B(s.KTI(i), i);
            if constexpr (std::is_same_v<T, float>) above = top;
            else above[0] = top;
        }
        put(&KF(k, i, flux::TISS_SETTLING_OUT), sorbed / hk * at<T>(&s.DO_AEROBIC(k, i)));
        put(&KF(k, i, flux::TISS_SETTLING_IN), at<T>(&KF(k - 1, i, flux::TISS_SETTLING_OUT)) * (above / hk));
    }
    put(&s.FRAC_P_SOLIDS(k, i), f * tiss);
}

template <int W>
Y4_SIMD_INLINE void phosphorus_sorption(State& s) {
    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        kinetic_sources::surface_then_down<W>(
            s, i, [&](int k, auto zero) Y4_SIMD_LAMBDA { sorption<decltype(zero)>(s, k, i); });
    }
}

// Light extinction of cell (k,i), or of the four or eight from k (T = v4f or v8f), per metre;
// the solids and algae are part of a waterbody's extinction read from a file.
template <class T>
Y4_SIMD_INLINE T extinction_of(const State& s, int k, int i) {
    using kinetic_sources::all_lanes, kinetic_sources::at;
    const int jw = s.JW;
    T ext = all_lanes<T>(s.EXH2O(jw)) + s.EXOM(jw) * (at<T>(&s.LPOM(k, i)) + at<T>(&s.RPOM(k, i)));
    if (s.READ_EXTINCTION(jw)) return ext;
    T ss{};
    for (int js = 1; js <= s.NSS; ++js) ss += at<T>(&s.SS(k, i, js));
    ext += s.EXSS(jw) * ss;
    T alg{};
    for (int ja = 1; ja <= s.NAL; ++ja) alg += s.EXA(ja) * at<T>(&s.ALG(k, i, ja));
    return ext + alg;
}

// The limit of saturation_limit, four or eight cells at a time.
template <class T>
Y4_SIMD_INLINE T saturation_limit(T c, float half) {
    return half == 0.0f ? kinetic_sources::all_lanes<T>(1.0f) : c / (kinetic_sources::all_lanes<T>(half) + c);
}

// The rates of group ja in cell (k,i), or in the four or eight from k (T = v4f or v8f, each with
// a layer above and one below it; each lane the one-layer arithmetic). llim_of[k - KT] is the
// light limit of layer k. std::min of a list keeps the first smallest, as min_of(next, smallest)
// does.
template <class T>
Y4_SIMD_INLINE void algal_cell(State& s, const Kinetics& kn, int ja, int k, int i, const float* llim_of) {
    using kinetic_sources::at, kinetic_sources::put;
    const int jw = s.JW, kt = s.KT, kb = s.KB(i);
    const float dlt = s.DLT, v = s.AS(ja);
    const T llim = at<T>(llim_of + (k - kt));
    put(&s.ALLIM(k, i, ja), llim);

    const T po4 = at<T>(&s.PO4(k, i));
    const T pd = (1.0f - at<T>(&s.FRAC_P_SOLIDS(k, i)) - at<T>(&s.FRAC_P_FE(k, i))) * po4;
    const T n = at<T>(&s.NH4(k, i)) + at<T>(&s.NO3(k, i));
    const T plim = saturation_limit(pd, s.AHSP(ja)), nlim = saturation_limit(n, s.AHSN(ja));
    const T silim = saturation_limit(at<T>(&s.DSI(k, i)), s.AHSSI(ja));
    put(&s.APLIM(k, i, ja), plim);
    put(&s.ANLIM(k, i, ja), nlim);
    put(&s.ASLIM(k, i, ja), silim);
    const T limit = simd::min_of(plim, simd::min_of(nlim, simd::min_of(llim, silim)));

    const T alg = at<T>(&s.ALG(k, i, ja));
    const T tmult = at<T>(&kn.ALG_TMULT(k, i, ja));
    // Growth is capped at what the nitrogen and the whole phosphate of the cell supply within
    // the step.
    const T growth = simd::min_of(po4 / (dlt * s.ALGP(ja) * alg + 1.0e-20f),
                                  simd::min_of(n / (dlt * s.ALGN(ja) * alg + 1.0e-20f), tmult * s.AG(ja) * limit));
    put(&s.AGR(k, i, ja), growth);
    put(&s.ARR(k, i, ja), tmult * s.AR(ja) * at<T>(&s.DO_PRESENT(k, i)));
    put(&s.AMR(k, i, ja), (at<T>(&kn.ALG_TRISE(k, i, ja)) + 1.0f - at<T>(&kn.ALG_TFALL(k, i, ja))) * s.AM(ja));
    put(&s.AER(k, i, ja), simd::min_of(growth, (1.0f - llim) * s.AE(ja) * tmult));

    // Settling (v > 0 sinks, v < 0 rises); nothing rises out of the bed.
    T settle;
    if (std::is_same_v<T, float> && k == kt) {
        settle = v >= 0.0f ? -v * alg * s.B(s.KTI(i), i) / s.BHKTOLD(i)
               : k < kb    ? -v * at<T>(&s.ALG(k + 1, i, ja)) * s.B(k + 1, i) * s.DLX(i) / s.VOLKT(i)
                           : T{};
    } else {
        const T hk = at<T>(&s.H(k, jw));
        const T below = std::is_same_v<T, float> && k == kb ? T{} : at<T>(&s.ALG(k + 1, i, ja)) * at<T>(&s.B(k + 1, i));
        settle = v >= 0.0f ? v * (at<T>(&s.ALG(k - 1, i, ja)) - alg) / hk : -v * (below / (at<T>(&s.B(k, i)) * hk) - alg / hk);
    }
    put(&s.ASR(k, i, ja), settle);
}

// The rates of every algal group, or (all false) of the active ones only.
template <int W>
Y4_SIMD_INLINE void algal_rates(State& s, const Kinetics& kn, bool all) {
    const int jw = s.JW, kt = s.KT;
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
        const float asat = s.ASAT(ja);
        for (s.I = s.IU; s.I <= s.ID; ++s.I) {
            const int i = s.I, kb = s.KB(i);
            // A saturating intensity of 0 leaves no light to grow on; the surface layer's light
            // passes its depth below the surface, its limit averages over its thickness.
            const float light = asat > 0.0f ? (1.0f - s.BETA(jw)) * s.SRON(jw) * s.SHADE(i) / asat : 0.0f;
            kinetic_sources::down_column<W>(kt, kb, [&](int k, auto zero) Y4_SIMD_LAMBDA {
                kinetic_sources::put(ext + (k - kt), extinction_of<decltype(zero)>(s, k, i));
            });
            for (int k = kt; k <= kb; ++k) {
                thickness[k - kt] = k == kt ? s.HKTOLD(i) : s.H(k, jw);
                depth[k - kt] = k == kt ? s.DEPTHB(kt, i) : thickness[k - kt];
            }
            column_light_limits(light, ext, depth, thickness, kb - kt + 1, light_limits, work);
            // The top layer, the layers between it and the bottom W or four at a time, the bottom.
            if (kb < kt) continue;
            algal_cell<float>(s, kn, ja, kt, i, light_limits);
            kinetic_sources::down_column<W>(kt + 1, kb - 1, [&](int k, auto zero) Y4_SIMD_LAMBDA {
                algal_cell<decltype(zero)>(s, kn, ja, k, i, light_limits);
            });
            if (kb > kt) algal_cell<float>(s, kn, ja, kb, i, light_limits);
        }
    }
}

}  // namespace

// Every rate when the waterbody's kinetics needs them all or the derived quantities are read
// (they sum the production of every algal group). Otherwise only what the step reads: the
// oxygen switches, the rates of the active CBOD and algal groups, the sorption their growth and
// the epiphyton read, and the inorganic solids of the density.
// Eight layers at a time on the AVX path (kinetic_sources::at_widest), else four.
void REACTION_RATES(State& s) {
    const Kinetics& kn = *s.kinetics;
    const Kinetics::Needs& need = kn.needs_of(s.JW);
    kinetic_sources::at_widest([&](auto width) Y4_SIMD_LAMBDA {
        constexpr int W = decltype(width)::value;
        if (need.all_rates || kn.derived_due) {
            oxygen_switches_and_decay<W>(s, kn);
            sediment_oxygen_demand<W>(s, kn);
            phosphorus_sorption<W>(s);
            algal_rates<W>(s, kn, true);
        } else {
            oxygen_switches(s);
            if (need.sorption) phosphorus_sorption<W>(s);
            else inorganic_solids(s);
            algal_rates<W>(s, kn, false);
        }
    });
    s.I = s.ID + 1;
}

}  // namespace y4
