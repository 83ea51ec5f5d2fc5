// COMPUTE_DERIVED: the derived variables of waterbody JW's initial state, cell by cell, from the
// initial concentrations and temperature and the control file's stoichiometry, into the planes of
// CD. Entered by PRINT_GRID once per waterbody, before the derived grids.
//
// Each quantity goes into the plane that graph.npt and the control file's derived switches name
// it by (the model's order of the 23 derived variables), so that a grid shows what its title
// says. Algal production and the carbonate species need the model's rates and are not formed
// here, nor is the total oxygen demand (its CBOD part is the model's): those planes stay 0.0.
#include <cmath>

#include "preprocessor/report/report.hpp"

namespace pre {

namespace {
// Planes of CD, by the derived variable they hold.
enum Plane {
    DOC = 1, POC, TOC, DON, PON, TON, TKN, TN, DOP, POP, TOP, TP, APR, CHLA, ATOT, DOSAT, TSS, TISS
};
}  // namespace

void COMPUTE_DERIVED(PreState& s) {
    const int jw = s.JW;
    const auto cd = [&](Plane p) { return s.CD.plane(p); };
    const rt::View2<float> doc = cd(DOC), poc = cd(POC), toc = cd(TOC), don = cd(DON), pon = cd(PON), ton = cd(TON),
                           tkn = cd(TKN), tn = cd(TN), dop = cd(DOP), pop = cd(POP), top = cd(TOP), tp = cd(TP),
                           chla = cd(CHLA), atot = cd(ATOT), dosat = cd(DOSAT), tss = cd(TSS), tiss = cd(TISS);
    // The accumulated planes start at zero over the whole grid.
    for (int i = 1; i <= s.IMX; ++i)
        for (int k = 1; k <= s.KMX; ++k) atot(k, i) = chla(k, i) = 0.0f;

    // The cell loop needs the waterbody's segments and its current upstream segment, which the
    // volume checks set only on a sound grid.
    if (!s.LAYERS_IN_GRID || !waterbody_in_grid(s, jw)) return;
    const int kt = s.KTWB(jw);
    const int first = s.CUS(s.BS(jw)), last = s.DS(s.BE(jw));
    if (first < 1) return;
    const int imid = (first + last) / 2;
    // The altitude pressure factor of the waterbody, from its surface at the middle segment.
    const float e = s.EL(kt, imid) - s.Z(imid) * std::cos(s.ALPHA(s.BE(jw)));
    const float palt = std::pow(1.0f - (e / 1000.0f) / 44.3f, 5.25f);
    const float orgc = s.ORGC(jw), orgn = s.ORGN(jw), orgp = s.ORGP(jw);

    for (int i = first; i <= last; ++i)
        for (int k = kt; k <= s.KB(i); ++k) {
            float solids = 0.0f;  // the listed suspended-solids groups
            for (int j = 1; j <= s.NSS_ACTIVE; ++j) solids += s.SS(k, i, s.SS_ACTIVE_LIST(j));
            for (int j = 1; j <= s.NAL_ACTIVE; ++j) atot(k, i) += s.ALG(k, i, s.ALG_ACTIVE_LIST(j));
            const float dom = s.LDOM(k, i) + s.RDOM(k, i);
            const float pom = s.LPOM(k, i) + s.RPOM(k, i);
            doc(k, i) = dom * orgc;
            poc(k, i) = pom * orgc;
            for (int j = 1; j <= s.NAL_ACTIVE; ++j) {
                const int g = s.ALG_ACTIVE_LIST(j);
                poc(k, i) += s.ALG(k, i, g) * s.ALGC(g);
            }
            toc(k, i) = doc(k, i) + poc(k, i);
            dop(k, i) = dom * orgp;
            don(k, i) = dom * orgn;
            pop(k, i) = pom * orgp;
            pon(k, i) = pom * orgn;
            top(k, i) = dop(k, i) + pop(k, i);
            ton(k, i) = don(k, i) + pon(k, i);
            // PO4 is all the inorganic phosphate, the part sorbed on solids included.
            tp(k, i) = top(k, i) + s.PO4(k, i);
            tkn(k, i) = ton(k, i) + s.NH4(k, i);
            tn(k, i) = (ton(k, i) + s.NH4(k, i)) + s.NO3(k, i);
            const float saturation = std::exp(7.7117f - 1.31403f * std::log(s.T2(k, i) + 45.93f)) * palt;
            dosat(k, i) = (s.DO(k, i) / saturation) * 100.0f;
            for (int j = 1; j <= s.NAL_ACTIVE; ++j) {
                const int g = s.ALG_ACTIVE_LIST(j);
                if (s.ACHLA(g) != 0.0f) chla(k, i) += s.ALG(k, i, g) / s.ACHLA(g);
            }
            tiss(k, i) = solids;
            tss(k, i) = atot(k, i) + solids + pom;
        }
}

}  // namespace pre
