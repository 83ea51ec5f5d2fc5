// Bathymetry and initial geometry. read_bathymetry and output_units run right after the control
// file; branch_slopes at the head of the time set-up; initial_geometry after the start values,
// the switches and the restart input, before the initial conditions.
//
// Every segment, branch and layer number that comes from the input and is used here as an index
// is checked first: a number outside the grid is refused with a message naming it.
#include "model/setup/geometry.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/transport/transport.hpp"
#include "model/state/allocate.hpp"
#include "model/state/branch_walk.hpp"
#include "model/setup/refuse.hpp"
#include "model/state/messages.hpp"
#include "model/state/state.hpp"
#include "runtime/errors.hpp"
#include "runtime/format/format.hpp"

namespace y4 {
namespace {

const char* const BATHYMETRY_BLOCK = "(//(10F8.0))";

// A grid built from the control file's numbers that cannot be built.
[[noreturn]] void refuse(const State& s, const std::string& what) {
    throw rt::InputError(rt::Where{10, control_file_name(s), 0, 0}, what);
}

// Lines of the rows of a per-waterbody list card (nine values a line, at least one line a row)
// that come before value j of waterbody jw's row.
int list_row_offset(const rt::Array1<int>& counts, int jw, int j) {
    int lines = 0;
    for (int w = 1; w < jw; ++w) lines += std::max(1, (counts(w) + 8) / 9);
    return lines + (j - 1) / 9;
}

// A fault of waterbody JW's bathymetry.
[[noreturn]] void refuse_bathymetry(const State& s, int jw, const std::string& what) {
    int unit = jw >= 1 && jw <= s.BTH.size() ? s.BTH(jw) : 0;
    std::string file = jw >= 1 && jw <= s.BTHFN.size() ? s.BTHFN(jw).trimmed() : std::string();
    throw rt::InputError(rt::Where{unit, file, 0, 0}, what);
}

// The branch ranges of every waterbody and the segment ranges of its branches, which every
// later step uses as indices: BS..BE within 1..NBR, and US(JB)-1..DS(JB)+1 within 1..IMX.
void check_branch_ranges(const State& s) {
    for (int jw = 1; jw <= s.NWB; ++jw) {
        int bs = s.BS(jw), be = s.BE(jw);
        if (bs < 1 || be > s.NBR || bs > be)
            refuse_at_card(s, 13, jw - 1, "waterbody " + std::to_string(jw) + ": branches BS = " + std::to_string(bs) +
                          " to BE = " + std::to_string(be) + " do not lie within branches 1 to " +
                          std::to_string(s.NBR));
        for (int jb = bs; jb <= be; ++jb) {
            int us = s.US(jb), ds = s.DS(jb);
            if (us < 2 || ds > s.IMX - 1 || us > ds)
                refuse_at_card(s, 12, jb - 1, "branch " + std::to_string(jb) + ": segments US = " + std::to_string(us) +
                              " to DS = " + std::to_string(ds) +
                              " do not fit the grid (a branch needs a boundary segment at each end, "
                              "so its segments lie within 2 to IMX-1 = " +
                              std::to_string(s.IMX - 1) + ")");
        }
    }
}

// The first branch (from 1) whose segments US..DS hold segment i, or 0.
int branch_holding(const State& s, int i) {
    for (int jb = 1; jb <= s.NBR; ++jb)
        if (s.US(jb) <= i && i <= s.DS(jb)) return jb;
    return 0;
}

// ---- layer elevations ----------------------------------------------------------------------

enum class From { Downstream, Upstream, Inner };

// The elevations of branch JB of a sloped waterbody, from the bottom elevation already set at
// the boundary (or at the inner segment IS) along the bed, then the layer tops of every segment.
void process_branch(State& s, int jw, int jb, From from, int is = 0) {
    const int kmx = s.KMX, us = s.US(jb), ds = s.DS(jb);
    const float sina = s.SINA(jb), cosa = s.COSA(jb);
    auto half = [&](int i, int j) { return 0.5f * (s.DLX(i) + s.DLX(j)); };
    switch (from) {
    case From::Downstream:
        for (int i = ds; i >= us; --i)
            s.EL(kmx, i) = i == ds ? s.EL(kmx, ds + 1) : s.EL(kmx, i + 1) + sina * half(i, i + 1);
        break;
    case From::Upstream:
        for (int i = us; i <= ds; ++i)
            s.EL(kmx, i) = i == us ? s.EL(kmx, us - 1) : s.EL(kmx, i - 1) - sina * half(i, i - 1);
        break;
    case From::Inner:
        for (int i = is + 1; i <= ds; ++i) s.EL(kmx, i) = s.EL(kmx, i - 1) - sina * half(i, i - 1);
        for (int i = is - 1; i >= us; --i) s.EL(kmx, i) = s.EL(kmx, i + 1) + sina * half(i, i + 1);
        break;
    }
    for (int i = us; i <= ds; ++i)
        for (int k = kmx - 1; k >= 1; --k) s.EL(k, i) = s.EL(k + 1, i) + cosa * s.H(k, jw);
    // The boundary columns continue the bed at a head and copy the end column at a flow
    // boundary, whichever way the branch was entered: a branch entered at an inner segment
    // would otherwise keep boundary elevations of 0 m, and with them surface cells and face
    // areas of a water column reaching down to 0 m.
    for (int k = kmx; k >= 1; --k) {
        s.EL(k, us - 1) = s.UP_HEAD(jb) ? s.EL(k, us) + sina * s.DLX(us) : s.EL(k, us);
        s.EL(k, ds + 1) = s.DN_HEAD(jb) ? s.EL(k, ds) - sina * s.DLX(ds) : s.EL(k, ds);
    }
}

// The branch walk of a sloped waterbody: from its downstream branch JBDN through the head links
// of the branches. A branch the walk cannot reach is refused.
void branch_walk(State& s, int jw) {
    const int kmx = s.KMX, bs = s.BS(jw), be = s.BE(jw), jbdn = s.JBDN(jw);
    if (jbdn < bs || jbdn > be)
        refuse_at_card(s, 13, jw - 1, "waterbody " + std::to_string(jw) + ": downstream branch JBDN = " +
                      std::to_string(jbdn) + " is not one of its branches " + std::to_string(bs) +
                      " to " + std::to_string(be));
    const int nbw = be - bs + 1;
    s.EL(kmx, s.DS(jbdn) + 1) = s.ELBOT(jw);
    s.BRANCH_VISITED(jbdn) = 1;
    int visited = 1;
    process_branch(s, jw, jbdn, From::Downstream);
    auto in = [](int lo, int v, int hi) { return lo <= v && v <= hi; };
    while (visited < nbw) {
        bool found = false;
        for (int jb = bs; jb <= be && !found; ++jb) {
            if (s.BRANCH_VISITED(jb)) continue;
            for (int jj = bs; jj <= be && !found; ++jj) {
                if (!s.BRANCH_VISITED(jj)) continue;
                const float sina = s.SINA(jb);
                if (in(s.US(jj), s.DHS(jb), s.DS(jj))) {
                    s.EL(kmx, s.DS(jb) + 1) = s.EL(kmx, s.DHS(jb)) +
                                              0.5f * sina * (s.DLX(s.DS(jb)) + s.DLX(s.DHS(jb)));
                    s.BRANCH_VISITED(jb) = 1;
                    process_branch(s, jw, jb, From::Downstream);
                    found = true;
                } else if (s.UHS(jj) == s.DS(jb)) {
                    s.EL(kmx, s.DS(jb) + 1) =
                        s.EL(kmx, s.US(jj)) + 0.5f * (sina * s.DLX(s.DS(jb)) + s.SINA(jj) * s.DLX(s.US(jj)));
                    s.BRANCH_VISITED(jb) = 1;
                    process_branch(s, jw, jb, From::Downstream);
                    found = true;
                } else if (in(s.US(jb), s.UHS(jj), s.DS(jb))) {
                    const int is = s.UHS(jj);
                    s.EL(kmx, is) = s.EL(kmx, s.US(jj)) + 0.5f * s.SINA(jj) * s.DLX(s.US(jj));
                    s.BRANCH_VISITED(jb) = 1;
                    process_branch(s, jw, jb, From::Inner, is);
                    found = true;
                } else if (in(s.US(jj), s.UHS(jb), s.DS(jj))) {
                    s.EL(kmx, s.US(jb) - 1) = s.EL(kmx, s.UHS(jb)) - 0.5f * sina * s.DLX(s.US(jb));
                    s.BRANCH_VISITED(jb) = 1;
                    process_branch(s, jw, jb, From::Upstream);
                    found = true;
                }
            }
        }
        if (!found) {
            int jb = bs;
            while (s.BRANCH_VISITED(jb)) ++jb;
            refuse_at_card(s, 12, jb - 1, "waterbody " + std::to_string(jw) + ": branch " + std::to_string(jb) +
                          " is not linked to the downstream branch " + std::to_string(jbdn) +
                          " through the head segments UHS and DHS of its branches, so its layer "
                          "elevations cannot be built");
        }
        ++visited;
    }
}

void layer_elevations(State& s) {
    for (int jb = 1; jb <= s.NBR; ++jb) s.BRANCH_VISITED(jb) = 0;
    for (int jw = 1; jw <= s.NWB; ++jw) {
        if (s.ZERO_SLOPE(jw)) {
            for (int i = s.US(s.BS(jw)) - 1; i <= s.DS(s.BE(jw)) + 1; ++i) {
                s.EL(s.KMX, i) = s.ELBOT(jw);
                for (int k = s.KMX - 1; k >= 1; --k) s.EL(k, i) = s.EL(k + 1, i) + s.H(k, jw);
            }
        } else {
            branch_walk(s, jw);
        }
    }
}

// ---- surface and bottom layers -------------------------------------------------------------

// First pass of the surface layer at segment i of branch jb: the first layer from 2 down whose
// top lies at or below the water surface. The surface must lie above the top of layer KMX-1,
// so that the surface layer has a layer below it.
void surface_first_pass(State& s, int jw, int jb, int i) {
    int k = 2;
    while (k <= s.KMX - 1 && s.EL(k, i) > s.ELWS(i)) ++k;
    if (k > s.KMX - 1)
        refuse_bathymetry(s, jw, "segment " + std::to_string(i) + ": the initial water surface " +
                                     shown(s.ELWS(i)) + " m lies below the top of layer " +
                                     std::to_string(s.KMX - 1) + " (" + shown(s.EL(std::max(s.KMX - 1, 1), i)) +
                                     " m); it must lie above it");
    s.Z(i) = (s.EL(k, i) - s.ELWS(i)) / s.COSA(jb);
    if (s.Z(i) > s.ZMIN(jw)) s.IZMIN(jw) = i;
    s.ZMIN(jw) = std::max(s.ZMIN(jw), s.Z(i));
    s.KTWB(jw) = std::max({s.KTWB(jw), k, 2});
    s.KTI(i) = std::max(k - 1, 2);
}

// Bottom layer of segment i: the last layer of the unbroken run of positive widths from layer 2.
void bottom_layer(State& s, int jw, int i) {
    if (!(s.B(2, i) > 0.0f)) return;  // keeps its value (a boundary segment takes its neighbour's)
    int k = 3;
    while (k <= s.KMX && s.B(k, i) > 0.0f) ++k;
    if (k > s.KMX)
        refuse_bathymetry(s, jw, "segment " + std::to_string(i) +
                                     ": every layer down to the bottom layer " + std::to_string(s.KMX) +
                                     " has a positive width; the width of layer " +
                                     std::to_string(s.KMX) + " must be zero");
    s.KB(i) = k - 1;
}

void surface_and_bottom_layers(State& s) {
    for (int jw = 1; jw <= s.NWB; ++jw) {
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb) {
            for (int i = s.US(jb) - 1; i <= s.DS(jb) + 1; ++i) {
                if (!s.RESTART_IN) surface_first_pass(s, jw, jb, i);
                bottom_layer(s, jw, i);
                s.KBMAX(jw) = std::max(s.KBMAX(jw), s.KB(i));
            }
            s.KB(s.US(jb) - 1) = s.KB(s.US(jb));
            s.KB(s.DS(jb) + 1) = s.KB(s.DS(jb));
            for (int i = s.US(jb); i <= s.DS(jb); ++i)
                if (s.KB(i) < 2)
                    refuse_bathymetry(s, jw, "segment " + std::to_string(i) + " of branch " +
                                                 std::to_string(jb) +
                                                 " has no positive width in layer 2, so it has no cells");
        }
        for (int i = 1; i <= s.IMX; ++i) s.KBI(i) = s.KB(i);
        int kt = s.KTWB(jw);
        if (!s.RESTART_IN) {
            // Re-reference Z to the waterbody's surface layer.
            for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
                for (int i = s.US(jb) - 1; i <= s.DS(jb) + 1; ++i)
                    for (int k = s.KTI(i) + 1; k <= kt - 1; ++k) s.Z(i) -= s.H(k, jw);
            // Move the surface layer up when even the lowest surface stands well above its top.
            if (!s.VPRON(jw) && kt > 2 && s.ZMIN(jw) < -0.8f * s.H(kt - 1, jw)) {
                kt = kt - 1;
                s.KTWB(jw) = kt;
                for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
                    for (int i = s.US(jb) - 1; i <= s.DS(jb) + 1; ++i) s.Z(i) += s.H(kt, jw);
            }
        }
        if (kt < 2 || kt > s.KMX - 1)
            refuse(s, "waterbody " + std::to_string(jw) + ": surface layer KT = " + std::to_string(kt) +
                          " lies outside layers 2 to " + std::to_string(s.KMX - 1));
        s.KT = kt;
        const int ids = s.DS(s.BE(jw));
        s.ELKT(jw) = static_cast<float>(s.EL(kt, ids) - s.COSA(s.BE(jw)) * s.Z(ids));
    }
}

// ---- branches, links and boundary segments -------------------------------------------------

void check_link_segments(const State& s) {
    for (int jb = 1; jb <= s.NBR; ++jb) {
        if ((s.UH_INTERNAL(jb) || (s.DAM_INFLOW(jb) && s.UP_BRANCH_FLOW(jb))) && branch_holding(s, s.UHS(jb)) == 0)
            refuse_at_card(s, 12, jb - 1, "branch " + std::to_string(jb) + ": upstream head segment UHS = " +
                          std::to_string(s.UHS(jb)) + " lies in no branch");
        if (s.DH_INTERNAL(jb) && branch_holding(s, s.DHS(jb)) == 0)
            refuse_at_card(s, 12, jb - 1, "branch " + std::to_string(jb) + ": downstream head segment DHS = " +
                          std::to_string(s.DHS(jb)) + " lies in no branch");
    }
    for (int jt = 1; jt <= s.NTR; ++jt)
        if (branch_holding(s, s.ITR(jt)) == 0)
            refuse_at_card(s, 54, (jt - 1) / 9, "tributary " + std::to_string(jt) + ": segment ITR = " + std::to_string(s.ITR(jt)) +
                          " lies in no branch");
    for (int j = 1; j <= s.NWD; ++j)
        if (branch_holding(s, s.IWD(j)) == 0)
            refuse_at_card(s, 48, (j - 1) / 9, "withdrawal " + std::to_string(j) + ": segment IWD = " + std::to_string(s.IWD(j)) +
                          " lies in no branch");
    if (s.BP > s.NBR)
        refuse_at_card(s, 58, 0, "pumpback branch BP = " + std::to_string(s.BP) + " lies outside branches 1 to " +
                      std::to_string(s.NBR));
    for (int jw = 1; jw <= s.NWB; ++jw) {
        if (s.NISNP(jw) > s.ISNP.extent1())
            refuse_at_card(s, 61, jw - 1, "waterbody " + std::to_string(jw) + ": " + std::to_string(s.NISNP(jw)) +
                          " snapshot segments NISNP, more than the " + std::to_string(s.IMX) +
                          " segments of the grid");
        for (int j = 1; j <= s.NISNP(jw); ++j)
            if (s.ISNP(j, jw) < 1 || s.ISNP(j, jw) > s.IMX)
                refuse_at_card(s, 64, list_row_offset(s.NISNP, jw, j), "waterbody " + std::to_string(jw) + ": snapshot segment ISNP = " +
                              std::to_string(s.ISNP(j, jw)) + " lies outside segments 1 to " +
                              std::to_string(s.IMX));
    }
}

// Bottom layer of the boundary segment `bnd` next to segment `own` at an internal head whose
// head segment `seg` lies in branch `jn`.
void head_boundary_bottom(State& s, int jw, int kt, int jn, int seg, int own, int bnd) {
    if (jn >= s.BS(jw) && jn <= s.BE(jw)) {
        s.KB(bnd) = std::min(s.KB(seg), s.KB(own));
        return;
    }
    if (s.KB(seg) < 1)
        refuse_at_card(s, 12, 0, "head segment " + std::to_string(seg) + " of the branch joined to segment " +
                      std::to_string(own) + " has no cells");
    const float e = s.EL(s.KB(seg), seg);
    if (s.EL(s.KB(own), own) >= e) {
        s.KB(bnd) = s.KB(own);
        return;
    }
    for (int k = kt; k <= s.KB(own); ++k)
        if (s.EL(k, own) <= e) {
            s.KB(bnd) = k;
            return;
        }
}

void branch_layers_and_links(State& s) {
    for (int jw = 1; jw <= s.NWB; ++jw) {
        const int kt = s.KTWB(jw);
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb) {
            const int iu = s.US(jb), id = s.DS(jb);
            s.CUS(jb) = iu;
            for (int i = iu; i <= id; ++i)
                if (s.KB(i) - kt + 1 < s.NL(jb)) s.CUS(jb) = i + 1;
            for (int i = iu; i <= id; ++i) s.ONE_LAYER(i) = s.KB(i) == kt;
            if (s.UH_EXTERNAL(jb)) s.KB(s.CUS(jb) - 1) = s.KB(s.CUS(jb));
            if (s.DH_EXTERNAL(jb)) s.KB(id + 1) = s.KB(id);
            if (s.TRIBUTARIES)
                for (int jt = 1; jt <= s.NTR; ++jt)
                    if (iu <= s.ITR(jt) && s.ITR(jt) <= id) s.JBTR(jt) = jb;
            if (s.WITHDRAWALS)
                for (int j = 1; j <= s.NWD; ++j)
                    if (iu <= s.IWD(j) && s.IWD(j) <= id) s.JBWD(j) = jb;
            if (s.UH_INTERNAL(jb) || (s.DAM_INFLOW(jb) && s.UP_BRANCH_FLOW(jb)))
                s.UH_BRANCH(jb) = branch_holding(s, s.UHS(jb));
            if (s.DH_INTERNAL(jb)) s.DH_BRANCH(jb) = branch_holding(s, s.DHS(jb));
            if (s.UH_INTERNAL(jb)) {
                const int c = s.CUS(jb);
                head_boundary_bottom(s, jw, kt, s.UH_BRANCH(jb), s.UHS(jb), c, c - 1);
            }
            if (s.DH_INTERNAL(jb)) head_boundary_bottom(s, jw, kt, s.DH_BRANCH(jb), s.DHS(jb), id, id + 1);
            s.DLX(iu - 1) = s.DLX(iu);
            s.DLX(id + 1) = s.DLX(id);
            for (int i = iu - 1; i <= id; ++i) {
                s.KBMIN(i) = std::min(s.KB(i), s.KB(i + 1));
                s.DLXR(i) = 0.5f * (s.DLX(i) + s.DLX(i + 1));
            }
            s.KBMIN(id + 1) = s.KBMIN(id);
            s.DLXR(id + 1) = s.DLX(id);
            for (int i = iu; i <= id; ++i) {
                s.DLXMIN = std::min(s.DLXMIN, s.DLX(i));
                s.DLXMAX = std::max(s.DLXMAX, s.DLX(i));
            }
        }
    }
}

