// GENERIC_SOURCES, SOLIDS_SETTLING, ALGAE_SOURCES and CBOD_SOURCES: see group_sources.hpp.
#include "model/quality/group_sources.hpp"

#include <cmath>
#include <type_traits>

#include "model/state/state.hpp"
#include "model/quality/kinetic_source_support.hpp"

namespace y4 {

namespace {

using kinetic_sources::at, kinetic_sources::put;

// The settling of a group of velocity w from concentration plane c into source plane src
// (kinetic_sources::settling; the bottom cell's loss leaves the water), each cell also losing
// extra(k, i, zero) for one layer, four or eight. The surface cell is always written, its loss
// through its bottom.
template <int W, class Extra>
Y4_SIMD_INLINE void settling_and(State& s, float w, const rt::View2<float>& c, const rt::View2<float>& src,
                                 Extra extra) {
    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        src(s.KT, i) = -(extra(s.KT, i, 0.0f) + kinetic_sources::through_surface(s, i, w * c(s.KT, i)));
        kinetic_sources::down_column<W>(s.KT + 1, s.KB(i), [&](int k, auto zero) Y4_SIMD_LAMBDA {
            using T = decltype(zero);
            put(&src(k, i), kinetic_sources::settling<T>(s, k, i, w, c) - extra(k, i, zero));
        });
    }
}

// The temperature multiplier q10^(T2-20) of layer k, or of the four or eight from k, each the
// library's.
template <class T>
Y4_SIMD_INLINE T q10_multiplier(const State& s, float q10, int k, int i, T) {
    if constexpr (std::is_same_v<T, float>)
        return std::pow(q10, s.T2(k, i) - 20.0f);
    else
        return simd::lanes<kinetic_sources::layers_of<T>, float>(
            [&](int l) { return std::pow(q10, s.T2(k + l, i) - 20.0f); });
}

}  // namespace

template <int W>
Y4_SIMD_INLINE void generic_sources_lanes(State& s, int JG) {
    const float q10 = s.CGQ10(JG), zero = s.CG0DK(JG), first = s.CG1DK(JG);
    const rt::View2<float> c = s.GEN.plane(JG);
    auto decay = [&](int k, int i, auto lanes) Y4_SIMD_LAMBDA {
        using T = decltype(lanes);
        return zero + first * at<T>(&c(k, i));
    };
    auto decay_q10 = [&](int k, int i, auto lanes) Y4_SIMD_LAMBDA {
        using T = decltype(lanes);
        return zero + first * q10_multiplier(s, q10, k, i, lanes) * at<T>(&c(k, i));
    };
    if (q10 == 0.0f)
        settling_and<W>(s, s.CGS(JG), c, s.GENSRC.plane(JG), decay);
    else
        settling_and<W>(s, s.CGS(JG), c, s.GENSRC.plane(JG), decay_q10);
}

template <int W>
Y4_SIMD_INLINE void solids_settling_lanes(State& s, int JS) {
    settling_and<W>(s, s.SSS(JS), s.SS.plane(JS), s.SSSRC.plane(JS),
                    [](int, int, auto lanes) Y4_SIMD_LAMBDA { return lanes; });
}

template <int W>
Y4_SIMD_INLINE void algae_sources_lanes(State& s, int JA) {
    const rt::View2<float> src = s.ALGSRC.plane(JA);
    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        kinetic_sources::down_column<W>(s.KT, s.KB(i), [&](int k, auto zero) Y4_SIMD_LAMBDA {
            using T = decltype(zero);
            put(&src(k, i), (at<T>(&s.AGR(k, i, JA)) - at<T>(&s.AER(k, i, JA)) - at<T>(&s.AMR(k, i, JA)) -
                             at<T>(&s.ARR(k, i, JA))) *
                                    at<T>(&s.ALG(k, i, JA)) +
                                at<T>(&s.ASR(k, i, JA)));
        });
    }
}

template <int W>
Y4_SIMD_INLINE void cbod_sources_lanes(State& s, int JBOD) {
    const rt::View2<float> src = s.BODSRC.plane(JBOD);
    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        kinetic_sources::down_column<W>(s.KT, s.KB(i), [&](int k, auto zero) Y4_SIMD_LAMBDA {
            using T = decltype(zero);
            put(&src(k, i), -at<T>(&s.CBOD_DECAY(k, i, JBOD)) * at<T>(&s.BOD(k, i, JBOD)));
        });
    }
}

// Eight layers at a time on the AVX path (kinetic_sources::at_widest), else four.
void GENERIC_SOURCES(State& s, int JG) {
    kinetic_sources::at_widest([&](auto width) Y4_SIMD_LAMBDA { generic_sources_lanes<decltype(width)::value>(s, JG); });
}
void SOLIDS_SETTLING(State& s, int JS) {
    kinetic_sources::at_widest([&](auto width) Y4_SIMD_LAMBDA { solids_settling_lanes<decltype(width)::value>(s, JS); });
}
void ALGAE_SOURCES(State& s, int JA) {
    kinetic_sources::at_widest([&](auto width) Y4_SIMD_LAMBDA { algae_sources_lanes<decltype(width)::value>(s, JA); });
}
void CBOD_SOURCES(State& s, int JBOD) {
    kinetic_sources::at_widest([&](auto width) Y4_SIMD_LAMBDA { cbod_sources_lanes<decltype(width)::value>(s, JBOD); });
}

}  // namespace y4
