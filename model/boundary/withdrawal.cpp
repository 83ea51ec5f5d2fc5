// WITHDRAWAL: the outlet layer, the starting limits of the zone, its upper and lower extents from
// the local density gradient, and the parabolic layer weights; DOWNSTREAM_WITHDRAWAL and
// LATERAL_WITHDRAWAL differ only in where the column is taken and where the flows go.
#include "model/boundary/withdrawal.hpp"

#include <algorithm>
#include <cmath>

#include "model/state/state.hpp"

namespace y4 {

namespace {

constexpr float TINY = 1.0E-20f;

// One outlet as the zone computation sees it.
struct Outlet {
    int seg;        // segment whose column is drawn from
    float q;        // flow, m3/s
    float e0;       // centre-line elevation, m
    float width;    // width of a line sink, m
    int kts, kbs;   // highest and lowest layer allowed
    bool point;     // point sink, else line sink
    float de;       // offset of the elevations to the place of the outlet (downstream face)
    float ews;      // water surface at that place
    bool at_face;   // downstream structure (boundary factor tested on the surface, not the layer)
};

struct Zone {
    int ktop, kbot;
    float sum;
};

// A density difference: floored at 1E-20, and an undefined value (0/0, or a line sink of no
// width) taken as the floor.
float floored(float d) { return d >= TINY ? d : TINY; }

// Finds the zone and writes its layer weights into VNORM (cleared first); returns the zone and
// the sum of its weights, which is positive whenever the zone's cells have any face area.
Zone withdrawal_zone(State& s, const Outlet& o) {
    const int i = o.seg;
    const int kt = s.KT;
    const int kb = s.KB(i);
    auto e = [&](int k) { return s.EL(k, i) - o.de; };

    for (int k = 1; k <= s.KMX; ++k) s.VNORM(k) = 0.0f;

    // Outlet layer: the layer whose top is the last at or above the outlet.
    int ks = kb;
    for (int k = kt; k <= kb; ++k) {
        if (e(k) < o.e0) {
            ks = k - 1;
            break;
        }
    }
    ks = std::max(std::min(ks, kb), kt);

    // Starting limits of the zone.
    int ktop = std::min(ks, std::max(o.kts, kt));
    int kbot = std::min(o.kbs, kb);
    if (kbot != kb && kbot <= kt) kbot = kt + 1;
    kbot = std::min(kbot, kb);
    // Layer limits that cross (lowest allowed above highest allowed) would leave no layer to
    // take the flow: the zone keeps the lowest allowed layer.
    ktop = std::min(ktop, kbot);

    // Effective outlet elevation.
    float eo = o.e0;
    if (o.e0 <= s.EL(kb + 1, i) - o.de) {
        ks = kb;
        eo = e(kb);
    }
    if (e(kt) < o.e0) eo = o.ews;
    if (o.kbs < ks) {
        ks = kt;
        eo = o.ews;
    }

    // An outlet near the surface or near the top of the lowest layer draws a larger zone.
    float c = 1.0f;
    const float eb = e(kbot);
    if (o.at_face ? o.ews != eb : kbot != kt) {
        const float r = (eo - eb) / (o.ews - eb);
        if (r < 0.1f || r > 0.9f) c = 2.0f;
    }

    // Extent of the zone for a vertical distance h from the outlet to the top of layer k. A
    // negative flow (water returned) draws the zone of its magnitude.
    const float rho_s = s.RHO(ks, i);
    const float q = std::fabs(o.q);
    auto extent = [&](float h, int k) {
        float n = std::sqrt(State::G * std::fabs(s.RHO(k, i) - rho_s) / (h * rho_s + TINY));
        if (!(n >= TINY)) n = TINY;
        if (o.point) return std::pow(c * q / n, 0.333333f);
        return std::sqrt(2.0f * c * q / (n * o.width));
    };

    // Upper limit.
    float dt = 0.0f;
    for (int k = ks - 1; k >= ktop; --k) {
        const float h = e(k) - eo;
        dt = extent(h, k);
        if (h >= dt) {
            ktop = k;
            break;
        }
    }
    float drho_top;
    if (eo + dt < o.ews) {
        drho_top = std::fabs(rho_s - s.RHO(ktop, i));
    } else if (o.ews == eo) {
        drho_top = TINY;
    } else {
        drho_top = dt * std::fabs(rho_s - s.RHO(kt, i)) / (o.ews - eo);
    }
    drho_top = floored(drho_top);

    // Lower limit.
    float db = 0.0f;
    for (int k = ks + 1; k <= kbot; ++k) {
        const float h = eo - e(k);
        db = extent(h, k);
        if (h >= db) {
            kbot = k;
            break;
        }
    }
    const float ebot = s.EL(kbot + 1, i) - o.de;
    float drho_bot;
    if (eo - db > ebot) {
        drho_bot = std::fabs(rho_s - s.RHO(kbot, i));
    } else {
        drho_bot = db * std::fabs(rho_s - s.RHO(kbot, i)) / (eo - ebot);
    }
    drho_bot = floored(drho_bot);

    const float drho = std::max({drho_top, drho_bot, 1.0E-10f});

    // Layer weights: the face area times the density parabola.
    float sum = 0.0f;
    for (int k = ktop; k <= kbot; ++k) {
        const float a = k == kt ? s.BHRKTOLD(i) : s.BHR(k, i);
        const float x = (s.RHO(k, i) - rho_s) / drho;
        s.VNORM(k) = a * std::fabs(1.0f - x * x);
        sum += s.VNORM(k);
    }
    // Every weight can vanish when the outlet layer lies outside the zone (the zone's ends sit
    // exactly on the parabola's roots): the flow is then split by face area, or evenly.
    if (!(sum > 0.0f)) {
        sum = 0.0f;
        for (int k = ktop; k <= kbot; ++k) {
            s.VNORM(k) = k == kt ? s.BHRKTOLD(i) : s.BHR(k, i);
            sum += s.VNORM(k);
        }
    }
    if (!(sum > 0.0f)) {
        for (int k = ktop; k <= kbot; ++k) s.VNORM(k) = 1.0f;
        sum = static_cast<float>(kbot - ktop + 1);
    }
    return {ktop, kbot, sum};
}

}  // namespace

void WITHDRAWAL(State&) {}

void DOWNSTREAM_WITHDRAWAL(State& s, int& JS) {
    const int jb = s.JB;
    const int id = s.ID;
    const int kt = s.KT;
    for (int k = 1; k <= s.KMX; ++k) s.QSTRK(k) = 0.0f;

    // Elevations at the downstream face of segment ID.
    const float de = 0.5f * s.DLX(id) * s.SINA(jb);
    const float ews = static_cast<float>(s.EL(kt, id) - s.COSA(jb) * s.Z(id)) - de;
    const Outlet o{id,
                   s.QSTR(JS, jb),
                   s.ESTR_W(JS, jb),
                   s.WSTR_W(JS, jb),
                   s.KTSTR_W(JS, jb),
                   s.KBSTR_W(JS, jb),
                   s.POINT_SINK(JS, jb),
                   de,
                   ews,
                   true};
    const Zone z = withdrawal_zone(s, o);

    for (int k = z.ktop; k <= z.kbot; ++k) {
        s.QSTRK(k) = o.q * s.VNORM(k) / z.sum;
        s.QOUT(k, jb) += s.QSTRK(k);
    }

    // After the last slot of the branch, no velocity remains on faces without outflow.
    if (JS == s.NST) {
        for (int k = 1; k <= s.KMX; ++k)
            if (s.QOUT(k, jb) == 0.0f) s.U(k, id) = 0.0f;
    }
}

void LATERAL_WITHDRAWAL(State& s, int& JWD) {
    const int i = s.I;
    const int kt = s.KT;
    for (int k = 1; k <= s.KMX; ++k) s.QSW(k, JWD) = 0.0f;

    const Outlet o{i, s.QWD(JWD), s.EWD(JWD), 0.0f, s.KTWD(JWD), s.KBWD(JWD), true, 0.0f, s.EL(kt, i), false};
    const Zone z = withdrawal_zone(s, o);

    for (int k = z.ktop; k <= z.kbot; ++k) s.QSW(k, JWD) = o.q * s.VNORM(k) / z.sum;
    s.KTW(JWD) = z.ktop;
    s.KBW(JWD) = z.kbot;
}

}  // namespace y4
