// Per-waterbody arrays: switches, keywords, coefficients, met data, file names.
// Index jw is the waterbody. Rates read per day are turned into per second at set-up.
#pragma once

#include "runtime/array.hpp"
#include "runtime/text.hpp"

namespace y4 {

struct WaterbodyState {
    // Surface extremes and balances (NWB) double
    rt::Array1<double> ZMIN;   // largest water-surface depression Z over the active segments, m
    rt::Array1<double> DLVR;   // volume balance error, (VOLTR-VOLSR)/VOLSR, percent
    rt::Array1<double> ESR;    // heat the waterbody holds, ESBR summed over its branches, deg C m^3
    rt::Array1<double> ETR;    // heat booked, ETBR summed over its branches, deg C m^3
    rt::Array1<double> VOLSR;  // change of the stored volume, VOLSBR summed over its branches, m^3
    rt::Array1<double> VOLTR;  // volume booked, VOLTBR summed over its branches, m^3

    // Layout, counts, units and output pointers (NWB) integer
    rt::Array1<int> NAF;               // kinetic fluxes written to the flux output
    rt::Array1<int> IZMIN;             // segment of ZMIN
    rt::Array1<int> PRFREC;            // profile records written
    rt::Array1<int> KBMAX;             // deepest bottom layer of the waterbody
    rt::Array1<int> BTH;               // unit of the bathymetry file
    rt::Array1<int> VPR;               // unit of the vertical initial-profile file
    rt::Array1<int> LPR;               // unit of the longitudinal initial-profile file
    rt::Array1<int> NISNP;             // snapshot segments
    rt::Array1<int> NIPRF;             // profile segments
    rt::Array1<int> NISPR;             // spreadsheet segments
    rt::Array1<int> KTWB;              // surface layer of the waterbody
    rt::Array1<int> KBMAXSNP;          // deepest bottom layer of the snapshot segments
    rt::Array1<int> SNP_FIRST_ACTIVE;  // first active snapshot segment, kept by the snapshot tables
    rt::Array1<int> NSNP_INACTIVE;     // inactive snapshot segments, kept by the snapshot tables
    rt::Array1<int> JBDN;              // downstream branch, where the branch walk starts
    rt::Array1<int> SNPDP;             // current entry of the snapshot date list
    rt::Array1<int> SCRDP;             // current entry of the screen date list
    rt::Array1<int> PRFDP;             // current entry of the profile date list
    rt::Array1<int> SPRDP;             // current entry of the spreadsheet date list
    rt::Array1<int> CPLDP;             // current entry of the contour-plot date list
    rt::Array1<int> VPLDP;             // current entry of the vector-plot date list
    rt::Array1<int> FLXDP;             // current entry of the flux date list
    rt::Array1<int> NSNP;              // snapshot dates
    rt::Array1<int> NSCR;              // screen dates
    rt::Array1<int> NPRF;              // profile dates
    rt::Array1<int> NSPR;              // spreadsheet dates
    rt::Array1<int> NCPL;              // contour-plot dates
    rt::Array1<int> NVPL;              // vector-plot dates
    rt::Array1<int> NFLX;              // flux dates
    rt::Array1<int> NEQN;              // reaeration equation
    rt::Array1<int> BS;                // first branch
    rt::Array1<int> BE;                // last branch
    rt::Array1<int> NACD;              // derived constituents written
    // (NWB) integer: the records in the profile and spreadsheet files when the restart file was
    // written (where a restarted run takes them up)
    rt::Array1<int> PRFLINES;  // records of the profile file
    rt::Array1<int> SPRLINES;  // records of the spreadsheet file

