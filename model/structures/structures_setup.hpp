// Set-up operations of the culvert solver (OPEN_CHANNEL_INITIALIZE, culvert.hpp) and the pipes
// (PIPE_FLOW_INITIALIZE, pipes.hpp), called once after the model state is allocated (WATERBODY,
// the set-up of the waterbody links, is declared in waterbody.hpp).
#pragma once

#include "model/structures/culvert.hpp"
#include "model/structures/pipes.hpp"
