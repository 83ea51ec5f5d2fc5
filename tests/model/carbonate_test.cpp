// Inorganic carbon and the carbonate equilibrium: the equilibrium constants against published
// values at 25 deg C, the pH of TIC 12 g/m3 and alkalinity 50 g/m3 against the root of the charge
// balance (the stepped search ends within its 0.01 step), the species summing to TIC, the search
// reaching no more than 2.1 above the stored pH, the ionic strength of fresh and salt water, the
// memo of pow10 and the search through it to the library's bits, the signs of the balance proven
// about its root, the searches and the species of a column side by side to the same bits; and the
// TIC source with its carbon dioxide exchange at ice-free surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "kinetic_column.hpp"
#include "model/quality/carbonate.hpp"
#include "model/quality/flux_planes.hpp"
#include "model/quality/kinetic_sources.hpp"

namespace {

using kinetic_column::Column;
namespace fx = y4::flux;

// pH where the charge balance of constants c falls through 0, by bisection in double.
double root_ph(const y4::CarbonateConstants& c, double tic, double alk) {
    const double ticm = tic / 12000.0, alkm = alk / 50000.0;
    const double k1 = c.K1, k2 = c.K2, kw = c.KW, g1 = c.G1;
    auto f = [&](double h) { return ticm * k1 * h / (h * h + k1 * h + k1 * k2) * (1 + 2 * k2 / h) + kw / h - alkm - h / g1; };
    double lo = -14.0, hi = -1.0;
    for (int n = 0; n < 200; ++n) {
        const double mid = 0.5 * (lo + hi);
        (f(std::pow(10.0, mid)) > 0 ? lo : hi) = mid;
    }
    return -lo;
}

TEST(CarbonateEquilibrium, ConstantsOfFreshWaterAt25Degrees) {
    const y4::CarbonateConstants c(25.0f, 0.0f);
    EXPECT_NEAR(-std::log10(c.KW), 14.00, 0.01);
    EXPECT_NEAR(-std::log10(c.K1), 6.35, 0.01);
    EXPECT_NEAR(-std::log10(c.K2), 10.33, 0.01);
    EXPECT_FLOAT_EQ(c.G1, std::pow(10.0f, 0.004745694f));
}

TEST(CarbonateEquilibrium, PhOfTic12Alkalinity50AndTheSpecies) {
    Column c(kinetic_column::Groups{0, 0, 0, 0});
    auto& s = c.s;
    c.each_cell([&](int k, int i) {
        s.T2(k, i) = 25.0f;
        s.TIC(k, i) = 12.0f;
        s.ALK(k, i) = 50.0f;
    });
    const double root = root_ph(y4::CarbonateConstants(25.0f, 0.0f), 12.0, 50.0);
    EXPECT_NEAR(root, 8.30, 0.01);  // about halfway between pK1 and pK2
    // The first call searches up from pH 14, the second from 2.1 below the stored pH.
    for (int call = 1; call <= 2; ++call) {
        SCOPED_TRACE(call);
        c.at_branch();
        y4::CARBONATE_EQUILIBRIUM(s);
        EXPECT_EQ(s.I, 5);
        c.each_cell([&](int k, int i) {
            const float ph = s.CDER(k, i, 20);
            EXPECT_GE(ph, root - 1.0e-4);
            EXPECT_LE(ph, root + 0.01 + 1.0e-4);
            const float co2 = s.CDER(k, i, 21), hco3 = s.CDER(k, i, 22), co3 = s.CDER(k, i, 23);
            EXPECT_NEAR(co2 + hco3 + co3, 12.0f, 1.0e-5f);
            EXPECT_GT(hco3, 10.0f * co2);  // bicarbonate carries nearly all of it at pH 8.3
            EXPECT_GT(hco3, 10.0f * co3);
        });
    }
    // Without inorganic carbon the species are 0, whatever the pH.
    c.each_cell([&](int k, int i) { s.TIC(k, i) = 0.0f; });
    c.at_branch();
    y4::CARBONATE_EQUILIBRIUM(s);
    c.each_cell([&](int k, int i) {
        for (int plane = 21; plane <= 23; ++plane) EXPECT_EQ(s.CDER(k, i, plane), 0.0f);
    });
}

TEST(CarbonateEquilibrium, SearchMovesUpwardFromTheStoredPhOnly) {
    const y4::CarbonateConstants c(25.0f, 0.0f);
    // From a stored pH of 3 the search starts at log H = -5.1, already past the root: the
    // result stays there, 2.1 above the stored pH.
    EXPECT_NEAR(-y4::carbonate_log_h(c, 12.0f, 50.0f, 3.0f), 5.1f, 1.0e-5f);
    // From pH 7 it starts at -9.1 and ends within 0.01 of the root.
    const double root = root_ph(c, 12.0, 50.0);
    const float ph = -y4::carbonate_log_h(c, 12.0f, 50.0f, 7.0f);
    EXPECT_GE(ph, root - 1.0e-4);
    EXPECT_LE(ph, root + 0.01 + 1.0e-4);
    // With the charge balance positive at every point tried, 12.21 above the start.
    EXPECT_NEAR(y4::carbonate_log_h(c, 12.0f, -1.0e7f, 0.0f), -14.0f + 12.21f, 1.0e-4f);
}

TEST(CarbonateEquilibrium, IonicStrengthOfFreshAndSaltWater) {
    Column c;
    auto& s = c.s;
    EXPECT_FLOAT_EQ(y4::ionic_strength(s, 1, 400.0f), 0.01f);  // dissolved solids
    s.TDS_DENSITY(1) = false, s.SALT_DENSITY(1) = true;
    EXPECT_NEAR(y4::ionic_strength(s, 1, 35.0f), 0.743995f, 1.0e-6f);
    // Neither carried: nothing dissolved, whatever plane 1 holds.
    s.SALT_DENSITY(1) = false;
    EXPECT_EQ(y4::ionic_strength(s, 1, 35.0f), 0.0f);
}

// The squares of the ionic strength and of the salinity are taken before their coefficients
// multiply them: the activity coefficients and the ionic strength to the last bit.
TEST(CarbonateEquilibrium, SquaresBeforeTheirCoefficients) {
    Column c;
    auto& s = c.s;
    s.TDS_DENSITY(1) = false, s.SALT_DENSITY(1) = true;
    auto p10 = [](float x) { return std::pow(10.0f, x); };
    for (float c1 = 1.0f; c1 <= 40.0f; c1 += 0.1f) {
        SCOPED_TRACE(c1);
        const float S = 0.00147f + 0.019885f * c1 + 3.8e-5f * (c1 * c1);
        EXPECT_EQ(y4::ionic_strength(s, 1, c1), S);
        const float r = std::sqrt(S), S2 = S * S;
        const float g1 = p10(0.004745694f - 0.5085f * r / (1.0f + 1.3124f * r) + 0.04160762f * S - 0.009284843f * S2);
        const float g2 = p10(0.01205665f - 2.034f * r / (1.0f + 1.4765f * r) + 0.09715745f * S - 0.02067746f * S2);
        const float tk = 25.0f + 273.15f;
        const y4::CarbonateConstants k(25.0f, S);
        EXPECT_EQ(k.G1, g1);
        EXPECT_EQ(k.K2, p10(6.498f - 2902.39f / tk - 0.02379f * tk) * g1 / g2);
    }
}

// The memo returns the library's bits hit or miss: for arguments that share a slot (the slot of
// the argument 0 it starts with among them), for -0 beside 0, and for a NaN.
TEST(CarbonateEquilibrium, Pow10MemoGivesTheLibrarysBits) {
    using Memo = y4::Pow10Memo;
    std::vector<float> xs{0.0f, -0.0f, -8.3f, std::numeric_limits<float>::quiet_NaN()};
    for (std::uint32_t b = std::bit_cast<std::uint32_t>(-8.3f) + 1; xs.size() < 7; ++b)
        if (Memo::slot_of(b) == Memo::slot_of(std::bit_cast<std::uint32_t>(-8.3f))) xs.push_back(std::bit_cast<float>(b));
    for (std::uint32_t b = 1; xs.size() < 9; ++b)
        if (Memo::slot_of(b) == Memo::slot_of(0u)) xs.push_back(std::bit_cast<float>(b));
    Memo memo;
    for (int pass = 0; pass < 2; ++pass)
        for (const float x : xs) {
            SCOPED_TRACE(testing::Message() << std::hex << std::bit_cast<std::uint32_t>(x));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(memo(x)), std::bit_cast<std::uint32_t>(std::pow(10.0f, x)));
        }
}

