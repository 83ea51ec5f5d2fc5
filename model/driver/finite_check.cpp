// check_values_finite: the end of a run whose state has stopped being a number.
#include "model/driver/finite_check.hpp"

#include <cmath>
#include <string>

#include "model/driver/fatal_ends.hpp"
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

}  // namespace

void check_values_finite(State& s) {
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

}  // namespace y4
