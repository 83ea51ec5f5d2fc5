// GENERIC_SOURCES, SOLIDS_SETTLING, ALGAE_SOURCES and CBOD_SOURCES: see group_sources.hpp.
#include "model/quality/group_sources.hpp"

#include <cmath>

#include "model/state/state.hpp"
#include "model/quality/kinetic_source_support.hpp"

namespace y4 {

namespace {

// The settling of a group of velocity w from concentration plane c into source plane src in
// segment i (kinetic_sources::settling; the bottom cell's loss leaves the water), each cell also
// losing extra(k, i). The surface cell is always written, its loss through its bottom.
template <class Extra>
void settling_and(State& s, int i, float w, const rt::View2<float>& c, const rt::View2<float>& src, Extra extra) {
    src(s.KT, i) = -(extra(s.KT, i) + kinetic_sources::through_surface(s, i, w * c(s.KT, i)));
    for (int k = s.KT + 1; k <= s.KB(i); ++k) src(k, i) = kinetic_sources::settling(s, k, i, w, c) - extra(k, i);
}

}  // namespace

void generic_column(State& s, int JG, int i) {
    const float q10 = s.CGQ10(JG), zero = s.CG0DK(JG), first = s.CG1DK(JG);
    const rt::View2<float> c = s.GEN.plane(JG);
    auto decay = [&](int k, int ii) { return zero + first * c(k, ii); };
    auto decay_q10 = [&](int k, int ii) { return zero + first * std::pow(q10, s.T2(k, ii) - 20.0f) * c(k, ii); };
    if (q10 == 0.0f)
        settling_and(s, i, s.CGS(JG), c, s.GENSRC.plane(JG), decay);
    else
        settling_and(s, i, s.CGS(JG), c, s.GENSRC.plane(JG), decay_q10);
}

void solids_column(State& s, int JS, int i) {
    settling_and(s, i, s.SSS(JS), s.SS.plane(JS), s.SSSRC.plane(JS), [](int, int) { return 0.0f; });
}

void algae_column(State& s, int JA, int i) {
    const rt::View2<float> src = s.ALGSRC.plane(JA);
    for (int k = s.KT; k <= s.KB(i); ++k)
        src(k, i) =
            (s.AGR(k, i, JA) - s.AER(k, i, JA) - s.AMR(k, i, JA) - s.ARR(k, i, JA)) * s.ALG(k, i, JA) + s.ASR(k, i, JA);
}

void cbod_column(State& s, int JBOD, int i) {
    const rt::View2<float> src = s.BODSRC.plane(JBOD);
    for (int k = s.KT; k <= s.KB(i); ++k) src(k, i) = -s.CBOD_DECAY(k, i, JBOD) * s.BOD(k, i, JBOD);
}

void GENERIC_SOURCES(State& s, int JG) {
    kinetic_sources::each_column(s, [&](int i) { generic_column(s, JG, i); });
}
void SOLIDS_SETTLING(State& s, int JS) {
    kinetic_sources::each_column(s, [&](int i) { solids_column(s, JS, i); });
}
void ALGAE_SOURCES(State& s, int JA) {
    kinetic_sources::each_column(s, [&](int i) { algae_column(s, JA, i); });
}
void CBOD_SOURCES(State& s, int JBOD) {
    kinetic_sources::each_column(s, [&](int i) { cbod_column(s, JBOD, i); });
}

}  // namespace y4
