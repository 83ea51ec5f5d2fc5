// Initial conditions of every waterbody (initial_conditions) and the first kinetic rates
// (first_inputs). Both run once, after the initial geometry and before the output files open.
//
// Profile files hold a title line and then blocks of values "(//(8X,9F8.0))": two free lines,
// then nine values to a line in columns 9-80. The vertical file holds one block per quantity
// over the layers KT..KBMAX(JW); the longitudinal file one block per segment over KT..KB(I).
#include "model/setup/initial_conditions.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/hydro/density.hpp"
#include "model/quality/kinetics.hpp"
#include "model/state/branch_walk.hpp"
#include "model/setup/refuse.hpp"
#include "model/state/messages.hpp"
#include "model/state/state.hpp"
#include "model/state/step_checkpoint.hpp"
#include "runtime/errors.hpp"
#include "runtime/format/format.hpp"

namespace y4 {
namespace {

const char* const PROFILE_BLOCK = "(//(8X,9F8.0))";

// An open profile file and the reading of its blocks.
class ProfileFile {
public:
    ProfileFile(State& s, int unit, const std::string& name) : s_(s), unit_(unit) {
        open_named_input(s_, unit, name);
        std::string title;
        if (!s_.units.read_line(unit, title))
            throw rt::InputError(rt::Where{unit, name, 1, 0}, "missing record: the title line of the profile file");
    }
    // Reads one block into a(k, j) for k = k1..k2 (no values when k2 < k1).
    template <class A, class... J>
    void block(A&& a, int k1, int k2, J... j) {
        static const rt::Format format(PROFILE_BLOCK);
        items_.clear();
        for (int k = k1; k <= k2; ++k) items_.emplace_back(&a(k, j...));
        s_.units.read(unit_, format, std::span<const rt::InItem>(items_.data(), items_.size()));
    }

private:
    State& s_;
    int unit_;
    std::vector<rt::InItem> items_;
};

// Epiphyton per cell volume of segment i from its biomass: the wetted perimeter of each cell
// (both side walls, the step of the bank down to the next layer, the bed at the bottom cell)
// over the cell's area.
void epiphyton_per_volume(State& s, int jw, int kt, int i, int je) {
    const int kb = s.KB(i);
    if (kb < kt) return;
    auto e = [&](int k) { return s.EPIBIO(k, i, je); };
    if (s.ONE_LAYER(i)) {
        s.EPC(kt, i, je) = (2.0f * s.HKTOLD(i) + s.B(s.KTI(i), i)) * e(kt) / s.BHKTOLD(i);
        return;
    }
    s.EPC(kt, i, je) = (s.B(s.KTI(i), i) - s.B(kt + 1, i) + 2.0f * s.HKTOLD(i)) * e(kt) / s.BHKTOLD(i);
    for (int k = kt + 1; k <= kb - 1; ++k)
        s.EPC(k, i, je) = (s.B(k, i) - s.B(k + 1, i) + 2.0f * s.H(k, jw)) * e(k) / s.BH(k, i);
    s.EPC(kb, i, je) = (2.0f * s.H(kb, jw) + s.B(kb, i)) * e(kb) / s.BH(kb, i);
}

// The content of segment i of quantity c (surface cell by its start-of-step area).
template <class C>
double segment_content(const State& s, int kt, int i, C&& c) {
    double sum = s.DLX(i) * s.BHKTOLD(i) * c(kt);
    for (int k = kt + 1; k <= s.KB(i); ++k) sum += s.DLX(i) * s.BH(k, i) * c(k);
    return sum;
}

void waterbody_initial_state(State& s, int jw) {
    const int kt = s.KTWB(jw);
    const int bs = s.BS(jw), be = s.BE(jw);

    // Vertical profiles, applied by layer number to every segment.
    if (s.VPRON(jw)) {
        ProfileFile vpr(s, s.VPR(jw), s.VPRFN(jw).trimmed());
        const int kbmax = s.KBMAX(jw);
        if (s.VERT_TEMP(jw)) vpr.block(s.TVP, kt, kbmax, jw);
        if (s.CONSTITUENTS) {
            for (int jc = 1; jc <= s.NCT; ++jc)
                if (s.VERT_CONC(jc, jw)) vpr.block(s.CVP, kt, kbmax, jc, jw);
            for (int je = 1; je <= s.NEP; ++je)
                if (s.VERT_EPIPHYTON(jw, je))
                    vpr.block(s.EPIVP, kt, kbmax, jw, je);
            if (s.VERT_SEDIMENT(jw)) vpr.block(s.SEDVP, kt, kbmax, jw);
        }
        s.units.close(s.VPR(jw));
    }

    // The longitudinal file is read block by block as the quantities are set.
    std::optional<ProfileFile> lpr_file;
    auto lpr = [&]() -> ProfileFile& {
        if (!lpr_file) lpr_file.emplace(s, s.LPR(jw), s.LPRFN(jw).trimmed());
        return *lpr_file;
    };
    if (s.LPRON(jw)) lpr();

    // Temperature.
    for (int jb = bs; jb <= be; ++jb)
        for (int i = s.CUS(jb); i <= s.DS(jb); ++i) {
            if (s.LONG_TEMP(jw)) lpr().block(s.T2, kt, s.KB(i), i);
            for (int k = kt; k <= s.KB(i); ++k) {
                if (s.ISO_TEMP(jw)) s.T2(k, i) = s.T2I(jw);
                if (s.VERT_TEMP(jw)) s.T2(k, i) = s.TVP(k, jw);
                s.T1(k, i) = s.T2(k, i);
            }
        }

    // Constituents.
    for (int jac = 1; jac <= s.NAC; ++jac) {
        const int jc = s.CN(jac);
        for (int jb = bs; jb <= be; ++jb)
            for (int i = s.CUS(jb); i <= s.DS(jb); ++i) {
                if (s.LONG_CONC(jc, jw)) lpr().block(s.CONC_KIN, kt, s.KB(i), i, jc);
                for (int k = kt; k <= s.KB(i); ++k) {
                    if (s.ISO_CONC(jc, jw)) s.CONC_KIN(k, i, jc) = s.C2IWB(jc, jw);
                    if (s.VERT_CONC(jc, jw)) s.CONC_KIN(k, i, jc) = s.CVP(k, jc, jw);
                    s.C1(k, i, jc) = s.CONC_KIN(k, i, jc);
                    s.C2(k, i, jc) = s.CONC_KIN(k, i, jc);
                }
            }
    }

    // Epiphyton (branch by branch over the groups).
    for (int jb = bs; jb <= be; ++jb)
        for (int je = 1; je <= s.NEP; ++je) {
            if (!s.EPIPHYTON_CALC(jw, je)) continue;
            const bool iso = s.ISO_EPIPHYTON(jw, je), vert = s.VERT_EPIPHYTON(jw, je),
                       lng = s.LONG_EPIPHYTON(jw, je);
            for (int i = s.CUS(jb); i <= s.DS(jb); ++i) {
                if (lng) {
                    lpr().block(s.EPIBIO, kt, s.KB(i), i, je);
                } else {
                    for (int k = kt; k <= s.KB(i); ++k) {
                        if (iso) s.EPIBIO(k, i, je) = s.EPICI(jw, je);
                        if (vert) s.EPIBIO(k, i, je) = s.EPIVP(k, jw, je);
                    }
                }
                // A group with none of the three kinds keeps its start values.
                if (iso || vert || lng) epiphyton_per_volume(s, jw, kt, i, je);
            }
        }

    // Sediment, given per area and kept per volume.
    for (int jb = bs; jb <= be; ++jb) {
        if (!s.SEDIMENT_CALC(jw)) continue;
        for (int i = s.CUS(jb); i <= s.DS(jb); ++i) {
            if (s.LONG_SEDIMENT(jw)) lpr().block(s.SED, kt, s.KB(i), i);
            for (int k = kt; k <= s.KB(i); ++k) {
                if (s.ISO_SEDIMENT(jw)) s.SED(k, i) = s.SEDCI(jw);
                if (s.VERT_SEDIMENT(jw)) s.SED(k, i) = s.SEDVP(k, jw);
            }
            s.SED(kt, i) = s.SED(kt, i) / s.HKTOLD(i);
            for (int k = kt + 1; k <= s.KB(i); ++k) s.SED(k, i) = s.SED(k, i) / s.H(k, jw);
        }
    }
    for (int i = s.US(bs); i <= s.DS(be); ++i)
        for (int k = 1; k <= s.KMX; ++k) s.SED(k, i) = s.FSED(jw) * s.SED(k, i);

    // The heat and mass accounts start with the contents of the branch.
    for (int jb = bs; jb <= be; ++jb)
        for (int i = s.CUS(jb); i <= s.DS(jb); ++i) {
            if (s.ENERGY_BALANCE(jw))
                s.ENLAYBR(jb) += segment_content(s, kt, i, [&](int k) { return s.T1(k, i); });
            for (int jac = 1; jac <= s.NAC; ++jac) {
                const int jc = s.CN(jac);
                s.CMBRT(jc, jb) += segment_content(s, kt, i, [&](int k) { return s.CONC_KIN(k, i, jc); });
            }
        }

    // Ice.
    if (s.ICE_CALC(jw))
        for (int jb = bs; jb <= be; ++jb)
            for (int i = s.CUS(jb); i <= s.DS(jb); ++i) {
                s.ICETH(i) = s.ICEI(jw);
                s.ICE(i) = s.ICETH(i) > 0.0f;
            }

    // Vertical eddy viscosity, at the interfaces of the faces that carry flow.
    for (int jb = bs; jb <= be; ++jb) {
        const int i1 = s.UP_HEAD(jb) ? s.CUS(jb) - 1 : s.CUS(jb);
        const int i2 = s.DN_HEAD(jb) ? s.DS(jb) : s.DS(jb) - 1;
        for (int i = i1; i <= i2; ++i)
            for (int k = kt; k <= s.KBMIN(i) - 1; ++k) s.AZ(k, i) = s.INTERNAL_WEIR(k, i) ? 0.0f : 1.4e-6f;
    }

    if (lpr_file) s.units.close(s.LPR(jw));
}

// Densities and longitudinal diffusivities of waterbody JW (both kinds of run).
void densities_and_diffusivities(State& s, int jw) {
    const int kt = s.KTWB(jw);
    s.JW = jw;
    for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb) {
        for (int i = s.CUS(jb); i <= s.DS(jb); ++i)
            for (int k = kt; k <= s.KB(i); ++k) {
                for (int js = 1; js <= s.NSS; ++js) s.TISS(k, i) += s.SS(k, i, js);
                s.RHO(k, i) = DENSITY(s, s.T1(k, i), std::max(s.TDS(k, i), 0.0f), std::max(s.TISS(k, i), 0.0f));
            }
        for (int i = s.CUS(jb); i <= s.DS(jb) - 1; ++i)
            for (int k = kt; k <= s.KBMIN(i); ++k) s.DXCELL(k, i) = s.INTERNAL_WEIR(k, i) ? 0.0f : s.DX(jw);
    }
}

// A restart file of the original layout keeps the epiphyton per area only: the epiphyton per
// volume that the group integrates is derived from it as in a new run (a file that holds it
// restores it at the end of the start-up).
void epiphyton_from_restart_biomass(State& s, int jw) {
    const int kt = s.KTWB(jw);
    for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
        for (int je = 1; je <= s.NEP; ++je) {
            if (!s.EPIPHYTON_CALC(jw, je)) continue;
            for (int i = s.CUS(jb); i <= s.DS(jb); ++i) epiphyton_per_volume(s, jw, kt, i, je);
        }
}

}  // namespace

void initial_conditions(State& s) {
    for (int jw = 1; jw <= s.NWB; ++jw) {
        s.JW = jw;
        s.KT = s.KTWB(jw);
        if (!s.RESTART_IN) waterbody_initial_state(s, jw);
        else if (!s.RESTART_CONTINUES) epiphyton_from_restart_biomass(s, jw);
        densities_and_diffusivities(s, jw);
    }

    // The saved state that a rejected step returns to.
    StepCheckpoint::save(s);
}

void first_inputs(State& s) {
    if (!s.CONSTITUENTS) return;
    walk_branches(s, BranchStart::Upstream, [](int) {}, [&](int) {
        TEMPERATURE_FACTORS(s);
        REACTION_RATES(s);
    });
}

}  // namespace y4
