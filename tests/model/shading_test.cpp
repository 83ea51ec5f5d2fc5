// Topographic and vegetative shade of a segment: the sun placed by hand (altitude and azimuth)
// for the geometry, and by the day and hour over a valley for the whole path.
#include "model/heat/shading.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "model/heat/heat_exchange.hpp"
#include "model/state/state.hpp"

namespace {

constexpr float PI = 3.1415927f;
constexpr float DEG = PI / 180.0f;

// One waterbody, one branch, segment 2 of three, two layers; the water surface at 100 m
// (the top of layer 1, no depression), 20 m wide; no topography and no vegetation.
struct ShadeState {
    y4::State s;
    ShadeState() {
        s.IMX = 3;
        s.KMX = 2;
        for (auto* a : {&s.LAT, &s.LONG, &s.HA, &s.DECL, &s.A00, &s.SRON, &s.CLOUD}) a->allocate(1);
        s.READ_RADIATION.allocate(1);
        s.SLOPEANG.allocate(1);
        s.TOPOAZ.allocate(18);
        s.TOPO.allocate(3, 18);
        for (auto* a : {&s.SHADE, &s.PHI0, &s.VEGTOPL, &s.VEGTOPR, &s.VEGDSTL, &s.VEGDSTR, &s.SRFL1, &s.SRFL2,
                        &s.SRFR1, &s.SRFR2, &s.SRFJD1, &s.SRFJD2})
            a->allocate(3);
        s.KTI.allocate(3);
        s.Z.allocate(3);
        s.EL.allocate(2, 3);
        s.B.allocate(2, 3);
        s.JW = s.JB = 1;
        s.KT = 1;
        s.I = 2;
        s.KTI(2) = 1;
        s.EL(1, 2) = 100.0f;
        s.B(1, 2) = 20.0f;
        s.SRFJD1(2) = 0.0f;
        s.SRFJD2(2) = 366.0f;
        s.JDAYG = 180;
    }
    // The sun at altitude alt and azimuth az (degrees): on the equator sin(decl) = cos(az)·cos(alt).
    void place_sun(float alt, float az) {
        s.LAT(1) = 0.0f;
        s.A00(1) = alt;
        s.DECL(1) = std::asin(std::cos(az * DEG) * std::cos(alt * DEG));
        s.HA(1) = az < 180.0f ? -0.5f : 0.5f;
    }
    // Vegetation of the left or right bank: top elevation, distance from the centre line, and
    // the reduction factors in and out of the leaf period.
    void bank(bool left, float top, float dist, float leaf, float bare) {
        (left ? s.VEGTOPL : s.VEGTOPR)(2) = top;
        (left ? s.VEGDSTL : s.VEGDSTR)(2) = dist;
        (left ? s.SRFL1 : s.SRFR1)(2) = leaf;
        (left ? s.SRFL2 : s.SRFR2)(2) = bare;
    }
    float shade() {
        y4::SHADING(s);
        return s.SHADE(2);
    }
};

TEST(Shading, TopographyInterpolatedBetweenDirections) {
    const struct {
        int j1, j2;
        float a1, a2, az, alt_deg, expected;
    } cases[] = {
        {2, 3, 0.2f, 0.4f, 30.0f, 0.29f / DEG, 0.1f},   // 0.3 rad seen at 30 degrees: below it
        {2, 3, 0.2f, 0.4f, 30.0f, 0.31f / DEG, 1.0f},   // above it
        {18, 1, 0.2f, 0.4f, 350.0f, 0.29f / DEG, 0.1f}, // across north: directions 18 and 1
        {18, 1, 0.2f, 0.4f, 350.0f, 0.31f / DEG, 1.0f},
        {1, 2, 0.0f, 0.0f, 10.0f, 0.0f, 0.1f},          // sun on the horizon: topographic test
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "azimuth " << c.az << " altitude " << c.alt_deg);
        ShadeState f;
        f.s.TOPO(2, c.j1) = c.a1;
        f.s.TOPO(2, c.j2) = c.a2;
        f.place_sun(c.alt_deg, c.az);
        EXPECT_FLOAT_EQ(f.shade(), c.expected);
        EXPECT_FLOAT_EQ(f.s.TOPOAZ(10), 180.0f * DEG);
    }
}

TEST(Shading, NightIsDarkWhateverTheShadingData) {
    ShadeState f;
    f.place_sun(-0.5f, 90.0f);
    f.bank(true, 50.0f, 5.0f, 1.0f, 1.0f);
    f.s.SHADE(2) = 0.7f;
    EXPECT_EQ(f.shade(), 0.0f);
}

