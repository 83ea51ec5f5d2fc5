// Phosphate, ammonium and nitrate: PO4_SOURCES, NH4_SOURCES and NO3_SOURCES, the source/sink rate
// of every active cell of a branch with the nutrient flux planes, and the ammonium preference of
// algal and epiphyton uptake that splits nitrogen growth between ammonium and nitrate.
#include <type_traits>

#include "model/state/state.hpp"
#include "model/quality/flux_planes.hpp"
#include "model/quality/kinetic_source_support.hpp"
#include "model/quality/kinetic_sources.hpp"
#include "model/quality/kinetics.hpp"
#include "model/quality/nutrient_sources.hpp"

namespace y4 {

using namespace flux;

bool has_ammonium_preference(int eqn) { return eqn == 1 || eqn == 2; }

float ammonium_preference(int eqn, float p, float nh4, float no3) {
    if (eqn == 1) return nh4 / (no3 + nh4 + 1.0e-20f);
    // Without nitrate and without a half-saturation both terms are 0/0; the value is then the
    // one the equation has with no nitrate at any half-saturation: all ammonium, if any.
    if (p + no3 == 0.0f) return nh4 / (nh4 + 1.0e-20f);
    // A numerator never exceeds its denominator, so a term whose denominator is 0 (no ammonium
    // with p = 0, or a product too small for a float) is 0 rather than 0/0.
    const float den1 = (p + nh4) * (p + no3);
    const float den2 = (no3 + nh4 + 1.0e-20f) * (p + no3);
    return (den1 > 0.0f ? nh4 * no3 / den1 : 0.0f) + (den2 > 0.0f ? nh4 * p / den2 : 0.0f);
}

namespace {

// The planes phosphate and ammonium lay out alike, from `first` (their algal respiration plane):
// algal respiration, growth and net; epiphyton respiration, growth and net; release by POM and
// by DOM decay and their sum, by sediment decay and, in anoxic cells, with the SOD. Given the
// sums over groups (growth and respiration of algae, ag and ar, and of epiphyton, eg and er),
// this stores them with the nets and the releases of a nutrient whose fraction in organic
// matter is `fraction` and whose SOD release is `sod_fraction` of the SOD flux, for one layer k
// or the four from k (T float or v4f), and returns the sum the nutrient's source adds up.
static_assert(PO4_POM_DECAY == PO4_ALGAL_RESPIRATION + 6 && PO4_SOD_RELEASE == PO4_ALGAL_RESPIRATION + 10 &&
              NH4_POM_DECAY == NH4_ALGAL_RESPIRATION + 6 && NH4_SOD_RELEASE == NH4_ALGAL_RESPIRATION + 10);
template <class T>
T nets_and_organic_release(State& s, int k, int i, int first, float fraction, float sod_fraction, T ag, T ar, T eg,
                           T er) {
    using kinetic_sources::at, kinetic_sources::put;
    auto f = [&](int plane) { return &s.KIN_FLUX(k, i, plane); };
    const int alg = first, epi = first + 3, pom = first + 6;
    const T epi_net = er - eg, alg_net = ar - ag;
    const T p = (at<T>(f(LPOM_DECAY)) + at<T>(f(RPOM_DECAY))) * fraction;
    const T d = (at<T>(f(LDOM_DECAY)) + at<T>(f(RDOM_DECAY))) * fraction;
    const T om = p + d;
    const T sed = at<T>(f(SEDIMENT_DECAY)) * fraction;
    const T sod = sod_fraction * at<T>(f(SOD_DECAY)) * at<T>(&s.DO_ANOXIC(k, i));
    put(f(alg), ar);
    put(f(alg + 1), ag);
    put(f(alg + 2), alg_net);
    put(f(epi), er);
    put(f(epi + 1), eg);
    put(f(epi + 2), epi_net);
    put(f(pom), p);
    put(f(pom + 1), d);
    put(f(pom + 2), om);
    put(f(pom + 3), sed);
    put(f(pom + 4), sod);
    return alg_net + epi_net + om + sed + sod;
}

// The ammonium preference of ammonium_preference for four layers at once, lane by lane.
v4f ammonium_preference(int eqn, float p, v4f nh4, v4f no3) {
    if (eqn == 1) return nh4 / (no3 + nh4 + 1.0e-20f);
    const v4f zero = splat4(0.0f);
    const v4f den1 = (p + nh4) * (p + no3);
    const v4f den2 = (no3 + nh4 + 1.0e-20f) * (p + no3);
    const v4f both = (den1 > 0.0f ? nh4 * no3 / den1 : zero) + (den2 > 0.0f ? nh4 * p / den2 : zero);
    return p + no3 == 0.0f ? nh4 / (nh4 + 1.0e-20f) : both;
}

// The preference of the last layer of one or four.
float last(float x) { return x; }
float last(v4f x) { return x[3]; }

// Whether every algal and epiphyton group has a preference equation: each layer's preferences
// are then its own, none carried from the layer or group before.
bool every_group_has_preference(const State& s) {
    for (int ja = 1; ja <= s.NAL; ++ja)
        if (!has_ammonium_preference(s.ANEQN(ja))) return false;
    for (int je = 1; je <= s.NEP; ++je)
        if (!has_ammonium_preference(s.ENEQN(je))) return false;
    return true;
}

}  // namespace

void PO4_SOURCES(State& s) {
    using kinetic_sources::at, kinetic_sources::put;
    const int jw = s.JW;
    auto& F = s.KIN_FLUX;
    auto& cbod_p = s.kinetics->CBOD_P;
    kinetic_sources::zero_sum_planes(
        s, {PO4_ALGAL_RESPIRATION, PO4_ALGAL_GROWTH, PO4_EPIPHYTON_RESPIRATION, PO4_EPIPHYTON_GROWTH});
    const float fraction = s.ORGP(jw), sod_fraction = s.PO4R(jw);

    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        auto f = [&](int k, int plane) { return &F(k, i, plane); };
        // One layer or four, the sums over the groups kept in registers in the order the planes
        // would receive them.
        auto cell = [&](int k, auto zero) {
            using T = decltype(zero);
            T cbod = zero;
            for (int jbod = 1; jbod <= s.NBOD; ++jbod)
                cbod += s.BODP(jbod) * at<T>(&s.CBOD_DECAY(k, i, jbod)) * at<T>(&s.BOD(k, i, jbod));
            T ag = zero, ar = zero, eg = zero, er = zero;
            for (int ja = 1; ja <= s.NAL; ++ja) {
                const T alg = at<T>(&s.ALG(k, i, ja));
                ag += at<T>(&s.AGR(k, i, ja)) * alg * s.ALGP(ja);
                ar += at<T>(&s.ARR(k, i, ja)) * alg * s.ALGP(ja);
            }
            for (int je = 1; je <= s.NEP; ++je) {
                const T epc = at<T>(&s.EPC(k, i, je));
                eg += at<T>(&s.EGR(k, i, je)) * epc * s.EP(je);
                er += at<T>(&s.ERR(k, i, je)) * epc * s.EP(je);
            }
            const T released =
                nets_and_organic_release(s, k, i, PO4_ALGAL_RESPIRATION, fraction, sod_fraction, ag, ar, eg, er);
            const T settling = kinetic_sources::sorbed_settling<T>(s, k, i, s.PO4);
            put(&cbod_p(k, i), cbod);
            put(f(k, PO4_NET_SETTLING), settling);
            put(&s.PO4SRC(k, i), released + settling + cbod);
        };
        kinetic_sources::surface_then_down(s, i, cell);
    }
}

