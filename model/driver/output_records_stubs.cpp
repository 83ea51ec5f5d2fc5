// An empty restart record until the restart writer is built; the output sequence already calls
// it when it is due.
#include "model/driver/output_records.hpp"

namespace y4 {

void write_restart_file(State&) {}

}  // namespace y4
