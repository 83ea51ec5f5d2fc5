// set_initial_condition_switches and set_control_switches: the conversion of the control file's
// keywords, counts and codes into switches. A keyword equals a literal only when all eight
// characters match; a rule "equals" is false and a rule "differs" true for any other content,
// blanks included, and nothing is reported.
#include "model/setup/switches.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "model/setup/refuse.hpp"
#include "model/state/messages.hpp"
#include "model/state/state.hpp"
#include "runtime/errors.hpp"

namespace y4 {

namespace {

// Control-file keywords, counts and codes held in State become the logical switches of the run,
// written back into State. set_initial_condition_switches comes first, because it sets RESTART_IN
// and CONSTITUENTS, which set_control_switches reads. Order matters inside the latter too: WEIRS
// precedes the weir cells, FLXASCII and FLXBINARY precede FLUX_CALC, and the head kinds of the
// branches precede the waterbody switches gathered from them. The one refusal made here is for a
// waterbody whose branches fall outside the grid.
bool on(const rt::Keyword& k) { return k == KW_ON; }

// Every element of a keyword array compared with a literal into the switch array of its shape.
template <class Switches, class Keywords>
void set_equal(Switches& sw, const Keywords& kw, const char* literal) {
    // Both arrays are walked in storage order, so they must have the same layout. The walk stops
    // at the shorter one, and switches beyond it keep their value.
    auto k = kw.begin();
    for (auto it = sw.begin(); it != sw.end() && k != kw.end(); ++it, ++k) *it = (*k == literal);
}
template <class Switches, class Keywords>
void set_differs(Switches& sw, const Keywords& kw, const char* literal) {
    auto k = kw.begin();
    for (auto it = sw.begin(); it != sw.end() && k != kw.end(); ++it, ++k) *it = !(*k == literal);
}

// A waterbody's branches BS..BE must lie in the grid before they are visited.
void check_branch_range(const State& s, int jw) {
    const int bs = s.BS(jw), be = s.BE(jw);
    // Only the two outer bounds are tested. A range such as 3 to 2 passes and simply visits no
    // branch.
    if (bs >= 1 && be <= s.NBR) return;
    refuse_at_card(s, 13, jw - 1,
                   "waterbody " + std::to_string(jw) + ": branches " + std::to_string(bs) + " to " +
                       std::to_string(be) + " lie outside 1.." + std::to_string(s.NBR));
}

// Initial-condition kinds: a value >= 0 is uniform, -1 names the vertical profile file and a
// value below -1 the longitudinal one; values strictly between -1 and 0 select none.
struct Kinds {
    bool iso, vert, lon;
};
Kinds kinds(float value, bool active) {
    // With active true, 12.5 gives iso, -1 gives vert, -2 gives lon and -0.5 gives none. iso
    // ignores active, so a caller that needs an inactive item to be off must combine the two
    // itself, as the sediment and epiphyton rows do.
    return {value >= 0.0f, active && value == -1.0f, active && value < -1.0f};
}

void initial_condition_kinds(State& s) {
    for (int jw = 1; jw <= s.NWB; ++jw) {
        // These two gather over every item of the waterbody, so one constituent, temperature,
        // sediment or epiphyton value asking for a profile is enough to raise VPRON or LPRON.
        bool vert = false, lon = false;
        for (int jc = 1; jc <= s.NCT; ++jc) {
            const Kinds k = kinds(s.C2IWB(jc, jw), on(s.CAC(jc)));
            s.ISO_CONC(jc, jw) = k.iso;
            s.VERT_CONC(jc, jw) = k.vert;
            s.LONG_CONC(jc, jw) = k.lon;
            vert = vert || k.vert;
            lon = lon || k.lon;
        }

        const Kinds t = kinds(s.T2I(jw), true);
        s.ISO_TEMP(jw) = t.iso;
        s.VERT_TEMP(jw) = t.vert;
        s.LONG_TEMP(jw) = t.lon;

        const bool sediment = on(s.SEDC(jw));
        const Kinds sd = kinds(s.SEDCI(jw), sediment);
        s.ISO_SEDIMENT(jw) = sediment && sd.iso;
        s.VERT_SEDIMENT(jw) = sd.vert;
        s.LONG_SEDIMENT(jw) = sd.lon;
        vert = vert || t.vert || sd.vert;
        lon = lon || t.lon || sd.lon;

        // Only the epiphyton groups of the run; the one row read with no groups is left off.
        for (int je = 1; je <= s.NEP && je <= s.NEPT; ++je) {
            const bool epiphyton = on(s.EPIC(jw, je));
            const Kinds e = kinds(s.EPICI(jw, je), epiphyton);
            s.ISO_EPIPHYTON(jw, je) = epiphyton && e.iso;
            s.VERT_EPIPHYTON(jw, je) = e.vert;
            s.LONG_EPIPHYTON(jw, je) = e.lon;
            vert = vert || e.vert;
            lon = lon || e.lon;
        }

        // Raised but never lowered here, which is why the caller clears both arrays beforehand.
        if (vert) s.VPRON(jw) = true;
        if (lon) s.LPRON(jw) = true;
    }
}

// True when some constituent first..last is active.
bool any_active(const State& s, int first, int last) {
    // The range is clipped to 1..NCT before CAC is indexed; a range left empty gives false.
    for (int jc = std::max(first, 1); jc <= last && jc <= s.NCT; ++jc)
        if (on(s.CAC(jc))) return true;
    return false;
}

void count_and_first_keyword_switches(State& s) {
    s.WEIRS = s.NIW > 0;
    s.GATE_TIME_SERIES = s.NGT > 0;
    s.PIPES = s.NPI > 0;
    s.PUMPS = s.NPU > 0;
    s.SPILLWAYS = s.NSP > 0;
    s.TRIBUTARIES = s.NTR > 0;
    s.WITHDRAWALS = s.NWD > 0;

    set_equal(s.PLACE_QIN, s.PQC, KW_ON);
    set_equal(s.EVAPORATION, s.EVC, KW_ON);
    set_equal(s.ENERGY_BALANCE, s.EBC, KW_ON);
    set_equal(s.RHEVC_ON, s.RHEVC, KW_ON);
    set_equal(s.PRECIPITATION, s.PRC, KW_ON);
    s.RESTART_OUT = on(s.RSOC);
    set_equal(s.TRIC_ON, s.TRIC, KW_ON);
    set_equal(s.DTRIC_ON, s.DTRIC, KW_ON);
    set_equal(s.HDIC_ON, s.HDIC, KW_ON);
    set_equal(s.QINIC_ON, s.QINIC, KW_ON);
}

void keyword_switches(State& s) {
    set_equal(s.STRIC_ON, s.STRIC, KW_ON);
    set_equal(s.WDIC_ON, s.WDIC, KW_ON);
    set_equal(s.METIC_ON, s.METIC, KW_ON);
    s.WDOON = on(s.WDOC);
    set_equal(s.CELC_ON, s.CELC, KW_ON);
    set_equal(s.VISC_ON, s.VISC, KW_ON);
    set_equal(s.HGRAPH_ON, s.HGRAPHC, KW_ON);
    set_equal(s.HPRWBC_ON, s.HPRWBC, KW_ON);
    // Taken from the first row of HPRWBC alone, one value per waterbody.
    for (int jw = 1; jw <= s.NWB; ++jw) s.LIMITING_DLT(jw) = on(s.HPRWBC(1, jw));
    set_equal(s.FETCH_CALC, s.FETCHC, KW_ON);
    set_equal(s.SCRON, s.SCRC, KW_ON);
    set_equal(s.SNPON, s.SNPC, KW_ON);
    set_equal(s.CPLON, s.CPLC, KW_ON);
    set_equal(s.VPLON, s.VPLC, KW_ON);
    set_equal(s.PRFON, s.PRFC, KW_ON);
    set_equal(s.SPRON, s.SPRC, KW_ON);
    s.TSRON = on(s.TSRC);
    set_equal(s.READ_RADIATION, s.SROC, KW_ON);
    set_equal(s.ICE_CALC, s.ICEC, KW_ON);
    set_equal(s.DIST_TRIB, s.DTRC, KW_ON);
    set_equal(s.EXIC_ON, s.EXIC, KW_ON);
    set_equal(s.READ_EXTINCTION, s.EXC, KW_ON);
    // The sense is inverted: only the off keyword sets these four, so a blank field leaves inflow,
    // outflow, heat and wind in effect.
    set_equal(s.NO_INFLOW, s.QINC, KW_OFF);
    set_equal(s.NO_OUTFLOW, s.QOUTC, KW_OFF);
    set_equal(s.NO_HEAT, s.HEATC, KW_OFF);
    set_equal(s.NO_WIND, s.WINDC, KW_OFF);
    // The literals are padded on the left to eight characters; without the padding none of them
    // would match.
    s.PRNII = s.PRINTC == "      II";
    s.PRNIII = s.PRINTC == "     III";
    s.PRNIV = s.PRINTC == "      IV";
    set_equal(s.PLACE_SPECIFY, s.PTRC, " SPECIFY");
    set_equal(s.IMPLICIT_AZ, s.AZSLC, "     IMP");
    set_equal(s.UPWIND, s.SLTRC, "  UPWIND");
    set_equal(s.ULTIMATE, s.SLTRC, "ULTIMATE");
    set_equal(s.TERM_HEAT, s.SLHTC, "    TERM");
    set_equal(s.MANNING, s.FRICC, "    MANN");
    set_equal(s.PLACE_DENSITY, s.PTRC, " DENSITY");
    // A blank field counts as different from DOWN and therefore turns these switches on.
    set_differs(s.LATSPC_ON, s.LATSPC, "    DOWN");
    set_differs(s.LATPUC_ON, s.LATPUC, "    DOWN");
    set_differs(s.LATGTC_ON, s.LATGTC, "    DOWN");
    set_differs(s.LATPIC_ON, s.LATPIC, "    DOWN");
    set_equal(s.VOLUME_BALANCE, s.VBC, KW_ON);
    s.UPDATE_KINETICS = s.CONSTITUENTS;

    const bool c = s.CONSTITUENTS;
    for (int jw = 1; jw <= s.NWB; ++jw) {
        // The one row read when there are no epiphyton groups turns nothing on.
        for (int je = 1; je <= s.NEPT; ++je) {
            const bool group = je <= s.NEP;
            s.EPIPHYTON_CALC(jw, je) = on(s.EPIC(jw, je)) && c && group;
            s.EPIPRC_ON(jw, je) = on(s.EPIPRC(jw, je)) && c && group;
        }
        s.MASS_BALANCE(jw) = on(s.MBC(jw)) && c;
    }
    s.SUSP_SOLIDS = c && any_active(s, s.NSSS, s.NSSE);
    s.DISSOLVED_OXYGEN = c && on(s.CAC(s.NDO));
    for (int jw = 1; jw <= s.NWB; ++jw) s.SEDIMENT_CALC(jw) = on(s.SEDC(jw)) && c;
    for (int jd = 1; jd <= s.NDC; ++jd) s.CDGRAPH_ON(jd) = on(s.CDGRAPHC(jd)) && c;

    bool derived = false;
    // A single derived constituent switched on in one waterbody is enough for the whole run.
    for (const rt::Keyword& k : s.CDWBC) derived = derived || on(k);
    s.DERIVED_CALC = c && derived;

    const bool tds_active = c && on(s.CAC(1));
    for (int jw = 1; jw <= s.NWB; ++jw) {
        // The count is tested first so that row 20 of CDWBC is not indexed when there are fewer
        // derived constituents.
        s.CARBONATE_CALC(jw) = s.NDC >= 20 && on(s.CDWBC(20, jw)) && c;
        s.FLXASCII(jw) = s.FLXC(jw) == "   ASCII" && c;
        s.FLXBINARY(jw) = s.FLXC(jw) == "  BINARY" && c;
        // Reads ICE_CALC, which must already have been set above.
        s.DETAILED_ICE(jw) = s.SLICEC(jw) == "  DETAIL" && s.ICE_CALC(jw);
        s.TDS_DENSITY(jw) = s.WTYPEC(jw) == "   FRESH" && tds_active;
        s.SALT_DENSITY(jw) = s.WTYPEC(jw) == "    SALT" && tds_active;
        s.PRNSC_ON(jw) = on(s.PRNSC(jw)) && c && on(s.CAC(s.NDO));
    }
    for (int jc = 1; jc <= s.NCT; ++jc) s.CGRAPH_ON(jc) = on(s.CGRAPHC(jc)) && c && on(s.CAC(jc));
    s.LEAP_YEAR = s.YEAR % 4 == 0;
}

// A weir blocks the layers KTWR-1..KBWR of its segment, within segments 2..IMX-2 and layers
// 2..KMX-1; cells are only ever set, never cleared.
void internal_weirs(State& s) {
    if (!s.WEIRS) return;
    for (int jwr = 1; jwr <= s.NIW; ++jwr) {
        const int i = s.IWR(jwr);
        if (i < 2 || i > s.IMX - 2) continue;
        // With KMX 12, a weir with KTWR 2 and KBWR 15 is clipped to layers 2..11. If the clipped
        // top lies below the bottom, no cell is set.
        const int top = std::max(s.KTWR(jwr) - 1, 2);
        const int bottom = std::min(s.KBWR(jwr), s.KMX - 1);
        for (int k = top; k <= bottom; ++k) s.INTERNAL_WEIR(k, i) = true;
    }
}

void constituent_switches(State& s) {
    // Without constituents the switches below keep the values they already had.
    if (!s.CONSTITUENTS) return;
    for (int jw = 1; jw <= s.NWB; ++jw) {
        s.FLUX_CALC(jw) = s.FLXASCII(jw) || s.FLXBINARY(jw);
        s.FLXON(jw) = s.FLUX_CALC(jw);
    }
    s.SUSP_SOLIDS = any_active(s, s.NSSS, s.NSSE);
    set_equal(s.CPRWBC_ON, s.CPRWBC, KW_ON);
    set_equal(s.CDWBC_ON, s.CDWBC, KW_ON);
    s.UPDATE_RATES = any_active(s, s.NSSS, s.NCT);
    const bool limits = on(s.LIMC);
    // Index ja maps to constituent NAS + ja - 1: with NAS 30, ja 2 looks at CAC(31).
    for (int ja = 1; ja <= s.NAL; ++ja) s.LIMC_ON(ja) = limits && on(s.CAC(s.NAS + ja - 1));
}

// Upstream and downstream boundary kinds of every branch. An upstream head segment that ends
// another branch links the two: a branch-to-branch flow when that branch's downstream head is
// this branch's first segment, a structure outflow when the number is negative.
void classify_branches(State& s) {
    // This reset must finish for all branches before the next loop, which writes JBSTR_DN of other
    // branches; in one shared loop a later reset could erase a link already made.
    for (int jb = 1; jb <= s.NBR; ++jb) {
        s.JBSTR_DN(jb) = 0;
        s.DHSI(jb) = s.DHS(jb);
    }
    for (int jb = 1; jb <= s.NBR; ++jb) {
        // The numbers are copied first because UHS(jb) may be rewritten below, while the tests on
        // u need its original sign.
        const int u = s.UHS(jb), d = s.DHS(jb);
        // The upstream kinds set here are provisional; the link tests below may turn a head into a
        // flow.
        s.UP_FLOW(jb) = u == 0;
        s.DN_FLOW(jb) = d == 0;
        s.UP_HEAD(jb) = u != 0;
        s.UH_INTERNAL(jb) = u > 0;

        if (u != 0) {
            const int seg = std::abs(u);
            int jjb = 0;
            for (int j = 1; j <= s.NBR && jjb == 0; ++j)
                if (s.US(j) <= seg && seg <= s.DS(j)) jjb = j;
            // A head segment inside the other branch, rather than at its last segment, stays an
            // ordinary head.
            if (jjb != 0 && seg == s.DS(jjb)) {
                // Say branch 1 spans segments 2..10 with DHS 12, and branch 2 starts at 12 with
                // UHS 10. Each names the other, so branch 2 receives a flow.
                if (s.DHS(jjb) == s.US(jb)) {
                    s.UP_FLOW(jb) = true;
                    s.UP_BRANCH_FLOW(jb) = true;
                    s.DAM_INFLOW(jb) = true;
                    s.UP_HEAD(jb) = false;
                    s.UH_INTERNAL(jb) = false;
                }
                if (u < 0) {
                    s.UP_FLOW(jb) = true;
                    s.UP_STRUCTURE_FLOW(jb) = true;
                    s.DAM_INFLOW(jb) = true;
                    s.UP_HEAD(jb) = false;
                    // With UHS -10 and branch 1 ending at segment 10, UHS becomes 10 and
                    // JBSTR_DN(1) becomes the number of this branch.
                    s.UHS(jb) = seg;
                    for (int k = 1; k <= s.NBR; ++k) {
                        if (s.DS(k) == seg) {
                            s.JBSTR_DN(k) = jb;
                            break;
                        }
                    }
                }
            }
        }

        s.DH_INTERNAL(jb) = d > 0;
        s.DN_HEAD(jb) = d != 0;
        // Tested on UHS as it now stands, so a structure link whose number was made positive above
        // is not taken for an external head.
        s.UH_EXTERNAL(jb) = s.UHS(jb) == -1;
        s.DH_EXTERNAL(jb) = d == -1;
    }
}

void waterbody_branch_switches(State& s) {
    for (int jw = 1; jw <= s.NWB; ++jw) {
        // The check precedes both loops over BS..BE, so neither indexes a branch outside the grid.
        check_branch_range(s, jw);
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
            if (s.UH_EXTERNAL(jb) || s.DH_EXTERNAL(jb)) s.EXTERNAL_HEAD(jw) = true;
    }
    // ZERO_SLOPE is only ever cleared here; a waterbody whose slopes are all zero keeps the value
    // it came with.
    for (int jw = 1; jw <= s.NWB; ++jw)
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
            if (s.SLOPE(jb) != 0.0f) s.ZERO_SLOPE(jw) = false;
}

}  // namespace

void set_initial_condition_switches(State& s) {
    s.VPRON.fill(false);
    s.LPRON.fill(false);
    s.RESTART_IN = on(s.RSIC);
    s.CONSTITUENTS = on(s.CCC);
    initial_condition_kinds(s);
    // A restarted run reads no initial profiles through these two switches, so they are cleared
    // again; the kinds set per item remain.
    if (s.RESTART_IN) {
        s.VPRON.fill(false);
        s.LPRON.fill(false);
    }
}

void set_control_switches(State& s) {
    count_and_first_keyword_switches(s);
    keyword_switches(s);
    internal_weirs(s);

    // A restart judges the season by JDAY, which must therefore already hold the restart day.
    const float t = s.RESTART_IN ? s.JDAY : s.TMSTRT;
    // Both limits are exclusive: day 300 and day 40 are not winter, while 301 and 39 are.
    s.WINTER = t > 300.0f || t < 40.0f;

    for (int jw = 1; jw <= s.NWB; ++jw) {
        // Needs READ_EXTINCTION from keyword_switches. Where extinction is read from input, the
        // two coefficients given on the control file are dropped.
        if (s.READ_EXTINCTION(jw)) {
            s.EXOM(jw) = 0.0f;
            s.EXSS(jw) = 0.0f;
        }
    }

    constituent_switches(s);
    classify_branches(s);
    waterbody_branch_switches(s);
}

}  // namespace y4
