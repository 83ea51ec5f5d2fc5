// Surface layer addition and subtraction with the upstream segment changes: whole runs of the
// inflow basin filling past a layer top and draining below one (volume and heat balances close,
// the snapshot shows the change), the thresholds and the carry-over of heat and mass on a started
// basin, a sloping branch whose shallow upstream end loses and regains a segment with its bottoms
// lowered and raised, and the fatal end when a branch keeps too few segments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "model/hydro/layer_changes.hpp"
#include "model/state/messages.hpp"
#include "runtime/errors.hpp"
#include "tests/model/channel_cases.hpp"
#include "tests/model/hydro_fixture.hpp"

namespace {

using hydro_fixture::FixtureRun;
using hydro_fixture::set_card;
using channel_cases::draining_channel;
using channel_cases::replace_in;
using channel_cases::steady_inflow;
using channel_cases::with_surface;
namespace fs = std::filesystem;

// The inflow basin at `elws` filled by an inflow of q m^3/s at 20 C.
std::function<void(const fs::path&)> filling_basin(const char* elws, const char* q) {
    return with_surface(elws, 1, [=](const fs::path& dir) { steady_inflow(dir, q, "  20.000"); });
}

// Heat (degrees C times m^3), mass (g) and volume held by the active cells of branch 1.
template <class F>
double content(const y4::State& s, F value) {
    const int kt = s.KTWB(1);
    double sum = 0.0;
    for (int i = s.CUS(1); i <= s.DS(1); ++i) {
        sum += static_cast<double>(s.DLX(i)) * value(kt, i) * s.BHKT(i);
        for (int k = kt + 1; k <= s.KB(i); ++k) sum += static_cast<double>(s.DLX(i)) * value(k, i) * s.BH(k, i);
    }
    return sum;
}
double heat(const y4::State& s) { return content(s, [&](int k, int i) { return s.T2(k, i); }); }
double mass(const y4::State& s, int jc) { return content(s, [&](int k, int i) { return s.C2(k, i, jc); }); }
double volume(const y4::State& s) { return content(s, [](int, int) { return 1.0f; }); }

std::string file_text(y4::State& s, int unit, const fs::path& path) {
    s.units.flush(unit);
    return testing_support::read_file(path);
}


// The volume and energy balances of branch 1 close at the end of a run.
void expect_balances_close(const y4::State& s) {
    EXPECT_NEAR(s.VOLTBR(1), s.VOLSBR(1), 1e-4 * std::fabs(s.VOLSBR(1)) + 1.0);
    EXPECT_NEAR(s.ETBR(1), s.ESBR(1), 1e-6 * s.ESBR(1));
}

}  // namespace

// The basin at 109.78 m filled by 4 m^3/s: its surface passes 0.85 m above the top of layer 3,
// layer 2 becomes the surface layer of every segment, and nothing is lost on the way.
TEST(LayerChanges, FillingBasinGainsASurfaceLayer) {
    FixtureRun r("inflow_basin", filling_basin("109.780", "   4.000"));
    y4::State& s = *r.s;
    ASSERT_EQ(s.KTWB(1), 3);
    const int ntac = s.NTAC;
    r.loop();
    EXPECT_EQ(s.KTWB(1), 2);
    EXPECT_EQ(s.NTAC, ntac + 10);
    EXPECT_EQ(s.NTACMX, ntac + 10);
    for (int i = 2; i <= 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(s.Z(i), 0.0);
        EXPECT_LT(s.Z(i), 0.2);
        EXPECT_NEAR(s.BHKT(i), 20.0f * s.HKT(i), 1e-3f);
        EXPECT_FALSE(s.ONE_LAYER(i));
    }
    expect_balances_close(s);
    const std::string snp = file_text(s, s.SNPUNIT(1), r.dir() / "snp.opt");
    const auto at = snp.find("\n *************   Add layer 2 at Julian day = 100.0");
    ASSERT_NE(at, std::string::npos) << snp;
    const auto end = snp.find('\n', at + 1);
    EXPECT_EQ(snp.substr(end - 13, 13), "*************");
    EXPECT_NE(snp.substr(at, end - at).find("    NIT = "), std::string::npos);
}

