// check_values_finite: the end of a run whose state has stopped being a number.
#include "model/driver/finite_check.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "model/driver/fatal_ends.hpp"
#include "model/simd/vec.hpp"
#include "model/setup/refuse.hpp"
#include "model/state/messages.hpp"
#include "model/state/state.hpp"
#include "runtime/format/format.hpp"

namespace y4 {
namespace {

// The input that the failure most likely comes from: a head boundary in effect below the bed of
// its segment, or else the last input value found outside its range (warned in y4.wrn).
std::string input_suspect(const State& s) {
    for (int jb = 1; jb <= s.NBR; ++jb)
        for (const bool up : {true, false}) {
            if (!(up ? s.UH_EXTERNAL(jb) : s.DH_EXTERNAL(jb))) continue;
            const int i = up ? s.US(jb) - 1 : s.DS(jb) + 1;
            const float head = up ? s.ELUH(jb) : s.ELDH(jb);
            const double bed = s.EL(s.KB(i) + 1, i);
            if (head < bed)
                return (up ? s.EUHFN(jb) : s.EDHFN(jb)).trimmed() + ": the " + (up ? "upstream" : "downstream") +
                       " head " + (up ? "ELUH" : "ELDH") + " = " + shown(head) + " m of branch " +
                       std::to_string(jb) + " in effect lies below the bed of segment " + std::to_string(i) +
                       " (" + shown(bed) + " m)";
        }
    if (!s.INPUT_OUT_OF_RANGE.empty()) return s.INPUT_OUT_OF_RANGE;
    return "";
}

// Ends the run with message, followed by the input it most likely comes from.
[[noreturn]] void end_with_suspect(State& s, std::string message) {
    static const rt::Format line("(A)");
    if (const std::string suspect = input_suspect(s); !suspect.empty()) message += " (input " + suspect + ")";
    write_error(s, line, {message});
    abnormal_termination(s, message);
}

[[noreturn]] void non_finite_end(State& s, const std::string& quantity, int i, int k) {
    static const rt::Format day("(F0.3)");
    std::string where = " in segment " + std::to_string(i);
    if (k > 0) where += ", layer " + std::to_string(k);
    std::string message = "Non-finite " + quantity + where + " at Julian day " + day.write({s.JDAY}).front() +
                          ": the computation has failed; check the inputs of that day";
    end_with_suspect(s, std::move(message));
}

// A balance the snapshot prints that is no longer a number: its name, waterbody or branch, day.
[[noreturn]] void non_finite_balance(State& s, const std::string& quantity, const char* object, int j) {
    static const rt::Format day("(F0.3)");
    std::string message = "Non-finite " + quantity + " of " + object + " " + std::to_string(j) + " at Julian day " +
                          day.write({s.JDAY}).front() + ": the computation has failed; check the inputs of that day";
    end_with_suspect(s, std::move(message));
}

// The volume, energy and mass balances that the snapshot file prints, where they are kept.
void check_balances_finite(State& s) {
    for (int jw = 1; jw <= s.NWB; ++jw) {
        if (s.VOLUME_BALANCE(jw)) {
            if (!std::isfinite(s.VOLSR(jw)) || !std::isfinite(s.VOLTR(jw)))
                non_finite_balance(s, "volume balance VOLSR/VOLTR", "waterbody", jw);
            for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
                if (!std::isfinite(s.VOLSBR(jb)) || !std::isfinite(s.VOLTBR(jb)))
                    non_finite_balance(s, "volume balance VOLSBR/VOLTBR", "branch", jb);
        }
        if (s.ENERGY_BALANCE(jw)) {
            if (!std::isfinite(s.ESR(jw)) || !std::isfinite(s.ETR(jw)))
                non_finite_balance(s, "energy balance ESR/ETR", "waterbody", jw);
            for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
                if (!std::isfinite(s.ESBR(jb)) || !std::isfinite(s.ETBR(jb)))
                    non_finite_balance(s, "energy balance ESBR/ETBR", "branch", jb);
        }
        if (s.MASS_BALANCE(jw))
            for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
                for (int j = 1; j <= s.NAC; ++j) {
                    const int jc = s.CN(j);
                    if (!std::isfinite(s.CMBRS(jc, jb)) || !std::isfinite(s.CMBRT(jc, jb)))
                        non_finite_balance(s, "mass balance of " + s.CNAME(jc).trimmed(), "branch", jb);
                }
    }
}

// A surface more than a layer-1 height above the top of layer 1 has left the grid (a surface
// just above it is still the thickened layer 2 that the warning for layer 2 reports): the water
// body can no longer be computed, so the run ends there, naming the segment, the surface and the
// day.
void check_surfaces_within_grid(State& s) {
    static const rt::Format number("(F0.3)");
    for (int jw = 1; jw <= s.NWB; ++jw) {
        const int kt = s.KTWB(jw);
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
            for (int i = s.CUS(jb); i <= s.DS(jb); ++i) {
                const double surface = s.EL(kt, i) - s.Z(i) * s.COSA(jb);
                const double top = s.EL(1, i) + s.H(1, jw) * s.COSA(jb);
                if (!(surface > top)) continue;
                std::string message =
                    "Water surface elevation " + number.write({surface}).front() + " m in segment " +
                    std::to_string(i) + " is above the top of the grid (" + number.write({s.EL(1, i)}).front() +
                    " m) by more than a layer at Julian day " + number.write({s.JDAY}).front() +
                    ": the inputs put more water in the water body than its grid holds";
                end_with_suspect(s, std::move(message));
            }
    }
}

// The n values from each of the arrays p... are all finite: no value has every exponent bit set.
template <class... P>
bool all_finite(int n, P... p) {
    auto infinite = [&](const float* x) { return simd::non_finite(simd::load<4>(x)); };
    simd::Mask<float, 4> bad{};
    int k = 0;
    for (; k + 4 <= n; k += 4) ((bad = simd::either(bad, infinite(p + k))), ...);
    bool finite = !simd::any_of(bad);
    for (; k < n; ++k) finite = finite && (std::isfinite(p[k]) && ...);
    return finite;
}

// The same values as the search below, column by column without its order: true when every one
// is finite. The constituents are left out when end_of_step_update has just seen them finite.
bool every_value_finite(State& s) {
    for (int jw = 1; jw <= s.NWB; ++jw) {
        const int kt = s.KTWB(jw);
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
            for (int i = s.CUS(jb); i <= s.DS(jb); ++i) {
                if (!std::isfinite(s.Z(i))) return false;
                const int n = s.KB(i) - kt + 1;
                if (n <= 0) continue;
                if (!all_finite(n, &s.U(kt, i), &s.W(kt, i), &s.T2(kt, i))) return false;
                if (s.C2_SEEN_FINITE) continue;
                for (int j = 1; j <= s.NAC; ++j)
                    if (!all_finite(n, &s.C2(kt, i, s.CN(j)))) return false;
            }
    }
    return true;
}

// Ends the run at the first non-finite value, surfaces of a branch before its cells, cell by
// cell down each segment.
void end_at_first_non_finite(State& s) {
    for (int jw = 1; jw <= s.NWB; ++jw) {
        const int kt = s.KTWB(jw);
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb) {
            for (int i = s.CUS(jb); i <= s.DS(jb); ++i)
                if (!std::isfinite(s.Z(i))) non_finite_end(s, "water surface elevation", i, 0);
            for (int i = s.CUS(jb); i <= s.DS(jb); ++i) {
                for (int k = kt; k <= s.KB(i); ++k) {
                    if (!std::isfinite(s.U(k, i))) non_finite_end(s, "horizontal velocity U", i, k);
                    if (!std::isfinite(s.W(k, i))) non_finite_end(s, "vertical velocity W", i, k);
                    if (!std::isfinite(s.T2(k, i))) non_finite_end(s, "temperature T2", i, k);
                }
                for (int j = 1; j <= s.NAC; ++j) {
                    const int jc = s.CN(j);
                    for (int k = kt; k <= s.KB(i); ++k)
                        if (!std::isfinite(s.C2(k, i, jc)))
                            non_finite_end(s, "concentration of " + s.CNAME(jc).trimmed(), i, k);
                }
            }
        }
    }
}

}  // namespace

void check_values_finite(State& s) {
    const bool finite = every_value_finite(s);
    s.C2_SEEN_FINITE = false;  // seen for this check only
    if (!finite) end_at_first_non_finite(s);
    check_balances_finite(s);
    check_surfaces_within_grid(s);
}

}  // namespace y4
