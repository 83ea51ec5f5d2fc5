// Time-series and withdrawal-output records from the hand-built state of record_fixture.hpp,
// compared byte for byte with reviewed golden files; the station layer, the flow weighting, the
// dissolved-gas recomputation, the start-up check of the stations; and whole runs whose time
// series a user would plot.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "model/driver/run.hpp"
#include "model/output/time_series_output.hpp"
#include "model/record_fixture.hpp"
#include "runtime/clock.hpp"
#include "runtime/errors.hpp"
#include "runtime/screen/screen.hpp"
#include "support/test_support.hpp"

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::read_lines;
using y4::State;

namespace {

const fs::path GOLDEN = fs::path(TAVRIN_FIXTURES) / "records";

void open_time_series(State& s) {
    for (int n = 1; n <= s.NITSR; ++n) s.units.open(s.TSRUNIT(n), "tsr_" + std::to_string(n) + ".opt");
}

void open_withdrawal_outputs(State& s) {
    const char* prefix[4] = {"qwo_", "two_", "cwo_", "dwo_"};
    for (int j = 1; j <= s.NIWDO; ++j)
        for (int n = 1; n <= 4; ++n)
            s.units.open(s.WDOUNIT(j, n), prefix[n - 1] + std::to_string(s.IWDO(j)) + ".opt");
}


}  // namespace

TEST(TimeSeriesOutput, GoldenRecordsOfStationsAndOutputSegments) {
    testing_support::TempDir dir;
    auto s = records_fixture::make(dir.path());
    open_time_series(*s);
    open_withdrawal_outputs(*s);
    y4::write_time_series_record(*s);
    y4::write_withdrawal_record(*s);
    s->units.close_all();
    for (const char* name : {"tsr_1.opt", "tsr_2.opt", "tsr_3.opt", "qwo_5.opt", "two_5.opt", "cwo_5.opt",
                             "dwo_5.opt"})
        EXPECT_EQ(read_file(dir / name), read_file(GOLDEN / name)) << name << " differs from its golden file";
}

TEST(TimeSeriesOutput, StationLayerFromItsSelector) {
    testing_support::TempDir dir;
    auto s = records_fixture::make(dir.path());
    s->KTWB(1) = 4;  // the surface has dropped to layer 4
    struct Case {
        int segment;
        float etsr;
        int layer;
    };
    const Case cases[] = {
        {3, -3.0f, 3},   // a layer number is used as it stands, even above the surface layer
        {3, -4.7f, 4},   // and truncated
        {3, 0.0f, 4},    // depth 0: the surface layer, the first whose bottom lies deeper
        {3, 3.0f, 5},    // a depth on a layer bottom belongs to the layer below
        {4, 2.5f, 4},
        {4, 50.0f, 4},   // below the bottom of the segment: its bottom layer KB
    };
    for (const Case& c : cases) {
        s->ITSR(1) = c.segment, s->ETSR(1) = c.etsr;
        EXPECT_EQ(y4::station_layer(*s, 1, y4::station_waterbody(*s, c.segment)), c.layer)
            << "segment " << c.segment << " ETSR " << c.etsr;
    }
    // The boundary segments next to a waterbody's branches report for that waterbody.
    EXPECT_EQ(y4::station_waterbody(*s, 1), 1);
    EXPECT_EQ(y4::station_waterbody(*s, 6), 1);
    EXPECT_EQ(y4::station_waterbody(*s, 7), 2);
}

TEST(TimeSeriesOutput, IceAddsTheIceThicknessField) {
    testing_support::TempDir dir;
    auto s = records_fixture::make(dir.path());
    s->ICE_CALC(2) = true;  // ice in any waterbody
    open_time_series(*s);
    y4::write_time_series_record(*s);
    s->units.close_all();
    const std::string without = read_lines(GOLDEN / "tsr_1.opt").at(0);
    const std::string with = read_lines(dir / "tsr_1.opt").at(0);
    ASSERT_EQ(with.size(), without.size() + 10);
    EXPECT_EQ(with.substr(0, 100), without.substr(0, 100));
    EXPECT_EQ(with.substr(100, 10), "      0.05");
    EXPECT_EQ(with.substr(110), without.substr(100));
}