// The channel drained from 109.0 m: its surface falls 0.6 m into layer 3, which is merged into
// layer 4.
TEST(LayerChanges, DrainingChannelLosesItsSurfaceLayer) {
    FixtureRun r("channel", draining_channel(1));
    y4::State& s = *r.s;
    ASSERT_EQ(s.KTWB(1), 3);
    const int ntac = s.NTAC;
    r.loop();
    EXPECT_EQ(s.KTWB(1), 4);
    EXPECT_EQ(s.NTAC, ntac - 10);
    EXPECT_EQ(s.NTACMN, ntac - 10);
    for (int i = 2; i <= 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(s.Z(i), 0.0);  // the head ends at 108.0 m, the top of layer 4
        EXPECT_GT(s.Z(i), -0.4);
        EXPECT_NEAR(s.BHKT(i), 20.0f * s.HKT(i), 1e-3f);
    }
    expect_balances_close(s);
    const std::string snp = file_text(s, s.SNPUNIT(1), r.dir() / "snp.opt");
    const auto at = snp.find("\n *************Subtract layer 3 at Julian day = 100.0");
    ASSERT_NE(at, std::string::npos) << snp;
    const std::string line = snp.substr(at + 1, snp.find('\n', at + 1) - at - 1);
    // The format asks for a third text item that is not there: the line ends after NIT.
    EXPECT_NE(line.find(" NIT = "), std::string::npos) << line;
    EXPECT_NE(line.back(), '*') << line;
}

// The channel drained with every segment needing nine layers: the first subtraction leaves none
// active, and the run ends with the insufficient-segments message in y4.err.
TEST(LayerChanges, BranchLeftWithTooFewSegmentsEndsTheRun) {
    FixtureRun r("channel", draining_channel(9));
    y4::State& s = *r.s;
    ASSERT_EQ(s.CUS(1), 2);
    EXPECT_THROW(r.loop(), rt::Stop);
    EXPECT_EQ(s.KTWB(1), 4);
    const std::string err = file_text(s, y4::ERR_UNIT, r.dir() / "y4.err");
    EXPECT_EQ(err.rfind("Fatal error - insufficient segments in branch 1\n", 0), 0u) << err;
    EXPECT_NE(err.find(" water surface layer = 4"), std::string::npos) << err;
}

