// Sizing of the model state: derived counts and constituent index numbers, the allocation of
// every array with its views at start-up, the first start values and the first unit numbers;
// and the few arrays whose extents are known only later in the start-up. The rooms' set-up
// calls that follow the allocation are in model/setup/process_setup.hpp (allocate_state).
#pragma once

#include "model/state/state.hpp"

namespace y4 {

// NTRT, NWDT, NEPT, the constituent index numbers and NCT from the dimension counts.
void compute_derived_counts(State& s);

// The main allocation after the dimension cards: derived counts, every array except those
// allocated later, the views, the values cleared before card 6 is read and the first unit
// numbers (NUNIT from 40: BTH, VPR, LPR per waterbody, then GRF).
// Throws rt::Stop when memory cannot be obtained.
void allocate_arrays(State& s);

// ITSR and ETSR after card 85 (NITSR).
void allocate_time_series(State& s);
// IWDO after card 90 (NIWDO); the withdrawal-output sums are widened to NIWDO entries when
// there are more withdrawal-output segments than their extents hold.
void allocate_withdrawal_outputs(State& s);
// TSRUNIT (NITSR) and WDOUNIT (NIWDO,4) after the bathymetry has been read.
void allocate_output_units(State& s);
// The eight structure tables from the current (raised) NST: ESTR_W, WSTR_W, QSTR, KTSTR_W,
// KBSTR_W, SINKC_W, POINT_SINK (NST,NBR) and QSTRK (KMX).
void allocate_structure_tables(State& s);
// Frees the control-file structure arrays ESTR, KBSTR, KTSTR, WSTR and SINKC once copied.
void free_structure_cards(State& s);

// Sets the views into HYD, CONC_KIN, CSRC, ALG_RATES, EPI_RATES, KIN_FLUX, CDER and OUTUNIT
// (called by allocate_arrays; exposed for states built by hand).
void set_views(State& s);

}  // namespace y4
