// Gate and spillway flows: the heads on both sides of a structure, the submergence test and the
// power laws of free and submerged flow. SPILLWAY_FLOW and GATE_FLOW enter here.
#include "model/structures/gate_spillway.hpp"

#include <algorithm>
#include <cmath>

#include "model/driver/state.hpp"

namespace y4 {

namespace {

// Water-surface elevation of segment i of waterbody jw.
float surface(const State& s, int jw, int i) {
    return static_cast<float>(static_cast<double>(s.EL(s.KTWB(jw), i)) -
                              s.Z(i) * static_cast<double>(s.COSA(s.BS(jw))));
}

struct Heads {
    float hu, hd;
};

// Upstream head lowered by half a segment of bed slope unless the structure is lateral; the
// downstream head raised by half a segment when the downstream segment starts its branch;
// `outfall` stands for the downstream head of a structure releasing out of the model, taken
// below the crest `e` (a free outfall) when the crest lies below it, so that no head from
// outside the model can stand above the crest.
Heads heads(const State& s, int iu, int jbu, int jwu, bool lateral, int id, int jbd, int jwd,
            float outfall, float e) {
    Heads h{};
    h.hu = surface(s, jwu, iu);
    if (!lateral) h.hu -= 0.5f * s.SINA(jbu) * s.DLX(iu);
    if (id == 0) {
        h.hd = std::min(outfall, e - 1.0f);
    } else {
        h.hd = surface(s, jwd, id);
        if (s.US(jbd) == id) h.hd += 0.5f * s.SINA(jbd) * s.DLX(id);
    }
    return h;
}

// Submerged when the downstream head stands above the higher bottom-layer top by more than 0.67
// of the upstream energy head over it. A zero energy head with water above the bottom counts as
// an infinite ratio.
bool submerged(const State& s, const Heads& h, int iu, int jwu, int id, float a2) {
    if (id == 0 || a2 == 0.0f) return false;
    const float eb = std::max(s.EL(s.KB(iu), iu), s.EL(s.KB(id), id));
    const float dn = h.hd - eb;
    if (!(dn > 0.0f)) return false;
    const float v = s.U(s.KTWB(jwu), iu);
    const float up = h.hu + v * v / (2.0f * DimState::G) - eb;
    if (up == 0.0f) return true;
    return dn / up > 0.67f;
}

// coefficient * d^exponent, applied to -d with the sign turned when d is negative.
float law(float coef, float d, float expo) {
    return d < 0.0f ? -coef * std::pow(-d, expo) : coef * std::pow(d, expo);
}

// Free head over a crest at elevation e: measured from the downstream head when it stands
// above the crest.
float free_head(const Heads& h, float e) { return h.hd > e ? h.hu - h.hd : h.hu - e; }

}  // namespace

void SPILLWAY_FLOW(State& s) {
    for (int js = 1; js <= s.NSP; ++js) {
        const int iu = s.IUSP(js), id = s.IDSP(js);
        const Heads h = heads(s, iu, s.JBUSP(js), s.JWUSP(js), s.LATSPC_ON(js), id,
                              id == 0 ? 0 : s.JBDSP(js), id == 0 ? 0 : s.JWDSP(js), -1.0f, s.ESP(js));
        float q = 0.0f;
        if (h.hd < s.ESP(js) && h.hu < s.ESP(js)) {
            q = 0.0f;
        } else if (submerged(s, h, iu, s.JWUSP(js), id, s.A2SP(js))) {
            q = law(s.A2SP(js), h.hu - h.hd, s.B2SP(js));
        } else {
            q = law(s.A1SP(js), free_head(h, s.ESP(js)), s.B1SP(js));
        }
        // Nothing flows back in from outside the model.
        s.SPILL_FLOW_Q(js) = id == 0 ? std::max(q, 0.0f) : q;
    }
}

void GATE_FLOW(State& s) {
    for (int jg = 1; jg <= s.NGT; ++jg) {
        const int iu = s.IUGT(jg), id = s.IDGT(jg);
        const Heads h = heads(s, iu, s.JBUGT(jg), s.JWUGT(jg), s.LATGTC_ON(jg), id,
                              id == 0 ? 0 : s.JBDGT(jg), id == 0 ? 0 : s.JWDGT(jg), -100.0f, s.EGT(jg));
        const float b = s.BGT(jg), e = s.EGT(jg);
        float q = 0.0f;
        // A negative opening has no meaning (its power has no real value): the gate is closed.
        if (b <= 0.0f || (h.hd <= e && h.hu <= e)) {
            s.GATE_FLOW_Q(jg) = 0.0f;
            continue;
        }
        const bool sub = submerged(s, h, iu, s.JWUGT(jg), id, s.A2GT(jg));
        const bool weir = s.GTA1(jg) != 0.0f && b >= 0.8f * (h.hu - e);
        if (weir) {
            q = sub ? law(s.GTA2(jg), h.hu - h.hd, s.GTB2(jg))
                    : law(s.GTA1(jg), free_head(h, e), s.GTB1(jg));
        } else if (sub) {
            q = law(s.A2GT(jg), h.hu - h.hd, s.B2GT(jg)) * std::pow(b, s.G2GT(jg));
        } else {
            // With no submerged coefficient, a non-zero G2GT is the elevation the free head is
            // measured from.
            const float hf = s.A2GT(jg) == 0.0f && s.G2GT(jg) != 0.0f ? h.hu - s.G2GT(jg)
                                                                       : free_head(h, e);
            q = law(s.A1GT(jg), hf, s.B1GT(jg)) * std::pow(b, s.G1GT(jg));
        }
        // Nothing flows back in from outside the model (a G2GT above the upstream surface would
        // give a negative free head).
        s.GATE_FLOW_Q(jg) = id == 0 ? std::max(q, 0.0f) : q;
    }
}

}  // namespace y4
