// The two instances of the shared tridiagonal solver: 8-byte solutions (the water surface) and
// 4-byte solutions (velocities, temperatures and concentrations).
#include "model/hydro/tridiagonal.hpp"

namespace y4 {

template void tridiagonal<double>(int, const double*, const double*, const double*, const double*, double*, double*,
                                  double*);
template void tridiagonal<float>(int, const double*, const double*, const double*, const double*, double*, double*,
                                 float*);

}  // namespace y4
