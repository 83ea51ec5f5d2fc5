// GENERIC_SOURCES, SOLIDS_SETTLING, ALGAE_SOURCES and CBOD_SOURCES: see group_sources.hpp.
#include "model/quality/group_sources.hpp"

#include <cmath>

#include "model/state/state.hpp"
#include "model/quality/kinetic_source_support.hpp"

namespace y4 {

namespace {

// The settling of a group of velocity w from concentration plane c into source plane src
// (kinetic_sources::settling; the bottom cell's loss leaves the water), each cell also losing
// extra(k, i). The surface cell is always written, its loss through its bottom.
template <class Extra>
void settling_and(State& s, float w, const rt::View2<float>& c, const rt::View2<float>& src, Extra extra) {
    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        src(s.KT, i) = -(extra(s.KT, i) + kinetic_sources::through_surface(s, i, w * c(s.KT, i)));
        for (int k = s.KT + 1; k <= s.KB(i); ++k) src(k, i) = kinetic_sources::settling(s, k, i, w, c) - extra(k, i);
    }
}

}  // namespace

void GENERIC_SOURCES(State& s, int JG) {
    const float q10 = s.CGQ10(JG), zero = s.CG0DK(JG), first = s.CG1DK(JG);
    const rt::View2<float> c = s.GEN.plane(JG);
    auto decay = [&](int k, int i) { return zero + first * c(k, i); };
    auto decay_q10 = [&](int k, int i) { return zero + first * std::pow(q10, s.T2(k, i) - 20.0f) * c(k, i); };
    if (q10 == 0.0f)
        settling_and(s, s.CGS(JG), c, s.GENSRC.plane(JG), decay);
    else
        settling_and(s, s.CGS(JG), c, s.GENSRC.plane(JG), decay_q10);
}

void SOLIDS_SETTLING(State& s, int JS) {
    settling_and(s, s.SSS(JS), s.SS.plane(JS), s.SSSRC.plane(JS), [](int, int) { return 0.0f; });
}

void ALGAE_SOURCES(State& s, int JA) {
    const rt::View2<float> src = s.ALGSRC.plane(JA);
    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        for (int k = s.KT; k <= s.KB(i); ++k)
            src(k, i) = (s.AGR(k, i, JA) - s.AER(k, i, JA) - s.AMR(k, i, JA) - s.ARR(k, i, JA)) * s.ALG(k, i, JA) +
                        s.ASR(k, i, JA);
    }
}

void CBOD_SOURCES(State& s, int JBOD) {
    const rt::View2<float> src = s.BODSRC.plane(JBOD);
    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        for (int k = s.KT; k <= s.KB(i); ++k) src(k, i) = -s.CBOD_DECAY(k, i, JBOD) * s.BOD(k, i, JBOD);
    }
}

}  // namespace y4
