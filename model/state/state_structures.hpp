// Hydraulic structure arrays: outlet structures, internal weirs, gates, spillways, pipes
// and pumps.
// A gate, spillway or pipe draws from its upstream segment and delivers to its downstream one
// (or out of the model when that is 0); when the flow reverses it draws from downstream and
// delivers upstream. The "U" arrays are the upstream end's, the "D" arrays the downstream end's:
// the layers drawn from there, and the placement of water delivered there.
#pragma once

#include "runtime/array.hpp"
#include "runtime/text.hpp"

namespace y4 {

struct StructureState {
    // Gates (NGT) integer
    rt::Array1<int> IUGT;   // upstream segment
    rt::Array1<int> IDGT;   // downstream segment (0 out of the model)
    rt::Array1<int> KTUGT;  // top layer drawn from upstream
    rt::Array1<int> KBUGT;  // bottom layer drawn from upstream
    rt::Array1<int> KTDGT;  // top layer drawn from downstream under reverse flow
    rt::Array1<int> KBDGT;  // bottom layer drawn from downstream under reverse flow
    rt::Array1<int> EQGT;   // dissolved-gas equation of the release
    rt::Array1<int> JBUGT;  // branch of the upstream segment
    rt::Array1<int> JBDGT;  // branch of the downstream segment
    rt::Array1<int> JWUGT;  // waterbody of the upstream segment
    rt::Array1<int> JWDGT;  // waterbody of the downstream segment

    // (NGT) logical
    rt::Array1<bool> LATGTC_ON;  // the gate is a lateral withdrawal (LATGTC not DOWN)

    // Gates (NGT) real: flow laws Q = A*head^B (times opening^G under the gate)
    rt::Array1<float> GTA1;         // coefficient A of free flow once the gate is clear of the water (0 none)
    rt::Array1<float> GTB1;         // exponent B of that free flow
    rt::Array1<float> GTA2;         // coefficient A of submerged flow once the gate is clear of the water
    rt::Array1<float> GTB2;         // exponent B of that submerged flow
    rt::Array1<float> BGT;          // gate opening from the gate file, m
    rt::Array1<float> EGT;          // gate sill elevation, m (from the gate file with DYNGTC ZGT)
    rt::Array1<float> AGASGT;       // coefficient a of the dissolved-gas equation
    rt::Array1<float> BGASGT;       // coefficient b of the dissolved-gas equation
    rt::Array1<float> CGASGT;       // coefficient c of the dissolved-gas equation
    rt::Array1<float> EUTGT;        // top elevation of the placement upstream, m
    rt::Array1<float> EUBGT;        // bottom elevation of the placement upstream, m
    rt::Array1<float> EDTGT;        // top elevation of the placement downstream, m
    rt::Array1<float> EDBGT;        // bottom elevation of the placement downstream, m
    rt::Array1<float> A1GT;         // coefficient A of free flow under the gate
    rt::Array1<float> B1GT;         // exponent B of free flow under the gate
    rt::Array1<float> G1GT;         // exponent G of the opening in free flow
    rt::Array1<float> A2GT;         // coefficient A of submerged flow under the gate
    rt::Array1<float> B2GT;         // exponent B of submerged flow under the gate
    rt::Array1<float> G2GT;         // exponent G of the opening in submerged flow
    rt::Array1<float> GATE_FLOW_Q;  // gate flow of this pass, m^3/s (negative reverse)

    // Gate switches as read (NGT) text 8
    rt::Array1<rt::Keyword> LATGTC;  // DOWN for an in-line gate, else lateral
    rt::Array1<rt::Keyword> DYNGTC;  // what the gate file gives: ZGT the sill elevation, else the opening
    rt::Array1<rt::Keyword> GASGTC;  // dissolved-gas computation (ON or OFF)
    rt::Array1<rt::Keyword> PUGTC;   // placement upstream (DENSITY, SPECIFY or the whole column)
    rt::Array1<rt::Keyword> PDGTC;   // placement downstream

    // Internal weirs (NIW) integer
    rt::Array1<int> IWR;   // segment of the weir
    rt::Array1<int> KTWR;  // top layer of the weir: the cells KTWR-1..KBWR are closed
    rt::Array1<int> KBWR;  // bottom layer of the weir

