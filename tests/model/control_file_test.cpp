// Reading of the control file: the example's and the fixtures' files read whole (a sample of
// every layout), tolerated variations, and the bad inputs that must stop the run with a clear
// error naming the file, the line, the column and what was expected.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/setup/control_file.hpp"
#include "runtime/errors.hpp"
#include "support/test_support.hpp"

namespace y4 {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

const fs::path EXAMPLE = fs::path(TAVRIN_EXAMPLES) / "reservoir";
const fs::path TWELVE = fs::path(TAVRIN_FIXTURES) / "control" / "twelve_waterbodies";

// Builds the State on the run directory first, then lets the reader fill it in place. The caller
// owns the result, and an InputError passes through to fail the calling test.
std::unique_ptr<State> read_dir(const fs::path& dir) {
    auto s = std::make_unique<State>(dir);
    read_control_file(*s);
    return s;
}

// The example's control file as lines, edited in place by a test and written to a run directory.
struct EditedFile {
    // Read anew for each object, so an edit made for one case cannot leak into the next.
    std::vector<std::string> lines = testing_support::read_lines(EXAMPLE / CONTROL_FILE);

    // Line number (1-based) of the header line that begins with label.
    int header(const std::string& label) const {
        // The first line with the prefix wins, so labels are given with their trailing blanks
        // where these matter. Being 1-based, the result also serves as the 0-based index of the
        // line after the header: lines[header(x)] is the first data line, and header(x) + 1 is its
        // line number.
        for (std::size_t k = 0; k < lines.size(); ++k)
            if (lines[k].compare(0, label.size(), label) == 0) return static_cast<int>(k) + 1;
        ADD_FAILURE() << "no card " << label;
        return 0;
    }
    // Replaces field k (columns 8k+1 .. 8k+8) of a line by text, right-adjusted.
    void set_field(int line, int k, const std::string& text) {
        // The line number is 1-based but k counts from 0: field 0 is the label area in columns
        // 1-8, and k = 2 starts at offset 16, which is columns 17-24.
        std::string& l = lines[line - 1];
        // A line may end before the field. Without the padding, replace would throw for a start
        // past the end of the line; for k = 5 the line grows to at least 48 characters.
        if (l.size() < static_cast<std::size_t>(8 * k + 8)) l.resize(8 * k + 8, ' ');
        // The text must have at most 8 characters, since the subtraction is unsigned and would
        // wrap. "99999999" just fits, and an empty text blanks the whole field.
        l.replace(8 * k, 8, std::string(8 - text.size(), ' ') + text);
    }
    void write(const fs::path& dir) const {
        std::string text;
        for (const auto& l : lines) text += l + "\n";
        testing_support::write_file(dir / CONTROL_FILE, text);
    }
};

TEST(ControlFile, ExampleReadsWhole) {
    auto s = read_dir(EXAMPLE);
    EXPECT_EQ(s->TITLE(1).trimmed(), "Example reservoir: one waterbody, one branch, constituents off");
    EXPECT_TRUE(s->TITLE(10).blank());
    EXPECT_EQ(s->NWB, 1);
    EXPECT_EQ(s->NBR, 1);
    EXPECT_EQ(s->IMX, 20);
    EXPECT_EQ(s->KMX, 20);
    EXPECT_EQ(s->NDAY, 10);
    EXPECT_EQ(s->NCT, 17);
    EXPECT_EQ(s->NEPT, 1);
    // Units handed out from 40 before card 6: bathymetry, profiles, graph.npt.
    EXPECT_EQ(s->BTH(1), 40);
    // Unit 41 lies between bathymetry and profiles, so one waterbody takes three units, 40 to 42,
    // and the single graph.npt follows at 43. NUNIT is one past the last unit given out.
    EXPECT_EQ(s->LPR(1), 42);
    EXPECT_EQ(s->GRF, 43);
    EXPECT_EQ(s->NUNIT, 44);

    EXPECT_FLOAT_EQ(s->TMSTRT, 100.0f);
    EXPECT_FLOAT_EQ(s->TMEND, 103.0f);
    EXPECT_EQ(s->YEAR, 2001);
    EXPECT_FLOAT_EQ(s->DLTMAX(1), 3600.0f);
    EXPECT_EQ(s->US(1), 2);
    EXPECT_EQ(s->DS(1), 19);
    EXPECT_FLOAT_EQ(s->ELBOT(1), 100.0f);
    // Keywords are compared with all eight columns, blanks included: right-adjusted here, while
    // the constituent names below are left-adjusted.
    EXPECT_EQ(s->WTYPEC(1), "   FRESH");
    EXPECT_EQ(s->SLTRC(1), "ULTIMATE");
    EXPECT_FLOAT_EQ(s->ESTR(1, 1), 105.0f);
    EXPECT_EQ(s->SNPC(1), "      ON");
    EXPECT_EQ(s->ISNP(3, 1), 19);
    EXPECT_EQ(s->CCC, "     OFF");
    EXPECT_EQ(s->CNAME(17), "ALK     ");
    EXPECT_EQ(s->CDNAME(16), "%DO     ");
    // The last of the IMX = 20 values. At nine to a line it is the second value of the third line,
    // so the reader must follow two continuation lines to reach it.
    EXPECT_FLOAT_EQ(s->SOD(20), 0.3f);
    EXPECT_EQ(s->REAERC(1), "    LAKE");
    EXPECT_EQ(s->BTHFN(1).trimmed(), "bth.npt");
    EXPECT_EQ(s->METFN(1).trimmed(), "met.npt");
    EXPECT_EQ(s->QINFN(1).trimmed(), "qin.npt");
    EXPECT_EQ(s->TINFN(1).trimmed(), "tin.npt");
    EXPECT_EQ(s->QOTFN(1).trimmed(), "qot.npt");
    EXPECT_EQ(s->WDOFN.trimmed(), "wdo.opt");
    // The reader must give back its own unit when it is done.
    EXPECT_FALSE(s->units.is_open(CONTROL_UNIT));
}

// Twelve waterbodies, thirteen branches, every kind of structure, ten tributaries and constituents
// on with the group counts NGC=1, NSS=2, NBOD=1, NAL=3, NEP=2.
TEST(ControlFile, TwelveWaterbodiesEveryLayout) {
    auto s = read_dir(TWELVE);
    auto& t = *s;

    // Derived counts and constituent numbers.
    EXPECT_EQ(t.NCT, 21);
    // The group counts fix where each group starts. Two solids groups take 3 and 4, which puts
    // NPO4 at 5; three algal groups take 16 to 18, which puts NDO at 19. NCT is 14 plus the group
    // counts, 14 + 1 + 2 + 1 + 3 = 21; the two epiphyton groups add nothing to it.
    EXPECT_EQ(t.NSSS, 3);
    EXPECT_EQ(t.NSSE, 4);
    EXPECT_EQ(t.NPO4, 5);
    EXPECT_EQ(t.NBODS, 15);
    EXPECT_EQ(t.NAS, 16);
    EXPECT_EQ(t.NAE, 18);
    EXPECT_EQ(t.NDO, 19);
    EXPECT_EQ(t.NALK, 21);
    EXPECT_EQ(t.NTRT, 14);
    EXPECT_EQ(t.NWDT, 6);
    EXPECT_EQ(t.NEPT, 2);
    // Three units per waterbody from 40: the twelfth bathymetry gets 40 + 3 x 11 = 73, and
    // graph.npt comes after all twelve at 40 + 3 x 12 = 76.
    EXPECT_EQ(t.BTH(12), 73);
    EXPECT_EQ(t.GRF, 76);
    EXPECT_EQ(t.NUNIT, 77);
    EXPECT_EQ(t.TITLE(10).trimmed(), "title line 10");

    // Lists of more than nine values go on in continuation lines.
    EXPECT_FLOAT_EQ(t.DLTD(9), 100.9f);
    // The fixture's values mostly carry their own index, so a slip by one place shows at once: the
    // ninth date is 100 + 0.9 and the tenth, first on the continuation line, is 100 + 1.0.
    EXPECT_FLOAT_EQ(t.DLTD(10), 101.0f);
    EXPECT_FLOAT_EQ(t.DLTF(10), 0.5f);
    EXPECT_EQ(t.ITR(10), 52);
    EXPECT_FLOAT_EQ(t.ETTR(10), 210.0f);
    EXPECT_EQ(t.PTRC(10), " SPECIFY");
    EXPECT_EQ(t.ITSR(10), 13);
    EXPECT_FLOAT_EQ(t.ETSR(10), -10.0f);
    EXPECT_EQ(t.IWDO(2), 64);
    // Value 65 is the second on the eighth line, after 7 x 9 = 63 values, and is written as
    // 65/100.
    EXPECT_FLOAT_EQ(t.SOD(65), 0.65f);

    // Implied decimals: "125" is 0.125 in SLOPE, 1.25 in RCOEF1; a written point is kept.
    EXPECT_FLOAT_EQ(t.SLOPE(1), 0.125f);
    EXPECT_FLOAT_EQ(t.SLOPE(2), 0.5f);
    EXPECT_FLOAT_EQ(t.RCOEF1(1), 1.25f);
    EXPECT_FLOAT_EQ(t.RCOEF1(2), 0.5f);
    EXPECT_EQ(t.DQB(13), 113);

    // Structure rows: one row per branch, element (structure, branch); branch 1 has none.
    EXPECT_EQ(t.NSTR(1), 0);
    // Elevations here are 100 + branch + structure/10, so exchanged indices cannot pass: ESTR(3,2)
    // is 102.3, where element (2,3) would follow the pattern as 103.2. The empty row of branch 1
    // must still be counted, or each later branch would take its neighbour's values.
    EXPECT_EQ(t.NSTR(2), 3);
    EXPECT_FLOAT_EQ(t.ESTR(1, 2), 102.1f);
    EXPECT_FLOAT_EQ(t.ESTR(3, 2), 102.3f);
    EXPECT_FLOAT_EQ(t.ESTR(1, 3), 103.1f);
    EXPECT_EQ(t.KBSTR(3, 2), 23);
    EXPECT_EQ(t.SINKC(3, 2), "   POINT");
    EXPECT_EQ(t.STRIC(2, 2), "      ON");
    EXPECT_FLOAT_EQ(t.WSTR(1, 13), 23.0f);

    // A gate line has ten fields; the last lies in columns 81-88.
    EXPECT_FLOAT_EQ(t.G2GT(1), 0.75f);
    EXPECT_EQ(t.LATGTC(1), "    DOWN");
    EXPECT_EQ(t.DYNGTC(1), "     ZGT");
    EXPECT_EQ(t.LATPUC(1), "    DOWN");
    EXPECT_FLOAT_EQ(t.QPU(1), 2.5f);

    // Output date rows: one row per waterbody, element (date number, waterbody).
    EXPECT_FLOAT_EQ(t.SNPD(9, 1), 101.09f);
    // Snapshot dates are 100 + waterbody + number/100. Number 11 of waterbody 1 comes from a
    // continuation line, and waterbody 2 must then start on a line of its own with 102.01.
    EXPECT_FLOAT_EQ(t.SNPD(11, 1), 101.11f);
    EXPECT_FLOAT_EQ(t.SNPD(1, 2), 102.01f);
    EXPECT_EQ(t.ISNP(10, 1), 11);
    EXPECT_EQ(t.ISNP(2, 12), 58);
    EXPECT_FLOAT_EQ(t.PRFD(2, 12), 212.2f);
    EXPECT_EQ(t.IPRF(3, 12), 21);
    EXPECT_FLOAT_EQ(t.FLXD(1, 3), 303.1f);
    EXPECT_FLOAT_EQ(t.FLXF(2, 12), 32.0f);

    // Rows of card 60 and of cards 100-106: element (row, waterbody/branch/tributary).
    EXPECT_EQ(t.HPRWBC(15, 12), "      ON");
    // The ON and OFF pairs sit next to each other on purpose: waterbodies 3 and 4 here, rows 10
    // and 11 of CFWBC below. A shift by one row or one column turns at least one of them over.
    EXPECT_EQ(t.HPRWBC(3, 3), "      ON");
    EXPECT_EQ(t.HPRWBC(3, 4), "     OFF");
    EXPECT_EQ(t.CFWBC(10, 10), "      ON");
    EXPECT_EQ(t.CFWBC(73, 12), "      ON");
    EXPECT_EQ(t.CFWBC(11, 10), "     OFF");
    EXPECT_FLOAT_EQ(t.C2IWB(21, 12), 21.12f);
    EXPECT_EQ(t.CINTRC(1, 10), "      ON");
    EXPECT_EQ(t.CDTBRC(21, 13), "      ON");

    // Card 99: name in columns 1-8, continuation keywords from column 1.
    EXPECT_EQ(t.CDNAME(1), "DOC     ");
    EXPECT_EQ(t.CDNAME(23), "CO3     ");
    // ON, OFF, ON, OFF for waterbodies 9 to 12 runs across the line break. If the continuation
    // were read from column 9 instead of column 1, waterbody 10 would get the ON of waterbody 11.
    EXPECT_EQ(t.CDWBC(1, 9), "      ON");
    EXPECT_EQ(t.CDWBC(1, 10), "     OFF");
    EXPECT_EQ(t.CDWBC(1, 11), "      ON");
    EXPECT_EQ(t.CDWBC(1, 12), "     OFF");
    EXPECT_EQ(t.CDWBC(23, 11), "      ON");
    EXPECT_EQ(t.CDWBC(23, 12), "     OFF");
    EXPECT_EQ(t.CDWBC(22, 12), "      ON");

    // Cards 114-116: one row per epiphyton group, element (waterbody, group).
    EXPECT_EQ(t.EPIC(11, 1), "      ON");
    // The file has a row per group, but the element is (waterbody, group), the reverse of the
    // cards above. EPICI makes the order visible as waterbody + group/10: 12.2 is waterbody 12,
    // group 2.
    EXPECT_EQ(t.EPIC(12, 2), "      ON");
    EXPECT_EQ(t.EPIC(12, 1), "     OFF");
    EXPECT_FLOAT_EQ(t.EPICI(3, 1), 3.1f);
    EXPECT_FLOAT_EQ(t.EPICI(12, 2), 12.2f);
    EXPECT_EQ(t.ENEQN(2), 3);
    EXPECT_FLOAT_EQ(t.O2ER(2), 1.3f);

    // Keywords are taken as they stand: a left-adjusted "ON" is not "      ON".
    EXPECT_EQ(t.CNAME(2), "GEN1    ");
    EXPECT_EQ(t.CAC(2), "ON      ");
    EXPECT_FALSE(t.CAC(2) == "      ON");
    EXPECT_EQ(t.CCC, "      ON");
    EXPECT_EQ(t.CUF, 2);
    EXPECT_FLOAT_EQ(t.ASAT(3), 78.0f);
    EXPECT_FLOAT_EQ(t.PSIDK(10), 3.0f);

    EXPECT_EQ(t.QTRFN(10).trimmed(), "qtr_10.npt");
    EXPECT_EQ(t.FLXFN(12).trimmed(), "flx_12.opt");
    EXPECT_EQ(t.TSRFN.trimmed(), "tsr.opt");
}

// Variations the reader takes without complaint.
TEST(ControlFile, ToleratedVariations) {
    struct Case {
        const char* what;
        std::function<void(EditedFile&)> edit;
        std::function<void(const State&)> check;
    };
    // The cases show that cards are found by their position and not by their label, and that
    // missing or blank numeric fields read as 0 while missing text fields stay blank.
    const Case cases[] = {
        {"no epiphyton groups: cards 114-116 and 137 keep one row, 117-120 one blank line",
         [](EditedFile& e) { e.set_field(e.header("CONSTITU") + 1, 4, "0"); },
         [](const State& s) {
             // The count itself stays 0, but NEPT, which sizes the epiphyton rows, does not go
             // below 1, so row 1 exists and is read.
             EXPECT_EQ(s.NEP, 0);
             EXPECT_EQ(s.NEPT, 1);
             EXPECT_EQ(s.EPIC(1, 1), "     OFF");
             EXPECT_FLOAT_EQ(s.O2ER(1), 1.1f);
         }},
        {"a wrong header label",
         [](EditedFile& e) { e.lines[e.header("DLT MAX ") - 1] = "WRONG LABEL"; },
         [](const State& s) { EXPECT_FLOAT_EQ(s.DLTMAX(1), 3600.0f); }},
        {"a data line ending after its first field",
         [](EditedFile& e) { e.lines[e.header("HEAT EXC")] = "            TERM"; },
         [](const State& s) {
             // The edited line has 16 characters, so it ends with field 1, columns 9-16. That
             // field keeps its leading blanks, and what lies beyond the end of the line counts as
             // blank.
             EXPECT_EQ(s.SLHTC(1), "    TERM");
             EXPECT_TRUE(s.SROC(1).blank());
             EXPECT_FLOAT_EQ(s.AFW(1), 0.0f);
         }},
        {"an all-blank numeric field",
         [](EditedFile& e) { e.set_field(e.header("TIME CON") + 1, 2, ""); },
         [](const State& s) { EXPECT_FLOAT_EQ(s.TMEND, 0.0f); }},
        {"CUF of 0 with constituents off",
         [](EditedFile& e) { e.set_field(e.header("CST COMP") + 1, 3, "0"); },
         [](const State& s) { EXPECT_EQ(s.CUF, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditedFile e;
        c.edit(e);
        TempDir dir;
        e.write(dir.path());
        State s(dir.path());
        // Fatal on purpose: check must not look at a State whose reading broke off halfway.
        ASSERT_NO_THROW(read_control_file(s));
        c.check(s);
    }
}

// Bad input stops the reading with an InputError at the line and column of the fault.
TEST(ControlFile, BadInputsGiveClearErrors) {
    struct Case {
        const char* what;
        // Edits the file and returns the line of the fault; field is its field (0: column 1).
        std::function<int(EditedFile&)> edit;
        // Counted as in set_field. It is the field where the reader reports the fault, which need
        // not be the one that was edited.
        int field;
        std::vector<std::string> message_parts;
    };
    const Case cases[] = {
        {"letters in a real field",
         [](EditedFile& e) { int l = e.header("TIME CON") + 1; e.set_field(l, 2, "10x.0"); return l; },
         2, {"TMEND", "card 6 \"TIME CON\""}},
        {"a decimal point in an integer field",
         [](EditedFile& e) { int l = e.header("BRANCH G") + 1; e.set_field(l, 7, "1.0"); return l; },
         7, {"NL(1)", "card 12"}},
        {"letters in a list value",
         [](EditedFile& e) { int l = e.header("S DEMAND") + 2; e.set_field(l, 3, "abc"); return l; },
         3, {"SOD(12)", "card 141"}},
        {"the file ends inside card 150",
         [](EditedFile& e) { int l = e.header("EXT FILE"); e.lines.resize(l); return l + 1; },
         0, {"missing record", "card 150 \"EXT FILE\""}},
        {"NDLT above NDAY",
         [](EditedFile& e) { int l = e.header("DLT CON ") + 1; e.set_field(l, 1, "11"); return l; },
         1, {"NDLT = 11 exceeds its limit NDAY = 10"}},
        {"NSTR(1) above NST",
         [](EditedFile& e) { int l = e.header("N STRUC ") + 1; e.set_field(l, 1, "2"); return l; },
         1, {"NSTR(1) = 2 exceeds its limit NST = 1"}},
        {"NSNP(1) above NDAY",
         [](EditedFile& e) { int l = e.header("SNP PRIN") + 1; e.set_field(l, 2, "12"); return l; },
         2, {"NSNP(1) = 12 exceeds its limit NDAY = 10", "card 61 \"SNP PRIN\""}},
        {"NISNP(1) above IMX",
         [](EditedFile& e) { int l = e.header("SNP PRIN") + 1; e.set_field(l, 3, "21"); return l; },
         3, {"NISNP(1) = 21 exceeds its limit IMX = 20"}},
        // A negative count would leave fewer slots than the lists fill, or loops that run below
        // their first element: refused at its field.
        {"a negative gate count",
         [](EditedFile& e) {
             // Field 1 gets a valid tributary count, so the fault is expected only at field 5.
             int l = e.header("IN/OUTFL") + 1;
             e.set_field(l, 1, "2");
             e.set_field(l, 5, "-1");
             return l;
         },
         5, {"NGT = -1 is a negative count; a count is 0 or more", "card 3 \"IN/OUTFL\""}},
        {"a negative date count",
         [](EditedFile& e) { int l = e.header("SNP PRIN") + 1; e.set_field(l, 2, "-1"); return l; },
         2, {"NSNP(1) = -1 is a negative count", "card 61"}},
        {"a negative epiphyton count",
         [](EditedFile& e) { int l = e.header("CONSTITU") + 1; e.set_field(l, 4, "-1"); return l; },
         4, {"NEP = -1 is a negative count", "card 4"}},
        {"a gate count whose withdrawal-by-gate arrays no memory holds",
         [](EditedFile& e) { int l = e.header("IN/OUTFL") + 1; e.set_field(l, 5, "99999"); return l; },
         5, {"NWDT x NGT = 9999800001 exceeds the 250000000 values", "card 3"}},
        {"constituents and dates whose arrays no memory holds",
         [](EditedFile& e) {
             // Each 99999 passes the single-count limit of 100000; only the product is too large.
             // NCT becomes 100016, and 100016 x 99999 = 10001499984. The fault is on card 5
             // because NDAY, the second factor, is known only there.
             e.set_field(e.header("CONSTITU") + 1, 1, "99999");
             int l = e.header("MISCELL ") + 1;
             e.set_field(l, 1, "99999");
             return l;
         },
         1, {"NCT x NDAY = 10001499984 exceeds the 250000000 values", "card 5"}},
        {"a time-series station count no memory holds",
         [](EditedFile& e) { int l = e.header("TSR PLOT") + 1; e.set_field(l, 3, "99999999"); return l; },
         3, {"NITSR = 99999999 exceeds the largest count 100000", "card 85"}},
        {"NRSO above NDAY",
         [](EditedFile& e) { int l = e.header("RESTART ") + 1; e.set_field(l, 2, "11"); return l; },
         2, {"NRSO = 11 exceeds its limit NDAY = 10"}},
        // Dimensions, days and indices that would index past an array or never end the run.
        {"KMX of 0",
         [](EditedFile& e) { int l = e.header("GRID    ") + 1; e.set_field(l, 4, "0"); return l; },
         4, {"KMX = 0 is below its least value 3", "card 2 \"GRID    \""}},
        {"a tributary count no memory holds",
         [](EditedFile& e) { int l = e.header("IN/OUTFL") + 1; e.set_field(l, 1, "99999999"); return l; },
         1, {"NTR = 99999999 exceeds the largest count 100000", "card 3"}},
        {"a grid no memory holds",
         [](EditedFile& e) { int l = e.header("GRID    ") + 1; e.set_field(l, 3, "99999"); e.set_field(l, 4, "99999"); return l; },
         4, {"IMX x KMX = 9999800001 cells exceeds the 10000000 cells"}},
        {"a grid of constituents no memory holds",
         [](EditedFile& e) {
             // 3000 x 3000 = 9000000 cells stays below the limit of 10000000, so card 2 passes and
             // the size is refused only at card 4, when the constituent counts are known.
             e.set_field(e.header("GRID    ") + 1, 3, "3000");
             e.set_field(e.header("GRID    ") + 1, 4, "3000");
             int l = e.header("CONSTITU") + 1;
             e.set_field(l, 3, "99999");
             return l;
         },
         1, {"a grid of 9000000 cells with 100112 constituent", "card 4"}},
        {"TMSTRT of 1e38",
         [](EditedFile& e) { int l = e.header("TIME CON") + 1; e.set_field(l, 1, "1e38"); return l; },
         1, {"TMSTRT = 1e+38 lies outside days -1000000 to 1000000", "card 6"}},
        {"DLTMAX below DLTMIN",
         [](EditedFile& e) { int l = e.header("DLT MAX ") + 1; e.set_field(l, 1, "1e-5"); return l; },
         1, {"DLTMAX(1) = 1e-05 s is below DLTMIN = 1 s", "card 9"}},
        {"NL past the layers",
         [](EditedFile& e) { int l = e.header("BRANCH G") + 1; e.set_field(l, 7, "9999"); return l; },
         7, {"NL(1) = 9999 exceeds the 18 layers a segment can hold (KMX-2)", "card 12"}},
        {"a profile segment of 0",
         [](EditedFile& e) { int l = e.header("PRF SEG ") + 1; e.set_field(l, 1, "0"); return l; },
         1, {"IPRF(1,1) = 0 lies outside segments 1 to 20", "card 71"}},
        {"a spreadsheet segment of 9999",
         [](EditedFile& e) { int l = e.header("SPR SEG ") + 1; e.set_field(l, 1, "9999"); return l; },
         1, {"ISPR(1,1) = 9999 lies outside segments 1 to 20", "card 75"}},
        {"a time-series segment past the grid",
         [](EditedFile& e) { int l = e.header("TSR SEG ") + 1; e.set_field(l, 2, "21"); return l; },
         2, {"ITSR(2) = 21 lies outside segments 1 to 20", "card 88"}},
        {"a withdrawal-output segment of 0",
         [](EditedFile& e) { int l = e.header("WITH SEG") + 1; e.set_field(l, 1, "0"); return l; },
         1, {"IWDO(1) = 0 lies outside segments 1 to 20", "card 93"}},
        {"NaN in a real field",
         [](EditedFile& e) { int l = e.header("TIME CON") + 1; e.set_field(l, 2, "NaN"); return l; },
         2, {"expected a real number", "found \"NaN\"", "TMEND"}},
        {"CUF of 0 with constituents on",
         [](EditedFile& e) {
             // set_field right-adjusts "ON" to "      ON", the form that switches constituents on.
             // With them off, a CUF of 0 is accepted, as the tolerated variations show.
             int l = e.header("CST COMP") + 1;
             e.set_field(l, 1, "ON");
             e.set_field(l, 3, "0");
             return l;
         },
         3, {"CUF = 0", "at least 1", "card 97"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditedFile e;
        int line = c.edit(e);
        TempDir dir;
        e.write(dir.path());
        State s(dir.path());
        // A case that raises nothing is recorded and the loop goes on to the next; an exception of
        // another type leaves the test.
        try {
            read_control_file(s);
            ADD_FAILURE() << "no error";
        } catch (const rt::InputError& err) {
            const std::string what = err.what();
            EXPECT_EQ(err.where().file, CONTROL_FILE) << what;
            EXPECT_EQ(err.where().line, line) << what;
            // Any column inside the field will do, 17 to 24 for field 2, so the error may point at
            // the field's start or at the bad character. With field 0 only the line is checked.
            if (c.field > 0) {
                EXPECT_GE(err.where().column, 8 * c.field + 1) << what;
                EXPECT_LE(err.where().column, 8 * c.field + 8) << what;
            }
            for (const auto& part : c.message_parts) EXPECT_NE(what.find(part), std::string::npos) << what;
            // The message must stay on one line.
            EXPECT_EQ(what.find('\n'), std::string::npos) << what;
        }
    }
}

TEST(ControlFile, MissingFileNamesIt) {
    TempDir dir;
    // Constructed outside the try block: a directory without a control file must not trouble the
    // constructor, only the reader.
    State s(dir.path());
    try {
        read_control_file(s);
        FAIL() << "no error";
    } catch (const rt::InputError& err) {
        EXPECT_NE(std::string(err.what()).find(CONTROL_FILE), std::string::npos) << err.what();
    }
}

}  // namespace
}  // namespace y4
