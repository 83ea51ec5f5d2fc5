// The waterbody-link operations that the branch boundaries, the junction momentum, the water
// budget and the heat step call when a branch is joined to a branch of another waterbody.
#pragma once

#include "model/structures/waterbody.hpp"
