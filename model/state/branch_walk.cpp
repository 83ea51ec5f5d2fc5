// The waterbody of each branch; the walk itself is a template in branch_walk.hpp.
#include "model/state/branch_walk.hpp"

namespace y4 {

void set_branch_waterbodies(State& s) {
    s.BRANCH_WATERBODY.fill(0);
    for (int jw = 1; jw <= s.NWB; ++jw)
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
            if (s.BRANCH_WATERBODY(jb) == 0) s.BRANCH_WATERBODY(jb) = jw;
}

int waterbody_of_branch(const State& s, int jb) {
    return jb >= 1 && jb <= s.BRANCH_WATERBODY.size() ? s.BRANCH_WATERBODY(jb) : 0;
}

}  // namespace y4
