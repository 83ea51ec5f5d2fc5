// Cards 59 to 179: the values of the output-control, constituent, kinetic and file-name cards,
// the reading that differs from the model's, the zero-count rules and the faults that end in the
// card error at the card that holds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "pre_test_support.hpp"
#include "preprocessor/reading/card_reader.hpp"
#include "preprocessor/state/pre_state.hpp"
#include "runtime/errors.hpp"

using namespace pre_test;
using testing_support::read_lines;
using testing_support::TempDir;
using testing_support::write_file;
using Lines = std::vector<std::string>;

namespace {

// Reads the control file given as lines through all 179 cards.
struct ReadCase {
    TempDir dir;
    rt::FixedClock clock;
    rt::Screen screen;
    pre::PreState s{dir.path(), screen, clock};
    explicit ReadCase(const Lines& control) {
        write_file(dir / "y4_con.npt", join(control));
        read_control_file(s);
    }
};

Lines duplicates_fixture() { return read_lines(fixture_path("duplicates/y4_con.npt")); }

TEST(Cards59To179, FixtureWithEveryOptionalCardFilledIsReadIntoItsArrays) {
    ReadCase c(fixture_lines());
    const pre::PreState& s = c.s;
    EXPECT_FALSE(s.units.is_open(pre::CONTROL_UNIT));
    EXPECT_EQ(s.CARD_HEADER, "WDO FILE");
    // output control: table rows by variable, per-waterbody date rows, single lists
    EXPECT_EQ(s.PRINTC, "     III");
    EXPECT_EQ(s.HPRWBC(4, 1), "      ON");
    EXPECT_EQ(s.HPRWBC(15, 1), "     OFF");
    EXPECT_EQ((std::vector<int>{s.NSNP(1), s.NISNP(1), s.NPRF(1), s.NIPRF(1), s.NISPR(1)}),
              (std::vector<int>{2, 3, 2, 2, 2}));
    EXPECT_FLOAT_EQ(s.SNPD(2, 1), 101.5f);
    EXPECT_FLOAT_EQ(s.SNPF(2, 1), 0.5f);
    EXPECT_EQ(s.ISNP(3, 1), 10);
    EXPECT_FLOAT_EQ(s.SCRF(1, 1), 0.25f);
    EXPECT_FLOAT_EQ(s.PRFD(2, 1), 102.0f);
    EXPECT_EQ(s.IPRF(2, 1), 10);
    EXPECT_EQ(s.ISPR(2, 1), 11);
    EXPECT_EQ(s.FLXC(1), "      ON");
    EXPECT_FLOAT_EQ(s.TSRF(1), 0.5f);
    EXPECT_EQ(s.ITSR(2), 10);
    EXPECT_FLOAT_EQ(s.ETSR(2), 2.5f);
    EXPECT_EQ(s.IWDO(1), 6);
    EXPECT_EQ(s.RSOC, "      ON");
    EXPECT_EQ(s.RSIC, "     OFF");
    EXPECT_FLOAT_EQ(s.RSOD(1), 102.0f);
    // constituents: names from columns 1-8 of card "CST ACTI", rows per constituent
    EXPECT_EQ(s.CCC, "      ON");
    EXPECT_EQ(s.CUF, 2);
    EXPECT_EQ(s.CNAME(2), "GEN1");
    EXPECT_EQ(s.CNAME(18), "ALK");
    EXPECT_EQ(s.CAC(8), "     OFF");
    EXPECT_EQ(s.CDWBC(3, 1), "      ON");
    EXPECT_EQ(s.CDWBC(23, 1), "     OFF");
    EXPECT_EQ(s.CFWBC(3, 1), "      ON");
    EXPECT_EQ(s.CFWBC(73, 1), "     OFF");
    EXPECT_FLOAT_EQ(s.C2IWB(18, 1), 60.0f);
    EXPECT_EQ(s.CINBRC(1, 1), "      ON");
    EXPECT_EQ(s.CINBRC(1, 2), "      ON");
    EXPECT_EQ(s.CINTRC(17, 1), "      ON");
    EXPECT_EQ(s.CDTBRC(1, 2), "      ON");
    // kinetic coefficients
    EXPECT_EQ(s.EXC(1), "      ON");
    EXPECT_FLOAT_EQ(s.EXA(1), 0.2f);
    EXPECT_FLOAT_EQ(s.CGQ10(1), 1.024f);
    EXPECT_FLOAT_EQ(s.ASAT(1), 75.0f);
    EXPECT_FLOAT_EQ(s.AK4(1), 0.1f);
    EXPECT_EQ(s.ANEQN(1), 2);
    EXPECT_FLOAT_EQ(s.ANPR(1), 0.001f);
    EXPECT_EQ(s.EPIC(1, 1), "      ON");
    EXPECT_FLOAT_EQ(s.EPICI(1, 1), 5.0f);
    EXPECT_EQ(s.ENEQN(1), 2);
    EXPECT_FLOAT_EQ(s.EPOM(1), 0.8f);
    EXPECT_FLOAT_EQ(s.POMS(1), 0.1f);
    EXPECT_FLOAT_EQ(s.RBOD(1), 1.85f);
    EXPECT_FLOAT_EQ(s.NO3DK(1), 0.03f);
    // "SILICA  ": field 1 is PSIDK, field 3 DSIR
    EXPECT_FLOAT_EQ(s.PSIDK(1), 0.3f);
    EXPECT_FLOAT_EQ(s.DSIR(1), 0.2f);
    EXPECT_FLOAT_EQ(s.O2ER(1), 1.1f);
    EXPECT_FLOAT_EQ(s.O2LIM, 0.1f);
    EXPECT_EQ(s.PRNSC(1), "      ON");
    EXPECT_FLOAT_EQ(s.SOD(12), 0.3f);  // the list's second line
    EXPECT_EQ(s.NEQN(1), 6);
    EXPECT_EQ(s.REAERC(1), "    LAKE");
    // file names: the 72 characters read
    EXPECT_EQ(s.RSIFN, "rsi.npt");
    EXPECT_EQ(s.BTHFN(1), "bth.npt");
    EXPECT_EQ(s.QOTFN(2), "qot_br2.npt");
    EXPECT_EQ(s.CTRFN(1), "ctr_tr1.npt");
    EXPECT_EQ(s.CDHFN(2), "cdh_br2.npt");
    EXPECT_EQ(s.FLXFN(1), "flx.opt");
    EXPECT_EQ(s.WDOFN, "wdo.opt");
}

// Two waterbodies and no group of any kind: every zero-count card still takes one line, and the
// epiphyton tables their first row.
TEST(Cards59To179, ZeroCountsAndTwoWaterbodies) {
    ReadCase c(duplicates_fixture());
    const pre::PreState& s = c.s;
    EXPECT_EQ(s.CARD_HEADER, "WDO FILE");
    EXPECT_EQ(s.NCT, 14);
    EXPECT_EQ(s.HPRWBC(4, 2), "      ON");
    EXPECT_EQ(s.ISNP(2, 2), 9);
    EXPECT_EQ(s.IPRF(1, 2), 8);
    EXPECT_EQ(s.CNAME(14), "ALK");
    EXPECT_EQ(s.EPIC(2, 1), "     OFF");
    EXPECT_FLOAT_EQ(s.NH4DK(2), 0.12f);
    EXPECT_FLOAT_EQ(s.SOD(10), 0.3f);
    EXPECT_EQ(s.BTHFN(2), "bth_wb2.npt");
    EXPECT_EQ(s.SNPFN(1), s.SNPFN(2));
    EXPECT_TRUE(s.QTRFN.size() == 0);
}

// Lines the model would write, or that a user may write, that this reading takes as it stands.
TEST(Cards59To179, ReadingThatDiffersFromTheModel) {
    Lines lines = fixture_lines();
    const auto data = [&](const std::string& label, int offset = 1) -> std::string& {
        return lines.at(line_of(lines, label) - 1 + offset);
    };
    data("NITRATE ") = "WB 1        0.03   0.001";  // the model's second field (NO3S)
    data("REAERATI") = "WB 1        LAKE       6     125     0.5       0    1.25";  // F8.2
    data("TSR FILE") = "        " + std::string(70, 'a') + "bcdef";  // a name of 75 characters
    ReadCase c(lines);
    EXPECT_FLOAT_EQ(c.s.NO3DK(1), 0.03f);
    EXPECT_FLOAT_EQ(c.s.RCOEF1(1), 1.25f);
    EXPECT_FLOAT_EQ(c.s.RCOEF2(1), 0.5f);
    EXPECT_FLOAT_EQ(c.s.RCOEF3(1), 0.0f);
    EXPECT_FLOAT_EQ(c.s.RCOEF4(1), 1.25f);
    EXPECT_EQ(c.s.TSRFN.str(), std::string(70, 'a') + "bc");
}

// One card read on its own from a control file holding only that card.
struct OneCard {
    TempDir dir;
    rt::FixedClock clock;
    rt::Screen screen;
    pre::PreState s{dir.path(), screen, clock};
    OneCard(const std::function<void(pre::PreState&)>& dims, const Lines& card_lines) {
        dims(s);
        pre::ALLOCATE_ARRAYS(s);
        write_file(dir / "y4_con.npt", join(card_lines));
        s.units.open(pre::CONTROL_UNIT, "y4_con.npt", rt::Status::Old);
    }
    void read(int number) {
        auto cards = pre::cards_59_to_179();
        auto card = std::find_if(cards.begin(), cards.end(), [&](const pre::Card& c) { return c.number == number; });
        ASSERT_NE(card, cards.end());
        pre::read_card(s, *card);
    }
};

// With ten waterbodies a row of "CST DERI" continues on a second line whose columns 1-8 are
// ignored like those of the first.
TEST(Cards59To179, DerivedConstituentRowsContinueAfterEightIgnoredColumns) {
    Lines card{"", "CST DERI   CDWBC"};
    for (int j = 1; j <= 23; ++j) {
        card.push_back("ROW     " + std::string(8 * 8, ' ') + "     OFF");
        card.push_back("CONT          ON");
    }
    OneCard c([](pre::PreState& s) { s.NWB = 10; }, card);
    c.read(99);
    EXPECT_EQ(c.s.CDWBC(1, 9), "     OFF");
    EXPECT_EQ(c.s.CDWBC(1, 10), "      ON");
    EXPECT_EQ(c.s.CDWBC(23, 10), "      ON");
    EXPECT_TRUE(c.s.units.at_end(pre::CONTROL_UNIT));
}

// Without epiphyton groups the epiphyton tables still read their first row, into column 1.
TEST(Cards59To179, EpiphytonTablesReadOneRowWithoutGroups) {
    OneCard c([](pre::PreState& s) { s.NWB = 2; }, {"", "EPI INIT   EPICI", "EPI1         1.5     2.5", "next"});
    c.read(116);
    EXPECT_FLOAT_EQ(c.s.EPICI(1, 1), 1.5f);
    EXPECT_FLOAT_EQ(c.s.EPICI(2, 1), 2.5f);
    std::string next;
    c.s.units.read_line(pre::CONTROL_UNIT, next);
    EXPECT_EQ(next, "next");
}

// A fault in one of these cards ends in the card error at that card: the label line of the report
// names it, a last line names a count too large for its array, and nothing is read past an array.
TEST(Cards59To179, FaultsEndInTheCardErrorAtTheirCard) {
    struct Case {
        const char* name;
        std::string label;  // the card whose line is replaced
        int offset;         // which line after its label (0 is the label line)
        std::string text;
        std::string reported;  // the 8 characters after "Last value of card header was "
        std::string named = {};  // the count too large for its array, named on a last line
    };
    const Case cases[] = {
        {"more snapshot dates than NDAY", "SNP PRIN", 1, "WB 1          ON      11       3", "SNP PRIN",
         "NSNP(1) = 11 exceeds its limit NDAY = 10"},
        {"more snapshot segments than IMX", "SNP PRIN", 1, "WB 1          ON       2      13", "SNP PRIN",
         "NISNP(1) = 13 exceeds its limit IMX = 12"},
        {"more screen dates than NDAY", "SCR PRIN", 1, "WB 1          ON      11", "SCR PRIN",
         "NSCR(1) = 11 exceeds its limit NDAY = 10"},
        {"more profile segments than IMX", "PRF PLOT", 1, "WB 1          ON       2      13", "PRF PLOT",
         "NIPRF(1) = 13 exceeds its limit IMX = 12"},
        {"more spreadsheet dates than NDAY", "SPR PLOT", 1, "WB 1          ON      11       2", "SPR PLOT",
         "NSPR(1) = 11 exceeds its limit NDAY = 10"},
        {"more vector-plot dates than NDAY", "VPL PLOT", 1, "WB 1          ON      11", "VPL PLOT",
         "NVPL(1) = 11 exceeds its limit NDAY = 10"},
        {"more contour-plot dates than NDAY", "CPL PLOT", 1, "WB 1          ON      11", "CPL PLOT",
         "NCPL(1) = 11 exceeds its limit NDAY = 10"},
        {"more flux dates than NDAY", "FLUXES  ", 1, "WB 1          ON      11", "FLUXES  ",
         "NFLX(1) = 11 exceeds its limit NDAY = 10"},
        {"more time-series stations than IMX*KMX", "TSR PLOT", 1, "              ON       2     121", "TSR PLOT",
         "NITSR = 121 exceeds its limit IMX x KMX = 120"},
        {"more withdrawal segments than NDAY", "WITH OUT", 1, "              ON       1      11", "WITH OUT",
         "NIWDO = 11 exceeds its limit NDAY = 10"},
        {"more restart dates than NDAY", "RESTART ", 1, "              ON      11     OFF", "RESTART ",
         "NRSO = 11 exceeds its limit NDAY = 10"},
        {"a real in the integer field ANEQN", "ALG STOI", 1,
         "ALG1       0.005    0.08    0.45    0.18    65.0     0.8     1.5   0.001", "ALG STOI"},
        {"letters in a row of a table card", "CST ICON", 5, "NH4         O.05", "CST ICON"},
        {"a label in lower case", "CST DERI", 0, "cst deri   CDWBC", "cst deri"},
        {"a row of a hydrodynamic table left out: the next card's label is off by one", "HYD PRIN", 15, "",
         "WB 1    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lines lines = fixture_lines();
        const int label = line_of(lines, c.label);
        ASSERT_GT(label, 0);
        if (c.text.empty()) lines.erase(lines.begin() + label - 1 + c.offset);
        else lines.at(label - 1 + c.offset) = c.text;
        TempDir dir;
        write_file(dir / "y4_con.npt", join(lines));
        RunResult r = run_in(dir);
        EXPECT_NE(r.status, 0);
        const Lines err = read_lines(dir / "pre.err");
        ASSERT_EQ(err.size(), c.named.empty() ? 9u : 10u);
        EXPECT_EQ(err[7], "Last value of card header was " + c.reported);
        if (!c.named.empty()) {
            EXPECT_EQ(err[9], c.named);
        }
        if (!c.text.empty() && c.offset > 0) {
            EXPECT_EQ(err[5], pad70(c.text));  // the faulty line shown last
        }
    }
}

}  // namespace
