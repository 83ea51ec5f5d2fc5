// The kinetic source entries of oxygen, nutrients, silica and iron, organic matter and inorganic
// carbon, the carbonate equilibrium, the sediment compartment, the epiphyton groups and the surface
// gas transfer: the entries the constituent step dispatches to per branch.
//
// Each but GAS_TRANSFER works on the branch the caller has set (JW, JB, KT, IU, ID), covers the
// cells K = KT..KB(I), I = IU..ID, writes its planes of CSRC (and of KIN_FLUX, CDER, its own state)
// and leaves the shared I at ID+1. The rates they read are those REACTION_RATES left for the branch.
// Bodies: oxygen_sources.cpp (DO_SOURCES, GAS_TRANSFER), nutrient_sources.cpp, silica_iron_sources.cpp,
// organic_matter_sources.cpp, carbonate.cpp (TIC_SOURCES, CARBONATE_EQUILIBRIUM), sediment.cpp and
// epiphyton.cpp; the flux plane numbers they write are named in flux_planes.hpp.
#pragma once

namespace y4 {

struct State;

// Kinetic source of dissolved oxygen (DOSRC) with the surface reaeration at ice-free cells.
void DO_SOURCES(State& s);
// Kinetic sources of phosphate, ammonium and nitrate (PO4SRC, NH4SRC, NO3SRC).
void PO4_SOURCES(State& s);
void NH4_SOURCES(State& s);
void NO3_SOURCES(State& s);
// Kinetic sources of dissolved and particulate silica and of iron (DSISRC, PSISRC, FESRC).
void DSI_SOURCES(State& s);
void PSI_SOURCES(State& s);
void FE_SOURCES(State& s);
// Kinetic sources of labile and refractory dissolved and particulate organic matter.
void LDOM_SOURCES(State& s);
void RDOM_SOURCES(State& s);
void LPOM_SOURCES(State& s);
void RPOM_SOURCES(State& s);
// Kinetic source of inorganic carbon (TICSRC) with the surface carbon-dioxide exchange.
void TIC_SOURCES(State& s);
// pH and the carbonate species (CDER planes 20..23) from TIC, ALK, T2 and TDS.
void CARBONATE_EQUILIBRIUM(State& s);
// Advances the organic sediment compartment SED of the branch's cells by one step DLT.
void SEDIMENT_COMPARTMENT(State& s);
// Rates and limits of epiphyton group JE; advances its biomass EPIBIO and concentration EPC.
void EPIPHYTON_GROUP(State& s, int JE);
// Surface gas-transfer velocity REAER_RATE(I) of segment I (JW, JB, I, KT set).
void GAS_TRANSFER(State& s);

}  // namespace y4
