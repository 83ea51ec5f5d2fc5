// Library entry of the model: runs the case in dir and returns the exit status.
#pragma once

#include <filesystem>

#include "runtime/clock.hpp"
#include "runtime/screen/screen.hpp"

namespace y4 {

// Runs the model in dir; throws rt::InputError on bad input and rt::Stop on a fatal end.
// Returns 0 at the normal end.
int run_model(const std::filesystem::path& dir, const rt::Clock& clock, rt::Screen& screen);

}  // namespace y4
