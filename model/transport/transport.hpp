// The transport of temperature and constituents: explicit horizontal advection and diffusion,
// explicit and implicit vertical advection and implicit vertical diffusion of one quantity
// (behind the views TR_OLD, TR_NEW, TR_SRC, TR_KIN) over one branch and one time step.
//
// TransportScheme holds the routine's work arrays: the fixed interpolation multipliers of the
// grid, the per-step weights and terms, and the tridiagonal systems. TRANSPORT (the set-up,
// transport_setup.hpp) makes the state's object; INTERPOLATION_MULTIPLIERS (below) fills
// the fixed multipliers once after the initial geometry. Per branch and step the main program
// calls, with JW, KT, IU, ID set and the views pointed:
//   temperature pass:  HORIZONTAL_MULTIPLIERS, VERTICAL_MULTIPLIERS, HORIZONTAL_TRANSPORT,
//                      VERTICAL_TRANSPORT, TRIDIAGONAL_SOLVE
//   constituent pass:  HORIZONTAL_MULTIPLIERS, VERTICAL_MULTIPLIERS, HORIZONTAL_TRANSPORT,
//                      TRIDIAGONAL_SOLVE (reusing the temperature pass's coefficients)
// The constituent step makes the constituent passes of every active constituent of a branch at
// once with transport_constituents (the same values, segment by segment).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/array.hpp"

namespace y4 {

struct State;

// One constituent's columns of one segment for its new values (element k - 1 for layer k): the
// old values, sources, kinetic rates and new values, the fluxes of the right and the left face
// and of the interfaces.
struct NewValueColumns {
    const float *t, *src, *rate;
    float* out;
    const double *adx, *adx_m, *vflux;
};

class TransportScheme {
public:
    // Sizes every work array from IMX, KMX and NWB; the 8-byte ones start at 0.0.
    explicit TransportScheme(const State& s);

    void INTERPOLATION_MULTIPLIERS(State& s);
    void HORIZONTAL_MULTIPLIERS(State& s);
    void VERTICAL_MULTIPLIERS(State& s);
    void HORIZONTAL_TRANSPORT(State& s);
    void VERTICAL_TRANSPORT(State& s);
    void TRIDIAGONAL_SOLVE(State& s);
    // The constituent passes of the branch for every active constituent (planes CN(1..NAC) of
    // C1, C2, CSRCE and CSRC): with the temperature pass's kept terms, segment by segment, each
    // segment's faces and interfaces once for all constituents and the systems of each batch of
    // segments for SOLVE_GROUP constituents at a time; otherwise one constituent after another. Leaves
    // ADX, VFLUX, the TR_* views and I as the passes of the constituents in turn leave them.
    void transport_constituents(State& s);

    // The centre distance of each horizontal face; the face's other fixed multipliers are in
    // its sets (face_multiplier, below).
    rt::Array2<float> HDXC;
    // Limiter ratio and curvature weights of each segment (waterbodies with ULTIMATE only).
    rt::Array1<float> HRAT, HCRV1, HCRV2, HCRV3;
    rt::Array1<double> HRATINV;  // 1.0 / HRAT

    // Fixed vertical multipliers per waterbody, (KMX,2,NWB); the rows of the surface layer and
    // the layer below are rewritten per segment by VERTICAL_MULTIPLIERS.
    rt::Array2<float> VDZC;
    rt::Array3<float> VDZ2, VWD, VWU, VDEN1, VDEN2, VDEN3, VSLP1, VSLP2, VSLP3;
    rt::Array2<float> VRAT, VCRV1, VCRV2, VCRV3;

    // One row of the regular vertical interfaces for one flow direction, in 8 bytes: the fixed
    // multipliers (the linear weights as they enter the three face weights, l1..l3), the centre
    // distance and the limiter weights at the upstream point.
    struct VerticalRow {
        double dx2, l1, l2, l3, slp1, slp2, slp3, den1, den2, den3, dzc, rat, rinv, crv1, crv2, crv3;
    };

