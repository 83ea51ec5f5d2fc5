// Solar radiation and the surface heat exchange of the water: HEAT_EXCHANGE with its three entries.
// SOLAR_RADIATION places the sun over waterbody JW (hour angle, declination, altitude, equation
// of time) and sets the cloud-reduced clear-sky short-wave radiation SRON(JW);
// EQUILIBRIUM_TEMPERATURE finds ET(I) and CSHE(I) of segment I; SURFACE_TERMS sets the
// evaporative, conductive and back-radiation fluxes RE(I), RC(I), RB(I) of segment I for a given
// surface temperature. The State owns one object (State::heat_exchange), made by make_heat_exchange.
#pragma once

#include <cstdint>
#include <vector>

namespace y4 {

struct State;

// The sun's position over waterbody JW at day JDAY: writes EQTNEW, HA(JW), DECL(JW), A00(JW).
// Shared by SOLAR_RADIATION and SHADING (which places the sun itself when the radiation is read).
void sun_position(State& s, float JDAY);

class HEAT_EXCHANGE {
public:
    explicit HEAT_EXCHANGE(State& s);
    HEAT_EXCHANGE(const HEAT_EXCHANGE&) = delete;
    HEAT_EXCHANGE& operator=(const HEAT_EXCHANGE&) = delete;

    // Sun position and SRON(JW) for waterbody JW at day JDAY (not changed).
    void SOLAR_RADIATION(float& JDAY);
    // ET(I) (deg C) and CSHE(I) (m/s) of segment I of waterbody JW.
    void EQUILIBRIUM_TEMPERATURE();
    // RE(I), RC(I), RB(I) (W/m2, positive out of the water) of segment I at surface
    // temperature TSUR (deg C, not changed).
    void SURFACE_TERMS(float& TSUR);

    // Unit factor of the wind function's b-term, kept from the last EQUILIBRIUM_TEMPERATURE.
    float FWC = 0.0f;

    // exp(x) for the short-wave attenuation x of layer k of waterbody jw: kept with its
    // argument, since a layer's attenuation repeats from segment to segment and step to step
    // while its extinction and thickness do not change.
    float layer_attenuation(int k, int jw, float x);

private:
    // A value kept with the bits of the argument(s) it was computed from: the vapour pressure of
    // the dew point and the wind power of the evaporation, the same for every segment while the
    // inputs hold.
    struct Kept {
        std::uint32_t x_bits = 0, y_bits = 0;
        bool set = false;
        float value = 0.0f;
        bool holds(float x, float y) const;
        float keep(float x, float y, float v);
    };
    Kept air_vapour_, wind_power_;
    State& s;
    int kmx_ = 0;
    std::vector<float> attenuation_x_, attenuation_;
};

// Makes the state's HEAT_EXCHANGE object when it has none (a set-up call of the start-up);
// returns it.
HEAT_EXCHANGE& make_heat_exchange(State& s);

}  // namespace y4