// Widths below the bottom of every segment and above layer 2.
void widths_outside_bottom(State& s) {
    for (int jw = 1; jw <= s.NWB; ++jw)
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
            for (int i = s.US(jb) - 1; i <= s.DS(jb) + 1; ++i) {
                s.B(1, i) = s.B(2, i);
                if (s.KB(i) < 1) continue;  // a boundary segment without cells of its own
                for (int k = s.KB(i) + 1; k <= s.KMX; ++k)
                    s.B(k, i) = s.SLOPE(jb) == 0.0f ? s.B(s.KB(i), i) : 0.01f;
            }
}

// Width of layer K of the boundary segment at an internal head in another waterbody: the widths
// of the neighbour segment `seg` averaged over its layers that overlap the own face from S to T
// by elevation. `shift` moves the neighbour's layer tops to the common face. `up` selects the
// upstream test (top > T >= bottom) or the downstream one (top >= T > bottom). Returns false
// when no neighbour layer holds T (the width is left as it is); sets `below` when that layer
// lies below the neighbour's bottom layer.
bool overlap_width(State& s, int jw, int k, int seg, float t, float sb, float shift, bool up,
                   float& width, bool& below) {
    auto top = [&](int kk) { return s.EL(kk, seg) + shift; };
    auto bot = [&](int kk) { return s.EL(kk + 1, seg) + shift; };
    below = false;
    if (t >= top(2)) {
        width = s.B(2, seg);
        return true;
    }
    int kk = 0;
    for (int j = 2; j <= s.KMX - 1 && kk == 0; ++j)
        if (up ? (top(j) > t && t >= bot(j)) : (top(j) >= t && t > bot(j))) kk = j;
    if (kk == 0) return false;
    below = kk > s.KB(seg);
    if (sb >= bot(kk)) {
        width = s.B(kk, seg);
        return true;
    }
    // Layer KMX has no bottom elevation: the sum runs over the neighbour layers 2..KMX-1.
    float sum = 0.0f;
    for (int j = kk; j <= s.KMX - 1 && top(j) > sb; ++j) {
        const float overlap = std::min(t, top(j)) - std::max(sb, bot(j));
        if (overlap > 0.0f) sum += overlap * s.B(j, seg);
    }
    width = sum / s.H(k, jw);
    return true;
}

