// Constituent arrays: concentrations, sources, kinetic parameters of the groups, rate
// and flux arrays, with the views that name constituent planes and runs of planes.
// Concentrations are g/m^3; rates read per day are turned into per second at set-up.
#pragma once

#include "runtime/array.hpp"
#include "runtime/text.hpp"

namespace y4 {

struct ConstituentState {
    // Algal group parameters (NAL) integer
    rt::Array1<int> ANEQN;  // ammonium preference equation of the group (1 or 2)

    // (NAL) logical
    rt::Array1<bool> LIMC_ON;  // the group's growth limits are written to the limits output

    // Algal group parameters (NAL) real
    rt::Array1<float> O2AR;   // oxygen used per unit algal respiration, g O2/g
    rt::Array1<float> O2AG;   // oxygen produced per unit algal growth, g O2/g
    rt::Array1<float> ANPR;   // ammonium preference half-saturation, g/m^3
    rt::Array1<float> APOM;   // fraction of algal mortality that becomes particulate organic matter, 0..1
    rt::Array1<float> ALGC;   // carbon fraction of algal biomass, g C/g
    rt::Array1<float> ALGSI;  // silica fraction of algal biomass, g Si/g
    rt::Array1<float> ACHLA;  // algal biomass per unit chlorophyll a (chlorophyll a = ALG/ACHLA)
    rt::Array1<float> AHSP;   // phosphorus half-saturation of growth, g/m^3
    rt::Array1<float> AHSN;   // nitrogen half-saturation of growth, g/m^3
    rt::Array1<float> AHSSI;  // silica half-saturation of growth, g/m^3
    rt::Array1<float> AT1;    // lower temperature of the growth rate's rising limb, deg C
    rt::Array1<float> AT2;    // lower temperature of the optimum range, deg C
    rt::Array1<float> AT3;    // upper temperature of the optimum range, deg C
    rt::Array1<float> AT4;    // upper temperature of the falling limb, deg C
    rt::Array1<float> AK1;    // rate multiplier at AT1, 0..1
    rt::Array1<float> AK2;    // rate multiplier at AT2, 0..1
    rt::Array1<float> AK3;    // rate multiplier at AT3, 0..1
    rt::Array1<float> AK4;    // rate multiplier at AT4, 0..1
    rt::Array1<float> AG;     // maximum growth rate, 1/d as read, 1/s once set up
    rt::Array1<float> AR;     // maximum respiration rate, 1/d as read, 1/s once set up
    rt::Array1<float> AE;     // maximum excretion rate, 1/d as read, 1/s once set up
    rt::Array1<float> AM;     // maximum mortality rate, 1/d as read, 1/s once set up
    rt::Array1<float> AS;     // settling velocity, m/d as read, m/s once set up
    rt::Array1<float> EXA;    // light extinction per algal concentration, m^-1/(g/m^3)
    rt::Array1<float> ASAT;   // saturating light intensity, W/m^2
    rt::Array1<float> ALGP;   // phosphorus fraction of algal biomass, g P/g
    rt::Array1<float> ALGN;   // nitrogen fraction of algal biomass, g N/g

    // CBOD group parameters (NBOD) real
    rt::Array1<float> BODP;  // phosphorus released per unit CBOD decayed, g P/g
    rt::Array1<float> BODN;  // nitrogen released per unit CBOD decayed, g N/g
    rt::Array1<float> BODC;  // carbon released per unit CBOD decayed, g C/g
    rt::Array1<float> KBOD;  // decay rate at 20 deg C, 1/d as read, 1/s once set up
    rt::Array1<float> TBOD;  // temperature coefficient of the decay (theta)
    rt::Array1<float> RBOD;  // ratio of ultimate to 5-day CBOD, the oxygen used per unit decayed

    // Constituent output ranges (NCT) double
    rt::Array1<double> CGRAPH1;  // lower end of the constituent's display range
    rt::Array1<double> CGRAPH2;  // upper end of the constituent's display range

    // Active constituents (NCT) integer
    rt::Array1<int> CN;  // constituent numbers of the NAC active constituents, in order

    // Active constituents of each branch's inputs (NCT,NBR) integer
    rt::Array2<int> INCN;  // constituent numbers of the NACIN constituents of the branch inflow
    rt::Array2<int> DTCN;  // constituent numbers of the NACDT constituents of the distributed tributary
    rt::Array2<int> PRCN;  // constituent numbers of the NACPR constituents of the precipitation

