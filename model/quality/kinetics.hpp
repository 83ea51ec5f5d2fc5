// The water-quality kinetics: its work arrays (the temperature rate multipliers and the work
// arrays of the source-term operations) and the entries the main program calls per branch.
//
// KINETICS (the set-up) makes the state's Kinetics object once at start-up.
// Per branch, with JW, JB, KT, IU and ID set, the main program calls TEMPERATURE_FACTORS and then
// REACTION_RATES, at start-up, in a step when UPDATE_RATES is set, and after a layer change.
// REACTION_RATES is in reaction_rates.cpp.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "model/simd/vec.hpp"
#include "runtime/array.hpp"

namespace y4 {

struct State;

// A logistic temperature curve through multiplier k1 at temperature t1 and k2 at t2: the rising
// limb of a rate (k1 at t1 rising to k2 at t2), or, built from the far end, a falling limb.
// Coefficient sets for which the curve does not exist (a multiplier of 0 or 1, or two equal
// temperatures with different multipliers) get a bounded stand-in, see make().
class TemperatureLimb {
public:
    // The curve of a rising limb: K1 at T1, K2 at T2.
    static TemperatureLimb rising(float T1, float T2, float K1, float K2);
    // The curve of a falling limb: K3 at T3, K4 at T4.
    static TemperatureLimb falling(float T3, float T4, float K3, float K4);

    // The multiplier at water temperature tt, between 0 and 1.
    float operator()(float tt) const {
        if (kind_ == Kind::Curve) return of_exponential(std::exp(exponent(tt)));
        if (kind_ == Kind::Constant) return k_;
        return tt > t_ ? above_ : below_;
    }

    // A logistic curve's multiplier is of_exponential(exp(exponent(tt))), so that the
    // exponentials of many temperatures can be taken at once. T is a float, or a vector of
    // floats (model/simd) whose every lane takes the float's arithmetic.
    bool curve() const { return kind_ == Kind::Curve; }
    template <class T>
    Y4_SIMD_INLINE T exponent(T tt) const {
        return rate_ * (tt - t_);
    }
    template <class T>
    Y4_SIMD_INLINE T of_exponential(T e) const {
        const T f = k_ * e;
        // Far past a steep limb the exponential overflows; the multiplier is then 1.
        if constexpr (std::is_same_v<T, float>) {
            return std::isinf(f) ? 1.0f : f / (1.0f + f - k_);
        } else {
            const float inf = std::numeric_limits<float>::infinity();
            return (f == inf) | (f == -inf) ? T{} + 1.0f : f / (1.0f + f - k_);
        }
    }

    // Whether other gives this limb's multipliers at every temperature: the same curve, constant
    // or step, to the bit.
    bool same_as(const TemperatureLimb& other) const {
        auto bits = [](float x) { return std::bit_cast<std::uint32_t>(x); };
        return kind_ == other.kind_ && bits(t_) == bits(other.t_) && bits(k_) == bits(other.k_) &&
               bits(rate_) == bits(other.rate_) && bits(below_) == bits(other.below_) &&
               bits(above_) == bits(other.above_);
    }

private:
    enum class Kind { Curve, Constant, Step };
    // The curve anchored at (ta, ka) that passes kb at tb; anchor_is_cool tells which end holds
    // the cooler multiplier when the two temperatures coincide.
    static TemperatureLimb make(float ta, float tb, float ka, float kb, bool anchor_is_cool);

    Kind kind_ = Kind::Constant;
    float t_ = 0.0f, k_ = 0.0f, rate_ = 0.0f, below_ = 0.0f, above_ = 0.0f;
};

struct CarbonateMemos;

class Kinetics {
public:
    // Sizes the arrays from KMX, IMX and the card values of NAL and NEP; no values are set.
    explicit Kinetics(const State& s);
    ~Kinetics();

    // The temperature multipliers of the cells K = KT..KB(I), I = IU..ID of waterbody JW from
    // T2; leaves the shared I at ID+1.
    void TEMPERATURE_FACTORS(State& s);