    // Switches (NWB) logical, most from the keywords below
    rt::Array1<bool> ZERO_SLOPE;       // every branch of the waterbody has slope 0
    rt::Array1<bool> READ_EXTINCTION;  // light extinction read from the extinction file (EXC)
    rt::Array1<bool> READ_RADIATION;   // short-wave radiation read from the met file (SROC)
    rt::Array1<bool> UPWIND;           // upwind transport (SLTRC UPWIND)
    rt::Array1<bool> ULTIMATE;         // QUICKEST with the ULTIMATE limiter (SLTRC ULTIMATE)
    rt::Array1<bool> TDS_DENSITY;      // density includes dissolved solids (WTYPEC FRESH)
    rt::Array1<bool> SALT_DENSITY;     // density includes salinity (WTYPEC SALT)
    rt::Array1<bool> EXTERNAL_HEAD;    // some branch has an external head boundary
    rt::Array1<bool> ISO_SEDIMENT;     // initial sediment uniform, SEDCI
    rt::Array1<bool> VERT_SEDIMENT;    // initial sediment from the vertical profile file
    rt::Array1<bool> LONG_SEDIMENT;    // initial sediment from the longitudinal profile file
    rt::Array1<bool> VISC_ON;          // the viscosity limits the time step (VISC)
    rt::Array1<bool> CELC_ON;          // the wave celerity limits the time step (CELC)
    rt::Array1<bool> FETCH_CALC;       // the wind fetch is computed (FETCHC)
    rt::Array1<bool> IMPLICIT_AZ;      // vertical viscosity solved implicitly (AZSLC IMP)
    rt::Array1<bool> LIMITING_DLT;     // limiting cells counted in NLIM (first HPRWBC switch)
    rt::Array1<bool> TERM_HEAT;        // surface heat by terms (SLHTC TERM), else by equilibrium temperature
    rt::Array1<bool> MANNING;          // bottom friction by Manning's n (FRICC MANN), else Chezy
    rt::Array1<bool> PLACE_QIN;        // branch inflows placed by density (PQC)
    rt::Array1<bool> PRNSC_ON;         // sediment written to the outputs (PRNSC, with oxygen on)
    rt::Array1<bool> VOLUME_BALANCE;   // volume balance computed (VBC)
    rt::Array1<bool> ENERGY_BALANCE;   // energy balance computed (EBC)
    rt::Array1<bool> MASS_BALANCE;     // mass balance computed (MBC)
    rt::Array1<bool> DETAILED_ICE;     // detailed ice computation (SLICEC DETAIL)
    rt::Array1<bool> ICE_CALC;         // ice computed (ICEC)
    rt::Array1<bool> EVAPORATION;      // evaporation removes water (EVC)
    rt::Array1<bool> PRECIPITATION;    // precipitation added (PRC)
    rt::Array1<bool> RHEVC_ON;         // evaporation wind function with free convection (RHEVC)
    rt::Array1<bool> CARBONATE_CALC;   // carbonate system computed (derived constituent 20 on)
    rt::Array1<bool> NO_INFLOW;        // inflows off (QINC OFF)
    rt::Array1<bool> NO_OUTFLOW;       // outflows off (QOUTC OFF)
    rt::Array1<bool> NO_HEAT;          // surface heat exchange off (HEATC OFF)
    rt::Array1<bool> NO_WIND;          // wind off (WINDC OFF)
    rt::Array1<bool> ISO_TEMP;         // initial temperature uniform, T2I
    rt::Array1<bool> VERT_TEMP;        // initial temperature from the vertical profile file
    rt::Array1<bool> LONG_TEMP;        // initial temperature from the longitudinal profile file
    rt::Array1<bool> VPRON;            // the vertical initial-profile file is read
    rt::Array1<bool> LPRON;            // the longitudinal initial-profile file is read
    rt::Array1<bool> SNPON;            // snapshot output on (SNPC)
    rt::Array1<bool> PRFON;            // profile output on (PRFC)
    rt::Array1<bool> VPLON;            // vector-plot output on (VPLC)
    rt::Array1<bool> CPLON;            // contour-plot output on (CPLC)
    rt::Array1<bool> SPRON;            // spreadsheet output on (SPRC)
    rt::Array1<bool> SCRON;            // run-status window on (SCRC)
    rt::Array1<bool> FLXON;            // flux output on
    rt::Array1<bool> FLXASCII;         // flux output as text (FLXC ASCII)
    rt::Array1<bool> FLXBINARY;        // flux output as binary (FLXC BINARY)
    rt::Array1<bool> FLUX_CALC;        // kinetic fluxes summed for the flux output
    rt::Array1<bool> SEDIMENT_CALC;    // the organic sediment compartment is computed (SEDC)
    rt::Array1<bool> EXIC_ON;          // extinction inputs are interpolated in time (EXIC)
    rt::Array1<bool> METIC_ON;         // met inputs are interpolated in time (METIC)

