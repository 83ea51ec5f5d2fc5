// The preprocessor's dimensions from the four dimension cards, the counts derived from them and
// the constituent numbers that index every constituent array.
#pragma once

namespace pre {

struct PreDims {
    // "GRID    "
    int NWB = 0, NBR = 0, IMX = 0, KMX = 0;
    // "IN/OUTFL"
    int NTR = 0, NST = 0, NIW = 0, NWD = 0, NGT = 0, NSP = 0, NPI = 0, NPU = 0;
    // "CONSTITU"
    int NGC = 0, NSS = 0, NAL = 0, NEP = 0, NBOD = 0;
    // "MISCELL "
    int NDAY = 0;

    // Derived counts: inflows and withdrawals of every kind, and the constituents.
    int NTRT = 0, NWDT = 0, NCT = 0;
    // Fixed counts: hydrodynamic print variables, derived variables, kinetic fluxes.
    static constexpr int NHY = 15, NDC = 23, NFL = 73;

    // Constituent numbers (TDS is 1).
    int NGCS = 2, NGCE = 0;
    int NSSS = 0, NSSE = 0;
    int NPO4 = 0, NNH4 = 0, NNO3 = 0, NDSI = 0, NPSI = 0, NFE = 0;
    int NLDOM = 0, NRDOM = 0, NLPOM = 0, NRPOM = 0;
    int NBODS = 0, NBODE = 0;
    int NAS = 0, NAE = 0;
    int NDO = 0, NTIC = 0, NALK = 0;

    // Next free unit number: per-waterbody files from 22 upward, then graph.npt and the
    // time-varying input files on the first unit after them.
    int NUNIT = 22;
};

}  // namespace pre
