// Grid and hydrodynamic arrays: segments, layers, geometry, velocities, the
// hydrodynamic array HYD with its plane views, and the water-surface and viscosity solutions.
// Index i is the segment (1..IMX), k the layer (1..KMX, downward), jb the branch, jw the waterbody.
#pragma once

#include "runtime/array.hpp"
#include "runtime/text.hpp"

namespace y4 {

struct GridState {
    // Topographic shading directions (18) real
    rt::Array1<float> TOPOAZ;  // azimuth of each of the 18 directions the shade file gives an angle for, rad

    // Water-surface solution and momentum column sums (IMX) double
    rt::Array1<double> WS_LOWER;  // lower diagonal of the water-surface tridiagonal system
    rt::Array1<double> WS_UPPER;  // upper diagonal of the water-surface tridiagonal system
    rt::Array1<double> FLOW_SUM;  // right-hand side: column flow sum, then the system's right side
    rt::Array1<double> MOM_SUM;   // column sum of the momentum terms at the right face
    rt::Array1<double> WS_DIAG;   // main diagonal of the water-surface system
    rt::Array1<double> WS_BETA;   // forward-sweep coefficient of the tridiagonal solution
    rt::Array1<double> WS_GAMMA;  // forward-sweep right side of the tridiagonal solution
    rt::Array1<double> BHRHO;     // column sum of the face area over density, BHR/RHO, m^5/kg
    rt::Array1<double> Z_SAVE;    // Z kept for a rejected step (and while a segment is added at the branch head), m
    rt::Array1<double> Z;         // water-surface depression below the top of layer KT, m (down positive)

    // Layer indices of each segment (IMX) integer
    rt::Array1<int> KTI;     // layer of the water surface (the top layer holding water)
    rt::Array1<int> KTIOLD;  // KTI kept for a rejected step
    rt::Array1<int> KBMIN;   // bottom layer of the right face: the smaller KB of the segment and the next
    rt::Array1<int> KB;      // bottom active layer
    rt::Array1<int> KBI;     // bottom active layer of the initial grid

    // Column switches (IMX) logical
    rt::Array1<bool> DYNAMIC_SHADE;  // shade computed from vegetation and topography (shade file value < 0)
    rt::Array1<bool> ICE;            // ice cover present
    rt::Array1<bool> ONE_LAYER;      // only one active layer (KT equals KB)
    rt::Array1<bool> COLD_COLUMN;    // every layer of the column at or below the ice temperature ICET2

