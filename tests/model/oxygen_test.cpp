// Oxygen saturation against published solubility tables: fresh water at sea level (Benson and
// Krause 1984, as tabulated for 1 atm), sea water of salinity 35 (Weiss 1970, ml/l times
// 1.42903 mg/ml), and the pressure factor of a surface above sea level.
#include "model/chemistry/oxygen.hpp"

#include <gtest/gtest.h>

namespace {

using y4::SATO;

struct Row {
    float t, s;
    bool salt;
    float published;  // g/m3
    float curve;      // the value of the model's own curve, to four decimals
};

TEST(Sato, PublishedSolubilityAtSeaLevel) {
    const Row rows[] = {
        {0.0f, 0.0f, false, 14.621f, 14.6253f},
        {10.0f, 0.0f, false, 11.288f, 11.2899f},
        {20.0f, 0.0f, false, 9.092f, 9.0953f},
        {30.0f, 0.0f, false, 7.559f, 7.5549f},
        {10.0f, 35.0f, true, 9.029f, 9.0258f},
        {20.0f, 35.0f, true, 7.382f, 7.3984f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.t << " deg C, S " << r.s);
        const float c = SATO(r.t, r.s, 1.0f, r.salt);
        EXPECT_NEAR(c, r.published, 0.03f);
        EXPECT_NEAR(c, r.curve, 2.0e-4f);
    }
    // Sea water at freezing: within half a per cent of the table.
    const float cold_sea = SATO(0.0f, 35.0f, 1.0f, true);
    EXPECT_NEAR(cold_sea, 11.497f, 0.06f);
    EXPECT_NEAR(cold_sea, 11.4492f, 2.0e-4f);
}

TEST(Sato, PressureFactorScalesFreshAndSaltWater) {
    EXPECT_NEAR(SATO(20.0f, 0.0f, 0.9f, false), 8.1858f, 2.0e-4f);
    // About 1000 m above sea level.
    const float p = 0.887f;
    EXPECT_NEAR(SATO(20.0f, 0.0f, p, false), p * SATO(20.0f, 0.0f, 1.0f, false), 1.0e-5f);
    EXPECT_NEAR(SATO(20.0f, 35.0f, p, true), p * SATO(20.0f, 35.0f, 1.0f, true), 1.0e-5f);
}

TEST(Sato, SalinityOnlyWithTheSaltSwitch) {
    const float fresh = SATO(20.0f, 0.0f, 1.0f, false);
    EXPECT_EQ(SATO(20.0f, 35.0f, 1.0f, false), fresh);
    EXPECT_FLOAT_EQ(SATO(20.0f, 0.0f, 1.0f, true), fresh);
    EXPECT_LT(SATO(20.0f, 10.0f, 1.0f, true), fresh);
}

}  // namespace