    // (NCT) logical
    rt::Array1<bool> CGRAPH_ON;  // the constituent is offered to the viewers

    // (NCT) real
    rt::Array1<float> CMULT;  // multiplier the outputs apply to the concentration
    rt::Array1<float> CSUM;   // allocated and zeroed, not used: the outflow sums are local

    // Constituent names, units and output cells (NCT) text
    rt::Array1<rt::Text<10>> CTSRTEXT;  // time-series output cell of the active constituent
    rt::Array1<rt::Text<19>> CSNAME;    // short name in the snapshot and the output headers
    rt::Array1<rt::Text<4>> CGUNIT;     // mass unit of the snapshot's mass balance (g or blank)
    rt::Array1<rt::Text<43>> CNAMEL;    // long name with its unit, from graph.npt
    rt::Array1<rt::Text<6>> CUNIT;      // concentration unit
    rt::Array1<rt::Text<6>> CMUNIT;     // unit after the multiplier CMULT
    rt::Array1<rt::Keyword> CGRAPHC;    // viewer switch as read (ON or OFF)
    rt::Array1<rt::Keyword> CAC;        // constituent computed, as read (ON or OFF)
    rt::Array1<rt::Keyword> CNAME;      // name on the control file's constituent card
    rt::Array1<rt::Keyword> CWDOTEXT;   // withdrawal-output cell of the constituent

    // Epiphyton group parameters (NEPT) integer
    rt::Array1<int> ENEQN;  // ammonium preference equation of the group (1 or 2)

    // Epiphyton group parameters (NEPT) real
    rt::Array1<float> O2ER;   // oxygen used per unit epiphyton respiration, g O2/g
    rt::Array1<float> O2EG;   // oxygen produced per unit epiphyton growth, g O2/g
    rt::Array1<float> ENPR;   // ammonium preference half-saturation, g/m^3
    rt::Array1<float> EG;     // maximum growth rate, 1/d as read, 1/s once set up
    rt::Array1<float> ER;     // maximum respiration rate, 1/d as read, 1/s once set up
    rt::Array1<float> EE;     // maximum excretion rate, 1/d as read, 1/s once set up
    rt::Array1<float> EM;     // maximum mortality rate, 1/d as read, 1/s once set up
    rt::Array1<float> ES;     // burial rate, per day as read, per second once set up
    rt::Array1<float> ESAT;   // saturating light intensity, W/m^2
    rt::Array1<float> EP;     // phosphorus fraction of epiphyton biomass, g P/g
    rt::Array1<float> EN;     // nitrogen fraction of epiphyton biomass, g N/g
    rt::Array1<float> EC;     // carbon fraction of epiphyton biomass, g C/g
    rt::Array1<float> ESI;    // silica fraction of epiphyton biomass, g Si/g
    rt::Array1<float> ECHLA;  // epiphyton biomass per unit chlorophyll a
    rt::Array1<float> EHSP;   // phosphorus half-saturation of growth, g/m^3
    rt::Array1<float> EHSN;   // nitrogen half-saturation of growth, g/m^3
    rt::Array1<float> EHSSI;  // silica half-saturation of growth, g/m^3
    rt::Array1<float> EPOM;   // fraction of epiphyton mortality that becomes particulate organic matter, 0..1
    rt::Array1<float> EHS;    // half-saturation biomass of the crowding limit, g/m^2
    rt::Array1<float> ET1;    // lower temperature of the growth rate's rising limb, deg C
    rt::Array1<float> ET2;    // lower temperature of the optimum range, deg C
    rt::Array1<float> ET3;    // upper temperature of the optimum range, deg C
    rt::Array1<float> ET4;    // upper temperature of the falling limb, deg C
    rt::Array1<float> EK1;    // rate multiplier at ET1, 0..1
    rt::Array1<float> EK2;    // rate multiplier at ET2, 0..1
    rt::Array1<float> EK3;    // rate multiplier at ET3, 0..1
    rt::Array1<float> EK4;    // rate multiplier at ET4, 0..1

    // (NEPT) text 10
    rt::Array1<rt::Text<10>> EPITSRTEXT;  // time-series output cell of the group's biomass

    // Generic constituent parameters (NGC) real
    rt::Array1<float> CGQ10;  // temperature coefficient of the decay (theta)
    rt::Array1<float> CG0DK;  // zero-order decay rate, g/m^3/d as read, g/m^3/s once set up
    rt::Array1<float> CG1DK;  // first-order decay rate, 1/d as read, 1/s once set up
    rt::Array1<float> CGS;    // settling velocity, m/d as read, m/s once set up

