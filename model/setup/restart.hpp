// The restart file: the whole model state that a later run continues from, as twelve
// list-directed records. write_restart_file is entered from the step's output sequence when the
// restart output is due (its schedule already advanced); read_restart_file once at start-up when
// the restart-input switch is on, after graph.npt and before the start values.
#pragma once

#include <string>

namespace y4 {

struct State;

// The name of the restart output file of day JDAY: "rso", INT(JDAY) without blanks, ".opt", cut
// to the 12 characters of RSOFN.
std::string restart_file_name(float JDAY);

// Writes records 1 to 12 to RSOFN (built from JDAY) on unit 31, replacing a file of that name,
// and closes it.
void write_restart_file(State& s);

// Reads records 1 to 12 from RSIFN on unit 11 and closes it. A missing file, a file that ends
// before the twelfth record is complete, a value that does not fit its item, or values left over
// after the twelfth record (a file written with other dimensions) throw rt::InputError naming
// the file and the record.
void read_restart_file(State& s);

}  // namespace y4
