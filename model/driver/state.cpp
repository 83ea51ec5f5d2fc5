// The state's constructor: the run context and the title lines, which exist before the
// control file is read.
#include "model/driver/state.hpp"

namespace y4 {

State::State(std::filesystem::path dir) : units(std::move(dir)) { TITLE.allocate(11); }

}  // namespace y4