TEST(Shading, VegetationShadowAcrossTheChannel) {
    // Which bank's trees reach the water follows from the channel's orientation and the sun's
    // azimuth; an orientation outside 0..2 pi counts as the same direction within it.
    const struct {
        float phi0, az;
        bool left;
        float top, dist, leaf, expected;
        const char* what;
    } cases[] = {
        {0.0f, 90.0f, true, 110.0f, 12.0f, 0.8f, 0.3872f, "17.32 m shadow, 15.32 m on the water"},
        {0.0f, 270.0f, false, 110.0f, 12.0f, 0.8f, 0.3872f, "right bank in the afternoon"},
        {0.0f, 90.0f, false, 110.0f, 12.0f, 0.8f, 1.0f, "trees on the far bank only"},
        {-2.0f * PI, 90.0f, true, 110.0f, 12.0f, 0.8f, 0.3872f, "orientation a turn below 0"},
        {PI / 2.0f, 180.0f, true, 110.0f, 12.0f, 0.8f, 0.3872f, "oriented east, sun in the south"},
        {PI / 2.0f, 180.0f, false, 110.0f, 12.0f, 0.8f, 1.0f, "oriented east, trees on the other bank"},
        {-1.5f * PI, 180.0f, true, 110.0f, 12.0f, 0.8f, 0.3872f, "oriented east, given below 0"},
        {PI / 2.0f, 350.0f, false, 110.0f, 12.0f, 0.8f, 1.0f - 0.8f * (10.0f * 0.9848078f / 0.57735027f - 2.0f) / 20.0f,
         "oriented east, sun in the north"},
        {0.0f, 90.0f, true, 120.0f, 10.0f, 1.0f, 0.0f, "shadow wider than the water"},
        {0.0f, 90.0f, true, 110.0f, 40.0f, 0.8f, 1.0f, "set back beyond the shadow"},
        {0.0f, 90.0f, true, 95.0f, 12.0f, 0.8f, 1.0f, "lower than the water"},
        {0.0f, 90.0f, true, 110.0f, 12.0f, 1.6f, 0.0f, "reduction factor above 1"},
        // Sun 60 degrees off the channel: the shadow reaches sin(60) as far across.
        {0.0f, 60.0f, true, 110.0f, 12.0f, 0.8f, 1.0f - 0.8f * (10.0f * 0.8660254f / 0.57735027f - 2.0f) / 20.0f,
         "oblique sun"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShadeState f;
        f.s.PHI0(2) = c.phi0;
        f.bank(c.left, c.top, c.dist, c.leaf, 0.0f);
        f.place_sun(30.0f, c.az);
        EXPECT_NEAR(f.shade(), c.expected, 2e-4f);
    }
}

TEST(Shading, SunAlongTheChannelCastsNoShadeAcrossIt) {
    // An altitude whose cosine is below sin(decl) puts the sun due north (azimuth exactly 0).
    for (float phi0 : {0.0f, PI, PI / 2.0f}) {
        ShadeState f;
        f.s.PHI0(2) = phi0;
        f.s.LAT(1) = 0.0f;
        f.s.DECL(1) = 0.5f;
        f.s.HA(1) = -0.1f;
        f.s.A00(1) = 70.0f;
        f.bank(true, 130.0f, 10.0f, 1.0f, 1.0f);
        f.bank(false, 130.0f, 10.0f, 1.0f, 1.0f);
        // Across the channel the 30 m trees on the sun's bank throw 30/tan(70) m over the water.
        const float across = 1.0f - 30.0f / std::tan(70.0f * DEG) / 20.0f;
        EXPECT_NEAR(f.shade(), phi0 == PI / 2.0f ? across : 1.0f, 2e-4f) << phi0;
    }
}

TEST(Shading, LeafPeriodExcludesItsFirstDayAndIncludesItsLast) {
    const struct {
        int day;
        float expected;
    } cases[] = {{100, 1.0f}, {101, 0.3872f}, {200, 0.3872f}, {201, 1.0f}};
    for (const auto& c : cases) {
        ShadeState f;
        f.s.SRFJD1(2) = 100.0f;
        f.s.SRFJD2(2) = 200.0f;
        f.s.JDAYG = c.day;
        f.bank(true, 110.0f, 12.0f, 0.8f, 0.0f);
        f.place_sun(30.0f, 90.0f);
        EXPECT_NEAR(f.shade(), c.expected, 2e-4f) << c.day;
    }
}

TEST(Shading, ValleyShadesTheMorningButNotNoonWithRadiationReadFromFile) {
    // Hills 0.5 rad (29 degrees) high all round a river at 40 N, on the summer solstice; the sun
    // is placed from the day and hour because the radiation comes from the meteorology file.
    ShadeState f;
    f.s.READ_RADIATION(1) = true;
    f.s.LAT(1) = 40.0f;
    f.s.LONG(1) = 0.0f;
    for (int j = 1; j <= 18; ++j) f.s.TOPO(2, j) = 0.5f;
    const struct {
        float jday, expected;
    } cases[] = {{172.0f + 7.0f / 24.0f, 0.1f}, {172.5f, 1.0f}, {172.0f + 17.5f / 24.0f, 0.1f}, {172.0f, 0.0f}};
    for (const auto& c : cases) {
        f.s.JDAY = c.jday;
        EXPECT_FLOAT_EQ(f.shade(), c.expected) << c.jday;
        // The same position as the solar radiation computes.
        y4::State ref;
        for (auto* a : {&ref.LAT, &ref.LONG, &ref.HA, &ref.DECL, &ref.A00}) a->allocate(1);
        ref.JW = 1;
        ref.LAT(1) = 40.0f;
        y4::sun_position(ref, c.jday);
        EXPECT_EQ(f.s.A00(1), ref.A00(1));
        EXPECT_EQ(f.s.EQTNEW, ref.EQTNEW);
    }
}

}  // namespace
