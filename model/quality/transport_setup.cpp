// Set-up operations of the transport and the kinetics. Their work arrays belong to the
// transport and kinetics subsystems and are sized there; here only the shared flux array is
// cleared.
#include "model/quality/transport_setup.hpp"

#include "model/driver/state.hpp"

namespace y4 {

void TRANSPORT(State& s) { s.ADX.fill(0.0); }

void KINETICS(State&) {}

}  // namespace y4