    // Coefficients, met data and output dates (NWB) real (DOM, POM: dissolved and
    // particulate organic matter)
    rt::Array1<float> THETA;   // time weighting of the vertical transport, 0 explicit .. 1 implicit
    rt::Array1<float> ELTMF;   // seconds the kinetic fluxes have been summed since the last flux record, s
    rt::Array1<float> ELKT;    // water-surface elevation at the downstream segment of the first branch, m
    rt::Array1<float> LAT;     // latitude, deg
    rt::Array1<float> LONG;    // longitude, deg
    rt::Array1<float> ELBOT;   // bottom elevation, m
    rt::Array1<float> A00;     // solar altitude, deg
    rt::Array1<float> HA;      // solar hour angle, rad
    rt::Array1<float> DECL;    // solar declination, rad
    rt::Array1<float> T2I;     // initial temperature, deg C; -1 vertical, below -1 longitudinal profile
    rt::Array1<float> AFW;     // evaporation wind function: constant a of a + b*W^c
    rt::Array1<float> BFW;     // evaporation wind function: coefficient b
    rt::Array1<float> CFW;     // evaporation wind function: exponent c
    rt::Array1<float> WINDH;   // height of the wind measurement, m
    rt::Array1<float> SEDDK;   // sediment decay rate, 1/d as read, 1/s once set up
    rt::Array1<float> FSOD;    // fraction of the zero-order sediment oxygen demand used
    rt::Array1<float> FSED;    // fraction of the initial sediment used
    rt::Array1<float> SEDCI;   // initial sediment, g/m^3; -1 vertical, below -1 longitudinal profile
    rt::Array1<float> ICEI;    // initial ice thickness, m
    rt::Array1<float> ALBEDO;  // ice albedo, 0..1
    rt::Array1<float> HWI;     // water-ice heat exchange coefficient, W/m^2/deg C
    rt::Array1<float> BETAI;   // fraction of solar radiation absorbed at the ice surface, 0..1
    rt::Array1<float> GAMMAI;  // solar extinction in ice, 1/m
    rt::Array1<float> ICEMIN;  // ice thickness from which a segment counts as ice-covered, m
    rt::Array1<float> ICET2;   // temperature at or below which ice forms, deg C
    rt::Array1<float> EXH2O;   // light extinction of water, 1/m
    rt::Array1<float> BETA;    // fraction of solar radiation absorbed in the surface layer, 0..1
    rt::Array1<float> EXOM;    // light extinction per organic matter concentration, m^-1/(g/m^3)
    rt::Array1<float> EXSS;    // light extinction per inorganic solids concentration, m^-1/(g/m^3)
    rt::Array1<float> DX;      // longitudinal eddy diffusivity, m^2/s
    rt::Array1<float> CBHE;    // bed heat exchange coefficient, W/m^2/deg C
    rt::Array1<float> TSED;    // sediment temperature, deg C
    rt::Array1<float> TSEDF;   // fraction of the short-wave reaching the bed that returns to the water, 0..1
    rt::Array1<float> FI;      // interfacial friction factor of the ice cover
    rt::Array1<float> AX;      // longitudinal eddy viscosity, m^2/s
    rt::Array1<float> AZMAX;   // largest vertical eddy viscosity, m^2/s
    rt::Array1<float> TAIR;    // air temperature, deg C
    rt::Array1<float> TDEW;    // dew-point temperature, deg C
    rt::Array1<float> WIND;    // wind speed at WINDH, m/s
    rt::Array1<float> PHI;     // wind direction, rad
    rt::Array1<float> CLOUD;   // cloud cover, 0..10
    rt::Array1<float> SRON;    // short-wave solar radiation at the surface, W/m^2
    rt::Array1<float> RA;      // long-wave atmospheric radiation, W/m^2
    rt::Array1<float> NXTMSN;  // Julian day of the next snapshot
    rt::Array1<float> NXTMSC;  // Julian day of the next screen update
    rt::Array1<float> NXTMPR;  // Julian day of the next profile
    rt::Array1<float> NXTMSP;  // Julian day of the next spreadsheet record
    rt::Array1<float> NXTMCP;  // Julian day of the next contour-plot record
    rt::Array1<float> NXTMVP;  // Julian day of the next vector-plot record
    rt::Array1<float> NXTMFL;  // Julian day of the next flux record
    rt::Array1<float> PO4R;    // phosphate release from the sediment, fraction of the SOD
    rt::Array1<float> PARTP;   // phosphate partitioning to the inorganic solids, m^3/g
    rt::Array1<float> NH4DK;   // nitrification rate, 1/d as read, 1/s once set up
    rt::Array1<float> NH4R;    // ammonium release from the sediment, fraction of the SOD
    rt::Array1<float> NO3DK;   // denitrification rate, 1/d as read, 1/s once set up
    rt::Array1<float> NO3S;    // nitrate transfer into the sediment, per day as read, per second once set up
    rt::Array1<float> FER;     // iron release from the sediment, fraction of the SOD
    rt::Array1<float> FES;     // iron settling velocity, m/d as read, m/s once set up
    rt::Array1<float> CO2R;    // inorganic carbon release from the sediment, fraction of the SOD
    rt::Array1<float> LDOMDK;  // labile DOM decay rate, 1/d as read, 1/s once set up
    rt::Array1<float> RDOMDK;  // refractory DOM decay rate, 1/d as read, 1/s once set up
    rt::Array1<float> LRDDK;   // labile to refractory DOM rate, 1/d as read, 1/s once set up
    rt::Array1<float> OMT1;    // lower temperature of the organic matter decay's rising limb, deg C
    rt::Array1<float> OMT2;    // upper temperature of that rising limb, deg C
    rt::Array1<float> OMK1;    // rate multiplier at OMT1, 0..1
    rt::Array1<float> OMK2;    // rate multiplier at OMT2, 0..1
    rt::Array1<float> LPOMDK;  // labile POM decay rate, 1/d as read, 1/s once set up
    rt::Array1<float> RPOMDK;  // refractory POM decay rate, 1/d as read, 1/s once set up
    rt::Array1<float> LRPDK;   // labile to refractory POM rate, 1/d as read, 1/s once set up
    rt::Array1<float> POMS;    // particulate organic matter settling velocity, m/d as read, m/s once set up
    rt::Array1<float> ORGP;    // phosphorus fraction of organic matter, g P/g
    rt::Array1<float> ORGN;    // nitrogen fraction of organic matter, g N/g
    rt::Array1<float> ORGC;    // carbon fraction of organic matter, g C/g
    rt::Array1<float> ORGSI;   // silica fraction of organic matter, g Si/g
    rt::Array1<float> RCOEF1;  // coefficient 1 of the user reaeration equation
    rt::Array1<float> RCOEF2;  // coefficient 2 of the user reaeration equation
    rt::Array1<float> RCOEF3;  // coefficient 3 of the user reaeration equation
    rt::Array1<float> RCOEF4;  // coefficient 4 of the user reaeration equation
    rt::Array1<float> NH4T1;   // lower temperature of the nitrification's rising limb, deg C
    rt::Array1<float> NH4T2;   // upper temperature of that rising limb, deg C
    rt::Array1<float> NH4K1;   // rate multiplier at NH4T1, 0..1
    rt::Array1<float> NH4K2;   // rate multiplier at NH4T2, 0..1
    rt::Array1<float> NO3T1;   // lower temperature of the denitrification's rising limb, deg C
    rt::Array1<float> NO3T2;   // upper temperature of that rising limb, deg C
    rt::Array1<float> NO3K1;   // rate multiplier at NO3T1, 0..1
    rt::Array1<float> NO3K2;   // rate multiplier at NO3T2, 0..1
    rt::Array1<float> DSIR;    // dissolved silica release from the sediment, fraction of the SOD
    rt::Array1<float> PSIS;    // particulate silica settling velocity, m/d as read, m/s once set up
    rt::Array1<float> PSIDK;   // particulate silica decay rate, 1/d as read, 1/s once set up
    rt::Array1<float> PARTSI;  // dissolved silica partitioning to the inorganic solids, m^3/g
    rt::Array1<float> SODT1;   // lower temperature of the sediment oxygen demand's rising limb, deg C
    rt::Array1<float> SODT2;   // upper temperature of that rising limb, deg C
    rt::Array1<float> SODK1;   // rate multiplier at SODT1, 0..1
    rt::Array1<float> SODK2;   // rate multiplier at SODT2, 0..1
    rt::Array1<float> O2NH4;   // oxygen used per unit ammonium nitrified, g O2/g N
    rt::Array1<float> O2OM;    // oxygen used per unit organic matter decayed, g O2/g

