// The transport of one quantity on small hand-built channels: the fixed multipliers of a
// uniform grid, exact face values of a linear profile, a uniform field kept uniform and a
// tracer's mass kept under velocities that satisfy continuity (every scheme), a step profile
// advected by upwind, QUICKEST and ULTIMATE, still water with sources and rates, and the
// implicit vertical diffusion of a two-layer column, and the constituent pass's reuse of the
// temperature pass's terms within its step, also with every constituent of a branch together.
#include "model/transport/transport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "model/quality/kinetics.hpp"
#include "model/setup/process_setup.hpp"
#include "model/state/state.hpp"

namespace {

enum class Scheme { Upwind, Quickest, Ultimate };
const char* name(Scheme sc) { return sc == Scheme::Upwind ? "upwind" : sc == Scheme::Quickest ? "QUICKEST" : "ULTIMATE"; }

// One waterbody with one closed branch of segments 2..imx-1 and layers 2..kmx-1 (surface layer
// 2, every active segment down to kmx-1), with the given lengths, thicknesses and widths.
struct Channel {
    std::unique_ptr<y4::State> state;
    y4::State& s;

    Channel(const std::vector<float>& dlx, const std::vector<float>& h, float (*width)(int k, int i), Scheme sc)
        : state(make(static_cast<int>(dlx.size()), static_cast<int>(h.size()))), s(*state) {
        const int imx = s.IMX, kmx = s.KMX;
        s.BS(1) = s.BE(1) = 1;
        s.US(1) = s.CUS(1) = 2;
        s.DS(1) = imx - 1;
        s.KTWB(1) = 2;
        s.THETA(1) = 0.55f;
        s.UPWIND(1) = sc == Scheme::Upwind;
        s.ULTIMATE(1) = sc == Scheme::Ultimate;
        s.DLT = 1000.0f;
        for (int i = 1; i <= imx; ++i) {
            s.DLX(i) = dlx[i - 1];
            s.KB(i) = kmx - 1;
        }
        for (int i = 1; i < imx; ++i) s.DLXR(i) = 0.5f * (s.DLX(i) + s.DLX(i + 1));
        s.DLXR(imx) = s.DLX(imx);
        for (int k = 1; k <= kmx; ++k) s.H(k, 1) = h[k - 1];
        for (int k = 1; k < kmx; ++k) s.AVH(k, 1) = 0.5f * (s.H(k, 1) + s.H(k + 1, 1));
        for (int i = 1; i <= imx; ++i)
            for (int k = 1; k <= kmx; ++k) {
                s.B(k, i) = width(k, i);
                s.BH(k, i) = s.B(k, i) * s.H(k, 1);
            }
        for (int i = 1; i <= imx; ++i)
            for (int k = 1; k <= kmx; ++k) {
                s.BHR(k, i) = i < imx ? 0.5f * (s.BH(k, i) + s.BH(k, i + 1)) : s.BH(k, i);
                s.BB(k, i) = k < kmx ? 0.5f * (s.B(k, i) + s.B(k + 1, i)) : s.B(k, i);
            }
        for (int i = 1; i <= imx; ++i) {
            s.HKT(i) = s.H(2, 1);
            s.AVHKT(i) = s.AVH(2, 1);
            s.BHKT(i) = s.BHKTOLD(i) = s.BH(2, i);
            s.BHRKT1(i) = s.BHR(2, i);
            s.ONE_LAYER(i) = s.KB(i) == 2;
        }
        y4::INTERPOLATION_MULTIPLIERS(s);
        s.JW = 1;
        s.JB = 1;
        s.KT = 2;
        s.IU = 2;
        s.ID = imx - 1;
    }

    static std::unique_ptr<y4::State> make(int imx, int kmx) {
        auto st = std::make_unique<y4::State>();
        st->NWB = 1, st->NBR = 1, st->IMX = imx, st->KMX = kmx, st->NST = 1, st->NDAY = 4;
        y4::allocate_state(*st);
        return st;
    }

