// Solar radiation, equilibrium temperature and the surface heat terms (HEAT_EXCHANGE).
// The equilibrium temperature iterates in English units (deg F, Btu/ft2/day) as its coefficients
// were fitted; everything it returns is metric.
#include "model/heat/heat_exchange.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "model/state/state.hpp"

namespace y4 {

HEAT_EXCHANGE::HEAT_EXCHANGE(State& s) : s(s), kmx_(std::max(s.KMX, 0)) {
    const std::size_t n = static_cast<std::size_t>(kmx_) * static_cast<std::size_t>(std::max(s.NWB, 0));
    attenuation_x_.assign(n, std::numeric_limits<float>::quiet_NaN());  // matches no argument
    attenuation_.assign(n, 0.0f);
}

float HEAT_EXCHANGE::layer_attenuation(int k, int jw, float x) {
    const std::size_t n = static_cast<std::size_t>(jw - 1) * static_cast<std::size_t>(kmx_) + static_cast<std::size_t>(k - 1);
    if (attenuation_x_[n] == x) return attenuation_[n];
    attenuation_x_[n] = x;
    return attenuation_[n] = std::exp(x);
}

HEAT_EXCHANGE& make_heat_exchange(State& s) {
    if (!s.heat_exchange) s.heat_exchange = std::make_unique<HEAT_EXCHANGE>(s);
    return *s.heat_exchange;
}

void sun_position(State& s, float JDAY) {
    const int jw = s.JW;
    const float PI = s.PI;
    const float LONG = s.LONG(jw);
    // Standard meridian of the time zone, local hour of the day.
    const float STANDARD = 15.0f * std::trunc(LONG / 15.0f);
    const float HOUR = (JDAY - std::trunc(JDAY)) * 24.0f;
    // Day of the year: a Julian day past 365 wraps, with a leap day every fourth year.
    const int IYEAR = static_cast<int>(JDAY / 365.0f);
    const int NDAY = static_cast<int>(JDAY - 365.0f * static_cast<float>(IYEAR)) + IYEAR / 4;
    const float N = static_cast<float>(NDAY);

    s.EQTNEW = 0.170f * std::sin(4.0f * PI * (N - 80.0f) / 373.0f) - 0.129f * std::sin(2.0f * PI * (N - 8.0f) / 355.0f);
    s.HA(jw) = (HOUR - (LONG - STANDARD) * 0.0666667f + s.EQTNEW - 12.0f) * 0.261799f;

    // Declination by Spencer's series in the day angle.
    const float TAU = 2.0f * PI * (N - 1.0f) / 365.0f;
    s.DECL(jw) = 0.006918f - 0.399912f * std::cos(TAU) + 0.070257f * std::sin(TAU) -
                 0.006758f * std::cos(2.0f * TAU) + 0.000907f * std::sin(2.0f * TAU) -
                 0.002697f * std::cos(3.0f * TAU) + 0.00148f * std::sin(3.0f * TAU);

    const float PHI = s.LAT(jw) * 0.0174533f;
    const float DECL = s.DECL(jw);
    // Rounding can carry the sine a hair past 1 with the sun at the zenith.
    const float SINAL = std::clamp(
        std::sin(PHI) * std::sin(DECL) + std::cos(PHI) * std::cos(DECL) * std::cos(s.HA(jw)), -1.0f, 1.0f);
    s.A00(jw) = 57.29578f * std::asin(SINAL);
}

void HEAT_EXCHANGE::SOLAR_RADIATION(float& JDAY) {
    const int jw = s.JW;
    sun_position(s, JDAY);
    const float A = s.A00(jw);
    if (A > 0.0f) {
        const float C = s.CLOUD(jw);
        // Clear-sky radiation in Btu/ft2/h, made a daily total, reduced for cloud, in W/m2.
        const float CLEAR = 2.044f * A + 0.1296f * A * A - 0.001941f * A * A * A + 7.591E-6f * A * A * A * A;
        s.SRON(jw) = CLEAR * 24.0f * (1.0f - 0.0065f * C * C) * 0.1314f;
    } else {
        s.SRON(jw) = 0.0f;
    }
}

void HEAT_EXCHANGE::EQUILIBRIUM_TEMPERATURE() {
    const int jw = s.JW;
    const int i = s.I;
    const float TD = s.TDEW(jw) * 1.8f + 32.0f;
    const float TA = s.TAIR(jw) * 1.8f + 32.0f;
    const float RS = s.SRON(jw) * 7.60796f * s.SHADE(i);
    // Wind at 2 m in mph from a logarithmic profile with a roughness height of 0.003 m.
    const float W = s.WIND(jw) * s.WSC(i) * 2.23714f * 6.50229f / std::log(s.WINDH(jw) / 0.003f);
    // The b-term's unit factor takes W from mph back to m/s and W/m2 to Btu/ft2/day; for an
    // exponent other than 1 or 2 it is formed from those conversions.
    const float CFW = s.CFW(jw);
    if (CFW == 1.0f)
        FWC = 3.40106f;
    else if (CFW == 2.0f)
        FWC = 1.52041f;
    else
        FWC = 7.60796f / std::pow(2.23714f, CFW);
    const float FW = 7.60796f * s.AFW(jw) + FWC * s.BFW(jw) * std::pow(W, CFW);
    const float TAK = TA + 459.67f;
    const float QA = RS + 3.1872E-8f * TAK * TAK * TAK * TAK - 1801.0f;

    float E = TD;
    float K = 0.0f;
    float ENEW = 0.0f;
    auto evaluate = [&] {
        const float TM = (TD + E) * 0.5f;
        const float BETA = 0.255f - 0.0085f * TM + 0.000204f * TM * TM;
        K = 15.7f + (0.26f + BETA) * FW;
        ENEW = QA / K + (0.26f * TA + BETA * TD) * (K - 15.7f) / ((0.26f + BETA) * K);
    };
    evaluate();
    for (int j = 1; j <= 10 && std::fabs(ENEW - E) > 0.05f; ++j) {
        E = ENEW;
        evaluate();
    }
    s.ET(i) = (E - 32.0f) * 5.0f / 9.0f;
    s.CSHE(i) = K * 0.23659f / s.RHOWCP;
}

namespace {
// Saturation vapour pressure (mmHg) over water above 0 deg C and over ice at or below it.
float vapour_pressure(float T) {
    if (T > 0.0f) return std::exp(2.3026f * (7.5f * T / (T + 237.3f) + 0.6609f));
    return std::exp(2.3026f * (9.5f * T / (T + 265.5f) + 0.6609f));
}
}  // namespace

bool HEAT_EXCHANGE::Kept::holds(float x, float y) const {
    std::uint32_t a, b;
    std::memcpy(&a, &x, sizeof a);
    std::memcpy(&b, &y, sizeof b);
    return set && a == x_bits && b == y_bits;
}

float HEAT_EXCHANGE::Kept::keep(float x, float y, float v) {
    std::memcpy(&x_bits, &x, sizeof x_bits);
    std::memcpy(&y_bits, &y, sizeof y_bits);
    set = true;
    return value = v;
}

void HEAT_EXCHANGE::SURFACE_TERMS(float& TSUR) {
    const int jw = s.JW;
    const int i = s.I;
    const float TDEW = s.TDEW(jw);
    const float EA =
        air_vapour_.holds(TDEW, 0.0f) ? air_vapour_.value : air_vapour_.keep(TDEW, 0.0f, vapour_pressure(TDEW));
    const float ES = vapour_pressure(TSUR);
    const float W = s.WIND2(i);
    float FW;
    if (s.RHEVC_ON(jw)) {
        // Ryan-Harleman: free convection from the virtual-temperature difference plus forced.
        const float TAIRV = (s.TAIR(jw) + 273.0f) / (1.0f - 0.378f * EA / 760.0f);
        const float TSURV = (TSUR + 273.0f) / (1.0f - 0.378f * ES / 760.0f);
        const float DTV = std::max(TSURV - TAIRV, 0.0084f * W * W * W);
        FW = 3.59f * std::pow(DTV, 0.3333f) + 4.26f * W;
    } else {
        const float CFW = s.CFW(jw);
        const float WP = wind_power_.holds(W, CFW) ? wind_power_.value : wind_power_.keep(W, CFW, std::pow(W, CFW));
        FW = s.AFW(jw) + s.BFW(jw) * WP;
    }
    const float TK = TSUR + 273.15f;
    s.RE(i) = FW * (ES - EA);
    s.RC(i) = 0.47f * FW * (TSUR - s.TAIR(jw));
    s.RB(i) = 5.51E-8f * TK * TK * TK * TK;
}

}  // namespace y4
