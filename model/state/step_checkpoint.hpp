// The step checkpoint: the copies of the start of a step that a rejected step returns to. Every
// (live, saved) pair is listed once, in for_each_pair; save takes the copies (once after the
// initial conditions, then at the end of every accepted step), restore puts them back (step 4 of
// a rejection, in the time loop). The pipe pairs take part when the run has pipes.
#pragma once

#include "model/state/state.hpp"

namespace y4 {

class StepCheckpoint {
public:
    // Calls f(live, saved) for every pair, live first (St is State or const State).
    template <class St, class F>
    static void for_each_pair(St& s, F&& f) {
        f(s.Z, s.Z_SAVE);
        f(s.U, s.U_SAVE);
        f(s.W, s.W_SAVE);
        f(s.AZ, s.AZ_SAVE);
        f(s.KTI, s.KTIOLD);
        f(s.BKT, s.BKTOLD);
        f(s.AVHKT, s.AVHKT_SAVE);
        f(s.HRKT1, s.HRKT1_SAVE);
        if (s.PIPES) {
            f(s.YPI, s.YPI_SAVE);
            f(s.VPI, s.VPI_SAVE);
            f(s.VPIOLD, s.VPIOLD_SAVE);
            f(s.YPIOLD, s.YPIOLD_SAVE);
            f(s.DLTPI, s.DLTPI_SAVE);
            f(s.QPIOLD, s.QPIOLD_SAVE);
        }
    }

    // saved := live for every pair.
    static void save(State& s);
    // live := saved for every pair.
    static void restore(State& s);
};

}  // namespace y4
