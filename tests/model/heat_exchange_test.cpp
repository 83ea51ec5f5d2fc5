// Sun position, short-wave radiation, equilibrium temperature and the surface heat terms against
// published values and against the formulas evaluated independently in double.
#include "model/heat/heat_exchange.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "model/state/state.hpp"

namespace {

constexpr double PI_D = 3.14159265358979;

// One waterbody, one segment: only the arrays the heat exchange reads and writes.
struct HeatState {
    y4::State s;
    y4::HEAT_EXCHANGE& heat;
    HeatState() : heat(y4::make_heat_exchange(s)) {
        for (auto* a : {&s.LAT, &s.LONG, &s.TAIR, &s.TDEW, &s.WIND, &s.WINDH, &s.CLOUD, &s.AFW, &s.BFW, &s.CFW,
                        &s.SRON, &s.HA, &s.DECL, &s.A00})
            a->allocate(1);
        s.RHEVC_ON.allocate(1);
        for (auto* a : {&s.WSC, &s.WIND2, &s.SHADE, &s.ET, &s.CSHE, &s.RE, &s.RC, &s.RB}) a->allocate(1);
        s.JW = 1;
        s.I = 1;
    }
};

// Day of the year as the model counts it: past 365 days wrap, every fourth year adds a day.
int day_of_year(double jday) {
    const int y = static_cast<int>(jday / 365.0);
    return static_cast<int>(jday - 365.0 * y) + y / 4;
}

struct Sun {
    double eqt, ha, decl, alt;
};

Sun sun_reference(double lat, double lon, double jday) {
    const double n = day_of_year(jday);
    const double standard = 15.0 * std::trunc(lon / 15.0);
    const double hour = (jday - std::trunc(jday)) * 24.0;
    Sun r;
    r.eqt = 0.170 * std::sin(4.0 * PI_D * (n - 80.0) / 373.0) - 0.129 * std::sin(2.0 * PI_D * (n - 8.0) / 355.0);
    r.ha = (hour - (lon - standard) / 15.0 + r.eqt - 12.0) * PI_D / 12.0;
    const double t = 2.0 * PI_D * (n - 1.0) / 365.0;
    r.decl = 0.006918 - 0.399912 * std::cos(t) + 0.070257 * std::sin(t) - 0.006758 * std::cos(2 * t) +
             0.000907 * std::sin(2 * t) - 0.002697 * std::cos(3 * t) + 0.00148 * std::sin(3 * t);
    const double phi = lat * PI_D / 180.0;
    r.alt = std::asin(std::sin(phi) * std::sin(r.decl) + std::cos(phi) * std::cos(r.decl) * std::cos(r.ha)) * 180.0 / PI_D;
    return r;
}

// Clear-sky radiation (W/m2) at altitude a (degrees) under cloud cover c (0..10).
double sron_reference(double a, double c) {
    if (a <= 0.0) return 0.0;
    const double btu_h = 2.044 * a + 0.1296 * a * a - 0.001941 * a * a * a + 7.591e-6 * a * a * a * a;
    return btu_h * 24.0 * (1.0 - 0.0065 * c * c) * 0.1314;
}

TEST(SolarRadiation, ReferenceFormulaMatchesPublishedClearSkyValues) {
    EXPECT_NEAR(sron_reference(90.0, 0.0), 998.99, 0.05);
    EXPECT_NEAR(sron_reference(30.0, 0.0), 415.33, 0.05);
    EXPECT_NEAR(sron_reference(30.0, 10.0), 145.37, 0.05);
}

TEST(SolarRadiation, SunPositionAndRadiationOverADayAndAYear) {
    struct Case {
        float lat, lon, jday, cloud;
    };
    const Case cases[] = {
        {40.0f, 0.0f, 172.5f, 0.0f},     // summer solstice, noon
        {40.0f, 105.3f, 172.75f, 3.0f},  // afternoon, west of the time zone's meridian
        {-33.9f, -18.4f, 355.4f, 10.0f}, // southern summer, east longitude
        {45.0f, 90.0f, 80.3f, 5.0f},     // equinox, morning
        {60.0f, 15.0f, 20.9f, 0.0f},     // winter night: no radiation
        {35.0f, 120.0f, 400.5f, 0.0f},   // the second year: day 35
        {35.0f, 120.0f, 1495.5f, 0.0f},  // the fifth year: day 36 with the leap day
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "lat " << c.lat << " long " << c.lon << " day " << c.jday);
        HeatState h;
        h.s.LAT(1) = c.lat;
        h.s.LONG(1) = c.lon;
        h.s.CLOUD(1) = c.cloud;
        float jday = c.jday;
        h.heat.SOLAR_RADIATION(jday);
        EXPECT_EQ(jday, c.jday);
        const Sun r = sun_reference(c.lat, c.lon, c.jday);
        EXPECT_NEAR(h.s.EQTNEW, r.eqt, 1e-5);
        EXPECT_NEAR(h.s.HA(1), r.ha, 1e-4);
        EXPECT_NEAR(h.s.DECL(1), r.decl, 1e-5);
        EXPECT_NEAR(h.s.A00(1), r.alt, 2e-3);
        EXPECT_NEAR(h.s.SRON(1), sron_reference(h.s.A00(1), c.cloud), 0.02);
        if (r.alt <= 0.0) {
            EXPECT_EQ(h.s.SRON(1), 0.0f);
        }
    }
}

