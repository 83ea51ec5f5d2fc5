// Per-waterbody arrays: switches, keywords, coefficients, met data, file names.
#pragma once

#include "runtime/array.hpp"
#include "runtime/text.hpp"

namespace y4 {

struct WaterbodyState {
    // (NWB) double
    rt::Array1<double> ZMIN, DLVR, ESR, ETR, VOLSR, VOLTR;

    // (NWB) integer
    rt::Array1<int> NAF, IZMIN, PRFREC, KBMAX, BTH, VPR, LPR, NISNP, NIPRF, NISPR, KTWB, KBMAXSNP,
                    SNP_FIRST_ACTIVE, NSNP_INACTIVE, JBDN, SNPDP, SCRDP, PRFDP, SPRDP, CPLDP, VPLDP,
                    FLXDP, NSNP, NSCR, NPRF, NSPR, NCPL, NVPL, NFLX, NEQN, BS, BE, NACD;
    // (NWB) integer: the records in the profile and spreadsheet files when the restart file was
    // written (where a restarted run takes them up)
    rt::Array1<int> PRFLINES, SPRLINES;

    // (NWB) logical
    rt::Array1<bool> ZERO_SLOPE, READ_EXTINCTION, READ_RADIATION, UPWIND, ULTIMATE, TDS_DENSITY,
                     SALT_DENSITY, EXTERNAL_HEAD, ISO_SEDIMENT, VERT_SEDIMENT, LONG_SEDIMENT,
                     VISC_ON, CELC_ON, FETCH_CALC, IMPLICIT_AZ, LIMITING_DLT, TERM_HEAT, MANNING,
                     PLACE_QIN, PRNSC_ON, VOLUME_BALANCE, ENERGY_BALANCE, MASS_BALANCE,
                     DETAILED_ICE, ICE_CALC, EVAPORATION, PRECIPITATION, RHEVC_ON, CARBONATE_CALC,
                     NO_INFLOW, NO_OUTFLOW, NO_HEAT, NO_WIND, ISO_TEMP, VERT_TEMP, LONG_TEMP, VPRON,
                     LPRON, SNPON, PRFON, VPLON, CPLON, SPRON, SCRON, FLXON, FLXASCII, FLXBINARY,
                     FLUX_CALC, SEDIMENT_CALC, EXIC_ON, METIC_ON;

    // (NWB) real
    rt::Array1<float> THETA, ELTMF, ELKT, LAT, LONG, ELBOT, A00, HA, DECL, T2I, AFW, BFW, CFW,
                      WINDH, SEDDK, FSOD, FSED, SEDCI, ICEI, ALBEDO, HWI, BETAI, GAMMAI, ICEMIN,
                      ICET2, EXH2O, BETA, EXOM, EXSS, DX, CBHE, TSED, TSEDF, FI, AX, AZMAX, TAIR,
                      TDEW, WIND, PHI, CLOUD, SRON, RA, NXTMSN, NXTMSC, NXTMPR, NXTMSP, NXTMCP,
                      NXTMVP, NXTMFL, PO4R, PARTP, NH4DK, NH4R, NO3DK, NO3S, FER, FES, CO2R, LDOMDK,
                      RDOMDK, LRDDK, OMT1, OMT2, OMK1, OMK2, LPOMDK, RPOMDK, LRPDK, POMS, ORGP,
                      ORGN, ORGC, ORGSI, RCOEF1, RCOEF2, RCOEF3, RCOEF4, NH4T1, NH4T2, NH4K1, NH4K2,
                      NO3T1, NO3T2, NO3K1, NO3K2, DSIR, PSIS, PSIDK, PARTSI, SODT1, SODT2, SODK1,
                      SODK2, O2NH4, O2OM;

    // The equation of time of the current day (hours), with the sun positions HA, DECL, A00.
    float EQTNEW = 0.0f;

    // (NWB) text 72
    rt::Array1<rt::Name> LPRFN, EXTFN, BTHFN, METFN, VPRFN, SNPFN, PRFFN, SPRFN, CPLFN, VPLFN,
                         FLXFN;

    // (NWB) text 8
    rt::Array1<rt::Keyword> VBC, EBC, MBC, PQC, EVC, PRC, WINDC, QINC, QOUTC, HEATC, SLHTC, METIC,
                            EXC, EXIC, SLTRC, FRICC, AZSLC, VISC, CELC, REAERC, RHEVC, FETCHC, SEDC,
                            PRNSC, ICEC, SLICEC, WTYPEC, AZC, SNPC, SCRC, PRFC, SPRC, CPLC, VPLC,
                            FLXC, SROC;
};

}  // namespace y4
