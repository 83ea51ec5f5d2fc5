// Library entry of the preprocessor: checks the case in dir and returns the exit status.
#pragma once

#include <filesystem>

#include "runtime/clock.hpp"
#include "runtime/screen/screen.hpp"

namespace pre {

// Exit status of a run that reached its normal end with errors counted (pre.err kept), so that a
// script can stop before running the model. Warnings alone leave the status 0; a fatal end
// returns FATAL_STATUS (state/card_error.hpp).
inline constexpr int FINDINGS_STATUS = 4;

// Checks the model inputs in dir; returns 0 at the normal end without errors, FINDINGS_STATUS at
// the normal end with errors, non-zero after a fatal exit.
int run_preprocessor(const std::filesystem::path& dir, const rt::Clock& clock, rt::Screen& screen);

}  // namespace pre