    // Closed-branch velocities: U from u(k,i) on the inner faces with the net flow of every face
    // removed, no flow through the branch ends, and W from continuity, cell by cell from the
    // bottom. Returns the largest imbalance left at the surface of a column (m/s).
    double set_velocities(double (*u)(int k, int i)) {
        const int kt = s.KT, kb = s.KMX - 1;
        for (int i = s.IU; i <= s.ID - 1; ++i) {
            double q = 0.0, a = 0.0;
            for (int k = kt; k <= kb; ++k) q += s.BHR(k, i) * u(k, i), a += s.BHR(k, i);
            for (int k = kt; k <= kb; ++k) s.U(k, i) = static_cast<float>(u(k, i) - q / a);
        }
        double worst = 0.0;
        for (int i = s.IU; i <= s.ID; ++i) {
            double below = 0.0;  // BB*W of the interface below the cell
            for (int k = kb; k >= kt; --k) {
                const double in = s.BHR(k, i - 1) * s.U(k, i - 1) - s.BHR(k, i) * s.U(k, i);
                const double above = below - in / s.DLX(i);
                if (k > kt) s.W(k - 1, i) = static_cast<float>(above / s.BB(k - 1, i));
                else worst = std::max(worst, std::fabs(above));
                below = k > kt ? s.W(k - 1, i) * static_cast<double>(s.BB(k - 1, i)) : 0.0;
            }
        }
        return worst;
    }

    void set_diffusivities(float dx, float dz) {
        for (int i = 1; i <= s.IMX; ++i)
            for (int k = s.KT; k <= s.KB(i); ++k) {
                s.DXCELL(k, i) = dx;
                s.DZ(k, i) = s.DZQ(k, i) = dz;
            }
    }

    // One temperature pass over the branch, T1 to T2, with kinetic rates kin.
    void temperature_pass(rt::View2<float> kin) {
        s.TR_OLD = s.T1;
        s.TR_NEW = s.T2.view();
        s.TR_SRC = s.TSRCE.view();
        s.TR_KIN = kin;
        y4::HORIZONTAL_MULTIPLIERS(s);
        y4::VERTICAL_MULTIPLIERS(s);
        y4::HORIZONTAL_TRANSPORT(s);
        y4::VERTICAL_TRANSPORT(s);
        y4::TRIDIAGONAL_SOLVE(s);
    }

    // One temperature pass, then the new level becomes the old.
    void step() {
        temperature_pass(s.CSRCE.plane(1));
        for (int i = s.IU; i <= s.ID; ++i)
            for (int k = s.KT; k <= s.KB(i); ++k) s.T1(k, i) = s.T2(k, i);
    }

