// Sizing the preprocessor's state from the dimension cards: the derived counts, the constituent
// numbers, every array, the views into C2 and CD, and the per-waterbody unit numbers.
#pragma once

#include "preprocessor/state/pre_state.hpp"

namespace pre {

// NTRT, NWDT, NCT and the constituent numbers, from the dimension cards.
void COMPUTE_COUNTS(PreDims& d);

// The bytes every array of the state would take with the dimensions read so far (the derived
// counts are computed first); nothing is allocated.
long double array_bytes(PreState& s);

// Allocates every array with its final extents (a negative extent counts as zero), points the
// views and hands out the bathymetry and profile units of each waterbody; KTWB starts at 2.
void ALLOCATE_ARRAYS(PreState& s);

}  // namespace pre
