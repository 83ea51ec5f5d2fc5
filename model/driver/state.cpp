// The state's constructor: the run context and the title lines, which exist before the
// control file is read.
#include "model/driver/state.hpp"

#include "model/boundary/heat_exchange.hpp"
#include "model/quality/kinetics.hpp"
#include "model/quality/transport.hpp"
#include "model/structures/culvert.hpp"
#include "model/structures/pipes.hpp"
#include "model/structures/waterbody.hpp"

namespace y4 {

State::State(std::filesystem::path dir) : units(std::move(dir)), heat_exchange(std::make_unique<HEAT_EXCHANGE>(*this)) {
    TITLE.allocate(11);
}

State::~State() = default;

}  // namespace y4
