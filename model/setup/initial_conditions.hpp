// Initial conditions and the first rates: temperatures, constituents, epiphyton, sediment, ice,
// eddy viscosity, densities and diffusivities of every waterbody, from uniform values or from the
// vertical and longitudinal initial-profile files; the first copy of the saved state; and, once
// the time-varying inputs are primed, the first kinetic rates.
#pragma once

namespace y4 {

struct State;

// Sets the initial state of every waterbody and the saved state. On a restart run only the
// densities, diffusivities and the saved state are computed; the rest comes from the restart
// file. Throws rt::InputError naming the file and line when a profile file is missing, holds a
// malformed number or ends before its last block.
void initial_conditions(State& s);

// The last step of the start-up, after the calendar date (GREGORIAN_DATE) and the set-up and
// first read-ahead of the time-varying inputs: when constituents are simulated, the first
// temperature factors and kinetic rates of every branch (segments US..DS, JW, JB, KT, IU, ID set).
void first_inputs(State& s);

}  // namespace y4