    // Surface, wind and heat exchange of each segment (IMX) real
    rt::Array1<float> WSC;         // wind sheltering coefficient, 0..1
    rt::Array1<float> WIND2;       // wind speed at 2 m, sheltered, m/s
    rt::Array1<float> CSHE;        // coefficient of surface heat exchange over RHOWCP, m/s
    rt::Array1<float> ET;          // equilibrium temperature, deg C
    rt::Array1<float> RSW;         // short-wave solar radiation reaching the water, shaded, W/m^2
    rt::Array1<float> RNET;        // net radiation at the surface, W/m^2
    rt::Array1<float> RB;          // back (long-wave) radiation from the water, W/m^2
    rt::Array1<float> RC;          // conduction heat flux at the surface, W/m^2
    rt::Array1<float> RE;          // evaporative heat flux, W/m^2
    rt::Array1<float> SHADE;       // fraction of solar radiation let through by shading, 0..1
    rt::Array1<float> QOUTWDO;     // outflow summed over the withdrawals of output segment j, m^3/s
    rt::Array1<float> TOUTWDO;     // flow-weighted temperature sum of output segment j, deg C m^3/s
    rt::Array1<float> SOD;         // zero-order SOD, g/m^2/d as read, g/m^2/s times FSOD once set up
    rt::Array1<float> ELWS;        // water-surface elevation, m
    rt::Array1<float> BKT;         // surface layer width, BHKT/HKT, m
    rt::Array1<float> REAER_RATE;  // surface reaeration coefficient at the surface temperature, 1/s
    rt::Array1<float> ICETH;       // ice thickness, m
    rt::Array1<float> WIND_ICE;    // 1 with open water, 0 under ice: factor on the wind stress
    rt::Array1<float> QU_FACE;     // flow through the right face from the summed velocities, m^3/s
    rt::Array1<float> QC;          // flow through the right face from continuity, m^3/s
    rt::Array1<float> QSS_SEG;     // source and sink flow of the column, QSS summed over layers, m^3/s
    rt::Array1<float> HRKT1;       // surface layer thickness at the right face, m
    rt::Array1<float> PGFAC;       // factor 0.5/(DLXR*1000) of the horizontal pressure gradient
    rt::Array1<float> BHKT;        // surface layer cross-section area, m^2
    rt::Array1<float> BHKTOLD;     // BHKT at the start of the step, m^2
    rt::Array1<float> BHRKT1;      // surface layer area at the right face, m^2
    rt::Array1<float> BHRKTOLD;    // BHRKT1 at the start of the step, m^2
    rt::Array1<float> DLX;         // segment length, m
    rt::Array1<float> DLXR;        // distance to the next segment's centre, (DLX(i)+DLX(i+1))/2, m
    rt::Array1<float> VOLKT;       // surface cell volume at the start of the step, BHKTOLD*DLX, m^3
    rt::Array1<float> EV;          // evaporation flow of the segment, m^3/s
    rt::Array1<float> QDT;         // distributed tributary flow of the segment, m^3/s
    rt::Array1<float> PRSNP;       // precipitation flow of the segment, m^3/s
    rt::Array1<float> BKTOLD;      // BKT kept for a rejected step, m
    rt::Array1<float> WSHX;        // wind stress along the segment over water density, m^2/s^2 (0 under ice)
    rt::Array1<float> WSHY;        // wind stress across the segment over water density, m^2/s^2 (0 under ice)
    rt::Array1<float> W10;         // wind speed at 10 m, sheltered, m/s
    rt::Array1<float> CZ;          // wind drag coefficient at W10
    rt::Array1<float> FETCH;       // wind fetch in the wind's direction, at least DLX, m
    rt::Array1<float> PHI0;        // segment orientation, rad
    rt::Array1<float> FRIC;        // bottom friction coefficient (Manning's n or Chezy C, by FRICC)
    rt::Array1<float> HKT;         // surface layer thickness, m
    rt::Array1<float> HKTOLD;      // HKT at the start of the step, m
    rt::Array1<float> AVHKT;       // distance between the centres of the surface layer and the next, m
    rt::Array1<float> AVHKT_SAVE;  // AVHKT kept for a rejected step, m
    rt::Array1<float> HRKT1_SAVE;  // HRKT1 kept for a rejected step, m
    rt::Array1<float> VEGTOPL;     // vegetation top elevation on the left bank, m
    rt::Array1<float> VEGTOPR;     // vegetation top elevation on the right bank, m
    rt::Array1<float> VEGDSTL;     // distance of the left-bank vegetation from the centreline, m
    rt::Array1<float> VEGDSTR;     // distance of the right-bank vegetation from the centreline, m
    rt::Array1<float> SRFL1;       // shade reduction factor of the left bank while in leaf, 0..1
    rt::Array1<float> SRFR1;       // shade reduction factor of the right bank while in leaf, 0..1
    rt::Array1<float> SRFL2;       // shade reduction factor of the left bank out of leaf, 0..1
    rt::Array1<float> SRFR2;       // shade reduction factor of the right bank out of leaf, 0..1
    rt::Array1<float> SRFJD1;      // Julian day the vegetation comes into leaf
    rt::Array1<float> SHADEI;      // shade as read: fixed fraction let through, or < 0 for dynamic shade
    rt::Array1<float> SRFJD2;      // Julian day the vegetation drops its leaves

    // Withdrawal zone of one outflow (KMX) real
    rt::Array1<float> VNORM;  // layer weights of the withdrawal zone (area-weighted velocity profile)
    rt::Array1<float> QSTRK;  // the outflow's flow of each layer, m^3/s

    // Topographic shading (IMX,18) real
    rt::Array2<float> TOPO;  // horizon angle of the topography in each of the 18 directions, rad

    // Wind fetch (IMX,NBR) real
    rt::Array2<float> FETCHD;  // length from the segment to the branch's end, the fetch if cos(PHI-PHI0) < 0, m
    rt::Array2<float> FETCHU;  // length from the branch's head to the segment, the fetch otherwise, m

    // Horizontal transport flux (KMX,IMX) double
    rt::Array2<double> ADX;  // advective-dispersive flux of the transported quantity through the right face

    // Cell switches (KMX,IMX) logical
    rt::Array2<bool> INTERNAL_WEIR;  // the right face of the cell is closed by an internal weir