    double content() const {
        double m = 0.0;
        for (int i = s.IU; i <= s.ID; ++i)
            for (int k = s.KT; k <= s.KB(i); ++k)
                m += static_cast<double>(s.T1(k, i)) * (k == s.KT ? s.BHKT(i) : s.BH(k, i)) * s.DLX(i);
        return m;
    }
};

float varied_width(int k, int i) { return 20.0f + 3.0f * static_cast<float>((k * 7 + i * 3) % 5); }
float even_width(int, int) { return 30.0f; }
double swirl(int k, int i) { return 0.08 * std::sin(1.3 * i + 2.1 * k) + 0.03 * std::cos(0.7 * i * k); }
// One overturning cell a column, turning the other way from one column to the next: the
// vertical velocities keep one sign down each column, upward in some, downward in others.
double overturn(int k, int i) { return 0.06 * std::sin(0.9 * i) * std::cos(0.3 * k); }
// Constituent jc's values: a rough field, and a smooth one with a ripple, whose faces and
// interfaces take every outcome of the limiter (the QUICKEST value, the upwind value, the bound).
float rough(int k, int i, int jc) { return static_cast<float>(1 + ((k * 5 + i * 3 + jc * 7) % 11)) / static_cast<float>(jc); }
float rippled(int k, int i, int jc) {
    return static_cast<float>(2.0 + std::sin(0.8 * k + 0.5 * i + jc) + 0.3 * std::cos(2.3 * k * i + jc));
}

const std::vector<float> kUneven = {900.0f, 900.0f, 1200.0f, 700.0f, 1000.0f, 1500.0f, 800.0f, 800.0f};
const std::vector<float> kUnevenH = {1.0f, 1.5f, 1.0f, 2.0f, 1.2f, 0.8f, 0.8f};

TEST(InterpolationMultipliers, UniformGridGivesTheClassicalWeights) {
    const float L = 1000.0f;
    Channel c(std::vector<float>(8, L), std::vector<float>(6, 2.0f), even_width, Scheme::Ultimate);
    const y4::TransportScheme& t = *c.s.transport;
    const int k = 3, i = 4;
    struct Row { int p; float wd, dx2, den1, den2, den3, slp1, slp2, slp3, grd1, grd2, grd3; };
    const Row rows[] = {
        {1, 0.5f, L * L, 2 * L * L, -L * L, 2 * L * L, 0.0f, L * L, 2 * L * L, 0.0f, -1 / L, 1 / L},
        {2, 0.5f, L * L, 2 * L * L, -L * L, 2 * L * L, -2 * L * L, -L * L, 0.0f, -1 / L, 1 / L, 0.0f},
    };
    using TS = y4::TransportScheme;
    for (const Row& r : rows) {
        const int p = r.p;
        auto at = [&](TS::HSetSlot slot) { return t.face_multiplier(c.s, k, i, p == 1, slot); };
        // The linear weights in index order: the downstream point's weight first or last.
        EXPECT_FLOAT_EQ(at(TS::HS_L1), p == 1 ? 0.0f : r.wd) << p;
        EXPECT_FLOAT_EQ(at(TS::HS_L2), r.wd) << p;
        EXPECT_FLOAT_EQ(at(TS::HS_L3), p == 1 ? r.wd : 0.0f) << p;
        EXPECT_FLOAT_EQ(at(TS::HS_DX2), r.dx2) << p;
        EXPECT_FLOAT_EQ(at(TS::HS_DEN1), r.den1) << p;
        EXPECT_FLOAT_EQ(at(TS::HS_DEN2), r.den2) << p;
        EXPECT_FLOAT_EQ(at(TS::HS_DEN3), r.den3) << p;
        EXPECT_FLOAT_EQ(at(TS::HS_SLP1), r.slp1) << p;
        EXPECT_FLOAT_EQ(at(TS::HS_SLP2), r.slp2) << p;
        EXPECT_FLOAT_EQ(at(TS::HS_SLP3), r.slp3) << p;
        EXPECT_FLOAT_EQ(at(TS::HS_GRD1), r.grd1) << p;
        EXPECT_FLOAT_EQ(at(TS::HS_GRD2), r.grd2) << p;
        EXPECT_FLOAT_EQ(at(TS::HS_GRD3), r.grd3) << p;
        EXPECT_EQ(at(TS::HS_SGN), p == 1 ? 1.0 : -1.0) << p;
    }
    EXPECT_FLOAT_EQ(t.HDXC(k, i), L);
    EXPECT_FLOAT_EQ(t.HRAT(i), 1.0f);
    EXPECT_FLOAT_EQ(t.HCRV1(i), 1.0f);
    EXPECT_FLOAT_EQ(t.HCRV2(i), -2.0f);
    EXPECT_FLOAT_EQ(t.HCRV3(i), 1.0f);
    // The vertical weights of a uniform column match, with the layer thickness for L.
    EXPECT_FLOAT_EQ(t.VDEN2(k, 1, 1), -4.0f);
    EXPECT_FLOAT_EQ(t.VSLP3(k, 1, 1), 8.0f);
    EXPECT_FLOAT_EQ(t.VSLP1(k, 2, 1), -8.0f);
    EXPECT_FLOAT_EQ(t.VDZC(k, 1), 2.0f);
    EXPECT_FLOAT_EQ(t.VCRV2(k, 1), -2.0f);

    // A far-upstream neighbour without the layer lends the upstream cell's length.
    c.s.KB(3) = c.s.KB(6) = 3;
    c.s.DLX(3) = c.s.DLX(6) = 400.0f;
    y4::INTERPOLATION_MULTIPLIERS(c.s);
    EXPECT_FLOAT_EQ(t.face_multiplier(c.s, 4, 4, true, TS::HS_DEN1), 2 * L * L) << "layer 4 lies below the bottom of segment 3";
    EXPECT_NE(t.face_multiplier(c.s, 3, 4, true, TS::HS_DEN1), 2 * L * L) << "layer 3 exists in segment 3";
    EXPECT_FLOAT_EQ(t.face_multiplier(c.s, 4, 4, false, TS::HS_DEN3), 2 * L * L) << "layer 4 lies below the bottom of segment 6";
    EXPECT_NE(t.face_multiplier(c.s, 3, 4, false, TS::HS_DEN3), 2 * L * L);
}

// A profile linear in the true cell positions is interpolated exactly to every face, up to the
// upstream Courant correction: f(face) - COUR*m*f'/2 with m the smaller of the two cells, along
// an uneven branch in both directions and down an uneven column whose surface layer is thinner
// than nominal.
TEST(Transport, LinearProfileReachesTheFacesExactly) {
    for (Scheme sc : {Scheme::Quickest, Scheme::Ultimate}) {
        Channel c(kUneven, kUnevenH, varied_width, sc);
        y4::State& s = c.s;
        c.set_diffusivities(0.0f, 0.0f);
        const int kt = s.KT, i0 = 4;
        s.HKT(i0) = 0.6f * s.H(kt, 1);
        s.AVHKT(i0) = 0.5f * (s.HKT(i0) + s.H(kt + 1, 1));
        // Centres along the branch, and heights below the bottom of the surface layer.
        std::vector<double> x(s.IMX + 1), z(s.KMX + 1);
        x[1] = s.DLX(1) / 2.0;
        for (int i = 2; i <= s.IMX; ++i) x[i] = x[i - 1] + (s.DLX(i - 1) + s.DLX(i)) / 2.0;
        z[kt] = -s.HKT(i0) / 2.0;
        z[kt + 1] = s.H(kt + 1, 1) / 2.0;
        for (int k = kt + 2; k <= s.KMX; ++k) z[k] = z[k - 1] + (s.H(k - 1, 1) + s.H(k, 1)) / 2.0;
        const double bx = 0.002, bz = 2.0, dlt = s.DLT;
        for (int i = 1; i <= s.IMX; ++i)
            for (int k = kt; k <= s.KMX; ++k) s.T1(k, i) = static_cast<float>(10.0 + bx * x[i] + bz * z[k]);
        s.TR_OLD = s.T1;

        // Along layer kt+1, both ways (the last face with u < 0 has no far-upstream cell).
        const int kh = kt + 1;
        for (float u : {0.3f, -0.3f}) {
            for (int i = 1; i <= s.IMX; ++i) s.U(kh, i) = u;
            y4::HORIZONTAL_MULTIPLIERS(s);
            for (int i = s.IU; i <= s.ID - 2; ++i) {
                const double face = 10.0 + bx * (x[i] + s.DLX(i) / 2.0) + bz * z[kh];
                const double cour = dlt * u / s.DLXR(i), m = std::min(s.DLX(i), s.DLX(i + 1));
                EXPECT_NEAR(s.ADX(kh, i), -u * (face - cour * m * bx / 2.0), 1e-5)
                    << name(sc) << " u " << u << " face " << i;
            }
        }

        // Down segment i0: up through the surface interface, down through the next two.
        const float w[] = {-4.0e-4f, 4.0e-4f, 4.0e-4f};
        for (int k = kt; k <= kt + 2; ++k) s.W(k, i0) = w[k - kt];
        s.IU = s.ID = i0;
        y4::VERTICAL_MULTIPLIERS(s);
        double zface = 0.0;
        for (int k = kt; k <= kt + 2; ++k) {
            const double lo = k == kt ? s.HKT(i0) : s.H(k, 1), hi = s.H(k + 1, 1);
            const double cour = dlt * w[k - kt] / ((lo + hi) / 2.0);
            const double face = 10.0 + bx * x[i0] + bz * zface;
            EXPECT_NEAR(s.transport->VFLUX(k, i0), -w[k - kt] * (face - cour * std::min(lo, hi) * bz / 2.0), 1e-7)
                << name(sc) << " interface " << k;
            zface += hi;
        }
    }
}

// Velocities that keep every cell's volume: a uniform field stays uniform and a tracer keeps its
// content, whatever the scheme, on an uneven grid with diffusion on.
TEST(Transport, ContinuityKeepsAUniformFieldAndATracersMass) {
    for (Scheme sc : {Scheme::Upwind, Scheme::Quickest, Scheme::Ultimate}) {
        Channel c(kUneven, kUnevenH, varied_width, sc);
        ASSERT_LT(c.set_velocities(swirl), 1e-9);
        c.set_diffusivities(5.0f, 1.0e-3f);
        y4::State& s = c.s;
        ASSERT_GT(s.W(3, s.ID), 1e-5f) << "the field turns over";

        for (int i = 1; i <= s.IMX; ++i)
            for (int k = 1; k <= s.KMX; ++k) s.T1(k, i) = 12.5f;
        for (int n = 0; n < 10; ++n) c.step();
        for (int i = s.IU; i <= s.ID; ++i)
            for (int k = s.KT; k <= s.KB(i); ++k) EXPECT_NEAR(s.T1(k, i), 12.5f, 2e-5f) << name(sc) << " " << k << "," << i;

        for (int i = 1; i <= s.IMX; ++i)
            for (int k = 1; k <= s.KMX; ++k) s.T1(k, i) = static_cast<float>(5 + 3 * ((k + 2 * i) % 4) + i);
        const double before = c.content();
        float lo = 1e9f, hi = -1e9f;
        for (int n = 0; n < 30; ++n) c.step();
        for (int i = s.IU; i <= s.ID; ++i)
            for (int k = s.KT; k <= s.KB(i); ++k) lo = std::min(lo, s.T1(k, i)), hi = std::max(hi, s.T1(k, i));
        EXPECT_NEAR(c.content() / before, 1.0, 1e-6) << name(sc);
        EXPECT_LT(hi - lo, 12.0f) << name(sc) << ": the tracer has been moved and mixed";
    }
}

// With constituents on, a constituent pass of the same step and branch reuses the temperature
// pass's face weights and eliminations: a constituent equal to the temperature ends equal to it,
// bit for bit. In the next step (new velocities) the constituent pass forms them afresh, as a
// temperature pass on the same field does. (The vertical system itself is always the one the
// temperature pass's VERTICAL_TRANSPORT formed.)
TEST(Transport, ConstituentPassReusesTheTemperaturePassOfItsStepOnly) {
    for (Scheme sc : {Scheme::Upwind, Scheme::Quickest, Scheme::Ultimate}) {
        Channel c(kUneven, kUnevenH, varied_width, sc);
        y4::State& s = c.s;
        ASSERT_GE(s.CSRCE.extent3(), 2);
        ASSERT_GE(s.CSRC.extent3(), 1);
        c.set_velocities(swirl);
        c.set_diffusivities(5.0f, 1.0e-3f);
        s.CONSTITUENTS = true;
        s.NAC = 1;
        for (int i = 1; i <= s.IMX; ++i)
            for (int k = 1; k <= s.KMX; ++k) s.T1(k, i) = static_cast<float>(5 + 3 * ((k + 2 * i) % 4) + i);
        auto kin = s.CSRCE.plane(1);  // zero
        auto old = s.CSRCE.plane(2);
        auto out = s.CSRC.plane(1);
        auto constituent_pass = [&] {  // as the constituent step runs it
            for (int i = 1; i <= s.IMX; ++i)
                for (int k = 1; k <= s.KMX; ++k) old(k, i) = s.T1(k, i);
            s.TR_OLD = old;
            s.TR_NEW = out;
            s.TR_SRC = s.TSRCE.view();
            s.TR_KIN = kin;
            y4::HORIZONTAL_MULTIPLIERS(s);
            y4::VERTICAL_MULTIPLIERS(s);
            y4::HORIZONTAL_TRANSPORT(s);
            y4::TRIDIAGONAL_SOLVE(s);
        };
        auto same_as_temperature = [&] {
            int differ = 0;
            for (int i = s.IU; i <= s.ID; ++i)
                for (int k = s.KT; k <= s.KB(i); ++k) differ += std::memcmp(&out(k, i), &s.T2(k, i), sizeof(float)) != 0;
            return differ;
        };

        c.temperature_pass(kin);
        constituent_pass();
        EXPECT_EQ(same_as_temperature(), 0) << name(sc) << ": reused in the same step";

        // The next step: other velocities; the constituent pass comes first this time, on the
        // vertical system of the new velocities.
        ++s.NIT;
        s.ELTM += s.DLT;
        c.set_velocities([](int k, int i) { return 0.05 * std::cos(0.9 * i - 1.7 * k); });
        y4::VERTICAL_TRANSPORT(s);
        constituent_pass();
        c.temperature_pass(kin);
        EXPECT_EQ(same_as_temperature(), 0) << name(sc) << ": formed afresh in the next step";
    }
}

// The constituents of a branch taken together (transport_constituents, with the temperature
// pass's kept terms) give every constituent, ADX, VFLUX, the views and I exactly what the passes
// one constituent after another give, on a grid where the kernels' special columns occur: unequal
// cells (limiter ratios other than 1), bottoms deeper and shallower than the neighbours', a
// column of one layer and an internal weir, with three constituents; and on a deeper grid whose
// runs of equal bottoms fill the batches of the solve (eight, three and one segments, rows beyond
// blocks of four), with seven constituents (more than one group of the solve, and a part group),
// once with a swirl (the flow's direction changing within most groups of faces and interfaces)
// and once with overturning columns (whole groups flowing one way, up or down).
TEST(Transport, ConstituentsTogetherMatchThePassesOneByOne) {
    struct Layout {
        std::vector<float> dlx, h;
        int nac;
        // KB of segment i as kmx less the entry (one layer where it gives 2).
        std::vector<int> above_bottom;
        double (*u)(int k, int i);
        const char* flow;
        float (*c1)(int k, int i, int jc);
    };
    const std::vector<float> deep_dlx = {900.0f,  950.0f,  1000.0f, 1100.0f, 900.0f, 1200.0f, 800.0f,
                                         1000.0f, 1300.0f, 900.0f,  700.0f,  1000.0f, 950.0f, 1000.0f};
    const std::vector<float> deep_h = {1.0f, 1.5f, 1.0f, 2.0f, 1.2f, 0.8f, 0.8f, 1.1f, 1.4f, 0.9f, 1.0f, 1.0f};
    const Layout layouts[] = {
        {kUneven, kUnevenH, 3, {0, 1, 1, 3, 5, 2, 1, 3, 1}, swirl, "swirl", rough},
        {deep_dlx, deep_h, 7, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 4, 1}, swirl, "swirl", rough},
        {deep_dlx, deep_h, 7, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 4, 1}, overturn, "overturning columns", rippled},
    };
    for (const Layout& layout : layouts) {
        for (Scheme sc : {Scheme::Quickest, Scheme::Ultimate}) {
            Channel c(layout.dlx, layout.h, varied_width, sc);
            y4::State& s = c.s;
            const int nac = layout.nac;
            ASSERT_GE(s.C1.extent3(), nac);
            ASSERT_GE(s.CN.extent1(), nac);
            const int kmx = s.KMX;
            for (int i = 1; i <= s.IMX; ++i) {
                s.KB(i) = kmx - layout.above_bottom[static_cast<std::size_t>(i)];
                s.ONE_LAYER(i) = s.KB(i) == 2;
            }
            s.INTERNAL_WEIR(3, 6) = true;
            y4::INTERPOLATION_MULTIPLIERS(s);
            s.JW = s.JB = 1, s.KT = 2, s.IU = 2, s.ID = s.IMX - 1;
            c.set_velocities(layout.u);
            c.set_diffusivities(5.0f, 1.0e-3f);
            y4::VERTICAL_TRANSPORT(s);
            s.CONSTITUENTS = true;
            s.NAC = nac;
            for (int j = 1; j <= nac; ++j) s.CN(j) = nac + 1 - j;  // not in plane order
            for (int i = 1; i <= s.IMX; ++i)
                for (int k = 1; k <= kmx; ++k) {
                    s.T1(k, i) = static_cast<float>(5 + 3 * ((k + 2 * i) % 4) + i);
                    for (int jc = 1; jc <= nac; ++jc) {
                        s.C1(k, i, jc) = layout.c1(k, i, jc);
                        s.CSRCE(k, i, jc) = 0.01f * static_cast<float>((k + i + jc) % 3);
                        s.CSRC(k, i, jc) = 1.0e-5f * static_cast<float>((k * i + jc) % 4);
                    }
                }
            c.temperature_pass(s.CSRCE.plane(1));
            const std::vector<double> adx0(s.ADX.data(), s.ADX.data() + kmx * s.IMX);
            const std::vector<double> vflux0(s.transport->VFLUX.data(), s.transport->VFLUX.data() + kmx * s.IMX);
            struct Result {
                std::vector<float> c2;
                std::vector<double> adx, vflux;
                const float *old, *out;
                int i;
            };
            auto result = [&] {
                return Result{std::vector<float>(s.C2.data(), s.C2.data() + kmx * s.IMX * s.C2.extent3()),
                              std::vector<double>(s.ADX.data(), s.ADX.data() + kmx * s.IMX),
                              std::vector<double>(s.transport->VFLUX.data(), s.transport->VFLUX.data() + kmx * s.IMX),
                              s.TR_OLD.data(), s.TR_NEW.data(), s.I};
            };
            auto restore = [&] {
                std::fill(s.C2.data(), s.C2.data() + kmx * s.IMX * s.C2.extent3(), 0.0f);
                std::copy(adx0.begin(), adx0.end(), s.ADX.data());
                std::copy(vflux0.begin(), vflux0.end(), s.transport->VFLUX.data());
            };
            for (int j = 1; j <= nac; ++j) {
                const int jc = s.CN(j);
                s.TR_OLD = s.C1.plane(jc);
                y4::HORIZONTAL_MULTIPLIERS(s);
                y4::VERTICAL_MULTIPLIERS(s);
                s.TR_NEW = s.C2.plane(jc);
                s.TR_SRC = s.CSRCE.plane(jc);
                s.TR_KIN = s.CSRC.plane(jc);
                y4::HORIZONTAL_TRANSPORT(s);
                y4::TRIDIAGONAL_SOLVE(s);
            }
            const Result one_by_one = result();
            restore();
            y4::transport_constituents(s);
            const Result together = result();
            EXPECT_EQ(std::memcmp(together.c2.data(), one_by_one.c2.data(), together.c2.size() * sizeof(float)), 0)
                << name(sc) << ", " << layout.flow << ", " << nac << " constituents";
            EXPECT_EQ(std::memcmp(together.adx.data(), one_by_one.adx.data(), together.adx.size() * sizeof(double)),
                      0)
                << name(sc) << ", " << layout.flow << ", " << nac << " constituents";
            EXPECT_EQ(
                std::memcmp(together.vflux.data(), one_by_one.vflux.data(), together.vflux.size() * sizeof(double)), 0)
                << name(sc) << ", " << layout.flow << ", " << nac << " constituents";
            EXPECT_EQ(together.old, one_by_one.old);
            EXPECT_EQ(together.out, one_by_one.out);
            EXPECT_EQ(together.i, one_by_one.i);
            float lo = 1e9f, hi = -1e9f;
            for (int i = s.IU; i <= s.ID; ++i)
                for (int k = s.KT; k <= s.KB(i); ++k)
                    lo = std::min(lo, s.C2(k, i, 1)), hi = std::max(hi, s.C2(k, i, 1));
            EXPECT_LT(lo, hi) << name(sc) << ", " << layout.flow << ", " << nac << " constituents: the constituents were transported";
        }
    }
}