// Surface deviations set by hand on the started basin (surface layer 4, constituents on): the
// decision thresholds, repeated changes, and the heat, dissolved solids and volume of the branch
// carried over exactly.
TEST(LayerChanges, ThresholdsAndCarryOver) {
    struct Case {
        const char* what;
        double z;
        int kt;
    };
    const Case cases[] = {
        {"exactly 0.85 H above the top adds none", -0.85f, 4},
        {"above it adds one", -0.86, 3},
        {"a second addition needs only 0.80 H", -1.81, 2},
        {"short of the second", -1.79, 3},
        {"exactly 0.60 H below the top removes none", 0.60f, 4},
        {"below it removes one", 0.61, 5},
        {"twice as far removes two", 1.7, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureRun r("inflow_basin", with_surface("108.500", 1, [](const fs::path& dir) {
            set_card(dir, "CST COMP", "              ON     OFF       1");
        }));
        y4::State& s = *r.s;
        ASSERT_EQ(s.KTWB(1), 4);
        s.NAC = 1;  // dissolved solids
        s.CN(1) = 1;
        for (int i = 1; i <= 12; ++i) {
            s.Z(i) = c.z - 0.001;
            for (int k = 2; k <= 11; ++k) {
                s.T2(k, i) = 5.0f + k + 0.1f * i;
                s.C2(k, i, 1) = 100.0f - 3.0f * k + i;
                s.U(k, i) = 0.01f * k;
            }
        }
        s.Z(5) = s.Z(7) = c.z;  // the lowest surface, twice: the first one is kept
        const double h0 = heat(s), m0 = mass(s, 1), v0 = volume(s), e0 = s.ENLAYBR(1);
        y4::surface_layer_changes(s);
        EXPECT_EQ(s.KTWB(1), c.kt);
        EXPECT_EQ(s.IZMIN(1), 5);
        EXPECT_NEAR(heat(s), h0, 1e-6 * h0);
        EXPECT_NEAR(mass(s, 1), m0, 1e-6 * m0);
        EXPECT_NEAR(volume(s), v0, 1e-6 * v0);
        EXPECT_EQ(s.ENLAYBR(1), e0);  // no segment came or went
        const int kt = s.KTWB(1);
        if (kt < 4) {  // the new surface cells copy the layer below
            EXPECT_EQ(s.T2(kt, 6), s.T2(kt + 1, 6));
            EXPECT_EQ(s.U(kt, 6), s.U(kt + 1, 6));
        }
        if (kt == 5) {  // velocities merged by face area
            EXPECT_GT(s.U(5, 6), 0.04f);
            EXPECT_LT(s.U(5, 6), 0.05f);
        }
        EXPECT_EQ(s.VOLSR(1), 0.0);
    }
}

// A gently sloping basin (slope 0.00002) whose upstream segment 2 is shallow (bottom layer 5) and
// whose active segments need two layers. Surface deviations set by hand drive the surface layer
// from 3 down to 6 and back to 4: segment 2 drops out, the dry bottoms are lowered, then raised
// back, and segment 2 comes in again from segment 3; the heat that goes and comes is booked.
TEST(LayerChanges, SlopingBranchLosesAndRegainsItsShallowUpstreamSegment) {
    FixtureRun r("inflow_basin", with_surface("109.500", 2, [](const fs::path& dir) {
        auto lines = testing_support::read_lines(dir / "bth.npt");
        std::string out;
        for (std::size_t n = 0; n < lines.size(); ++n) {
            if (n >= 2 && lines[n - 2].rfind("Widths B of segment 2,", 0) == 0) {
                lines[n] = "  20.000  20.000  20.000  20.000  20.000   0.000   0.000   0.000   0.000   0.000";
                lines[n + 1] = "   0.000   0.000";
            }
            out += lines[n] + "\n";
        }
        testing_support::write_file(dir / "bth.npt", out);
        replace_in(dir / "y4_con.npt", "       0       2     0.0", "       0       2 0.00002");
    }));
    y4::State& s = *r.s;
    ASSERT_EQ(s.KTWB(1), 3);
    ASSERT_EQ(s.KB(2), 5);
    ASSERT_EQ(s.KB(1), 5);
    ASSERT_EQ(s.CUS(1), 2);
    ASSERT_NE(s.SLOPE(1), 0.0f);
    for (int i = 1; i <= 12; ++i)
        for (int k = 2; k <= 11; ++k) s.T2(k, i) = 5.0f + k + 0.1f * i;

    // One change: every deviation set to z, then the layer block.
    auto change = [&](double z) {
        for (int i = 1; i <= 12; ++i) s.Z(i) = z;
        const double h0 = heat(s), e0 = s.ENLAYBR(1);
        y4::surface_layer_changes(s);
        // What the active cells gained or lost is what the branch booked.
        EXPECT_NEAR(heat(s) - h0, s.ENLAYBR(1) - e0, 1e-6 * h0);
    };
    change(0.7);  // KT 4: segment 2 keeps two layers
    EXPECT_EQ(s.KTWB(1), 4);
    EXPECT_EQ(s.CUS(1), 2);
    const double e0 = s.ENLAYBR(1);
    change(0.7);  // KT 5: segment 2 has one layer and leaves
    EXPECT_EQ(s.KTWB(1), 5);
    EXPECT_EQ(s.CUS(1), 3);
    EXPECT_GT(e0 - s.ENLAYBR(1), 0.0);
    EXPECT_EQ(s.T2(5, 2), 0.0f);
    EXPECT_EQ(s.KB(2), 5);
    change(0.7);  // KT 6: the dry bottoms of segments 1 and 2 are lowered to it
    EXPECT_EQ(s.KTWB(1), 6);
    EXPECT_EQ(s.IZMIN(1), 3);
    EXPECT_EQ(s.KB(1), 6);
    EXPECT_EQ(s.KB(2), 6);
    EXPECT_EQ(s.CUS(1), 3);
    change(-0.9);  // KT 5: the lowered bottoms are raised back; segment 2 still too shallow
    EXPECT_EQ(s.KTWB(1), 5);
    EXPECT_EQ(s.KB(1), 5);
    EXPECT_EQ(s.KB(2), 5);
    EXPECT_EQ(s.CUS(1), 3);
    change(-0.9);  // KT 4: segment 2 has two layers again and comes in from segment 3
    EXPECT_EQ(s.KTWB(1), 4);
    EXPECT_EQ(s.CUS(1), 2);
    EXPECT_EQ(s.T2(4, 2), s.T2(4, 3));
    EXPECT_EQ(s.T2(5, 2), s.T2(5, 3));
    EXPECT_EQ(s.Z(2), s.Z(3));

    const std::string wrn = file_text(s, y4::WRN_UNIT, r.dir() / "y4.wrn");
    EXPECT_EQ(wrn, "Lowering segment        1 on iteration        0 at Julian day 100.000\n"
                   "Lowering segment        2 on iteration        0 at Julian day 100.000\n"
                   "Raising bottom layer at segment        1 on iteration        0 at Julian day 100.000\n"
                   "Raising bottom layer at segment        2 on iteration        0 at Julian day 100.000\n");
    EXPECT_TRUE(s.WARNING_OPEN);
    const std::string snp = file_text(s, s.SNPUNIT(1), r.dir() / "snp.opt");
    EXPECT_NE(snp.find("\n                  Subtract segments 2 through 2\n"), std::string::npos) << snp;
    EXPECT_NE(snp.find("\n                  Add segments 2 through 2\n"), std::string::npos) << snp;
}

// The low-water rule on the started basin with its surface layer moved to KMX-1 of a sloping
// branch: the single-layer segment of the lowest surface keeps its layer; the warning file is
// opened in either case, and holds a record only past 0.99 H.
TEST(LayerChanges, LowWaterKeepsTheLastLayer) {
    struct Case {
        double z;
        const char* wrn;
    };
    const Case cases[] = {
        {0.95, ""},
        {1.0, "Low water in segment 5 water surface deviation = 1.000 at day 100.000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        FixtureRun r("inflow_basin", with_surface("108.500", 1, [](const fs::path&) {}));
        y4::State& s = *r.s;
        s.KTWB(1) = s.KMX - 1;
        ASSERT_FLOAT_EQ(s.H(s.KMX - 1, 1), 1.0f);
        s.SLOPE(1) = 0.001f;
        s.WARNING_OPEN = false;
        for (int i = 1; i <= 12; ++i) s.Z(i) = 0.1;
        s.Z(5) = c.z;
        s.ONE_LAYER(5) = true;
        y4::surface_layer_changes(s);
        EXPECT_EQ(s.KTWB(1), s.KMX - 1);
        EXPECT_EQ(s.IZMIN(1), 5);
        EXPECT_TRUE(s.WARNING_OPEN);
        EXPECT_EQ(file_text(s, y4::WRN_UNIT, r.dir() / "y4.wrn"), c.wrn);
    }
}

// A segment marked as holding only the removed layer: its temperature and velocity are not merged,
// and the branch loses the heat of its old surface volume at the new surface layer's temperature.
TEST(LayerChanges, SingleLayerSegmentIsNotMergedOnSubtraction) {
    FixtureRun r("inflow_basin", with_surface("108.500", 1, [](const fs::path&) {}));
    y4::State& s = *r.s;
    ASSERT_EQ(s.KTWB(1), 4);
    for (int i = 1; i <= 12; ++i) {
        s.Z(i) = 0.61;
        for (int k = 2; k <= 11; ++k) {
            s.T2(k, i) = 5.0f + k;
            s.U(k, i) = 0.01f * k;
        }
    }
    s.ONE_LAYER(6) = true;
    const double vol_before = s.VOLKT(6), e0 = s.ENLAYBR(1);
    y4::surface_layer_changes(s);
    ASSERT_EQ(s.KTWB(1), 5);
    EXPECT_EQ(s.T2(5, 6), 10.0f);
    EXPECT_EQ(s.U(5, 6), 0.01f * 5);
    EXPECT_GT(s.T2(5, 7), 9.0f);  // a neighbour takes in the cooler removed layer
    EXPECT_LT(s.T2(5, 7), 10.0f);
    EXPECT_NEAR(s.ENLAYBR(1) - e0, -10.0 * vol_before, 1e-9 * vol_before);
}
