// The snapshot record: a golden record of a small two-branch waterbody with a fixed clock
// (printer codes, degree signs, exclusions, page control and every table kind), the list walk
// over a segment list that skips a branch or runs past the last one, and the limiting letters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "model/output/gregorian_date.hpp"
#include "model/output/output_files.hpp"
#include "model/output/snapshot.hpp"
#include "model/output/snapshot_tables.hpp"
#include "model/setup/graph_names.hpp"
#include "model/setup/process_setup.hpp"
#include "model/state/state.hpp"
#include "runtime/clock.hpp"
#include "runtime/errors.hpp"
#include "support/test_support.hpp"

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::read_file;

namespace {

const fs::path GOLDEN = fs::path(TAVRIN_FIXTURES) / "snapshot" / "snp_two_branch.opt";

// Waterbody 1 holds branch 1 (segments 2-4, current upstream segment 3) and branch 2 (segments
// 7-9, current upstream segment 8); the snapshot segments are 2, 3, 7 and 8, so segment 2 drops
// from the front of the tables and segment 7 shows blank cells. KMX = 20 with the surface in
// layer 2 makes every second layer table start a new page.
std::unique_ptr<y4::State> two_branch(const fs::path& dir, const rt::Clock& clock) {
    auto p = std::make_unique<y4::State>(dir);
    y4::State& s = *p;
    s.clock = &clock;
    s.NWB = 1, s.NBR = 2, s.IMX = 10, s.KMX = 20, s.NDAY = 2;
    s.NTR = 1, s.NWD = 1, s.NST = 2, s.NAL = 1;
    y4::allocate_state(s);
    y4::allocate_structure_tables(s);

    s.BS(1) = 1, s.BE(1) = 2;
    s.US(1) = 2, s.DS(1) = 4, s.CUS(1) = 3;
    s.US(2) = 7, s.DS(2) = 9, s.CUS(2) = 8;
    s.COSA(1) = s.COSA(2) = 1.0f;
    s.KTWB(1) = 2;
    const int kb[] = {0, 0, 4, 4, 5, 0, 0, 5, 3, 4, 0};
    for (int i = 1; i <= s.IMX; ++i) s.KB(i) = kb[i];
    s.NISNP(1) = 4;
    s.ISNP(1, 1) = 2, s.ISNP(2, 1) = 3, s.ISNP(3, 1) = 7, s.ISNP(4, 1) = 8;
    s.KBMAXSNP(1) = 5;
    for (int i = 1; i <= s.IMX; ++i) {
        s.Z(i) = 0.0125 * i;
        for (int k = 1; k <= s.KMX; ++k) {
            s.EL(k, i) = 110.0f - static_cast<float>(k);
            s.DEPTHM(k, i) = 0.5f + static_cast<float>(k - 2);
            s.U(k, i) = 0.01f * static_cast<float>(k + i);
            s.T1(k, i) = 20.0f - 0.5f * static_cast<float>(k);
            s.SHEAR(k, i) = 1.5e-3f * static_cast<float>(k);  // plane 7: times DLT
            s.CONC_KIN(k, i, s.NDO) = 8.0f + 0.1f * static_cast<float>(i) - 0.2f * static_cast<float>(k);
            s.CDER(k, i, 1) = 1.25f * static_cast<float>(k);
            s.ALLIM(k, i, 1) = 0.9f;                         // light
            s.ASLIM(k, i, 1) = 0.8f;                         // silica
            s.ANLIM(k, i, 1) = k == 3 ? 0.3f : 0.6f;         // nitrogen
            s.APLIM(k, i, 1) = k == 3 ? 0.3f : 0.7f;         // phosphorus: ties go to P
        }
        s.ICETH(i) = 0.01f * i;
        s.SOD(i) = 1.0f / 86400.0f;
        s.ET(i) = 18.5f;
        s.CSHE(i) = 2.5e-7f;
        s.EV(i) = 1.0e-4f * static_cast<float>(i);  // per segment, m^3/s
        s.PRSNP(i) = 0.5f * static_cast<float>(i);
    }

    // Titles, the fixed clock's run line, the degree sign and the escape character.
    for (int n = 1; n <= 10; ++n) s.TITLE(n).assign("Snapshot fixture, title line " + std::to_string(n));
    y4::set_run_line(s);

    // Names and display settings.
    for (int j = 1; j <= s.NHY; ++j) s.HNAME(j).assign("Hydrodynamic variable " + std::to_string(j));
    s.HNAME(2) = "Horizontal velocity, m/s";
    s.HNAME(4) = "Temperature, deg C";
    s.HNAME(7) = "Velocity shear stress, 1/s^2";
    s.HUNIT(2) = "(F10.3)", s.HUNIT(4) = "(F10.2)", s.HUNIT(7) = "(E10.3)";
    s.HPRWBC_ON(2, 1) = s.HPRWBC_ON(4, 1) = s.HPRWBC_ON(7, 1) = true;
    for (int jc = 1; jc <= s.NCT; ++jc) s.CNAMEL(jc).assign("Constituent " + std::to_string(jc) + ", g/m^3");
    s.CNAMEL(s.NDO) = "Dissolved oxygen, g/m^3";
    s.CMULT.fill(1.0f);
    y4::derive_constituent_units(s);
    s.CDNAMEL(1) = "Dissolved organic carbon, g/m^3";
    s.CDMULT.fill(1.0f);
    s.CDWBC_ON(1, 1) = true;
    s.NAC = 1;
    s.CN(1) = s.NDO;
    s.CPRWBC_ON(s.NDO, 1) = true;
    s.LIMC_ON(1) = true;

    // Switches.
    s.SNPON(1) = true;
    s.SNPFN(1) = "snp.opt";
    s.OUTUNIT(1, 1) = 40;
    s.PRINTC = "      II";
    s.PRNII = true;
    s.LIMITING_DLT(1) = true;
    s.ICE_CALC(1) = true;
    s.CONSTITUENTS = s.DISSOLVED_OXYGEN = true;
    s.TRIBUTARIES = s.WITHDRAWALS = true;
    s.VOLUME_BALANCE(1) = s.MASS_BALANCE(1) = true;
    s.EVC(1) = "      ON";
    s.PRC(1) = "      ON";

    // The step: 10 April 2001, half a day after the start.
    s.YEAR = 2001;
    s.JDAYG = 100;
    s.LEAP_YEAR = false;
    y4::GREGORIAN_DATE(s);
    s.JDAY = 100.5f, s.ELTMJD = 0.5f, s.DLTSNP = 60.0f, s.DLT = 60.0f;
    s.KLOC = 3, s.ILOC = 4, s.MINDLT = 12.0f, s.JDMIN = 100.25f, s.KMIN = 2, s.IMIN = 3;
    s.KLIM = 2, s.ILIM = 8, s.DLTAV = 55.4f, s.NIT = 720, s.NV = 3;
    s.TAIR(1) = 21.5f, s.TDEW(1) = 12.25f, s.PHI(1) = 1.57f, s.CLOUD(1) = 4.0f, s.SRON(1) = 350.0f;

    // Inflows and outflows.
    s.UP_FLOW(1) = true;
    s.KTPB(1) = 2, s.KBPB(1) = 4, s.QIN(1) = 12.5f, s.TIN(1) = 15.25f;
    s.NACIN(1) = 1, s.INCN(1, 1) = s.NDO, s.CIN(s.NDO, 1) = 9.125f;
    s.JTT = 1, s.ITR(1) = 3, s.KTTR(1) = 2, s.KBTR(1) = 3, s.QTR(1) = 1.5f, s.TTR(1) = 14.0f;
    s.DN_FLOW(2) = true;
    s.NSTR_W(2) = 2, s.QSTR(1, 2) = 6.0f, s.QSTR(2, 2) = 4.5f, s.QSUM(2) = 10.5f;
    for (int k = 2; k <= 4; ++k) s.QOUT(k, 2) = 3.5f;
    s.JWD = 1, s.IWD(1) = 7, s.JBWD(1) = 2, s.QWD(1) = 2.0f, s.KTW(1) = 2, s.KBW(1) = 3;
    s.QSW(2, 1) = 1.25f, s.QSW(3, 1) = 0.75f;
    s.DH_EXTERNAL(2) = true, s.ELDH(2) = 108.125f;

    // Balances: branch 2 has no spatial change, so its percent error repeats branch 1's.
    s.VOLEV(1) = -120.0, s.VOLEV(2) = -80.0;
    s.VOLSR(1) = 1.0e6, s.VOLTR(1) = 1.001e6, s.DLVR(1) = 0.1;
    s.VOLSBR(1) = 4.0e5, s.VOLTBR(1) = 4.002e5;
    s.VOLSBR(2) = 0.0, s.VOLTBR(2) = 10.0;
    s.CMBRS(s.NDO, 1) = 2.0e6, s.CMBRT(s.NDO, 1) = 2.01e6;
    s.ELKT(1) = 108.4875f;
    return p;
}

TEST(Snapshot, GoldenRecordOfATwoBranchWaterbody) {
    TempDir dir;
    rt::FixedClock clock;
    auto s = two_branch(dir.path(), clock);
    y4::open_output_files(*s);  // the printer record at the top of the file
    s->JW = 1;
    y4::write_snapshot(*s);
    s->units.close(s->SNPUNIT(1));
    const std::string actual = read_file(dir / "snp.opt");

    if (std::getenv("TAVRIN_UPDATE_GOLDEN")) testing_support::write_file(GOLDEN, actual);
    EXPECT_EQ(actual, read_file(GOLDEN)) << "the record differs from " << GOLDEN
                                         << "; it is in " << (dir / "snp.opt");
    // The bytes the record must carry as they are: the escape and the degree sign.
    EXPECT_EQ(actual.substr(0, 3), std::string("+\x1b") + "E");
    EXPECT_NE(actual.find(std::string(" \xf8" "C")), std::string::npos);
    // A branch's evaporation and precipitation are the sums over its active segments (branch 1:
    // segments 3-4, branch 2: segments 8-9), not the values of segments 1 and 2.
    for (const char* line : {"     Branch 1 =0.0007 m/s\n", "     Branch 2 =0.0017 m/s\n",
                             "     Branch 1 =    3.50\n", "     Branch 2 =    8.50\n"})
        EXPECT_NE(actual.find(line), std::string::npos) << line;
    // Every title page ends with a record holding one blank.
    const std::string run_line = s->TITLE(11).str() + "\n";
    EXPECT_NE(actual.find("1" + s->TITLE(1).str() + "\n"), std::string::npos);
    for (std::size_t at = actual.find(" " + run_line + " \n"), n = 0; n < 3; ++n) {
        ASSERT_NE(at, std::string::npos) << "title page " << n + 1;
        at = actual.find(" " + run_line + " \n", at + 1);
    }
}

TEST(Snapshot, ListWalkFollowsTheListAcrossBranches) {
    TempDir dir;
    rt::FixedClock clock;
    struct Case {
        const char* what;
        int segments[4];
        int cus1, cus2;
        int first, nskip;
        int skip[3];
    };
    // Branch 1: segments 2-4; branch 2: segments 7-9.
    const Case cases[] = {
        {"nothing passed", {2, 3, 7, 8}, 2, 7, 1, 0, {}},
        {"front of branch 1 and one of branch 2", {2, 3, 7, 8}, 3, 8, 2, 2, {1, 3}},
        {"front of branch 1 not contiguous", {2, 3, 4, 8}, 4, 7, 3, 2, {1, 2}},
        {"the list ends beyond the last branch", {3, 8, 9, 9}, 2, 9, 1, 1, {2}},
        {"the list skips branch 1", {7, 8, 9, 9}, 3, 9, 1, 2, {1, 2}},
    };
    for (const Case& c : cases) {
        auto s = two_branch(dir.path(), clock);
        for (int i = 0; i < 4; ++i) s->ISNP(i + 1, 1) = c.segments[i];
        s->CUS(1) = c.cus1, s->CUS(2) = c.cus2;
        s->units.open(40, "walk.opt");
        s->JW = 1;
        s->KT = 2;
        y4::SnapshotTables tables(*s);
        int first = 0, nskip = 0;
        tables.OUTPUT(*s, s->JDAY, first, s->NISNP(1), s->KBMAXSNP(1), s->ISNP,
                      s->SNP_INACTIVE.column(1), nskip);
        s->units.close(40);
        EXPECT_EQ(first, c.first) << c.what;
        ASSERT_EQ(nskip, c.nskip) << c.what;
        for (int n = 0; n < nskip; ++n) EXPECT_EQ(s->SNP_INACTIVE(n + 1, 1), c.skip[n]) << c.what;
    }
}

TEST(Snapshot, MalformedHydrodynamicFormatIsRefusedAtStartUp) {
    TempDir dir;
    rt::FixedClock clock;
    auto s = two_branch(dir.path(), clock);
    s->HUNIT(4) = "(F10.2";
    try {
        y4::SnapshotTables tables(*s);
        FAIL() << "a malformed format was accepted";
    } catch (const rt::InputError& e) {
        EXPECT_EQ(e.where().file, "graph.npt");
        EXPECT_NE(e.message().find("Temperature, deg C"), std::string::npos) << e.message();
    }
    s->HPRWBC_ON(4, 1) = false;  // not printed: not parsed
    EXPECT_NO_THROW(y4::SnapshotTables tables(*s));
}

}  // namespace
