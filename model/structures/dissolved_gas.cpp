// Dissolved gas below the structures. The gas equations of the spillways and gates are not built
// yet: until they are, the released water keeps the concentration it had above the structure.
#include "model/structures/dissolved_gas.hpp"

namespace y4 {

void TOTAL_DISSOLVED_GAS(State&, int, int, float, float&) {}

}  // namespace y4