// The search through one memo for a run of cells ends where the library's calls end it, for a
// first step (no previous pH), a settled one, a pH far off, and NaN inputs.
TEST(CarbonateEquilibrium, SearchThroughTheMemoIsTheSearch) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float t, S, tic, alk, previous_ph;
    } cases[] = {{25.0f, 0.0f, 12.0f, 50.0f, 0.0f},   {25.0f, 0.0f, 12.0f, 50.0f, 8.3f},
                 {4.0f, 0.01f, 30.0f, 120.0f, 7.9f},  {18.0f, 0.74f, 25.0f, 110.0f, 3.0f},
                 {25.0f, 0.0f, nan, 50.0f, 8.3f},     {nan, 0.0f, 12.0f, 50.0f, 8.3f},
                 {25.0f, 0.0f, 12.0f, 50.0f, nan}};
    y4::Pow10Memo memo;
    for (int pass = 0; pass < 2; ++pass)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.t << " " << c.S << " " << c.tic << " " << c.alk << " " << c.previous_ph);
            const y4::CarbonateConstants k(c.t, c.S);
            const float plain = y4::carbonate_log_h(k, c.tic, c.alk, c.previous_ph);
            const float memoised = y4::carbonate_log_h(k, c.tic, c.alk, c.previous_ph, memo);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(memoised), std::bit_cast<std::uint32_t>(plain));
        }
}

