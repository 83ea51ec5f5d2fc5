// The time loop: the time start values, the head of the loop (end test, read-ahead and
// interpolation of the time-varying inputs, the step shortened to the next input date), the
// passes of one step with the cell stability limit, rejection and restore of the saved state,
// the depths of the accepted state and the end-of-step time bookkeeping. Entered from the run
// after the start-up; left at its head to the normal end of the run.
#pragma once

namespace y4 {

struct State;
class TIME_VARYING_DATA;

// Watches the loop at two points (tests, and whoever needs to see every pass).
class LoopObserver {
public:
    virtual ~LoopObserver() = default;
    // At the re-entry point of every pass, after the per-pass arrays are cleared.
    virtual void pass_begins(const State&) {}
    // After the end-of-step bookkeeping and the outputs of an accepted step.
    virtual void step_ends(const State&) {}
};

// The time start values (JDAY, ELTM, DLT, MINDLT, DLTOLD, NIT, NV, DLTDP for a new run; the
// unused step dates, NXTIN, the day counters and DLTS for every run). Refuses, as bad control
// file input, a step period whose largest step is not positive or whose safety fraction lies
// outside (0, 1]: a rejected step could then never become shorter.
void time_start_values(State& s);

// Runs the loop until END_RUN is found at its head. tvd may be null (a state built by hand
// without input files): the step is then never shortened to an input date. A FatalEnd raised by
// a process below the driver becomes that end's message in y4.err, the windows' message and
// rt::Stop (fatal_ends.hpp).
void TIME_LOOP(State& s, TIME_VARYING_DATA* tvd, LoopObserver* observer = nullptr);

// ---- the pieces of one step, in order ----
// Head steps 2 to 6: read-ahead, interpolation, shortening to the next input date.
void loop_head(State& s, TIME_VARYING_DATA* tvd);
// Head step 7, the re-entry point of a rejected step: QINSTR, TINSTR, CINSTR, ADMXJ, QLAT := 0.
void clear_pass_arrays(State& s);
// Stages 1 to 4 of the step: structures, surface budget, per-branch boundaries, momentum and
// viscosity, then per branch the water surface and the velocities.
void hydrodynamic_pass(State& s);
// The cell limit of every active cell and the decision. Returns true when the step is accepted;
// a rejected step has been restored and DLT shortened. Ends the run (unstable water surface)
// when a surface layer is negative at the minimum step.
bool time_step_limit(State& s);
// Restore of the state of the start of the step (step 4 of a rejection).
void restore_saved_state(State& s);
// DEPTHB and DEPTHM of the accepted state.
void accepted_depths(State& s);
// NIT, ELTM, JDAY, the next step length and period, the day counters and the calendar date.
void end_of_step(State& s);

}  // namespace y4