// A step advected along the top layer and back along the bottom one: upwind and ULTIMATE stay
// inside the initial range, QUICKEST alone over- and undershoots, and ULTIMATE keeps the front
// sharper than upwind.
TEST(Transport, StepProfileStaysBoundedWithTheLimiter) {
    struct Result { float lo, hi; int smeared; };
    auto run = [](Scheme sc) {
        Channel c(std::vector<float>(32, 1000.0f), {1.0f, 2.0f, 2.0f, 1.0f}, even_width, sc);
        c.set_velocities([](int k, int) { return k == 2 ? 0.4 : -0.4; });
        c.set_diffusivities(0.0f, 0.0f);
        y4::State& s = c.s;
        for (int i = 1; i <= s.IMX; ++i)
            for (int k = 1; k <= s.KMX; ++k) s.T1(k, i) = i < 10 ? 1.0f : 0.0f;
        for (int n = 0; n < 20; ++n) c.step();
        Result r{1e9f, -1e9f, 0};
        for (int i = s.IU; i <= s.ID; ++i)
            for (int k = s.KT; k <= s.KB(i); ++k) {
                const float v = s.T1(k, i);
                r.lo = std::min(r.lo, v), r.hi = std::max(r.hi, v);
                if (v > 0.02f && v < 0.98f) ++r.smeared;
            }
        return r;
    };
    const Result up = run(Scheme::Upwind), qu = run(Scheme::Quickest), ul = run(Scheme::Ultimate);
    for (const Result* r : {&up, &ul}) {
        EXPECT_GE(r->lo, -1e-6f);
        EXPECT_LE(r->hi, 1.0f + 1e-6f);
    }
    EXPECT_TRUE(qu.lo < -1e-3f || qu.hi > 1.0f + 1e-3f) << qu.lo << " " << qu.hi;
    EXPECT_LT(ul.smeared, up.smeared);
    EXPECT_GT(ul.smeared, 0);
}