void boundary_widths(State& s) {
    for (int jw = 1; jw <= s.NWB; ++jw)
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb) {
            const int iu = s.US(jb), id = s.DS(jb);
            const bool linked_up = s.UH_INTERNAL(jb) || s.UP_BRANCH_FLOW(jb);
            const int u = s.UHS(jb), jnu = s.UH_BRANCH(jb);
            for (int k = 1; k <= s.KMX - 1; ++k) {
                s.B(k, iu - 1) = s.B(k, iu);
                if (!linked_up) continue;
                bool stop = false;
                if (waterbody_of_branch(s, jnu) == jw) {
                    s.B(k, iu - 1) = s.B(k, u);
                } else {
                    const float t = s.EL(k, iu) + 0.5f * s.SINA(jb) * s.DLX(iu);
                    const float sb = s.EL(k + 1, iu) + 0.5f * s.SINA(jb) * s.DLX(iu);
                    const float w = 0.5f * s.SINA(jnu) * s.DLX(u);
                    float width = 0.0f;
                    bool below = false;
                    if (overlap_width(s, jw, k, u, t, sb, -w, true, width, below)) {
                        if (below) {
                            s.KB(iu - 1) = k - 1;
                            s.KBMIN(iu - 1) = std::min(k - 1, s.KB(iu));
                            stop = true;
                        }
                        s.B(k, iu - 1) = width;
                    }
                }
                if (k >= 2) {
                    if (s.EL(s.KMX, u) > s.EL(k, iu)) s.B(k, iu - 1) = s.B(k - 1, iu - 1);
                    if (s.B(k, iu - 1) == 0.0f) s.B(k, iu - 1) = s.B(k - 1, iu - 1);
                }
                if (stop) break;
            }
            if (!s.DH_INTERNAL(jb)) continue;
            const int d = s.DHS(jb), jnd = s.DH_BRANCH(jb);
            for (int k = 1; k <= s.KMX - 1; ++k) {
                s.B(k, id + 1) = s.B(k, id);
                bool stop = false;
                if (waterbody_of_branch(s, jnd) == jw) {
                    s.B(k, id + 1) = s.B(k, d);
                } else {
                    const float t = s.EL(k, id) - 0.5f * s.SINA(jb) * s.DLX(id);
                    const float sb = s.EL(k + 1, id) - 0.5f * s.SINA(jb) * s.DLX(id);
                    const float w = 0.5f * s.SINA(jnd) * s.DLX(d);
                    float width = 0.0f;
                    bool below = false;
                    if (overlap_width(s, jw, k, d, t, sb, w, false, width, below)) {
                        if (below) {
                            s.KB(id + 1) = k - 1;
                            s.KBMIN(id) = std::min(k - 1, s.KB(id));
                            stop = true;
                        }
                        s.B(k, id + 1) = width;
                    }
                }
                if (k >= 2) {
                    if (s.EL(s.KMX, d) > s.EL(k, id)) s.B(k, id + 1) = s.B(k - 1, id + 1);
                    if (s.B(k, id + 1) == 0.0f) s.B(k, id + 1) = s.B(k - 1, id + 1);
                }
                if (stop) break;
            }
        }
}