    // Per-step face weights, gradients and Courant numbers, kept by the temperature pass when
    // constituents follow it in the step; and the vertical fluxes of the current pass.
    rt::Array2<double> HDIF1, HDIF2, HDIF3, HADV1, HADV2, HADV3, HCOUR, VADV1, VADV2, VADV3, VCOUR, VFLUX;
    // The limiter weights of the two top interfaces of each segment (ratio, its inverse and the
    // three curvature weights, per interface), kept with the face weights (ULTIMATE).
    rt::Array2<double> VTOP;

    // The implicit vertical system of each segment (upper, lower, diagonal).
    rt::Array2<double> TRIUP, TRILO, TRIDG;

    // The fixed multipliers of the horizontal faces of each segment as sets of HSET_STRIDE slots
    // (below; each value stored twice, a pair for two faces): 0..2 for flow toward I+1, 3..5
    // toward I, by the far-upstream point the face's multipliers were formed with (first of each
    // three: none, zeros; then the far-upstream cell; then the upstream cell repeated), each with
    // the limiter weights of the upstream point and the flow's sign. The linear weights enter as
    // l1..l3, the weights of the stencil points in index order.
    enum HSetSlot {
        HS_DX2, HS_L1, HS_L2, HS_L3, HS_SLP1, HS_SLP2, HS_SLP3, HS_DEN1, HS_DEN2, HS_DEN3,
        HS_GRD1, HS_GRD2, HS_GRD3, HS_R, HS_RINV, HS_C1, HS_C2, HS_C3, HS_SGN, HSET_STRIDE
    };
    // Slot `slot` of the set face (K, I) takes for flow toward I+1 (positive) or toward I.
    double face_multiplier(const State& s, int k, int i, bool positive, HSetSlot slot) const;

private:
    // The pass whose face weights, gradients and elimination multipliers are kept, per branch
    // and kind (horizontal, vertical, solution): the temperature pass of the step they were
    // computed in. A constituent pass of the same step and branch reuses them.
    enum Kept { KEPT_H, KEPT_V, KEPT_SOLVE, KEPT_KINDS };
    struct PassStamp {
        int nit = -1, kt = 0, iu = 0, id = 0;
        double eltm = 0.0;
        float dlt = 0.0f;
    };
    static PassStamp stamp_of(const State& s);
    static bool same(const PassStamp& a, const PassStamp& b);
    // Whether this pass is the temperature pass that keeps its terms for the constituents.
    static bool keeps(const State& s);
    // Whether this pass is a constituent pass that may reuse the kept terms of kind k.
    bool reuses(const State& s, Kept k) const;
    std::vector<PassStamp> kept_[KEPT_KINDS];

