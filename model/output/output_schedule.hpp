// The output schedule: the due test and advance shared by every output kind, its start values
// for a new run and after a restart, and the outputs of one step in their fixed order.
// Entered by the start-up (output_schedule_start_values) and by the end of every time step
// (step_outputs).
#pragma once

#include "runtime/array.hpp"

namespace y4 {

struct State;

// The due test of one output kind with its dates XD, frequencies XF, date pointer XDP and next
// output day NXTMX. Nothing is done when the kind is off. The output is due when JDAY has reached
// NXTMX or the next date XD(XDP+1); a pointer already at the last entry of the list has no next
// date. When due, the pointer advances by at most one date (NXTMX then restarts from that date)
// and NXTMX advances by one frequency XF(XDP). Returns whether the output is due.
bool OUTPUT_SCHEDULE(bool on, float JDAY, rt::View1<float> XD, rt::View1<float> XF, int& XDP,
                     float& NXTMX);

// Start values of every schedule (start-up, after the time start values). A new run starts
// every pointer at 1, moves the dates before TMSTRT to TMSTRT (all lists but WDOD) and takes the
// next output days from the first dates; after a restart the pointers and next days are those of
// the restart file. In both cases the entries after each list's last date, and those of DLTD
// after NDLT, become TMEND+1. A kind that is on with a frequency not greater than 0 is refused
// (rt::InputError naming the control file, the list and the entry).
void output_schedule_start_values(State& s);

// Every output of the step that is due, in order: for each waterbody the snapshot, profile,
// spreadsheet, vector plot, contour plot, kinetic flux and screen refresh; then UPDATE_VIEWERS
// is set; then time series, withdrawal output and the restart file. Each kind's schedule is
// advanced before its record is written.
void step_outputs(State& s);

}  // namespace y4
