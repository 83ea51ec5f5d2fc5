// Profile, spreadsheet, vector-plot, contour-plot and kinetic-flux records, written from a small
// state built by hand (two waterbodies; the first has every output on) and compared byte for
// byte with reviewed golden files; the flux averaging, paging, reset and unformatted form.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/output/output_records.hpp"
#include "model/record_fixture.hpp"
#include "support/test_support.hpp"

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::read_lines;
using y4::State;

namespace {

const fs::path GOLDEN = fs::path(TAVRIN_FIXTURES) / "records";

// Opens the waterbody's file of one kind on its unit, writes one record and closes it.
std::string write_one(State& s, const fs::path& dir, const std::string& name, int unit,
                      const std::function<void(State&)>& writer,
                      rt::Form form = rt::Form::Formatted) {
    s.units.open(unit, name, rt::Status::Unknown, form);
    s.JW = 1;
    writer(s);
    s.units.close(unit);
    return read_file(dir / name);
}

}  // namespace

TEST(OutputRecords, GoldenRecordOfEveryKind) {
    struct Case {
        const char* file;
        int unit;
        void (*writer)(State&);
    };
    testing_support::TempDir dir;
    auto s = records_fixture::make(dir.path());
    const Case cases[] = {
        {"prf.opt", s->PRFUNIT(1), y4::write_profile_record},
        {"spr.opt", s->SPRUNIT(1), y4::write_spreadsheet_record},
        {"vpl.opt", s->VPLUNIT(1), [](State& st) { y4::write_vector_plot_record(st, st.units); }},
        {"cpl.opt", s->CPLUNIT(1), [](State& st) { y4::write_contour_plot_record(st, st.units); }},
        {"flx.opt", s->FLXUNIT(1), y4::write_flux_record},
    };
    for (const Case& c : cases) {
        const std::string got = write_one(*s, dir.path(), c.file, c.unit, c.writer);
        EXPECT_EQ(got, read_file(GOLDEN / c.file)) << c.file << " differs from its golden file";
    }
}

TEST(OutputRecords, ProfileRecordCountContinuesFromItsStartValue) {
    testing_support::TempDir dir;
    auto s = records_fixture::make(dir.path());
    s->PRFREC(1) = 6;  // six records written before a restart
    s->units.open(s->PRFUNIT(1), "prf.opt");
    s->JW = 1;
    y4::write_profile_record(*s);
    y4::write_profile_record(*s);
    s->units.close(s->PRFUNIT(1));
    std::vector<std::string> dates;
    for (const auto& l : read_lines(dir / "prf.opt"))
        if (l.find(',') != std::string::npos) dates.push_back(l);
    ASSERT_EQ(dates.size(), 2u);
    EXPECT_EQ(dates[0].substr(dates[0].size() - 8), "       7");
    EXPECT_EQ(dates[1].substr(dates[1].size() - 8), "       8");
    EXPECT_EQ(s->PRFREC(1), 8);
}

TEST(OutputRecords, SpreadsheetMarksCellsBelowTheSegmentBottom) {
    testing_support::TempDir dir;
    auto s = records_fixture::make(dir.path());
    write_one(*s, dir.path(), "spr.opt", s->SPRUNIT(1), y4::write_spreadsheet_record);
    // Segment 5 (second column) ends at layer 4; layer 5 exists in segment 2 (KBMAX 5).
    int marked = 0, lines = 0;
    for (const auto& l : read_lines(dir / "spr.opt")) {
        ++lines;
        // Columns: label 38, JDAY 10, depth 10, then (elevation 10, value 10) per segment.
        const std::string seg5 = l.substr(38 + 20 + 20 + 10, 10);
        if (seg5 == "     m    ") {
            ++marked;
            EXPECT_NE(l.substr(38 + 20 + 10, 10), "     m    ") << "segment 2 has layer 5: " << l;
            EXPECT_NE(l.substr(38 + 20 + 20, 10).find_first_not_of(' '), std::string::npos)
                << "the elevation column stays filled: " << l;
        }
    }
    // One line per variable (temperature, TDS, DO, %DO) for layer 5.
    EXPECT_EQ(marked, 4);
    EXPECT_EQ(lines, 4 * 4);
}

TEST(OutputRecords, FluxTitleRepeatsWhenThePageIsFull) {
    // KMX - KTWB = 4: the title sets the count to 18, each block adds 10; after the sixth block
    // the count (78) passes 72 and the seventh block starts with the title again.
    testing_support::TempDir dir;
    auto s = records_fixture::make(dir.path());
    s->units.open(s->FLXUNIT(1), "flx.opt");
    s->JW = 1;
    for (int n = 0; n < 4; ++n) {  // two active fluxes: two blocks per record
        s->ELTMF(1) = 86400.0f;
        y4::write_flux_record(*s);
    }
    s->units.close(s->FLXUNIT(1));
    const auto lines = read_lines(dir / "flx.opt");
    std::vector<int> titles, blocks;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lines[n] == s->TITLE(1).str()) titles.push_back(static_cast<int>(n));
        if (lines[n].find("Julian Date =") != std::string::npos) blocks.push_back(static_cast<int>(n));
    }
    ASSERT_EQ(blocks.size(), 8u);
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_LT(titles[0], blocks[0]);
    EXPECT_GT(titles[1], blocks[5]);
    EXPECT_LT(titles[1], blocks[6]);
    EXPECT_EQ(s->FLXLINES, 18 + 2 * 10);
}

