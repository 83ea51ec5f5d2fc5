// DERIVED_QUANTITIES and the altitude factor of a branch: see derived_quantities.hpp.
#include "model/quality/derived_quantities.hpp"

#include <algorithm>
#include <cmath>

#include "model/state/state.hpp"
#include "model/chemistry/oxygen.hpp"

namespace y4 {

namespace {

enum DerivedPlane {
    DOC = 1, POC, TOC, DON, PON, TON, TKN, TN, DOP, POP, TOP, TP, APR, CHLA, ATOT, DO_SAT, TSS, TISS_PLANE, TOD,
};

}  // namespace

// Reads the surface at layer s.KT, so KT must already be that of the branch's waterbody. Elevation
// is divided by 1000 first: a surface at 443 gives (1 - 0.443 / 44.3)^5.25 = 0.99^5.25, about
// 0.949, and one at 0 gives 1.
float altitude_factor(const State& s, int jb, int iu, int id) {
    const int im = (iu + id) / 2;
    const double elws = s.EL(s.KT, im) - s.Z(im) * s.COSA(jb);
    return static_cast<float>(std::pow(1.0 - elws / 1000.0 / 44.3, 5.25));
}

bool output_due(bool on, float JDAY, rt::View1<float> XD, int XDP, float NXTMX) {
    if (!on) return false;
    // The size test comes first, so a pointer already at the last date never reads past the end;
    // then only NXTMX can make the output due.
    const bool next_date = XDP + 1 <= XD.size() && JDAY >= XD(XDP + 1);
    return JDAY >= NXTMX || next_date;
}

bool derived_quantities_due(State& s) {
    // The day end_of_step reaches, computed as it computes it.
    const float jday = static_cast<float>((s.ELTM + s.DLT) / 86400.0);
    bool viewers = false;
    for (int jd = 1; jd <= s.NDC; ++jd) viewers = viewers || s.CDGRAPH_ON(jd);
    for (int jw = 1; jw <= s.NWB; ++jw) {
        // One due output in one waterbody is enough, because DERIVED_QUANTITIES computes all
        // waterbodies together.
        if (output_due(s.SNPON(jw), jday, s.SNPD.column(jw), s.SNPDP(jw), s.NXTMSN(jw)) ||
            output_due(s.PRFON(jw), jday, s.PRFD.column(jw), s.PRFDP(jw), s.NXTMPR(jw)) ||
            output_due(s.SPRON(jw), jday, s.SPRD.column(jw), s.SPRDP(jw), s.NXTMSP(jw)) ||
            output_due(s.VPLON(jw), jday, s.VPLD.column(jw), s.VPLDP(jw), s.NXTMVP(jw)) ||
            output_due(s.CPLON(jw), jday, s.CPLD.column(jw), s.CPLDP(jw), s.NXTMCP(jw)) ||
            (viewers && output_due(s.SCRON(jw), jday, s.SCRD.column(jw), s.SCRDP(jw), s.NXTMSC(jw))))
            return true;
    }
    return output_due(s.TSRON, jday, s.TSRD.view(), s.TSRDP, s.NXTMTS) ||
           output_due(s.WDOON, jday, s.WDOD.view(), s.WDODP, s.NXTMWD) ||
           output_due(s.RESTART_OUT, jday, s.RSOD.view(), s.RSODP, s.NXTMRS);
}

void derived_index_scalars(State& s) {
    for (int jw = 1; jw <= s.NWB; ++jw) {
        s.JW = jw;
        s.KT = s.KTWB(jw);
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb) {
            s.JB = jb;
            // The value a loop from CUS to DS ends with: 6 for 2..5, but 7 for an empty 7..5,
            // where the loop never advances.
            s.I = std::max(s.CUS(jb), s.DS(jb) + 1);
        }
    }
}

