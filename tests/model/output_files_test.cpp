// Opening the output files of a new run: file names, the snapshot's printer record, and the
// headers of the spreadsheet, profile, time-series and withdrawal-output files; their
// repositioning after a restart. Records are written as their formats give them: the
// spreadsheet header's last group writes its text up to the label that has no item left, so
// the record ends in " Elevation".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/output/output_files.hpp"
#include "model/output/output_records.hpp"
#include "model/setup/process_setup.hpp"
#include "model/state/state.hpp"
#include "runtime/clock.hpp"
#include "support/test_support.hpp"

using testing_support::TempDir;
using testing_support::read_file;
using testing_support::read_lines;

namespace {

TEST(OutputFiles, Names) {
    EXPECT_EQ(y4::time_series_file_name("series.dat", 3), "series_3.opt");
    EXPECT_EQ(y4::time_series_file_name("tsr.opt", 1), "tsr_1.opt");
    EXPECT_EQ(y4::time_series_file_name("noextension", 12), "_12.opt");  // no ".": empty stem
    EXPECT_EQ(y4::withdrawal_file_name("qwo_", 7), "qwo_7.opt");
    EXPECT_EQ(y4::withdrawal_file_name("dwo_", 34), "dwo_34.opt");
}

// One waterbody of one branch (segments 2-8), surface layer 2, bottom layer 4, days 100-102.
std::unique_ptr<y4::State> small_run(const TempDir& dir) {
    auto s = std::make_unique<y4::State>(dir.path());
    s->NWB = 1, s->NBR = 1, s->IMX = 9, s->KMX = 5, s->NDAY = 2;
    s->NITSR = 2, s->NIWDO = 1;
    y4::allocate_state(*s);
    y4::allocate_time_series(*s);
    y4::allocate_withdrawal_outputs(*s);
    y4::allocate_output_units(*s);
    s->BS(1) = s->BE(1) = 1, s->US(1) = 2, s->DS(1) = 8, s->CUS(1) = 2;
    s->KTWB(1) = 2;
    s->KB.fill(4);
    s->H.fill(1.0f);
    for (int n = 1; n <= 11; ++n) s->TITLE(n).assign("title " + std::to_string(n));
    s->TMSTRT = 100.0f, s->TMEND = 102.0f;
    int unit = 40;
    for (int j = 1; j <= 6; ++j) s->OUTUNIT(1, j) = unit++;
    s->TSRUNIT(1) = unit++, s->TSRUNIT(2) = unit++;
    for (int n = 1; n <= 4; ++n) s->WDOUNIT(1, n) = unit++;
    return s;
}

TEST(OutputFiles, NewRunOpensAndHeadsTheFilesThatAreOn) {
    TempDir dir;
    auto s = small_run(dir);
    s->SNPON(1) = true, s->SNPFN(1) = "snp.opt";  // no printer keyword: the file starts empty
    s->SPRON(1) = true, s->SPRFN(1) = "spr.opt";
    s->NISPR(1) = 2, s->ISPR(1, 1) = 3, s->ISPR(2, 1) = 12345678;
    s->PRFON(1) = true, s->PRFFN(1) = "prf.opt";
    s->NIPRF(1) = 1, s->IPRF(1, 1) = 5;
    s->PRFD(1, 1) = 100.0f, s->PRFD(2, 1) = 103.0f, s->PRFF(1, 1) = 0.5f;  // 100.0 .. 102.0
    s->PRFDP(1) = 1;
    s->TSRON = true, s->TSRFN = "series.dat";
    s->ITSR(1) = 3, s->ITSR(2) = 8;
    s->ICE_CALC(1) = true;
    s->WDOON = true, s->IWDO(1) = 7;
    y4::open_output_files(*s);
    s->units.close_all();

    EXPECT_EQ(read_file(dir / "snp.opt"), "");
    EXPECT_EQ(read_lines(dir / "spr.opt"),
              std::vector<std::string>{"Constituent                           Julian_day     Depth"
                                       " Elevation  Seg_3   Elevation  Seg_123 Elevation"});
    const std::vector<std::string> prf = read_lines(dir / "prf.opt");
    ASSERT_GE(prf.size(), 12u);
    // KMX, NIPRF, profiles 100.0, 100.5 .. 102.0, NCT, NDC, variables, PRFDP, KTWB, CONSTITUENTS.
    EXPECT_EQ(prf[11], "       5       1       5      " + std::to_string(s->NCT) +
                           "      23       1       1       2 F");
    for (const char* name : {"series_1.opt", "series_2.opt"}) {
        const std::vector<std::string> tsr = read_lines(dir / name);
        ASSERT_EQ(tsr.size(), 12u) << name;
        EXPECT_EQ(tsr[0], "title 1" + std::string(65, ' '));
        EXPECT_EQ(tsr[11], "      JDAY       DLT      ELWS        T2         Q      SRON        ET"
                           "     DEPTH     WIDTH     SHADE     ICETH");
    }
    EXPECT_EQ(read_file(dir / "qwo_7.opt"), "Flow file for segment 7\n\n    JDAY     QWD\n");
    EXPECT_EQ(read_file(dir / "two_7.opt"), "Temperature file for segment 7\n\n    JDAY       T\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "cwo_7.opt"));  // constituents off
}

}  // namespace

namespace {

// The records of a file that start with a day, in file order.
std::vector<std::string> dated(const std::vector<std::string>& lines, std::size_t from, std::size_t width) {
    std::vector<std::string> days;
    for (std::size_t n = from; n < lines.size(); ++n) days.push_back(lines[n].substr(0, width));
    return days;
}

}  // namespace

// A run that wrote its spreadsheet, profile and time-series records for days 100.0 to 101.5 is
// restarted on day 101.0: the spreadsheet and time-series records of the restart day and after
// are replaced, the profile record of the restart day stays and the later one is replaced.
TEST(OutputFiles, RestartRepositionsTheFilesOnTheRestartDay) {
    TempDir dir;
    auto s = small_run(dir);
    s->SPRON(1) = true, s->SPRFN(1) = "spr.opt";
    s->NISPR(1) = 1, s->ISPR(1, 1) = 3;
    s->PRFON(1) = true, s->PRFFN(1) = "prf.opt";
    s->NIPRF(1) = 1, s->IPRF(1, 1) = 5;
    s->PRFD(1, 1) = 100.0f, s->PRFD(2, 1) = 103.0f, s->PRFF(1, 1) = 0.5f;
    s->PRFDP(1) = 1;
    s->TSRON = true, s->TSRFN = "tsr.opt";
    s->ITSR(1) = 3, s->ITSR(2) = 8;
    s->MONTH = "    April", s->GDAY = 10, s->YEAR = 2001;
    s->KTI.fill(2);
    y4::open_output_files(*s);
    s->JW = 1;
    for (float day : {100.0f, 100.5f, 101.0f, 101.5f}) {
        s->JDAY = day;
        y4::write_spreadsheet_record(*s);
        y4::write_profile_record(*s);
        y4::write_time_series_record(*s);
    }
    s->units.close_all();
    const std::size_t profile_header = read_lines(dir / "prf.opt").size() - 4 * 3;

    s->RESTART_IN = true;
    s->JDAY = 101.0f;
    y4::open_output_files(*s);
    s->units.write_line(s->SPRUNIT(1), "next");
    s->units.write_line(s->PRFUNIT(1), "next");
    s->units.write_line(s->TSRUNIT(2), "next");
    s->units.close_all();

    // Spreadsheet: three layers per record, the day in columns 39-48.
    std::vector<std::string> spr;
    for (const std::string& l : read_lines(dir / "spr.opt")) spr.push_back(l.size() > 38 ? l.substr(38, 10) : l);
    EXPECT_EQ(spr, (std::vector<std::string>{"Julian_day", "   100.000", "   100.000", "   100.000",
                                             "   100.500", "   100.500", "   100.500", "next"}));
    // Profile: a date record and one temperature block of two records per profile.
    std::vector<std::string> prf;
    const auto prf_lines = read_lines(dir / "prf.opt");
    for (std::size_t n = profile_header; n < prf_lines.size(); n += 3) prf.push_back(prf_lines[n].substr(0, 8));
    EXPECT_EQ(prf, (std::vector<std::string>{" 100.000", " 100.500", " 101.000", "next"}));
    // Time series: titles, labels, then one record per day.
    EXPECT_EQ(dated(read_lines(dir / "tsr_2.opt"), 12, 10),
              (std::vector<std::string>{"   100.000", "   100.500", "next"}));
    EXPECT_EQ(dated(read_lines(dir / "tsr_1.opt"), 12, 10),
              (std::vector<std::string>{"   100.000", "   100.500", "   101.000", "   101.500"}));
}
