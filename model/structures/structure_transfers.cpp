// Structure transfers (structure_setup, structure_transfers): see structure_transfers.hpp.
//
// A connecting structure (pump, pipe, spillway, gate) takes its water either in line, as an extra
// outlet slot of its upstream branch spread over the layers by DOWNSTREAM_WITHDRAWAL, or from
// the side, as an extra withdrawal slot spread by LATERAL_WITHDRAWAL; it delivers the water into
// the upstream inflow of the downstream branch (QINSTR) or as an extra tributary slot, which the
// surface water budget places. Reverse flow is always taken from the side at the downstream
// segment and delivered as a tributary at the upstream segment.
#include "model/structures/structure_transfers.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "model/boundary/withdrawal.hpp"
#include "model/state/allocate.hpp"
#include "model/setup/refuse.hpp"
#include "model/state/messages.hpp"
#include "model/state/state.hpp"
#include "model/structures/dissolved_gas.hpp"
#include "model/structures/gate_spillway.hpp"
#include "model/structures/pipes.hpp"

namespace y4 {
namespace {

constexpr const char* KW_ON = "      ON";
constexpr const char* KW_POINT = "   POINT";
constexpr const char* KW_DENSITY = " DENSITY";
constexpr const char* KW_SPECIFY = " SPECIFY";

// ---- start-up build ----

// The control-file card whose line j gives structure j of a kind its segments.
int card_of(std::string_view kind) {
    if (kind == "pipe") return 30;
    if (kind == "spillway") return 33;
    if (kind == "gate") return 37;
    return 42;  // pump
}

// The first branch whose segments hold segment i, and the first waterbody holding that branch;
// a segment outside every branch is refused (at line j of the structure's card).
struct End {
    int jb = 0, jw = 0;
};

End end_of(const State& s, int i, int card, int j, const std::string& what) {
    End e;
    for (int jb = 1; jb <= s.NBR && e.jb == 0; ++jb)
        if (s.US(jb) <= i && i <= s.DS(jb)) e.jb = jb;
    for (int jw = 1; jw <= s.NWB && e.jw == 0 && e.jb != 0; ++jw)
        if (s.BS(jw) <= e.jb && e.jb <= s.BE(jw)) e.jw = jw;
    if (e.jb == 0 || e.jw == 0)
        refuse_at_card(s, card, j - 1, what + " = " + std::to_string(i) + " lies in no branch of the grid");
    return e;
}

// Both ends of one connecting structure: sets the lateral-withdrawal and tributary switches and
// raises NST for a structure that may be released in line. Reverse flow (pipes, spillways,
// gates) is taken laterally and delivered as a tributary whatever the switches, so those kinds
// switch both on.
void find_ends(State& s, const char* kind, int j, int iu, int id, bool lateral, bool reverses, int& jbu, int& jwu,
               int& jbd, int& jwd) {
    const std::string name = std::string(kind) + " " + std::to_string(j);
    const End u = end_of(s, iu, card_of(kind), j, name + ": upstream segment");
    jbu = u.jb;
    jwu = u.jw;
    if (id < 0)
        refuse_at_card(s, card_of(kind), j - 1, name + ": downstream segment = " + std::to_string(id) + " is negative");
    if (id > 0) {
        const End d = end_of(s, id, card_of(kind), j, name + ": downstream segment");
        jbd = d.jb;
        jwd = d.jw;
    }
    const bool in_line = !lateral && iu == s.DS(jbu);
    if (in_line) ++s.NST;
    // Where the water may go through the withdrawal and tributary slots of the pass.
    const bool side_withdrawal = lateral || !in_line || s.DN_HEAD(jbu) || reverses;
    const bool tributary =
        reverses || (id > 0 && (lateral || s.US(jbd) != id || s.UP_HEAD(jbd) || s.UP_BRANCH_FLOW(jbd)));
    if (side_withdrawal) s.WITHDRAWALS = true;
    if (tributary) s.TRIBUTARIES = true;
}

void structure_ends(State& s) {
    for (int j = 1; j <= s.NSP; ++j)
        find_ends(s, "spillway", j, s.IUSP(j), s.IDSP(j), s.LATSPC_ON(j), true, s.JBUSP(j), s.JWUSP(j), s.JBDSP(j),
                  s.JWDSP(j));
    for (int j = 1; j <= s.NPI; ++j)
        find_ends(s, "pipe", j, s.IUPI(j), s.IDPI(j), s.LATPIC_ON(j), true, s.JBUPI(j), s.JWUPI(j), s.JBDPI(j),
                  s.JWDPI(j));
    for (int j = 1; j <= s.NGT; ++j)
        find_ends(s, "gate", j, s.IUGT(j), s.IDGT(j), s.LATGTC_ON(j), true, s.JBUGT(j), s.JWUGT(j), s.JBDGT(j),
                  s.JWDGT(j));
    for (int j = 1; j <= s.NPU; ++j)
        find_ends(s, "pump", j, s.IUPU(j), s.IDPU(j), s.LATPUC_ON(j), false, s.JBUPU(j), s.JWUPU(j), s.JBDPU(j),
                  s.JWDPU(j));
}

void working_structure_tables(State& s) {
    allocate_structure_tables(s);
    for (int jb = 1; jb <= s.NBR; ++jb)
        for (int js = 1; js <= s.NSTR(jb); ++js) {
            s.ESTR_W(js, jb) = s.ESTR(js, jb);
            s.KTSTR_W(js, jb) = s.KTSTR(js, jb);
            s.KBSTR_W(js, jb) = s.KBSTR(js, jb);
            s.WSTR_W(js, jb) = s.WSTR(js, jb);
            s.SINKC_W(js, jb) = s.SINKC(js, jb);
        }
    for (int jb = 1; jb <= s.NBR; ++jb)
        for (int js = 1; js <= s.NST; ++js) s.POINT_SINK(js, jb) = s.SINKC_W(js, jb) == KW_POINT;
    free_structure_cards(s);
}

// ---- the pass ----

// Flow and flow times temperature of one release; flow times each active constituent is summed
// in STR_C_SUM beside it.
struct Sums {
    float q = 0.0f, t = 0.0f;
};

bool active(const State& s, int jc) {
    for (int j = 1; j <= s.NAC; ++j)
        if (s.CN(j) == jc) return true;
    return false;
}

// The gas computation applied to the dissolved oxygen of water leaving through a spillway
// (kind GAS_SPILLWAY) or gate (GAS_GATE) number j; none when kind is negative.
struct Gas {
    int kind = -1, j = 0;
    bool on() const { return kind >= 0; }
};

// Layer sums of the flows q(k), k = k1..k2, at segment i into Sums and STR_C_SUM, each product
// divided by `parts` when a flow is shared over that many layers. With gas on, the dissolved
// oxygen of each layer is that of the water below the structure.
template <class Flow>
Sums layer_sums(State& s, Flow&& q, int k1, int k2, int i, Gas gas = {}, float parts = 1.0f) {
    Sums r;
    for (int j = 1; j <= s.NAC; ++j) s.STR_C_SUM(s.CN(j)) = 0.0f;
    for (int k = k1; k <= k2; ++k) {
        const float qk = q(k);
        r.q += qk;
        r.t += qk * s.T1(k, i) / parts;
        for (int j = 1; j <= s.NAC; ++j) {
            const int jc = s.CN(j);
            float c = s.CONC_KIN(k, i, jc);
            if (gas.on() && jc == s.NDO) TOTAL_DISSOLVED_GAS(s, gas.kind, gas.j, s.T1(k, i), c);
            s.STR_C_SUM(jc) += qk * c / parts;
        }
    }
    return r;
}

// Mixes a release (its sums) into the structure inflow at the upstream end of branch jr.
void mix_into_inflow(State& s, int jr, const Sums& r) {
    if (r.q == 0.0f) return;
    const float q = s.QINSTR(jr) + r.q;
    s.TINSTR(jr) = (s.QINSTR(jr) * s.TINSTR(jr) + r.t) / q;
    for (int j = 1; j <= s.NAC; ++j) {
        const int jc = s.CN(j);
        s.CINSTR(jc, jr) = (s.QINSTR(jr) * s.CINSTR(jc, jr) + s.STR_C_SUM(jc)) / q;
    }
    s.QINSTR(jr) = q;
}

// QSUM, TOUT and COUT of branch jb from its layer outflows at segment id below surface layer kt;
// TOUT and COUT are kept when nothing leaves. The oxygen that the gas relations of the branch's
// in-line spillways and gates gave their own water in this pass (STR_GAS_DO) is mixed in by flow.
Sums branch_release(State& s, int jb, int kt, int id) {
    const Sums r = layer_sums(s, [&](int k) { return s.QOUT(k, jb); }, kt, s.KB(id), id);
    s.QSUM(jb) = r.q;
    if (r.q != 0.0f) {
        s.TOUT(jb) = r.t / r.q;
        for (int j = 1; j <= s.NAC; ++j) s.COUT(s.CN(j), jb) = s.STR_C_SUM(s.CN(j)) / r.q;
        if (s.STR_GAS_DO(jb) != 0.0f) s.COUT(s.NDO, jb) = (s.STR_C_SUM(s.NDO) + s.STR_GAS_DO(jb)) / r.q;
    }
    return r;
}

// Temperature and concentrations of tributary slot jt: the means of a release, or, when the
// release carries no flow, the values of the top layer of the release's zone.
void tributary_quality(State& s, int jt, const Sums& r, int ktop, int i) {
    if (r.q != 0.0f) {
        s.TTR(jt) = r.t / r.q;
        for (int j = 1; j <= s.NAC; ++j) s.CTR(s.CN(j), jt) = s.STR_C_SUM(s.CN(j)) / r.q;
    } else {
        s.TTR(jt) = s.T1(ktop, i);
        for (int j = 1; j <= s.NAC; ++j) s.CTR(s.CN(j), jt) = s.CONC_KIN(ktop, i, s.CN(j));
    }
}

// Pressure-altitude factor at the water surface of segment i of branch jb, surface layer kt.
void set_altitude_factor(State& s, int kt, int i, int jb) {
    const double e = s.EL(kt, i) - s.Z(i) * s.COSA(jb);
    s.PALT = static_cast<float>(std::pow(1.0 - e / 1000.0 / static_cast<double>(44.3f), 5.25));
}

// A negative structure flow pumps water back: it enters branch jb through the generation layers
// at its release segment id, down to the bed there, and is drawn from the upstream segment of
// the pump-back branch BP. A layer range that the surface has fallen below is empty and carries
// nothing.
void pump_back(State& s, int jb, int js, int kt, int id) {
    const int bp = s.BP;
    const float q = s.QSTR(js, jb);
    s.PUMPBACK_DN(jb) = true;
    s.PUMPBACK_UP(bp) = true;
    s.PUMPBACK_GEN(bp) = false;
    const int k1 = std::max(s.KTG, kt);
    const int k2 = std::min(s.KBG, s.KB(id));
    if (k2 >= k1)
        for (int k = k1; k <= k2; ++k) s.QOUT(k, jb) += q / static_cast<float>(k2 - k1 + 1);
    const int ktpb = s.KTPB(bp) = std::max(s.KTP, s.KTWB(s.JWP));
    s.KBPB(bp) = s.KBP;
    if (s.KBP < ktpb) return;
    const float n = static_cast<float>(s.KBP - ktpb + 1);
    const int iu = s.US(bp);
    const Sums r = layer_sums(s, [&](int) { return q; }, ktpb, s.KBP, iu, Gas{}, n);
    s.TPB(jb) = s.TOUT(jb) = s.TIN(bp) = r.t / q;
    for (int j = 1; j <= s.NAC; ++j) {
        const int jc = s.CN(j);
        s.CPB(jc, jb) = s.COUT(jc, jb) = s.STR_C_SUM(jc) / q;
    }
}

// ---- step A: outlet structures and pump-back ----

void outlet_structures(State& s) {
    for (s.JW = 1; s.JW <= s.NWB; ++s.JW) {
        const int kt = s.KT = s.KTWB(s.JW);
        for (s.JB = s.BS(s.JW); s.JB <= s.BE(s.JW); ++s.JB) {
            const int jb = s.JB;
            const int id = s.ID = s.DS(jb);
            s.QSUM(jb) = 0.0f;
            for (int k = 1; k <= s.KMX; ++k) s.QOUT(k, jb) = 0.0f;
            for (int js = 1; js <= s.NSTR(jb); ++js) {
                const float q = s.QSTR(js, jb);
                if (q > 0.0f) {
                    DOWNSTREAM_WITHDRAWAL(s, js);
                    if (jb == s.BG && s.BP != 0) {
                        const int bp = s.BP;
                        s.PUMPBACK_UP(bp) = false;
                        s.PUMPBACK_DN(jb) = false;
                        s.PUMPBACK_GEN(bp) = true;
                        s.TIN(bp) = s.TOUT(jb);
                        for (int j = 1; j <= s.NAC; ++j) s.CIN(s.CN(j), bp) = s.COUT(s.CN(j), jb);
                    }
                } else if (q < 0.0f && s.BP != 0) {
                    pump_back(s, jb, js, kt, id);
                }
            }
            const Sums r = branch_release(s, jb, kt, id);
            const int jr = s.JBSTR_DN(jb);
            if (jr != 0) mix_into_inflow(s, jr, r);
        }
    }
}

// ---- steps C to F: the connecting structures ----

// One connecting structure in this pass: its flow, ends and the withdrawal and placement data of
// each direction.
struct Link {
    float q;
    bool lateral;
    int iu, ids;
    int jbu, jwu, jbd, jwd;
    float e;                      // withdrawal centreline, forward
    int ktw, kbw;                 // withdrawal layer limits, forward
    const rt::Keyword* place;     // placement keyword of the delivery, forward
    float et, eb;                 // placement elevations, forward
    float e_rev;                  // the same for reverse flow
    int ktw_rev, kbw_rev;
    const rt::Keyword* place_rev;
    float et_rev, eb_rev;
    Gas gas;                      // gas computation of a forward release
};

int new_tributary(State& s, int itr, int jbtr, float q, const rt::Keyword& place, float et, float eb) {
    const int jt = ++s.JTT;
    s.QTR(jt) = q;
    s.ITR(jt) = itr;
    s.JBTR(jt) = jbtr;
    s.PLACE_DENSITY(jt) = place == KW_DENSITY;
    s.PLACE_SPECIFY(jt) = place == KW_SPECIFY;
    if (s.PLACE_SPECIFY(jt)) {
        s.ETTR(jt) = et;
        s.EBTR(jt) = eb;
    }
    return jt;
}

// A lateral withdrawal slot at segment iw of branch jb, waterbody jw, taken from QSS.
int side_withdrawal(State& s, int iw, int jb, int jw, float q, float e, int ktw, int kbw) {
    const int jwd = ++s.JWD;
    s.QWD(jwd) = q;
    s.IWD(jwd) = iw;
    s.KTWD(jwd) = ktw;
    s.KBWD(jwd) = kbw;
    s.EWD(jwd) = e;
    s.JBWD(jwd) = jb;
    const int i = s.I = std::max(s.CUS(jb), iw);
    s.JB = jb;
    s.JW = jw;
    s.KT = s.KTWB(jw);
    int slot = jwd;
    LATERAL_WITHDRAWAL(s, slot);
    for (int k = s.KTW(jwd); k <= s.KBW(jwd); ++k) s.QSS(k, i) -= s.QSW(k, jwd);
    return jwd;
}

void mark_gas(State& s, const Gas& gas, int jwd) {
    if (gas.kind == GAS_SPILLWAY)
        s.SPILL_GAS_WD(jwd, gas.j) = true;
    else
        s.GATE_GAS_WD(jwd, gas.j) = true;
}

void forward(State& s, const Link& l) {
    const int ktu = s.KTWB(l.jwu);
    const bool in_line = !l.lateral && !s.DN_HEAD(l.jbu) && l.iu == s.DS(l.jbu);
    const bool gas = l.gas.on() && l.q > 0.0f && s.NDO > 0 && active(s, s.NDO);
    const Gas g = gas ? l.gas : Gas{};
    int jwd = 0;
    if (in_line) {
        int js = ++s.NSTR_W(l.jbu);
        s.QSTR(js, l.jbu) = l.q;
        s.ESTR_W(js, l.jbu) = l.e;
        s.KTSTR_W(js, l.jbu) = l.ktw;
        s.KBSTR_W(js, l.jbu) = l.kbw;
        s.POINT_SINK(js, l.jbu) = true;
        s.JB = l.jbu;
        s.ID = l.iu;
        s.JW = l.jwu;
        s.KT = ktu;
        DOWNSTREAM_WITHDRAWAL(s, js);
        if (gas) set_altitude_factor(s, ktu, l.iu, l.jbu);
    } else {
        jwd = side_withdrawal(s, l.iu, l.jbu, l.jwu, l.q, l.e, l.ktw, l.kbw);
        if (gas) set_altitude_factor(s, ktu, s.IWD(jwd), l.jbu);
    }

    const bool to_inflow =
        l.ids != 0 && !s.UP_HEAD(l.jbd) && !s.UP_BRANCH_FLOW(l.jbd) && s.US(l.jbd) == l.ids;
    if (in_line) {
        // What this structure delivers is the water of its own layers (QSTRK), whatever else the
        // branch releases beside it; its gas relation acts on that water only.
        const Sums own = layer_sums(s, [&](int k) { return s.QSTRK(k); }, ktu, s.KB(l.iu), l.iu, g);
        if (gas) {
            float before = 0.0f;
            for (int k = ktu; k <= s.KB(l.iu); ++k) before += s.QSTRK(k) * s.CONC_KIN(k, l.iu, s.NDO);
            s.STR_GAS_DO(l.jbu) += s.STR_C_SUM(s.NDO) - before;
        }
        if (to_inflow) {
            mix_into_inflow(s, l.jbd, own);
        } else if (l.ids != 0) {
            const int jt = new_tributary(s, l.ids, l.jbd, l.q, *l.place, l.et, l.eb);
            tributary_quality(s, jt, own, ktu, l.iu);
        }
        // The branch's release now includes this structure, whether or not the water stays in
        // the grid.
        branch_release(s, l.jbu, ktu, l.iu);
        return;
    }

    const int iw = s.IWD(jwd);
    if (l.ids == 0) {
        if (gas) mark_gas(s, g, jwd);
        return;
    }
    auto side = [&](int k) { return s.QSW(k, jwd); };
    if (to_inflow) {
        // Water over a spillway or through a gate carries its gas into the inflow as it does in
        // line; the withdrawal outputs leave such a slot out, so it gets no mark.
        s.WD_INSTR(jwd) = 1;
        mix_into_inflow(s, l.jbd, layer_sums(s, side, s.KTW(jwd), s.KBW(jwd), iw, g));
        return;
    }
    const Sums r = layer_sums(s, side, s.KTW(jwd), s.KBW(jwd), iw);
    const int jt = new_tributary(s, l.ids, l.jbd, l.q, *l.place, l.et, l.eb);
    tributary_quality(s, jt, r, s.KTW(jwd), iw);
    if (gas) {
        TOTAL_DISSOLVED_GAS(s, g.kind, g.j, s.TTR(jt), s.CTR(s.NDO, jt));
        mark_gas(s, g, jwd);
    }
}

// Reverse flow: taken from the side of the downstream segment, delivered as a tributary at the
// upstream segment. A structure without a downstream segment releases into a free outfall, from
// which nothing flows back.
void reverse(State& s, const Link& l) {
    if (l.ids == 0) return;
    const float q = -l.q;
    const int jwd = side_withdrawal(s, l.ids, l.jbd, l.jwd, q, l.e_rev, l.ktw_rev, l.kbw_rev);
    const int jt = new_tributary(s, l.iu, l.jbu, q, *l.place_rev, l.et_rev, l.eb_rev);
    const int iw = s.IWD(jwd);
    const Sums r = layer_sums(s, [&](int k) { return s.QSW(k, jwd); }, s.KTW(jwd), s.KBW(jwd), iw);
    tributary_quality(s, jt, r, s.KTW(jwd), iw);
}

void transfer(State& s, const Link& l) {
    if (l.q < 0.0f)
        reverse(s, l);
    else
        forward(s, l);
}

// The pump runs only inside its dates, with a positive flow, with its intake level above the
// switch-off level and at or above the switch-on level.
bool pump_runs(const State& s, int jp) {
    const int jbu = s.JBUPU(jp), iu = s.IUPU(jp);
    const int ktu = s.KTWB(s.JWUPU(jp));
    float elw = static_cast<float>(s.EL(ktu, iu) - s.Z(iu) * s.COSA(jbu));
    if (!s.LATPUC_ON(jp)) elw -= 0.5f * s.SINA(jbu) * s.DLX(iu);
    return s.STRTPU(jp) <= s.JDAY && s.JDAY < s.ENDPU(jp) && s.QPU(jp) > 0.0f && elw > s.EOFFPU(jp) &&
           elw >= s.EONPU(jp);
}

void pumps(State& s) {
    for (int jp = 1; jp <= s.NPU; ++jp) {
        if (!pump_runs(s, jp)) continue;
        forward(s, Link{s.QPU(jp), s.LATPUC_ON(jp), s.IUPU(jp), s.IDPU(jp), s.JBUPU(jp), s.JWUPU(jp), s.JBDPU(jp),
                        s.JWDPU(jp), s.EPU(jp), s.KTPU(jp), s.KBPU(jp), &s.PPUC(jp), s.ETPU(jp), s.EBPU(jp), 0.0f, 0, 0,
                        &s.PPUC(jp), 0.0f, 0.0f, Gas{}});
    }
}

void pipes(State& s) {
    save_pipe_state(s);
    PIPE_DISCHARGE(s, s.NIT, s.JDAY);
    for (int jp = 1; jp <= s.NPI; ++jp) {
        // A pipe without flow moves nothing: no slot, no withdrawal, no tributary.
        if (s.QPI(jp) == 0.0f) continue;
        transfer(s, Link{s.QPI(jp), s.LATPIC_ON(jp), s.IUPI(jp), s.IDPI(jp), s.JBUPI(jp), s.JWUPI(jp), s.JBDPI(jp),
                         s.JWDPI(jp), s.EUPI(jp), s.KTUPI(jp), s.KBUPI(jp), &s.PDPIC(jp), s.ETDPI(jp), s.EBDPI(jp),
                         s.EDPI(jp), s.KTDPI(jp), s.KBDPI(jp), &s.PUPIC(jp), s.ETUPI(jp), s.EBUPI(jp), Gas{}});
    }
}

void spillways(State& s) {
    SPILLWAY_FLOW(s);
    for (int js = 1; js <= s.NSP; ++js) {
        if (s.SPILL_FLOW_Q(js) == 0.0f) continue;
        const Gas gas = s.GASSPC(js) == KW_ON ? Gas{GAS_SPILLWAY, js} : Gas{};
        transfer(s, Link{s.SPILL_FLOW_Q(js), s.LATSPC_ON(js), s.IUSP(js), s.IDSP(js), s.JBUSP(js), s.JWUSP(js),
                         s.JBDSP(js), s.JWDSP(js), s.ESP(js), s.KTUSP(js), s.KBUSP(js), &s.PDSPC(js), s.ETDSP(js),
                         s.EBDSP(js), s.ESP(js), s.KTDSP(js), s.KBDSP(js), &s.PUSPC(js), s.ETUSP(js), s.EBUSP(js),
                         gas});
    }
}

void gates(State& s) {
    GATE_FLOW(s);
    for (int jg = 1; jg <= s.NGT; ++jg) {
        if (s.GATE_FLOW_Q(jg) == 0.0f) continue;
        const Gas gas = s.GASGTC(jg) == KW_ON ? Gas{GAS_GATE, jg} : Gas{};
        transfer(s, Link{s.GATE_FLOW_Q(jg), s.LATGTC_ON(jg), s.IUGT(jg), s.IDGT(jg), s.JBUGT(jg), s.JWUGT(jg),
                         s.JBDGT(jg), s.JWDGT(jg), s.EGT(jg), s.KTUGT(jg), s.KBUGT(jg), &s.PDGTC(jg), s.EDTGT(jg),
                         s.EDBGT(jg), s.EGT(jg), s.KTDGT(jg), s.KBDGT(jg), &s.PUGTC(jg), s.EUTGT(jg), s.EUBGT(jg),
                         gas});
    }
}

}  // namespace

void build_active_lists(State& s) {
    if (!s.CONSTITUENTS) return;
    s.NAC = 0;
    for (int jb = 1; jb <= s.NBR; ++jb) s.NACIN(jb) = s.NACDT(jb) = s.NACPR(jb) = 0;
    for (int jt = 1; jt <= s.NTR; ++jt) s.NACTR(jt) = 0;
    for (int jc = 1; jc <= s.NCT; ++jc) {
        if (s.CAC(jc) == KW_ON) s.CN(++s.NAC) = jc;
        // One list per branch: each branch's inflow, distributed-tributary and precipitation
        // files name the constituents switched on for that branch.
        for (int jb = 1; jb <= s.NBR; ++jb) {
            if (s.CINBRC(jc, jb) == KW_ON) s.INCN(++s.NACIN(jb), jb) = jc;
            if (s.CDTBRC(jc, jb) == KW_ON) s.DTCN(++s.NACDT(jb), jb) = jc;
            if (s.CPRBRC(jc, jb) == KW_ON) s.PRCN(++s.NACPR(jb), jb) = jc;
        }
        for (int jt = 1; jt <= s.NTR; ++jt)
            if (s.CINTRC(jc, jt) == KW_ON) s.TRCN(++s.NACTR(jt), jt) = jc;
    }
    for (int jw = 1; jw <= s.NWB; ++jw) {
        s.NACD(jw) = 0;
        s.NAF(jw) = 0;
        for (int jd = 1; jd <= s.NDC; ++jd)
            if (s.CDWBC(jd, jw) == KW_ON) s.CDN(++s.NACD(jw), jw) = jd;
        for (int jf = 1; jf <= s.NFL; ++jf)
            if (s.CFWBC(jf, jw) == KW_ON) s.KFCN(++s.NAF(jw), jw) = jf;
    }
}

void structure_setup(State& s) {
    structure_ends(s);
    for (int jw = 1; jw <= s.NWB && s.JWP == 0 && s.BP != 0; ++jw)
        if (s.BS(jw) <= s.BP && s.BP <= s.BE(jw)) s.JWP = jw;
    working_structure_tables(s);
    build_active_lists(s);
}

void structure_transfers(State& s) {
    rt::fill_zero(s.STR_GAS_DO);
    outlet_structures(s);

    for (int j = 1; j <= s.NWDT; ++j) s.WD_INSTR(j) = 0;
    // The structure slots are handed out afresh in every pass, so their gas marks are too.
    rt::fill_zero(s.SPILL_GAS_WD);
    rt::fill_zero(s.GATE_GAS_WD);
    s.JWD = s.NWD;
    s.JTT = s.NTR;
    for (int jb = 1; jb <= s.NBR; ++jb) s.NSTR_W(jb) = s.NSTR(jb);

    if (s.NPU > 0) pumps(s);
    if (s.NPI > 0) pipes(s);
    if (s.NSP > 0) spillways(s);
    if (s.NGT > 0) gates(s);
}

}  // namespace y4
