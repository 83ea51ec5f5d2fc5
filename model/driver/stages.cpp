// The stages that later work fills in; see stages.hpp for what each will do.
#include "model/driver/stages.hpp"

#include "model/driver/branch_boundaries.hpp"
#include "model/driver/eddy_viscosity.hpp"
#include "model/driver/heat_step.hpp"
#include "model/driver/layer_changes.hpp"
#include "model/driver/momentum.hpp"
#include "model/driver/state.hpp"
#include "model/driver/surface_budget.hpp"

namespace y4 {

void surface_water_budget(State& s) { surface_budget(s); }

void branch_inflows_and_heads(State& s) { BRANCH_BOUNDARIES(s); }

void wind_and_junction_terms(State& s) { WIND_AND_JUNCTION_TERMS(s); }

void vertical_eddy_viscosity(State& s) { VERTICAL_EDDY_VISCOSITY(s); }

void momentum_terms(State& s) { MOMENTUM_TERMS(s); }

void heat_step(State& s) { TEMPERATURE_STEP(s); }

void layer_changes(State& s) { surface_layer_changes(s); }

}  // namespace y4
