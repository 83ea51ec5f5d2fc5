// The preprocessor's work arrays (names, grid, switches, lists, tables, statistics) and the views
// that address planes of the initial concentrations C2 and the derived variables CD.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>

#include "preprocessor/state/pre_control.hpp"
#include "runtime/format/format.hpp"

namespace pre {

using T43 = rt::Text<43>;
using LArr1 = rt::Array1<bool>;
using LArr2 = rt::Array2<bool>;
using DArr1 = rt::Array1<double>;
using RArr3 = rt::Array3<float>;

struct PreWork {
    // ---- graph.npt -------------------------------------------------------------------------
    rt::Array1<T43> CNAMEL, CNAME2;         // (NCT)
    RArr1 CMULT;                            // (NCT)
    rt::Array1<T43> HNAME;                  // (NHY)
    rt::Array1<rt::Text<9>> HUNIT;          // (NHY)
    rt::Array1<T43> CDNAMEL;                // (NDC)
    RArr1 CDMULT;                           // (NDC)

    // ---- bathymetry and grid ---------------------------------------------------------------
    RArr1 DLX, ELWS, PHI0, FRIC;            // (IMX)
    RArr2 H;                                // (KMX, NWB)
    RArr2 B;                                // (KMX, IMX)
    RArr2 EL;                               // (KMX, IMX)
    IArr1 KB, KTI;                          // (IMX)
    IArr1 KTWB;                             // (NWB)
    IArr1 CUS;                              // (NBR)
    IArr1 BTH, VPR, LPR;                    // (NWB) unit numbers
    IArr1 KBMAX;                            // (NWB)
    RArr1 Z;                                // (IMX)
    RArr1 ALPHA;                            // (NBR) bed angle
    RArr1 ICETH;                            // (IMX)

    // ---- lists and maps of the set-up --------------------------------------------------------
    IArr1 CN;                               // (NCT)
    IArr2 INCN;                             // (NCT, NBR)
    IArr2 TRCN;                             // (NCT, NTR)
    IArr1 NACIN, NACDT, NACPR;              // (NBR)
    IArr1 NACTR;                            // (NTR)
    IArr1 NACD;                             // (NWB)
    IArr2 CDN;                              // (NDC, NWB)
    IArr1 SS_ACTIVE_LIST;                   // (NSS)
    IArr1 ALG_ACTIVE_LIST;                  // (NAL)
    IArr1 JBUPI, JBDPI;                     // (NPI)
    IArr1 JBUGT, JBDGT;                     // (NGT)
    IArr1 JBWD;                             // (NWD)
    IArr1 JBTR;                             // (NTR)
    IArr1 NWD_IN_BRANCH, NTR_IN_BRANCH, NUPI_IN_BRANCH, NDPI_IN_BRANCH, NUGT_IN_BRANCH,
        NDGT_IN_BRANCH, BRANCH_DONE;        // (NBR)
    LArr1 SEDIMENT_CALC, VERT_PROFILE, LONG_PROFILE, ISO_TEMP, VERT_TEMP, LONG_TEMP, LONG_SEDIMENT,
        ICE_CALC, PRECIPITATION, ZERO_SLOPE;  // (NWB)
    LArr1 UH_EXTERNAL, DH_EXTERNAL, UH_INTERNAL, DH_INTERNAL, UP_INTERNAL_FLOW, UP_FLOW, DN_FLOW,
        DAM_INFLOW, DIST_TRIB;              // (NBR)
    LArr2 ISO_CONC, VERT_CONC, LONG_CONC;   // (NCT, NWB)
    bool CONSTITUENTS = false;              // CCC is "      ON"

    // ---- initial state and the report's grids ------------------------------------------------
    rt::Array2<rt::Text<10>> CONV;          // (KMX, IMX)
    RArr2 T2;                               // (KMX, IMX)
    RArr3 C2;                               // (KMX, IMX, NCT)
    RArr3 CD;                               // (KMX, IMX, NDC)

    // ---- volumes and volume-area-elevation tables ------------------------------------------
    DArr1 VOLB;                             // (NBR)
    DArr1 VOLG;                             // (NWB)
    RArr1 BRANCH_LENGTH;                    // (NBR)
    RArr1 WB_LENGTH;                        // (NWB)
    RArr1 SEG_DIST;                         // (IMX)
    IArr2 BRANCH_CELLS;                     // (KMX, NBR)
    RArr2 BRANCH_AREA, BRANCH_VOLUME, BRANCH_DEPTH, BRANCH_WIDTH;  // (KMX, NBR)
    IArr2 WB_CELLS;                         // (KMX, NWB)
    RArr2 WB_AREA, WB_VOLUME, WB_DEPTH, WB_WIDTH;                  // (KMX, NWB)
    IArr1 SNP_NSEG, SNP_KBMAX;              // (NWB)
    IArr2 SNP_SEG;                          // (IMX, NWB)

