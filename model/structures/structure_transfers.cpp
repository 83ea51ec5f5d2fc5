// The structure transfers; see structure_transfers.hpp for what each call will do.
#include "model/structures/structure_transfers.hpp"

#include "model/state/allocate.hpp"
#include "model/state/state.hpp"

namespace y4 {

void structure_setup(State& s) { allocate_structure_tables(s); }

void structure_transfers(State& s) {
    s.JWD = s.NWD;
    s.JTT = s.NTR;
}

}  // namespace y4
