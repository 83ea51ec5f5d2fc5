// Phosphate, ammonium and nitrate: PO4_SOURCES, NH4_SOURCES and NO3_SOURCES, the source/sink rate
// of every active cell of a branch with the nutrient flux planes, and the ammonium preference of
// algal and epiphyton uptake that splits nitrogen growth between ammonium and nitrate.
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
// by DOM decay and their sum, by sediment decay and, in anoxic cells, with the SOD. The sums
// over groups are in place; this sets the nets and the releases of a nutrient whose fraction
// in organic matter is `fraction` and whose SOD release is `sod_fraction` of the SOD flux.
static_assert(PO4_POM_DECAY == PO4_ALGAL_RESPIRATION + 6 && PO4_SOD_RELEASE == PO4_ALGAL_RESPIRATION + 10 &&
              NH4_POM_DECAY == NH4_ALGAL_RESPIRATION + 6 && NH4_SOD_RELEASE == NH4_ALGAL_RESPIRATION + 10);
void nets_and_organic_release(State& s, int k, int i, int first, float fraction, float sod_fraction) {
    auto F = [&](int plane) -> float& { return s.KIN_FLUX(k, i, plane); };
    const int alg = first, epi = first + 3, pom = first + 6;
    F(epi + 2) = F(epi) - F(epi + 1);
    F(alg + 2) = F(alg) - F(alg + 1);
    F(pom) = (F(LPOM_DECAY) + F(RPOM_DECAY)) * fraction;
    F(pom + 1) = (F(LDOM_DECAY) + F(RDOM_DECAY)) * fraction;
    F(pom + 2) = F(pom) + F(pom + 1);
    F(pom + 3) = F(SEDIMENT_DECAY) * fraction;
    F(pom + 4) = sod_fraction * F(SOD_DECAY) * s.DO_ANOXIC(k, i);
}

}  // namespace

void PO4_SOURCES(State& s) {
    using kinetic_sources::at, kinetic_sources::put;
    const int jw = s.JW, kt = s.KT;
    auto& F = s.KIN_FLUX;
    auto& cbod_p = s.kinetics->CBOD_P;
    kinetic_sources::zero_sum_planes(
        s, {PO4_ALGAL_RESPIRATION, PO4_ALGAL_GROWTH, PO4_EPIPHYTON_RESPIRATION, PO4_EPIPHYTON_GROWTH});
    kinetic_sources::zero_work_plane(s, cbod_p);
    const float fraction = s.ORGP(jw), sod_fraction = s.PO4R(jw);

    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        auto f = [&](int k, int plane) { return &F(k, i, plane); };
        // nets_and_organic_release and sorbed_settling for one layer or four, the sums over the
        // groups kept in registers in the order the planes would receive them.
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
            const T epi_net = er - eg, alg_net = ar - ag;
            const T pom = (at<T>(f(k, LPOM_DECAY)) + at<T>(f(k, RPOM_DECAY))) * fraction;
            const T dom = (at<T>(f(k, LDOM_DECAY)) + at<T>(f(k, RDOM_DECAY))) * fraction;
            const T om = pom + dom;
            const T sed = at<T>(f(k, SEDIMENT_DECAY)) * fraction;
            const T sod = sod_fraction * at<T>(f(k, SOD_DECAY)) * at<T>(&s.DO_ANOXIC(k, i));
            const T out = at<T>(f(k, TISS_SETTLING_OUT)) * at<T>(&s.PO4(k, i));
            const T settling = k == kt ? -out : at<T>(f(k, TISS_SETTLING_IN)) * at<T>(&s.PO4(k - 1, i)) - out;
            put(&cbod_p(k, i), cbod);
            put(f(k, PO4_ALGAL_GROWTH), ag);
            put(f(k, PO4_ALGAL_RESPIRATION), ar);
            put(f(k, PO4_EPIPHYTON_GROWTH), eg);
            put(f(k, PO4_EPIPHYTON_RESPIRATION), er);
            put(f(k, PO4_EPIPHYTON_NET), epi_net);
            put(f(k, PO4_ALGAL_NET), alg_net);
            put(f(k, PO4_POM_DECAY), pom);
            put(f(k, PO4_DOM_DECAY), dom);
            put(f(k, PO4_OM_DECAY), om);
            put(f(k, PO4_SEDIMENT_DECAY), sed);
            put(f(k, PO4_SOD_RELEASE), sod);
            put(f(k, PO4_NET_SETTLING), settling);
            put(&s.PO4SRC(k, i), alg_net + epi_net + om + sed + sod + settling + cbod);
        };
        if (kt > s.KB(i)) continue;
        cell(kt, 0.0f);  // the surface cell, which settles only out
        kinetic_sources::down_column(kt + 1, s.KB(i), cell);
    }
}

