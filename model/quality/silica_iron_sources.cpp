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

}  // namespace

// Writes DSISRC for each cell from the decay, growth and oxygen-switch results already stored in
// State. REACTION_RATES must have run for the branch first, and on its path for every rate: the
// reduced path does not write SEDIMENT_DECAY or SOD_DECAY, so this would read whatever those
// planes held before.
template <int W>
Y4_SIMD_INLINE void dsi_sources_lanes(State& s) {
    using kinetic_sources::at, kinetic_sources::put;
    const int jw = s.JW;
    auto& F = s.KIN_FLUX;
    kinetic_sources::zero_sum_planes(s, {DSI_ALGAL_GROWTH, DSI_EPIPHYTON_GROWTH});
    const float psidk = s.PSIDK(jw), orgsi = s.ORGSI(jw), dsir = s.DSIR(jw), partsi = s.PARTSI(jw);

    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        auto f = [&](int k, int plane) { return &F(k, i, plane); };
        kinetic_sources::surface_then_down<W>(s, i, [&](int k, auto zero) Y4_SIMD_LAMBDA {
            using T = decltype(zero);
            // The sums have the lane type of the call, float or vector, and stay at their starting
            // value when NAL or NEP is 0.
            T ag = zero, eg = zero;
            for (int ja = 1; ja <= s.NAL; ++ja) ag += at<T>(&s.AGR(k, i, ja)) * at<T>(&s.ALG(k, i, ja)) * s.ALGSI(ja);
            for (int je = 1; je <= s.NEP; ++je) eg += at<T>(&s.EGR(k, i, je)) * at<T>(&s.EPC(k, i, je)) * s.ESI(je);
            // PSI_SOURCES subtracts this same product, so silica passes from particulate to
            // dissolved without loss as long as both expressions match and PSI is not changed
            // between the two calls.
            const T decay = psidk * at<T>(&s.PSI(k, i));
            const T sediment = at<T>(f(k, SEDIMENT_DECAY)) * orgsi;
            // The switch is 0 or 1, so multiplying by it selects cells without a branch per lane.
            // Both switches are 1 when oxygen equals O2LIM exactly.
            const T sod = dsir * at<T>(f(k, SOD_DECAY)) * at<T>(&s.DO_ANOXIC(k, i));
            const T settling = kinetic_sources::sorbed_settling<T>(s, k, i, s.DSI) * partsi;
            put(f(k, DSI_ALGAL_GROWTH), ag);
            put(f(k, DSI_EPIPHYTON_GROWTH), eg);
            put(f(k, DSI_PBSI_DECAY), decay);
            put(f(k, DSI_SEDIMENT_DECAY), sediment);
            put(f(k, DSI_SOD_RELEASE), sod);
            put(f(k, DSI_NET_SETTLING), settling);
            // The growth planes hold positive amounts and get their minus sign only here. With
            // decay 0.2, sediment 0.1, sod 0, settling -0.05, ag 0.1 and eg 0, the source is 0.15.
            put(&s.DSISRC(k, i), decay + sediment + sod + settling - ag - eg);
        });
    }
}

template <int W>
Y4_SIMD_INLINE void psi_sources_lanes(State& s) {
    using kinetic_sources::at, kinetic_sources::put;
    const int jw = s.JW;
    auto& F = s.KIN_FLUX;
    kinetic_sources::zero_sum_planes(s, {PBSI_ALGAL_MORTALITY});
    const float psidk = s.PSIDK(jw), psis = s.PSIS(jw);

    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        kinetic_sources::surface_then_down<W>(s, i, [&](int k, auto zero) Y4_SIMD_LAMBDA {
            using T = decltype(zero);
            T mortality = zero;
            // ALGSI also scales the growth uptake in dsi_sources_lanes, so algae return silica in
            // the proportion they took it up, but as particulate.
            for (int ja = 1; ja <= s.NAL; ++ja)
                mortality += at<T>(&s.AMR(k, i, ja)) * at<T>(&s.ALG(k, i, ja)) * s.ALGSI(ja);
            const T decay = psidk * at<T>(&s.PSI(k, i));
            // Carried only by aerobic cells.
            const T settling = kinetic_sources::settling<T>(s, k, i, psis, s.PSI, s.DO_AEROBIC);
            put(&F(k, i, PBSI_ALGAL_MORTALITY), mortality);
            put(&F(k, i, PBSI_DECAY), decay);
            put(&F(k, i, PBSI_NET_SETTLING), settling);
            put(&s.PSISRC(k, i), mortality - decay + settling);
        });
    }
}

// Iron has no decay term here: a cell's source is its net settling plus what the bed releases.
template <int W>
Y4_SIMD_INLINE void fe_sources_lanes(State& s) {
    using kinetic_sources::at, kinetic_sources::put;
    const int jw = s.JW;
    auto& F = s.KIN_FLUX;
    const float fes = s.FES(jw), fer = s.FER(jw);

    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        kinetic_sources::surface_then_down<W>(s, i, [&](int k, auto zero) Y4_SIMD_LAMBDA {
            using T = decltype(zero);
            // Carried only by aerobic cells.
            const T settling = kinetic_sources::settling<T>(s, k, i, fes, s.FE, s.DO_AEROBIC);
            // Release follows the sediment oxygen demand: with fer 0.5 and a demand of 2 it is 1
            // in an anoxic cell and 0 in one above O2LIM.
            const T release = fer * at<T>(&F(k, i, SOD_DECAY)) * at<T>(&s.DO_ANOXIC(k, i));
            put(&F(k, i, FE_NET_SETTLING), settling);
            put(&F(k, i, FE_SEDIMENT_RELEASE), release);
            put(&s.FESRC(k, i), release + settling);
        });
    }
}

// Eight layers at a time on the AVX path (kinetic_sources::at_widest), else four.
void DSI_SOURCES(State& s) {
    kinetic_sources::at_widest([&](auto width) Y4_SIMD_LAMBDA { dsi_sources_lanes<decltype(width)::value>(s); });
}
void PSI_SOURCES(State& s) {
    kinetic_sources::at_widest([&](auto width) Y4_SIMD_LAMBDA { psi_sources_lanes<decltype(width)::value>(s); });
}
void FE_SOURCES(State& s) {
    kinetic_sources::at_widest([&](auto width) Y4_SIMD_LAMBDA { fe_sources_lanes<decltype(width)::value>(s); });
}

}  // namespace y4
