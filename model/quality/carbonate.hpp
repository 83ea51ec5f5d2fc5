// The pieces of the carbonate equilibrium (carbonate.cpp), shared by CARBONATE_EQUILIBRIUM and
// its tests: the equilibrium constants of a cell, its ionic strength and the pH search.
#pragma once

namespace y4 {

struct State;

// The activity coefficient G1 and the equilibrium constants of water (KW) and of the two
// dissociations of carbonic acid (K1, K2) at temperature t (deg C) and ionic strength S.
struct CarbonateConstants {
    CarbonateConstants(float t, float S);
    // The charge balance at hydrogen-ion activity h, with TIC and alkalinity in mol/l and eq/l:
    // positive below the equilibrium's activity, falling through 0 at it.
    float charge_balance(float h, float tic_molar, float alk_molar) const;
    float G1 = 0.0f, KW = 0.0f, K1 = 0.0f, K2 = 0.0f;
};

// The ionic strength of a cell of waterbody jw whose plane 1 holds c1: from dissolved solids, or
// from salinity; 0 for a waterbody that carries neither.
float ionic_strength(const State& s, int jw, float c1);

// log10 of the hydrogen-ion activity for TIC and alkalinity in g/m3, by the stepped search that
// starts 2.1 below the previous pH (from -14 without one) and ends within 0.01 below the root.
float carbonate_log_h(const CarbonateConstants& c, float tic, float alk, float previous_ph);

}  // namespace y4
