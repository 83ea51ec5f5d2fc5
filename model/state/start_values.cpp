// Start values of the model state, in the order the start-up sets them.
#include "model/state/start_values.hpp"

#include "model/state/messages.hpp"

#include <algorithm>

namespace y4 {
namespace {

// Sets every element of an array or a view, in storage order.
template <class A, class V>
void set(A& a, V v) {
    using T = std::remove_reference_t<decltype(*a.data())>;
    // The element type comes from data(), so one literal can fill arrays of different types; a
    // size of 0 writes nothing.
    std::fill_n(a.data(), a.size(), static_cast<T>(v));
}

template <class V, class... A>
void set_all(V v, A&... a) {
    (set(a, v), ...);
}

}  // namespace

// Of these, only TTR and CTR are cleared again by set_start_values; what the cards put in the
// others survives that call.
void set_values_before_cards(State& s) {
    set_all(0, s.ITR, s.JBTR, s.KTTR, s.KBTR);
    set_all(0.0f, s.QTR, s.TTR, s.CTR, s.QTRFR, s.SNPD, s.TSRD, s.PRFD, s.SPRD, s.CPLD, s.VPLD,
            s.SCRD, s.FLXD, s.WDOD, s.RSOD, s.EBTR, s.ETTR);
}

// Everything outside the restart test is overwritten on a restarted run too, so a value that must
// carry over from the restart file belongs in section 2.
void set_start_values(State& s, bool restart) {
    // 1. Every run.
    set_all(0, s.KB, s.KBMAXSNP, s.NACD, s.NACIN, s.NACTR, s.NACDT, s.NACPR, s.KBMAX, s.KBPB,
            s.KTPB, s.NAF);
    s.NAC = 0;
    s.NTAC = 0;
    s.HMAX = 0.0f;
    s.DLXMAX = 0.0f;
    s.DLTIN = 0.0f;
    s.TAU2 = 0.0f;
    s.TAU1 = 0.0f;
    s.WAVE_TERM = 0.0f;
    // TISS is a view of derived plane 18, so this clears that plane on a restart as well, although
    // CDER itself is left alone then.
    set_all(0.0f, s.TISS, s.VPI_SAVE, s.VPI, s.YPI, s.YPI_SAVE, s.YPIOLD, s.YPIOLD_SAVE,
            s.VPIOLD, s.VPIOLD_SAVE, s.DLTPI, s.DLTPI_SAVE, s.QPIOLD, s.QPIOLD_SAVE, s.CSHE, s.CIN,
            s.TIN, s.EV, s.QDTR, s.DZ, s.ET, s.EL, s.DXCELL, s.ST, s.SB, s.DZQ, s.TSRCE, s.TTR,
            s.CTR, s.QSS, s.HPG, s.HDG, s.SHEAR, s.QDH, s.ADMX, s.ADMZ, s.QLAT, s.ADMXJ, s.SRON,
            s.CSRCE, s.FETCH, s.FETCHD, s.FETCHU, s.TDTR, s.DM, s.QIN, s.REAER_RATE, s.RHO,
            s.GRAV, s.PHYD);
    set_all(0.0, s.WS_LOWER, s.MOM_SUM, s.FLOW_SUM, s.WS_DIAG, s.WS_UPPER, s.BHRHO);
    s.KLOC = 1;
    s.ILOC = 1;

    // 2. New run only: the restart file provides these otherwise.
    if (!restart) {
        set_all(0.0f, s.T2, s.T1, s.C2, s.CONC_KIN, s.CDER, s.C1, s.KIN_FLUX, s.KF_SUM, s.U, s.W,
                s.U_SAVE, s.W_SAVE, s.AZ_SAVE, s.AZ, s.DECAY, s.NLIM, s.TQUH, s.TVOLUH, s.CQUH,
                s.CVOLUH, s.TQDH, s.TVOLDH, s.CQDH, s.CVOLDH, s.QIN_FILE, s.TIN_FILE, s.CIN_FILE,
                s.AVHKT_SAVE, s.HRKT1_SAVE, s.QC, s.EPI_RATES, s.EPC, s.EPIBIO, s.QUH, s.VOLUH,
                s.DEPTHB, s.QU_FACE, s.SED, s.VOLDH, s.CSRC, s.ELTMF);
        // Sums over the whole run: clearing them on a restart would drop the volumes and heat
        // booked before it.
        set_all(0.0, s.ESBR, s.ETBR, s.ENLAYBR, s.VOLEV, s.VOLPRBR, s.VOLDTBR, s.VOLWDBR,
                s.VOLUHBR, s.VOLDHBR, s.VOLINBR, s.VOLOUTBR, s.VOLSBR, s.VOLTRBR, s.ENSURBR,
                s.ENSEDBR, s.ENEVBR, s.ENPRBR, s.ENTRBR, s.ENDTBR, s.ENWDBR, s.ENUHBR, s.ENDHBR,
                s.ENINBR, s.ENOUTBR, s.ENICEBR, s.Z, s.CMBRT, s.VOLSR, s.VOLTR);
        set(s.PRFREC, 0);
        s.KLIM = 1;
        s.ILIM = 1;
        set(s.KTWB, 2);
        set(s.ZMIN, -1000.0);
        set(s.ICE, false);
    }

    // 3. Start values that the initial geometry lowers.
    set(s.WIND_ICE, 1.0f);
    // Starts far above real sizes so that the first minimum replaces it: min(1.0E10, 2.5) gives
    // 2.5, while a start of 0 would stay 0. HMAX and DLXMAX start at 0 for the opposite reason.
    s.HMIN = 1.0E10f;
    s.DLXMIN = 1.0E10f;

    // 4. Text cells.
    set(s.CONV1, rt::Text<10>());
    set(s.CONV, rt::Text<10>());
    set(s.SPRCONV, rt::Text<10>("     m    "));

    // 5. Names right-adjusted; the eleventh title line is the model's own.
    for (int jc = 1; jc <= s.CNAME.size(); ++jc) s.CNAME(jc) = right_adjusted(s.CNAME(jc));
    // In 8 characters, "PO4" and five blanks become five blanks and "PO4"; a second pass changes
    // nothing.
    for (int jd = 1; jd <= s.CDNAME.size(); ++jd) s.CDNAME(jd) = right_adjusted(s.CDNAME(jd));
    if (s.TITLE.size() >= 11) s.TITLE(11) = rt::Name();

    // 6. Without constituents the group loops become empty; extents and layout stay.
    if (!s.CONSTITUENTS) {
        // From here on these counts no longer tell how large the group arrays are; code that needs
        // the extent must ask the array.
        s.NAL = 0;
        s.NEP = 0;
        s.NSS = 0;
        s.NBOD = 0;
    }

    // 7. Switches.
    s.FLXNEWPAGE = true;
    s.VOLUME_WARNING = true;
    s.START_VIEWERS = true;
    s.UPDATE_VIEWERS = true;
    // Code that turns one of these on must run after this call, or its setting is lost.
    set_all(false, s.FLXON, s.GATE_GAS_WD, s.SPILL_GAS_WD, s.INTERNAL_WEIR, s.FLUX_CALC,
            s.CPRWBC_ON, s.CDWBC_ON, s.PUMPBACK_UP, s.PUMPBACK_DN, s.PUMPBACK_GEN, s.EXTERNAL_HEAD,
            s.HPRWBC_ON, s.ONE_LAYER, s.DAM_INFLOW, s.UP_STRUCTURE_FLOW, s.UP_BRANCH_FLOW,
            s.LIMC_ON);
    s.WINTER = false;
    s.END_RUN = false;
    s.UPDATE_RATES = false;
    s.LAYER2_WARNED = false;
    set(s.ZERO_SLOPE, true);
    // Comes last because each warning written sets WARNING_OPEN and is counted; y4.wrn must
    // already be open.
    write_pending_warnings(s);
}

}  // namespace y4