namespace {

// A column's layers kt..kb through cell: four at a time where every group has its own
// preference equation, else one by one, each layer taking the preference left by the one before.
template <class Cell>
void preference_column(bool by_four, int kt, int kb, Cell cell) {
    if (by_four) {
        kinetic_sources::down_column(kt, kb, cell);
    } else {
        for (int k = kt; k <= kb; ++k) cell(k, 0.0f);
    }
}

}  // namespace

void NH4_SOURCES(State& s) {
    using kinetic_sources::at, kinetic_sources::put;
    const int jw = s.JW, kt = s.KT;
    auto& F = s.KIN_FLUX;
    Kinetics& kin = *s.kinetics;
    auto& cbod_n = kin.CBOD_N;
    kinetic_sources::zero_sum_planes(
        s, {NH4_ALGAL_RESPIRATION, NH4_ALGAL_GROWTH, NH4_EPIPHYTON_RESPIRATION, NH4_EPIPHYTON_GROWTH});
    const float fraction = s.ORGN(jw), sod_fraction = s.NH4R(jw);
    const bool by_four = every_group_has_preference(s);

    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        // One layer or four, the sums over the groups kept in registers in the order the planes
        // would receive them.
        preference_column(by_four, kt, s.KB(i), [&](int k, auto zero) {
            using T = decltype(zero);
            const T nh4 = at<T>(&s.NH4(k, i)), no3 = at<T>(&s.NO3(k, i));
            T cbod = zero;
            for (int jbod = 1; jbod <= s.NBOD; ++jbod)
                cbod += s.BODN(jbod) * at<T>(&s.CBOD_DECAY(k, i, jbod)) * at<T>(&s.BOD(k, i, jbod));
            T pn = kinetic_sources::all_lanes<T>(kin.PN_NH4);  // the preference carried in
            T ag = zero, ar = zero, eg = zero, er = zero;
            for (int ja = 1; ja <= s.NAL; ++ja) {
                if (has_ammonium_preference(s.ANEQN(ja))) {
                    pn = ammonium_preference(s.ANEQN(ja), s.ANPR(ja), nh4, no3);
                    kin.PN_NH4 = last(pn);
                }
                const T alg = at<T>(&s.ALG(k, i, ja));
                // A group without a nitrogen half-saturation takes up no inorganic nitrogen.
                if (s.AHSN(ja) > 0.0f) ag += at<T>(&s.AGR(k, i, ja)) * alg * s.ALGN(ja) * pn;
                ar += at<T>(&s.ARR(k, i, ja)) * alg * s.ALGN(ja);
            }
            for (int je = 1; je <= s.NEP; ++je) {
                if (has_ammonium_preference(s.ENEQN(je))) {
                    pn = ammonium_preference(s.ENEQN(je), s.ENPR(je), nh4, no3);
                    kin.PN_NH4 = last(pn);
                }
                const T epc = at<T>(&s.EPC(k, i, je));
                eg += at<T>(&s.EGR(k, i, je)) * epc * s.EN(je) * pn;
                er += at<T>(&s.ERR(k, i, je)) * epc * s.EN(je);
            }
            const T released =
                nets_and_organic_release(s, k, i, NH4_ALGAL_RESPIRATION, fraction, sod_fraction, ag, ar, eg, er);
            put(&cbod_n(k, i), cbod);
            put(&s.NH4SRC(k, i), released + cbod - at<T>(&F(k, i, NH4_NITRIFICATION)));
        });
    }
}

