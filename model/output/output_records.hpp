// The records of the profile, spreadsheet, vector-plot, contour-plot, kinetic-flux, time-series
// and withdrawal-output files, written by the step's output sequence
// (step_outputs) when their schedules are due; the schedule has already been advanced.
// The per-waterbody records work on waterbody JW. A writer that only reads the state takes it
// const, with the unit table it writes to beside it.
#pragma once

namespace rt {
class Units;
}

namespace y4 {

struct State;

void write_profile_record(State& s);
void write_spreadsheet_record(State& s);
void write_vector_plot_record(const State& s, rt::Units& units);
void write_contour_plot_record(const State& s, rt::Units& units);
void write_flux_record(State& s);
void write_time_series_record(State& s);
void write_withdrawal_record(State& s);

}  // namespace y4
