// FLUX_ACCUMULATION: see flux_accumulation.hpp.
#include "model/quality/flux_accumulation.hpp"

#include "model/driver/state.hpp"

namespace y4 {

void FLUX_ACCUMULATION(State& s) {
    const int jw = s.JW;
    const int kt = s.KT = s.KTWB(jw);
    const float dlt = s.DLT;
    for (int j = 1; j <= s.NAF(jw); ++j) {
        const int n = s.KFCN(j, jw);
        // Branch by branch over the active segments: a segment between two branches, or one
        // upstream of a branch's current upstream segment, holds no water of the step.
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb) {
            for (s.I = s.CUS(jb); s.I <= s.DS(jb); ++s.I) {
                const int i = s.I;
                s.KF_SUM(kt, i, n) += s.KIN_FLUX(kt, i, n) * s.VOLKT(i) * dlt;
                for (int k = kt + 1; k <= s.KB(i); ++k) s.KF_SUM(k, i, n) += s.KIN_FLUX(k, i, n) * s.VOL(k, i) * dlt;
            }
        }
    }
}

}  // namespace y4
