// The phases of the run that follow the control-file cards. Each is a named step in its place
// in the run; those not built yet do nothing.
#include "preprocessor/phases.hpp"

namespace pre {

}  // namespace pre
