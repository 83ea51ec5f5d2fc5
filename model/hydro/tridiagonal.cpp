// The instance of the shared tridiagonal solver the model calls: 8-byte solutions (the water
// surface). The velocities' and the transport's solves follow its arithmetic per system, many
// systems side by side, into 4-byte solutions.
#include "model/hydro/tridiagonal.hpp"

namespace y4 {

template void tridiagonal<double>(int, const double*, const double*, const double*, const double*, double*, double*,
                                  double*);

}  // namespace y4