// Every pow10 of the range where the signs of the balance are proven is within half the error
// the proof allows for it.
TEST(CarbonateEquilibrium, Pow10WithinTheErrorTheSignsAllow) {
    double worst = 0.0;
    for (float x = y4::SIGNS_LOWEST_X; x <= y4::SIGNS_HIGHEST_X; x = std::nextafter(x, 0.0f)) {
        const double exact = std::pow(10.0, static_cast<double>(x));
        worst = std::max(worst, std::fabs(y4::pow10(x) - exact) / exact);
    }
    EXPECT_LE(worst, 0.5 * y4::POW10_ERROR);
}

struct Water {
    float t, S, tic, alk, previous_ph = 0.0f;
};

// The proven signs hold to their bounds: the float balance at every float within 0.002 below the
// positive side's bound is positive, above the negative side's not, and from a last pH as a
// search ends (up to 0.01 above the root) both bounds lie within 0.001 of the root. Fresh, salt,
// carbon-free and acid water.
TEST(CarbonateEquilibrium, BalanceSignsHoldUpToTheirBounds) {
    const Water waters[] = {{25.0f, 0.0f, 12.0f, 50.0f},
                            {4.0f, 0.01f, 30.0f, 120.0f},
                            {18.0f, 0.74f, 25.0f, 110.0f},
                            {25.0f, 0.0f, 0.0f, 50.0f},
                            {10.0f, 0.0f, 60.0f, 5.0f}};
    for (const Water& w : waters) {
        SCOPED_TRACE(testing::Message() << w.t << " " << w.S << " " << w.tic << " " << w.alk);
        const y4::CarbonateConstants c(w.t, w.S);
        const float ticm = w.tic / 12000.0f, alkm = w.alk / 50000.0f;
        const double root = root_ph(c, w.tic, w.alk);
        const float previous_ph = static_cast<float>(root + 0.008);
        y4::BalanceSigns known;
        y4::balance_signs(&c, &ticm, &alkm, &previous_ph, &known, 1);
        EXPECT_NEAR(known.positive, -root, 1.0e-3);
        EXPECT_NEAR(known.negative, -root, 1.0e-3);
        int wrong = 0;
        for (float x = known.positive; x > known.positive - 0.002f; x = std::nextafter(x, -HUGE_VALF))
            wrong += !(c.charge_balance(y4::pow10(x), ticm, alkm) > 0.0f);
        for (float x = known.negative; x < known.negative + 0.002f; x = std::nextafter(x, 0.0f))
            wrong += !(c.charge_balance(y4::pow10(x), ticm, alkm) <= 0.0f);
        EXPECT_EQ(wrong, 0);
    }
}