TEST(OutputRecords, FluxRecordResetsOnlyItsOwnWaterbody) {
    testing_support::TempDir dir;
    auto s = records_fixture::make(dir.path());
    const int other = records_fixture::OTHER_SEGMENT;
    s->KF_SUM(3, other, 3) = 77.0f;  // waterbody 2 has not reported yet
    s->KIN_FLUX(3, 1, 7) = 1.0f;     // boundary segment of waterbody 1
    write_one(*s, dir.path(), "flx.opt", s->FLXUNIT(1), y4::write_flux_record);
    EXPECT_EQ(s->ELTMF(1), 0.0f);
    for (int i = 1; i <= 6; ++i)
        for (int k = 1; k <= s->KMX; ++k) {
            EXPECT_EQ(s->KF_SUM(k, i, 3), 0.0f) << k << "," << i;
            EXPECT_EQ(s->KF_SUM(k, i, 7), 0.0f) << k << "," << i;
            EXPECT_EQ(s->KIN_FLUX(k, i, 7), 0.0f) << k << "," << i;
        }
    EXPECT_EQ(s->KF_SUM(3, other, 3), 77.0f);
    EXPECT_EQ(s->KF_SUM(3, 3, records_fixture::INACTIVE_FLUX), 5.5f);  // not a flux of waterbody 1
}

TEST(OutputRecords, UnformattedFluxFileReadsBackRecordByRecord) {
    testing_support::TempDir dir;
    auto s = records_fixture::make(dir.path());
    s->FLXASCII(1) = false;
    s->FLXBINARY(1) = true;
    const int unit = s->FLXUNIT(1);
    s->units.open(unit, "flx.bin", rt::Status::Unknown, rt::Form::Unformatted);
    s->JW = 1;
    y4::write_flux_record(*s);
    // A second interval: a quarter day at a constant rate.
    s->JDAY = 100.5f;
    s->ELTMF(1) = 21600.0f;
    s->KF_SUM(2, 4, 7) = 30.0f;
    y4::write_flux_record(*s);
    s->units.close(unit);

    s->units.open(unit, "flx.bin", rt::Status::Old, rt::Form::Unformatted);
    const std::size_t n = static_cast<std::size_t>(s->KMX) * s->IMX * State::NFL;
    auto value = [&](const std::vector<std::byte>& r, int k, int i, int f) {
        float v;
        std::size_t at = 1 + (k - 1) + static_cast<std::size_t>(s->KMX) * ((i - 1) + static_cast<std::size_t>(s->IMX) * (f - 1));
        std::memcpy(&v, r.data() + sizeof(float) * at, sizeof v);
        return v;
    };
    const auto r1 = s->units.read_record(unit);
    const auto r2 = s->units.read_record(unit);
    EXPECT_TRUE(s->units.at_end(unit));
    s->units.close(unit);

    ASSERT_EQ(r1.size(), sizeof(float) * (1 + n));
    ASSERT_EQ(r2.size(), sizeof(float) * (1 + n));
    float jday;
    std::memcpy(&jday, r1.data(), sizeof jday);
    EXPECT_EQ(jday, 100.25f);
    std::memcpy(&jday, r2.data(), sizeof jday);
    EXPECT_EQ(jday, 100.5f);
    // 5000 over half a day: 10000 a day. Flux 7 of cell (2,4) held 100*2+4 = 204 over half a day.
    EXPECT_EQ(value(r1, 3, 2, 3), 10000.0f);
    EXPECT_EQ(value(r1, 2, 4, 7), 408.0f);
    // Below the bottom (layer 5 of segment 4, KB 4) and in the other waterbody: unchanged.
    EXPECT_EQ(value(r1, 5, 4, 3), 5000.0f);
    EXPECT_EQ(value(r1, 3, 3, records_fixture::INACTIVE_FLUX), 5.5f);
    // The second record starts from the reset sums.
    EXPECT_EQ(value(r2, 3, 2, 3), 0.0f);
    EXPECT_EQ(value(r2, 2, 4, 7), 120.0f);
}

TEST(OutputRecords, FluxRecordWithoutAnIntervalShowsZeroNotNaN) {
    // A flux record due before any time has been accumulated (ELTMF 0, sums 0): 0/0 is not taken.
    testing_support::TempDir dir;
    auto s = records_fixture::make(dir.path());
    s->ELTMF(1) = 0.0f;
    s->KF_SUM.fill(0.0f);
    const std::string got = write_one(*s, dir.path(), "flx.opt", s->FLXUNIT(1), y4::write_flux_record);
    EXPECT_EQ(got.find("NaN"), std::string::npos) << got;
    EXPECT_EQ(got.find("nan"), std::string::npos) << got;
    EXPECT_NE(got.find("  2      0.00      0.00\n"), std::string::npos) << got;
    EXPECT_EQ(s->KF_SUM(2, 2, 3), 0.0f);
}
