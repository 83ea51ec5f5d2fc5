// The output files: their names, opening and headers at the start of a new run, and their
// reopening for appending after a restart, with the spreadsheet, profile and time-series files
// moved back to the restart day. Entered once from the start-up, after the first inputs.
#pragma once

#include <string>

#include "runtime/text.hpp"

namespace y4 {

struct State;

// Opens every output file whose switch is on: with its header in a new run; for appending (and
// repositioned where the file kind asks) after a restart, when only the withdrawal-output files
// are made anew. Also makes the run's snapshot state (parsing the table formats). Throws
// rt::InputError when a file cannot be opened or read back, and when a time-series station or a
// withdrawal-output segment lies in no waterbody.
void open_output_files(State& s);

// The name of time-series file n: TSRFN up to its first "." (empty when it has none), "_", n,
// ".opt".
std::string time_series_file_name(const rt::Name& TSRFN, int n);

// The name of a withdrawal-output file: prefix ("qwo_", "two_", "cwo_", "dwo_"), the segment
// number and ".opt".
std::string withdrawal_file_name(const char* prefix, int segment);

// The number of profiles waterbody JW's run will write, walking its profile dates and
// frequencies from TMSTRT to TMEND (0 when TMSTRT is after TMEND). A date list that holds NDAY
// dates ends the walk's date advance at its last entry.
int profile_count(const State& s, int jw);

// The first waterbody whose segments US(BS)..DS(BE) hold segment i, 0 when none does (the
// waterbody of a withdrawal-output segment).
int waterbody_of_segment(const State& s, int i);

}  // namespace y4
