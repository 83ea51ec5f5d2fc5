// The restart file's reader, in two parts: read_restart_file once at start-up when the
// restart-input switch is on, after graph.npt and before the start values (records 1 to 12),
// and read_restart_continuation at the end of the start-up, after the first kinetic rates and
// before the output files open (records 13 to 15, over what the start-up derived afresh). The
// writer is model/output/restart_write.hpp; both walk the item list of restart_records.hpp.
#pragma once

namespace y4 {

struct State;

// Reads records 1 to 12 from RSIFN on unit 11 and leaves the unit open for the continuation;
// RESTART_CONTINUES tells whether the file holds more. A missing file, a file that ends before
// the twelfth record is complete or a value that does not fit its item throw rt::InputError
// naming the file and the record.
void read_restart_file(State& s);

// Reads records 13 to 15 and closes unit 11. A file that ends after record 12 (written before
// these records existed) leaves the state as the start-up derived it and writes one warning to
// y4.wrn. A file that ends inside them, a value that does not fit its item, or values left after
// the last record (a file written with other dimensions) throw rt::InputError naming the file
// and the record.
void read_restart_continuation(State& s);

}  // namespace y4
