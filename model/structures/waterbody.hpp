// Links between waterbodies. Two waterbodies have their own layer thicknesses and surface
// layers, so a branch joined to a branch of another waterbody cannot exchange water, heat,
// constituents and momentum layer by layer: these operations carry each quantity from one
// column to the other by the overlap of their layers in elevation, measured where the two
// columns meet.
//
// The set-up WATERBODY makes the state's WaterbodyLinks object, which
// holds the work arrays that all link operations share. Every operation reads the index scalars
// JW, JB, KT, IU, ID (and I, JJB, DPHI0 for the junction operations) set by the caller.
#pragma once

#include "runtime/array.hpp"

namespace y4 {

struct State;

class WaterbodyLinks {
public:
    WaterbodyLinks(int kmx, int imx, int nct);

    rt::Array1<float> EL_LINKED;      // (KMX) layer tops of the linked column at its face
    rt::Array1<float> EL_OWN;         // (KMX) layer tops of the own column at its face
    rt::Array1<float> C_SUM_LINKED;   // (NCT) weighted sums of linked concentrations
    rt::Array2<float> QUH_LINKED;     // (KMX,IMX) flow an internal upstream head draws per layer
    rt::Array2<float> QDH_LINKED;     // (KMX,IMX) flow an internal downstream head delivers
};

// The set-up: makes the state's WaterbodyLinks object for the state's dimensions.
void WATERBODY(State& s);

// Head boundaries: spread the boundary flow of branch JB over the layers of the linked segment,
// keep it in QUH_LINKED/QDH_LINKED and take it from (upstream) or add it to (downstream) QSS.
void UPSTREAM_HEAD_LINK(State& s);
void DOWNSTREAM_HEAD_LINK(State& s);

// Quantity carried by the head flows of the same step: Q is the transported quantity (KMX,IMX),
// SRC its source array; the upwind value of Q across the face times the layer flow is taken
// from (upstream) or added to (downstream) SRC of the linked segment.
void UPSTREAM_CONC_LINK(State& s, rt::View2<float> Q, rt::View2<float> SRC);
void DOWNSTREAM_CONC_LINK(State& s, rt::View2<float> Q, rt::View2<float> SRC);

// Boundary columns IU-1 (upstream) and ID+1 (downstream) of branch JB: temperatures and active
// constituents of the linked column remapped onto the branch's layers.
void UPSTREAM_DENSITY_LINK(State& s);
void DOWNSTREAM_DENSITY_LINK(State& s);

// Velocities U(.,IU-1) of a branch that continues a branch of another waterbody end to end.
void UPSTREAM_SURFACE_LINK(State& s);

// Junction momentum ADMXJ and lateral inflow QLAT at segment I from branch JJB of another
// waterbody, which starts (upstream) or ends (downstream) at I.
void UPSTREAM_FLOW_LINK(State& s);
void DOWNSTREAM_FLOW_LINK(State& s);

}  // namespace y4
