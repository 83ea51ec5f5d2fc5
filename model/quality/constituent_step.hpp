// The constituent step of an accepted time step, after the temperature transport, when
// constituents are on: per branch the sediment compartment, epiphyton, altitude factor, rates,
// kinetic sources and the sources carried by water (CSRCE); the kinetic-flux sums; the transport
// of every active constituent from C1 to C2; the derived quantities.
#pragma once

namespace y4 {

struct State;

// The whole step; nothing when CONSTITUENTS is off. Leaves JW, KT, JB, IU and ID at the last
// branch.
void constituent_step(State& s);

// What the readers of every step need of the kinetics of each waterbody (Kinetics::needs): from
// switches that hold for the whole run, decided once at the end of the start-up.
void set_kinetic_needs(State& s);

// Its parts, in the order the step runs them, for tests that look between them.
// First whether the derived quantities are due (Kinetics::derived_due); then per branch:
// sediment, epiphyton, PALT, rates when UPDATE_RATES, kinetic sources when UPDATE_KINETICS, then
// the external sources of every active constituent. The sediment, epiphyton and carbonate run
// where they are read, the rates as far as they are read (REACTION_RATES).
void constituent_sources(State& s);
// Per branch and active constituent: C1 to C2 with CSRCE and CSRC, reusing the vertical
// coefficients of the temperature pass.
void constituent_transport(State& s);

// The derived quantities when an output due at the end of this step reads them (as
// constituent_sources found), else only the index scalars they leave.
void constituent_derived_quantities(State& s);

// The dispatch: the kinetic source entries (kinetic_sources.hpp) of the active constituents of
// the current branch, in dispatch order, and the carbonate entries when CARBONATE_CALC(JW). (Not
// named kinetic_sources: that is the namespace of kinetic_source_support.hpp.)
void kinetic_dispatch(State& s);
// The mass carried into and out of the current branch by water for constituent JC, into CSRCE.
void external_sources(State& s, int jc);

}  // namespace y4
