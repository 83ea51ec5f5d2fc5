// The run-status window refresh: empty until the run-status windows are built. The output
// sequence already calls it for every due screen refresh.
#include "model/output/screen.hpp"

namespace y4 {

void SCREEN_UPDATE(State&) {}

}  // namespace y4