// The searches of a column side by side, each sign proven or computed, end where the search of
// each cell alone ends: with the root past the first point of the first pass, in the middle of
// the second and at the last point of the first (from a start below the proven range), never
// passed, and for cells the proof leaves out (negative or NaN TIC, NaN temperature, a pH out of
// range) among a run of ordinary ones; for a full group of cells and a partial one.
TEST(CarbonateEquilibrium, SearchesSideBySideAreTheSearch) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const double root = root_ph(y4::CarbonateConstants(25.0f, 0.0f), 12.0, 50.0);
    std::vector<Water> waters{{25.0f, 0.0f, 12.0f, 50.0f, static_cast<float>(root - 1.6)},
                              {25.0f, 0.0f, 12.0f, 50.0f, static_cast<float>(root + 9.4)},
                              {25.0f, 0.0f, 12.0f, -1.0e7f, 8.3f},
                              {25.0f, 0.0f, -1.0f, 50.0f, 8.3f},
                              {25.0f, 0.0f, nan, 50.0f, 8.3f},
                              {nan, 0.0f, 12.0f, 50.0f, 8.3f},
                              {25.0f, 0.0f, 12.0f, 50.0f, nan},
                              {25.0f, 0.0f, 12.0f, 50000.0f, 8.3f},
                              {25.0f, 0.0f, 0.0f, 50.0f, 0.0f},
                              {30.0f, 0.74f, 1.0e-6f, 0.0f, 7.0f}};
    std::uint32_t seed = 12345u;
    auto uniform = [&](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    // Ordinary water, mostly from a last pH near the root as the model gives it.
    while (waters.size() < 400) {
        Water w{uniform(0.0f, 35.0f), uniform(0.0f, 0.05f), uniform(0.5f, 60.0f), uniform(5.0f, 200.0f), 0.0f};
        const float u = uniform(0.0f, 1.0f);
        const float near = static_cast<float>(root_ph(y4::CarbonateConstants(w.t, w.S), w.tic, w.alk)) + uniform(0.0f, 0.01f);
        w.previous_ph = u < 0.1f ? 0.0f : u < 0.2f ? uniform(5.5f, 10.5f) : near;
        waters.push_back(w);
    }
    const int n = static_cast<int>(waters.size());
    std::vector<y4::CarbonateConstants> c;
    std::vector<float> ticm, alkm, ph, x(n);
    for (const Water& w : waters) {
        c.emplace_back(w.t, w.S);
        ticm.push_back(w.tic / 12000.0f), alkm.push_back(w.alk / 50000.0f), ph.push_back(w.previous_ph);
    }
    std::vector<y4::BalanceSigns> known(n);
    y4::balance_signs(c.data(), ticm.data(), alkm.data(), ph.data(), known.data(), n);
    int proven = 0;
    for (const y4::BalanceSigns& k : known) proven += k.positive > y4::SIGNS_LOWEST_X && k.negative < y4::SIGNS_HIGHEST_X;
    EXPECT_GT(proven, n * 3 / 4);
    y4::Pow10Memo memo;
    for (const int count : {n, 3}) {
        y4::carbonate_log_h(c.data(), ticm.data(), alkm.data(), ph.data(), known.data(), x.data(), count, memo);
        for (int j = 0; j < count; ++j) {
            const Water& w = waters[j];
            SCOPED_TRACE(testing::Message() << j << ": " << w.t << " " << w.S << " " << w.tic << " " << w.alk << " "
                                            << w.previous_ph);
            const float alone = y4::carbonate_log_h(c[j], w.tic, w.alk, w.previous_ph);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(x[j]), std::bit_cast<std::uint32_t>(alone));
        }
    }
}

