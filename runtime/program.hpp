// The common frame of both programs' main(): the system clock, the screen (drawn only on a
// terminal), and the way a run ends: 0 at the normal end, the Stop's code at a fatal end, 2 for
// bad input, 3 for anything else. The message of an early end goes to stderr as one line.
#pragma once

#include <functional>

#include "runtime/clock.hpp"
#include "runtime/screen/screen.hpp"

namespace rt {

int run_program(const char* program, const std::function<int(const Clock&, Screen&)>& run);

}  // namespace rt
