// The groups of CHECK_CONTROL_VALUES, in the order the stage makes them (control_checks.cpp).
#pragma once

#include "preprocessor/state/pre_state.hpp"

namespace pre {

void CHECK_CONTROL_VALUES(PreState& s);  // the control-file values

// "Control file": time controls, channel slope, initial conditions, waterbody type.
void check_time_and_initial_conditions(PreState& s);
// Calculations, interpolation, dead sea, heat exchange, ice, transport, hydraulic coefficients,
// vertical eddy viscosity and bottom friction.
void check_switches_and_coefficients(PreState& s);
// "  inflow/outflow": outlet structures and pipes.
void check_outlets_and_pipes(PreState& s);
void check_spillways(PreState& s);
// Pumps, internal weirs, lateral withdrawals, tributaries and distributed tributaries; ends with
// the heading "Output controls".
void check_pumps_weirs_withdrawals_tributaries(PreState& s);
// The output-control groups under "Output controls".
void check_output_control(PreState& s);
// "Constituents": the constituent control groups.
void check_constituent_control(PreState& s);
// "  kinetic coefficients": the kinetic coefficient groups, the sediment oxygen demand and the
// reaeration; the last group of the stage.
void check_kinetic_coefficients(PreState& s);
// Values no water body or run can have that the groups above have no row for.
void check_control_limits(PreState& s);

}  // namespace pre