TEST(TimeSeriesOutput, StationOutsideTheGridIsRefused) {
    struct Case {
        int segment;
        float etsr;
        const char* layer;
    };
    const Case cases[] = {
        {3, -0.5f, "gives layer 0"},
        {4, -5.0f, "gives layer 5"},   // KB(4) = 4
        {3, -7.0f, "gives layer 7"},   // below the grid (KMX = 6)
        {12, 0.0f, "belongs to no waterbody"},
    };
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        auto s = records_fixture::make(dir.path());
        EXPECT_NO_THROW(y4::check_station_layers(*s));
        s->ITSR(2) = c.segment, s->ETSR(2) = c.etsr;
        try {
            y4::check_station_layers(*s);
            ADD_FAILURE() << "ETSR " << c.etsr << " at segment " << c.segment << " was accepted";
        } catch (const rt::InputError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("time-series station 2"), std::string::npos) << what;
            EXPECT_NE(what.find(c.layer), std::string::npos) << what;
            EXPECT_EQ(e.where().file, "y4_con.npt") << what;
        }
    }
}

TEST(TimeSeriesOutput, WithdrawalsCountedWhereTheirWaterLeaves) {
    testing_support::TempDir dir;
    auto s = records_fixture::make(dir.path());
    s->WD_INSTR(1) = 1;  // withdrawal 1 feeds another branch's upstream inflow this step
    open_withdrawal_outputs(*s);
    y4::write_withdrawal_record(*s);
    s->units.close_all();
    // Segment 3 now has nothing leaving, like segment 4: zero flow, temperature, concentrations.
    for (int seg : {3, 4}) {
        const std::string n = std::to_string(seg) + ".opt";
        EXPECT_EQ(read_file(dir / ("qwo_" + n)), " 100.250    0.00\n") << seg;
        EXPECT_EQ(read_file(dir / ("two_" + n)), " 100.250    0.00\n") << seg;
        EXPECT_EQ(read_file(dir / ("cwo_" + n)), "   100.250      0.00      0.00      0.00\n") << seg;
        EXPECT_EQ(read_file(dir / ("dwo_" + n)), "   100.250      0.00      0.00\n") << seg;
    }
    // Segment 5: withdrawal 2 (layers 3-4, 0.5 and 1.5 m^3/s) and the branch outlet (11.25 m^3/s
    // at 9.5 C) make one flow with one flow-weighted temperature.
    EXPECT_FLOAT_EQ(s->QOUTWDO(2), 13.25f);
    EXPECT_NEAR(s->TOUTWDO(2), (0.5 * 15.3 + 1.5 * 15.4 + 11.25 * 9.5) / 13.25, 1e-5);
}

TEST(TimeSeriesOutput, GasMarkedWithdrawalRecomputesOxygenSaturation) {
    testing_support::TempDir dir;
    auto s = records_fixture::make(dir.path());
    s->SPILL_GAS_WD(1, 1) = true;  // withdrawal 1 passes spillway 1
    open_withdrawal_outputs(*s);
    y4::write_withdrawal_record(*s);
    s->units.close_all();

    // Altitude factor of a withdrawal from the surface of its segment (layer 2, top at 108 m);
    // the last withdrawal summed (number 2, segment 5) leaves its factor set.
    auto altitude = [](int seg) { return std::pow(1.0 - (108.0 - (0.35 + 0.01 * seg) * 0.999f) / 1000.0 / 44.3f, 5.25); };
    const double palt = altitude(3);
    EXPECT_NEAR(s->PALT, altitude(5), 1e-6);
    // Percent saturation of the released oxygen (layers 2 and 3, 1 and 3 m^3/s), in place of the
    // derived value of the cells.
    double sum = 0.0;
    const double q[2] = {1.0, 3.0};
    for (int k = 2; k <= 3; ++k) {
        const double t = 10.0 + 3 + 0.1 * k;
        const double c = s->NDO + 0.01 * (10 * k + 3);
        const double sat = std::exp(7.7117 - 1.31403 * std::log(t + 45.93));
        sum += c / (sat * palt) * 100.0 * q[k - 2];
    }
    EXPECT_NEAR(s->CDOUTWDO(16, 1), sum / 4.0, 1e-3);
    // The other derived constituent keeps its cell values.
    EXPECT_NEAR(s->CDOUTWDO(1, 1), (1.0 * 1.23 + 3.0 * 1.33) / 4.0, 1e-5);
}