void NH4_SOURCES(State& s) {
    const int jw = s.JW, kt = s.KT;
    auto& F = s.KIN_FLUX;
    Kinetics& kin = *s.kinetics;
    auto& cbod_n = kin.CBOD_N;
    kinetic_sources::zero_sum_planes(
        s, {NH4_ALGAL_RESPIRATION, NH4_ALGAL_GROWTH, NH4_EPIPHYTON_RESPIRATION, NH4_EPIPHYTON_GROWTH});
    kinetic_sources::zero_work_plane(s, cbod_n);

    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        for (int k = kt; k <= s.KB(i); ++k) {
            const float nh4 = s.NH4(k, i), no3 = s.NO3(k, i);
            for (int jbod = 1; jbod <= s.NBOD; ++jbod)
                cbod_n(k, i) += s.BODN(jbod) * s.CBOD_DECAY(k, i, jbod) * s.BOD(k, i, jbod);
            for (int ja = 1; ja <= s.NAL; ++ja) {
                if (has_ammonium_preference(s.ANEQN(ja)))
                    kin.PN_NH4 = ammonium_preference(s.ANEQN(ja), s.ANPR(ja), nh4, no3);
                // A group without a nitrogen half-saturation takes up no inorganic nitrogen.
                if (s.AHSN(ja) > 0.0f)
                    F(k, i, NH4_ALGAL_GROWTH) += s.AGR(k, i, ja) * s.ALG(k, i, ja) * s.ALGN(ja) * kin.PN_NH4;
                F(k, i, NH4_ALGAL_RESPIRATION) += s.ARR(k, i, ja) * s.ALG(k, i, ja) * s.ALGN(ja);
            }
            for (int je = 1; je <= s.NEP; ++je) {
                if (has_ammonium_preference(s.ENEQN(je)))
                    kin.PN_NH4 = ammonium_preference(s.ENEQN(je), s.ENPR(je), nh4, no3);
                F(k, i, NH4_EPIPHYTON_GROWTH) += s.EGR(k, i, je) * s.EPC(k, i, je) * s.EN(je) * kin.PN_NH4;
                F(k, i, NH4_EPIPHYTON_RESPIRATION) += s.ERR(k, i, je) * s.EPC(k, i, je) * s.EN(je);
            }
            nets_and_organic_release(s, k, i, NH4_ALGAL_RESPIRATION, s.ORGN(jw), s.NH4R(jw));
            s.NH4SRC(k, i) = F(k, i, NH4_ALGAL_NET) + F(k, i, NH4_EPIPHYTON_NET) + F(k, i, NH4_OM_DECAY) +
                             F(k, i, NH4_SEDIMENT_DECAY) + F(k, i, NH4_SOD_RELEASE) + cbod_n(k, i) -
                             F(k, i, NH4_NITRIFICATION);
        }
    }
}

void NO3_SOURCES(State& s) {
    const int jw = s.JW, kt = s.KT;
    auto& F = s.KIN_FLUX;
    Kinetics& kin = *s.kinetics;
    kinetic_sources::zero_sum_planes(s, {NO3_ALGAL_GROWTH, NO3_EPIPHYTON_GROWTH});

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

        for (int k = kt; k <= kb; ++k) {
            const float nh4 = s.NH4(k, i), no3 = s.NO3(k, i);
            for (int ja = 1; ja <= s.NAL; ++ja) {
                if (has_ammonium_preference(s.ANEQN(ja)))
                    kin.PN_NO3 = 1.0f - ammonium_preference(s.ANEQN(ja), s.ANPR(ja), nh4, no3);
                if (s.AHSN(ja) > 0.0f)
                    F(k, i, NO3_ALGAL_GROWTH) += s.AGR(k, i, ja) * s.ALG(k, i, ja) * kin.PN_NO3 * s.ALGN(ja);
            }
            for (int je = 1; je <= s.NEP; ++je) {
                if (has_ammonium_preference(s.ENEQN(je)))
                    kin.PN_NO3 = 1.0f - ammonium_preference(s.ENEQN(je), s.ENPR(je), nh4, no3);
                F(k, i, NO3_EPIPHYTON_GROWTH) += s.EGR(k, i, je) * s.EPC(k, i, je) * kin.PN_NO3 * s.EN(je);
            }
            s.NO3SRC(k, i) = F(k, i, NH4_NITRIFICATION) - F(k, i, NO3_DENITRIFICATION) -
                             F(k, i, NO3_ALGAL_GROWTH) - F(k, i, NO3_EPIPHYTON_GROWTH) -
                             F(k, i, NO3_SEDIMENT_UPTAKE);
        }
    }
}

}  // namespace y4
