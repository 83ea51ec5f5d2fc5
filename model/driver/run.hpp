// Library entry of the model: runs the case in dir and returns the exit status.
#pragma once

#include <filesystem>
#include <memory>

#include "runtime/clock.hpp"
#include "runtime/screen/screen.hpp"

namespace y4 {

struct State;
class TIME_VARYING_DATA;
class LoopObserver;

// Runs the model in dir; throws rt::InputError on bad input (leaving no empty y4.wrn or y4.err)
// and rt::Stop on a fatal end. Returns 0 at the normal end, with the screen's closing line set.
// The observer, when given, watches every pass and step.
int run_model(const std::filesystem::path& dir, const rt::Clock& clock, rt::Screen& screen,
              LoopObserver* observer = nullptr);

// The start-up sequence on a state constructed for the run directory with its clock and screen
// set; returns the time-varying inputs (held by the state, State::time_varying_data), opened,
// primed and read ahead to the first input date.
TIME_VARYING_DATA* start_up(State& s);

// The normal end of the run: statistics, output files closed, status windows told, y4.wrn kept
// only when a warning was written, y4.err deleted, and the screen's closing line ("Normal
// termination", with the number of warnings in y4.wrn when there were any). Returns the exit
// status 0.
int normal_end(State& s);

}  // namespace y4
