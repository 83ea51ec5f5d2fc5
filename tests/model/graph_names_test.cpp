// graph.npt (the example's and a fixture with every kind of constituent), the derived short
// names and units, the flux names, the per-second rates and the run line.
#include "model/setup/graph_names.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "model/setup/control_file.hpp"
#include "model/setup/process_setup.hpp"
#include "model/setup/switches.hpp"
#include "model/state/state.hpp"
#include "runtime/clock.hpp"
#include "runtime/errors.hpp"
#include "support/test_support.hpp"

namespace {

using testing_support::TempDir;
using y4::State;

// A one-waterbody state with the given group counts, run in dir.
std::unique_ptr<State> state(const std::filesystem::path& dir, int ngc, int nss, int nbod, int nal) {
    // The counts have to be in place before allocate_state, and the indexed elements can be
    // written only after it. The caller chooses four of the group counts; NEP stays at 1 in every
    // state made here, even when the other four are 0.
    auto s = std::make_unique<State>(dir);
    s->NWB = 1; s->NBR = 1; s->IMX = 8; s->KMX = 6; s->NST = 1; s->NDAY = 1;
    s->NGC = ngc; s->NSS = nss; s->NBOD = nbod; s->NAL = nal; s->NEP = 1;
    y4::allocate_state(*s);
    s->US(1) = 2; s->DS(1) = 6; s->BS(1) = 1; s->BE(1) = 1;
    return s;
}

// Brings an expected string to the width of a fixed-length field, since view() returns the
// trailing blanks too. resize also cuts: a text longer than n would lose its end without notice,
// so n must be at least the length of the text.
std::string padded(std::string text, std::size_t n) {
    text.resize(n, ' ');
    return text;
}

// The example input set: its control file fixes the constituent count that graph.npt must hold.
TEST(GraphFile, ExampleIsReadWithItsControlFile) {
    TempDir dir;
    testing_support::copy_dir(std::filesystem::path(TAVRIN_EXAMPLES) / "reservoir", dir.path());
    // Declared before the state that keeps a pointer to it. Locals are destroyed in reverse order,
    // so the clock is still there for as long as s lives.
    rt::FixedClock clock;
    State s(dir.path());
    s.clock = &clock;
    y4::read_control_file(s);
    ASSERT_EQ(s.NCT, 17);
    y4::read_graph_npt(s);
    EXPECT_FALSE(s.units.is_open(s.GRF));
    // The long name keeps its unit while the short name stops before the comma. The fields differ
    // in width: 43 for long names, 19 for short ones, 6 for units and 9 for formats.
    EXPECT_EQ(s.CNAMEL(1).view(), padded("Total dissolved solids, g/m^3", 43));
    EXPECT_EQ(s.CSNAME(s.NDO).view(), padded("Dissolved oxygen", 19));
    EXPECT_EQ(s.CMUNIT(s.NPO4).view(), "g/m^3 ");
    EXPECT_EQ(s.HNAME(4).view(), padded("Temperature, deg C", 43));
    EXPECT_EQ(s.HUNIT(4).view(), "(F10.2)  ");
    EXPECT_EQ(s.CDNAMEL(23).view(), padded("Carbonate, g/m^3", 43));

    // The example's keywords give the switches of a one-branch run without constituents.
    y4::set_initial_condition_switches(s);
    // Runs after the keywords of both input files have been read, because the expectations below
    // cover switches from each: the run switches from the control file and the plot switches from
    // graph.npt.
    y4::set_control_switches(s);
    EXPECT_FALSE(s.CONSTITUENTS);
    EXPECT_FALSE(s.RESTART_IN);
    EXPECT_FALSE(s.TDS_DENSITY(1) || s.SALT_DENSITY(1) || s.SUSP_SOLIDS);
    EXPECT_TRUE(s.HGRAPH_ON(4));
    EXPECT_FALSE(s.CGRAPH_ON(s.NDO));
    EXPECT_TRUE(s.ISO_TEMP(1));
    EXPECT_TRUE(s.UP_FLOW(1) && s.DN_FLOW(1));
    EXPECT_FALSE(s.WINTER);
}

TEST(GraphFile, FixtureWithEveryConstituentKind) {
    TempDir dir;
    // The fixture is copied under the name the reader looks for in the state's directory, so the
    // reader works on a private copy.
    std::filesystem::copy_file(std::filesystem::path(TAVRIN_FIXTURES) / "graph" / "graph.npt",
                               dir / "graph.npt");
    // One group of each kind, so that every kind of constituent has a line in the file. The index
    // fields NSSS, NBODS and NAS then each point at the single member of their group.
    auto s = state(dir.path(), 1, 1, 1, 1);
    ASSERT_EQ(s->NCT, 18);
    y4::read_graph_npt(*s);

    // Constituent lines: name, multiplier, plot scales, viewer keyword, in layout order.
    EXPECT_EQ(s->CSNAME(2).view(), padded("Tracer", 19));
    // The keyword keeps its 8-column field with the blanks in front, so ON has six of them and OFF
    // five. A comparison with the bare word would fail.
    EXPECT_EQ(s->CGRAPHC(2).view(), "      ON");
    EXPECT_EQ(s->CSNAME(s->NSSS).view(), padded("Suspended solids", 19));
    EXPECT_EQ(s->CMUNIT(s->NSSS).view(), "g/m^3 ");
    EXPECT_FLOAT_EQ(s->CMULT(s->NPO4), 1000.0f);
    EXPECT_DOUBLE_EQ(s->CGRAPH2(s->NPO4), 0.1);
    EXPECT_EQ(s->CSNAME(s->NBODS).view(), padded("CBOD", 19));
    EXPECT_EQ(s->CSNAME(s->NAS).view(), padded("Algae", 19));
    EXPECT_EQ(s->CSNAME(s->NALK).view(), padded("Alkalinity", 19));
    EXPECT_DOUBLE_EQ(s->CGRAPH2(s->NALK), 200.0);
    EXPECT_EQ(s->CGRAPHC(s->NALK).view(), "     OFF");

    // Hydrodynamic lines: the 9-column field left-adjusted, signed plot scales.
    EXPECT_EQ(s->HUNIT(2).view(), "(F10.3)  ");
    EXPECT_EQ(s->HUNIT(4).view(), "(F10.2)  ");  // written with two leading blanks
    EXPECT_DOUBLE_EQ(s->HGRAPH1(2), -0.5);
    EXPECT_EQ(s->HGRAPHC(4).view(), "      ON");
    EXPECT_EQ(s->HNAME(15).view(), padded("Gravity term, m^3/s", 43));

    // Derived lines.
    EXPECT_EQ(s->CDNAMEL(1).view(), padded("Dissolved organic carbon, g/m^3", 43));
    EXPECT_FLOAT_EQ(s->CDMULT(12), 1000.0f);
    EXPECT_EQ(s->CDNAMEL(20).view(), padded("pH", 43));
    EXPECT_DOUBLE_EQ(s->CDGRAPH2(23), 10.0);
}

TEST(GraphFile, MissingOrMalformedFileIsAnErrorNamingIt) {
    {
        // The directory is left empty, so opening the file is what fails. The message has to name
        // the file, as that is all a user would have to go on.
        TempDir dir;
        auto s = state(dir.path(), 0, 0, 0, 0);
        try {
            y4::read_graph_npt(*s);
            FAIL() << "no error";
        } catch (const rt::InputError& e) {
            EXPECT_NE(std::string(e.what()).find("graph.npt"), std::string::npos) << e.what();
        }
    }
    const std::string fixture = testing_support::read_file(std::filesystem::path(TAVRIN_FIXTURES) / "graph" / "graph.npt");
    struct Case { const char* what; int line; std::string text; } cases[] = {
        // Line 6 holds the third constituent's multiplier (columns 46-53).
        {"letters in a numeric field", 6, [&] {
             std::string t = fixture;
             std::size_t p = 0;
             for (int n = 1; n < 6; ++n) p = t.find('\n', p) + 1;
             t.replace(p + 45, 8, "    1.x0");
             return t;
         }()},
        // Ends in the middle of the derived-constituent lines.
        {"a file that ends early", 0, fixture.substr(0, fixture.find("Total phosphorus"))},
    };
    for (const Case& c : cases) {
        TempDir dir;
        testing_support::write_file(dir / "graph.npt", c.text);
        // The same group counts as in the fixture test, so the reader expects the layout this text
        // has and the damage is the only thing it can stumble on.
        auto s = state(dir.path(), 1, 1, 1, 1);
        try {
            y4::read_graph_npt(*s);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const rt::InputError& e) {
            EXPECT_NE(e.where().file.find("graph.npt"), std::string::npos) << c.what << ": " << e.what();
            // A line of 0 in the table means the line number is not checked, only the file name.
            if (c.line) {
                EXPECT_EQ(e.where().line, c.line) << c.what << ": " << e.what();
            }
        }
        // The state outlives the exception, so the reader has to close its unit on the error path
        // as well as after a full read.
        EXPECT_FALSE(s->units.is_open(s->GRF)) << c.what;
    }
}

// Short names and units from the long names, including commas too near the end for a unit.
TEST(ConstituentUnits, DerivedFromTheLongName) {
    // The expected units start two places after the comma and run to one character past the first
    // blank. With two blanks after the comma, "Age,  days" gives " d"; with no comma the start is
    // the second character, so "No comma here" gives "o c". The third unit is the first character
    // of the first, except that mg/l gives g/m^3, and the last is g for g/m^3 and mg/l alone.
    struct Case { std::string name, sname, unit, munit, gunit; } cases[] = {
        {"Tracer, g/m^3", "Tracer", "g/m^3 ", "g     ", "g   "},
        {"Ammonium, mg/l", "Ammonium", "mg/l  ", "g/m^3 ", "g   "},
        {"Coliform, col/100ml", "Coliform", "col/10", "c     ", "    "},
        {"Age,  days", "Age", " d    ", "      ", "    "},
        {"A rather long constituent name, g/m^3", "A rather long const", "g/m^3 ", "g     ", "g   "},
        {"No comma here", "", "o c   ", "o     ", "    "},
        {std::string(40, 'x') + ", m", std::string(19, 'x'), "m     ", "m     ", "    "},
        {std::string(41, 'x') + ",", std::string(19, 'x'), "      ", "      ", "    "},
        {std::string(41, 'x') + ",g", std::string(19, 'x'), "      ", "      ", "    "},
        {std::string(42, 'x') + ",", std::string(19, 'x'), "      ", "      ", "    "},
        {std::string(40, 'x') + ",", std::string(19, 'x'), "      ", "      ", "    "},
    };
    TempDir dir;
    auto s = state(dir.path(), 0, 0, 0, 0);
    // Row n becomes constituent n + 1, so the table may not grow beyond the constituents a state
    // with these group counts has room for.
    for (std::size_t n = 0; n < std::size(cases); ++n) s->CNAMEL(static_cast<int>(n) + 1).assign(cases[n].name);
    // Names are 43 wide, which the x rows probe. With 40 of them the comma is in column 41 and the
    // unit takes the last column, 43. With 41 the unit would start in column 44, so even a g right
    // behind the comma is not picked up.
    y4::derive_constituent_units(*s);
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        const int jc = static_cast<int>(n) + 1;
        const Case& c = cases[n];
        EXPECT_EQ(s->CSNAME(jc).view(), padded(c.sname, 19)) << c.name;
        EXPECT_EQ(s->CUNIT(jc).view(), c.unit) << c.name;
        EXPECT_EQ(s->CMUNIT(jc).view(), c.munit) << c.name;
        EXPECT_EQ(s->CGUNIT(jc).view(), c.gunit) << c.name;
    }
}

