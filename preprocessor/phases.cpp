// The phases of the run that follow the control-file cards. Each is a named step in its place
// in the run; those not built yet do nothing.
#include "preprocessor/phases.hpp"

namespace pre {

void SET_UP_CHECKS(PreState&) {}
void CHECK_BATHYMETRY(PreState&) {}
void CHECK_INPUT_FILES(PreState&) {}
void CHECK_VOLUME_AREA_ELEVATION(PreState&) {}
void CHECK_INITIAL_PROFILES(PreState&) {}
void WRITE_REPORT(PreState&) {}

}  // namespace pre