    // Temperature multipliers (KMX,IMX) of organic-matter decay, of the sediment compartment and
    // sediment oxygen demand, of nitrification and of denitrification.
    rt::Array2<float> OM_TMULT, SOD_TMULT, NH4_TMULT, NO3_TMULT;
    // Work arrays (KMX,IMX) of the source-term operations: phosphorus, nitrogen and carbon
    // released by CBOD decay (sums over the CBOD groups), and two of the derived quantities.
    rt::Array2<float> CBOD_P, CBOD_N, CBOD_C, derived_work1, derived_work2;
    // Algal multipliers (KMX,IMX,NAL): product, rising limb, falling limb.
    rt::Array3<float> ALG_TMULT, ALG_TRISE, ALG_TFALL;
    // Epiphyton multipliers (KMX,IMX,NEP): product, rising limb, falling limb.
    rt::Array3<float> EPI_TMULT, EPI_TRISE, EPI_TFALL;
    // What the readers of the steps need of the kinetics of a waterbody (needs[JW-1]), decided
    // at the end of the start-up (set_kinetic_needs); everything until then. The start-up's
    // own rates are all computed as derived_due holds until the first step sets it.
    struct Needs {
        bool all_rates = true;  // every plane of REACTION_RATES and TEMPERATURE_FACTORS
        bool carbonate = true;  // TIC_SOURCES and CARBONATE_EQUILIBRIUM
        bool sediment = true;   // SEDIMENT_COMPARTMENT
        bool epiphyton = true;  // EPIPHYTON_GROUP of every group switched on
        bool sorption = true;   // the phosphorus sorption, read by active algae and the epiphyton
    };
    std::vector<Needs> needs;
    // The derived quantities are read at the end of this step (an output that reads them is due),
    // set by constituent_sources before its branch walk.
    bool derived_due = true;
    const Needs& needs_of(int jw) const {
        static const Needs every;
        return jw >= 1 && static_cast<std::size_t>(jw) <= needs.size() ? needs[static_cast<std::size_t>(jw - 1)] : every;
    }

    // The ammonium preference of the group last evaluated by the ammonium source entry, and one
    // minus it by the nitrate entry: a group with an undefined preference equation keeps them.
    float PN_NH4 = 0.0f, PN_NO3 = 0.0f;

    // The light work of one column for the algal rates and the epiphyton (extinctions, depths,
    // thicknesses, light limits and the work of column_light_limits): 7 KMX + 2 floats, sized
    // once so that the step allocates nothing.
    std::vector<float> light_column;
    // The carbonate equilibrium's memos of the library's results (carbonate.hpp).
    std::unique_ptr<CarbonateMemos> carbonate_memos;

    // The layers lo..hi of segment i in which KIN_FLUX plane n, a sum over groups, may hold a
    // value other than +0: every layer at first, then the cells its source wrote last; the
    // layers outside them hold +0 (kinetic_sources::zero_sum_planes).
    struct Layers {
        int lo, hi;
    };
    Layers& sum_plane_layers(int n, int i) {
        return sum_plane_layers_[static_cast<std::size_t>(n) * segments_ + static_cast<std::size_t>(i)];
    }

private:
    // The limbs of each algal and epiphyton group, rebuilt per call (sized once, card counts),
    // and whether a group's multipliers are made in this call.
    std::vector<TemperatureLimb> alg_rise_, alg_fall_, epi_rise_, epi_fall_;
    std::vector<char> alg_made_, epi_made_;
    // The exponents of a column's curves, limb after limb, and then their exponentials:
    // (4 + 2 NAL + 2 NEP) KMX floats.
    std::vector<float> exponentials_;
    // The limbs whose multipliers a call makes, in order, each with the plane (or the plane of
    // group `group`) it fills and the first limb before it that gives the same multipliers
    // (-1: none), whose column it copies: 4 + 2 NAL + 2 NEP of them at most.
    struct LimbColumn {
        const TemperatureLimb* limb = nullptr;
        rt::Array2<float>* plane = nullptr;
        rt::Array3<float>* planes = nullptr;
        int group = 0, same_as = -1, offset = 0;
    };
    std::vector<LimbColumn> limb_columns_;
    std::size_t segments_ = 0;  // IMX + 1
    std::vector<Layers> sum_plane_layers_;
};

// The exponential parts of the rising and the falling limb at water temperature TT.
float FR(float TT, float T1, float T2, float K1, float K2);
float FF(float TT, float T3, float T4, float K3, float K4);

// The light limits of a column's n layers, top first: the scaled light `top` at the surface is
// attenuated through layer j by exp(-ext[j]·depth[j]), and limit[j] is the depth average of the
// light curve over the layer's thickness[j], 2.718282·(exp(-ib) - exp(-it))/(ext·thickness),
// or the curve's value at its top, 2.718282·it·exp(-it), where that product is 0. The
// exponentials are taken a column at a time (simd/expf.hpp); `work` holds 3n + 2 floats.
void column_light_limits(float top, const float* ext, const float* depth, const float* thickness, int n,
                         float* limit, float* work);

// The set-up: makes the state's Kinetics object (the temperature rate-multiplier arrays).
void KINETICS(State& s);

// Constituent JC is active (CAC on).
bool constituent_active(const State& s, int jc);

// The temperature rate multipliers of the cells IU..ID, KT..KB(I) of waterbody JW.
void TEMPERATURE_FACTORS(State& s);

// The kinetic rates of the cells IU..ID, KT..KB(I) of waterbody JW; needs TEMPERATURE_FACTORS.
void REACTION_RATES(State& s);

}  // namespace y4
