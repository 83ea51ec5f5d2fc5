// Branch, tributary and withdrawal arrays: boundary inflows and heads, slots of the
// inflow and withdrawal tables, branch switches and the branch balance accumulators.
// Index jb is the branch, jt the inflow slot (tributaries, then one for each gate, spillway, pipe
// and pump that delivers water), jwd the withdrawal slot (built the same way), jc the constituent.
#pragma once

#include "runtime/array.hpp"
#include "runtime/text.hpp"

namespace y4 {

struct BoundaryState {
    // Branch balance accumulators (NBR) double, summed over the run: volumes in m^3, heat in
    // deg C m^3. VOLTBR, the booked volumes summed, equals VOLSBR when the volume balance closes.
    rt::Array1<double> ENSURBR;   // heat of the surface exchange
    rt::Array1<double> ENSEDBR;   // heat exchanged with the sediment
    rt::Array1<double> ENICEBR;   // heat exchanged with the ice
    rt::Array1<double> ESBR;      // heat the branch's active cells hold
    rt::Array1<double> ETBR;      // the booked heat summed: ENLAYBR and the flows below
    rt::Array1<double> ENLAYBR;   // heat of the layers added and removed at the surface
    rt::Array1<double> VOLWDBR;   // volume of the withdrawals
    rt::Array1<double> VOLSBR;    // change of the stored volume, the sum of the step changes DLVOLBR
    rt::Array1<double> VOLTBR;    // the booked volumes summed: VOLEV + VOLPRBR + ... + VOLOUTBR
    rt::Array1<double> DLVOLBR;   // change of the stored volume over the step
    rt::Array1<double> VOLEV;     // volume of the evaporation
    rt::Array1<double> VOLPRBR;   // volume of the precipitation
    rt::Array1<double> VOLTRBR;   // volume of the tributaries
    rt::Array1<double> VOLDTBR;   // volume of the distributed tributary
    rt::Array1<double> VOLUHBR;   // volume across the upstream head
    rt::Array1<double> VOLDHBR;   // volume across the downstream head
    rt::Array1<double> VOLINBR;   // volume of the branch inflow
    rt::Array1<double> VOLOUTBR;  // volume of the branch outflow (negative out)
    rt::Array1<double> ENEVBR;    // heat of the evaporation
    rt::Array1<double> ENPRBR;    // heat of the precipitation
    rt::Array1<double> ENTRBR;    // heat of the tributaries
    rt::Array1<double> ENDTBR;    // heat of the distributed tributary
    rt::Array1<double> ENWDBR;    // heat of the withdrawals
    rt::Array1<double> ENUHBR;    // heat across the upstream head
    rt::Array1<double> ENDHBR;    // heat across the downstream head
    rt::Array1<double> ENINBR;    // heat of the branch inflow
    rt::Array1<double> ENOUTBR;   // heat of the branch outflow

    // Branch layout and counts (NBR) integer
    rt::Array1<int> JBSTR_DN;        // branch whose inflow this branch's outlet structures feed (0 none)
    rt::Array1<int> NSTR_W;          // outlet structures of the branch, with those the structure pass adds
    rt::Array1<int> NSTR;            // outlet structures of the branch, as read
    rt::Array1<int> UH_BRANCH;       // branch that holds the upstream head segment
    rt::Array1<int> DH_BRANCH;       // branch that holds the downstream head segment
    rt::Array1<int> NACPR;           // active constituents of the precipitation
    rt::Array1<int> NACIN;           // active constituents of the branch inflow
    rt::Array1<int> NACDT;           // active constituents of the distributed tributary
    rt::Array1<int> KTPB;            // top layer the pump-back draws from (upstream segment of the branch)
    rt::Array1<int> KBPB;            // bottom layer the pump-back draws from
    rt::Array1<int> NL;              // layers a segment must hold to be the branch's current upstream segment
    rt::Array1<int> BRANCH_VISITED;  // 1 once the branch walk of the geometry set-up has visited the branch
    rt::Array1<int> US;              // upstream segment
    rt::Array1<int> DS;              // downstream segment
    rt::Array1<int> CUS;             // current upstream segment (the first with at least NL layers)
    rt::Array1<int> UHS;             // upstream head segment (0 none, -1 external, else the linked segment)
    rt::Array1<int> DHS;             // downstream head segment (0 none, -1 external, else the linked segment)
    rt::Array1<int> UQB;             // read from the branch card, not used by the model
    rt::Array1<int> DQB;             // read from the branch card, not used by the model
    rt::Array1<int> DHSI;            // segment that takes the downstream head's flows, DHS as set up

