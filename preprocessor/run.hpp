// Library entry of the preprocessor: checks the case in dir and returns the exit status.
#pragma once

#include <filesystem>

#include "runtime/clock.hpp"
#include "runtime/screen/screen.hpp"

namespace pre {

// Checks the model inputs in dir; returns 0 at the normal end, non-zero after a fatal exit.
int run_preprocessor(const std::filesystem::path& dir, const rt::Clock& clock, rt::Screen& screen);

}  // namespace pre
