// SEDIMENT_COMPARTMENT: advances the organic sediment SED of every active cell of a branch by one
// step. Algae and particulate organic matter settling onto the bed a cell exposes, and epiphyton
// mortality, add to it; its decay (plane 69 of REACTION_RATES) and its slide down the sloping
// bed to the cell below take from it.
#include "model/simd/lanes.hpp"
#include "model/state/state.hpp"
#include "model/quality/flux_planes.hpp"
#include "model/quality/kinetic_source_support.hpp"
#include "model/quality/kinetic_sources.hpp"

namespace y4 {

namespace {
using namespace flux;
using kinetic_sources::at, kinetic_sources::put;
}  // namespace

template <int W>
Y4_SIMD_INLINE void sediment_compartment(State& s) {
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

        // The rates into the sediment of cell k (or of the four or eight from k), given the bed
        // exposed per unit of its volume f, with the epiphyton's production of LPOM; returns the
        // sum of the gains, before the slide and the decay.
        auto gains = [&](int k, auto f) Y4_SIMD_LAMBDA {
            using T = decltype(f);
            T algal = T{}, epiphyton = T{};
            for (int ja = 1; ja <= s.NAL; ++ja) algal += s.AS(ja) * at<T>(&s.ALG(k, i, ja)) * f;
            for (int je = 1; je <= s.NEP; ++je)
                epiphyton += at<T>(&s.EMR(k, i, je)) * at<T>(&s.EPC(k, i, je)) * s.EPOM(je);
            const T lpom = (at<T>(&s.LPOM(k, i)) + at<T>(&s.RPOM(k, i))) * poms * f;
            put(&F(k, i, SEDIMENT_ALGAL_SETTLING), algal);
            put(&F(k, i, LPOM_EPIPHYTON_PRODUCTION), epiphyton);
            put(&F(k, i, SEDIMENT_LPOM_SETTLING), lpom);
            return epiphyton + algal + lpom;
        };
        // The sediment of cell k (or of the four or eight from k) after the step, from its gains
        // and its net slide.
        auto advance = [&](int k, auto gained, auto net) Y4_SIMD_LAMBDA {
            using T = decltype(net);
            put(&F(k, i, SEDIMENT_NET_SETTLING), net);
            const T sed = at<T>(&s.SED(k, i));
            put(&s.SED(k, i), simd::max_of(sed + (gained + net - at<T>(&F(k, i, SEDIMENT_DECAY))) * s.DLT, T{}));
        };

        float slide_in = 0.0f;  // X of the cell above, before its update, per unit of this cell
        auto one_cell = [&](int k) {
            const float f = exposed(k), x = slide_out(k);
            advance(k, gains(k, f), slide_in - x);
            if (k < kb) slide_in = x * (area(k) / area(k + 1));
        };
        int k = kt;
        if (k <= kb) one_cell(k++);
        // The layers between the surface and the bottom eight (on the AVX path) or four at a
        // time: each lane's slide in is the slide out of the lane above, the first lane's that of
        // the cell before them.
        auto lanes = [&](auto zero) Y4_SIMD_LAMBDA {
            using T = decltype(zero);
            constexpr int L = kinetic_sources::layers_of<T>;
            const T bh = at<T>(&s.BH(k, i)), b = at<T>(&s.B(k, i)), b_below = at<T>(&s.B(k + 1, i));
            const T f = (b - b_below) / bh;
            const T x = poms * at<T>(&s.SED(k, i)) * b_below / bh;
            const T passed = x * (bh / at<T>(&s.BH(k + 1, i)));
            T in;
            if constexpr (L == 8) in = __builtin_shufflevector(passed, passed, 0, 0, 1, 2, 3, 4, 5, 6);
            else in = __builtin_shufflevector(passed, passed, 0, 0, 1, 2);
            in[0] = slide_in;
            advance(k, gains(k, f), in - x);
            slide_in = passed[L - 1];
        };
        if (!s.ONE_LAYER(i)) {
            if constexpr (W >= 8)
                for (; k + 7 <= kb - 1; k += 8) lanes(v8f{});
            for (; k + 3 <= kb - 1; k += 4) lanes(v4f{});
        }
        for (; k <= kb; ++k) one_cell(k);
    }
}

// Eight layers at a time on the AVX path (kinetic_sources::at_widest), else four.
void SEDIMENT_COMPARTMENT(State& s) {
    kinetic_sources::at_widest([&](auto width) Y4_SIMD_LAMBDA { sediment_compartment<decltype(width)::value>(s); });
}

}  // namespace y4