    // (NBR) integer: the waterbody JW whose branches BS(JW)..BE(JW) hold branch JB (0 in none),
    // set at start-up once the branch ranges are checked (set_branch_waterbodies, branch_walk.hpp)
    rt::Array1<int> BRANCH_WATERBODY;

    // Branch boundary kinds and switches (NBR) logical
    rt::Array1<bool> DIST_TRIB;          // the branch has a distributed tributary
    rt::Array1<bool> UH_EXTERNAL;        // upstream boundary is an external head (UHS = -1)
    rt::Array1<bool> DH_EXTERNAL;        // downstream boundary is an external head (DHS = -1)
    rt::Array1<bool> UH_INTERNAL;        // upstream boundary is an internal head (another branch's segment)
    rt::Array1<bool> DH_INTERNAL;        // downstream boundary is an internal head (another branch's segment)
    rt::Array1<bool> UP_FLOW;            // upstream boundary is a flow
    rt::Array1<bool> DN_FLOW;            // downstream boundary is a flow (the outlet structures)
    rt::Array1<bool> UP_HEAD;            // upstream boundary is a head
    rt::Array1<bool> DN_HEAD;            // downstream boundary is a head
    rt::Array1<bool> DAM_INFLOW;         // the upstream inflow comes over a dam from another branch
    rt::Array1<bool> UP_STRUCTURE_FLOW;  // the upstream inflow is another branch's structure outflow
    rt::Array1<bool> UP_BRANCH_FLOW;     // the upstream inflow is another branch's outflow into this one
    rt::Array1<bool> PUMPBACK_UP;        // the branch is drawn from by a pump-back in this pass
    rt::Array1<bool> PUMPBACK_DN;        // the branch receives a pump-back at its downstream end in this pass
    rt::Array1<bool> PUMPBACK_GEN;       // the branch receives the generation outflow in this pass
    rt::Array1<bool> ICE_BRANCH;         // every segment of the branch has ice of at least ICEMIN
    rt::Array1<bool> HDIC_ON;            // head boundary inputs are interpolated in time
    rt::Array1<bool> DTRIC_ON;           // distributed tributary inputs are interpolated in time
    rt::Array1<bool> QINIC_ON;           // branch inflow inputs are interpolated in time

    // Branch inflows, outflows and slope (NBR) real
    rt::Array1<float> QINSTR;    // inflow from another branch's structures in this pass, m^3/s
    rt::Array1<float> TINSTR;    // its temperature, deg C
    rt::Array1<float> TIN_FILE;  // inflow temperature from the inflow file, deg C
    rt::Array1<float> QIN_FILE;  // inflow from the inflow file, m^3/s
    rt::Array1<float> QIN;       // upstream inflow, file and structures together, m^3/s
    rt::Array1<float> PR;        // precipitation rate, m/s
    rt::Array1<float> QDTR;      // distributed tributary flow, m^3/s
    rt::Array1<float> TIN;       // upstream inflow temperature, deg C
    rt::Array1<float> TOUT;      // temperature of the outlet structures' release, deg C
    rt::Array1<float> TPR;       // precipitation temperature, deg C
    rt::Array1<float> TDTR;      // distributed tributary temperature, deg C
    rt::Array1<float> TPB;       // temperature of the pumped-back water, deg C
    rt::Array1<float> QSUM;      // outflow of the branch's outlet structures summed, m^3/s
    rt::Array1<float> ELUH;      // upstream head elevation, m
    rt::Array1<float> ELDH;      // downstream head elevation, m
    rt::Array1<float> SLOPE;     // bed slope of the branch
    rt::Array1<float> SLOPEANG;  // slope angle, atan(SLOPE), rad
    rt::Array1<float> COSA;      // cosine of the slope angle
    rt::Array1<float> SINA;      // sine of the slope angle

