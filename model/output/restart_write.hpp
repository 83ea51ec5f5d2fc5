// The restart file's writer: the whole model state that a later run continues from, as fifteen
// list-directed records. write_restart_file is entered from the step's output sequence when the
// restart output is due (its schedule already advanced). The reader is model/setup/restart.hpp.
#pragma once

#include <string>

namespace y4 {

struct State;

// The name of the restart output file of day JDAY: "rso", INT(JDAY) without blanks, ".opt", cut
// to the 12 characters of RSOFN.
std::string restart_file_name(float JDAY);

// Writes records 1 to 15 to RSOFN (built from JDAY) on unit 31, replacing a file of that name,
// and closes it.
void write_restart_file(State& s);

}  // namespace y4