TEST(SolarRadiation, PublishedDeclinationEquationOfTimeAndNoonAltitude) {
    HeatState h;
    h.s.LAT(1) = 40.0f;
    h.s.LONG(1) = 0.0f;
    // Declination at the solstices and the equation of time at its February and November extremes
    // (about -14.2 and +16.4 minutes).
    const struct {
        float jday;
        double decl_deg, eqt_min, tol_min;
    } days[] = {{172.5f, 23.44, -1.6, 1.0}, {355.5f, -23.44, 1.8, 1.0}, {42.5f, -14.4, -14.2, 0.6}, {307.5f, -15.0, 16.4, 0.6}};
    for (const auto& d : days) {
        float jday = d.jday;
        h.heat.SOLAR_RADIATION(jday);
        EXPECT_NEAR(h.s.DECL(1) * 180.0 / PI_D, d.decl_deg, 0.5) << d.jday;
        EXPECT_NEAR(h.s.EQTNEW * 60.0, d.eqt_min, d.tol_min) << d.jday;
    }
    // At solar noon of the summer solstice the sun stands 90 - (40 - 23.44) degrees high.
    float jday = 172.5f;
    h.heat.SOLAR_RADIATION(jday);
    jday = 172.0f + (12.0f - h.s.EQTNEW) / 24.0f;
    h.heat.SOLAR_RADIATION(jday);
    EXPECT_NEAR(h.s.HA(1), 0.0f, 2e-4);
    EXPECT_NEAR(h.s.A00(1), 73.44f, 0.05f);
    // Midnight: below the horizon, no radiation.
    jday = 172.0f;
    h.heat.SOLAR_RADIATION(jday);
    EXPECT_LT(h.s.A00(1), 0.0f);
    EXPECT_EQ(h.s.SRON(1), 0.0f);
}

struct Met {
    double tair, tdew, wind, wsc, windh, sron, shade, afw, bfw, cfw;
};

// The equilibrium iteration in double: deg F and Btu/ft2/day inside, deg C and m/s out.
void et_reference(const Met& m, double& et, double& cshe, int& accepted) {
    const double td = m.tdew * 1.8 + 32.0, ta = m.tair * 1.8 + 32.0;
    const double rs = m.sron * 7.60796 * m.shade;
    const double w = m.wind * m.wsc * 2.23714 * std::log(2.0 / 0.003) / std::log(m.windh / 0.003);
    const double fwc = m.cfw == 1.0 ? 3.40106 : m.cfw == 2.0 ? 1.52041 : 7.60796 / std::pow(2.23714, m.cfw);
    const double f = 7.60796 * m.afw + fwc * m.bfw * std::pow(w, m.cfw);
    const double q = rs + 3.1872e-8 * std::pow(ta + 459.67, 4) - 1801.0;
    double e = td, k = 0.0, enew = 0.0;
    auto eval = [&] {
        const double tm = 0.5 * (td + e);
        const double beta = 0.255 - 0.0085 * tm + 0.000204 * tm * tm;
        k = 15.7 + (0.26 + beta) * f;
        enew = q / k + (0.26 * ta + beta * td) * (k - 15.7) / ((0.26 + beta) * k);
    };
    eval();
    accepted = 0;
    while (accepted < 10 && std::fabs(enew - e) > 0.05) {
        e = enew;
        ++accepted;
        eval();
    }
    et = (e - 32.0) * 5.0 / 9.0;
    cshe = k * 0.23659 / 4.186e6;
}