    // Input file names of each branch (NBR) text 72
    rt::Array1<rt::Name> CPRFN;  // precipitation concentrations
    rt::Array1<rt::Name> EUHFN;  // upstream head elevations
    rt::Array1<rt::Name> TUHFN;  // upstream head temperatures
    rt::Array1<rt::Name> CUHFN;  // upstream head concentrations
    rt::Array1<rt::Name> EDHFN;  // downstream head elevations
    rt::Array1<rt::Name> TDHFN;  // downstream head temperatures
    rt::Array1<rt::Name> QOTFN;  // outlet structure flows
    rt::Array1<rt::Name> PREFN;  // precipitation
    rt::Array1<rt::Name> QINFN;  // inflows
    rt::Array1<rt::Name> TINFN;  // inflow temperatures
    rt::Array1<rt::Name> CINFN;  // inflow concentrations
    rt::Array1<rt::Name> CDHFN;  // downstream head concentrations
    rt::Array1<rt::Name> QDTFN;  // distributed tributary flows
    rt::Array1<rt::Name> TDTFN;  // distributed tributary temperatures
    rt::Array1<rt::Name> CDTFN;  // distributed tributary concentrations
    rt::Array1<rt::Name> TPRFN;  // precipitation temperatures

    // Branch switches as read (NBR) text 8
    rt::Array1<rt::Keyword> QINIC;  // inflow interpolation (ON or OFF)
    rt::Array1<rt::Keyword> DTRIC;  // distributed tributary interpolation (ON or OFF)
    rt::Array1<rt::Keyword> HDIC;   // head boundary interpolation (ON or OFF)
    rt::Array1<rt::Keyword> DTRC;   // distributed tributary present (ON or OFF)

    // Tributaries (NTR) integer
    rt::Array1<int> NACTR;  // active constituents of the tributary

    // (NTR) logical
    rt::Array1<bool> TRIC_ON;  // tributary inputs are interpolated in time

    // Tributary input file names (NTR) text 72
    rt::Array1<rt::Name> QTRFN;  // flows
    rt::Array1<rt::Name> TTRFN;  // temperatures
    rt::Array1<rt::Name> CTRFN;  // concentrations

    // (NTR) text 8
    rt::Array1<rt::Keyword> TRIC;  // interpolation as read (ON or OFF)

    // Inflow slots (NTRT) integer
    rt::Array1<int> KTTR;  // top layer the inflow enters
    rt::Array1<int> KBTR;  // bottom layer the inflow enters
    rt::Array1<int> ITR;   // segment the inflow enters
    rt::Array1<int> JBTR;  // branch the inflow enters

    // (NTRT) logical
    rt::Array1<bool> PLACE_DENSITY;  // the inflow enters the layers of its own density
    rt::Array1<bool> PLACE_SPECIFY;  // the inflow enters between the given elevations ETTR and EBTR

    // (NTRT) real
    rt::Array1<float> QTR;   // inflow, m^3/s
    rt::Array1<float> TTR;   // inflow temperature, deg C
    rt::Array1<float> ETTR;  // top elevation of the inflow zone, m
    rt::Array1<float> EBTR;  // bottom elevation of the inflow zone, m

    // (NTRT) text 8
    rt::Array1<rt::Keyword> PTRC;  // placement as read: DENSITY, SPECIFY, else the column by area

    // Withdrawals (NWD) logical
    rt::Array1<bool> WDIC_ON;  // withdrawal flows are interpolated in time

    // (NWD) text 8
    rt::Array1<rt::Keyword> WDIC;  // interpolation as read (ON or OFF)

    // Withdrawal slots (NWDT) integer
    rt::Array1<int> WD_INSTR;  // 1 when a structure's slot delivers into a branch inflow in this pass
    rt::Array1<int> KTWD;      // top layer the withdrawal may draw from
    rt::Array1<int> KBWD;      // bottom layer the withdrawal may draw from
    rt::Array1<int> JBWD;      // branch of the withdrawal
    rt::Array1<int> IWD;       // segment of the withdrawal
    rt::Array1<int> KTW;       // top layer of the withdrawal zone found this step
    rt::Array1<int> KBW;       // bottom layer of the withdrawal zone found this step

