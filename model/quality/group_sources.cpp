// GENERIC_SOURCES, SOLIDS_SETTLING, ALGAE_SOURCES and CBOD_SOURCES: see group_sources.hpp.
#include "model/quality/group_sources.hpp"

#include <cmath>

#include "model/state/state.hpp"
#include "model/quality/kinetic_source_support.hpp"

namespace y4 {

namespace {

using kinetic_sources::at, kinetic_sources::put;

// The settling of a group of velocity w from concentration plane c into source plane src
// (kinetic_sources::settling; the bottom cell's loss leaves the water), each cell also losing
// extra(k, i, zero) for one layer or four. The surface cell is always written, its loss through
// its bottom.
template <class Extra>
void settling_and(State& s, float w, const rt::View2<float>& c, const rt::View2<float>& src, Extra extra) {
    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        src(s.KT, i) = -(extra(s.KT, i, 0.0f) + kinetic_sources::through_surface(s, i, w * c(s.KT, i)));
        kinetic_sources::down_column(s.KT + 1, s.KB(i), [&](int k, auto zero) {
            using T = decltype(zero);
            put(&src(k, i), kinetic_sources::settling<T>(s, k, i, w, c) - extra(k, i, zero));
        });
    }
}

// The temperature multiplier q10^(T2-20) of layer k, or of the four from k, each the library's.
float q10_multiplier(const State& s, float q10, int k, int i, float) { return std::pow(q10, s.T2(k, i) - 20.0f); }
v4f q10_multiplier(const State& s, float q10, int k, int i, v4f) {
    return simd::lanes<4, float>([&](int l) { return std::pow(q10, s.T2(k + l, i) - 20.0f); });
}

}  // namespace

void GENERIC_SOURCES(State& s, int JG) {
    const float q10 = s.CGQ10(JG), zero = s.CG0DK(JG), first = s.CG1DK(JG);
    const rt::View2<float> c = s.GEN.plane(JG);
    auto decay = [&](int k, int i, auto lanes) {
        using T = decltype(lanes);
        return zero + first * at<T>(&c(k, i));
    };
    auto decay_q10 = [&](int k, int i, auto lanes) {
        using T = decltype(lanes);
        return zero + first * q10_multiplier(s, q10, k, i, lanes) * at<T>(&c(k, i));
    };
    if (q10 == 0.0f)
        settling_and(s, s.CGS(JG), c, s.GENSRC.plane(JG), decay);
    else
        settling_and(s, s.CGS(JG), c, s.GENSRC.plane(JG), decay_q10);
}

void SOLIDS_SETTLING(State& s, int JS) {
    settling_and(s, s.SSS(JS), s.SS.plane(JS), s.SSSRC.plane(JS), [](int, int, auto lanes) { return lanes; });
}

void ALGAE_SOURCES(State& s, int JA) {
    const rt::View2<float> src = s.ALGSRC.plane(JA);
    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        kinetic_sources::down_column(s.KT, s.KB(i), [&](int k, auto zero) {
            using T = decltype(zero);
            put(&src(k, i), (at<T>(&s.AGR(k, i, JA)) - at<T>(&s.AER(k, i, JA)) - at<T>(&s.AMR(k, i, JA)) -
                             at<T>(&s.ARR(k, i, JA))) *
                                    at<T>(&s.ALG(k, i, JA)) +
                                at<T>(&s.ASR(k, i, JA)));
        });
    }
}

void CBOD_SOURCES(State& s, int JBOD) {
    const rt::View2<float> src = s.BODSRC.plane(JBOD);
    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        kinetic_sources::down_column(s.KT, s.KB(i), [&](int k, auto zero) {
            using T = decltype(zero);
            put(&src(k, i), -at<T>(&s.CBOD_DECAY(k, i, JBOD)) * at<T>(&s.BOD(k, i, JBOD)));
        });
    }
}

}  // namespace y4
