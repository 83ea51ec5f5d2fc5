// The records of the profile, spreadsheet, vector-plot, contour-plot, kinetic-flux, time-series
// and withdrawal-output files, written by the step's output sequence
// (step_outputs) when their schedules are due; the schedule has already been advanced.
// The per-waterbody records work on waterbody JW.
#pragma once

namespace y4 {

struct State;

void write_profile_record(State& s);
void write_spreadsheet_record(State& s);
void write_vector_plot_record(State& s);
void write_contour_plot_record(State& s);
void write_flux_record(State& s);
void write_time_series_record(State& s);
void write_withdrawal_record(State& s);

}  // namespace y4