void DERIVED_QUANTITIES(State& s) {
    auto& CD = s.CDER;
    // These planes are built with += below, so without the reset they would carry over the
    // previous computation.
    for (int p : {APR, CHLA, ATOT, TSS}) rt::fill_zero(s.CDER_PLANE(p));
    for (int jw = 1; jw <= s.NWB; ++jw) {
        s.JW = jw;
        const int kt = s.KT = s.KTWB(jw);
        const float orgc = s.ORGC(jw), orgn = s.ORGN(jw), orgp = s.ORGP(jw), o2om = s.O2OM(jw);
        const bool salt = s.SALT_DENSITY(jw);
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb) {
            s.JB = jb;
            const int iu = s.CUS(jb), id = s.DS(jb);
            // Each branch's own altitude: PALT holds only the last branch's.
            const float palt = altitude_factor(s, jb, iu, id);
            for (s.I = iu; s.I <= id; ++s.I) {
                const int i = s.I;
                for (int k = kt; k <= s.KB(i); ++k) {
                    const float dom = s.LDOM(k, i) + s.RDOM(k, i);
                    const float pom = s.LPOM(k, i) + s.RPOM(k, i);
                    float bodc = 0.0f, bodn = 0.0f, bodp = 0.0f, bod = 0.0f;
                    for (int n = 1; n <= s.NBOD; ++n) {
                        const float c = s.BOD(k, i, n);
                        bodc += c * s.BODC(n);
                        bodn += c * s.BODN(n);
                        bodp += c * s.BODP(n);
                        bod += c;
                    }
                    float algc = 0.0f, algn = 0.0f, algp = 0.0f;
                    const float depth = k == kt ? s.HKTOLD(i) : s.H(k, jw);
                    for (int ja = 1; ja <= s.NAL; ++ja) {
                        const float a = s.ALG(k, i, ja);
                        algc += a * s.ALGC(ja);
                        algn += a * s.ALGN(ja);
                        algp += a * s.ALGP(ja);
                        // Net growth over the layer's depth, scaled by the seconds in a day: a net
                        // rate of 0.00001, biomass 2 and depth 1.5 add 2.592.
                        CD(k, i, APR) += (s.AGR(k, i, ja) - s.ARR(k, i, ja)) * a * depth * 86400.0f;
                        // A group without a chlorophyll ratio adds no chlorophyll.
                        if (s.ACHLA(ja) != 0.0f) CD(k, i, CHLA) += a / s.ACHLA(ja);
                        CD(k, i, ATOT) += a;
                        CD(k, i, TSS) += a;
                    }

                    // BOD's share counts as dissolved and the algae's as particulate, here and for
                    // nitrogen and phosphorus.
                    CD(k, i, DOC) = dom * orgc + bodc;
                    CD(k, i, POC) = pom * orgc + algc;
                    CD(k, i, TOC) = CD(k, i, DOC) + CD(k, i, POC);
                    CD(k, i, DON) = dom * orgn + bodn;
                    CD(k, i, PON) = pom * orgn + algn;
                    CD(k, i, TON) = CD(k, i, DON) + CD(k, i, PON);
                    CD(k, i, TKN) = CD(k, i, TON) + s.NH4(k, i);
                    CD(k, i, TN) = CD(k, i, TON) + s.NH4(k, i) + s.NO3(k, i);
                    CD(k, i, DOP) = dom * orgp + bodp;
                    CD(k, i, POP) = pom * orgp + algp;
                    CD(k, i, TOP) = CD(k, i, DOP) + CD(k, i, POP);
                    // PO4 holds all the inorganic phosphate, the part sorbed on solids and
                    // iron included (REACTION_RATES splits it).
                    CD(k, i, TP) = CD(k, i, TOP) + s.PO4(k, i);
                    CD(k, i, DO_SAT) = s.DO(k, i) / SATO(s.T2(k, i), s.TDS(k, i), palt, salt) * 100.0f;
                    // TSS already holds the algae from the group loop; the inorganic solids plane
                    // is only read here, so REACTION_RATES must have filled it.
                    CD(k, i, TSS) += CD(k, i, TISS_PLANE) + pom;
                    // BOD is added as it is, without the o2om factor: organic matter and algae of
                    // 4 in all, o2om 1.4 and BOD 3 give 8.6.
                    CD(k, i, TOD) = (dom + pom + CD(k, i, ATOT)) * o2om + bod;
                }
            }
        }
    }
}

}  // namespace y4