void set_met(HeatState& h, const Met& m) {
    auto& s = h.s;
    s.TAIR(1) = static_cast<float>(m.tair);
    s.TDEW(1) = static_cast<float>(m.tdew);
    s.WIND(1) = static_cast<float>(m.wind);
    s.WSC(1) = static_cast<float>(m.wsc);
    s.WINDH(1) = static_cast<float>(m.windh);
    s.SRON(1) = static_cast<float>(m.sron);
    s.SHADE(1) = static_cast<float>(m.shade);
    s.AFW(1) = static_cast<float>(m.afw);
    s.BFW(1) = static_cast<float>(m.bfw);
    s.CFW(1) = static_cast<float>(m.cfw);
}

TEST(EquilibriumTemperature, WarmDayAcceptsFourEstimates) {
    const Met m{20, 10, 2, 1, 2, 200, 1, 9.2, 0.46, 2};
    double et, cshe;
    int accepted;
    et_reference(m, et, cshe, accepted);
    EXPECT_EQ(accepted, 4);
    HeatState h;
    set_met(h, m);
    h.heat.EQUILIBRIUM_TEMPERATURE();
    EXPECT_NEAR(h.s.ET(1), 22.54f, 0.01f);
    EXPECT_NEAR(h.s.CSHE(1), 4.50e-6f, 0.005e-6f);
    EXPECT_NEAR(h.s.ET(1), et, 1e-3);
    EXPECT_NEAR(h.s.CSHE(1), cshe, 1e-4 * cshe);
}

TEST(EquilibriumTemperature, MatchesDoubleIterationOverMeteorology) {
    const Met cases[] = {
        {5, -2, 8, 0.8, 10, 0, 1, 9.2, 0.46, 2},      // cold windy night, 10 m anemometer
        {30, 22, 1, 1, 2, 850, 0.4, 6.9, 3.4, 1},     // hot shaded afternoon, linear wind function
        {15, 14, 0, 1, 2, 400, 1, 9.2, 0.46, 2},      // calm, humid
        {-5, -12, 12, 1, 7, 120, 1, 9.2, 0.46, 2},    // winter
    };
    for (const auto& m : cases) {
        SCOPED_TRACE(testing::Message() << "TAIR " << m.tair << " SRON " << m.sron);
        double et, cshe;
        int accepted;
        et_reference(m, et, cshe, accepted);
        HeatState h;
        set_met(h, m);
        h.heat.EQUILIBRIUM_TEMPERATURE();
        EXPECT_NEAR(h.s.ET(1), et, 5e-3);
        EXPECT_NEAR(h.s.CSHE(1), cshe, 1e-4 * cshe);
        EXPECT_GT(h.s.CSHE(1), 0.0f);
    }
}

TEST(EquilibriumTemperature, FirstEstimateAtTheDewPointKeepsIt) {
    // With air at the dew point the first estimate is Q/K + Td (K - 15.7)/K, which equals Td
    // when Q = 15.7 Td: choose the short-wave input for that.
    const double td_f = 10.0 * 1.8 + 32.0;
    const double rs = 15.7 * td_f - 3.1872e-8 * std::pow(td_f + 459.67, 4) + 1801.0;
    HeatState h;
    set_met(h, Met{10, 10, 3, 1, 2, rs / 7.60796, 1, 9.2, 0.46, 2});
    h.heat.EQUILIBRIUM_TEMPERATURE();
    EXPECT_NEAR(h.s.ET(1), 10.0f, 1e-5f);
}

TEST(EquilibriumTemperature, OtherWindExponentDoesNotDependOnThePreviousCall) {
    // For an exponent other than 1 or 2 the wind function a + b W^c (W/m2 per mmHg, W in m/s)
    // is carried into Btu/ft2/day and mph whatever exponent the call before had.
    const Met m{20, 10, 3, 1, 2, 200, 1, 9.2, 0.46, 1.5};
    double et, cshe;
    int accepted;
    et_reference(m, et, cshe, accepted);
    for (double before : {1.0, 2.0}) {
        HeatState h;
        set_met(h, Met{20, 10, 3, 1, 2, 200, 1, 9.2, 0.46, before});
        h.heat.EQUILIBRIUM_TEMPERATURE();
        set_met(h, m);
        h.heat.EQUILIBRIUM_TEMPERATURE();
        EXPECT_NEAR(h.s.ET(1), et, 5e-3) << before;
        EXPECT_NEAR(h.s.CSHE(1), cshe, 1e-4 * cshe) << before;
    }
}