// Still water: a cell keeps its content while the surface layer changes area, a loading adds
// DLT times itself to the content, and a kinetic rate adds DLT times itself to the value when
// constituents are on (never to the temperature pass's zero plane otherwise).
TEST(Transport, StillWaterKeepsContentAndTakesSourcesAndRates) {
    Channel c({500.0f, 500.0f, 500.0f, 500.0f}, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, even_width, Scheme::Quickest);
    y4::State& s = c.s;
    const int kt = 2, i = 2, j = 3;
    s.BHKT(i) = 1.25f * s.BHKTOLD(i);
    for (int ii = 1; ii <= s.IMX; ++ii)
        for (int k = 1; k <= s.KMX; ++k) s.T1(k, ii) = 8.0f;
    s.TSRCE(kt + 1, j) = 0.5f;  // quantity times m^3/s
    auto kin = s.CSRCE.plane(2);
    kin(kt + 2, j) = 1.0e-4f;    // quantity per second
    for (bool constituents : {false, true}) {
        s.CONSTITUENTS = constituents;
        c.temperature_pass(kin);
        EXPECT_FLOAT_EQ(s.T2(kt, i), 8.0f / 1.25f);
        EXPECT_FLOAT_EQ(s.T2(kt + 1, i), 8.0f);
        EXPECT_FLOAT_EQ(s.T2(kt + 1, j), 8.0f + 0.5f * s.DLT / (s.BH(kt + 1, j) * s.DLX(j)));
        EXPECT_FLOAT_EQ(s.T2(kt + 2, j), constituents ? 8.0f + 1.0e-4f * s.DLT : 8.0f);
    }
}

