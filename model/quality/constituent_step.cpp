// The constituent step: constituent_step with constituent_sources (kinetics and the sources
// carried by water, per branch), the flux sums, constituent_transport and the derived quantities.
#include "model/quality/constituent_step.hpp"

#include <algorithm>

#include "model/state/branch_walk.hpp"
#include "model/state/state.hpp"
#include "model/structures/waterbody.hpp"
#include "model/quality/derived_quantities.hpp"
#include "model/quality/flux_accumulation.hpp"
#include "model/quality/group_sources.hpp"
#include "model/quality/kinetic_sources.hpp"
#include "model/quality/kinetics.hpp"
#include "model/transport/transport.hpp"

namespace y4 {

namespace {

constexpr int FIRST_CARBONATE_PLANE = 20, LAST_CARBONATE_PLANE = 23;  // pH, CO2, HCO3, CO3

// Derived plane jd of waterbody jw is read by an output of the run: a record of the waterbody
// that prints it, the time series, the withdrawal output, or its array viewer.
bool derived_plane_read(const State& s, int jw, int jd, bool screen) {
    if (s.CDGRAPH_ON(jd) && screen) return true;
    return s.CDWBC_ON(jd, jw) && (s.SNPON(jw) || s.PRFON(jw) || s.SPRON(jw) || s.VPLON(jw) || s.CPLON(jw) ||
                                  s.TSRON || s.WDOON);
}

// An active constituent whose kinetic source reads the rates of the whole kinetic web (the
// decay, SOD, sorption, algal and epiphyton rates of every group), not those of its own group.
bool web_consumer_active(const State& s) {
    for (int jc : {s.NPO4, s.NNH4, s.NNO3, s.NDSI, s.NPSI, s.NFE, s.NLDOM, s.NRDOM, s.NLPOM, s.NRPOM, s.NDO,
                   s.NTIC, s.NALK})
        if (constituent_active(s, jc)) return true;
    return false;
}

}  // namespace

// What the step's readers need of the kinetics of every waterbody. The restart file and the
// kinetic fluxes read every rate and state; the sediment and the epiphyton are states whose
// every step counts once they are read at all, the carbonate equilibrium too (its pH search
// starts from the last pH), so theirs follow from switches that hold for the whole run. Only the
// derived quantities go by the outputs due at the end of each step (constituent_sources).
void set_kinetic_needs(State& s) {
    Kinetics& kn = *s.kinetics;
    bool screen = false;
    for (int jw = 1; jw <= s.NWB; ++jw) screen = screen || s.SCRON(jw);
    const bool consumer = web_consumer_active(s);
    const bool carbon = constituent_active(s, s.NTIC) || constituent_active(s, s.NALK);
    bool algae = false;
    for (int ja = 1; ja <= s.NAL; ++ja) algae = algae || constituent_active(s, s.NAS + ja - 1);
    for (int jw = 1; jw <= s.NWB && static_cast<std::size_t>(jw) <= kn.needs.size(); ++jw) {
        Kinetics::Needs& n = kn.needs[static_cast<std::size_t>(jw - 1)];
        const bool full = s.RESTART_OUT || s.FLUX_CALC(jw);
        n.sediment = s.SEDIMENT_CALC(jw) && (full || consumer || (s.PRNSC_ON(jw) && s.SNPON(jw)));
        bool ph_read = false;
        for (int jd = FIRST_CARBONATE_PLANE; jd <= std::min(LAST_CARBONATE_PLANE, s.NDC); ++jd)
            ph_read = ph_read || derived_plane_read(s, jw, jd, screen);
        n.carbonate = s.CARBONATE_CALC(jw) && (full || carbon || ph_read);
        n.all_rates = full || consumer || n.sediment || n.carbonate;
        bool epiphyton_read = s.TSRON;
        for (int je = 1; je <= s.NEP; ++je)
            epiphyton_read = epiphyton_read || (s.EPIPRC_ON(jw, je) && (s.SNPON(jw) || s.CPLON(jw)));
        n.epiphyton = n.all_rates || epiphyton_read;
        n.sorption = n.epiphyton || algae;
    }
}

namespace {

// Where a loop over the segments IU..ID that was not needed would have left the shared I.
void past_segments(State& s) { s.I = std::max(s.IU, s.ID + 1); }

}  // namespace

void kinetic_dispatch(State& s) {
    for (int jac = 1; jac <= s.NAC; ++jac) {
        const int jc = s.CN(jac);
        if (jc == s.NPO4) PO4_SOURCES(s);
        if (jc == s.NNH4) NH4_SOURCES(s);
        if (jc == s.NNO3) NO3_SOURCES(s);
        if (jc == s.NDSI) DSI_SOURCES(s);
        if (jc == s.NPSI) PSI_SOURCES(s);
        if (jc == s.NFE) FE_SOURCES(s);
        if (jc == s.NLDOM) LDOM_SOURCES(s);
        if (jc == s.NRDOM) RDOM_SOURCES(s);
        if (jc == s.NLPOM) LPOM_SOURCES(s);
        if (jc == s.NRPOM) RPOM_SOURCES(s);
        if (jc == s.NDO) DO_SOURCES(s);
        if (jc >= 2 && jc <= s.NGCE) GENERIC_SOURCES(s, jc - 1);
        if (jc >= s.NSSS && jc <= s.NSSE) SOLIDS_SETTLING(s, jc - s.NSSS + 1);
        if (jc >= s.NAS && jc <= s.NAE) ALGAE_SOURCES(s, jc - s.NAS + 1);
        if (jc >= s.NBODS && jc <= s.NBODE) CBOD_SOURCES(s, jc - s.NBODS + 1);
    }
    if (s.CARBONATE_CALC(s.JW)) {
        if (s.kinetics->needs_of(s.JW).carbonate) {
            TIC_SOURCES(s);
            CARBONATE_EQUILIBRIUM(s);
        } else {
            past_segments(s);
        }
    }
}

void external_sources(State& s, int jc) {
    const int jw = s.JW, jb = s.JB, kt = s.KT, iu = s.IU, id = s.ID;
    const rt::View2<float> src = s.CSRCE.plane(jc);
    const rt::View2<float> c1 = s.C1.plane(jc);
    const rt::View2<float> c2 = s.C2.plane(jc);

    if (s.TRIBUTARIES)
        for (int jt = 1; jt <= s.JTT; ++jt) {
            if (s.JBTR(jt) != jb) continue;
            const int i = std::max(s.ITR(jt), iu);
            const float q = s.QTR(jt);
            for (int k = s.KTTR(jt); k <= s.KBTR(jt); ++k)
                src(k, i) += q * s.QTRFR(k, jt) * (q < 0.0f ? c2(k, i) : s.CTR(jc, jt));
        }

    if (s.DIST_TRIB(jb))
        for (int i = iu; i <= id; ++i) {
            const float q = s.QDT(i);
            src(kt, i) += q * (q < 0.0f ? c2(kt, i) : s.CDTR(jc, jb));
        }

    if (s.WITHDRAWALS)
        for (int j = 1; j <= s.JWD; ++j) {
            if (s.QWD(j) == 0.0f || s.JBWD(j) != jb) continue;
            const int i = std::max(iu, s.IWD(j));
            for (int k = s.KTW(j); k <= s.KBW(j); ++k) src(k, i) -= s.QSW(k, j) * c1(k, i);
        }

    if (s.PRECIPITATION(jw))
        for (int i = iu; i <= id; ++i) src(kt, i) += s.CPR(jc, jb) * s.PRSNP(i);

    // The branch inflow enters with CIN also while pump-back runs.
    if (s.UP_FLOW(jb))
        for (int k = kt; k <= s.KB(iu); ++k) {
            if (s.UP_BRANCH_FLOW(jb)) {
                const float u = s.U(k, iu - 1);
                const float a = k == kt ? s.BHRKT1(iu - 1) : s.BHR(k, iu - 1);
                src(k, iu) += u * a * (u >= 0.0f ? c1(k, iu - 1) : c1(k, iu));
            } else {
                src(k, iu) += s.QINFR(k, jb) * s.QIN(jb) * s.CIN(jc, jb);
            }
        }

    if (s.DN_FLOW(jb))
        for (int k = kt; k <= s.KB(id); ++k) src(k, id) -= s.QOUT(k, jb) * c1(k, id);

    if (s.UP_HEAD(jb))
        for (int k = kt; k <= s.KB(iu); ++k) {
            const float quh = s.QUH(k, jb);
            const float q = quh * c1(k, quh >= 0.0f ? iu - 1 : iu);
            src(k, iu) += q;
            s.CQUH(k, jc, jb) = q;
        }

    // What crossed an internal head boundary in the finished step leaves (upstream) or enters
    // (downstream) the linked segment, over the layers of the boundary column as the water and
    // heat do; a link to another waterbody is the link's, with the non-negative concentrations.
    if (s.UH_INTERNAL(jb)) {
        const int jj = s.UH_BRANCH(jb);
        if (!(s.UHS(jb) == s.DS(jj) && s.DHS(jj) == s.US(jb))) {
            if (jj >= s.BS(jw) && jj <= s.BE(jw)) {
                for (int k = kt; k <= s.KB(iu - 1); ++k) s.CSRCE(k, s.UHS(jb), jc) -= s.CVOLUH(k, jc, jb) / s.DLT;
            } else {
                UPSTREAM_CONC_LINK(s, s.CONC_KIN.plane(jc), src);
            }
        }
    }

    if (s.DN_HEAD(jb))
        for (int k = kt; k <= s.KB(id + 1); ++k) {
            const float qdh = s.QDH(k, jb);
            const float q = qdh * c1(k, qdh >= 0.0f ? id : id + 1);
            src(k, id) -= q;
            s.CQDH(k, jc, jb) = q;
        }

    if (s.DH_INTERNAL(jb)) {
        const int jj = s.DH_BRANCH(jb);
        if (!(s.DHS(jb) == s.US(jj) && s.UHS(jj) == s.DS(jb))) {
            if (jj >= s.BS(jw) && jj <= s.BE(jw)) {
                for (int k = kt; k <= s.KB(id + 1); ++k) s.CSRCE(k, s.DHSI(jb), jc) += s.CVOLDH(k, jc, jb) / s.DLT;
            } else {
                DOWNSTREAM_CONC_LINK(s, s.CONC_KIN.plane(jc), src);
            }
        }
    }
}

void constituent_sources(State& s) {
    s.kinetics->derived_due = s.DERIVED_CALC && derived_quantities_due(s);
    walk_branches(s, [&](int) {
        const int jw = s.JW;
        const Kinetics::Needs& need = s.kinetics->needs_of(jw);
        if (s.SEDIMENT_CALC(jw)) {
            if (need.sediment) SEDIMENT_COMPARTMENT(s);
            else past_segments(s);
        }
        for (int je = 1; je <= s.NEP; ++je) {
            if (!s.EPIPHYTON_CALC(jw, je)) continue;
            if (need.epiphyton) EPIPHYTON_GROUP(s, je);
            else past_segments(s);
        }
        s.PALT = altitude_factor(s, s.JB, s.IU, s.ID);
        if (s.UPDATE_RATES) {
            TEMPERATURE_FACTORS(s);
            REACTION_RATES(s);
        }
        if (s.UPDATE_KINETICS) kinetic_dispatch(s);
        for (int jac = 1; jac <= s.NAC; ++jac) external_sources(s, s.CN(jac));
    });
}

void constituent_transport(State& s) {
    walk_branches(s, [&](int) { transport_constituents(s); });
}

void constituent_step(State& s) {
    if (!s.CONSTITUENTS) return;
    constituent_sources(s);
    for (int jw = 1; jw <= s.NWB; ++jw) {
        s.JW = jw;
        if (s.FLUX_CALC(jw)) FLUX_ACCUMULATION(s);
    }
    constituent_transport(s);
    constituent_derived_quantities(s);
}

void constituent_derived_quantities(State& s) {
    if (!s.DERIVED_CALC) return;
    if (s.kinetics->derived_due) DERIVED_QUANTITIES(s);
    else derived_index_scalars(s);
}

}  // namespace y4
