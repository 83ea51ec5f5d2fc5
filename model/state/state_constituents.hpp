// Constituent arrays: concentrations, sources, kinetic parameters of the groups, rate
// and flux arrays, with the views that name constituent planes and runs of planes.
#pragma once

#include "runtime/array.hpp"
#include "runtime/text.hpp"

namespace y4 {

struct ConstituentState {
    // (NAL) integer
    rt::Array1<int> ANEQN;

    // (NAL) logical
    rt::Array1<bool> LIMC_ON;

    // (NAL) real
    rt::Array1<float> O2AR, O2AG, ANPR, APOM, ALGC, ALGSI, ACHLA, AHSP, AHSN, AHSSI, AT1, AT2, AT3,
                      AT4, AK1, AK2, AK3, AK4, AG, AR, AE, AM, AS, EXA, ASAT, ALGP, ALGN;

    // (NBOD) real
    rt::Array1<float> BODP, BODN, BODC, KBOD, TBOD, RBOD;

    // (NCT) double
    rt::Array1<double> CGRAPH1, CGRAPH2;

    // (NCT) integer
    rt::Array1<int> CN;

    // (NCT,NBR) integer: per-branch constituent lists of inflow, distributed tributary, precipitation
    rt::Array2<int> INCN, DTCN, PRCN;

    // (NCT) logical
    rt::Array1<bool> CGRAPH_ON;

    // (NCT) real
    rt::Array1<float> CMULT, CSUM;

    // (NCT) text 10
    rt::Array1<rt::Text<10>> CTSRTEXT;

    // (NCT) text 19
    rt::Array1<rt::Text<19>> CSNAME;

    // (NCT) text 4
    rt::Array1<rt::Text<4>> CGUNIT;

    // (NCT) text 43
    rt::Array1<rt::Text<43>> CNAMEL;

    // (NCT) text 6
    rt::Array1<rt::Text<6>> CUNIT, CMUNIT;

    // (NCT) text 8
    rt::Array1<rt::Keyword> CGRAPHC, CAC, CNAME, CWDOTEXT;

    // (NEPT) integer
    rt::Array1<int> ENEQN;

    // (NEPT) real
    rt::Array1<float> O2ER, O2EG, ENPR, EG, ER, EE, EM, ES, ESAT, EP, EN, EC, ESI, ECHLA, EHSP,
                      EHSN, EHSSI, EPOM, EHS, ET1, ET2, ET3, ET4, EK1, EK2, EK3, EK4;

    // (NEPT) text 10
    rt::Array1<rt::Text<10>> EPITSRTEXT;

    // (NGC) real
    rt::Array1<float> CGQ10, CG0DK, CG1DK, CGS;

    // (NSS) real
    rt::Array1<float> SSS;

    // (NCT,NWB) logical
    rt::Array2<bool> ISO_CONC, VERT_CONC, LONG_CONC, CPRWBC_ON;

    // (NCT,NWB) real
    rt::Array2<float> C2IWB;

    // (NCT,NWB) text 8
    rt::Array2<rt::Keyword> CPRWBC;

    // (NFL,NWB) integer
    rt::Array2<int> KFCN;

    // (NFL,NWB) text 8
    rt::Array2<rt::Keyword> CFWBC;

    // (NWB,NEPT) logical
    rt::Array2<bool> EPIPHYTON_CALC, EPIPRC_ON, ISO_EPIPHYTON, VERT_EPIPHYTON, LONG_EPIPHYTON;

    // (NWB,NEPT) real
    rt::Array2<float> EPICI;

    // (NWB,NEPT) text 8
    rt::Array2<rt::Keyword> EPIC, EPIPRC;

    // (KMX,IMX,NAL) real
    rt::Array3<float> ALLIM, APLIM, ANLIM, ASLIM;

    // (KMX,IMX,NBOD) real
    rt::Array3<float> CBOD_DECAY;

    // (KMX,IMX,NCT) real
    rt::Array3<float> CSRC, C2, CONC_KIN, C1, CSRCE;

    // (KMX,IMX,NDC) real: derived constituents
    rt::Array3<float> CDER;

    // (KMX,IMX,NEP) real
    rt::Array3<float> ELLIM, EPLIM, ENLIM, ESLIM;

    // (KMX,IMX,NEPT) real
    rt::Array3<float> EPC, EPIBIO;

    // (KMX,IMX,NFL) real
    rt::Array3<float> KIN_FLUX, KF_SUM;

    // (KMX,NCT,NWB) real
    rt::Array3<float> CVP;

    // (KMX,NWB,NEP) real
    rt::Array3<float> EPIVP;

    // (KMX,IMX,NAL,5) real
    rt::Array4<float> ALG_RATES;

    // (KMX,IMX,NEP,5) real
    rt::Array4<float> EPI_RATES;

    // Views of CONC_KIN by the constituent numbers: single planes (KMX,IMX) and runs of
    // planes (KMX,IMX,count) for the groups.
    rt::View2<float> TDS;
    rt::View3<float> GEN, SS;
    rt::View2<float> PO4, NH4, NO3, DSI, PSI, FE, LDOM, RDOM, LPOM, RPOM;
    rt::View3<float> BOD, ALG;
    rt::View2<float> DO, TIC, ALK;

    // The same planes of the kinetic sources CSRC (none for dissolved solids or alkalinity).
    rt::View3<float> GENSRC, SSSRC;
    rt::View2<float> PO4SRC, NH4SRC, NO3SRC, DSISRC, PSISRC, FESRC, LDOMSRC, RDOMSRC, LPOMSRC,
                     RPOMSRC;
    rt::View3<float> BODSRC, ALGSRC;
    rt::View2<float> DOSRC, TICSRC;

    // Rate planes 1..5 of ALG_RATES (growth, respiration, excretion, mortality, settling) and of
    // EPI_RATES (growth, respiration, excretion, mortality, burial), each (KMX,IMX,groups).
    rt::View3<float> AGR, ARR, AER, AMR, ASR;
    rt::View3<float> EGR, ERR, EER, EMR, EBR;

    // One view per plane of KIN_FLUX (1..NFL) and of CDER (1..NDC), in plane order;
    // TISS is derived plane 18, the total inorganic suspended solids.
    rt::Array1<rt::View2<float>> KIN_FLUX_PLANE, CDER_PLANE;
    rt::View2<float> TISS;

    // Transport views, pointed by their users at the planes being transported before each use.
    rt::View2<float> TR_OLD, TR_NEW, TR_SRC, TR_KIN;
};

}  // namespace y4
