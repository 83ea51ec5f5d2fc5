// The culvert solver: one sub-step of the unsteady open-channel equations along one pipe, on a
// staggered grid of seven nodes (velocities at 1, 3, 5, 7, depths at 2, 4, 6), weighted 0.55 new
// and 0.45 old, solved as one 7 by 7 system by LU decomposition. A full node is carried by the
// crown slot of the circular section. Non-positive depths are smoothed to a straight profile and
// reported in culvert.wrn. OPEN_CHANNEL_INITIALIZE makes the state's CulvertSolver object.
#pragma once

#include "runtime/array.hpp"

namespace y4 {

struct State;

inline constexpr int N7 = 7;      // culvert grid nodes and unknowns
inline constexpr int NNMAX = 19;  // length of the work vectors, leading dimension of CM
inline constexpr int CULVERT_UNIT = 391;
inline constexpr const char* CULVERT_FILE = "culvert.wrn";

class CulvertSolver {
public:
    CulvertSolver();

    rt::Array1<float> YN, VN, VNOLD, VX, RH, AY, TY, RHS;  // (NNMAX), by node number
    rt::Array2<float> CM;                                    // (NNMAX,NNMAX) column-major system
    rt::Array1<int> PIV;                                     // (NNMAX) row interchanges
    bool warning_open = false;                               // culvert.wrn opened in this run
};

void OPEN_CHANNEL_INITIALIZE(State& s);

// One sub-step of DT seconds of pipe JP (the current pipe of the state's Pipes object) between the
// water levels ELU and ELD at its ends: Q receives the mean of the four node discharges, and the
// pipe's grid state (YPI, VPI, YPIOLD, VPIOLD, DLTPI, QPIOLD, PIPE_VMAX, PIPE_FIRST, PIPE_RESTART)
// is advanced. JDAY is used only in the warning line.
void CULVERT_SOLVE(State& s, float ELU, float ELD, float& Q, int JP, float DT, float JDAY);

}  // namespace y4