    // ---- input-file checks -----------------------------------------------------------------
    IArr1 NQIN, NQDT, NPRE;                 // (NBR) record counts
    IArr1 NQTR;                             // (NTR)
    RArr1 SHADEI, VEGTOPL, VEGTOPR, VEGDSTL, VEGDSTR, SRFL1, SRFL2, SRFR1, SRFR2, SRFJD1,
        SRFJD2;                             // (IMX) shade file
    RArr2 TOPO;                             // (IMX, 18)
    RArr1 CREC, CPREV;                      // (NCT)
    RArr1 GATE_RECORD;                      // (NGT) one record of the gate file
    RArr1 OUTFLOW_RECORD, OUTFLOW_PREVIOUS; // (NST) records of an outflow file
    RArr2 TVERT;                            // (KMX, NWB) vertical temperature profiles
    RArr3 CVERT;                            // (KMX, NCT, NWB) vertical concentration profiles
    std::array<RArr2, 4> DERIVED_WORK;      // (KMX, IMX) each, for the derived variables

    // ---- inflow and outflow statistics -------------------------------------------------------
    RArr1 QIN_MAX, QIN_SUM, QIN_AVG, QDT_MAX, QDT_SUM, QDT_AVG, PRE_MAX, PRE_SUM, PRE_AVG, QOT_MAX,
        QOT_SUM, QOT_AVG, QTRB_MAX, QTRB_AVG, QWDB_MAX, QWDB_AVG, QINB_MAX, QINB_AVG, QOUTB_MAX,
        QOUTB_AVG;                          // (NBR)
    RArr1 QINW_MAX, QINW_AVG, QOUTW_MAX, QOUTW_AVG;  // (NWB)
    RArr2 QTR_MAX, QTR_SUM, QTR_AVG;        // (NTR, NBR)
    RArr2 QWD_MAX, QWD_SUM, QWD_AVG;        // (NWD, NBR)
    RArr2 CIN_AVG, CIN_MAX, CIN_MIN;        // (NCT, NBR)
    RArr2 CTR_AVG, CTR_MAX, CTR_MIN;        // (NCT, NTR)

    // ---- set-up of the checks, grid, volumes and initial profiles --------------------------
    // Switches of the structure counts, the restart, the printer and the single constituents.
    bool WITHDRAWALS = false, TRIBUTARIES = false, PIPES = false, GATES = false, SPILLWAYS = false,
         PUMPS = false;
    bool RESTART_IN = false;                // RSIC is "      ON"
    bool PRINTER_II = false, PRINTER_III = false, PRINTER_IV = false;
    bool TDS_ON = false, PO4_ON = false, NH4_ON = false, NO3_ON = false, FE_ON = false,
         LDOM_ON = false, RDOM_ON = false, LPOM_ON = false, RPOM_ON = false, DO_ON = false,
         TIC_ON = false;
    bool GEN_ON = false, SS_ON = false, CBOD_ON = false, ALG_ON = false;  // any group member on
    int NAC = 0;                            // active constituents, numbers in CN(1..NAC)
    int NSS_ACTIVE = 0, NAL_ACTIVE = 0;     // lengths of SS_ACTIVE_LIST, ALG_ACTIVE_LIST
    // Grid soundness, set before the layer elevations: the grid work of the checks runs only
    // where every index it takes lies inside the arrays.
    bool LAYERS_IN_GRID = false;            // KMX >= 3
    LArr1 BRANCH_IN_GRID;                   // (NBR) US-1 .. DS+1 inside 1 .. IMX, US <= DS
    LArr1 WB_IN_GRID;                       // (NWB) BS .. BE inside 1 .. NBR, each branch in grid

    // ---- time-varying input-file checks: reading state and record counts ------------------------
    float DAY = 0.0f;        // Julian day of the record read last; kept at an end of file and
                             // from one file to the next
    float PREVDAY = 0.0f;    // day of the previous record (or date) of the current file
    float TAIRPREV = 0.0f;   // air temperature of the meteorology record read last, any waterbody
    float CFIRSTDAY = 0.0f;  // day of the first record of the concentration file being read
    int NQWD = 0;            // records of the withdrawal file (first pass), as NQIN for a branch
    // The simulation period TMEND - TMSTRT was 0, so the flow averages (the *_AVG arrays, which
    // divide by it) were left at 0.0 rather than computed.
    bool FLOW_AVERAGES_UNDEFINED = false;

    // ---- the pre.opt report -----------------------------------------------------------------
    int JW = 0;                             // waterbody of the report's loop, read by PRINT_GRID
                                            // and COMPUTE_DERIVED
    // The report's format texts, each parsed on its first use and kept for the rest of the run.
    std::map<std::string, rt::Format, std::less<>> REPORT_FORMATS;

    // ---- views, set once by the allocation -------------------------------------------------
    rt::View3<float> SS;                    // C2 planes NSSS .. NSSE
    rt::View2<float> PO4, NH4, NO3, LDOM, RDOM, LPOM, RPOM, DO;
    rt::View3<float> ALG;                   // C2 planes NAS .. NAE
    // CD planes 1 to 11 and 13 to 15, in that order (CD_PLANE gives the plane of each view).
    static constexpr std::array<int, 14> CD_PLANE{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15};
    std::array<rt::View2<float>, 14> CD_VIEW;
};

}  // namespace pre