    // Whether constituents are transported after the temperature in this run's steps.
    static bool constituents_follow(const State& s);
    // The face sets (HSetSlot, above), and per face (KMX, IMX) the set of either direction in
    // hpick_. Made with the fixed multipliers.
    std::vector<double> hset_;
    std::vector<std::uint8_t> hpick_;
    void build_face_sets(const State& s, bool stencils);
    // The face value of a column: QUICKEST, or limited (ULTIMATE), with both directions' limiter
    // ratios 1 or not.
    enum FaceLimiter { QUICKEST_FACES, ULTIMATE_FACES, ULTIMATE_UNIT_RATIOS };
    // For nq quantities at once (Many; otherwise the one at planes[0]), each face's weights
    // formed or read once: quantity q's values in the plane at planes[q] (laid out as TR_OLD),
    // its fluxes to adx[q] (the column's, element k - 1 for layer k).
    template <bool Reuse, bool Store, int Limiter, bool Weirs, bool Many>
    void horizontal_column(State& s, int i, int nq, const float* const* planes, double* const* adx);
    // The same, built for AVX: four faces of one set at a time.
    template <bool Reuse, bool Store, int Limiter, bool Weirs, bool Many>
    void horizontal_column_avx(State& s, int i, int nq, const float* const* planes, double* const* adx);
    // The column kernel with W lanes for the faces of one set (2 or 4).
    template <bool Reuse, bool Store, int Limiter, bool Weirs, bool Many, int W>
    void horizontal_column_lanes(State& s, int i, int nq, const float* const* planes, double* const* adx);
    // The kernel a column's faces take: its limiter (FaceLimiter) and whether an internal weir
    // is in or beside them; the same for every quantity of the step.
    struct FaceKind {
        int limiter;
        bool weirs;
    };
    FaceKind face_kind(const State& s, int i) const;
    // What face_kind knows of column i: whether an internal weir is in or beside its faces, for
    // the surface layer kt and the bottom layer kb it was last asked with (the weirs are fixed by
    // the input; the layers change as the surface moves and segments are added or taken away),
    // and whether both directions' limiter ratios are 1 (fixed with the sets, by build_face_sets).
    struct KnownFaces {
        int kt = -1, kb = -1;
        bool weirs = false;
        bool unit = false;
    };
    mutable std::vector<KnownFaces> known_faces_;
    template <bool Reuse, bool Store, bool Many>
    void horizontal_faces(State& s, int i, FaceKind kind, int nq, const float* const* planes, double* const* adx);
    // The interfaces of segment i for nq quantities at once (Many; planes and fluxes as for
    // horizontal_column), each interface's weights formed or read once.
    template <bool Reuse, bool Store, bool Many>
    void vertical_column(State& s, int i, bool ultimate, int nq, const float* const* planes, double* const* fluxes);
    // The rows of the regular vertical interfaces, two per layer, made afresh by every vertical pass.
    void vertical_rows(const State& s, int first, int last, bool ultimate);
    std::vector<VerticalRow> vrows_;
    // One column of the transported values for a vertical pass, its ends padded so that
    // every interface reads the regular stencil.
    std::vector<float> tpad_;
    template <bool Reuse, bool Store, int N>
    void solve_columns(State& s, const int* cols, int kb);
    // The held batch of `held` (0..8) segments with one bottom kb, solved together.
    template <bool Reuse, bool Store>
    void solve_held(State& s, const int* cols, int held, int kb);
    template <bool Reuse, bool Store>
    void solve_branch(State& s);
    // The held batch for nq constituents at once with the kept terms, x[c] constituent c's
    // column of TR_NEW at cols[0]: SOLVE_GROUP constituents' systems interleaved at a time.
    static constexpr int SOLVE_GROUP = 4;
    void solve_kept_held(State& s, const int* cols, int held, int kb, int nq, float* const* x);
    template <int N>
    void solve_kept_batch(State& s, const int* cols, int kb, int nq, float* const* x);
    template <int N, int G>
    void solve_kept_sse2(const State& s, const int* cols, int kb, const std::ptrdiff_t* off, float* const* x);
    template <int N, int G>
    void solve_kept_avx(const State& s, const int* cols, int kb, const std::ptrdiff_t* off, float* const* x);
    template <int W, int N, int G>
    void solve_kept_lanes(const State& s, const int* cols, int kb, const std::ptrdiff_t* off, float* const* x);
    // The eliminated right-hand sides (and diagonals, when not kept) of the segments solved together.
    std::vector<double> solve_scratch_;
    // The kept multipliers, eliminated diagonals and upper entries of each batch of segments solved
    // together, interleaved by segment (solve_columns), for the constituent passes of the step.
    std::vector<double> solve_kept_;
    // The face and interface fluxes of the constituents held by transport_constituents.
    std::vector<double> column_fluxes_;
    // The constituents' planes of C1 and the output columns (face or interface fluxes) of one
    // segment, for the column kernels.
    std::vector<const float*> column_planes_;
    std::vector<double*> column_out_;
    // The constituents' columns of C2 at the first segment of a held batch, for the solve.
    std::vector<float*> column_new_;
    // The constituents' columns of the segment whose new values are formed.
    std::vector<NewValueColumns> column_new_values_;
};

// The fixed geometric interpolation weights of the transport, from the initial grid (DLX, DLXR,
// H, AVH, KB, INTERNAL_WEIR, the branch ranges) and ULTIMATE. Called last by the initial geometry.
void INTERPOLATION_MULTIPLIERS(State& s);

// The per-step entries on the state's TransportScheme (made by TRANSPORT).
void HORIZONTAL_MULTIPLIERS(State& s);
void VERTICAL_MULTIPLIERS(State& s);
void HORIZONTAL_TRANSPORT(State& s);
void VERTICAL_TRANSPORT(State& s);
void TRIDIAGONAL_SOLVE(State& s);
void transport_constituents(State& s);

}  // namespace y4