// A head that joins a branch to a segment of another waterbody takes its profiles from that
// segment's active cells, and its boundary segment's cells from where the two grids meet: a head
// segment dry at the start (its bottom layer above its waterbody's surface layer), or one whose
// cells lie wholly above the branch's own surface layer, leaves the link without a cell to give
// or take, and the computation would index layer 0.
void check_waterbody_head_links(const State& s) {
    for (int jw = 1; jw <= s.NWB; ++jw)
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
            for (const bool up : {true, false}) {
                if (!(up ? s.UH_INTERNAL(jb) : s.DH_INTERNAL(jb))) continue;
                const int seg = up ? s.UHS(jb) : s.DHS(jb), jn = up ? s.UH_BRANCH(jb) : s.DH_BRANCH(jb);
                const int jwn = waterbody_of_branch(s, jn);
                if (jwn == jw) continue;
                const std::string branch = "branch " + std::to_string(jb) + ": ";
                const std::string head =
                    (up ? "upstream head segment UHS = " : "downstream head segment DHS = ") + std::to_string(seg);
                auto layer_kt = [&](int w) {
                    return "the surface layer KT = " + std::to_string(s.KTWB(w)) + " of waterbody " + std::to_string(w);
                };
                if (s.KB(seg) < s.KTWB(jwn))
                    refuse_at_card(s, 12, jb - 1, branch + head + " has no active cell: its bottom layer KB = " +
                                                      std::to_string(s.KB(seg)) + " lies above " + layer_kt(jwn));
                const int bnd = up ? s.CUS(jb) - 1 : s.DS(jb) + 1, own = up ? bnd + 1 : bnd - 1;
                if (own > s.DS(jb) || s.KB(own) < s.KTWB(jw))
                    refuse_at_card(s, 12, jb - 1, branch + "its segment " + std::to_string(std::min(own, s.DS(jb))) +
                                                      " joined to " + head + " has no active cell at " + layer_kt(jw));
                if (s.KB(bnd) < s.KTWB(jw))
                    refuse_at_card(s, 12, jb - 1, branch + "the cells of " + head + " lie wholly above " +
                                                      layer_kt(jw) + " at its boundary segment " + std::to_string(bnd));
            }
}

