// The reaction rates of the kinetics, still an empty call; the set-up and the temperature
// multipliers are in kinetics.cpp, INTERPOLATION_MULTIPLIERS with the transport (transport.cpp).
#include "model/quality/kinetics.hpp"

namespace y4 {

void REACTION_RATES(State&) {}

}  // namespace y4
