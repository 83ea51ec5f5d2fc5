// Dimensions of the model, the counts derived from them, the constituent index numbers and
// the fixed counts and constants. The dimensions come from the control file's dimension cards;
// compute_derived_counts (allocate.hpp) sets the derived counts and the index numbers.
#pragma once

namespace y4 {

struct DimState {
    // Grid (card 2).
    int NWB = 0;  // waterbodies
    int NBR = 0;  // branches
    int IMX = 0;  // segments (all branches together)
    int KMX = 0;  // layers
    // Inflows, outflows and structures (card 3); NST is raised by the structure set-up.
    int NTR = 0;  // tributaries
    int NST = 0;  // outlet structures per branch (the largest count)
    int NIW = 0;  // internal weirs
    int NWD = 0;  // withdrawals
    int NGT = 0;  // gates
    int NSP = 0;  // spillways
    int NPI = 0;  // pipes
    int NPU = 0;  // pumps
    // Constituent groups (card 4); NSS, NAL, NEP, NBOD drop to 0 when constituents are off.
    int NGC = 0;   // generic constituents
    int NSS = 0;   // suspended-solids groups
    int NAL = 0;   // algal groups
    int NEP = 0;   // epiphyton groups
    int NBOD = 0;  // CBOD groups
    // Length of every date and frequency list (card 5).
    int NDAY = 0;
    // Time-series stations (card 85) and withdrawal-output segments (card 90).
    int NITSR = 0;  // time-series stations
    int NIWDO = 0;  // withdrawal-output segments

    // Derived counts.
    int NTRT = 0;  // inflow slots: tributaries, then one for each gate, spillway, pipe and pump
    int NWDT = 0;  // withdrawal slots: withdrawals, then the same
    int NEPT = 0;  // extent of the epiphyton parameter arrays, at least 1
    int NCT = 0;   // constituents

    // Constituent index numbers (dissolved solids is constituent 1).
    int NGCE = 0;   // last generic constituent
    int NSSS = 0;   // first suspended-solids group
    int NSSE = 0;   // last suspended-solids group
    int NPO4 = 0;   // phosphate
    int NNH4 = 0;   // ammonium
    int NNO3 = 0;   // nitrate
    int NDSI = 0;   // dissolved silica
    int NPSI = 0;   // particulate biogenic silica
    int NFE = 0;    // iron
    int NLDOM = 0;  // labile dissolved organic matter
    int NRDOM = 0;  // refractory dissolved organic matter
    int NLPOM = 0;  // labile particulate organic matter
    int NRPOM = 0;  // refractory particulate organic matter
    int NBODS = 0;  // first CBOD group
    int NBODE = 0;  // last CBOD group
    int NAS = 0;    // first algal group
    int NAE = 0;    // last algal group
    int NDO = 0;    // dissolved oxygen
    int NTIC = 0;   // total inorganic carbon
    int NALK = 0;   // alkalinity (the last constituent)

    // Fixed counts and constants.
    static constexpr int NFL = 73;   // kinetic flux terms
    static constexpr int NHY = 15;   // hydrodynamic output variables
    static constexpr int NDC = 23;   // derived constituents
    static constexpr int N19 = 19;   // culvert nodes
    static constexpr int N7 = 7;     // pipe routine constant
    static constexpr float PI = 3.1415927f;  // pi
    static constexpr float G = 9.81f;  // gravity, m/s^2
};

}  // namespace y4
