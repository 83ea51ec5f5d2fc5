// Dimensions of the model, the counts derived from them, the constituent index numbers and
// the fixed counts and constants. The dimensions come from the control file's dimension cards;
// compute_derived_counts (allocate.hpp) sets the derived counts and the index numbers.
#pragma once

namespace y4 {

struct DimState {
    // Grid (card 2).
    int NWB = 0, NBR = 0, IMX = 0, KMX = 0;
    // Inflows, outflows and structures (card 3); NST is raised by the structure set-up.
    int NTR = 0, NST = 0, NIW = 0, NWD = 0, NGT = 0, NSP = 0, NPI = 0, NPU = 0;
    // Constituent groups (card 4); NSS, NAL, NEP, NBOD drop to 0 when constituents are off.
    int NGC = 0, NSS = 0, NAL = 0, NEP = 0, NBOD = 0;
    // Length of every date and frequency list (card 5).
    int NDAY = 0;
    // Time-series stations (card 85) and withdrawal-output segments (card 90).
    int NITSR = 0, NIWDO = 0;

    // Derived counts: inflow slots, withdrawal slots, epiphyton parameter extent, constituents.
    int NTRT = 0, NWDT = 0, NEPT = 0, NCT = 0;

    // Constituent index numbers (dissolved solids is constituent 1).
    int NGCE = 0, NSSS = 0, NSSE = 0;
    int NPO4 = 0, NNH4 = 0, NNO3 = 0, NDSI = 0, NPSI = 0, NFE = 0, NLDOM = 0, NRDOM = 0,
        NLPOM = 0, NRPOM = 0;
    int NBODS = 0, NBODE = 0, NAS = 0, NAE = 0;
    int NDO = 0, NTIC = 0, NALK = 0;

    // Fixed counts and constants.
    static constexpr int NFL = 73;   // kinetic flux terms
    static constexpr int NHY = 15;   // hydrodynamic output variables
    static constexpr int NDC = 23;   // derived constituents
    static constexpr int N19 = 19;   // culvert nodes
    static constexpr int N7 = 7;     // pipe routine constant
    static constexpr float PI = 3.1415927f;
    static constexpr float G = 9.81f;  // gravity, m/s^2
};

}  // namespace y4
