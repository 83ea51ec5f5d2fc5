// Empty start-up operations of the transport and kinetics; the transport and kinetics
// subsystem replaces them with the real computations.
#include "model/quality/kinetics.hpp"

namespace y4 {

void INTERPOLATION_MULTIPLIERS(State&) {}
void TEMPERATURE_FACTORS(State&) {}
void REACTION_RATES(State&) {}

}  // namespace y4