double vapour_pressure(double t) {
    const double a = t > 0.0 ? 7.5 : 9.5, b = t > 0.0 ? 237.3 : 265.5;
    return std::exp(2.3026 * (a * t / (t + b) + 0.6609));
}

TEST(SurfaceTerms, VapourPressureThroughTheEvaporativeFlux) {
    // With f(W) = 1 the evaporative flux is Es - Ea itself.
    HeatState h;
    h.s.AFW(1) = 1.0f;
    h.s.BFW(1) = 0.0f;
    h.s.CFW(1) = 2.0f;
    h.s.WIND2(1) = 3.0f;
    h.s.TAIR(1) = 10.0f;
    h.s.TDEW(1) = 0.0f;
    const struct {
        float tsur;
        double es;
    } cases[] = {{0.0f, 4.58}, {20.0f, 17.534}, {-5.0f, 3.01}, {-1e-6f, 4.58}, {1e-6f, 4.58}};
    for (const auto& c : cases) {
        float tsur = c.tsur;
        h.heat.SURFACE_TERMS(tsur);
        EXPECT_NEAR(h.s.RE(1), c.es - 4.58, 0.005) << c.tsur;
    }
}

TEST(SurfaceTerms, FluxSignsAndMagnitudes) {
    struct Case {
        float tsur, tair, tdew, w;
        bool rh;
    };
    const Case cases[] = {
        {20.0f, 10.0f, 5.0f, 3.0f, false},  // warm water: evaporation and conduction out
        {5.0f, 20.0f, 15.0f, 3.0f, false},  // cold water, humid air: condensation, conduction in
        {20.0f, 10.0f, 5.0f, 3.0f, true},   // Ryan-Harleman, free and forced convection
        {5.0f, 20.0f, 15.0f, 2.0f, true},   // Ryan-Harleman, colder surface: forced part only
        {5.0f, 20.0f, 15.0f, 0.0f, true},   // Ryan-Harleman, calm and stable: no exchange
        {-3.0f, -10.0f, -15.0f, 5.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "TSUR " << c.tsur << " TAIR " << c.tair << " RH " << c.rh);
        HeatState h;
        h.s.AFW(1) = 9.2f;
        h.s.BFW(1) = 0.46f;
        h.s.CFW(1) = 2.0f;
        h.s.RHEVC_ON(1) = c.rh;
        h.s.TAIR(1) = c.tair;
        h.s.TDEW(1) = c.tdew;
        h.s.WIND2(1) = c.w;
        float tsur = c.tsur;
        h.heat.SURFACE_TERMS(tsur);

        const double ea = vapour_pressure(c.tdew), es = vapour_pressure(c.tsur);
        double f;
        if (c.rh) {
            const double tav = (c.tair + 273.0) / (1.0 - 0.378 * ea / 760.0);
            const double tsv = (c.tsur + 273.0) / (1.0 - 0.378 * es / 760.0);
            f = 3.59 * std::pow(std::max(tsv - tav, 0.0084 * c.w * c.w * c.w), 0.3333) + 4.26 * c.w;
        } else {
            f = 9.2 + 0.46 * c.w * c.w;
        }
        const double re = f * (es - ea), rc = 0.47 * f * (c.tsur - c.tair);
        EXPECT_NEAR(h.s.RE(1), re, 1e-4 * std::fabs(re) + 1e-4);
        EXPECT_NEAR(h.s.RC(1), rc, 1e-4 * std::fabs(rc) + 1e-4);
        EXPECT_NEAR(h.s.RB(1), 5.51e-8 * std::pow(c.tsur + 273.15, 4), 0.01);
        // Signs follow the vapour-pressure and temperature differences.
        EXPECT_EQ(h.s.RE(1) > 0.0f, es > ea && f > 0.0);
        EXPECT_EQ(h.s.RC(1) > 0.0f, c.tsur > c.tair && f > 0.0);
    }
    // Back radiation of water at 20 deg C: about 407 W/m2.
    HeatState h;
    float tsur = 20.0f;
    h.heat.SURFACE_TERMS(tsur);
    EXPECT_NEAR(h.s.RB(1), 406.9f, 0.2f);
}

}  // namespace
