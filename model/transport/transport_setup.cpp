// The transport's set-up: TRANSPORT makes the state's transport object (its work arrays,
// transport.hpp) and clears the shared face-flux array ADX. KINETICS is in kinetics.cpp.
#include "model/transport/transport_setup.hpp"

#include <memory>
#include <new>

#include "model/state/state.hpp"
#include "model/transport/transport.hpp"
#include "runtime/errors.hpp"

namespace y4 {

void TRANSPORT(State& s) {
    try {
        s.transport = std::make_unique<TransportScheme>(s);
    } catch (const std::bad_alloc&) {
        throw rt::Stop("out of memory: cannot allocate the transport work arrays");
    }
    s.ADX.fill(0.0);
}

}  // namespace y4
