// The walk over waterbodies and branches, with the index scalars set by one rule, and the
// waterbody of each branch.
//
// The rule: for every waterbody JW, KT := KTWB(JW); for each of its branches JB = BS(JW)..BE(JW),
// IU := CUS(JB), the current upstream segment (US(JB), the branch's first segment, with
// BranchStart::Upstream) and ID := DS(JB). After the walk the scalars hold the last waterbody and
// branch walked, which later routines may read.
#pragma once

#include "model/state/state.hpp"

namespace y4 {

enum class BranchStart {
    Current,   // IU := CUS(JB)
    Upstream,  // IU := US(JB)
};

// per_waterbody(jw) after JW and KT are set, before the waterbody's branches; per_branch(jb) with
// JW, KT, JB, IU and ID set.
template <class W, class B>
void walk_branches(State& s, BranchStart start, W&& per_waterbody, B&& per_branch) {
    for (int jw = 1; jw <= s.NWB; ++jw) {
        s.JW = jw;
        s.KT = s.KTWB(jw);
        per_waterbody(jw);
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb) {
            s.JB = jb;
            s.IU = start == BranchStart::Upstream ? s.US(jb) : s.CUS(jb);
            s.ID = s.DS(jb);
            per_branch(jb);
        }
    }
}

// The walk of every branch from its current upstream segment.
template <class B>
void walk_branches(State& s, B&& per_branch) {
    walk_branches(s, BranchStart::Current, [](int) {}, per_branch);
}

// Fills BRANCH_WATERBODY from BS and BE (once the branch ranges are known to lie within 1..NBR).
void set_branch_waterbodies(State& s);

// The waterbody that holds branch jb, or 0 (jb outside 1..NBR, or in no waterbody).
int waterbody_of_branch(const State& s, int jb);

}  // namespace y4
