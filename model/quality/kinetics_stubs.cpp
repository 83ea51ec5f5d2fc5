// Empty start-up operations of the kinetics; the kinetics subsystem replaces them with the
// real computations. INTERPOLATION_MULTIPLIERS lives with the transport (transport.cpp).
#include "model/quality/kinetics.hpp"

namespace y4 {

void TEMPERATURE_FACTORS(State&) {}
void REACTION_RATES(State&) {}

}  // namespace y4