// ---- areas, volumes, depths ----------------------------------------------------------------

void areas_and_volumes(State& s) {
    const int kmx = s.KMX;
    for (int jw = 1; jw <= s.NWB; ++jw) {
        const int kt = s.KTWB(jw);
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb) {
            const int iu = s.US(jb), id = s.DS(jb);
            const float cosa = s.COSA(jb);
            for (int i = iu - 1; i <= id + 1; ++i) {
                for (int k = 1; k <= kmx - 1; ++k) {
                    s.BH(k, i) = s.B(k, i) * s.H(k, jw);
                    s.BB(k, i) = 0.5f * (s.B(k, i) + s.B(k + 1, i));
                }
                s.BH(kmx, i) = s.BH(kmx - 1, i);
            }
            for (int i = iu - 1; i <= id + 1; ++i) {
                const int kti = s.KTI(i);
                if (kti < 1 || kti > kt)
                    refuse(s, "segment " + std::to_string(i) + ": surface layer KTI = " + std::to_string(kti) +
                                  " lies outside layers 1 to " + std::to_string(kt));
                s.HKTOLD(i) = static_cast<float>(s.H(kt, jw) - s.Z(i));
                s.AVHKT(i) = 0.5f * (s.HKTOLD(i) + s.H(kt + 1, jw));
                if (kti == kt) {
                    s.BHKTOLD(i) = s.HKTOLD(i) * s.B(kt, i);
                } else {
                    // The arithmetic of the water surface's surface cell: a restart forms this
                    // again from the restored Z and must continue the run to the bit.
                    double bhkt = (s.EL(kt, i) - cosa * s.Z(i) - s.EL(kti + 1, i)) * s.B(kti, i) / cosa;
                    for (int k = kti + 1; k <= kt; ++k) bhkt += s.BH(k, i);
                    s.BHKTOLD(i) = static_cast<float>(bhkt);
                }
                s.BHKT(i) = s.BHKTOLD(i);
                s.BKT(i) = s.BHKTOLD(i) / s.HKTOLD(i);
            }
            for (int i = iu - 1; i <= id; ++i) {
                s.HRKT1(i) = 0.5f * (s.HKTOLD(i) + s.HKTOLD(i + 1));
                s.BHRKTOLD(i) = 0.5f * (s.BHKTOLD(i) + s.BHKTOLD(i + 1));
                for (int k = 1; k <= kmx; ++k) {
                    s.BR(k, i) = 0.5f * (s.B(k, i) + s.B(k, i + 1));
                    s.BHR(k, i) = 0.5f * (s.BH(k, i) + s.BH(k, i + 1));
                }
            }
            s.HRKT1(id + 1) = s.HKTOLD(id + 1);
            s.BHRKTOLD(id + 1) = s.BHKTOLD(id + 1);
            for (int k = 1; k <= kmx - 1; ++k) {
                s.BR(k, id + 1) = s.B(k, id + 1);
                s.BHR(k, id + 1) = s.BH(k, id + 1);
                s.AVH(k, jw) = 0.5f * (s.H(k, jw) + s.H(k + 1, jw));
            }
            for (int i = s.UP_HEAD(jb) ? iu - 1 : iu; i <= id; ++i) {
                s.VOLKT(i) = s.DLX(i) * s.BHKTOLD(i);
                for (int k = 1; k <= kmx - 1; ++k) s.VOL(k, i) = s.DLX(i) * s.BH(k, i);
                s.DEPTHB(kt, i) = s.HKTOLD(i);
                s.DEPTHM(kt, i) = 0.5f * s.HKTOLD(i);
                s.DEPTHB(kt + 1, i) = s.HKTOLD(i) + s.H(kt + 1, jw);
                s.DEPTHM(kt + 1, i) = s.HKTOLD(i) + 0.5f * s.H(kt + 1, jw);
                for (int k = kt + 2; k <= kmx; ++k) {
                    s.DEPTHB(k, i) = s.DEPTHB(k - 1, i) + s.H(k, jw);
                    s.DEPTHM(k, i) = s.DEPTHM(k - 1, i) + 0.5f * (s.H(k - 1, jw) + s.H(k, jw));
                }
            }
        }
    }
    for (int i = 1; i <= s.IMX; ++i) {
        s.HKT(i) = s.HKTOLD(i);
        s.BHKT(i) = s.BHKTOLD(i);
        s.BHRKT1(i) = s.BHRKTOLD(i);
    }
}

}  // namespace

