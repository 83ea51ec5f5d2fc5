// The phases of the preprocessor's run after the control-file cards, in their order, and the
// start-up and end of the run. The readers of the bathymetry files and graph.npt are in
// bathymetry_graph.hpp, the file-name check in file_duplicates.hpp, the steps of the input-file
// checks in input_files.hpp.
#pragma once

#include <string>

#include "preprocessor/pre_state.hpp"

namespace pre {

// Start-up: the window, the run state and units 21, 70, 71 and 10; a file that cannot be opened
// takes its fatal exit.
void OPEN_RUN_FILES(PreState& s);

void SET_UP_CHECKS(PreState& s);              // switches, lists and maps; layer elevations, linkage
void CHECK_BATHYMETRY(PreState& s);           // bathymetry values, surface and bottom layers
void CHECK_INPUT_FILES(PreState& s);          // the time-varying input files
void CHECK_CONTROL_VALUES(PreState& s);       // the control-file values
void CHECK_VOLUME_AREA_ELEVATION(PreState& s);
void CHECK_INITIAL_PROFILES(PreState& s);
void WRITE_REPORT(PreState& s);               // pre.opt

// Normal end: closes pre.opt, keeps or deletes pre.wrn and pre.err by the no-findings flags and
// shows the counts and "Normal termination"; without a terminal, the counts go to the screen's
// closing line (closing_line).
void FINISH_RUN(PreState& s);

// The one line that ends a run without a terminal: "Normal termination, 6 errors in pre.err,
// 22 warnings in pre.wrn" ("no errors", "no warnings" when none were counted).
std::string closing_line(int errors, int warnings);

}  // namespace pre