void NO3_SOURCES(State& s) {
    using kinetic_sources::at, kinetic_sources::put;
    const int jw = s.JW, kt = s.KT;
    auto& F = s.KIN_FLUX;
    Kinetics& kin = *s.kinetics;
    kinetic_sources::zero_sum_planes(s, {NO3_ALGAL_GROWTH, NO3_EPIPHYTON_GROWTH});
    const bool by_four = every_group_has_preference(s);

    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I, kb = s.KB(i);
        // Uptake by the sediment exposed in each cell: the whole surface width of a one-layer
        // segment, the step in width down to the next layer, and the whole bed of the bottom cell.
        auto uptake = [&](int k) { return s.NO3(k, i) * s.NO3S(jw) * kin.NO3_TMULT(k, i); };
        if (s.ONE_LAYER(i)) {
            F(kt, i, NO3_SEDIMENT_UPTAKE) = kinetic_sources::through_surface(s, i, uptake(kt));
        } else {
            F(kt, i, NO3_SEDIMENT_UPTAKE) = uptake(kt) * (s.B(s.KTI(i), i) - s.B(kt + 1, i)) / s.BHKTOLD(i);
            for (int k = kt + 1; k <= kb - 1; ++k)
                F(k, i, NO3_SEDIMENT_UPTAKE) = uptake(k) * (s.B(k, i) - s.B(k + 1, i)) / s.BH(k, i);
            if (kb > kt) F(kb, i, NO3_SEDIMENT_UPTAKE) = uptake(kb) / s.H(kb, jw);
        }

        preference_column(by_four, kt, kb, [&](int k, auto zero) {
            using T = decltype(zero);
            const T nh4 = at<T>(&s.NH4(k, i)), no3 = at<T>(&s.NO3(k, i));
            T pn = kinetic_sources::all_lanes<T>(kin.PN_NO3);  // the preference carried in
            T ag = zero, eg = zero;
            for (int ja = 1; ja <= s.NAL; ++ja) {
                if (has_ammonium_preference(s.ANEQN(ja))) {
                    pn = 1.0f - ammonium_preference(s.ANEQN(ja), s.ANPR(ja), nh4, no3);
                    kin.PN_NO3 = last(pn);
                }
                if (s.AHSN(ja) > 0.0f) ag += at<T>(&s.AGR(k, i, ja)) * at<T>(&s.ALG(k, i, ja)) * pn * s.ALGN(ja);
            }
            for (int je = 1; je <= s.NEP; ++je) {
                if (has_ammonium_preference(s.ENEQN(je))) {
                    pn = 1.0f - ammonium_preference(s.ENEQN(je), s.ENPR(je), nh4, no3);
                    kin.PN_NO3 = last(pn);
                }
                eg += at<T>(&s.EGR(k, i, je)) * at<T>(&s.EPC(k, i, je)) * pn * s.EN(je);
            }
            auto f = [&](int plane) { return at<T>(&F(k, i, plane)); };
            put(&F(k, i, NO3_ALGAL_GROWTH), ag);
            put(&F(k, i, NO3_EPIPHYTON_GROWTH), eg);
            put(&s.NO3SRC(k, i), f(NH4_NITRIFICATION) - f(NO3_DENITRIFICATION) - ag - eg - f(NO3_SEDIMENT_UPTAKE));
        });
    }
}

}  // namespace y4