// ---- entries -------------------------------------------------------------------------------

namespace {

// Layer heights no water body has, and widths so thin that the step the stability limit allows
// falls to nothing (a run of millions of steps at DLTMIN) are refused where they stand.
constexpr float kLargestLayerHeight = 10000.0f;  // m
constexpr float kLeastWidth = 1.0e-3f;           // m

// Where value n (1-based) of a block of `count` values, ten to a line, ending at the unit's last
// line, stands.
rt::Where block_value_at(const State& s, int unit, const std::string& name, int count, int n) {
    const int first = s.units.line(unit) - (count + 9) / 10 + 1;
    return rt::Where{unit, name, first + (n - 1) / 10, 8 * ((n - 1) % 10) + 1};
}

void check_layer_heights(const State& s, int unit, const std::string& name, int jw) {
    for (int k = 1; k <= s.KMX; ++k) {
        const float h = s.H(k, jw);
        if (!(h > 0.0f) || h > kLargestLayerHeight)
            throw rt::InputError(block_value_at(s, unit, name, s.KMX, k),
                                 "layer height H(" + std::to_string(k) + ") = " + shown(h) +
                                     " m of waterbody " + std::to_string(jw) +
                                     " is no layer of a water body: a layer height lies above 0 and at most " +
                                     shown(kLargestLayerHeight) + " m");
    }
}

// An orientation beyond a full turn either way is no direction of a segment (a warning).
void check_orientations(State& s, int unit, const std::string& name, int i0, int i1) {
    constexpr float TWO_PI = 6.2831853f;
    for (int i = i0; i <= i1; ++i)
        if (std::fabs(s.PHI0(i)) > TWO_PI) {
            warn_input_value(s, name, block_value_at(s, unit, name, i1 - i0 + 1, i - i0 + 1).line,
                             "orientation PHI0(" + std::to_string(i) + ") = " + shown(s.PHI0(i)) +
                                 " rad lies outside -2 pi to 2 pi");
            return;
        }
}

void check_widths(const State& s, int unit, const std::string& name, int i) {
    for (int k = 1; k <= s.KMX; ++k) {
        const float b = s.B(k, i);
        if (b > 0.0f && b < kLeastWidth)
            throw rt::InputError(block_value_at(s, unit, name, s.KMX, k),
                                 "width B(" + std::to_string(k) + "," + std::to_string(i) + ") = " + shown(b) +
                                     " m is positive but below " + shown(kLeastWidth) +
                                     " m: a cell this narrow has no stable time step (give 0 for no cell)");
    }
}

}  // namespace