    // (NWDT) real
    rt::Array1<float> QWD;  // withdrawal flow, m^3/s
    rt::Array1<float> EWD;  // centreline elevation of the withdrawal, m

    // Head boundaries of branch JB, per layer (KMX,NBR) real: the flows are positive
    // downstream; the VOL arrays hold the same over the finished step (times DLT), which an
    // internal head hands to the linked branch.
    rt::Array2<float> QUH;     // flow across the upstream face, m^3/s
    rt::Array2<float> QDH;     // flow across the downstream face, m^3/s
    rt::Array2<float> TUH;     // temperature of the upstream boundary column, deg C
    rt::Array2<float> TDH;     // temperature of the downstream boundary column, deg C
    rt::Array2<float> TQUH;    // heat QUH carries, deg C m^3/s
    rt::Array2<float> TVOLUH;  // heat across the upstream face over the step, deg C m^3
    rt::Array2<float> TQDH;    // heat QDH carries, deg C m^3/s
    rt::Array2<float> TVOLDH;  // heat across the downstream face over the step, deg C m^3
    rt::Array2<float> QINFR;   // fraction of the upstream inflow entering each layer
    rt::Array2<float> QOUT;    // outflow of the outlet structures from each layer, m^3/s
    rt::Array2<float> VOLUH;   // volume across the upstream face over the step, m^3
    rt::Array2<float> VOLDH;   // volume across the downstream face over the step, m^3

    // (KMX,NTRT) real
    rt::Array2<float> QTRFR;  // fraction of the inflow entering each layer

    // (KMX,NWDT) real
    rt::Array2<float> QSW;  // withdrawal flow from each layer, m^3/s

    // Branch mass balance (NCT,NBR) double, g
    rt::Array2<double> CMBRS;  // mass of the constituent the branch's active cells hold
    rt::Array2<double> CMBRT;  // mass booked: the initial mass plus every source, sink and flow since

    // Branch inflow concentrations (NCT,NBR) real, g/m^3
    rt::Array2<float> CIN_FILE;  // from the inflow concentration file
    rt::Array2<float> CINSTR;    // of the inflow from another branch's structures
    rt::Array2<float> CIN;       // of the upstream inflow, file and structures together
    rt::Array2<float> CDTR;      // of the distributed tributary
    rt::Array2<float> CPR;       // of the precipitation
    rt::Array2<float> CPB;       // of the pumped-back water
    rt::Array2<float> COUT;      // of the outlet structures' release

    // Branch constituent switches as read (NCT,NBR) text 8, ON or OFF
    rt::Array2<rt::Keyword> CINBRC;  // the inflow carries the constituent
    rt::Array2<rt::Keyword> CDTBRC;  // the distributed tributary carries it
    rt::Array2<rt::Keyword> CPRBRC;  // the precipitation carries it

    // (NCT,NTR) integer
    rt::Array2<int> TRCN;  // constituent numbers of the NACTR constituents of the tributary

    // (NCT,NTR) text 8
    rt::Array2<rt::Keyword> CINTRC;  // the tributary carries the constituent, as read (ON or OFF)

    // (NCT,NTRT) real
    rt::Array2<float> CTR;  // inflow concentration, g/m^3

    // Head boundary concentrations and mass (KMX,NCT,NBR) real
    rt::Array3<float> CUH;     // concentration of the upstream boundary column, g/m^3
    rt::Array3<float> CDH;     // concentration of the downstream boundary column, g/m^3
    rt::Array3<float> CQUH;    // mass QUH carries, g/s
    rt::Array3<float> CVOLUH;  // mass across the upstream face over the step, g
    rt::Array3<float> CVOLDH;  // mass across the downstream face over the step, g
    rt::Array3<float> CQDH;    // mass QDH carries, g/s
};

}  // namespace y4
