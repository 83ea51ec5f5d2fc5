// The allocation of the state with the rooms' set-up calls; see process_setup.hpp.
#include "model/setup/process_setup.hpp"

#include "model/heat/heat_exchange.hpp"
#include "model/quality/kinetics.hpp"
#include "model/transport/transport_setup.hpp"
#include "model/state/state.hpp"
#include "model/structures/structures_setup.hpp"
#include "model/structures/waterbody.hpp"

namespace y4 {

void set_up_processes(State& s) {
    make_heat_exchange(s);
    TRANSPORT(s);
    KINETICS(s);
    WATERBODY(s);
    OPEN_CHANNEL_INITIALIZE(s);
    PIPE_FLOW_INITIALIZE(s);
}

void allocate_state(State& s) {
    allocate_arrays(s);
    set_up_processes(s);
}

}  // namespace y4