void read_bathymetry(State& s) {
    check_branch_ranges(s);
    set_branch_waterbodies(s);
    static const rt::Format block(BATHYMETRY_BLOCK);
    std::vector<rt::InItem> items;
    auto read_block = [&](int unit) {
        s.units.read(unit, block, std::span<const rt::InItem>(items.data(), items.size()));
        items.clear();
    };
    for (int jw = 1; jw <= s.NWB; ++jw) {
        const int unit = s.BTH(jw);
        const std::string name = s.BTHFN(jw).trimmed();
        open_named_input(s, unit, name);
        std::string title;
        if (!s.units.read_line(unit, title))
            throw rt::InputError(rt::Where{unit, name, 1, 0}, "missing record: the title line of the bathymetry file");
        const int i0 = s.US(s.BS(jw)) - 1, i1 = s.DS(s.BE(jw)) + 1;
        for (rt::Array1<float>* a : {&s.DLX, &s.ELWS, &s.PHI0, &s.FRIC}) {
            for (int i = i0; i <= i1; ++i) items.emplace_back(&(*a)(i));
            read_block(unit);
            if (a == &s.PHI0) check_orientations(s, unit, name, i0, i1);
        }
        for (int k = 1; k <= s.KMX; ++k) items.emplace_back(&s.H(k, jw));
        read_block(unit);
        check_layer_heights(s, unit, name, jw);
        for (int i = i0; i <= i1; ++i) {
            for (int k = 1; k <= s.KMX; ++k) items.emplace_back(&s.B(k, i));
            read_block(unit);
            check_widths(s, unit, name, i);
        }
        s.units.close(unit);
    }
}

