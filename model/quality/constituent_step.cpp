// The constituent step; see constituent_step.hpp.
#include "model/quality/constituent_step.hpp"

namespace y4 {

void constituent_step(State&) {}

}  // namespace y4