    // Pipes (NPI) integer
    rt::Array1<int> JBUPI;  // branch of the upstream segment
    rt::Array1<int> JBDPI;  // branch of the downstream segment
    rt::Array1<int> JWUPI;  // waterbody of the upstream segment
    rt::Array1<int> JWDPI;  // waterbody of the downstream segment
    rt::Array1<int> IUPI;   // upstream segment
    rt::Array1<int> IDPI;   // downstream segment (0 out of the model)
    rt::Array1<int> KTUPI;  // top layer drawn from upstream
    rt::Array1<int> KBUPI;  // bottom layer drawn from upstream
    rt::Array1<int> KTDPI;  // top layer drawn from downstream under reverse flow
    rt::Array1<int> KBDPI;  // bottom layer drawn from downstream under reverse flow

    // (NPI) logical
    rt::Array1<bool> LATPIC_ON;  // the pipe is a lateral withdrawal (LATPIC not DOWN)

    // Pipes (NPI) real
    rt::Array1<float> QPIOLD;       // pipe flow of the last solution, m^3/s
    rt::Array1<float> DLTPI;        // time step of the pipe's own solution, s
    rt::Array1<float> DLTPI_SAVE;   // DLTPI kept for a rejected step, s
    rt::Array1<float> QPIOLD_SAVE;  // QPIOLD kept for a rejected step, m^3/s
    rt::Array1<float> QPI;          // pipe flow, m^3/s (negative reverse)
    rt::Array1<float> EUPI;         // upstream invert elevation, m
    rt::Array1<float> EDPI;         // downstream invert elevation, m
    rt::Array1<float> WPI;          // diameter, m
    rt::Array1<float> DLXPI;        // length, m
    rt::Array1<float> FPI;          // Manning's friction coefficient
    rt::Array1<float> FMINPI;       // minor loss coefficient
    rt::Array1<float> ETUPI;        // top elevation of the placement upstream, m
    rt::Array1<float> EBUPI;        // bottom elevation of the placement upstream, m
    rt::Array1<float> ETDPI;        // top elevation of the placement downstream, m
    rt::Array1<float> EBDPI;        // bottom elevation of the placement downstream, m

    // Pipe switches as read (NPI) text 8
    rt::Array1<rt::Keyword> LATPIC;  // DOWN for an in-line pipe, else lateral
    rt::Array1<rt::Keyword> PUPIC;   // placement upstream (DENSITY, SPECIFY or the whole column)
    rt::Array1<rt::Keyword> PDPIC;   // placement downstream

    // Pumps (NPU) integer
    rt::Array1<int> IUPU;   // segment pumped from
    rt::Array1<int> IDPU;   // segment pumped to (0 out of the model)
    rt::Array1<int> KTPU;   // top layer pumped from
    rt::Array1<int> KBPU;   // bottom layer pumped from
    rt::Array1<int> JWUPU;  // waterbody pumped from
    rt::Array1<int> JWDPU;  // waterbody pumped to
    rt::Array1<int> JBUPU;  // branch pumped from
    rt::Array1<int> JBDPU;  // branch pumped to

    // (NPU) logical
    rt::Array1<bool> LATPUC_ON;  // the pump is a lateral withdrawal (LATPUC not DOWN)

    // Pumps (NPU) real
    rt::Array1<float> EPU;     // centreline elevation of the intake, m
    rt::Array1<float> STRTPU;  // Julian day the pump may start
    rt::Array1<float> ENDPU;   // Julian day the pump stops
    rt::Array1<float> EONPU;   // surface elevation at or above which the pump runs, m
    rt::Array1<float> EOFFPU;  // surface elevation at or below which the pump stops, m
    rt::Array1<float> QPU;     // pump flow, m^3/s
    rt::Array1<float> ETPU;    // top elevation of the placement where it delivers, m
    rt::Array1<float> EBPU;    // bottom elevation of the placement where it delivers, m

    // Pump switches as read (NPU) text 8
    rt::Array1<rt::Keyword> LATPUC;  // DOWN for an in-line pump, else lateral
    rt::Array1<rt::Keyword> PPUC;    // placement where it delivers (DENSITY, SPECIFY or the whole column)

    // Spillways (NSP) integer
    rt::Array1<int> JWUSP;  // waterbody of the upstream segment
    rt::Array1<int> JWDSP;  // waterbody of the downstream segment
    rt::Array1<int> KTUSP;  // top layer drawn from upstream
    rt::Array1<int> KBUSP;  // bottom layer drawn from upstream
    rt::Array1<int> KTDSP;  // top layer drawn from downstream under reverse flow
    rt::Array1<int> KBDSP;  // bottom layer drawn from downstream under reverse flow
    rt::Array1<int> IUSP;   // upstream segment
    rt::Array1<int> IDSP;   // downstream segment (0 out of the model)
    rt::Array1<int> EQSP;   // dissolved-gas equation of the release
    rt::Array1<int> JBUSP;  // branch of the upstream segment
    rt::Array1<int> JBDSP;  // branch of the downstream segment

