// Silica and iron: DSI_SOURCES, PSI_SOURCES and FE_SOURCES, the source/sink rates of dissolved
// silica, particulate biogenic silica and iron in every active cell of a branch, with their flux
// planes. Particulate silica and iron settle only out of aerobic cells.
#include "model/state/state.hpp"
#include "model/quality/flux_planes.hpp"
#include "model/quality/kinetic_source_support.hpp"
#include "model/quality/kinetic_sources.hpp"

namespace y4 {

namespace {

using namespace flux;

// Settling at velocity w of plane c of segment i, carried only by aerobic cells.
float aerobic_settling(const State& s, int k, int i, float w, const rt::View2<float>& c) {
    return kinetic_sources::settling(
        s, k, i, w, [&](int kk) { return c(kk, i); }, [&](int kk) { return s.DO_AEROBIC(kk, i); });
}

}  // namespace

void DSI_SOURCES(State& s) {
    const int jw = s.JW, kt = s.KT;
    auto& F = s.KIN_FLUX;
    kinetic_sources::zero_sum_planes(s, {DSI_ALGAL_GROWTH, DSI_EPIPHYTON_GROWTH});

    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        for (int k = kt; k <= s.KB(i); ++k) {
            for (int ja = 1; ja <= s.NAL; ++ja)
                F(k, i, DSI_ALGAL_GROWTH) += s.AGR(k, i, ja) * s.ALG(k, i, ja) * s.ALGSI(ja);
            for (int je = 1; je <= s.NEP; ++je)
                F(k, i, DSI_EPIPHYTON_GROWTH) += s.EGR(k, i, je) * s.EPC(k, i, je) * s.ESI(je);
            F(k, i, DSI_PBSI_DECAY) = s.PSIDK(jw) * s.PSI(k, i);
            F(k, i, DSI_SEDIMENT_DECAY) = F(k, i, SEDIMENT_DECAY) * s.ORGSI(jw);
            F(k, i, DSI_SOD_RELEASE) = s.DSIR(jw) * F(k, i, SOD_DECAY) * s.DO_ANOXIC(k, i);
            F(k, i, DSI_NET_SETTLING) = kinetic_sources::sorbed_settling(s, k, i, s.DSI) * s.PARTSI(jw);
            s.DSISRC(k, i) = F(k, i, DSI_PBSI_DECAY) + F(k, i, DSI_SEDIMENT_DECAY) + F(k, i, DSI_SOD_RELEASE) +
                             F(k, i, DSI_NET_SETTLING) - F(k, i, DSI_ALGAL_GROWTH) -
                             F(k, i, DSI_EPIPHYTON_GROWTH);
        }
    }
}

void PSI_SOURCES(State& s) {
    const int jw = s.JW, kt = s.KT;
    auto& F = s.KIN_FLUX;
    kinetic_sources::zero_sum_planes(s, {PBSI_ALGAL_MORTALITY});

    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        for (int k = kt; k <= s.KB(i); ++k) {
            for (int ja = 1; ja <= s.NAL; ++ja)
                F(k, i, PBSI_ALGAL_MORTALITY) += s.AMR(k, i, ja) * s.ALG(k, i, ja) * s.ALGSI(ja);
            F(k, i, PBSI_DECAY) = s.PSIDK(jw) * s.PSI(k, i);
            F(k, i, PBSI_NET_SETTLING) = aerobic_settling(s, k, i, s.PSIS(jw), s.PSI);
            s.PSISRC(k, i) = F(k, i, PBSI_ALGAL_MORTALITY) - F(k, i, PBSI_DECAY) + F(k, i, PBSI_NET_SETTLING);
        }
    }
}

void FE_SOURCES(State& s) {
    const int jw = s.JW, kt = s.KT;
    auto& F = s.KIN_FLUX;

    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        for (int k = kt; k <= s.KB(i); ++k) {
            F(k, i, FE_NET_SETTLING) = aerobic_settling(s, k, i, s.FES(jw), s.FE);
            F(k, i, FE_SEDIMENT_RELEASE) = s.FER(jw) * F(k, i, SOD_DECAY) * s.DO_ANOXIC(k, i);
            s.FESRC(k, i) = F(k, i, FE_SEDIMENT_RELEASE) + F(k, i, FE_NET_SETTLING);
        }
    }
}

}  // namespace y4
