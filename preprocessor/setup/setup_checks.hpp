// The set-up of the checks and the grid it starts: the switches, lists and maps the checks read
// (setup_checks.cpp), the soundness of the grid's index ranges and the layer elevations EL with
// the grid-linkage walk (layer_elevations.cpp).
#pragma once

#include "preprocessor/state/pre_state.hpp"

namespace pre {

void SET_UP_CHECKS(PreState& s);  // switches, lists and maps; layer elevations, linkage

// A keyword field is on when all 8 characters are "      ON" (right-adjusted).
inline bool keyword_on(const K8& k) { return k == "      ON"; }

// The branches BS(JW) .. BE(JW) that exist (1 .. NBR); empty when BS > BE. A range outside the
// branches is reported by the set-up; the checks take only its branches that exist.
struct BranchRange {
    int first, last;
};
inline BranchRange branches_of(const PreState& s, int jw) {
    const int bs = s.BS(jw), be = s.BE(jw);
    return {bs < 1 ? 1 : bs, be > s.NBR ? s.NBR : be};
}

// Decides which index ranges the grid work may use and reports each that it may not:
// LAYERS_IN_GRID (KMX >= 3), BRANCH_IN_GRID(JB) (segments US-1 .. DS+1 inside 1 .. IMX, US <= DS) and
// WB_IN_GRID(JW) (branches BS .. BE inside 1 .. NBR, each of them in the grid). Allocates the
// two lists.
void CHECK_GRID_RANGES(PreState& s);

// The layer elevations EL(K,I) of every waterbody in the grid: the flat rule for a waterbody
// whose branches all have zero slope, otherwise the walk from the downstream branch JBDN along
// the head links, reporting the linkage errors and the sloping-branch warning.
void LAYER_ELEVATIONS(PreState& s);

}  // namespace pre
