// Hydraulic structure arrays: outlet structures, internal weirs, gates, spillways, pipes
// and pumps.
#pragma once

#include "runtime/array.hpp"
#include "runtime/text.hpp"

namespace y4 {

struct StructureState {
    // (NGT) integer
    rt::Array1<int> IUGT, IDGT, KTUGT, KBUGT, KTDGT, KBDGT, EQGT, JBUGT, JBDGT, JWUGT, JWDGT;

    // (NGT) logical
    rt::Array1<bool> LATGTC_ON;

    // (NGT) real
    rt::Array1<float> GTA1, GTB1, GTA2, GTB2, BGT, EGT, AGASGT, BGASGT, CGASGT, EUTGT, EUBGT, EDTGT,
                      EDBGT, A1GT, B1GT, G1GT, A2GT, B2GT, G2GT, GATE_FLOW_Q;

    // (NGT) text 8
    rt::Array1<rt::Keyword> LATGTC, DYNGTC, GASGTC, PUGTC, PDGTC;

    // (NIW) integer
    rt::Array1<int> IWR, KTWR, KBWR;

    // (NPI) integer
    rt::Array1<int> JBUPI, JBDPI, JWUPI, JWDPI, IUPI, IDPI, KTUPI, KBUPI, KTDPI, KBDPI;

    // (NPI) logical
    rt::Array1<bool> LATPIC_ON;

    // (NPI) real
    rt::Array1<float> QPIOLD, DLTPI, DLTPI_SAVE, QPIOLD_SAVE, QPI, EUPI, EDPI, WPI, DLXPI, FPI,
                      FMINPI, ETUPI, EBUPI, ETDPI, EBDPI;

    // (NPI) text 8
    rt::Array1<rt::Keyword> LATPIC, PUPIC, PDPIC;

    // (NPU) integer
    rt::Array1<int> IUPU, IDPU, KTPU, KBPU, JWUPU, JWDPU, JBUPU, JBDPU;

    // (NPU) logical
    rt::Array1<bool> LATPUC_ON;

    // (NPU) real
    rt::Array1<float> EPU, STRTPU, ENDPU, EONPU, EOFFPU, QPU, ETPU, EBPU;

    // (NPU) text 8
    rt::Array1<rt::Keyword> LATPUC, PPUC;

    // (NSP) integer
    rt::Array1<int> JWUSP, JWDSP, KTUSP, KBUSP, KTDSP, KBDSP, IUSP, IDSP, EQSP, JBUSP, JBDSP;

    // (NSP) logical
    rt::Array1<bool> LATSPC_ON;

    // (NSP) real
    rt::Array1<float> SPILL_FLOW_Q, ETUSP, EBUSP, ETDSP, EBDSP, ESP, A1SP, B1SP, A2SP, B2SP, AGASSP,
                      BGASSP, CGASSP;

    // (NSP) text 8
    rt::Array1<rt::Keyword> LATSPC, PUSPC, PDSPC, GASSPC;

    // (N19,NPI) real
    rt::Array2<float> YPI_SAVE, VPI_SAVE, YPI, VPI, VPIOLD_SAVE, YPIOLD_SAVE, YPIOLD, VPIOLD;

    // (NST,NBR) integer
    rt::Array2<int> KTSTR, KBSTR, KTSTR_W, KBSTR_W;

    // (NST,NBR) logical
    rt::Array2<bool> STRIC_ON, POINT_SINK;

    // (NST,NBR) real
    rt::Array2<float> ESTR, WSTR, ESTR_W, WSTR_W, QSTR;

    // (NST,NBR) text 8
    rt::Array2<rt::Keyword> SINKC, STRIC, SINKC_W;

    // (NWDT,NGT) logical
    rt::Array2<bool> GATE_GAS_WD;

    // (NWDT,NSP) logical
    rt::Array2<bool> SPILL_GAS_WD;

    // (NCT) real: flow times concentration summed over the layers of a release (structure pass)
    rt::Array1<float> STR_C_SUM;

    // (NBR) real: oxygen (flow times concentration) that the gas relations of a branch's in-line
    // spillways and gates added to their own water in this pass (structure pass)
    rt::Array1<float> STR_GAS_DO;
};

}  // namespace y4
