// The stages of the start-up and of the time step that other subsystems and later work fill in.
// Each is a named call in its place in the run; until its computation is built it does nothing,
// or only the small part the rest of the step relies on (said at the function).
#pragma once

#include <string_view>

#include "model/output/screen.hpp"  // SCREEN_SETUP, SCREEN_END

namespace y4 {

struct State;

// ---- hydraulic structures and waterbody links ----
// Face velocities U(KT..KB(IU), IU-1) from the linked segment UHS(JB) of another waterbody.
void UPSTREAM_SURFACE_LINK(State& s);

// ---- one pass of the time step, in order ----
// Evaporation, precipitation, tributaries, distributed tributaries and lateral withdrawals.
void surface_water_budget(State& s);
// Per branch (JW, JB, KT, IU, ID set): branch inflow and boundary columns, densities, HDG.
void branch_inflows_and_heads(State& s);
// Per branch: wind stress, wave decay, junction momentum and lateral-inflow shear.
void wind_and_junction_terms(State& s);
// Per branch: vertical eddy viscosity AZ and diffusivities DZ, DZQ.
void vertical_eddy_viscosity(State& s);
// Per branch: shear and friction, advection, diffusion and gravity, and the column sums BHRHO,
// FLOW_SUM and MOM_SUM of the water surface.
void momentum_terms(State& s);

// ---- after the step is accepted, in order ----
// Surface heat exchange, shading, ice and temperature transport.
void heat_step(State& s);
// Layer addition and subtraction with the upstream segment changes, then the reset of the
// waterbody volume sums VOLSR and VOLTR, which the balances rebuild.
void layer_changes(State& s);

}  // namespace y4
