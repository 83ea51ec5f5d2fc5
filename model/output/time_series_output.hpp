// The run-wide records of the time-series files (one per station) and of the four
// withdrawal-output files of every output segment, written by the step's output sequence when
// due (write_time_series_record and write_withdrawal_record, declared with the other records in
// output_records.hpp), and the start-up check of the stations' layer selectors.
#pragma once

#include "model/output/output_records.hpp"

namespace y4 {

struct State;

// The waterbody whose records time-series station segment i receives: the first JW with
// US(BS(JW))-1 <= i <= DS(BE(JW))+1; 0 when there is none.
int station_waterbody(const State& s, int i);

// The layer that station n reports in waterbody jw: the layer number |ETSR(n)| (truncated) when
// ETSR(n) < 0, otherwise the first layer KTWB(jw)..KB(I) whose bottom lies deeper than ETSR(n)
// below the surface, or KB(I) when there is none.
int station_layer(const State& s, int n, int jw);

// Refuses (rt::InputError naming the control file and the station) a time-series station whose
// segment lies in no waterbody, or whose layer selector ETSR < 0 gives a layer above layer 1
// (-1 < ETSR < 0) or below the bottom layer KB of the station's segment. Called at start-up,
// after the initial geometry, as the output files are opened (new run and restart alike).
void check_station_layers(const State& s);

}  // namespace y4
