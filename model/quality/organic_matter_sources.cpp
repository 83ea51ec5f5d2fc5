// Organic matter: LDOM_SOURCES, RDOM_SOURCES, LPOM_SOURCES and RPOM_SOURCES, the source/sink rates
// of labile and refractory dissolved and particulate organic matter in every active cell of a
// branch. Labile matter decays and turns refractory, algal and epiphyton losses feed the labile
// pools, and particulate matter settles (out of the bottom cell to the bed).
#include "model/state/state.hpp"
#include "model/quality/flux_planes.hpp"
#include "model/quality/kinetic_source_support.hpp"
#include "model/quality/kinetic_sources.hpp"

namespace y4 {

namespace {
using namespace flux;
}  // namespace

void LDOM_SOURCES(State& s) {
    const int kt = s.KT;
    auto& F = s.KIN_FLUX;
    kinetic_sources::zero_sum_planes(s, {LDOM_ALGAL_MORTALITY, LDOM_EPIPHYTON_MORTALITY});

    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        for (int k = kt; k <= s.KB(i); ++k) {
            for (int ja = 1; ja <= s.NAL; ++ja)
                F(k, i, LDOM_ALGAL_MORTALITY) +=
                    ((1.0f - s.APOM(ja)) * s.AMR(k, i, ja) + s.AER(k, i, ja)) * s.ALG(k, i, ja);
            for (int je = 1; je <= s.NEP; ++je)
                F(k, i, LDOM_EPIPHYTON_MORTALITY) +=
                    ((1.0f - s.EPOM(je)) * s.EMR(k, i, je) + s.EER(k, i, je)) * s.EPC(k, i, je);
            s.LDOMSRC(k, i) = F(k, i, LDOM_ALGAL_MORTALITY) + F(k, i, LDOM_EPIPHYTON_MORTALITY) -
                              F(k, i, LDOM_DECAY) - F(k, i, LDOM_DECAY_TO_RDOM);
        }
    }
}

void RDOM_SOURCES(State& s) {
    const int kt = s.KT;
    auto& F = s.KIN_FLUX;
    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        for (int k = kt; k <= s.KB(i); ++k) s.RDOMSRC(k, i) = F(k, i, LDOM_DECAY_TO_RDOM) - F(k, i, RDOM_DECAY);
    }
}

void LPOM_SOURCES(State& s) {
    const int jw = s.JW, kt = s.KT;
    auto& F = s.KIN_FLUX;
    kinetic_sources::zero_sum_planes(s, {LPOM_ALGAL_PRODUCTION});

    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        for (int k = kt; k <= s.KB(i); ++k) {
            for (int ja = 1; ja <= s.NAL; ++ja)
                F(k, i, LPOM_ALGAL_PRODUCTION) += s.AMR(k, i, ja) * s.ALG(k, i, ja) * s.APOM(ja);
            F(k, i, LPOM_NET_SETTLING) = kinetic_sources::settling(s, k, i, s.POMS(jw), s.LPOM);
            s.LPOMSRC(k, i) = F(k, i, LPOM_ALGAL_PRODUCTION) - F(k, i, LPOM_DECAY) + F(k, i, LPOM_NET_SETTLING) -
                              F(k, i, LPOM_DECAY_TO_RPOM);
        }
    }
}

void RPOM_SOURCES(State& s) {
    const int jw = s.JW, kt = s.KT;
    auto& F = s.KIN_FLUX;
    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        for (int k = kt; k <= s.KB(i); ++k) {
            F(k, i, RPOM_NET_SETTLING) = kinetic_sources::settling(s, k, i, s.POMS(jw), s.RPOM);
            s.RPOMSRC(k, i) = F(k, i, LPOM_DECAY_TO_RPOM) + F(k, i, RPOM_NET_SETTLING) - F(k, i, RPOM_DECAY);
        }
    }
}

}  // namespace y4
