// EPIPHYTON_GROUP(JE): the light and nutrient limitation and the five rates of epiphyton group JE
// in every active cell of a branch, and the group's biomass advanced by one step. Epiphyton grows
// on the wetted bed and banks of a cell and is not transported; its rates feed the nutrient,
// oxygen, organic-matter, carbon and sediment entries of the same step.
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/state/state.hpp"
#include "model/quality/kinetic_source_support.hpp"
#include "model/quality/kinetic_sources.hpp"
#include "model/quality/kinetics.hpp"

namespace y4 {

namespace {

using kinetic_sources::at, kinetic_sources::put;

// A Monod factor c / (half + c), or 1 when the half-saturation is 0 (no limitation); one layer
// or a vector of them.
template <class T>
Y4_SIMD_INLINE T monod(float half, T c, T one) {
    return half == 0.0f ? one : c / (half + c);
}

// Light extinction of cell (k,i) (or of the four or eight from k), per metre. When the waterbody's
// extinction is read from a file, EXH2O holds it for the step with the solids and algae
// included, as for the algae.
template <class T>
Y4_SIMD_INLINE T extinction(const State& s, int k, int i, T zero) {
    const int jw = s.JW;
    const T om = s.EXOM(jw) * (at<T>(&s.LPOM(k, i)) + at<T>(&s.RPOM(k, i)));
    if (s.READ_EXTINCTION(jw)) return s.EXH2O(jw) + om;
    T solids = zero;
    for (int js = 1; js <= s.NSS; ++js) solids += at<T>(&s.SS(k, i, js));
    T algae = zero;
    for (int ja = 1; ja <= s.NAL; ++ja) algae += s.EXA(ja) * at<T>(&s.ALG(k, i, ja));
    return s.EXH2O(jw) + s.EXSS(jw) * solids + om + algae;
}

template <int W>
Y4_SIMD_INLINE void epiphyton_group(State& s, int JE) {
    const int jw = s.JW, kt = s.KT, je = JE;
    const Kinetics& kin = *s.kinetics;
    const float dlt = s.DLT;
    const float ehsp = s.EHSP(je), ehsn = s.EHSN(je), ehssi = s.EHSSI(je), ehs = s.EHS(je), eg = s.EG(je),
                er = s.ER(je), em = s.EM(je), ee = s.EE(je), es = s.ES(je);
    const float dlt_n = dlt * s.EN(je), dlt_p = dlt * s.EP(je);

    // A column's extinctions, layer depths and light limits, and the work of the light limits.
    const auto kmx = static_cast<std::size_t>(std::max(s.KMX, 0));
    float* const ext = s.kinetics->light_column.data();
    float* const depth = ext + kmx;
    float* const light_limits = depth + kmx;
    float* const work = light_limits + kmx;
    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        // Light at the top, scaled by the saturating intensity: none when there is none to scale by.
        const float esat = s.ESAT(je);
        const float top = esat != 0.0f ? (1.0f - s.BETA(jw)) * s.SRON(jw) * s.SHADE(i) / esat : 0.0f;
        // The depth average of the light curve over each layer; a layer that takes out no light
        // has the curve's value at its top.
        kinetic_sources::down_column<W>(kt, s.KB(i), [&](int k, auto zero) Y4_SIMD_LAMBDA {
            put(ext + (k - kt), extinction(s, k, i, zero));
        });
        for (int k = kt; k <= s.KB(i); ++k) depth[k - kt] = k == kt ? s.DEPTHB(kt, i) : s.H(k, jw);
        column_light_limits(top, ext, depth, depth, s.KB(i) - kt + 1, light_limits, work);
        // The surface cell, then the cells below eight or four at a time, each lane the one-layer
        // arithmetic.
        kinetic_sources::surface_then_down<W>(s, i, [&](int k, auto zero) Y4_SIMD_LAMBDA {
            using T = decltype(zero);
            const T one = kinetic_sources::all_lanes<T>(1.0f);
            const T llim = at<T>(light_limits + (k - kt));
            const T nh4 = at<T>(&s.NH4(k, i)), no3 = at<T>(&s.NO3(k, i)), po4 = at<T>(&s.PO4(k, i));
            const T pdis = (1.0f - at<T>(&s.FRAC_P_SOLIDS(k, i)) - at<T>(&s.FRAC_P_FE(k, i))) * po4;
            put(&s.ELLIM(k, i, je), llim);
            const T plim = monod(ehsp, pdis, one);
            // The half-saturation adds the ammonium and then the nitrate.
            const T nlim = ehsn == 0.0f ? one : (nh4 + no3) / (ehsn + nh4 + no3);
            const T slim = monod(ehssi, at<T>(&s.DSI(k, i)), one);
            put(&s.EPLIM(k, i, je), plim);
            put(&s.ENLIM(k, i, je), nlim);
            put(&s.ESLIM(k, i, je), slim);
            // std::min of a list keeps the first smallest, as min_of(next, smallest) does.
            const T limit = simd::min_of(plim, simd::min_of(nlim, simd::min_of(llim, slim)));

            // Biomass per wetted area: the cell's area over its wetted perimeter (both banks and
            // the bed the cell exposes; the whole surface width in a one-layer segment). Burial
            // acts through the bottom of the surface cell, or over a layer's thickness below.
            const T area = kinetic_sources::surface_or_below<T>(
                s, k, [&] { return s.BHKTOLD(i); }, [&]() Y4_SIMD_LAMBDA { return at<T>(&s.BH(k, i)); });
            const T perimeter = kinetic_sources::surface_or_below<T>(
                s, k,
                [&] {
                    float p = 2.0f * s.HKTOLD(i) + s.B(s.KTI(i), i);
                    if (!s.ONE_LAYER(i)) p -= s.B(kt + 1, i);
                    return p;
                },
                [&]() Y4_SIMD_LAMBDA { return 2.0f * at<T>(&s.H(k, jw)) + at<T>(&s.B(k, i)) - at<T>(&s.B(k + 1, i)); });
            const T burial = kinetic_sources::surface_or_below<T>(
                s, k, [&] { return kinetic_sources::through_surface(s, i, es); },
                [&]() Y4_SIMD_LAMBDA { return es / at<T>(&s.H(k, jw)); });
            float* const epc_at = &s.EPC(k, i, je);
            const T epc = at<T>(epc_at);
            const T epibio = epc * area / perimeter;
            put(&s.EPIBIO(k, i, je), epibio);

            // Crowding: none where there is no biomass (also with a zero half-saturation).
            const T crowded = ehs + epibio;
            const T crowding = crowded == 0.0f ? zero : epibio / crowded;
            const T tm = at<T>(&kin.EPI_TMULT(k, i, je));
            const T growth = simd::min_of(po4 / (dlt_p * epc + 1.0e-20f),
                                          simd::min_of((nh4 + no3) / (dlt_n * epc + 1.0e-20f),
                                                       eg * tm * limit * (1.0f - crowding)));
            const T respiration = er * tm * at<T>(&s.DO_PRESENT(k, i));
            const T mortality = em * (at<T>(&kin.EPI_TRISE(k, i, je)) + 1.0f - at<T>(&kin.EPI_TFALL(k, i, je)));
            const T excretion = simd::min_of(growth, ee * (1.0f - llim) * tm);
            put(&s.EGR(k, i, je), growth);
            put(&s.ERR(k, i, je), respiration);
            put(&s.EER(k, i, je), excretion);
            put(&s.EMR(k, i, je), mortality);
            put(&s.EBR(k, i, je), kinetic_sources::all_lanes<T>(es));

            // Biomass never goes below 0, in the surface cell as in the cells below: a negative
            // biomass would turn every epiphyton flux into its opposite. (std::max(0, x) is x
            // only where 0 < x, as max_of(x, 0) is.)
            put(epc_at, simd::max_of(epc + (growth - respiration - mortality - excretion - burial) * epc * dlt, zero));
        });
    }
}

}  // namespace

// Eight layers at a time on the AVX path (kinetic_sources::at_widest), else four.
void EPIPHYTON_GROUP(State& s, int JE) {
    kinetic_sources::at_widest([&](auto width) Y4_SIMD_LAMBDA { epiphyton_group<decltype(width)::value>(s, JE); });
}

}  // namespace y4
