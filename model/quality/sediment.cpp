// SEDIMENT_COMPARTMENT: advances the organic sediment SED of every active cell of a branch by one
// step. Algae and particulate organic matter settling onto the bed a cell exposes, and epiphyton
// mortality, add to it; its decay (plane 69 of REACTION_RATES) and its slide down the sloping
// bed to the cell below take from it.
#include <algorithm>

#include "model/state/state.hpp"
#include "model/quality/flux_planes.hpp"
#include "model/quality/kinetic_source_support.hpp"
#include "model/quality/kinetic_sources.hpp"

namespace y4 {

namespace {
using namespace flux;
}  // namespace

void SEDIMENT_COMPARTMENT(State& s) {
    const int jw = s.JW, kt = s.KT;
    const float poms = s.POMS(jw);
    auto& F = s.KIN_FLUX;
    kinetic_sources::zero_sum_planes(s, {SEDIMENT_ALGAL_SETTLING});

    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I, kb = s.KB(i);
        // The bed exposed per unit of cell volume (F) and the rate at which sediment slides out
        // of the cell to the one below (X), from the sediment before this step's update.
        auto exposed = [&](int k) {
            if (s.ONE_LAYER(i)) return kinetic_sources::surface_factor(s, i);
            if (k == kt) return kinetic_sources::surface_factor(s, i) * (1.0f - s.B(kt + 1, i) / s.B(s.KTI(i), i));
            if (k < kb) return (s.B(k, i) - s.B(k + 1, i)) / s.BH(k, i);
            return 1.0f / s.H(kb, jw);
        };
        auto slide_out = [&](int k) {
            if (s.ONE_LAYER(i) || k == kb) return 0.0f;
            if (k == kt) return poms * s.SED(kt, i) * s.B(kt + 1, i) / s.BHKTOLD(i);
            return poms * s.SED(k, i) * s.B(k + 1, i) / s.BH(k, i);
        };

        // The cross-section each rate is per unit of: what slides out of one cell arrives whole
        // in the cell below, per unit of that cell's volume.
        auto area = [&](int k) { return k == kt ? s.BHKTOLD(i) : s.BH(k, i); };

        float slide_in = 0.0f;  // X of the cell above, before its update, per unit of this cell
        for (int k = kt; k <= kb; ++k) {
            const float f = exposed(k), x = slide_out(k);
            float algal = 0.0f;
            for (int ja = 1; ja <= s.NAL; ++ja) algal += s.AS(ja) * s.ALG(k, i, ja) * f;
            F(k, i, SEDIMENT_ALGAL_SETTLING) = algal;
            float epiphyton = 0.0f;
            for (int je = 1; je <= s.NEP; ++je) epiphyton += s.EMR(k, i, je) * s.EPC(k, i, je) * s.EPOM(je);
            F(k, i, LPOM_EPIPHYTON_PRODUCTION) = epiphyton;
            F(k, i, SEDIMENT_LPOM_SETTLING) = (s.LPOM(k, i) + s.RPOM(k, i)) * poms * f;
            F(k, i, SEDIMENT_NET_SETTLING) = slide_in - x;
            s.SED(k, i) = std::max(0.0f, s.SED(k, i) + (F(k, i, LPOM_EPIPHYTON_PRODUCTION) +
                                                        F(k, i, SEDIMENT_ALGAL_SETTLING) +
                                                        F(k, i, SEDIMENT_LPOM_SETTLING) +
                                                        F(k, i, SEDIMENT_NET_SETTLING) - F(k, i, SEDIMENT_DECAY)) *
                                                           s.DLT);
            if (k < kb) slide_in = x * (area(k) / area(k + 1));
        }
    }
}

}  // namespace y4
