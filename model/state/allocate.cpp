// Allocation of the model state at start-up and of the arrays sized later in the start-up.
// Every array is zero-filled (texts blank) when allocated; a negative extent gives an empty
// array; memory that cannot be obtained, or a size that cannot be represented, ends the run.
#include "model/state/allocate.hpp"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <new>
#include <string>
#include <type_traits>

#include "model/state/start_values.hpp"
#include "runtime/errors.hpp"

namespace y4 {
namespace {

// Sizes the model state from the dimension counts. Control runs from the derived counts, through
// the allocate functions that size the arrays group by group, to set_views, which points named
// views into the shared multi-plane arrays; only then are start values and the first unit numbers
// set. The counts come first because extents such as NCT, NTRT and NWDT are built from them, and
// the views come after the arrays because they refer to their storage. The allocate functions go
// through alloc, which turns a failure into the rt::Stop raised here. Arrays whose extents are
// known only after more input get their own entry points at the end.
[[noreturn]] void out_of_memory(const std::string& what) {
    throw rt::Stop("out of memory: cannot allocate " + what);
}

// Checks that the extents give a representable size, then allocates.
template <class A, class... N>
void alloc(A& a, N... n) {
    using T = std::remove_reference_t<decltype(*a.data())>;
    // Starts at the size of one element, so the product over the extents is the byte count: 4-byte
    // elements with extents 50 and 100 give 4 * 50 * 100 = 20000.
    std::size_t bytes = sizeof(T);
    bool empty = false;
    for (long long e : {static_cast<long long>(n)...}) {
        // An extent of zero or less does not end the loop, because the remaining extents must
        // still pass the INT_MAX test: (0, 3000000000) stops the run although the array would be
        // empty.
        if (e <= 0) { empty = true; continue; }
        if (e > INT_MAX) out_of_memory("an array with an extent of " + std::to_string(e));
        // Dividing the limit avoids forming a product that would itself wrap. The divisor is at
        // least 1, as extents of zero or less have been skipped. Once an empty extent has been
        // seen the total no longer matters, so the test is left out.
        if (!empty && bytes > SIZE_MAX / static_cast<std::size_t>(e))
            out_of_memory("an array whose size overflows");
        bytes *= static_cast<std::size_t>(e);
    }
    // With an empty extent the product covers only the other extents and may have wrapped, so it
    // is replaced before it can appear in the message.
    if (empty) bytes = 0;
    try {
        // The extents are passed on unclamped, negative ones included. The cast to long loses
        // nothing, since the loop has refused anything above INT_MAX.
        a.allocate(static_cast<long>(n)...);
    } catch (const std::bad_alloc&) {
        // Only std::bad_alloc is translated; any other exception passes through unchanged.
        out_of_memory(std::to_string(bytes) + " bytes");
    }
}

// A derived count as an int; a sum too large for a 4-byte integer cannot be allocated.
int count(long long v) {
    // The callers add in long long, so a sum past the int range arrives intact: INT_MAX + 1 comes
    // in as 2147483648 and stops the run. The low side is clamped instead, because a negative
    // count merely leads to empty arrays.
    if (v > INT_MAX) out_of_memory("the model state: count " + std::to_string(v) + " is too large");
    return v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// Sizes the arrays indexed by segment (IMX), by layer (KMX) or by both, with the layer as the
// first index. A braced list must hold pointers of a single type, so arrays of different types
// cannot share a loop even when their extents agree; the other allocate functions follow the same
// pattern. Running it again would clear the arrays.
void allocate_grid(State& s) {
    for (auto* a : {&s.TOPOAZ})
        alloc(*a, 18);
    for (auto* a : {&s.WS_LOWER, &s.WS_UPPER, &s.FLOW_SUM, &s.MOM_SUM, &s.WS_DIAG, &s.WS_BETA, &s.WS_GAMMA,
                     &s.BHRHO, &s.Z_SAVE, &s.Z})
        alloc(*a, s.IMX);
    for (auto* a : {&s.KTI, &s.KTIOLD, &s.KBMIN, &s.KB, &s.KBI})
        alloc(*a, s.IMX);
    for (auto* a : {&s.DYNAMIC_SHADE, &s.ICE, &s.ONE_LAYER, &s.COLD_COLUMN})
        alloc(*a, s.IMX);
    // QOUTWDO and TOUTWDO start with IMX entries here; allocate_withdrawal_outputs replaces them
    // if NIWDO turns out larger.
    for (auto* a : {&s.WSC, &s.WIND2, &s.CSHE, &s.ET, &s.RSW, &s.RNET, &s.RB, &s.RC, &s.RE, &s.SHADE,
                     &s.QOUTWDO, &s.TOUTWDO, &s.SOD, &s.ELWS, &s.BKT, &s.REAER_RATE, &s.ICETH, &s.WIND_ICE,
                     &s.QU_FACE, &s.QC, &s.QSS_SEG, &s.HRKT1, &s.PGFAC, &s.BHKT, &s.BHKTOLD, &s.BHRKT1,
                     &s.BHRKTOLD, &s.DLX, &s.DLXR, &s.VOLKT, &s.EV, &s.QDT, &s.PRSNP, &s.BKTOLD, &s.WSHX,
                     &s.WSHY, &s.W10, &s.CZ, &s.FETCH, &s.PHI0, &s.FRIC, &s.HKT, &s.HKTOLD, &s.AVHKT,
                     &s.AVHKT_SAVE, &s.HRKT1_SAVE, &s.VEGTOPL, &s.VEGTOPR, &s.VEGDSTL, &s.VEGDSTR, &s.SRFL1,
                     &s.SRFR1, &s.SRFL2, &s.SRFR2, &s.SRFJD1, &s.SHADEI, &s.SRFJD2})
        alloc(*a, s.IMX);
    for (auto* a : {&s.VNORM})
        alloc(*a, s.KMX);
    for (auto* a : {&s.TOPO})
        alloc(*a, s.IMX, 18);
    for (auto* a : {&s.FETCHD, &s.FETCHU})
        alloc(*a, s.IMX, s.NBR);
    for (auto* a : {&s.ADX})
        alloc(*a, s.KMX, s.IMX);
    // The momentum's work column and its kept values, keyed by their arguments; the decay
    // exponents and wave powers start as NaN, which matches no argument.
    for (auto* a : {&s.MOMENTUM_WORK, &s.MANNING_RADIUS, &s.MANNING_ROOT, &s.DECAY_EXPONENT, &s.DECAY_EXP})
        alloc(*a, s.KMX, s.IMX);
    alloc(s.WAVE_POWERS, 4, s.IMX);
    // The fill has to follow alloc, which leaves zeros: a zero key would match a real argument of
    // 0 and return a kept value that was never computed. NaN compares unequal even to itself, so
    // the first lookup misses.
    s.DECAY_EXPONENT.fill(std::numeric_limits<float>::quiet_NaN());
    s.WAVE_POWERS.fill(std::numeric_limits<float>::quiet_NaN());
    for (auto* a : {&s.INTERNAL_WEIR})
        alloc(*a, s.KMX, s.IMX);
    for (auto* a : {&s.DO_AEROBIC, &s.DO_ANOXIC, &s.DO_PRESENT, &s.SED, &s.B, &s.EL, &s.DZ, &s.DZQ,
                     &s.DXCELL, &s.PHYD, &s.U_SAVE, &s.W_SAVE, &s.AZ_SAVE, &s.T2, &s.TSRCE, &s.QSS, &s.BB,
                     &s.BR, &s.BH, &s.BHR, &s.VOL, &s.DECAY, &s.DEPTHB, &s.DEPTHM, &s.FRAC_P_SOLIDS,
                     &s.FRAC_P_FE, &s.LAT_SHEAR, &s.ADMXJ, &s.QLAT})
        alloc(*a, s.KMX, s.IMX);
    // These vary by layer and waterbody, not by segment, hence NWB as the second extent.
    for (auto* a : {&s.TVP, &s.SEDVP, &s.H, &s.AVH})
        alloc(*a, s.KMX, s.NWB);
}

// Sizes what enters and leaves the branches: arrays by branch (NBR), by tributary (NTR or NTRT)
// and by withdrawal (NWD or NWDT), some with a leading layer or constituent extent. NTRT, NWDT and
// NCT must already have been derived.
void allocate_boundary(State& s) {
    for (auto* a : {&s.ENSURBR, &s.ENSEDBR, &s.ENICEBR, &s.ESBR, &s.ETBR, &s.ENLAYBR, &s.VOLWDBR, &s.VOLSBR,
                     &s.VOLTBR, &s.DLVOLBR, &s.VOLEV, &s.VOLPRBR, &s.VOLTRBR, &s.VOLDTBR, &s.VOLUHBR,
                     &s.VOLDHBR, &s.VOLINBR, &s.VOLOUTBR, &s.ENEVBR, &s.ENPRBR, &s.ENTRBR, &s.ENDTBR,
                     &s.ENWDBR, &s.ENUHBR, &s.ENDHBR, &s.ENINBR, &s.ENOUTBR})
        alloc(*a, s.NBR);
    for (auto* a : {&s.JBSTR_DN, &s.NSTR_W, &s.NSTR, &s.UH_BRANCH, &s.DH_BRANCH, &s.NACPR, &s.NACIN,
                     &s.NACDT, &s.KTPB, &s.KBPB, &s.NL, &s.BRANCH_VISITED, &s.US, &s.DS, &s.CUS, &s.UHS,
                     &s.DHS, &s.UQB, &s.DQB, &s.DHSI})
        alloc(*a, s.NBR);
    // The zeros matter: waterbody_of_branch returns 0 for a branch in no waterbody, and
    // set_branch_waterbodies assigns only entries that are still 0.
    alloc(s.BRANCH_WATERBODY, s.NBR);
    for (auto* a : {&s.DIST_TRIB, &s.UH_EXTERNAL, &s.DH_EXTERNAL, &s.UH_INTERNAL, &s.DH_INTERNAL,
                     &s.UP_FLOW, &s.DN_FLOW, &s.UP_HEAD, &s.DN_HEAD, &s.DAM_INFLOW, &s.UP_STRUCTURE_FLOW,
                     &s.UP_BRANCH_FLOW, &s.PUMPBACK_UP, &s.PUMPBACK_DN, &s.PUMPBACK_GEN, &s.ICE_BRANCH,
                     &s.HDIC_ON, &s.DTRIC_ON, &s.QINIC_ON})
        alloc(*a, s.NBR);
    for (auto* a : {&s.QINSTR, &s.TINSTR, &s.TIN_FILE, &s.QIN_FILE, &s.QIN, &s.PR, &s.QDTR, &s.TIN, &s.TOUT,
                     &s.TPR, &s.TDTR, &s.TPB, &s.QSUM, &s.ELUH, &s.ELDH, &s.SLOPE, &s.SLOPEANG, &s.COSA,
                     &s.SINA})
        alloc(*a, s.NBR);
    for (auto* a : {&s.CPRFN, &s.EUHFN, &s.TUHFN, &s.CUHFN, &s.EDHFN, &s.TDHFN, &s.QOTFN, &s.PREFN,
                     &s.QINFN, &s.TINFN, &s.CINFN, &s.CDHFN, &s.QDTFN, &s.TDTFN, &s.CDTFN, &s.TPRFN})
        alloc(*a, s.NBR);
    for (auto* a : {&s.QINIC, &s.DTRIC, &s.HDIC, &s.DTRC})
        alloc(*a, s.NBR);
    for (auto* a : {&s.NACTR})
        alloc(*a, s.NTR);
    for (auto* a : {&s.TRIC_ON})
        alloc(*a, s.NTR);
    for (auto* a : {&s.QTRFN, &s.TTRFN, &s.CTRFN})
        alloc(*a, s.NTR);
    for (auto* a : {&s.TRIC})
        alloc(*a, s.NTR);
    // NTRT rather than NTR: these arrays have room beyond the NTR tributaries for one entry per
    // gate, spillway, pipe and pump counted in NGT, NSP, NPI and NPU. An index valid here can
    // therefore be out of range in arrays sized by NTR, such as TRIC.
    for (auto* a : {&s.KTTR, &s.KBTR, &s.ITR, &s.JBTR})
        alloc(*a, s.NTRT);
    for (auto* a : {&s.PLACE_DENSITY, &s.PLACE_SPECIFY})
        alloc(*a, s.NTRT);
    for (auto* a : {&s.QTR, &s.TTR, &s.ETTR, &s.EBTR})
        alloc(*a, s.NTRT);
    for (auto* a : {&s.PTRC})
        alloc(*a, s.NTRT);
    for (auto* a : {&s.WDIC_ON})
        alloc(*a, s.NWD);
    for (auto* a : {&s.WDIC})
        alloc(*a, s.NWD);
    // The same distinction holds for withdrawals: WDIC and WDIC_ON stop at NWD, while these run to
    // NWDT.
    for (auto* a : {&s.WD_INSTR, &s.KTWD, &s.KBWD, &s.JBWD, &s.IWD, &s.KTW, &s.KBW})
        alloc(*a, s.NWDT);
    for (auto* a : {&s.QWD, &s.EWD})
        alloc(*a, s.NWDT);
    for (auto* a : {&s.QUH, &s.QDH, &s.TUH, &s.TDH, &s.TQUH, &s.TVOLUH, &s.TQDH, &s.TVOLDH, &s.QINFR,
                     &s.QOUT, &s.VOLUH, &s.VOLDH})
        alloc(*a, s.KMX, s.NBR);
    for (auto* a : {&s.QTRFR})
        alloc(*a, s.KMX, s.NTRT);
    for (auto* a : {&s.QSW})
        alloc(*a, s.KMX, s.NWDT);
    for (auto* a : {&s.CMBRS, &s.CMBRT})
        alloc(*a, s.NCT, s.NBR);
    for (auto* a : {&s.CIN_FILE, &s.CINSTR, &s.CIN, &s.CDTR, &s.CPR, &s.CPB, &s.COUT})
        alloc(*a, s.NCT, s.NBR);
    for (auto* a : {&s.CINBRC, &s.CDTBRC, &s.CPRBRC})
        alloc(*a, s.NCT, s.NBR);
    for (auto* a : {&s.TRCN})
        alloc(*a, s.NCT, s.NTR);
    for (auto* a : {&s.CINTRC})
        alloc(*a, s.NCT, s.NTR);
    for (auto* a : {&s.CTR})
        alloc(*a, s.NCT, s.NTRT);
    // The branch is the last extent, so an element is addressed as layer, constituent, branch.
    for (auto* a : {&s.CUH, &s.CDH, &s.CQUH, &s.CVOLUH, &s.CVOLDH, &s.CQDH})
        alloc(*a, s.KMX, s.NCT, s.NBR);
}

// Sizes the tables of the hydraulic structures. The arrays with a single extent follow one of NGT,
// NIW, NPI, NPU or NSP, and a count of zero leaves its group empty, so code must loop up to the
// count and not touch element 1 unasked.
void allocate_structures(State& s) {
    for (auto* a : {&s.IUGT, &s.IDGT, &s.KTUGT, &s.KBUGT, &s.KTDGT, &s.KBDGT, &s.EQGT, &s.JBUGT, &s.JBDGT,
                     &s.JWUGT, &s.JWDGT})
        alloc(*a, s.NGT);
    for (auto* a : {&s.LATGTC_ON})
        alloc(*a, s.NGT);
    for (auto* a : {&s.GTA1, &s.GTB1, &s.GTA2, &s.GTB2, &s.BGT, &s.EGT, &s.AGASGT, &s.BGASGT, &s.CGASGT,
                     &s.EUTGT, &s.EUBGT, &s.EDTGT, &s.EDBGT, &s.A1GT, &s.B1GT, &s.G1GT, &s.A2GT, &s.B2GT,
                     &s.G2GT, &s.GATE_FLOW_Q})
        alloc(*a, s.NGT);
    for (auto* a : {&s.LATGTC, &s.DYNGTC, &s.GASGTC, &s.PUGTC, &s.PDGTC})
        alloc(*a, s.NGT);
    for (auto* a : {&s.IWR, &s.KTWR, &s.KBWR})
        alloc(*a, s.NIW);
    for (auto* a : {&s.JBUPI, &s.JBDPI, &s.JWUPI, &s.JWDPI, &s.IUPI, &s.IDPI, &s.KTUPI, &s.KBUPI, &s.KTDPI,
                     &s.KBDPI})
        alloc(*a, s.NPI);
    for (auto* a : {&s.LATPIC_ON})
        alloc(*a, s.NPI);
    for (auto* a : {&s.QPIOLD, &s.DLTPI, &s.DLTPI_SAVE, &s.QPIOLD_SAVE, &s.QPI, &s.EUPI, &s.EDPI, &s.WPI,
                     &s.DLXPI, &s.FPI, &s.FMINPI, &s.ETUPI, &s.EBUPI, &s.ETDPI, &s.EBDPI})
        alloc(*a, s.NPI);
    for (auto* a : {&s.LATPIC, &s.PUPIC, &s.PDPIC})
        alloc(*a, s.NPI);
    for (auto* a : {&s.IUPU, &s.IDPU, &s.KTPU, &s.KBPU, &s.JWUPU, &s.JWDPU, &s.JBUPU, &s.JBDPU})
        alloc(*a, s.NPU);
    for (auto* a : {&s.LATPUC_ON})
        alloc(*a, s.NPU);
    for (auto* a : {&s.EPU, &s.STRTPU, &s.ENDPU, &s.EONPU, &s.EOFFPU, &s.QPU, &s.ETPU, &s.EBPU})
        alloc(*a, s.NPU);
    for (auto* a : {&s.LATPUC, &s.PPUC})
        alloc(*a, s.NPU);
    for (auto* a : {&s.JWUSP, &s.JWDSP, &s.KTUSP, &s.KBUSP, &s.KTDSP, &s.KBDSP, &s.IUSP, &s.IDSP, &s.EQSP,
                     &s.JBUSP, &s.JBDSP})
        alloc(*a, s.NSP);
    for (auto* a : {&s.LATSPC_ON})
        alloc(*a, s.NSP);
    for (auto* a : {&s.SPILL_FLOW_Q, &s.ETUSP, &s.EBUSP, &s.ETDSP, &s.EBDSP, &s.ESP, &s.A1SP, &s.B1SP,
                     &s.A2SP, &s.B2SP, &s.AGASSP, &s.BGASSP, &s.CGASSP})
        alloc(*a, s.NSP);
    for (auto* a : {&s.LATSPC, &s.PUSPC, &s.PDSPC, &s.GASSPC})
        alloc(*a, s.NSP);
    // The current, OLD and SAVE arrays share one shape, N19 by NPI, so one can be copied to
    // another element by element. Change their extents together.
    for (auto* a : {&s.YPI_SAVE, &s.VPI_SAVE, &s.YPI, &s.VPI, &s.VPIOLD_SAVE, &s.YPIOLD_SAVE, &s.YPIOLD,
                     &s.VPIOLD})
        alloc(*a, s.N19, s.NPI);
    // KTSTR and KBSTR here, and ESTR, WSTR and SINKC below, last only until free_structure_cards;
    // STRIC_ON and STRIC have the same extents but are not released there.
    for (auto* a : {&s.KTSTR, &s.KBSTR})
        alloc(*a, s.NST, s.NBR);
    for (auto* a : {&s.STRIC_ON})
        alloc(*a, s.NST, s.NBR);
    for (auto* a : {&s.ESTR, &s.WSTR})
        alloc(*a, s.NST, s.NBR);
    for (auto* a : {&s.SINKC, &s.STRIC})
        alloc(*a, s.NST, s.NBR);
    // One row per entry of the widened withdrawal list and one column per gate; SPILL_GAS_WD is
    // its counterpart with a column per NSP.
    for (auto* a : {&s.GATE_GAS_WD})
        alloc(*a, s.NWDT, s.NGT);
    for (auto* a : {&s.SPILL_GAS_WD})
        alloc(*a, s.NWDT, s.NSP);
}

// Sizes the constituent arrays: coefficients per group, names and switches per constituent, and
// the concentration, source and rate arrays over the grid. NCT and NEPT must already have been
// derived, since they set the number of planes and the minimum epiphyton extent.
void allocate_constituents(State& s) {
    for (auto* a : {&s.ANEQN})
        alloc(*a, s.NAL);
    for (auto* a : {&s.LIMC_ON})
        alloc(*a, s.NAL);
    for (auto* a : {&s.O2AR, &s.O2AG, &s.ANPR, &s.APOM, &s.ALGC, &s.ALGSI, &s.ACHLA, &s.AHSP, &s.AHSN,
                     &s.AHSSI, &s.AT1, &s.AT2, &s.AT3, &s.AT4, &s.AK1, &s.AK2, &s.AK3, &s.AK4, &s.AG, &s.AR,
                     &s.AE, &s.AM, &s.AS, &s.EXA, &s.ASAT, &s.ALGP, &s.ALGN})
        alloc(*a, s.NAL);
    for (auto* a : {&s.BODP, &s.BODN, &s.BODC, &s.KBOD, &s.TBOD, &s.RBOD})
        alloc(*a, s.NBOD);
    for (auto* a : {&s.CGRAPH1, &s.CGRAPH2})
        alloc(*a, s.NCT);
    for (auto* a : {&s.CN})
        alloc(*a, s.NCT);
    for (auto* a : {&s.INCN, &s.DTCN, &s.PRCN})
        alloc(*a, s.NCT, s.NBR);
    for (auto* a : {&s.CGRAPH_ON})
        alloc(*a, s.NCT);
    for (auto* a : {&s.CMULT, &s.CSUM})
        alloc(*a, s.NCT);
    for (auto* a : {&s.CTSRTEXT})
        alloc(*a, s.NCT);
    for (auto* a : {&s.CSNAME})
        alloc(*a, s.NCT);
    for (auto* a : {&s.CGUNIT})
        alloc(*a, s.NCT);
    for (auto* a : {&s.CNAMEL})
        alloc(*a, s.NCT);
    for (auto* a : {&s.CUNIT, &s.CMUNIT})
        alloc(*a, s.NCT);
    for (auto* a : {&s.CGRAPHC, &s.CAC, &s.CNAME, &s.CWDOTEXT})
        alloc(*a, s.NCT);
    for (auto* a : {&s.ENEQN})
        alloc(*a, s.NEPT);
    for (auto* a : {&s.O2ER, &s.O2EG, &s.ENPR, &s.EG, &s.ER, &s.EE, &s.EM, &s.ES, &s.ESAT, &s.EP, &s.EN,
                     &s.EC, &s.ESI, &s.ECHLA, &s.EHSP, &s.EHSN, &s.EHSSI, &s.EPOM, &s.EHS, &s.ET1, &s.ET2,
                     &s.ET3, &s.ET4, &s.EK1, &s.EK2, &s.EK3, &s.EK4})
        alloc(*a, s.NEPT);
    for (auto* a : {&s.EPITSRTEXT})
        alloc(*a, s.NEPT);
    for (auto* a : {&s.CGQ10, &s.CG0DK, &s.CG1DK, &s.CGS})
        alloc(*a, s.NGC);
    for (auto* a : {&s.SSS})
        alloc(*a, s.NSS);
    for (auto* a : {&s.ISO_CONC, &s.VERT_CONC, &s.LONG_CONC, &s.CPRWBC_ON})
        alloc(*a, s.NCT, s.NWB);
    for (auto* a : {&s.C2IWB})
        alloc(*a, s.NCT, s.NWB);
    for (auto* a : {&s.CPRWBC})
        alloc(*a, s.NCT, s.NWB);
    for (auto* a : {&s.KFCN})
        alloc(*a, s.NFL, s.NWB);
    for (auto* a : {&s.CFWBC})
        alloc(*a, s.NFL, s.NWB);
    for (auto* a : {&s.EPIPHYTON_CALC, &s.EPIPRC_ON, &s.ISO_EPIPHYTON, &s.VERT_EPIPHYTON, &s.LONG_EPIPHYTON})
        alloc(*a, s.NWB, s.NEPT);
    for (auto* a : {&s.EPICI})
        alloc(*a, s.NWB, s.NEPT);
    for (auto* a : {&s.EPIC, &s.EPIPRC})
        alloc(*a, s.NWB, s.NEPT);
    for (auto* a : {&s.ALLIM, &s.APLIM, &s.ANLIM, &s.ASLIM})
        alloc(*a, s.KMX, s.IMX, s.NAL);
    for (auto* a : {&s.CBOD_DECAY})
        alloc(*a, s.KMX, s.IMX, s.NBOD);
    // The third extent is the constituent number, so a plane is one constituent over the whole
    // grid. CONC_KIN and CSRC are the two that set_views cuts into named views.
    for (auto* a : {&s.CSRC, &s.C2, &s.CONC_KIN, &s.C1, &s.CSRCE})
        alloc(*a, s.KMX, s.IMX, s.NCT);
    // Sized by NEP, so these are empty without epiphyton, whereas EPC and EPIBIO use NEPT and keep
    // one plane. Index 1 is valid there but not here when NEP is 0.
    for (auto* a : {&s.ELLIM, &s.EPLIM, &s.ENLIM, &s.ESLIM})
        alloc(*a, s.KMX, s.IMX, s.NEP);
    for (auto* a : {&s.EPC, &s.EPIBIO})
        alloc(*a, s.KMX, s.IMX, s.NEPT);
    for (auto* a : {&s.KIN_FLUX, &s.KF_SUM})
        alloc(*a, s.KMX, s.IMX, s.NFL);
    for (auto* a : {&s.CVP})
        alloc(*a, s.KMX, s.NCT, s.NWB);
    for (auto* a : {&s.EPIVP})
        alloc(*a, s.KMX, s.NWB, s.NEP);
    // The last extent selects one of five rates. set_views maps blocks 1 to 5 to AGR, ARR, AER,
    // AMR and ASR, so this 5 and the list there must change together.
    for (auto* a : {&s.ALG_RATES})
        alloc(*a, s.KMX, s.IMX, s.NAL, 5);
    for (auto* a : {&s.EPI_RATES})
        alloc(*a, s.KMX, s.IMX, s.NEP, 5);
}

// Sizes the arrays with one entry per waterbody: layer and branch bounds, switches, coefficients,
// output schedules and option texts. All have the single extent NWB.
void allocate_waterbody(State& s) {
    for (auto* a : {&s.ZMIN, &s.DLVR, &s.ESR, &s.ETR, &s.VOLSR, &s.VOLTR})
        alloc(*a, s.NWB);
    // BS and BE are both zero after allocation, which walk_branches would read as the range 0..0
    // and so visit branch 0. They must hold real branch ranges before a walk.
    for (auto* a : {&s.NAF, &s.IZMIN, &s.PRFREC, &s.KBMAX, &s.BTH, &s.VPR, &s.LPR, &s.NISNP, &s.NIPRF,
                     &s.NISPR, &s.KTWB, &s.KBMAXSNP, &s.SNP_FIRST_ACTIVE, &s.NSNP_INACTIVE, &s.JBDN,
                     &s.SNPDP, &s.SCRDP, &s.PRFDP, &s.SPRDP, &s.CPLDP, &s.VPLDP, &s.FLXDP, &s.NSNP, &s.NSCR,
                     &s.NPRF, &s.NSPR, &s.NCPL, &s.NVPL, &s.NFLX, &s.NEQN, &s.BS, &s.BE, &s.NACD,
                     &s.PRFLINES, &s.SPRLINES})
        alloc(*a, s.NWB);
    for (auto* a : {&s.ZERO_SLOPE, &s.READ_EXTINCTION, &s.READ_RADIATION, &s.UPWIND, &s.ULTIMATE,
                     &s.TDS_DENSITY, &s.SALT_DENSITY, &s.EXTERNAL_HEAD, &s.ISO_SEDIMENT, &s.VERT_SEDIMENT,
                     &s.LONG_SEDIMENT, &s.VISC_ON, &s.CELC_ON, &s.FETCH_CALC, &s.IMPLICIT_AZ,
                     &s.LIMITING_DLT, &s.TERM_HEAT, &s.MANNING, &s.PLACE_QIN, &s.PRNSC_ON, &s.VOLUME_BALANCE,
                     &s.ENERGY_BALANCE, &s.MASS_BALANCE, &s.DETAILED_ICE, &s.ICE_CALC, &s.EVAPORATION,
                     &s.PRECIPITATION, &s.RHEVC_ON, &s.CARBONATE_CALC, &s.NO_INFLOW, &s.NO_OUTFLOW,
                     &s.NO_HEAT, &s.NO_WIND, &s.ISO_TEMP, &s.VERT_TEMP, &s.LONG_TEMP, &s.VPRON, &s.LPRON,
                     &s.SNPON, &s.PRFON, &s.VPLON, &s.CPLON, &s.SPRON, &s.SCRON, &s.FLXON, &s.FLXASCII,
                     &s.FLXBINARY, &s.FLUX_CALC, &s.SEDIMENT_CALC, &s.EXIC_ON, &s.METIC_ON})
        alloc(*a, s.NWB);
    for (auto* a : {&s.THETA, &s.ELTMF, &s.ELKT, &s.LAT, &s.LONG, &s.ELBOT, &s.A00, &s.HA, &s.DECL, &s.T2I,
                     &s.AFW, &s.BFW, &s.CFW, &s.WINDH, &s.SEDDK, &s.FSOD, &s.FSED, &s.SEDCI, &s.ICEI,
                     &s.ALBEDO, &s.HWI, &s.BETAI, &s.GAMMAI, &s.ICEMIN, &s.ICET2, &s.EXH2O, &s.BETA, &s.EXOM,
                     &s.EXSS, &s.DX, &s.CBHE, &s.TSED, &s.TSEDF, &s.FI, &s.AX, &s.AZMAX, &s.TAIR, &s.TDEW,
                     &s.WIND, &s.PHI, &s.CLOUD, &s.SRON, &s.RA, &s.NXTMSN, &s.NXTMSC, &s.NXTMPR, &s.NXTMSP,
                     &s.NXTMCP, &s.NXTMVP, &s.NXTMFL, &s.PO4R, &s.PARTP, &s.NH4DK, &s.NH4R, &s.NO3DK,
                     &s.NO3S, &s.FER, &s.FES, &s.CO2R, &s.LDOMDK, &s.RDOMDK, &s.LRDDK, &s.OMT1, &s.OMT2,
                     &s.OMK1, &s.OMK2, &s.LPOMDK, &s.RPOMDK, &s.LRPDK, &s.POMS, &s.ORGP, &s.ORGN, &s.ORGC,
                     &s.ORGSI, &s.RCOEF1, &s.RCOEF2, &s.RCOEF3, &s.RCOEF4, &s.NH4T1, &s.NH4T2, &s.NH4K1,
                     &s.NH4K2, &s.NO3T1, &s.NO3T2, &s.NO3K1, &s.NO3K2, &s.DSIR, &s.PSIS, &s.PSIDK, &s.PARTSI,
                     &s.SODT1, &s.SODT2, &s.SODK1, &s.SODK2, &s.O2NH4, &s.O2OM})
        alloc(*a, s.NWB);
    for (auto* a : {&s.LPRFN, &s.EXTFN, &s.BTHFN, &s.METFN, &s.VPRFN, &s.SNPFN, &s.PRFFN, &s.SPRFN,
                     &s.CPLFN, &s.VPLFN, &s.FLXFN})
        alloc(*a, s.NWB);
    for (auto* a : {&s.VBC, &s.EBC, &s.MBC, &s.PQC, &s.EVC, &s.PRC, &s.WINDC, &s.QINC, &s.QOUTC, &s.HEATC,
                     &s.SLHTC, &s.METIC, &s.EXC, &s.EXIC, &s.SLTRC, &s.FRICC, &s.AZSLC, &s.VISC, &s.CELC,
                     &s.REAERC, &s.RHEVC, &s.FETCHC, &s.SEDC, &s.PRNSC, &s.ICEC, &s.SLICEC, &s.WTYPEC,
                     &s.AZC, &s.SNPC, &s.SCRC, &s.PRFC, &s.SPRC, &s.CPLC, &s.VPLC, &s.FLXC, &s.SROC})
        alloc(*a, s.NWB);
}

// Sizes the arrays for results and their schedules: output dates by NDAY, names and switches by
// NHY, NDC or NFL, and the grid arrays HYD and CDER that set_views divides into planes.
void allocate_outputs(State& s) {
    for (auto* a : {&s.SEG_LABEL})
        alloc(*a, s.IMX);
    // One entry for each constituent, hydrodynamic and derived variable. The cast makes the whole
    // sum long, so where long has 64 bits a total above INT_MAX reaches alloc intact and is
    // refused there instead of overflowing here.
    for (auto* a : {&s.VIEWER_HANDLE, &s.VIEW_NAMELEN})
        alloc(*a, static_cast<long>(s.NCT) + s.NHY + s.NDC);
    for (auto* a : {&s.DLTMAX, &s.RSOD, &s.RSOF, &s.DLTD, &s.DLTF, &s.TSRD, &s.TSRF, &s.WDOD, &s.WDOF})
        alloc(*a, s.NDAY);
    for (auto* a : {&s.CDGRAPH1, &s.CDGRAPH2})
        alloc(*a, s.NDC);
    for (auto* a : {&s.CDGRAPH_ON})
        alloc(*a, s.NDC);
    for (auto* a : {&s.CDSUM, &s.CDMULT, &s.CDOUTBR})
        alloc(*a, s.NDC);
    for (auto* a : {&s.CDTSRTEXT})
        alloc(*a, s.NDC);
    for (auto* a : {&s.CDNAMEL})
        alloc(*a, s.NDC);
    for (auto* a : {&s.CDGRAPHC, &s.CDNAME, &s.CDWDOTEXT})
        alloc(*a, s.NDC);
    for (auto* a : {&s.FLUXNAME})
        alloc(*a, s.NFL);
    for (auto* a : {&s.HGRAPH1, &s.HGRAPH2})
        alloc(*a, s.NHY);
    for (auto* a : {&s.HGRAPH_ON})
        alloc(*a, s.NHY);
    for (auto* a : {&s.HNAME})
        alloc(*a, s.NHY);
    for (auto* a : {&s.HGRAPHC})
        alloc(*a, s.NHY);
    for (auto* a : {&s.HUNIT})
        alloc(*a, s.NHY);
    for (auto* a : {&s.IPRF, &s.ISNP, &s.ISPR, &s.SNP_INACTIVE})
        alloc(*a, s.IMX, s.NWB);
    for (auto* a : {&s.CONV1, &s.CONV, &s.SPRCONV})
        alloc(*a, s.KMX, s.IMX);
    // The second extent is provisional: it starts at NDAY and allocate_withdrawal_outputs raises
    // it to NIWDO when that is larger. CDOUTWDO below is treated alike.
    for (auto* a : {&s.COUTWDO})
        alloc(*a, s.NCT, s.NDAY);
    for (auto* a : {&s.SNPD, &s.SNPF, &s.SPRD, &s.SPRF, &s.SCRD, &s.SCRF, &s.PRFD, &s.PRFF, &s.CPLD,
                     &s.CPLF, &s.VPLD, &s.VPLF, &s.FLXD, &s.FLXF})
        alloc(*a, s.NDAY, s.NWB);
    for (auto* a : {&s.CDOUTWDO})
        alloc(*a, s.NDC, s.NDAY);
    for (auto* a : {&s.CDN})
        alloc(*a, s.NDC, s.NWB);
    for (auto* a : {&s.CDWBC_ON})
        alloc(*a, s.NDC, s.NWB);
    for (auto* a : {&s.CDWBC})
        alloc(*a, s.NDC, s.NWB);
    for (auto* a : {&s.HPRWBC_ON})
        alloc(*a, s.NHY, s.NWB);
    for (auto* a : {&s.HPRWBC})
        alloc(*a, s.NHY, s.NWB);
    // One row per waterbody and one column per kind of output; set_views names columns 1 to 6.
    for (auto* a : {&s.OUTUNIT})
        alloc(*a, s.NWB, 7);
    for (auto* a : {&s.CDER})
        alloc(*a, s.KMX, s.IMX, s.NDC);
    for (auto* a : {&s.HYD})
        alloc(*a, s.KMX, s.IMX, s.NHY);
}

}  // namespace

// Numbers the constituent planes in one unbroken chain, each index built on the one before, so the
// order of the statements is the layout of CONC_KIN and CSRC. With NGC 2, NSS 1, NBOD 1 and NAL 3:
// NGCE 3, NSSS and NSSE 4, NPO4 5, on to NRPOM 14, NBODS and NBODE 15, NAS 16, NAE 18, NDO 19,
// NTIC 20, NALK 21.
void compute_derived_counts(State& s) {
    using L = long long;
    s.NGCE = count(L{s.NGC} + 1);
    s.NSSS = count(L{s.NGCE} + 1);
    // A group with no members ends one before it starts, and the next constituent takes its first
    // number: with NGCE 3 and NSS 0, NSSS is 4, NSSE is 3 and NPO4 is 4. A start index therefore
    // means nothing without checking its count.
    s.NSSE = count(L{s.NSSS} + s.NSS - 1);
    s.NPO4 = count(L{s.NSSE} + 1);
    s.NNH4 = count(L{s.NPO4} + 1);
    s.NNO3 = count(L{s.NNH4} + 1);
    s.NDSI = count(L{s.NNO3} + 1);
    s.NPSI = count(L{s.NDSI} + 1);
    s.NFE = count(L{s.NPSI} + 1);
    s.NLDOM = count(L{s.NFE} + 1);
    s.NRDOM = count(L{s.NLDOM} + 1);
    s.NLPOM = count(L{s.NRDOM} + 1);
    s.NRPOM = count(L{s.NLPOM} + 1);
    s.NBODS = count(L{s.NRPOM} + 1);
    s.NBODE = count(L{s.NBODS} + s.NBOD - 1);
    s.NAS = count(L{s.NBODE} + 1);
    s.NAE = count(L{s.NAS} + s.NAL - 1);
    s.NDO = count(L{s.NAE} + 1);
    s.NTIC = count(L{s.NDO} + 1);
    s.NALK = count(L{s.NTIC} + 1);
    // Planes are numbered from 1 without gaps, so the last index is also the count. A constituent
    // appended after NALK must move this line with it.
    s.NCT = s.NALK;
    // For example, NTR 3, NGT 2, NSP 1, NPI 0 and NPU 1 give 7 entries. NWDT is built in the same
    // way from NWD.
    s.NTRT = count(L{s.NTR} + s.NGT + s.NSP + s.NPI + s.NPU);
    s.NWDT = count(L{s.NWD} + s.NGT + s.NSP + s.NPI + s.NPU);
    // At least 1, so arrays sized by NEPT have an element 1 even when NEP is 0.
    s.NEPT = s.NEP > 1 ? s.NEP : 1;
}

// Gives names to planes, runs of planes, blocks and columns of the shared arrays. A view refers to
// the array's storage and owns none, so this must run again whenever one of those arrays is
// reallocated. The index numbers from compute_derived_counts must match the extents the arrays
// were allocated with.
void set_views(State& s) {
    // Hydrodynamic planes.
    rt::View2<float>* hyd[] = {&s.NLIM, &s.U,    &s.W,  &s.T1,   &s.RHO,  &s.AZ,   &s.SHEAR, &s.ST,
                               &s.SB,   &s.ADMX, &s.DM, &s.HDG,  &s.ADMZ, &s.HPG,  &s.GRAV};
    // The position in hyd is the plane number: NLIM is plane 1, U 2, W 3, T1 4. The list therefore
    // needs an entry for each plane up to State::NHY, and reordering it would swap the variables.
    // A plane past the array's extent leaves its view as it was.
    for (int p = 1; p <= s.HYD.extent3() && p <= State::NHY; ++p) *hyd[p - 1] = s.HYD.plane(p);

    // Constituent planes and runs of planes, by the index numbers.
    auto& c = s.CONC_KIN;
    auto& q = s.CSRC;
    auto plane = [](rt::Array3<float>& a, int p) {
        // An index outside the array yields an empty view, which keeps a state with small or
        // unallocated arrays from reaching past the end.
        return p >= 1 && p <= a.extent3() ? a.plane(p) : rt::View2<float>();
    };
    auto run = [](rt::Array3<float>& a, int first, int n) {
        // A count of zero gives an empty view even when first is a valid plane, since that plane
        // then belongs to the next constituent.
        return n > 0 && first >= 1 && first + n - 1 <= a.extent3() ? a.planes(first, n)
                                                                    : rt::View3<float>();
    };
    s.TDS = plane(c, 1);
    // Starts at 2 because TDS holds plane 1; with NGC 2 the run covers planes 2 and 3, ending at
    // NGCE.
    s.GEN = run(c, 2, s.NGC);
    s.SS = run(c, s.NSSS, s.NSS);
    s.PO4 = plane(c, s.NPO4);
    s.NH4 = plane(c, s.NNH4);
    s.NO3 = plane(c, s.NNO3);
    s.DSI = plane(c, s.NDSI);
    s.PSI = plane(c, s.NPSI);
    s.FE = plane(c, s.NFE);
    s.LDOM = plane(c, s.NLDOM);
    s.RDOM = plane(c, s.NRDOM);
    s.LPOM = plane(c, s.NLPOM);
    s.RPOM = plane(c, s.NRPOM);
    s.BOD = run(c, s.NBODS, s.NBOD);
    s.ALG = run(c, s.NAS, s.NAL);
    s.DO = plane(c, s.NDO);
    s.TIC = plane(c, s.NTIC);
    s.ALK = plane(c, s.NALK);

    // The source views use the same index numbers as the concentrations, so a constituent's
    // concentration and source lie on the same plane of the two arrays. Plane 1 and plane NALK of
    // CSRC get no named view here.
    s.GENSRC = run(q, 2, s.NGC);
    s.SSSRC = run(q, s.NSSS, s.NSS);
    s.PO4SRC = plane(q, s.NPO4);
    s.NH4SRC = plane(q, s.NNH4);
    s.NO3SRC = plane(q, s.NNO3);
    s.DSISRC = plane(q, s.NDSI);
    s.PSISRC = plane(q, s.NPSI);
    s.FESRC = plane(q, s.NFE);
    s.LDOMSRC = plane(q, s.NLDOM);
    s.RDOMSRC = plane(q, s.NRDOM);
    s.LPOMSRC = plane(q, s.NLPOM);
    s.RPOMSRC = plane(q, s.NRPOM);
    s.BODSRC = run(q, s.NBODS, s.NBOD);
    s.ALGSRC = run(q, s.NAS, s.NAL);
    s.DOSRC = plane(q, s.NDO);
    s.TICSRC = plane(q, s.NTIC);

    // Rate planes of the algal and epiphyton groups.
    rt::View3<float>* alg[] = {&s.AGR, &s.ARR, &s.AER, &s.AMR, &s.ASR};
    // The two lists are parallel, and position p in each is block p of its rate array. EPI_RATES
    // is empty over the grid when NEP is 0.
    rt::View3<float>* epi[] = {&s.EGR, &s.ERR, &s.EER, &s.EMR, &s.EBR};
    for (int p = 1; p <= 5; ++p) {
        *alg[p - 1] = p <= s.ALG_RATES.extent4() ? s.ALG_RATES.block(p) : rt::View3<float>();
        *epi[p - 1] = p <= s.EPI_RATES.extent4() ? s.EPI_RATES.block(p) : rt::View3<float>();
    }

    // Flux and derived planes.
    s.KIN_FLUX_PLANE.allocate(s.KIN_FLUX.extent3());
    // KIN_FLUX_PLANE(p) is a view of flux p, so a write through it lands in KIN_FLUX. CDER_PLANE
    // does the same for the derived variables.
    for (int p = 1; p <= s.KIN_FLUX.extent3(); ++p) s.KIN_FLUX_PLANE(p) = s.KIN_FLUX.plane(p);
    s.CDER_PLANE.allocate(s.CDER.extent3());
    for (int p = 1; p <= s.CDER.extent3(); ++p) s.CDER_PLANE(p) = s.CDER.plane(p);
    // TISS becomes a second name for CDER_PLANE(18), or an empty view if CDER has fewer planes.
    s.TISS = plane(s.CDER, 18);

    // Output unit columns.
    rt::View1<int>* units[] = {&s.SNPUNIT, &s.PRFUNIT, &s.VPLUNIT, &s.CPLUNIT, &s.SPRUNIT, &s.FLXUNIT};
    // The position in units is the column number, so SNPUNIT(jw) and OUTUNIT(jw,1) are the same
    // element.
    for (int j = 1; j <= 6; ++j)
        *units[j - 1] = j <= s.OUTUNIT.extent2() ? s.OUTUNIT.column(j) : rt::View1<int>();
}

void allocate_arrays(State& s) {
    compute_derived_counts(s);
    // alloc would blank the texts, so a TITLE that already has its 11 lines keeps them.
    if (s.TITLE.size() != 11) alloc(s.TITLE, 11);
    allocate_grid(s);
    allocate_boundary(s);
    allocate_structures(s);
    allocate_constituents(s);
    allocate_waterbody(s);
    allocate_outputs(s);
    set_views(s);

    // Has to follow the allocations, whose zero fill would wipe out values set earlier.
    set_values_before_cards(s);

    s.NUNIT = 40;
    // Each waterbody takes three consecutive units. With NWB 2, BTH, VPR and LPR get 40, 41, 42
    // and then 43, 44, 45; GRF gets 46 and NUNIT ends at 47, the next number to hand out. The
    // state's own JW is the counter and is left at NWB + 1.
    for (s.JW = 1; s.JW <= s.NWB; ++s.JW) {
        s.BTH(s.JW) = s.NUNIT;
        s.VPR(s.JW) = s.NUNIT + 1;
        s.LPR(s.JW) = s.NUNIT + 2;
        s.NUNIT += 3;
    }
    s.GRF = s.NUNIT;
    s.NUNIT += 1;
}

void allocate_time_series(State& s) {
    alloc(s.ITSR, s.NITSR);
    alloc(s.ETSR, s.NITSR);
}

void allocate_withdrawal_outputs(State& s) {
    alloc(s.IWDO, s.NIWDO);
    // The sums hold one entry per withdrawal-output segment; they hold nothing yet.
    if (s.NIWDO > s.QOUTWDO.size()) {
        // With 30 entries from IMX and NIWDO 40 both arrays are replaced by ones of 40; with NIWDO
        // 12 they stay at 30. Replacement clears the contents, so this must come before any sums
        // are gathered.
        alloc(s.QOUTWDO, s.NIWDO);
        alloc(s.TOUTWDO, s.NIWDO);
    }
    // Testing COUTWDO alone is enough, because CDOUTWDO was given the same second extent, NDAY,
    // and the two are widened together.
    if (s.NIWDO > s.COUTWDO.extent2()) {
        alloc(s.COUTWDO, s.NCT, s.NIWDO);
        alloc(s.CDOUTWDO, State::NDC, s.NIWDO);
    }
}

void allocate_output_units(State& s) {
    alloc(s.TSRUNIT, s.NITSR);
    alloc(s.TSRLINES, s.NITSR);
    // Four unit numbers for each withdrawal-output segment, one per column.
    alloc(s.WDOUNIT, s.NIWDO, 4);
}

void allocate_structure_tables(State& s) {
    // These take NST as it stands at the call, so it must have reached its final value. Calling
    // again clears the tables.
    for (auto* a : {&s.ESTR_W, &s.WSTR_W, &s.QSTR}) alloc(*a, s.NST, s.NBR);
    for (auto* a : {&s.KTSTR_W, &s.KBSTR_W}) alloc(*a, s.NST, s.NBR);
    alloc(s.SINKC_W, s.NST, s.NBR);
    alloc(s.POINT_SINK, s.NST, s.NBR);
    alloc(s.QSTRK, s.KMX);
    alloc(s.STR_C_SUM, s.NCT);
    alloc(s.STR_GAS_DO, s.NBR);
}

void free_structure_cards(State& s) {
    // Extents of zero drop the contents, so the values must have been copied to the working tables
    // first; afterwards any index into these five arrays is out of range.
    s.ESTR.allocate(0, 0);
    s.WSTR.allocate(0, 0);
    s.KBSTR.allocate(0, 0);
    s.KTSTR.allocate(0, 0);
    s.SINKC.allocate(0, 0);
}

}  // namespace y4