namespace {

// Replaces, in the control file of dir, the data line that follows the card header beginning
// with label.
void set_card(const fs::path& dir, const std::string& label, const std::string& data) {
    auto lines = read_lines(dir / "y4_con.npt");
    std::string out;
    bool found = false;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (!found && lines[n].rfind(label, 0) == 0 && n + 1 < lines.size()) {
            lines[n + 1] = data;
            found = true;
        }
        out += lines[n] + "\n";
    }
    ASSERT_TRUE(found) << "no card " << label;
    testing_support::write_file(dir / "y4_con.npt", out);
}

struct Sample {
    double jday, elws;
};

// The day and surface elevation of every record of a time-series file (after its eleven title
// records and the column labels).
std::vector<Sample> surface_series(const fs::path& file) {
    const auto lines = read_lines(file);
    std::vector<Sample> v;
    for (std::size_t n = 12; n < lines.size(); ++n)
        v.push_back({std::stod(lines[n].substr(0, 10)), std::stod(lines[n].substr(20, 10))});
    return v;
}

int run_case(const fs::path& dir) {
    rt::FixedClock clock;
    rt::Screen screen;
    return y4::run_model(dir, clock, screen);
}

}  // namespace

// The closed basin of the momentum tests: a wind of 15 m/s along 5 km of 9.5 m deep water to day
// 100.005, then calm. Stations at both ends every 0.0005 days (43.2 s).
TEST(TimeSeriesOutput, WindDrivenBasinShowsItsSeicheInTheFile) {
    testing_support::TempDir dir;
    testing_support::copy_dir(fs::path(TAVRIN_FIXTURES) / "wind_basin", dir.path());
    set_card(dir.path(), "TSR PLOT", "              ON       1       2");
    set_card(dir.path(), "TSR FREQ", "          0.0005");
    set_card(dir.path(), "TSR SEG ", "               2      11");
    set_card(dir.path(), "TSR LAYE", "             0.0     0.0");
    ASSERT_EQ(run_case(dir.path()), 0);

    const auto up = surface_series(dir / "tsr_1.opt");
    const auto down = surface_series(dir / "tsr_2.opt");
    ASSERT_EQ(up.size(), down.size());
    ASSERT_GT(up.size(), 100u);

    // The difference between the two ends changes sign every half period once the wind stops.
    // Longitudinal seiche period of the basin: 2 L / sqrt(g H) = 2 * 5000 / sqrt(9.81 * 9.5).
    const double period = 2.0 * 5000.0 / std::sqrt(9.81 * 9.5) / 86400.0;
    std::vector<double> crossings;
    int last_sign = 0;
    double largest = 0.0;
    for (std::size_t n = 0; n < up.size(); ++n) {
        const double d = up[n].elws - down[n].elws;
        largest = std::max(largest, std::fabs(d));
        if (up[n].jday < 100.005) continue;
        const int sign = d > 0.005 ? 1 : d < -0.005 ? -1 : 0;
        if (sign != 0 && last_sign != 0 && sign != last_sign) crossings.push_back(up[n].jday);
        if (sign != 0) last_sign = sign;
    }
    EXPECT_GE(largest, 0.02) << "no tilt of the surface shows in the file";
    ASSERT_GE(crossings.size(), 6u) << "the surface does not swing back and forth";
    const double half = (crossings.back() - crossings.front()) / static_cast<double>(crossings.size() - 1);
    // Samples 43 s apart and elevations to the centimetre: the period within a tenth.
    EXPECT_NEAR(2.0 * half, period, 0.1 * period);
}

// The example writes a time series at two stations and a spreadsheet file.
TEST(TimeSeriesOutput, ExampleWritesItsTimeSeriesAndSpreadsheet) {
    testing_support::TempDir dir;
    testing_support::copy_dir(fs::path(TAVRIN_EXAMPLES) / "reservoir", dir.path());
    ASSERT_EQ(run_case(dir.path()), 0);
    for (const char* name : {"tsr_1.opt", "tsr_2.opt"}) {
        const auto lines = read_lines(dir / name);
        ASSERT_GT(lines.size(), 13u) << name;
        EXPECT_EQ(lines[11].substr(0, 20), "      JDAY       DLT") << name;
        const double first = std::stod(lines[12].substr(0, 10));
        const double last = std::stod(lines.back().substr(0, 10));
        EXPECT_GE(first, 100.0) << name;
        EXPECT_GT(last, first) << name;
    }
    const auto spr = read_lines(dir / "spr.opt");
    ASSERT_GT(spr.size(), 1u);
    EXPECT_EQ(spr[0].substr(0, 11), "Constituent");
    EXPECT_NE(spr[1].find("Temperature"), std::string::npos);
}
