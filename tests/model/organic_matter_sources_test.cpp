// Organic matter sources on the hand-built column: with settling off the four sources sum to the
// algal and epiphyton inputs less the decay planes (labile-to-refractory conversion moves matter
// between pools, creating none); the particulate fraction APOM; and settling out of the bottom
// cell to the bed.
#include <gtest/gtest.h>

#include "kinetic_column.hpp"
#include "model/quality/flux_planes.hpp"
#include "model/quality/kinetic_sources.hpp"

namespace {

using kinetic_column::Column;
namespace fx = y4::flux;

void run_all(y4::State& s) {
    for (auto entry : {y4::LDOM_SOURCES, y4::RDOM_SOURCES, y4::LPOM_SOURCES, y4::RPOM_SOURCES}) {
        s.JW = 1, s.JB = 1, s.KT = 2, s.IU = 2, s.ID = 4;
        entry(s);
        EXPECT_EQ(s.I, 5);
    }
}

// Algal and epiphyton mortality and excretion, and decay fluxes that differ from cell to cell.
void set_organic_terms(Column& c, float apom) {
    auto& s = c.s;
    s.APOM(1) = apom, s.EPOM(1) = 0.6f;
    c.each_cell([&](int k, int i) {
        const float n = static_cast<float>(k + 4 * i);
        s.ALG(k, i, 1) = 1.5f, s.AER(k, i, 1) = 1.0e-6f, s.AMR(k, i, 1) = 2.0e-6f;
        s.EPC(k, i, 1) = 2.5f, s.EER(k, i, 1) = 3.0e-6f, s.EMR(k, i, 1) = 1.0e-6f;
        s.LPOM(k, i) = 0.5f * n, s.RPOM(k, i) = 0.2f * n;
        c.flux(k, i, fx::LDOM_DECAY) = 1.0e-7f * n;
        c.flux(k, i, fx::LDOM_DECAY_TO_RDOM) = 2.0e-7f * n;
        c.flux(k, i, fx::RDOM_DECAY) = 3.0e-8f * n;
        c.flux(k, i, fx::LPOM_DECAY) = 4.0e-7f * n;
        c.flux(k, i, fx::LPOM_DECAY_TO_RPOM) = 5.0e-7f * n;
        c.flux(k, i, fx::RPOM_DECAY) = 6.0e-8f * n;
    });
}

TEST(OrganicMatterSources, MassIdentityWithSettlingOff) {
    Column c;
    set_organic_terms(c, 0.3f);
    auto& s = c.s;
    s.POMS(1) = 0.0f;
    run_all(s);
    c.each_cell([&](int k, int i) {
        SCOPED_TRACE(testing::Message() << "cell " << k << "," << i);
        const float sources = s.LDOMSRC(k, i) + s.RDOMSRC(k, i) + s.LPOMSRC(k, i) + s.RPOMSRC(k, i);
        const float planes = c.flux(k, i, fx::LDOM_ALGAL_MORTALITY) + c.flux(k, i, fx::LDOM_EPIPHYTON_MORTALITY) +
                             c.flux(k, i, fx::LPOM_ALGAL_PRODUCTION) - c.flux(k, i, fx::LDOM_DECAY) -
                             c.flux(k, i, fx::RDOM_DECAY) - c.flux(k, i, fx::LPOM_DECAY) - c.flux(k, i, fx::RPOM_DECAY);
        EXPECT_NEAR(sources, planes, 1.0e-12f);
        // Every unit the algae and epiphyton lose reaches one of the pools.
        EXPECT_NEAR(c.flux(k, i, fx::LDOM_ALGAL_MORTALITY) + c.flux(k, i, fx::LPOM_ALGAL_PRODUCTION),
                    1.5f * (1.0e-6f + 2.0e-6f), 1.0e-12f);
        EXPECT_NEAR(c.flux(k, i, fx::LDOM_EPIPHYTON_MORTALITY), 2.5f * (0.4f * 1.0e-6f + 3.0e-6f), 1.0e-12f);
        EXPECT_EQ(c.flux(k, i, fx::LPOM_NET_SETTLING), 0.0f);
        EXPECT_EQ(c.flux(k, i, fx::RPOM_NET_SETTLING), 0.0f);
    });
}

TEST(OrganicMatterSources, AllParticulateMortalityAndSettlingToTheBed) {
    Column c;
    set_organic_terms(c, 1.0f);
    auto& s = c.s;
    s.POMS(1) = 1.0e-5f;
    run_all(s);
    // APOM = 1: mortality wholly to LPOM, excretion alone to LDOM.
    EXPECT_FLOAT_EQ(c.flux(3, 2, fx::LDOM_ALGAL_MORTALITY), 1.5e-6f);
    EXPECT_FLOAT_EQ(c.flux(3, 2, fx::LPOM_ALGAL_PRODUCTION), 3.0e-6f);
    // LPOM = 0.5 (k + 8) in segment 2: 5, 5.5, 6, 6.5 from the surface down.
    EXPECT_FLOAT_EQ(c.flux(2, 2, fx::LPOM_NET_SETTLING), -1.0e-5f * 5.0f * 2.0f);
    EXPECT_FLOAT_EQ(c.flux(3, 2, fx::LPOM_NET_SETTLING), 1.0e-5f * (5.0f - 5.5f));
    // The bottom cell loses to the bed more than the cleaner cell above gives it.
    EXPECT_LT(c.flux(5, 2, fx::LPOM_NET_SETTLING), 0.0f);
    EXPECT_LT(c.flux(5, 2, fx::RPOM_NET_SETTLING), 0.0f);
    EXPECT_FLOAT_EQ(s.LPOMSRC(3, 2), 3.0e-6f - 4.4e-6f + 1.0e-5f * -0.5f - 5.5e-6f);
    EXPECT_FLOAT_EQ(s.RPOMSRC(2, 4), 5.0e-7f * 18.0f - 1.0e-5f * 0.2f * 18.0f * 2.0f - 6.0e-8f * 18.0f);
}

}  // namespace