    // The equation of time of the current day (hours), with the sun positions HA, DECL, A00.
    float EQTNEW = 0.0f;

    // Input and output file names (NWB) text 72
    rt::Array1<rt::Name> LPRFN;  // longitudinal initial profiles
    rt::Array1<rt::Name> EXTFN;  // light extinction
    rt::Array1<rt::Name> BTHFN;  // bathymetry
    rt::Array1<rt::Name> METFN;  // meteorology
    rt::Array1<rt::Name> VPRFN;  // vertical initial profiles
    rt::Array1<rt::Name> SNPFN;  // snapshot output
    rt::Array1<rt::Name> PRFFN;  // profile output
    rt::Array1<rt::Name> SPRFN;  // spreadsheet output
    rt::Array1<rt::Name> CPLFN;  // contour-plot output
    rt::Array1<rt::Name> VPLFN;  // vector-plot output
    rt::Array1<rt::Name> FLXFN;  // kinetic flux output

    // Control-file keywords as read (NWB) text 8
    rt::Array1<rt::Keyword> VBC;     // volume balance (ON or OFF)
    rt::Array1<rt::Keyword> EBC;     // energy balance (ON or OFF)
    rt::Array1<rt::Keyword> MBC;     // mass balance (ON or OFF)
    rt::Array1<rt::Keyword> PQC;     // inflows placed by density (ON or OFF)
    rt::Array1<rt::Keyword> EVC;     // evaporation (ON or OFF)
    rt::Array1<rt::Keyword> PRC;     // precipitation (ON or OFF)
    rt::Array1<rt::Keyword> WINDC;   // wind (ON or OFF)
    rt::Array1<rt::Keyword> QINC;    // inflows (ON or OFF)
    rt::Array1<rt::Keyword> QOUTC;   // outflows (ON or OFF)
    rt::Array1<rt::Keyword> HEATC;   // surface heat exchange (ON or OFF)
    rt::Array1<rt::Keyword> SLHTC;   // surface heat method (TERM, else equilibrium temperature)
    rt::Array1<rt::Keyword> METIC;   // met interpolation (ON or OFF)
    rt::Array1<rt::Keyword> EXC;     // extinction read from its file (ON or OFF)
    rt::Array1<rt::Keyword> EXIC;    // extinction interpolation (ON or OFF)
    rt::Array1<rt::Keyword> SLTRC;   // transport scheme (UPWIND, QUICKEST, ULTIMATE)
    rt::Array1<rt::Keyword> FRICC;   // bottom friction (MANN, else Chezy)
    rt::Array1<rt::Keyword> AZSLC;   // vertical viscosity solution (IMP, else explicit)
    rt::Array1<rt::Keyword> VISC;    // viscosity time-step limit (ON or OFF)
    rt::Array1<rt::Keyword> CELC;    // celerity time-step limit (ON or OFF)
    rt::Array1<rt::Keyword> REAERC;  // reaeration kind (RIVER, ESTUARY or LAKE)
    rt::Array1<rt::Keyword> RHEVC;   // free-convection evaporation wind function (ON or OFF)
    rt::Array1<rt::Keyword> FETCHC;  // fetch computed (ON or OFF)
    rt::Array1<rt::Keyword> SEDC;    // sediment compartment (ON or OFF)
    rt::Array1<rt::Keyword> PRNSC;   // sediment written to the outputs (ON or OFF)
    rt::Array1<rt::Keyword> ICEC;    // ice computed (ON or OFF)
    rt::Array1<rt::Keyword> SLICEC;  // ice method (DETAIL, else simple)
    rt::Array1<rt::Keyword> WTYPEC;  // water type (FRESH or SALT)
    rt::Array1<rt::Keyword> AZC;     // vertical eddy viscosity formulation
    rt::Array1<rt::Keyword> SNPC;    // snapshot output (ON or OFF)
    rt::Array1<rt::Keyword> SCRC;    // run-status window (ON or OFF)
    rt::Array1<rt::Keyword> PRFC;    // profile output (ON or OFF)
    rt::Array1<rt::Keyword> SPRC;    // spreadsheet output (ON or OFF)
    rt::Array1<rt::Keyword> CPLC;    // contour-plot output (ON or OFF)
    rt::Array1<rt::Keyword> VPLC;    // vector-plot output (ON or OFF)
    rt::Array1<rt::Keyword> FLXC;    // flux output (ASCII, BINARY or OFF)
    rt::Array1<rt::Keyword> SROC;    // short-wave radiation read from the met file (ON or OFF)
};

}  // namespace y4
