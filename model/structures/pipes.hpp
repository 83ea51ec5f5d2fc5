// Pipes (culverts) between two segments: PIPE_FLOW_INITIALIZE makes the state's Pipes object at
// start-up; PIPE_DISCHARGE, once per time step, decides from the water levels at the two ends
// whether each pipe flows and which levels govern its ends (plain, or a free outfall at critical
// depth), advances the culvert solution over the step in Courant-limited sub-steps and leaves the
// pipe's mean flow over the step in QPI.
#pragma once

#include "runtime/array.hpp"

namespace y4 {

struct State;

class Pipes {
public:
    explicit Pipes(int npi);

    rt::Array1<bool> PIPE_FIRST;    // (NPI) not solved yet: the next solution starts from still water
    rt::Array1<bool> PIPE_RESTART;  // (NPI) stored solution not valid: start from a straight profile
    rt::Array1<float> PIPE_VMAX;    // (NPI) largest velocity magnitude of the last solution, m/s

    // The pipe being solved: diameter, length, Manning n, minor-loss coefficient, bottom
    // elevations of the upstream and downstream ends.
    float PIPE_DIAM_CUR = 0.0f, PIPE_LENGTH_CUR = 0.0f, PIPE_FRICTION_CUR = 0.0f, PIPE_MINOR_LOSS_CUR = 0.0f,
          PIPE_EUP_CUR = 0.0f, PIPE_EDN_CUR = 0.0f;

    // The three flags as they stood at the start of the step, for a rejected step.
    rt::Array1<bool> FIRST_SAVE, RESTART_SAVE;
    rt::Array1<float> VMAX_SAVE;
};

// Makes the Pipes object: every pipe unsolved, PIPE_VMAX 0.01, and QPIOLD 0.01.
void PIPE_FLOW_INITIALIZE(State& s);

// QPI(1..NPI) for this step (positive from IUPI to IDPI); NIT = 0 advances every flowing pipe
// in ten sub-steps of DLT/10.
void PIPE_DISCHARGE(State& s, int NIT, float JDAY);

// The pipe state of the start of the step (YPI, VPI, YPIOLD, VPIOLD, DLTPI, QPIOLD and the three
// flags), taken before PIPE_DISCHARGE and put back when the step is rejected and repeated.
void save_pipe_state(State& s);
void restore_pipe_state(State& s);

}  // namespace y4
