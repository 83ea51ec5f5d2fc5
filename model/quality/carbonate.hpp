// The pieces of the carbonate equilibrium (carbonate.cpp), shared by CARBONATE_EQUILIBRIUM and
// its tests: the equilibrium constants of a cell, its ionic strength, the pH search, and the
// memos that let the equilibrium of a branch call the library's pow10 once per new argument.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace y4 {

struct State;

// A direct-mapped memo of a pure function F of one float, keyed by the bits of its argument:
// every slot holds an argument and F of it (from the start, the argument 0), so a look-up returns
// the very bits F would, hit or miss, whatever the collisions. 2^BITS slots.
template <class V, int BITS, V (*F)(float)>
class FloatMemo {
public:
    static constexpr std::size_t SLOTS = std::size_t{1} << BITS;
    FloatMemo() { slots_.fill({0u, F(0.0f)}); }
    const V& operator()(float x) {
        const std::uint32_t key = std::bit_cast<std::uint32_t>(x);
        Slot& e = slots_[slot_of(key)];
        if (e.key != key) e = {key, F(x)};
        return e.value;
    }
    // The slot of an argument's bits: the top BITS of the bits times 2^32 / phi (mod 2^32).
    static std::size_t slot_of(std::uint32_t key) { return (key * 0x9E3779B1u) >> (32 - BITS); }

private:
    struct Slot {
        std::uint32_t key;
        V value;
    };
    std::array<Slot, SLOTS> slots_;
};

// 10 to the power x, the library's std::pow(10.0f, x).
inline float pow10(float x) { return std::pow(10.0f, x); }

// pow10 behind a memo: the points of the pH searches of a branch are few and repeat from cell to
// cell, each search starting 2.1 below the pH the last step's search ended at.
using Pow10Memo = FloatMemo<float, 12, pow10>;

// The parts of the constants that depend on the ionic strength S only: the activity coefficients
// of the monovalent and divalent ions and of carbonic acid.
struct StrengthTerms {
    float G1 = 0.0f, G2 = 0.0f, G0 = 0.0f;
};
StrengthTerms strength_terms(float S);
// The parts that depend on the temperature t (deg C) only: the thermodynamic constants of water
// and of the two dissociations of carbonic acid. They are formed from the absolute temperature
// tk = t + 273.15 alone, so the many t that round to one tk share its terms.
struct TemperatureTerms {
    float KW = 0.0f, K1 = 0.0f, K2 = 0.0f;
};
inline float kelvin(float t) { return t + 273.15f; }
TemperatureTerms temperature_terms_kelvin(float tk);
inline TemperatureTerms temperature_terms(float t) { return temperature_terms_kelvin(kelvin(t)); }

// The activity coefficient G1 and the equilibrium constants of water (KW) and of the two
// dissociations of carbonic acid (K1, K2) at temperature t (deg C) and ionic strength S.
struct CarbonateConstants {
    CarbonateConstants() = default;
    CarbonateConstants(float t, float S) : CarbonateConstants(strength_terms(S), temperature_terms(t)) {}
    CarbonateConstants(const StrengthTerms& g, const TemperatureTerms& k);
    // The charge balance at hydrogen-ion activity h, with TIC and alkalinity in mol/l and eq/l:
    // positive below the equilibrium's activity, falling through 0 at it.
    float charge_balance(float h, float tic_molar, float alk_molar) const;
    float G1 = 0.0f, KW = 0.0f, K1 = 0.0f, K2 = 0.0f;
};
// Four floats in this order: the side-by-side kernels read a column's constants as rows.
static_assert(sizeof(CarbonateConstants) == 4 * sizeof(float));

// The ionic strength of a cell of waterbody jw whose plane 1 holds c1: from dissolved solids, or
// from salinity; 0 for a waterbody that carries neither.
float ionic_strength(const State& s, int jw, float c1);

// Where the sign of the charge balance is known without computing it: at every float point x of
// the search in [SIGNS_LOWEST_X, positive], charge_balance(pow10(x), ...) in float is positive,
// and at every one in [negative, SIGNS_HIGHEST_X] it is not; elsewhere it has to be computed. By
// default nothing is known. The proof takes every pow10 of that range within POW10_ERROR of 10^x
// (relative).
inline constexpr float SIGNS_LOWEST_X = -14.9f, SIGNS_HIGHEST_X = -3.1f;
inline constexpr double POW10_ERROR = 0x1p-20;
struct BalanceSigns {
    float positive = -16.0f, negative = -2.0f;
};
static_assert(sizeof(BalanceSigns) == 2 * sizeof(float));  // read whole by the searches

// The signs of the charge balance of n cells, each from its constants c, TIC and alkalinity in
// mol/l and eq/l and last pH (the root's first guess), found in double on either side of the
// root. Each side is proven: there the balance exceeds its float evaluation's error bound by a
// margin that covers the library pow10's error too. A side that cannot be proven (constants
// outside the ranges the bound holds for, a negative TIC, a root not found) is left unknown.
void balance_signs(const CarbonateConstants* c, const float* tic_molar, const float* alk_molar,
                   const float* previous_ph, BalanceSigns* known, int n);

// log10 of the hydrogen-ion activity for TIC and alkalinity in g/m3, by the stepped search that
// starts 2.1 below the previous pH (from -14 without one) and ends within 0.01 below the root;
// with a memo, its pow10 through it (the same bits).
float carbonate_log_h(const CarbonateConstants& c, float tic, float alk, float previous_ph);
float carbonate_log_h(const CarbonateConstants& c, float tic, float alk, float previous_ph, Pow10Memo& p10);
// The same search for n cells side by side, TIC and alkalinity in mol/l and eq/l, each taking
// the balance's sign from known where it is known and computing it through p10 elsewhere: into
// log_h, the bits the search above gives each cell.
void carbonate_log_h(const CarbonateConstants* c, const float* tic_molar, const float* alk_molar,
                     const float* previous_ph, const BalanceSigns* known, float* log_h, int n, Pow10Memo& p10);

// The carbonate species of n cells (g/m3) from their constants, TIC (g/m3) and hydrogen-ion
// activity h: CO2 = TIC / (1 + K1 / h + K1 K2 / h^2), HCO3 = TIC / (1 + h / K1 + K2 / h) and
// CO3 = TIC / (1 + h / K2 + h^2 / (K1 K2)), each cell's by these float operations in this order.
void carbonate_species(const CarbonateConstants* c, const float* tic, const float* h, float* co2, float* hco3,
                       float* co3, int n);

// A column's cells as the equilibrium takes them: constants, TIC and alkalinity in mol/l and
// eq/l, the signs of the balance found from them, the search's results and the activity.
struct CarbonateColumn {
    std::vector<CarbonateConstants> constants;
    std::vector<float> tic_molar, alk_molar;
    std::vector<BalanceSigns> known;
    std::vector<float> log_h, h;
    void resize(std::size_t n);
};

// The memos of the equilibrium, made once with the kinetics and kept from step to step: what
// they hold never changes a result (FloatMemo), so a restarted run gives the same bits. With
// them, the buffers of a column.
struct CarbonateMemos {
    Pow10Memo p10;
    FloatMemo<TemperatureTerms, 12, temperature_terms_kelvin> by_kelvin;  // keyed by tk
    FloatMemo<StrengthTerms, 6, strength_terms> by_strength;
    CarbonateColumn column;
};

}  // namespace y4