    // Suspended-solids group parameters (NSS) real
    rt::Array1<float> SSS;  // settling velocity, m/d as read, m/s once set up

    // Constituent switches of each waterbody (NCT,NWB) logical
    rt::Array2<bool> ISO_CONC;   // initial concentration uniform, C2IWB
    rt::Array2<bool> VERT_CONC;  // initial concentration from the vertical profile file
    rt::Array2<bool> LONG_CONC;  // initial concentration from the longitudinal profile file
    rt::Array2<bool> CPRWBC_ON;  // the constituent is written to the profile output

    // (NCT,NWB) real
    rt::Array2<float> C2IWB;  // initial concentration, g/m^3; -1 vertical, below -1 longitudinal profile

    // (NCT,NWB) text 8
    rt::Array2<rt::Keyword> CPRWBC;  // profile output switch as read (ON or OFF)

    // Kinetic flux output of each waterbody (NFL,NWB) integer
    rt::Array2<int> KFCN;  // flux numbers of the NAF fluxes written, in order

    // (NFL,NWB) text 8
    rt::Array2<rt::Keyword> CFWBC;  // flux output switch as read (ON or OFF)

    // Epiphyton switches of each waterbody and group (NWB,NEPT) logical
    rt::Array2<bool> EPIPHYTON_CALC;  // the group is computed in the waterbody
    rt::Array2<bool> EPIPRC_ON;       // the group is written to the profile output
    rt::Array2<bool> ISO_EPIPHYTON;   // initial biomass uniform, EPICI
    rt::Array2<bool> VERT_EPIPHYTON;  // initial biomass from the vertical profile file
    rt::Array2<bool> LONG_EPIPHYTON;  // initial biomass from the longitudinal profile file

    // (NWB,NEPT) real
    rt::Array2<float> EPICI;  // initial biomass, g/m^2; -1 vertical, below -1 longitudinal profile

    // (NWB,NEPT) text 8
    rt::Array2<rt::Keyword> EPIC;    // computed switch as read (ON or OFF)
    rt::Array2<rt::Keyword> EPIPRC;  // profile output switch as read (ON or OFF)

    // Algal growth limits (KMX,IMX,NAL) real, 0..1
    rt::Array3<float> ALLIM;  // light limit
    rt::Array3<float> APLIM;  // phosphorus limit
    rt::Array3<float> ANLIM;  // nitrogen limit
    rt::Array3<float> ASLIM;  // silica limit

    // (KMX,IMX,NBOD) real
    rt::Array3<float> CBOD_DECAY;  // CBOD decay rate at the cell's temperature, 1/s

    // Concentrations and sources (KMX,IMX,NCT) real
    rt::Array3<float> CSRC;      // kinetic source and sink, g/m^3/s
    rt::Array3<float> C2;        // concentration at the new time level, g/m^3
    rt::Array3<float> CONC_KIN;  // concentration the kinetics and outputs use, C2 floored at 0, g/m^3
    rt::Array3<float> C1;        // concentration at the current time level, g/m^3
    rt::Array3<float> CSRCE;     // external source and sink of the cell (inflows, outflows, heads), g/s
    // Every active constituent's C2 was found finite by end_of_step_update as it copied them, in
    // every active cell: the finite check that follows (and clears it) need not read them again.
    bool C2_SEEN_FINITE = false;

    // (KMX,IMX,NDC) real
    rt::Array3<float> CDER;  // the derived constituents (totals, chlorophyll, pH and others)

    // Epiphyton growth limits (KMX,IMX,NEP) real, 0..1
    rt::Array3<float> ELLIM;  // light limit
    rt::Array3<float> EPLIM;  // phosphorus limit
    rt::Array3<float> ENLIM;  // nitrogen limit
    rt::Array3<float> ESLIM;  // silica limit

    // Epiphyton (KMX,IMX,NEPT) real
    rt::Array3<float> EPC;     // epiphyton as a concentration of the cell, g/m^3
    rt::Array3<float> EPIBIO;  // epiphyton biomass per area, g/m^2

    // Kinetic fluxes (KMX,IMX,NFL) real
    rt::Array3<float> KIN_FLUX;  // the kinetic flux terms of the step, g/m^3/s
    rt::Array3<float> KF_SUM;    // the flux terms times cell volume and step, summed for the flux output, g

