// Grid and hydrodynamic arrays: segments, layers, geometry, velocities, the
// hydrodynamic array HYD with its plane views, and the water-surface and viscosity solutions.
#pragma once

#include "runtime/array.hpp"
#include "runtime/text.hpp"

namespace y4 {

struct GridState {
    // (18) real
    rt::Array1<float> TOPOAZ;

    // (IMX) double
    rt::Array1<double> WS_LOWER, WS_UPPER, FLOW_SUM, MOM_SUM, WS_DIAG, WS_BETA, WS_GAMMA, BHRHO,
                       Z_SAVE, Z;

    // (IMX) integer
    rt::Array1<int> KTI, KTIOLD, KBMIN, KB, KBI;

    // (IMX) logical
    rt::Array1<bool> DYNAMIC_SHADE, ICE, ONE_LAYER, COLD_COLUMN;

    // (IMX) real
    rt::Array1<float> WSC, WIND2, CSHE, ET, RSW, RNET, RB, RC, RE, SHADE, QOUTWDO, TOUTWDO, SOD,
                      ELWS, BKT, REAER_RATE, ICETH, WIND_ICE, QU_FACE, QC, QSS_SEG, HRKT1, PGFAC,
                      BHKT, BHKTOLD, BHRKT1, BHRKTOLD, DLX, DLXR, VOLKT, EV, QDT, PRSNP, BKTOLD,
                      WSHX, WSHY, W10, CZ, FETCH, PHI0, FRIC, HKT, HKTOLD, AVHKT, AVHKT_SAVE,
                      HRKT1_SAVE, VEGTOPL, VEGTOPR, VEGDSTL, VEGDSTR, SRFL1, SRFR1, SRFL2, SRFR2,
                      SRFJD1, SHADEI, SRFJD2;

    // (KMX) real
    rt::Array1<float> VNORM, QSTRK;

    // (IMX,18) real
    rt::Array2<float> TOPO;

    // (IMX,NBR) real
    rt::Array2<float> FETCHD, FETCHU;

    // (KMX,IMX) double
    rt::Array2<double> ADX;

    // (KMX,IMX) logical
    rt::Array2<bool> INTERNAL_WEIR;

    // (KMX,IMX) real
    rt::Array2<float> DO_AEROBIC, DO_ANOXIC, DO_PRESENT, SED, B, EL, DZ, DZQ, DXCELL, PHYD, U_SAVE,
                      W_SAVE, AZ_SAVE, T2, TSRCE, QSS, BB, BR, BH, BHR, VOL, DECAY, DEPTHB, DEPTHM,
                      FRAC_P_SOLIDS, FRAC_P_FE, LAT_SHEAR, ADMXJ, QLAT;

    // (KMX,IMX) real, the momentum terms' own: BH/RHO of each column; the cube
    // root of each cell's hydraulic radius for the Manning friction with that radius; the wind
    // decay's exponent of each cell with its exponential.
    rt::Array2<float> MOMENTUM_WORK, MANNING_RADIUS, MANNING_ROOT, DECAY_EXPONENT, DECAY_EXP;

    // (4,IMX) real, the wind terms' own: the fetch and the wind speed each face's
    // wave period was last found for, and their two powers.
    rt::Array2<float> WAVE_POWERS;

    // (KMX,NWB) real
    rt::Array2<float> TVP, SEDVP, H, AVH;

    // (KMX,IMX,NHY) real: the hydrodynamic array
    rt::Array3<float> HYD;

    // Views of the planes of HYD (KMX,IMX), in plane order 1..15.
    rt::View2<float> NLIM, U, W, T1, RHO, AZ, SHEAR, ST, SB, ADMX, DM, HDG, ADMZ, HPG, GRAV;
};

}  // namespace y4
