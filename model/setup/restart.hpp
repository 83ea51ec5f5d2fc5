// The restart file's reader: read_restart_file once at start-up when the restart-input switch is
// on, after graph.npt and before the start values. The writer is model/output/restart_write.hpp;
// both walk the item list of restart_records.hpp.
#pragma once

namespace y4 {

struct State;

// Reads records 1 to 12 from RSIFN on unit 11 and closes it. A missing file, a file that ends
// before the twelfth record is complete, a value that does not fit its item, or values left over
// after the twelfth record (a file written with other dimensions) throw rt::InputError naming
// the file and the record.
void read_restart_file(State& s);

}  // namespace y4
