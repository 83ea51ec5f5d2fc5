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

// A Monod factor c / (half + c), or 1 when the half-saturation is 0 (no limitation).
float monod(float half, float c) { return half == 0.0f ? 1.0f : c / (half + c); }

// Light extinction of cell (k,i), per metre. When the waterbody's extinction is read from a
// file, EXH2O holds it for the step with the solids and algae included, as for the algae.
float extinction(const State& s, int k, int i) {
    const int jw = s.JW;
    const float om = s.EXOM(jw) * (s.LPOM(k, i) + s.RPOM(k, i));
    if (s.READ_EXTINCTION(jw)) return s.EXH2O(jw) + om;
    float solids = 0.0f;
    for (int js = 1; js <= s.NSS; ++js) solids += s.SS(k, i, js);
    float algae = 0.0f;
    for (int ja = 1; ja <= s.NAL; ++ja) algae += s.EXA(ja) * s.ALG(k, i, ja);
    return s.EXH2O(jw) + s.EXSS(jw) * solids + om + algae;
}

}  // namespace

void EPIPHYTON_GROUP(State& s, int JE) {
    const int jw = s.JW, kt = s.KT, je = JE;
    const Kinetics& kin = *s.kinetics;
    const float dlt = s.DLT;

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
        for (int k = kt; k <= s.KB(i); ++k) {
            ext[k - kt] = extinction(s, k, i);
            depth[k - kt] = k == kt ? s.DEPTHB(kt, i) : s.H(k, jw);
        }
        column_light_limits(top, ext, depth, depth, s.KB(i) - kt + 1, light_limits, work);
        for (int k = kt; k <= s.KB(i); ++k) {
            const float llim = light_limits[k - kt];
            const float pdis = (1.0f - s.FRAC_P_SOLIDS(k, i) - s.FRAC_P_FE(k, i)) * s.PO4(k, i);
            const float nh4 = s.NH4(k, i), no3 = s.NO3(k, i), po4 = s.PO4(k, i);
            s.ELLIM(k, i, je) = llim;
            s.EPLIM(k, i, je) = monod(s.EHSP(je), pdis);
            // The half-saturation adds the ammonium and then the nitrate.
            s.ENLIM(k, i, je) = s.EHSN(je) == 0.0f ? 1.0f : (nh4 + no3) / (s.EHSN(je) + nh4 + no3);
            s.ESLIM(k, i, je) = monod(s.EHSSI(je), s.DSI(k, i));
            const float limit = std::min({s.ESLIM(k, i, je), llim, s.ENLIM(k, i, je), s.EPLIM(k, i, je)});

            // Biomass per wetted area: the cell's area over its wetted perimeter (both banks and
            // the bed the cell exposes; the whole surface width in a one-layer segment). Burial
            // acts through the bottom of the surface cell, or over a layer's thickness below.
            float area, perimeter, burial;
            if (k == kt) {
                area = s.BHKTOLD(i);
                perimeter = 2.0f * s.HKTOLD(i) + s.B(s.KTI(i), i);
                if (!s.ONE_LAYER(i)) perimeter -= s.B(kt + 1, i);
                burial = kinetic_sources::through_surface(s, i, s.ES(je));
            } else {
                area = s.BH(k, i);
                perimeter = 2.0f * s.H(k, jw) + s.B(k, i) - s.B(k + 1, i);
                burial = s.ES(je) / s.H(k, jw);
            }
            float& epc = s.EPC(k, i, je);
            const float epibio = epc * area / perimeter;
            s.EPIBIO(k, i, je) = epibio;

            // Crowding: none where there is no biomass (also with a zero half-saturation).
            const float crowding = s.EHS(je) + epibio == 0.0f ? 0.0f : epibio / (s.EHS(je) + epibio);
            const float tm = kin.EPI_TMULT(k, i, je);
            const float growth = std::min({s.EG(je) * tm * limit * (1.0f - crowding),
                                           (nh4 + no3) / (dlt * s.EN(je) * epc + 1.0e-20f),
                                           po4 / (dlt * s.EP(je) * epc + 1.0e-20f)});
            const float respiration = s.ER(je) * tm * s.DO_PRESENT(k, i);
            const float mortality = s.EM(je) * (kin.EPI_TRISE(k, i, je) + 1.0f - kin.EPI_TFALL(k, i, je));
            const float excretion = std::min(s.EE(je) * (1.0f - llim) * tm, growth);
            s.EGR(k, i, je) = growth;
            s.ERR(k, i, je) = respiration;
            s.EER(k, i, je) = excretion;
            s.EMR(k, i, je) = mortality;
            s.EBR(k, i, je) = s.ES(je);

            // Biomass never goes below 0, in the surface cell as in the cells below: a negative
            // biomass would turn every epiphyton flux into its opposite.
            epc = std::max(0.0f, epc + (growth - respiration - mortality - excretion - burial) * epc * dlt);
        }
    }
}

}  // namespace y4
