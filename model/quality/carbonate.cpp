// Inorganic carbon: TIC_SOURCES, the source/sink rate of total inorganic carbon in every active
// cell of a branch with the carbon dioxide exchange at ice-free surfaces; and
// CARBONATE_EQUILIBRIUM, pH and the carbonate species of every active cell from inorganic carbon,
// alkalinity, temperature and dissolved solids or salinity (derived planes 20 to 23).
#include <cmath>

#include "model/state/state.hpp"
#include "model/quality/carbonate.hpp"
#include "model/quality/flux_planes.hpp"
#include "model/quality/kinetic_source_support.hpp"
#include "model/quality/kinetic_sources.hpp"
#include "model/quality/kinetics.hpp"

namespace y4 {

namespace {

using namespace flux;

constexpr int PH = 20, CO2 = 21, HCO3 = 22, CO3 = 23;  // derived planes

// The search of carbonate_log_h over any pow10 of the same bits.
template <class Pow10>
float log_h_search(const CarbonateConstants& c, float tic, float alk, float previous_ph, Pow10&& p10) {
    const float ticm = tic / 12000.0f, alkm = alk / 50000.0f;
    // Steps of 1, 0.1 and 0.01 upward in log10 of the hydrogen-ion activity, each pass stopping
    // at the first point where the charge balance is no longer positive and stepping back.
    float x = previous_ph > 0.0f ? -previous_ph - 2.1f : -14.0f;
    for (const float step : {1.0f, 0.1f, 0.01f}) {
        for (int n = 1; n <= 12; ++n) {
            x += step;
            if (c.charge_balance(p10(x), ticm, alkm) <= 0.0f) break;
        }
        x -= step;
    }
    return x;
}

}  // namespace

StrengthTerms strength_terms(float S) {
    const float r = std::sqrt(S), S2 = S * S;
    StrengthTerms g;
    g.G1 = pow10(0.004745694f - 0.5085f * r / (1.0f + 1.3124f * r) + 0.04160762f * S - 0.009284843f * S2);
    g.G2 = pow10(0.01205665f - 2.034f * r / (1.0f + 1.4765f * r) + 0.09715745f * S - 0.02067746f * S2);
    g.G0 = pow10(0.0755f * S);
    return g;
}

TemperatureTerms temperature_terms(float t) {
    const float tk = t + 273.15f;
    TemperatureTerms k;
    k.KW = pow10(102.24447f * std::log10(tk) + 13323.0f / tk - 283.971f - 0.05069842f * tk - 1119669.0f / (tk * tk));
    k.K1 = pow10(14.8435f - 3404.71f / tk - 0.032786f * tk);
    k.K2 = pow10(6.498f - 2902.39f / tk - 0.02379f * tk);
    return k;
}

CarbonateConstants::CarbonateConstants(const StrengthTerms& g, const TemperatureTerms& k)
    : G1(g.G1), KW(k.KW / g.G1), K1(k.K1 * g.G0 / g.G1), K2(k.K2 * g.G1 / g.G2) {}

float CarbonateConstants::charge_balance(float h, float tic_molar, float alk_molar) const {
    return tic_molar * K1 * h / (h * h + K1 * h + K1 * K2) * (1.0f + 2.0f * K2 / h) + KW / h - alk_molar -
           h / G1;
}

float ionic_strength(const State& s, int jw, float c1) {
    // Water that carries neither dissolved solids nor salinity is taken to hold nothing dissolved.
    float S = 0.0f;
    if (s.TDS_DENSITY(jw)) S = 2.5e-5f * c1;
    if (s.SALT_DENSITY(jw)) S = 0.00147f + 0.019885f * c1 + 3.8e-5f * (c1 * c1);
    return S;
}

float carbonate_log_h(const CarbonateConstants& c, float tic, float alk, float previous_ph) {
    return log_h_search(c, tic, alk, previous_ph, pow10);
}

float carbonate_log_h(const CarbonateConstants& c, float tic, float alk, float previous_ph, Pow10Memo& p10) {
    return log_h_search(c, tic, alk, previous_ph, p10);
}

void TIC_SOURCES(State& s) {
    const int jw = s.JW, kt = s.KT;
    auto& F = s.KIN_FLUX;
    auto& cbod_c = s.kinetics->CBOD_C;
    kinetic_sources::zero_sum_planes(s, {TIC_ALGAL_UPTAKE, TIC_EPIPHYTON_UPTAKE});

    const float co2r = s.CO2R(jw), orgc = s.ORGC(jw);

    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        // One layer or four, the sums over the groups kept in registers in the order the planes
        // would receive them.
        kinetic_sources::down_column(kt, s.KB(i), [&](int k, auto zero) {
            using T = decltype(zero);
            using kinetic_sources::at, kinetic_sources::put;
            auto f = [&](int plane) { return at<T>(&F(k, i, plane)); };
            T cbod = zero, algal = zero, epiphyton = zero;
            for (int jbod = 1; jbod <= s.NBOD; ++jbod)
                cbod += s.BODC(jbod) * at<T>(&s.CBOD_DECAY(k, i, jbod)) * at<T>(&s.BOD(k, i, jbod));
            for (int ja = 1; ja <= s.NAL; ++ja)
                algal += (at<T>(&s.ARR(k, i, ja)) - at<T>(&s.AGR(k, i, ja))) * s.ALGC(ja) * at<T>(&s.ALG(k, i, ja));
            for (int je = 1; je <= s.NEP; ++je)
                epiphyton += (at<T>(&s.ERR(k, i, je)) - at<T>(&s.EGR(k, i, je))) * s.EC(je) * at<T>(&s.EPC(k, i, je));
            put(&cbod_c(k, i), cbod);
            put(&F(k, i, TIC_ALGAL_UPTAKE), algal);
            put(&F(k, i, TIC_EPIPHYTON_UPTAKE), epiphyton);
            put(&s.TICSRC(k, i), co2r * f(SOD_DECAY) * at<T>(&s.DO_PRESENT(k, i)) + algal + epiphyton +
                                     (f(LPOM_DECAY) + f(RPOM_DECAY) + f(LDOM_DECAY) + f(RDOM_DECAY) +
                                      f(SEDIMENT_DECAY)) *
                                         orgc +
                                     cbod);
        });

        if (!s.ICE(i)) {
            // The transfer velocity of this step: the same value DO_SOURCES stored when dissolved
            // oxygen is simulated, and a current one when it is not.
            GAS_TRANSFER(s);
            // Carbon dioxide saturation against the carbon dioxide of the last equilibrium.
            const float saturation = 0.286f * std::exp(-0.0314f * s.T1(kt, i) * s.PALT);
            s.TICSRC(kt, i) += kinetic_sources::through_surface(
                s, i, (saturation - s.CDER(kt, i, CO2)) * 0.923f * s.REAER_RATE(i));
        }
    }
}