TEST(FluxNames, FilledAsQuotedWithoutConvertingRatesWhenConstituentsAreOff) {
    TempDir dir;
    auto s = state(dir.path(), 1, 1, 1, 1);
    s->CONSTITUENTS = false;
    // Values that a conversion would visibly change: segment 3 lies inside the branch, and an FSOD
    // of 0.5 would halve SOD besides the division by 86400.
    s->AG(1) = 2.0f;
    s->SOD(3) = 1.5f;
    s->FSOD(1) = 0.5f;
    y4::fill_flux_names_and_convert_rates(*s);

    ASSERT_EQ(s->FLUXNAME.extent1(), 73);
    for (int jf = 1; jf <= 73; ++jf) {
        EXPECT_EQ(s->FLUXNAME(jf).view().size(), 45u);
        // A blank first character would mean a name that was never filled or was not
        // left-adjusted.
        EXPECT_NE(s->FLUXNAME(jf)[0], ' ') << jf;
    }
    // Names whose spelling and spacing are easy to "correct" by mistake.
    struct Case { int n; const char* name; } quoted[] = {
        {1, "TISS settling in - source, kg/day"},
        {5, "PO4 algal net- source/sink, kg/day"},
        {14, "PO4 net settling  - source/sink, kg/day"},
        {23, "NH4 DOM decay  - source, kg/day"},
        {37, "PBSi algal mortality  - source, kg/day"},
        {56, "DO epiphyton production  - source, kg/day"},
        {64, "DO rearation - source, kg/day"},
        {71, "Sediment LPOM settling - source,kg/day"},
        {73, "SOD decay - sink, kg/day"},
    };
    for (const Case& c : quoted) EXPECT_EQ(s->FLUXNAME(c.n).view(), padded(c.name, 45)) << c.n;

    EXPECT_EQ(s->AG(1), 2.0f);
    EXPECT_EQ(s->SOD(3), 1.5f);
}

