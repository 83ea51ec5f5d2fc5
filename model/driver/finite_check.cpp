// check_values_finite: the end of a run whose state has stopped being a number.
#include "model/driver/finite_check.hpp"

#include <cmath>
#include <string>

#include "model/driver/fatal_ends.hpp"
#include "model/simd/vec.hpp"
#include "model/state/state.hpp"
#include "runtime/format/format.hpp"

namespace y4 {
namespace {

[[noreturn]] void non_finite_end(State& s, const std::string& quantity, int i, int k) {
    static const rt::Format line("(A)");
    static const rt::Format day("(F0.3)");
    std::string where = " in segment " + std::to_string(i);
    if (k > 0) where += ", layer " + std::to_string(k);
    const std::string message = "Non-finite " + quantity + where + " at Julian day " + day.write({s.JDAY}).front() +
                                ": the computation has failed; check the inputs of that day";
    write_error(s, line, {message});
    abnormal_termination(s, message);
}

// The n values from each of p, q and r are all finite: no value has every exponent bit set.
bool all_finite(const float* p, const float* q, const float* r, int n) {
    using Bits = simd::Mask<float, 4>;
    const Bits exponent = Bits{} + 0x7f800000;
    auto infinite = [&](const float* x) {
        return (reinterpret_cast<Bits>(simd::load<4>(x)) & exponent) == exponent;
    };
    Bits bad{};
    int k = 0;
    for (; k + 4 <= n; k += 4) bad = simd::either(bad, simd::either(infinite(p + k), simd::either(infinite(q + k), infinite(r + k))));
    bool finite = !simd::any_of(bad);
    for (; k < n; ++k) finite = finite && std::isfinite(p[k]) && std::isfinite(q[k]) && std::isfinite(r[k]);
    return finite;
}

// The same values as the search below, column by column without its order: true when every one
// is finite.
bool every_value_finite(State& s) {
    for (int jw = 1; jw <= s.NWB; ++jw) {
        const int kt = s.KTWB(jw);
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
            for (int i = s.CUS(jb); i <= s.DS(jb); ++i) {
                if (!std::isfinite(s.Z(i))) return false;
                const int n = s.KB(i) - kt + 1;
                if (n <= 0) continue;
                if (!all_finite(&s.U(kt, i), &s.W(kt, i), &s.T2(kt, i), n)) return false;
                for (int j = 1; j <= s.NAC; ++j) {
                    const float* c = &s.C2(kt, i, s.CN(j));
                    if (!all_finite(c, c, c, n)) return false;
                }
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
    if (!every_value_finite(s)) end_at_first_non_finite(s);
}

}  // namespace y4
