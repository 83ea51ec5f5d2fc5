// The start-up and end of the preprocessor's run, and through the headers below every phase
// after the control-file cards, declared by the room that holds it. Their order is
// run_preprocessor's (run.cpp): SET_UP_CHECKS, CHECK_BATHYMETRY, CHECK_INPUT_FILES,
// CHECK_CONTROL_VALUES, CHECK_FILENAMES, CHECK_VOLUME_AREA_ELEVATION, CHECK_INITIAL_PROFILES,
// WRITE_REPORT.
#pragma once

#include <string>

#include "preprocessor/checks/control_checks.hpp"
#include "preprocessor/checks/file_duplicates.hpp"
#include "preprocessor/checks/grid_checks.hpp"
#include "preprocessor/checks/input_files.hpp"
#include "preprocessor/report/report.hpp"
#include "preprocessor/setup/setup_checks.hpp"
#include "preprocessor/state/pre_state.hpp"

namespace pre {

// Start-up: the window, the run state and units 21, 70, 71 and 10; a file that cannot be opened
// takes its fatal exit.
void OPEN_RUN_FILES(PreState& s);

// Normal end: closes pre.opt, keeps or deletes pre.wrn and pre.err by the no-findings flags and
// shows the counts and "Normal termination"; without a terminal, the counts go to the screen's
// closing line (closing_line).
void FINISH_RUN(PreState& s);

// The one line that ends a run without a terminal: "Normal termination, 6 errors in pre.err,
// 22 warnings in pre.wrn" ("no errors", "no warnings" when none were counted).
std::string closing_line(int errors, int warnings);

}  // namespace pre