    // Cell geometry, flows and water-quality work (KMX,IMX) real
    rt::Array2<float> DO_AEROBIC;     // 1 where oxygen is at or above the anoxic limit O2LIM, else 0
    rt::Array2<float> DO_ANOXIC;      // 1 where oxygen is at or below the anoxic limit O2LIM, else 0
    rt::Array2<float> DO_PRESENT;     // 1 where any oxygen is present (above 1e-10 g/m^3), else 0
    rt::Array2<float> SED;            // organic sediment, g/m^3
    rt::Array2<float> B;              // cell width, m
    rt::Array2<float> EL;             // elevation of the top of the layer, m
    rt::Array2<float> DZ;             // vertical eddy diffusivity at the cell's bottom face, m^2/s
    rt::Array2<float> DZQ;            // DZ capped for the transport's stability, m^2/s
    rt::Array2<float> DXCELL;         // dispersion at the right face (0 at an internal weir), m^2/s
    rt::Array2<float> PHYD;           // the layer's pressure G*RHO*H*COSA, Pa, summed down the column
    rt::Array2<float> U_SAVE;         // U kept for a rejected step, m/s
    rt::Array2<float> W_SAVE;         // W kept for a rejected step, m/s
    rt::Array2<float> AZ_SAVE;        // AZ kept for a rejected step, m^2/s
    rt::Array2<float> T2;             // temperature at the new time level, deg C
    rt::Array2<float> TSRCE;          // heat source and sink of the cell in this step, deg C m^3/s
    rt::Array2<float> QSS;            // source and sink flow of the cell (inflows, withdrawals, links), m^3/s
    rt::Array2<float> BB;             // width at the bottom face of the cell, m
    rt::Array2<float> BR;             // width at the right face of the cell, m
    rt::Array2<float> BH;             // cell cross-section area, m^2
    rt::Array2<float> BHR;            // cross-section area at the right face, m^2
    rt::Array2<float> VOL;            // cell volume, m^3
    rt::Array2<float> DECAY;          // decay of the wind stress with depth, exp of the wave term, 0..1
    rt::Array2<float> DEPTHB;         // depth of the bottom of the cell below the surface, m
    rt::Array2<float> DEPTHM;         // depth of the centre of the cell below the surface, m
    rt::Array2<float> FRAC_P_SOLIDS;  // fraction of phosphate sorbed to the inorganic solids, 0..1
    rt::Array2<float> FRAC_P_FE;      // fraction of phosphate sorbed to iron, 0..1
    rt::Array2<float> LAT_SHEAR;      // shear of a joining branch's inflow, FI/8*RHO*v^2, for the viscosity
    rt::Array2<float> ADMXJ;          // horizontal momentum of a branch joining at the segment, m^3/s^2
    rt::Array2<float> QLAT;           // lateral inflow from a branch joining at the segment, m^3/s

    // The momentum terms' own (KMX,IMX) real
    rt::Array2<float> MOMENTUM_WORK;   // BH/RHO of each column
    rt::Array2<float> MANNING_RADIUS;  // hydraulic radius the Manning friction last found a root for, m
    rt::Array2<float> MANNING_ROOT;    // cube root of that hydraulic radius
    rt::Array2<float> DECAY_EXPONENT;  // exponent of the wind decay last found for the cell
    rt::Array2<float> DECAY_EXP;       // its exponential

    // The wind terms' own (4,IMX) real
    rt::Array2<float> WAVE_POWERS;  // fetch and wind speed of the face's last wave period, with their powers

    // Vertical profiles and layer thicknesses of each waterbody (KMX,NWB) real
    rt::Array2<float> TVP;    // initial vertical temperature profile, deg C
    rt::Array2<float> SEDVP;  // initial vertical organic sediment profile, g/m^3
    rt::Array2<float> H;      // layer thickness, m
    rt::Array2<float> AVH;    // distance between the centres of the layer and the next, m

    // The hydrodynamic array (KMX,IMX,NHY) real
    rt::Array3<float> HYD;  // the 15 hydrodynamic planes named by the views below

    // Views of the planes of HYD (KMX,IMX), in plane order 1..15
    rt::View2<float> NLIM;   // times the cell limited the time step or had it cut (a count)
    rt::View2<float> U;      // longitudinal velocity at the right face, m/s
    rt::View2<float> W;      // vertical velocity at the bottom face, m/s
    rt::View2<float> T1;     // temperature, deg C
    rt::View2<float> RHO;    // water density, kg/m^3
    rt::View2<float> AZ;     // vertical eddy viscosity at the bottom face, m^2/s
    rt::View2<float> SHEAR;  // squared vertical velocity shear at the bottom face, 1/s^2
    rt::View2<float> ST;     // shear on the cell's top face (at the surface WSHX times the width)
    rt::View2<float> SB;     // shear on the cell's bottom face
    rt::View2<float> ADMX;   // horizontal advection of momentum
    rt::View2<float> DM;     // horizontal dispersion of momentum
    rt::View2<float> HDG;    // horizontal density gradient term
    rt::View2<float> ADMZ;   // vertical advection of momentum
    rt::View2<float> HPG;    // horizontal pressure gradient term
    rt::View2<float> GRAV;   // gravity term along the sloping branch
};

}  // namespace y4
