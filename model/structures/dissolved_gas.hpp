// Dissolved gas in the water released below a spillway or a gate.
#pragma once

namespace y4 {

struct State;

// Structure kinds of TOTAL_DISSOLVED_GAS.
constexpr int GAS_SPILLWAY = 0;
constexpr int GAS_GATE = 1;

// Replaces C (g/m^3) by the dissolved-gas concentration of the water released below spillway
// (kind 0) or gate (any other kind) number js, at temperature t (deg C), from the structure's gas
// equation and flow, with the altitude factor PALT that the caller has just set. Relations 1 and 2
// give at least saturation and at most 1.45 times it; any other relation aerates the deficit.
void TOTAL_DISSOLVED_GAS(State& s, int kind, int js, float t, float& c);

}  // namespace y4
