// Branch, tributary and withdrawal arrays: boundary inflows and heads, slots of the
// inflow and withdrawal tables, branch switches and the branch balance accumulators.
#pragma once

#include "runtime/array.hpp"
#include "runtime/text.hpp"

namespace y4 {

struct BoundaryState {
    // Branch balance accumulators, summed over the run (volume in m^3, heat in deg C times m^3):
    //   VOLSBR   change of the branch's stored volume, the sum of the step changes DLVOLBR
    //   VOLTBR   the booked volumes summed: VOLEV + VOLPRBR + VOLTRBR + VOLDTBR + VOLWDBR + VOLUHBR
    //            + VOLDHBR + VOLINBR + VOLOUTBR; equals VOLSBR when the volume balance closes
    //   VOLEV, VOLPRBR, VOLTRBR, VOLDTBR, VOLWDBR  evaporation, precipitation, tributaries,
    //            distributed tributary, withdrawals; VOLUHBR, VOLDHBR  upstream and downstream
    //            head flows; VOLINBR, VOLOUTBR  branch inflow and outflow (negative out)
    //   ESBR     heat the branch's active cells hold; ETBR the booked heat summed (ENLAYBR,
    //            ENEVBR, ENPRBR, ENTRBR, ENDTBR, ENWDBR, ENUHBR, ENDHBR, ENINBR, ENOUTBR, ENSURBR,
    //            ENSEDBR, ENICEBR: layer changes, then the same flows as the volumes, surface
    //            exchange, sediment and ice)
    //   CMBRS, CMBRT (below)  mass held and mass booked of each constituent
    // (NBR) double
    rt::Array1<double> ENSURBR, ENSEDBR, ENICEBR, ESBR, ETBR, ENLAYBR, VOLWDBR, VOLSBR, VOLTBR,
                       DLVOLBR, VOLEV, VOLPRBR, VOLTRBR, VOLDTBR, VOLUHBR, VOLDHBR, VOLINBR,
                       VOLOUTBR, ENEVBR, ENPRBR, ENTRBR, ENDTBR, ENWDBR, ENUHBR, ENDHBR, ENINBR,
                       ENOUTBR;

    // (NBR) integer
    rt::Array1<int> JBSTR_DN, NSTR_W, NSTR, UH_BRANCH, DH_BRANCH, NACPR, NACIN, NACDT, KTPB, KBPB,
                    NL, BRANCH_VISITED, US, DS, CUS, UHS, DHS, UQB, DQB, DHSI;

    // (NBR) integer: the waterbody JW whose branches BS(JW)..BE(JW) hold branch JB (0 in none),
    // set at start-up once the branch ranges are checked (set_branch_waterbodies, branch_walk.hpp)
    rt::Array1<int> BRANCH_WATERBODY;

    // (NBR) logical
    rt::Array1<bool> DIST_TRIB, UH_EXTERNAL, DH_EXTERNAL, UH_INTERNAL, DH_INTERNAL, UP_FLOW,
                     DN_FLOW, UP_HEAD, DN_HEAD, DAM_INFLOW, UP_STRUCTURE_FLOW, UP_BRANCH_FLOW,
                     PUMPBACK_UP, PUMPBACK_DN, PUMPBACK_GEN, ICE_BRANCH, HDIC_ON, DTRIC_ON,
                     QINIC_ON;

    // (NBR) real
    rt::Array1<float> QINSTR, TINSTR, TIN_FILE, QIN_FILE, QIN, PR, QDTR, TIN, TOUT, TPR, TDTR, TPB,
                      QSUM, ELUH, ELDH, SLOPE, SLOPEANG, COSA, SINA;

    // (NBR) text 72
    rt::Array1<rt::Name> CPRFN, EUHFN, TUHFN, CUHFN, EDHFN, TDHFN, QOTFN, PREFN, QINFN, TINFN,
                         CINFN, CDHFN, QDTFN, TDTFN, CDTFN, TPRFN;

    // (NBR) text 8
    rt::Array1<rt::Keyword> QINIC, DTRIC, HDIC, DTRC;

    // (NTR) integer
    rt::Array1<int> NACTR;

    // (NTR) logical
    rt::Array1<bool> TRIC_ON;

    // (NTR) text 72
    rt::Array1<rt::Name> QTRFN, TTRFN, CTRFN;

    // (NTR) text 8
    rt::Array1<rt::Keyword> TRIC;

    // (NTRT) integer
    rt::Array1<int> KTTR, KBTR, ITR, JBTR;

    // (NTRT) logical
    rt::Array1<bool> PLACE_DENSITY, PLACE_SPECIFY;

    // (NTRT) real
    rt::Array1<float> QTR, TTR, ETTR, EBTR;

    // (NTRT) text 8
    rt::Array1<rt::Keyword> PTRC;

    // (NWD) logical
    rt::Array1<bool> WDIC_ON;

    // (NWD) text 8
    rt::Array1<rt::Keyword> WDIC;

    // (NWDT) integer
    rt::Array1<int> WD_INSTR, KTWD, KBWD, JBWD, IWD, KTW, KBW;

    // (NWDT) real
    rt::Array1<float> QWD, EWD;

    // Head boundaries of branch JB, per layer: QUH, QDH  flow across the upstream and the
    // downstream face (m^3/s, positive downstream); TUH, TDH and CUH, CDH (below)  temperature
    // and concentrations of the boundary column; TQUH, TQDH and CQUH, CQDH  the heat and mass those
    // flows carry; VOLUH, VOLDH, TVOLUH, TVOLDH, CVOLUH, CVOLDH  the same over the finished step
    // (times DLT), which an internal head hands to the linked branch. ELUH, ELDH (above)  the
    // head elevations; UHS, DHS  the head segments; UH_/DH_INTERNAL, UH_/DH_EXTERNAL  the kinds.
    // (KMX,NBR) real
    rt::Array2<float> QUH, QDH, TUH, TDH, TQUH, TVOLUH, TQDH, TVOLDH, QINFR, QOUT, VOLUH, VOLDH;

    // (KMX,NTRT) real
    rt::Array2<float> QTRFR;

    // (KMX,NWDT) real
    rt::Array2<float> QSW;

    // (NCT,NBR) double
    rt::Array2<double> CMBRS, CMBRT;

    // (NCT,NBR) real
    rt::Array2<float> CIN_FILE, CINSTR, CIN, CDTR, CPR, CPB, COUT;

    // (NCT,NBR) text 8
    rt::Array2<rt::Keyword> CINBRC, CDTBRC, CPRBRC;

    // (NCT,NTR) integer
    rt::Array2<int> TRCN;

    // (NCT,NTR) text 8
    rt::Array2<rt::Keyword> CINTRC;

    // (NCT,NTRT) real
    rt::Array2<float> CTR;

    // (KMX,NCT,NBR) real
    rt::Array3<float> CUH, CDH, CQUH, CVOLUH, CVOLDH, CQDH;
};

}  // namespace y4