    // (KMX,NCT,NWB) real
    rt::Array3<float> CVP;  // initial vertical concentration profile, g/m^3

    // (KMX,NWB,NEP) real
    rt::Array3<float> EPIVP;  // initial vertical epiphyton profile, g/m^2

    // (KMX,IMX,NAL,5) real
    rt::Array4<float> ALG_RATES;  // the algal rates, 1/s, named by the views AGR..ASR

    // (KMX,IMX,NEP,5) real
    rt::Array4<float> EPI_RATES;  // the epiphyton rates, 1/s, named by the views EGR..EBR

    // Views of CONC_KIN by the constituent numbers: single planes (KMX,IMX) and runs of
    // planes (KMX,IMX,count) for the groups, g/m^3.
    rt::View2<float> TDS;  // total dissolved solids or salinity (constituent 1)
    rt::View3<float> GEN;  // generic constituents
    rt::View3<float> SS;   // suspended-solids groups
    rt::View2<float> PO4;   // phosphate
    rt::View2<float> NH4;   // ammonium
    rt::View2<float> NO3;   // nitrate
    rt::View2<float> DSI;   // dissolved silica
    rt::View2<float> PSI;   // particulate biogenic silica
    rt::View2<float> FE;    // iron
    rt::View2<float> LDOM;  // labile dissolved organic matter
    rt::View2<float> RDOM;  // refractory dissolved organic matter
    rt::View2<float> LPOM;  // labile particulate organic matter
    rt::View2<float> RPOM;  // refractory particulate organic matter
    rt::View3<float> BOD;  // CBOD groups
    rt::View3<float> ALG;  // algal groups
    rt::View2<float> DO;   // dissolved oxygen
    rt::View2<float> TIC;  // total inorganic carbon
    rt::View2<float> ALK;  // alkalinity

    // The same planes of the kinetic sources CSRC (none for dissolved solids or alkalinity),
    // g/m^3/s.
    rt::View3<float> GENSRC;  // generic constituents
    rt::View3<float> SSSRC;   // suspended-solids groups
    rt::View2<float> PO4SRC;   // phosphate
    rt::View2<float> NH4SRC;   // ammonium
    rt::View2<float> NO3SRC;   // nitrate
    rt::View2<float> DSISRC;   // dissolved silica
    rt::View2<float> PSISRC;   // particulate biogenic silica
    rt::View2<float> FESRC;    // iron
    rt::View2<float> LDOMSRC;  // labile dissolved organic matter
    rt::View2<float> RDOMSRC;  // refractory dissolved organic matter
    rt::View2<float> LPOMSRC;  // labile particulate organic matter
    rt::View2<float> RPOMSRC;  // refractory particulate organic matter
    rt::View3<float> BODSRC;  // CBOD groups
    rt::View3<float> ALGSRC;  // algal groups
    rt::View2<float> DOSRC;   // dissolved oxygen
    rt::View2<float> TICSRC;  // total inorganic carbon

    // Rate planes 1..5 of ALG_RATES and of EPI_RATES, each (KMX,IMX,groups), 1/s.
    rt::View3<float> AGR;  // algal growth
    rt::View3<float> ARR;  // algal respiration
    rt::View3<float> AER;  // algal excretion
    rt::View3<float> AMR;  // algal mortality
    rt::View3<float> ASR;  // algal settling
    rt::View3<float> EGR;  // epiphyton growth
    rt::View3<float> ERR;  // epiphyton respiration
    rt::View3<float> EER;  // epiphyton excretion
    rt::View3<float> EMR;  // epiphyton mortality
    rt::View3<float> EBR;  // epiphyton burial

    // One view per plane of KIN_FLUX (1..NFL) and of CDER (1..NDC), in plane order.
    rt::Array1<rt::View2<float>> KIN_FLUX_PLANE;  // the kinetic flux planes
    rt::Array1<rt::View2<float>> CDER_PLANE;      // the derived-constituent planes
    rt::View2<float> TISS;  // derived plane 18: total inorganic suspended solids, g/m^3

    // Transport views, pointed by their users at the planes being transported before each use.
    rt::View2<float> TR_OLD;  // the quantity at the current time level
    rt::View2<float> TR_NEW;  // the quantity at the new time level
    rt::View2<float> TR_SRC;  // its sources and sinks
    rt::View2<float> TR_KIN;  // its kinetic sources
};

}  // namespace y4
