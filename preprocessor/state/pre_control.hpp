// The preprocessor's copy of the control file: every value of the 179 cards, as read.
// Keywords keep the 8 characters read (compared right-adjusted later); file names the 72.
#pragma once

#include "runtime/array.hpp"
#include "runtime/text.hpp"

namespace pre {

using K8 = rt::Keyword;
using N72 = rt::Name;
using IArr1 = rt::Array1<int>;
using RArr1 = rt::Array1<float>;
using KArr1 = rt::Array1<K8>;
using NArr1 = rt::Array1<N72>;
using IArr2 = rt::Array2<int>;
using RArr2 = rt::Array2<float>;
using KArr2 = rt::Array2<K8>;

struct PreControl {
    // ---- single values ---------------------------------------------------------------------
    float TMSTRT = 0.0f, TMEND = 0.0f;
    int YEAR = 0;
    int NDLT = 0;
    float DLTMIN = 0.0f;
    int BG = 0, KTG = 0, KBG = 0, BP = 0, KTP = 0, KBP = 0;  // pump-back
    K8 PRINTC;
    K8 TSRC;
    int NTSR = 0, NITSR = 0;
    K8 WDOC;
    int NWDO = 0, NIWDO = 0;
    K8 RSOC, RSIC;
    int NRSO = 0;
    K8 CCC, LIMC;
    int CUF = 0;
    float O2LIM = 0.0f;
    N72 RSIFN, QWDFN, QGTFN, WSCFN, SHDFN, TSRFN, WDOFN;

    // ---- (11) ------------------------------------------------------------------------------
    NArr1 TITLE;

    // ---- (NDAY) ----------------------------------------------------------------------------
    RArr1 DLTD, DLTMAX, DLTF, TSRD, TSRF, WDOD, WDOF, RSOD, RSOF;
    IArr1 IWDO;

    // ---- (NWB) -----------------------------------------------------------------------------
    KArr1 VISC, CELC, WTYPEC, VBC, EBC, MBC, PQC, EVC, PRC, WINDC, QINC, QOUTC, HEATC, SLHTC, SROC,
        RHEVC, METIC, FETCHC, ICEC, SLICEC, SLTRC, FRICC, AZC, AZSLC, SNPC, SCRC, PRFC, SPRC, VPLC,
        CPLC, FLXC, EXC, EXIC, SEDC, PRNSC, REAERC;
    IArr1 BS, BE, JBDN, NSNP, NISNP, NSCR, NPRF, NIPRF, NSPR, NISPR, NVPL, NCPL, NFLX, NEQN;
    RArr1 LAT, LONG, ELBOT, T2I, ICEI, AFW, BFW, CFW, WINDH, ALBEDO, HWI, BETAI, GAMMAI, ICEMIN,
        ICET2, THETA, AX, DX, CBHE, TSED, FI, TSEDF, AZMAX, EXH2O, EXSS, EXOM, BETA, LDOMDK, RDOMDK,
        LRDDK, LPOMDK, RPOMDK, LRPDK, POMS, ORGP, ORGN, ORGC, ORGSI, OMT1, OMT2, OMK1, OMK2, PO4R,
        PARTP, NH4R, NH4DK, NH4T1, NH4T2, NH4K1, NH4K2, NO3DK, NO3T1, NO3T2, NO3K1, NO3K2, PSIDK,
        PSIS, DSIR, PARTSI, FER, FES, CO2R, O2NH4, O2OM, SEDCI, SEDDK, FSOD, FSED, SODT1, SODT2,
        SODK1, SODK2, RCOEF1, RCOEF2, RCOEF3, RCOEF4;
    NArr1 BTHFN, METFN, EXTFN, VPRFN, LPRFN, SNPFN, PRFFN, VPLFN, CPLFN, SPRFN, FLXFN;

    // ---- (NBR) -----------------------------------------------------------------------------
    IArr1 US, DS, UHS, DHS, UQB, DQB, NL, NSTR;
    RArr1 SLOPE;
    KArr1 QINIC, DTRIC, HDIC, DTRC;
    NArr1 QINFN, TINFN, CINFN, QOTFN, QDTFN, TDTFN, CDTFN, PREFN, TPRFN, CPRFN, EUHFN, TUHFN,
        CUHFN, EDHFN, TDHFN, CDHFN;

    // ---- (IMX) -----------------------------------------------------------------------------
    RArr1 SOD;

    // ---- (NST, NBR): outlet structures, column JB for branch JB -----------------------------
    KArr2 STRIC, SINKC;
    IArr2 KTSTR, KBSTR;
    RArr2 ESTR, WSTR;

