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

// Needs KT, IU and ID set and the rates and decay planes of this branch already filled, since it
// only combines them. W is the widest number of layers taken at once.
template <int W>
Y4_SIMD_INLINE void ldom_sources_lanes(State& s) {
    using kinetic_sources::at, kinetic_sources::put;
    auto& F = s.KIN_FLUX;
    // Both planes are sums over groups, which must hold +0 in the layers outside the cells written
    // below.
    kinetic_sources::zero_sum_planes(s, {LDOM_ALGAL_MORTALITY, LDOM_EPIPHYTON_MORTALITY});

    // The loop runs on the shared index I, so it is left at ID+1 for whatever runs next.
    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        // The type of zero picks the width: a float for one layer, a vector for several from k
        // downward, with the same arithmetic in each lane.
        kinetic_sources::down_column<W>(s.KT, s.KB(i), [&](int k, auto zero) Y4_SIMD_LAMBDA {
            using T = decltype(zero);
            T algal = zero, epiphyton = zero;
            // Algal mortality is split by APOM, and excretion goes wholly to the dissolved pool.
            // With AMR 0.1, AER 0.05, APOM 0.8 and ALG 2, this adds (0.2·0.1 + 0.05)·2 = 0.14
            // here, and LPOM_SOURCES adds the other 0.1·2·0.8 = 0.16.
            for (int ja = 1; ja <= s.NAL; ++ja)
                algal += ((1.0f - s.APOM(ja)) * at<T>(&s.AMR(k, i, ja)) + at<T>(&s.AER(k, i, ja))) *
                         at<T>(&s.ALG(k, i, ja));
            for (int je = 1; je <= s.NEP; ++je)
                epiphyton += ((1.0f - s.EPOM(je)) * at<T>(&s.EMR(k, i, je)) + at<T>(&s.EER(k, i, je))) *
                             at<T>(&s.EPC(k, i, je));
            put(&F(k, i, LDOM_ALGAL_MORTALITY), algal);
            put(&F(k, i, LDOM_EPIPHYTON_MORTALITY), epiphyton);
            // LDOM_DECAY_TO_RDOM leaves here and enters RDOMSRC from the same plane, so the
            // transfer neither creates nor loses matter.
            put(&s.LDOMSRC(k, i),
                algal + epiphyton - at<T>(&F(k, i, LDOM_DECAY)) - at<T>(&F(k, i, LDOM_DECAY_TO_RDOM)));
        });
    }
}

// No group sum is formed here, so there is no plane to zero; both terms are read from planes
// filled earlier.
template <int W>
Y4_SIMD_INLINE void rdom_sources_lanes(State& s) {
    using kinetic_sources::at, kinetic_sources::put;
    auto& F = s.KIN_FLUX;
    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        kinetic_sources::down_column<W>(s.KT, s.KB(i), [&](int k, auto zero) Y4_SIMD_LAMBDA {
            using T = decltype(zero);
            put(&s.RDOMSRC(k, i), at<T>(&F(k, i, LDOM_DECAY_TO_RDOM)) - at<T>(&F(k, i, RDOM_DECAY)));
        });
    }
}

template <int W>
Y4_SIMD_INLINE void lpom_sources_lanes(State& s) {
    using kinetic_sources::at, kinetic_sources::put;
    // One settling velocity per waterbody, used for labile and refractory particles alike.
    const float poms = s.POMS(s.JW);
    auto& F = s.KIN_FLUX;
    kinetic_sources::zero_sum_planes(s, {LPOM_ALGAL_PRODUCTION});

    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        // The entries with a settling term walk the column with surface_then_down, the dissolved
        // ones with down_column.
        kinetic_sources::surface_then_down<W>(s, i, [&](int k, auto zero) Y4_SIMD_LAMBDA {
            using T = decltype(zero);
            T production = zero;
            for (int ja = 1; ja <= s.NAL; ++ja)
                production += at<T>(&s.AMR(k, i, ja)) * at<T>(&s.ALG(k, i, ja)) * s.APOM(ja);
            const T settling = kinetic_sources::settling<T>(s, k, i, poms, s.LPOM);
            put(&F(k, i, LPOM_ALGAL_PRODUCTION), production);
            put(&F(k, i, LPOM_NET_SETTLING), settling);
            // Settling is a signed net rate and is added: a cell that loses more than it receives
            // has a negative value.
            put(&s.LPOMSRC(k, i), production - at<T>(&F(k, i, LPOM_DECAY)) + settling -
                                      at<T>(&F(k, i, LPOM_DECAY_TO_RPOM)));
        });
    }
}

// Gains exactly what LPOM_SOURCES subtracts as LPOM_DECAY_TO_RPOM.
template <int W>
Y4_SIMD_INLINE void rpom_sources_lanes(State& s) {
    using kinetic_sources::at, kinetic_sources::put;
    const float poms = s.POMS(s.JW);
    auto& F = s.KIN_FLUX;
    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        kinetic_sources::surface_then_down<W>(s, i, [&](int k, auto zero) Y4_SIMD_LAMBDA {
            using T = decltype(zero);
            const T settling = kinetic_sources::settling<T>(s, k, i, poms, s.RPOM);
            put(&F(k, i, RPOM_NET_SETTLING), settling);
            put(&s.RPOMSRC(k, i), at<T>(&F(k, i, LPOM_DECAY_TO_RPOM)) + settling - at<T>(&F(k, i, RPOM_DECAY)));
        });
    }
}

// Eight layers at a time on the AVX path (kinetic_sources::at_widest), else four.
void LDOM_SOURCES(State& s) {
    // The width arrives as a type carrying its value, so it can serve as a template argument.
    kinetic_sources::at_widest([&](auto width) Y4_SIMD_LAMBDA { ldom_sources_lanes<decltype(width)::value>(s); });
}
void RDOM_SOURCES(State& s) {
    kinetic_sources::at_widest([&](auto width) Y4_SIMD_LAMBDA { rdom_sources_lanes<decltype(width)::value>(s); });
}
void LPOM_SOURCES(State& s) {
    kinetic_sources::at_widest([&](auto width) Y4_SIMD_LAMBDA { lpom_sources_lanes<decltype(width)::value>(s); });
}
void RPOM_SOURCES(State& s) {
    kinetic_sources::at_widest([&](auto width) Y4_SIMD_LAMBDA { rpom_sources_lanes<decltype(width)::value>(s); });
}

}  // namespace y4
