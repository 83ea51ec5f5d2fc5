// First values of the model state: the inflow slots and date lists cleared before the
// control file's cards are read, and the start values proper set once the restart file (if
// any) has been read.
#pragma once

#include "model/state/state.hpp"

namespace y4 {

// Clears the inflow slots and the output date lists (called by allocate_arrays).
void set_values_before_cards(State& s);

// The start values: those of every run, those of a new run only (skipped when restart is
// true: the restart file has supplied them), the further values, the right-adjusted
// constituent names, and the group counts dropped to 0 when constituents are off.
void set_start_values(State& s, bool restart);

// Moves the trailing blanks of a name to its front.
template <std::size_t N>
rt::Text<N> right_adjusted(const rt::Text<N>& t) {
    std::size_t n = N;
    while (n > 0 && t[n - 1] == ' ') --n;
    rt::Text<N> r;
    for (std::size_t k = 0; k < n; ++k) r[N - n + k] = t[k];
    return r;
}

}  // namespace y4