void output_units(State& s) {
    if (s.TSRUNIT.size() != std::max(s.NITSR, 0) || s.WDOUNIT.extent1() != std::max(s.NIWDO, 0) ||
        s.WDOUNIT.extent2() != 4)
        allocate_output_units(s);
    for (int j = 1; j <= 7; ++j)
        for (int jw = 1; jw <= s.NWB; ++jw) s.OUTUNIT(jw, j) = s.NUNIT++;
    for (int j = 1; j <= s.NITSR; ++j) s.TSRUNIT(j) = s.NUNIT++;
    for (int j = 1; j <= s.NIWDO; ++j)
        for (int n = 1; n <= 4; ++n) s.WDOUNIT(j, n) = s.NUNIT++;
}

void branch_slopes(State& s) {
    for (int jb = 1; jb <= s.NBR; ++jb) {
        s.SLOPEANG(jb) = std::atan(s.SLOPE(jb));
        s.SINA(jb) = std::sin(s.SLOPEANG(jb));
        s.COSA(jb) = std::cos(s.SLOPEANG(jb));
    }
}

void initial_geometry(State& s) {
    check_branch_ranges(s);
    set_branch_waterbodies(s);
    check_link_segments(s);

    layer_elevations(s);

    for (int jw = 1; jw <= s.NWB; ++jw)
        for (int k = 1; k <= s.KMX - 1; ++k) {
            s.HMIN = std::min(s.HMIN, s.H(k, jw));
            s.HMAX = std::max(s.HMAX, s.H(k, jw));
        }
    s.HMAX2 = s.HMAX * s.HMAX;

    surface_and_bottom_layers(s);

    if (s.BP > 0) s.KBP = std::min(s.KBP, s.KB(s.US(s.BP)));

    branch_layers_and_links(s);
    widths_outside_bottom(s);
    boundary_widths(s);
    check_waterbody_head_links(s);
    areas_and_volumes(s);

    // Downstream junctions that join a branch upstream of its current upstream segment.
    for (int jb = 1; jb <= s.NBR; ++jb) {
        if (s.DHS(jb) < 1) continue;
        const int jj = branch_holding(s, s.DHS(jb));
        if (jj != 0 && s.DHS(jb) < s.CUS(jj)) s.DHSI(jb) = s.CUS(jj);
    }

    // Active cells and fetch lengths.
    s.NTAC = 0;
    for (int jw = 1; jw <= s.NWB; ++jw) {
        const int kt = s.KTWB(jw);
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb) {
            const int iu = s.US(jb), id = s.DS(jb);
            for (int i = s.CUS(jb); i <= id; ++i)
                if (s.KB(i) >= kt) s.NTAC += s.KB(i) - kt + 1;
            for (int i = iu; i <= id; ++i) s.FETCHU(i, jb) = s.FETCHU(i - 1, jb) + s.DLX(i);
            for (int i = id; i >= iu; --i) s.FETCHD(i, jb) = s.FETCHD(i + 1, jb) + s.DLX(i);
        }
    }
    s.NTACMX = s.NTAC;
    s.NTACMN = s.NTAC;

    for (int jw = 1; jw <= s.NWB; ++jw)
        for (int j = 1; j <= s.NISNP(jw); ++j) s.KBMAXSNP(jw) = std::max(s.KBMAXSNP(jw), s.KB(s.ISNP(j, jw)));

    s.RHOWCP = 4186000.0f;

    for (int jw = 1; jw <= s.NWB; ++jw)
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
            for (int i = s.UP_HEAD(jb) ? s.US(jb) - 1 : s.US(jb); i <= s.DS(jb); ++i)
                s.PGFAC(i) = 0.5f / (s.DLXR(i) * 1000.0f);

    // The indices are left at the last pass, as the loops of the grid leave them.
    if (s.NWB >= 1) {
        s.JW = s.NWB;
        s.JB = s.BE(s.NWB);
        s.KT = s.KTWB(s.NWB);
        s.IU = s.US(s.JB);
        s.ID = s.DS(s.JB);
    }

    INTERPOLATION_MULTIPLIERS(s);
}

}  // namespace y4
