// Silica and iron sources on the hand-built column: dissolved silica's planes with the sorbed
// settling that the surface cell only loses; particulate silica and iron settling only out of
// aerobic cells (a cell at exactly O2LIM is aerobic and anoxic both), iron released under anoxia.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kinetic_column.hpp"
#include "model/quality/flux_planes.hpp"
#include "model/quality/kinetic_sources.hpp"

namespace {

using kinetic_column::Column;
namespace fx = y4::flux;

TEST(DsiSources, PlanesNetAndSurfaceSettling) {
    Column c;
    auto& s = c.s;
    s.PSIDK(1) = 1.0e-6f, s.ORGSI(1) = 0.2f, s.DSIR(1) = 0.1f, s.PARTSI(1) = 0.5f;
    s.ALGSI(1) = 0.1f, s.ESI(1) = 0.2f;
    c.each_cell([&](int k, int i) {
        s.DSI(k, i) = 2.0f, s.PSI(k, i) = 1.0f;
        s.ALG(k, i, 1) = 1.0f, s.AGR(k, i, 1) = 1.0e-5f;
        s.EPC(k, i, 1) = 2.0f, s.EGR(k, i, 1) = 1.0e-5f;
        s.DO_ANOXIC(k, i) = i == 3 ? 1.0f : 0.0f;
        c.flux(k, i, fx::SEDIMENT_DECAY) = 1.0e-6f;
        c.flux(k, i, fx::SOD_DECAY) = 1.0e-5f;
        c.flux(k, i, fx::TISS_SETTLING_OUT) = 1.0e-6f;
        c.flux(k, i, fx::TISS_SETTLING_IN) = k == 2 ? 7.0f : 1.0e-6f;  // stale at the surface
    });
    for (int i = 1; i <= s.IMX; ++i) s.DSI(1, i) = std::numeric_limits<float>::quiet_NaN();
    s.DSI(2, 3) = 4.0f;
    y4::DSI_SOURCES(s);
    EXPECT_EQ(s.I, 5);
    EXPECT_FLOAT_EQ(c.flux(3, 3, fx::DSI_ALGAL_GROWTH), 1.0e-6f);
    EXPECT_FLOAT_EQ(c.flux(3, 3, fx::DSI_EPIPHYTON_GROWTH), 4.0e-6f);
    EXPECT_FLOAT_EQ(c.flux(3, 3, fx::DSI_PBSI_DECAY), 1.0e-6f);
    EXPECT_FLOAT_EQ(c.flux(3, 3, fx::DSI_SEDIMENT_DECAY), 2.0e-7f);
    EXPECT_FLOAT_EQ(c.flux(3, 3, fx::DSI_SOD_RELEASE), 1.0e-6f);
    EXPECT_EQ(c.flux(3, 2, fx::DSI_SOD_RELEASE), 0.0f);  // oxic
    EXPECT_FLOAT_EQ(c.flux(3, 3, fx::DSI_NET_SETTLING), (4.0e-6f - 2.0e-6f) * 0.5f);
    EXPECT_FLOAT_EQ(c.flux(2, 3, fx::DSI_NET_SETTLING), -4.0e-6f * 0.5f);
    EXPECT_FLOAT_EQ(c.flux(2, 4, fx::DSI_NET_SETTLING), -2.0e-6f * 0.5f);
    EXPECT_NEAR(s.DSISRC(3, 3), 1.0e-6f + 2.0e-7f + 1.0e-6f + 1.0e-6f - 1.0e-6f - 4.0e-6f, 1.0e-12f);
    c.each_cell([&](int k, int i) { EXPECT_TRUE(std::isfinite(s.DSISRC(k, i))); });
}

// Segment 2 is aerobic except layer 3; layer 4 sits exactly at O2LIM (aerobic and anoxic).
void set_oxygen_layers(Column& c) {
    auto& s = c.s;
    c.each_cell([&](int k, int i) {
        s.DO_AEROBIC(k, i) = k == 3 ? 0.0f : 1.0f;
        s.DO_ANOXIC(k, i) = k == 3 || k == 4 ? 1.0f : 0.0f;
    });
}

TEST(PsiSources, MortalityDissolutionAndAerobicSettling) {
    Column c;
    auto& s = c.s;
    set_oxygen_layers(c);
    s.PSIDK(1) = 1.0e-6f, s.PSIS(1) = 1.0e-5f, s.ALGSI(1) = 0.1f;
    c.each_cell([&](int k, int i) {
        s.PSI(k, i) = static_cast<float>(k);  // 2, 3, 4, 5 down the column
        s.ALG(k, i, 1) = 2.0f, s.AMR(k, i, 1) = 1.0e-6f;
    });
    y4::PSI_SOURCES(s);
    EXPECT_EQ(s.I, 5);
    const float w = 1.0e-5f;
    EXPECT_FLOAT_EQ(c.flux(2, 2, fx::PBSI_NET_SETTLING), -w * 2.0f * 2.0f);  // surface factor 2
    EXPECT_FLOAT_EQ(c.flux(3, 2, fx::PBSI_NET_SETTLING), w * 2.0f);          // in, nothing out
    EXPECT_FLOAT_EQ(c.flux(4, 2, fx::PBSI_NET_SETTLING), -w * 4.0f);         // out, nothing in
    EXPECT_FLOAT_EQ(c.flux(5, 2, fx::PBSI_NET_SETTLING), w * (4.0f - 5.0f)); // out to the bed
    EXPECT_FLOAT_EQ(c.flux(3, 2, fx::PBSI_ALGAL_MORTALITY), 2.0e-7f);
    EXPECT_FLOAT_EQ(c.flux(3, 2, fx::PBSI_DECAY), 3.0e-6f);
    EXPECT_FLOAT_EQ(s.PSISRC(3, 2), 2.0e-7f - 3.0e-6f + w * 2.0f);
}

TEST(FeSources, SettlingOutOfAerobicCellsAndAnoxicRelease) {
    Column c;
    auto& s = c.s;
    set_oxygen_layers(c);
    s.FES(1) = 2.0e-5f, s.FER(1) = 0.5f;
    c.each_cell([&](int k, int i) {
        s.FE(k, i) = 1.0f;
        c.flux(k, i, fx::SOD_DECAY) = 1.0e-5f;
    });
    y4::FE_SOURCES(s);
    EXPECT_EQ(s.I, 5);
    const float w = 2.0e-5f;
    EXPECT_FLOAT_EQ(c.flux(3, 2, fx::FE_NET_SETTLING), w);       // anoxic: receives, keeps its own
    EXPECT_EQ(c.flux(3, 2, fx::FE_SEDIMENT_RELEASE), 5.0e-6f);
    EXPECT_FLOAT_EQ(c.flux(4, 2, fx::FE_NET_SETTLING), -w);      // at O2LIM: settles
    EXPECT_EQ(c.flux(4, 2, fx::FE_SEDIMENT_RELEASE), 5.0e-6f);   // and is released
    EXPECT_EQ(c.flux(2, 2, fx::FE_SEDIMENT_RELEASE), 0.0f);
    EXPECT_FLOAT_EQ(s.FESRC(4, 2), 5.0e-6f - w);
    EXPECT_FLOAT_EQ(s.FESRC(2, 4), -w * 2.0f);  // the one-layer segment loses to its bed
}

}  // namespace