    // (NSP) logical
    rt::Array1<bool> LATSPC_ON;  // the spillway is a lateral withdrawal (LATSPC not DOWN)

    // Spillways (NSP) real: flow laws Q = A*head^B
    rt::Array1<float> SPILL_FLOW_Q;  // spillway flow of this pass, m^3/s (negative reverse)
    rt::Array1<float> ETUSP;         // top elevation of the placement upstream, m
    rt::Array1<float> EBUSP;         // bottom elevation of the placement upstream, m
    rt::Array1<float> ETDSP;         // top elevation of the placement downstream, m
    rt::Array1<float> EBDSP;         // bottom elevation of the placement downstream, m
    rt::Array1<float> ESP;           // crest elevation, m
    rt::Array1<float> A1SP;          // coefficient A of free flow
    rt::Array1<float> B1SP;          // exponent B of free flow
    rt::Array1<float> A2SP;          // coefficient A of submerged flow
    rt::Array1<float> B2SP;          // exponent B of submerged flow
    rt::Array1<float> AGASSP;        // coefficient a of the dissolved-gas equation
    rt::Array1<float> BGASSP;        // coefficient b of the dissolved-gas equation
    rt::Array1<float> CGASSP;        // coefficient c of the dissolved-gas equation

    // Spillway switches as read (NSP) text 8
    rt::Array1<rt::Keyword> LATSPC;  // DOWN for an in-line spillway, else lateral
    rt::Array1<rt::Keyword> PUSPC;   // placement upstream (DENSITY, SPECIFY or the whole column)
    rt::Array1<rt::Keyword> PDSPC;   // placement downstream
    rt::Array1<rt::Keyword> GASSPC;  // dissolved-gas computation (ON or OFF)

    // Pipe solution at its nodes (N19,NPI) real: depths at the even nodes, velocities at the odd
    rt::Array2<float> YPI_SAVE;     // YPI kept for a rejected step, m
    rt::Array2<float> VPI_SAVE;     // VPI kept for a rejected step, m/s
    rt::Array2<float> YPI;          // depth, m
    rt::Array2<float> VPI;          // velocity, m/s
    rt::Array2<float> VPIOLD_SAVE;  // VPIOLD kept for a rejected step, m/s
    rt::Array2<float> YPIOLD_SAVE;  // YPIOLD kept for a rejected step, m
    rt::Array2<float> YPIOLD;       // depth before the last solution, m
    rt::Array2<float> VPIOLD;       // velocity before the last solution, m/s

    // Outlet structures of each branch (NST,NBR) integer: as read, and the working copies
    // (_W) to which the structure pass adds the gates, spillways, pipes and pumps in line
    rt::Array2<int> KTSTR;    // top layer the structure may draw from
    rt::Array2<int> KBSTR;    // bottom layer the structure may draw from
    rt::Array2<int> KTSTR_W;  // top layer, working copy
    rt::Array2<int> KBSTR_W;  // bottom layer, working copy

    // (NST,NBR) logical
    rt::Array2<bool> STRIC_ON;    // structure flows are interpolated in time
    rt::Array2<bool> POINT_SINK;  // the structure is a point sink (SINKC_W POINT), else a line sink

    // (NST,NBR) real
    rt::Array2<float> ESTR;    // centreline elevation, m
    rt::Array2<float> WSTR;    // width of a line sink, m
    rt::Array2<float> ESTR_W;  // centreline elevation, working copy, m
    rt::Array2<float> WSTR_W;  // width of a line sink, working copy, m
    rt::Array2<float> QSTR;    // structure outflow, m^3/s (negative pumps back)

    // (NST,NBR) text 8
    rt::Array2<rt::Keyword> SINKC;    // sink type as read (POINT, else a line sink)
    rt::Array2<rt::Keyword> STRIC;    // interpolation as read (ON or OFF)
    rt::Array2<rt::Keyword> SINKC_W;  // sink type, working copy

    // (NWDT,NGT) logical
    rt::Array2<bool> GATE_GAS_WD;  // the withdrawal slot carries gate JG's gassed release

    // (NWDT,NSP) logical
    rt::Array2<bool> SPILL_GAS_WD;  // the withdrawal slot carries spillway JS's gassed release

    // (NCT) real: flow times concentration summed over the layers of a release (structure pass)
    rt::Array1<float> STR_C_SUM;

    // (NBR) real: oxygen (flow times concentration) that the gas relations of a branch's in-line
    // spillways and gates added to their own water in this pass (structure pass)
    rt::Array1<float> STR_GAS_DO;
};

}  // namespace y4
