// The kinetic sources of the constituent groups: one generic constituent (settling, zero- and
// first-order decay), one suspended-solids group (settling), one algal group (net growth and
// settling) and one CBOD group (first-order decay).
//
// Each works on the branch the caller has set (JW, KT, IU, ID), writes the group's plane of CSRC
// for the cells K = KT..KB(I), I = IU..ID from the rates REACTION_RATES left, and leaves the
// shared I at ID+1. None writes a kinetic-flux plane.
#pragma once

namespace y4 {

struct State;

// Generic constituent JG (CSRC plane JG+1): settling CGS, zero-order decay CG0DK and first-order
// decay CG1DK, times CGQ10^(T2-20) unless CGQ10 is 0.
void GENERIC_SOURCES(State& s, int JG);
// Suspended-solids group JS: settling SSS into and out of each cell.
void SOLIDS_SETTLING(State& s, int JS);
// Algal group JA: (growth - excretion - mortality - respiration) times the biomass, plus settling.
void ALGAE_SOURCES(State& s, int JA);
// CBOD group JBOD: -CBOD_DECAY times the concentration.
void CBOD_SOURCES(State& s, int JBOD);

}  // namespace y4
