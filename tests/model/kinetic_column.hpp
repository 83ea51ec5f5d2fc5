// A hand-built branch for the kinetic source tests: one waterbody, one branch of segments 2..4,
// surface layer 2. Segments 2 and 3 are columns of four layers (2..5) whose widths narrow with
// depth, segment 4 has a single active layer. Layer thickness 1 m, surface cell 0.5 m thick,
// so that the surface exchange factor B(KTI)/BHKTOLD is 2 per metre; every number is simple
// enough to follow by hand.
#pragma once

#include <memory>

#include "model/setup/process_setup.hpp"
#include "model/state/allocate.hpp"
#include "model/state/state.hpp"
#include "model/quality/kinetics.hpp"

namespace kinetic_column {

struct Groups {
    int nal = 1, nep = 1, nbod = 1, nss = 1;
};

struct Column {
    std::unique_ptr<y4::State> state = std::make_unique<y4::State>();
    y4::State& s = *state;

    explicit Column(Groups g = {}) {
        s.NWB = 1, s.NBR = 1, s.IMX = 5, s.KMX = 7, s.NST = 1, s.NDAY = 4;
        s.NGC = 0, s.NSS = g.nss, s.NAL = g.nal, s.NEP = g.nep, s.NBOD = g.nbod;
        y4::allocate_state(s);
        s.BS(1) = 1, s.BE(1) = 1, s.US(1) = 2, s.DS(1) = 4, s.CUS(1) = 2;
        s.KTWB(1) = 2;
        const float widths[] = {0, 0, 10, 8, 6, 4, 0, 0};  // B(k) for k = 1..7
        for (int k = 1; k <= s.KMX; ++k) s.H(k, 1) = 1.0f;
        for (int i = 1; i <= s.IMX; ++i) {
            s.KTI(i) = 2;
            s.KB(i) = i == 4 ? 2 : 5;
            s.ONE_LAYER(i) = s.KB(i) == 2;
            s.HKTOLD(i) = 0.5f;
            for (int k = 1; k <= s.KMX; ++k) {
                s.B(k, i) = widths[k];
                s.BH(k, i) = s.B(k, i) * s.H(k, 1);
            }
            s.BHKTOLD(i) = s.HKTOLD(i) * s.B(2, i);
            s.DEPTHB(2, i) = 0.5f;
            for (int k = 3; k <= s.KMX; ++k) s.DEPTHB(k, i) = s.DEPTHB(k - 1, i) + 1.0f;
        }
        for (int i = 1; i <= s.IMX; ++i)
            for (int k = 1; k <= s.KMX; ++k) s.T1(k, i) = 20.0f;
        s.T2.fill(20.0f);
        s.PALT = 1.0f;
        s.DLT = 60.0f;
        s.TDS_DENSITY(1) = true;
        at_branch();
    }

    // JW, JB, KT, IU and ID of the branch, as the constituent step sets them.
    void at_branch() {
        s.JW = 1, s.JB = 1, s.KT = 2, s.IU = 2, s.ID = 4;
    }

    // Every active cell (K = 2..KB(I), I = 2..4) in turn.
    template <class F>
    void each_cell(F f) const {
        for (int i = 2; i <= 4; ++i)
            for (int k = 2; k <= s.KB(i); ++k) f(k, i);
    }

    float& flux(int k, int i, int plane) { return s.KIN_FLUX(k, i, plane); }
    y4::Kinetics& kin() { return *s.kinetics; }
};

}  // namespace kinetic_column