TEST(RateCoefficients, ConvertedToPerSecondWhenConstituentsAreOn) {
    TempDir dir;
    // Two suspended solids groups, so that the check on SSS(2) shows the conversion goes past the
    // first group.
    auto s = state(dir.path(), 1, 2, 1, 1);
    s->CONSTITUENTS = true;
    // Pointers into the state's own arrays, which let one loop set every rate to 1 per day and
    // another check them all after the call.
    float* per_day[] = {&s->AG(1), &s->AR(1), &s->AE(1), &s->AM(1), &s->AS(1), &s->EG(1), &s->ER(1),
                        &s->EE(1), &s->EM(1), &s->ES(1), &s->CGS(1), &s->CG0DK(1), &s->CG1DK(1),
                        &s->SSS(2), &s->FES(1), &s->PSIS(1), &s->POMS(1), &s->SEDDK(1), &s->NH4DK(1),
                        &s->NO3DK(1), &s->NO3S(1), &s->PSIDK(1), &s->LRDDK(1), &s->LRPDK(1),
                        &s->LDOMDK(1), &s->LPOMDK(1), &s->RDOMDK(1), &s->RPOMDK(1), &s->KBOD(1)};
    for (float* v : per_day) *v = 1.0f;
    s->AHSP(1) = 1.0f;  // a half-saturation, not a rate
    s->NH4R(1) = 1.0f;  // a release rate the text leaves per day
    for (int i = 1; i <= 8; ++i) s->SOD(i) = 2.0f;
    s->FSOD(1) = 0.5f;
    s->US(1) = 3; s->DS(1) = 5;  // waterbody segments 2..6 with boundary columns
    y4::fill_flux_names_and_convert_rates(*s);

    // 1 per day is 1/86400 = 1.1574074e-05 per second. The tolerance has to be far below that
    // value, or an unconverted or zeroed rate could pass.
    for (float* v : per_day) EXPECT_NEAR(*v, 1.1574074e-05f, 1e-11f);
    EXPECT_EQ(s->AHSP(1), 1.0f);
    EXPECT_EQ(s->NH4R(1), 1.0f);
    for (int i = 1; i <= 8; ++i) {
        // The range is US - 1 to DS + 1, here 2 to 6, so segments 1, 7 and 8 must keep 2.0. Inside
        // it SOD takes both factors: 2 / 86400 * 0.5 is about 1.157e-05.
        const float expected = i >= 2 && i <= 6 ? 2.0f / 86400.0f * 0.5f : 2.0f;
        EXPECT_FLOAT_EQ(s->SOD(i), expected) << i;
    }
    EXPECT_EQ(s->FLUXNAME(42).view(), padded("LDOM decay - sink, kg/day", 45));
}

TEST(RunLine, DateTimeDegreeAndEscape) {
    TempDir dir;
    rt::FixedClock clock("20310203", "090507.123");
    for (bool restart : {false, true}) {
        auto s = state(dir.path(), 0, 0, 0, 0);
        s->clock = &clock;
        s->RESTART_IN = restart;
        y4::set_run_line(*s);
        // The date is printed month first with a two-digit year, and the fraction of the second is
        // dropped, while CDATE and CTIME below keep the clock's own text.
        const std::string text = restart ? "Model restarted at 09:05:07 on 02/03/31"
                                         : "Model run at 09:05:07 on 02/03/31";
        EXPECT_EQ(s->TITLE(11).view(), padded(text, 72));
        EXPECT_EQ(s->CDATE.view(), padded("20310203", 12));
        EXPECT_EQ(s->CTIME.view(), "090507.123");
        // Where char is signed, 248 reads back as -8, so the comparison needs the cast.
        EXPECT_EQ(static_cast<unsigned char>(s->DEG[0]), 248);
        EXPECT_EQ(s->DEG[1], 'C');
        EXPECT_EQ(static_cast<unsigned char>(s->ESC[0]), 27);
    }
}

}  // namespace