// Two layers, the surface layer thicker than nominal: the implicit vertical step keeps the
// column's content, with and without vertical advection, and without advection mixes at the
// rate set by the distance between the surface layer's centre and the next.
TEST(Transport, TwoLayerColumnKeepsItsContent) {
    struct Case { float w, theta; };
    for (const Case cs : {Case{0.0f, 0.55f}, Case{2.0e-4f, 1.0f}, Case{-2.0e-4f, 0.0f}}) {
        Channel c({500.0f, 500.0f, 500.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, even_width, Scheme::Quickest);
        y4::State& s = c.s;
        const int kt = 2, kb = 3, i = 2;
        ASSERT_EQ(s.IU, s.ID);
        s.THETA(1) = cs.theta;
        s.HKT(i) = 1.5f;
        s.AVHKT(i) = 1.25f;
        s.BHKT(i) = s.BHKTOLD(i) = 1.5f * s.B(kt, i);
        s.DZ(kt, i) = s.DZQ(kt, i) = 2.0e-3f;
        s.W(kt, i) = cs.w;
        s.T1(kt, i) = 20.0f;
        s.T1(kb, i) = 10.0f;
        const double before = s.BHKT(i) * 20.0 + s.BH(kb, i) * 10.0;
        c.step();
        const double top = s.T1(kt, i), bottom = s.T1(kb, i);
        EXPECT_NEAR(s.BHKT(i) * top + s.BH(kb, i) * bottom, before, 1e-5 * before) << cs.w;
        EXPECT_LT(bottom, top);
        if (cs.w == 0.0f) {
            // BHKT (X1 - 20)/DLT = -BH (X2 - 10)/DLT = DZ BB (X2 - X1)/AVHKT
            const double g = 2.0e-3 * s.BB(kt, i) * s.DLT / 1.25;
            const double diff = -10.0 / (1.0 + g * (1.0 / s.BH(kb, i) + 1.0 / s.BHKT(i)));
            EXPECT_NEAR(top, 20.0 + g * diff / s.BHKT(i), 1e-4);
            EXPECT_NEAR(bottom - top, diff, 1e-4);
        }
    }
}

}  // namespace
