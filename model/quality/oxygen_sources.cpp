// Dissolved oxygen: DO_SOURCES, the oxygen source/sink rate of every active cell of a branch with
// its twelve flux planes and the exchange with the atmosphere at ice-free surfaces; and
// GAS_TRANSFER, the surface gas-transfer velocity of one segment by its waterbody's reaeration
// type (river, estuary or lake) and equation number, which TIC_SOURCES uses as well.
#include <cmath>
#include <type_traits>

#include "model/state/state.hpp"
#include "model/quality/flux_planes.hpp"
#include "model/quality/kinetic_source_support.hpp"
#include "model/quality/kinetic_sources.hpp"
#include "model/chemistry/oxygen.hpp"

namespace y4 {

namespace {

using namespace flux;

constexpr float FEET_PER_METRE = 3.2808f;
// The smallest transfer velocity, m/day: calmer or slower water still exchanges this much.
constexpr float MINIMUM_TRANSFER = 0.6f;

// The reaeration coefficient (per day) of the depth-and-velocity selection shared by the river
// and the estuary equation 0, with U in feet per second and H in feet.
float selected_k2(float U, float H) {
    if (H <= 2.0f) return 21.64f * std::pow(U, 0.67f) / std::pow(H, 1.85f);
    if (U <= 1.8f) return 12.96f * std::pow(U, 0.5f) / std::pow(H, 1.5f);
    if (23.375f - 11.875f * U < H) return 11.57f * std::pow(U, 0.969f) / std::pow(H, 1.673f);
    return 12.96f * std::pow(U, 0.5f) / std::pow(H, 1.5f);
}

// Wind-driven transfer velocity (m/day) shared by the lake equation 3 and the estuary equation 1.
float wind_transfer(float W) { return 0.728f * std::pow(W, 0.5f) - 0.317f * W + 0.0372f * (W * W); }

// River equations 0..10: the coefficient K2 per day; U, H in feet per second and feet, Um, Hm
// the same in metres. An equation number out of range gives 0 (the floor then applies).
float river_k2(const State& s, int eqn, float U, float H, float Um, float Hm) {
    const int i = s.I, jw = s.JW;
    const float slope = s.SLOPE(s.JB);
    const float q = std::fabs(s.QC(i));
    switch (eqn) {
        case 0: return selected_k2(U, H);
        case 1: return 12.96f * std::pow(U, 0.5f) / std::pow(H, 1.5f);
        case 2: return 11.57f * std::pow(U, 0.969f) / std::pow(H, 1.673f);
        case 3: {
            const float s5 = slope * 5280.0f;
            return 35.5f * q < 10.0f ? 1.8f * s5 * U : 0.88f * s5 * U;
        }
        case 4: return 21.64f * std::pow(U, 0.67f) / std::pow(H, 1.85f);
        case 5:
            return 24.88f * (1.0f + std::sqrt(0.176f * U / std::sqrt(H))) *
                   std::sqrt(std::sqrt(32.2f * H * slope));
        case 6: return 7.6f * U / std::pow(H, 1.33f);
        case 7:
            if (s.QC(i) == 0.0f) return 0.0f;
            if (q < 0.556f) return 517.0f * std::pow(Um * slope, 0.524f) * std::pow(q, -0.242f);
            return 596.0f * std::pow(Um * slope, 0.528f) * std::pow(q, -0.136f);
        case 8:
            if (q < 0.556f) return 88.0f * std::pow(Um * slope, 0.313f) * std::pow(Hm, -0.353f);
            return 142.0f * std::pow(Um * slope, 0.333f) * std::pow(Hm, -0.66f) *
                   std::pow(s.B(s.KTI(i), i), -0.243f);
        case 9:
            return s.RCOEF1(jw) * std::pow(Um, s.RCOEF2(jw)) * std::pow(Hm, s.RCOEF3(jw)) *
                   std::pow(slope, s.RCOEF4(jw));
        case 10:
            return 4.99f * (1.0f + 9.0f * std::pow(0.176f * U / std::sqrt(H), 0.25f)) *
                   std::sqrt(std::sqrt(32.2f * H * slope));
        default: return 0.0f;
    }
}

// Lake equations 1..14: the transfer velocity in m/day at wind speed W; 0 out of range. A square
// of the wind is formed before its coefficient multiplies it.
float lake_transfer(const State& s, int eqn, float W) {
    const int jw = s.JW;
    switch (eqn) {
        case 1: return 0.864f * W;
        case 2: return W <= 3.5f ? 0.2f * W : 0.057f * (W * W);
        case 3: return wind_transfer(W);
        case 4: return 0.0986f * std::pow(W, 1.64f);
        case 5: {
            const float wc = std::fmin(W, 11.0f);
            return 0.000176256f / ((200.0f - 60.0f * std::sqrt(wc)) * 1.0e-6f);
        }
        case 6: return 0.5f + 0.05f * (W * W);
        case 7: return W <= 5.5f ? 0.362f * std::pow(W, 0.5f) : 0.0277f * (W * W);
        case 8: return 0.64f + 0.128f * (W * W);
        case 9: return W <= 4.1f ? 0.156f * std::pow(W, 0.63f) : 0.0269f * std::pow(W, 1.9f);
        case 10: return 0.0276f * (W * W);
        case 11: return 0.0432f * (W * W);
        case 12: return 0.319f * W;
        case 13: return W <= 1.6f ? 0.398f : 0.155f * (W * W);
        case 14: return s.RCOEF1(jw) + s.RCOEF2(jw) * std::pow(W, s.RCOEF3(jw));
        default: return 0.0f;
    }
}

// A cell gives no more oxygen in a step than it holds and gains in it: where the sinks together
// would draw past zero (the rates were set while oxygen was present, the epiphyton's from the
// step before), each sink is cut by the same factor, its flux plane with it.
void limit_oxygen_sinks(State& s, int k, int i) {
    auto F = [&](int plane) -> float& { return s.KIN_FLUX(k, i, plane); };
    const float gain = F(DO_ALGAL_PRODUCTION) + F(DO_EPIPHYTON_PRODUCTION) + F(DO_REAERATION);
    const float loss = F(DO_ALGAL_RESPIRATION) + F(DO_EPIPHYTON_RESPIRATION) + F(DO_OM_DECAY) + F(DO_NITRIFICATION) +
                       F(DO_SOD_UPTAKE) + F(DO_SEDIMENT_UPTAKE);
    const float there = s.DO(k, i) / s.DLT + gain;
    if (!(loss > there) || loss <= 0.0f) return;
    const float r = std::max(there, 0.0f) / loss;
    for (int p : {DO_ALGAL_RESPIRATION, DO_EPIPHYTON_RESPIRATION, DO_POM_DECAY, DO_DOM_DECAY, DO_CBOD_UPTAKE,
                  DO_NITRIFICATION, DO_SOD_UPTAKE, DO_SEDIMENT_UPTAKE})
        F(p) *= r;
    F(DO_OM_DECAY) = F(DO_POM_DECAY) + F(DO_DOM_DECAY) + F(DO_CBOD_UPTAKE);
    s.DOSRC(k, i) = F(DO_ALGAL_PRODUCTION) + F(DO_EPIPHYTON_PRODUCTION) - F(DO_ALGAL_RESPIRATION) -
                    F(DO_EPIPHYTON_RESPIRATION) - F(DO_OM_DECAY) - F(DO_NITRIFICATION) - F(DO_SOD_UPTAKE) -
                    F(DO_SEDIMENT_UPTAKE) + F(DO_REAERATION);
}

}  // namespace

void GAS_TRANSFER(State& s) {
    const int i = s.I, jw = s.JW, kt = s.KT;
    const int eqn = s.NEQN(jw);
    float rate = 0.0f;  // m/day; stays 0 for an unknown type, so that the floor applies

    if (s.REAERC(jw) == "   RIVER" || s.REAERC(jw) == " ESTUARY") {
        // The flow section at the downstream face of the segment.
        float area = s.BHRKT1(i);
        for (int k = kt + 1; k <= s.KBMIN(i); ++k) area += s.BHR(k, i);
        const float width = s.BR(s.KTI(i), i);
        if (area > 0.0f && width > 0.0f) {
            const float H = area / width * FEET_PER_METRE;
            const float U = std::fabs(s.QC(i)) / area * FEET_PER_METRE;
            const float Um = U / FEET_PER_METRE, Hm = H / FEET_PER_METRE;
            if (s.REAERC(jw) == "   RIVER") {
                rate = river_k2(s, eqn, U, H, Um, Hm) * Hm;
            } else if (eqn == 0) {
                rate = selected_k2(U, H);  // the coefficient itself serves as the velocity
            } else if (eqn == 1) {
                rate = wind_transfer(s.W10(i)) + 3.93f * std::sqrt(Um) / std::sqrt(Hm);
            }
        }
    } else if (s.REAERC(jw) == "    LAKE") {
        rate = lake_transfer(s, eqn, s.W10(i));
    }

    // Not above the floor, or not a number: the floor.
    if (!(rate > MINIMUM_TRANSFER)) rate = MINIMUM_TRANSFER;
    s.REAER_RATE(i) = rate * std::pow(1.024f, s.T2(kt, i) - 20.0f) / 86400.0f;
}

void DO_SOURCES(State& s) {
    const int jw = s.JW, kt = s.KT;
    kinetic_sources::zero_sum_planes(
        s, {DO_ALGAL_PRODUCTION, DO_EPIPHYTON_PRODUCTION, DO_ALGAL_RESPIRATION, DO_EPIPHYTON_RESPIRATION,
            DO_CBOD_UPTAKE});
    auto& F = s.KIN_FLUX;

    const float o2om = s.O2OM(jw), o2nh4 = s.O2NH4(jw);

    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I, kb = s.KB(i);
        auto f = [&](int k, int plane) { return &F(k, i, plane); };
        // One layer or four, the sums over the groups kept in registers in the order the planes
        // would receive them.
        kinetic_sources::down_column(kt, kb, [&](int k, auto zero) {
            using T = decltype(zero);
            using kinetic_sources::at, kinetic_sources::put;
            T cbod = zero;
            for (int jbod = 1; jbod <= s.NBOD; ++jbod)
                cbod += s.RBOD(jbod) * at<T>(&s.CBOD_DECAY(k, i, jbod)) * at<T>(&s.BOD(k, i, jbod));
            T ap = zero, ar = zero, ep = zero, er = zero;
            for (int ja = 1; ja <= s.NAL; ++ja) {
                const T a = at<T>(&s.ALG(k, i, ja));
                ap += at<T>(&s.AGR(k, i, ja)) * a * s.O2AG(ja);
                ar += at<T>(&s.ARR(k, i, ja)) * a * s.O2AR(ja);
            }
            for (int je = 1; je <= s.NEP; ++je) {
                const T e = at<T>(&s.EPC(k, i, je));
                ep += at<T>(&s.EGR(k, i, je)) * e * s.O2EG(je);
                er += at<T>(&s.ERR(k, i, je)) * e * s.O2ER(je);
            }
            const T pom = (at<T>(f(k, LPOM_DECAY)) + at<T>(f(k, RPOM_DECAY))) * o2om;
            const T dom = (at<T>(f(k, LDOM_DECAY)) + at<T>(f(k, RDOM_DECAY))) * o2om;
            const T om = pom + dom + cbod;
            const T nitrification = at<T>(f(k, NH4_NITRIFICATION)) * o2nh4;
            const T sediment = at<T>(f(k, SEDIMENT_DECAY)) * o2om;
            const T sod = at<T>(f(k, SOD_DECAY)) * at<T>(&s.DO_PRESENT(k, i));
            put(f(k, DO_CBOD_UPTAKE), cbod);
            put(f(k, DO_ALGAL_PRODUCTION), ap);
            put(f(k, DO_ALGAL_RESPIRATION), ar);
            put(f(k, DO_EPIPHYTON_PRODUCTION), ep);
            put(f(k, DO_EPIPHYTON_RESPIRATION), er);
            put(f(k, DO_POM_DECAY), pom);
            put(f(k, DO_DOM_DECAY), dom);
            put(f(k, DO_OM_DECAY), om);
            put(f(k, DO_NITRIFICATION), nitrification);
            put(f(k, DO_SEDIMENT_UPTAKE), sediment);
            put(f(k, DO_SOD_UPTAKE), sod);
            put(&s.DOSRC(k, i), ap + ep - ar - er - om - nitrification - sod - sediment);
            // Reaeration acts at the surface only; a cell that was the surface cell before a
            // layer was added, or an ice-covered surface, carries none from an earlier step.
            put(f(k, DO_REAERATION), zero);
            // The sinks of the cells below the surface are limited here, the surface cell's once
            // its reaeration is in; four cells go to the limit only when one of them would draw
            // past zero.
            if constexpr (std::is_same_v<T, float>) {
                if (k != kt) limit_oxygen_sinks(s, k, i);
            } else {
                const T loss = ar + er + om + nitrification + sod + sediment;
                const T there = at<T>(&s.DO(k, i)) / s.DLT + (ap + ep + zero);
                if (simd::any_of((loss > there) & (loss > 0.0f)))
                    for (int l = 0; l < 4; ++l)
                        if (k + l != kt) limit_oxygen_sinks(s, k + l, i);
            }
        });

        if (!s.ICE(i)) {
            const float sat = SATO(s.T2(kt, i), s.CONC_KIN(kt, i, 1), s.PALT, s.SALT_DENSITY(jw));
            GAS_TRANSFER(s);
            const float r = kinetic_sources::through_surface(s, i, (sat - s.DO(kt, i)) * s.REAER_RATE(i));
            F(kt, i, DO_REAERATION) = r;
            s.DOSRC(kt, i) += r;
        }
        if (kt <= kb) limit_oxygen_sinks(s, kt, i);
    }
}

}  // namespace y4