    // ---- (NPI) pipes -----------------------------------------------------------------------
    IArr1 IUPI, IDPI, KTUPI, KBUPI, KTDPI, KBDPI;
    RArr1 EUPI, EDPI, WPI, DLXPI, FPI, FMINPI, ETUPI, EBUPI, ETDPI, EBDPI;
    KArr1 PUPIC, PDPIC;

    // ---- (NSP) spillways -------------------------------------------------------------------
    IArr1 IUSP, IDSP, KTUSP, KBUSP, KTDSP, KBDSP, EQSP;
    RArr1 ESP, A1SP, B1SP, A2SP, B2SP, ETUSP, EBUSP, ETDSP, EBDSP, AGASSP, BGASSP, CGASSP;
    KArr1 PUSPC, PDSPC, GASSPC;

    // ---- (NGT) gates -----------------------------------------------------------------------
    IArr1 IUGT, IDGT, KTUGT, KBUGT, KTDGT, KBDGT, EQGT;
    RArr1 EGT, A1GT, B1GT, G1GT, A2GT, B2GT, G2GT, GTA1, GTB1, GTA2, GTB2, EUTGT, EUBGT, EDTGT,
        EDBGT, AGASGT, BGASGT, CGASGT;
    KArr1 PUGTC, PDGTC, GASGTC;

    // ---- (NPU) pumps -----------------------------------------------------------------------
    IArr1 IUPU, IDPU, KTPU, KBPU;
    RArr1 EPU, STRTPU, ENDPU, EONPU, EOFFPU, QPU, ETPU, EBPU;
    KArr1 PPUC;

    // ---- (NIW) internal weirs --------------------------------------------------------------
    IArr1 IWR, KTWR, KBWR;

    // ---- withdrawals: WDIC (NWD); the others (NWDT), of which the cards fill NWD -------------
    KArr1 WDIC;
    IArr1 IWD, KTWD, KBWD;
    RArr1 EWD;

    // ---- tributaries: TRIC and the file names (NTR); the others (NTRT), filled to NTR --------
    KArr1 TRIC;
    NArr1 QTRFN, TTRFN, CTRFN;
    KArr1 PTRC;
    IArr1 ITR;
    RArr1 ETTR, EBTR;

    // ---- output control --------------------------------------------------------------------
    KArr2 HPRWBC;                                           // (NHY, NWB)
    RArr2 SNPD, SNPF, SCRD, SCRF, PRFD, PRFF, SPRD, SPRF, VPLD, VPLF, CPLD, CPLF, FLXD, FLXF;  // (NDAY, NWB)
    IArr2 ISNP, IPRF, ISPR;                                 // (IMX, NWB)
    IArr1 ITSR;                                             // (IMX*KMX)
    RArr1 ETSR;                                             // (IMX*KMX)

    // ---- constituents ----------------------------------------------------------------------
    KArr1 CNAME, CAC;                                       // (NCT)
    KArr2 CDWBC;                                            // (NDC, NWB)
    KArr2 CFWBC;                                            // (NFL, NWB)
    RArr2 C2IWB;                                            // (NCT, NWB)
    KArr2 CPRWBC;                                           // (NCT, NWB)
    KArr2 CINBRC, CDTBRC, CPRBRC;                           // (NCT, NBR)
    KArr2 CINTRC;                                           // (NCT, NTR)

    // ---- kinetic coefficients --------------------------------------------------------------
    RArr1 EXA, AG, AR, AE, AM, AS, AHSP, AHSN, AHSSI, ASAT, AT1, AT2, AT3, AT4, AK1, AK2, AK3, AK4,
        ALGP, ALGN, ALGC, ALGSI, ACHLA, APOM, ANPR, O2AR, O2AG;                 // (NAL)
    IArr1 ANEQN;                                                                // (NAL), an I8 field
    RArr1 CGQ10, CG0DK, CG1DK, CGS;                                             // (NGC)
    RArr1 SSS;                                                                  // (NSS)
    KArr2 EPIC, EPIPRC;                                                         // (NWB, NEP+1)
    RArr2 EPICI;                                                                // (NWB, NEP+1)
    RArr1 EG, ER, EE, EM, ES, EHSP, EHSN, EHSSI, ESAT, EHS, ENPR, ET1, ET2, ET3, ET4, EK1,
        EK2, EK3, EK4, EP, EN, EC, ESI, ECHLA, EPOM, O2ER, O2EG;                 // (NEP)
    IArr1 ENEQN;                                                                // (NEP), an I8 field
    RArr1 KBOD, TBOD, RBOD, BODP, BODN, BODC;                                   // (NBOD)
};

}  // namespace pre
