// The state's constructor: the run context and the title lines, which exist before the
// control file is read. The process objects are made by their rooms' set-up calls.
#include "model/state/state.hpp"

namespace y4 {

State::State(std::filesystem::path dir) : units(std::move(dir)) { TITLE.allocate(11); }

State::~State() = default;

}  // namespace y4