void CARBONATE_EQUILIBRIUM(State& s) {
    const int jw = s.JW, kt = s.KT;
    // The library's results for the arguments met so far, each computed once: the temperature
    // and the ionic strength often repeat down a column, the search's points from cell to cell.
    CarbonateMemos& memo = *s.kinetics->carbonate_memos;
    Pow10Memo& p10 = memo.p10;
    auto& by_temperature = memo.by_temperature;
    auto& by_strength = memo.by_strength;
    for (s.I = s.IU; s.I <= s.ID; ++s.I) {
        const int i = s.I;
        for (int k = kt; k <= s.KB(i); ++k) {
            const float tic = s.TIC(k, i);
            const float S = ionic_strength(s, jw, s.CONC_KIN(k, i, 1)), t = s.T2(k, i);
            const CarbonateConstants c(by_strength(S), by_temperature(t));
            const float x = carbonate_log_h(c, tic, s.ALK(k, i), s.CDER(k, i, PH), p10);
            const float h = p10(x);
            s.CDER(k, i, PH) = -x;
            s.CDER(k, i, CO2) = tic / (1.0f + c.K1 / h + c.K1 * c.K2 / (h * h));
            s.CDER(k, i, HCO3) = tic / (1.0f + h / c.K1 + c.K2 / h);
            s.CDER(k, i, CO3) = tic / (1.0f + h / c.K2 + h * h / (c.K1 * c.K2));
        }
    }
}

}  // namespace y4