TEST(CarbonateEquilibrium, SpeciesSideBySideAreEachCellsOwn) {
    // Cells of different constants, TIC and activity, in full groups and a partial one.
    const int n = 21;
    std::vector<y4::CarbonateConstants> c;
    std::vector<float> tic, h, co2(n), hco3(n), co3(n);
    for (int j = 0; j < n; ++j) {
        c.emplace_back(2.0f + 1.5f * j, 0.002f * j);
        tic.push_back(0.5f + 3.0f * j);
        h.push_back(std::pow(10.0f, -6.0f - 0.2f * j));
    }
    y4::carbonate_species(c.data(), tic.data(), h.data(), co2.data(), hco3.data(), co3.data(), n);
    auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    for (int j = 0; j < n; ++j) {
        SCOPED_TRACE(j);
        const float k1 = c[j].K1, k2 = c[j].K2, a = h[j];
        EXPECT_EQ(bits(co2[j]), bits(tic[j] / (1.0f + k1 / a + k1 * k2 / (a * a))));
        EXPECT_EQ(bits(hco3[j]), bits(tic[j] / (1.0f + a / k1 + k2 / a)));
        EXPECT_EQ(bits(co3[j]), bits(tic[j] / (1.0f + a / k2 + a * a / (k1 * k2))));
    }
}

TEST(TicSources, UptakeDecayReleaseAndCarbonDioxideExchange) {
    Column c;
    auto& s = c.s;
    s.ORGC(1) = 0.45f, s.CO2R(1) = 0.1f, s.BODC(1) = 0.3f, s.ALGC(1) = 0.5f, s.EC(1) = 0.4f;
    s.REAERC(1) = "    LAKE", s.NEQN(1) = 6;
    s.W10.fill(2.0f);  // 0.7 m/day
    c.each_cell([&](int k, int i) {
        s.ALG(k, i, 1) = 2.0f;
        s.AGR(k, i, 1) = 3.0e-5f, s.ARR(k, i, 1) = 1.0e-5f;
        s.EPC(k, i, 1) = 1.0f;
        s.EGR(k, i, 1) = 1.0e-5f, s.ERR(k, i, 1) = 2.0e-5f;
        s.BOD(k, i, 1) = 5.0f, s.CBOD_DECAY(k, i, 1) = 2.0e-6f;
        s.DO_PRESENT(k, i) = 1.0f;
        for (int plane : {fx::LDOM_DECAY, fx::RDOM_DECAY, fx::LPOM_DECAY, fx::RPOM_DECAY, fx::SEDIMENT_DECAY})
            c.flux(k, i, plane) = 2.0e-6f;
        c.flux(k, i, fx::SOD_DECAY) = 1.0e-5f;
        s.CDER(k, i, 21) = 0.1f;
    });
    s.ICE(4) = true;
    s.REAER_RATE(2) = 1.0f;  // stale: the exchange uses the velocity of this step
    y4::TIC_SOURCES(s);
    EXPECT_EQ(s.I, 5);
    // Kinetic part: SOD 1e-6 - algae 2e-5 + epiphyton 4e-6 + decay 4.5e-6 + CBOD 3e-6.
    const float kinetic = -7.5e-6f;
    const float exchange = (0.286f * std::exp(-0.0314f * 20.0f) - 0.1f) * 0.923f * (0.7f / 86400.0f) * 2.0f;
    c.each_cell([&](int k, int i) {
        SCOPED_TRACE(testing::Message() << "cell " << k << "," << i);
        EXPECT_FLOAT_EQ(c.flux(k, i, fx::TIC_ALGAL_UPTAKE), -2.0e-5f);
        EXPECT_FLOAT_EQ(c.flux(k, i, fx::TIC_EPIPHYTON_UPTAKE), 4.0e-6f);
        const bool exchanges = k == 2 && i != 4;
        EXPECT_NEAR(s.TICSRC(k, i), kinetic + (exchanges ? exchange : 0.0f), 1.0e-10f);
    });
    EXPECT_NEAR(s.REAER_RATE(2), 0.7f / 86400.0f, 1.0e-12f);
    EXPECT_FLOAT_EQ(c.kin().CBOD_C(3, 2), 0.3f * 2.0e-6f * 5.0f);
}

}  // namespace
