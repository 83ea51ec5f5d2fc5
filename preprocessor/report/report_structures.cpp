// The pre.opt report's inflow/outflow settings (outlet structures, withdrawals, tributaries,
// spillways, gates, pipes, pumps, distributed tributaries, pump-back) and its file names.
#include "preprocessor/report/report.hpp"

namespace pre {

namespace {

// Lists the structure count of each branch, then a table of structures for the branches that have
// some. Items go into flat lists, and the Fortran-style format decides where lines break: when it
// runs out with items left, it returns to its last outer bracketed group on a new line.
void outlet_structures(PreState& s) {
    ReportItems counts;
    for (int jb = 1; jb <= s.NBR; ++jb) {
        // Two items per branch match the I2 and I3 of the bracketed group, so three branches give
        // six items and three lines under one heading.
        append(counts, {jb, s.NSTR(jb)});
    }
    report(s, "(/'Inflow/Outflow'/3X,'Selective Withdrawal'/5X,'Branch ',3X,'# of structures [NSTR]':/(7X,I2,14X,I3))", counts);
    for (int jb = 1; jb <= s.NBR; ++jb) {
        // A branch without structures gets no heading of its own; its zero is already in the table
        // of counts above.
        if (s.NSTR(jb) < 1) continue;
        report(s, "(5X,'Branch ',I0)", {jb});
        ReportItems rows;
        // The arrays are indexed structure first, branch second. The count passes through held
        // with the dimension NST before it bounds the loop.
        for (int js = 1; js <= held(s.NSTR(jb), s.NST); ++js) {
            // Five items per structure, in the order of the column headings and of the five
            // descriptors in the row group. Adding a column means changing all three together, or
            // later values slide into the wrong columns.
            append(rows, {js, s.SINKC(js, jb), s.WSTR(js, jb), s.ESTR(js, jb), s.KBSTR(js, jb)});
        }
        report(s, "(:7X,'Structure',3X,'Type',3X,'Width (m)',3X,'Elevation (m)',3X,'Bottom Layer'/(10X,I2,4X,A8,1X,F8.1,5X,F8.1,9X,I5))", rows);
    }
}

void withdrawals_and_tributaries(PreState& s) {
    // The count in braces goes ahead of the array values and fills the I0. With NWD = 0 the colon
    // ends the output there, before the segment label; with 13 withdrawals ten numbers follow the
    // label and three go on a continuation line from column 26.
    report(s, "(3X,'Number of withdrawals [NWD] = ',I0:/5X,'segment number [IWD] = ',10I3,(:/T26,10I3))", values(s.IWD, s.NWD, {s.NWD}));
    report(s, "(3X,'Number of tributaries [NTR] = ',I0:/5X,'segment number     [ITR] = ',7I8,(:/T33,7I8))", values(s.ITR, s.NTR, {s.NTR}));
    // The number of tributaries and their segments are printed whatever the switch says; only
    // placement and elevations depend on TRIBUTARIES.
    if (!s.TRIBUTARIES) return;
    report(s, "(:5X,'Inflow placement  [PTRC] = ',7A8,(/:T33,7A8))", values(s.PTRC, s.NTR));
    report(s, "(:5X,'Top elevation     [ETTR] = ',7F8.2,(:/T33,7F8.2))", values(s.ETTR, s.NTR));
    report(s, "(:5X,'Bottom elevation  [EBTR] = ',7F8.2,(:/T33,7F8.2))", values(s.EBTR, s.NTR));
}

// Prints nothing when SPILLWAYS is off. Otherwise the count leads the first line, and each later
// line takes the first NSP values of one array, so a spillway is found at the same position in
// each list.
void spillways(PreState& s) {
    if (!s.SPILLWAYS) return;
    const int n = s.NSP;
    report(s, "(3X,'Number of spillways/external weirs [NSP] = ',I0:/5X,'centerline elevation             [ESP] = ',7F8.2,(:/T26,7F8.2))", values(s.ESP, n, {n}));
    report(s, "(5X,'upstream segment number         [IUSP] = ',7I8,(:/T26,40I3))", values(s.IUSP, n));
    report(s, "(5X,'downstream segment number       [IDSP] = ',7I8,(:/T26,40I3))", values(s.IDSP, n));
    report(s, "(5X,'upstream inflow placement      [PUSPC] = ',7A8,(:T33,7A8))", values(s.PUSPC, n));
    report(s, "(5X,'downstream inflow placement    [PDSPC] = ',7A8,(:T33,7A8))", values(s.PDSPC, n));
    // The label in the report and the member are spelled differently here: [EUTSP] shows ETUSP,
    // [EDTSP] shows ETDSP, and the two bottom elevations below follow the same pattern. Search by
    // the member name when tracing a printed value.
    report(s, "(5X,'upstream top elevation         [EUTSP] = ',7F8.2,(:T33,7F8.2))", values(s.ETUSP, n));
    report(s, "(5X,'downstream top elevation       [EDTSP] = ',7F8.2,(:T33,7F8.2))", values(s.ETDSP, n));
    report(s, "(5X,'upstream bottom elevation      [EUBSP] = ',7F8.2,(:T33,7F8.2))", values(s.EBUSP, n));
    report(s, "(5X,'downstream bottom elevation    [EDBSP] = ',7F8.2,(:T33,7F8.2))", values(s.EBDSP, n));
    ReportItems coefficients;
    // The coefficients are held in one array each, but the table has a row per spillway, so the
    // spillway is the outer loop. For two spillways the list runs A1SP(1), B1SP(1), A2SP(1),
    // B2SP(1), A1SP(2) and so on, and the format starts a new line after each four.
    for (int j = 1; j <= n; ++j)
        for (const RArr1* a : {&s.A1SP, &s.B1SP, &s.A2SP, &s.B2SP}) coefficients.emplace_back((*a)(j));
    report(s, "(5X,'spillway/external weir coefficients'/7X,'[A1SP]',4X,'[B1SP]',4X,'[A2SP]',4X,'[B2SP]'/:(2X,4(2X,F8.2)))", coefficients);
}

void gates(PreState& s) {
    if (!s.GATES) return;
    const int n = s.NGT;
    report(s, "(3X,'Number of gates [NGT] =',I3:/5X,'centerline elevation             [EGT] = ',7F8.2,(:/T26,7F8.2))", values(s.EGT, n, {n}));
    // The colon at the start of this format and of those down to the bottom elevations drops the
    // label when NGT is 0. The spillway lines have no such colon and would still print theirs.
    report(s, "(:5X,'upstream segment number         [IUGT] = ',7I8,(:/T26,40I3))", values(s.IUGT, n));
    report(s, "(:5X,'downstream segment number       [IDGT] = ',7I8,(:/T26,40I3))", values(s.IDGT, n));
    report(s, "(:5X,'upstream inflow placement      [PUGTC] = ',7A8,(:T33,7A8))", values(s.PUGTC, n));
    report(s, "(:5X,'downstream inflow placement    [PDGTC] = ',7A8,(:T33,7A8))", values(s.PDGTC, n));
    report(s, "(:5X,'upstream top elevation         [EUTGT] = ',7F8.2,(:T33,7F8.2))", values(s.EUTGT, n));
    report(s, "(:5X,'downstream top elevation       [EDTGT] = ',7F8.2,(:T33,7F8.2))", values(s.EDTGT, n));
    report(s, "(:5X,'upstream bottom elevation      [EUBGT] = ',7F8.2,(:T33,7F8.2))", values(s.EUBGT, n));
    report(s, "(:5X,'downstream bottom elevation    [EDBGT] = ',7F8.2,(:T33,7F8.2))", values(s.EDBGT, n));
    ReportItems coefficients;
    // Same row-by-row gathering as for spillways, with six values per gate. The order of the array
    // list must match the headings, and its length the repeat count 6.
    for (int j = 1; j <= n; ++j)
        for (const RArr1* a : {&s.A1GT, &s.B1GT, &s.G1GT, &s.A2GT, &s.B2GT, &s.G2GT}) coefficients.emplace_back((*a)(j));
    report(s, "(5X,'gate coefficients'/7X,'[A1GT]',4X,'[B1GT]',4X,'[G1GT]',4X,'[A2GT]',4X,'[B2GT]',4X,'[G2GT]'/:(2X,6(2X,F8.2)))", coefficients);
}

// A pipe has two ends, so centerline elevation, segment, placement and top and bottom elevations
// are each printed for upstream and downstream. As with spillways, the labels of the top and
// bottom elevations differ from the member names, for example [EUTPI] for ETUPI.
void pipes(PreState& s) {
    if (!s.PIPES) return;
    const int n = s.NPI;
    report(s, "(3X,'Number of pipes [NPI] = ',I0:/5X,'upstream centerline elevation   [EUPI] = ',7F8.2,(:/T26,7F8.2))", values(s.EUPI, n, {n}));
    report(s, "(5X,'downstream centerline elevation [EDPI] = ',7F8.2,(:/T26,7F8.2))", values(s.EDPI, n));
    report(s, "(5X,'diameter                         [WPI] = ',7F8.2,(:/T26,7F8.2))", values(s.WPI, n));
    report(s, "(5X,'length                         [DLXPI] = ',7F8.2,(:/T26,7F8.2))", values(s.DLXPI, n));
    report(s, "(5X,'Mannings n                       [FPI] = ',7F8.2,(:/T26,7F8.2))", values(s.FPI, n));
    report(s, "(5X,'minor friction losses         [FMINPI] = ',7F8.2,(:/T26,7F8.2))", values(s.FMINPI, n));
    report(s, "(5X,'upstream segment number         [IUPI] = ',7I8,(:/T26,40I3))", values(s.IUPI, n));
    report(s, "(5X,'downstream segment number       [IDPI] = ',7I8,(:/T26,40I3))", values(s.IDPI, n));
    report(s, "(5X,'upstream inflow placement      [PUPIC] = ',7A8,(:T33,7A8))", values(s.PUPIC, n));
    report(s, "(5X,'downstream inflow placement    [PDPIC] = ',7A8,(:T33,7A8))", values(s.PDPIC, n));
    report(s, "(5X,'upstream top elevation         [EUTPI] = ',7F8.2,(:T33,7F8.2))", values(s.ETUPI, n));
    report(s, "(5X,'downstream top elevation       [EDTPI] = ',7F8.2,(:T33,7F8.2))", values(s.ETDPI, n));
    report(s, "(5X,'upstream bottom elevation      [EUBPI] = ',7F8.2,(:T33,7F8.2))", values(s.EBUPI, n));
    report(s, "(5X,'downstream bottom elevation    [EDBPI] = ',7F8.2,(:T33,7F8.2))", values(s.EBDPI, n));
}

// Unlike spillways, gates and pipes, a pump has a single set of placement, elevations and layers,
// so these are printed once and not per end.
void pumps(PreState& s) {
    if (!s.PUMPS) return;
    const int n = s.NPU;
    report(s, "(3X,'Number of pumps [NPU] = ',I0:/5X,'centerline elevation             [EPU] = ',7F8.2,(:/T26,7F8.2))", values(s.EPU, n, {n}));
    report(s, "(5X,'upstream segment number         [IUPU] = ',7I8,(:/T26,40I3))", values(s.IUPU, n));
    report(s, "(5X,'downstream segment number       [IDPU] = ',7I8,(:/T26,40I3))", values(s.IDPU, n));
    report(s, "(5X,'starting time                 [STRTPU] = ',7F8.2,(:T33,7F8.2))", values(s.STRTPU, n));
    report(s, "(5X,'ending time                    [ENDPU] = ',7F8.2,(:T33,7F8.2))", values(s.ENDPU, n));
    report(s, "(5X,'starting elevation             [EONPU] = ',7F8.2,(:T33,7F8.2))", values(s.EONPU, n));
    report(s, "(5X,'ending elevaton               [EOFFPU] = ',7F8.2,(:T33,7F8.2))", values(s.EOFFPU, n));
    report(s, "(5X,'pump flowrate                    [QPU] = ',F8.2,(:T33,7F8.2))", values(s.QPU, n));
    report(s, "(5X,'inflow placement                [PPUC] = ',7A8,(:T33,7A8))", values(s.PPUC, n));
    report(s, "(5X,'top elevation                   [ETPU] = ',7F8.2,(:T33,7F8.2))", values(s.ETPU, n));
    report(s, "(5X,'bottom elevation                [EBPU] = ',7F8.2,(:T33,7F8.2))", values(s.EBPU, n));
    report(s, "(5X,'top layer                       [KTPU] = ',7I8,(:T33,7I8))", values(s.KTPU, n));
    report(s, "(5X,'bottom layer                    [KBPU] = ',7I8,(:T33,7I8))", values(s.KBPU, n));
}

void distributed_and_pumpback(PreState& s) {
    report(s, "(3X,'Distributed tributaries [DTRC]')", {});
    // An A3 field shows the leftmost three characters of a longer text, so the setting goes
    // through last3 first.
    for (int jb = 1; jb <= s.NBR; ++jb) report(s, "(5X,'Branch ',I0,' = ',A3)", {jb, last3(s.DTRC(jb))});
    // A BG below 1 leaves out the whole section, including the pumpback branch BP and its layers.
    if (s.BG >= 1)
        report(s, "(/3X,'Generation/pumpback'/5X,'Generation reservoir [BG] = branch',I0/7X,'Top layer    [KTG] = ',I0/7X,'Bottom layer [KBG] = ',I0/5X,'Pumpback reservoir   [BP] = branch',I0/7X,'Top layer    [KTP] = ',I0/7X,'Bottom layer [KBP] = ',I0)",
               {s.BG, s.KTG, s.KBG, s.BP, s.KTP, s.KBP});
}

void file_names(PreState& s) {
    report(s, "(/1X,'Input Filenames'/3X,'Control    = ',A72/3X,'Restart    = ',A72/3X,'Withdrawal = ',A72)", {s.CONFN, s.RSIFN, s.QWDFN});
    for (int jw = 1; jw <= s.NWB; ++jw)
        report(s, "(3X,'Waterbody ',I0/5X,'Bathymetry           = ',A72/5X,'Meteorology          = ',A72/5X,'Vertical profile     = ',A72/5X,'Longitudinal profile = ',A72)",
               {jw, s.BTHFN(jw), s.METFN(jw), s.VPRFN(jw), s.LPRFN(jw)});
    for (int jb = 1; jb <= s.NBR; ++jb) {
        // The branch number comes first to fill the I0; the 16 names after it are matched to the
        // labels by position alone. Reordering the array list without the format would print a
        // name under another file's label.
        ReportItems names{jb};
        for (const NArr1* a : {&s.QINFN, &s.TINFN, &s.CINFN, &s.QOTFN, &s.QDTFN, &s.TDTFN, &s.CDTFN, &s.PREFN, &s.TPRFN,
                               &s.CPRFN, &s.EUHFN, &s.TUHFN, &s.CUHFN, &s.EDHFN, &s.TDHFN, &s.CDHFN})
            names.emplace_back((*a)(jb));
        report(s, "(3X,'Branch ',I0/5X,'Inflow                               = ',A72/5X,'Inflow temperature                   = ',A72/5X,'Inflow concentrations                = ',A72/5X,'Outflow                              = ',A72/5X,'Distributed tributary inflows        = ',A72/5X,'Distributed tributary temperatures   = ',A72/5X,'Distributed tributary concentrations = ',A72/5X,'Precipitation                        = ',A72/5X,'Precipitation temperatures           = ',A72/5X,'Precipitation concentrations         = ',A72/5X,'Upstream head                        = ',A72/5X,'Upstream head temperatures           = ',A72/5X,'Upstream head concentrations         = ',A72/5X,'Downstream head                      = ',A72/5X,'Downstream head temperatures         = ',A72/5X,'Downstream head concentrations       = ',A72)",
               names);
    }
    // All tributaries share one list and one format, four items each. The slash after the inner
    // group leaves a blank line after each tributary, and the leading colon prints no labels when
    // NTR is 0. This depends on NTR, not on TRIBUTARIES.
    ReportItems tribs;
    for (int jt = 1; jt <= s.NTR; ++jt)
        append(tribs, {jt, s.QTRFN(jt), s.TTRFN(jt), s.CTRFN(jt)});
    report(s, "(:(3X,'Tributary ',I0/5X,'Inflow               = ',A72/5X,'Inflow temperature   = ',A72/5X,'Inflow concentration = ',A72)/)", tribs);
    report(s, "(1X,'Output Filenames'/3X,'Error       = ',A72/3X,'Warning     = ',A72/3X,'Time series = ',A72/3X,'Withdrawal  = ',A72)",
           {s.ERRFN, s.WRNFN, s.TSRFN, s.WDOFN});
    for (int jw = 1; jw <= s.NWB; ++jw)
        report(s, "(3X,'Waterbody ',I0/5X,'Snapshot     = ',A72/5X,'Fluxes       = ',A72/5X,'Profile      = ',A72/5X,'Vector plot  = ',A72/5X,'Contour plot = ',A72)",
               {jw, s.SNPFN(jw), s.FLXFN(jw), s.PRFFN(jw), s.VPLFN(jw), s.CPLFN(jw)});
}

}  // namespace

// The order of these calls is the order of the sections in the report. The helpers pass nothing to
// each other: each reads its settings from s, indexed from 1, and decides itself whether its
// section appears, so a section can be moved without touching the rest.
void report_structures(PreState& s) {
    outlet_structures(s);
    withdrawals_and_tributaries(s);
    spillways(s);
    gates(s);
    pipes(s);
    pumps(s);
    distributed_and_pumpback(s);
    file_names(s);
}

}  // namespace pre
