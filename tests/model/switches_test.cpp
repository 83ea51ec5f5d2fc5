// The control switches: keyword rules compared character for character, the switches that need
// the constituent computation, initial-condition kinds, weirs, WINTER and the branch boundary
// classification.
#include "model/setup/switches.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "model/setup/process_setup.hpp"
#include "model/state/state.hpp"
#include "runtime/errors.hpp"

namespace {

using y4::State;

// A small grid with one of every structure and group: 2 waterbodies of 2 branches each.
std::unique_ptr<State> grid() {
    auto s = std::make_unique<State>(".");
    // The counts have to be in place before allocate_state gets the state below, and the US, DS,
    // BS and BE entries can be filled only after it. Tests that index by IMX, KMX, NSS or NEP
    // depend on these values.
    s->NWB = 2; s->NBR = 4; s->IMX = 20; s->KMX = 10;
    s->NTR = 1; s->NST = 1; s->NIW = 1; s->NWD = 1; s->NGT = 1; s->NSP = 1; s->NPI = 1; s->NPU = 1;
    s->NGC = 1; s->NSS = 2; s->NAL = 1; s->NEP = 1; s->NBOD = 1; s->NDAY = 2;
    y4::allocate_state(*s);
    // The branches cover segments 2-4, 6-9, 11-13 and 15-18. Segments 1, 5, 10, 14, 19 and 20
    // belong to no branch, which the boundary tests use: a head at segment 1 finds no branch
    // holding it.
    const int us[] = {2, 6, 11, 15}, ds[] = {4, 9, 13, 18};
    // Branch numbers start at 1 and the literal arrays at 0, hence the jb - 1.
    for (int jb = 1; jb <= 4; ++jb) { s->US(jb) = us[jb - 1]; s->DS(jb) = ds[jb - 1]; }
    s->BS(1) = 1; s->BE(1) = 2; s->BS(2) = 3; s->BE(2) = 4;
    // Day 100 lies between the two winter limits (40 and 300), so a test that does not set its own
    // start day gets WINTER false.
    s->TMSTRT = 100.0f;
    s->YEAR = 2001;
    s->ZERO_SLOPE.fill(true);  // its start value
    return s;
}

// The grid with constituents computed and every constituent active.
std::unique_ptr<State> with_constituents() {
    // Tests start from this state when a switch also needs CCC and CAC on. A switch that stays off
    // is then off because of the keyword under test and not because the constituents are.
    auto s = grid();
    s->CCC = "      ON";
    for (auto& k : s->CAC) k = "      ON";
    return s;
}

// Runs both conversion steps, initial conditions first. That step sets RESTART_IN from RSIC, and
// the restart rows of the winter test expect the start day to follow from it, so keep this order.
void convert(State& s) {
    y4::set_initial_condition_switches(s);
    y4::set_control_switches(s);
}

// Keyword rules: for each sampled switch, its literal, the literal left-adjusted, in lower case,
// blanks and another word; the rule decides which of them sets the switch.
struct KeywordCase {
    const char* name;
    // Returns a reference into the state it is given, so assigning through it changes the field
    // that convert then reads.
    std::function<rt::Keyword&(State&)> keyword;
    // May join several switches: the FLXBINARY row asks for FLXBINARY, FLUX_CALC and FLXON
    // together, so one keyword has to set all three.
    std::function<bool(const State&)> value;
    // Eight characters including the leading blanks, the full width of the field, because the
    // blanks take part in the comparison.
    const char* literal;
    bool equals;  // false: the switch is true for every content but the literal
};

// Moves the word to the front and pads it back to eight characters: "      ON" becomes "ON      ",
// and an all-blank field stays eight blanks. The input must hold no more than eight characters
// after its leading blanks, or the unsigned 8 - k.size() wraps round to a huge length.
std::string left_adjusted(std::string k) {
    const auto first = k.find_first_not_of(' ');
    k = first == std::string::npos ? "" : k.substr(first);
    return k + std::string(8 - k.size(), ' ');
}
std::string lower(std::string k) {
    // The cast to unsigned char matters because tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

TEST(ControlSwitches, KeywordsAreComparedCharacterForCharacter) {
    const KeywordCase cases[] = {
        {"VOLUME_BALANCE", [](State& s) -> rt::Keyword& { return s.VBC(2); },
         [](const State& s) { return s.VOLUME_BALANCE(2); }, "      ON", true},
        {"SNPON", [](State& s) -> rt::Keyword& { return s.SNPC(1); },
         [](const State& s) { return s.SNPON(1); }, "      ON", true},
        {"QINIC_ON", [](State& s) -> rt::Keyword& { return s.QINIC(3); },
         [](const State& s) { return s.QINIC_ON(3); }, "      ON", true},
        {"STRIC_ON", [](State& s) -> rt::Keyword& { return s.STRIC(1, 2); },
         [](const State& s) { return s.STRIC_ON(1, 2); }, "      ON", true},
        {"HGRAPH_ON", [](State& s) -> rt::Keyword& { return s.HGRAPHC(4); },
         [](const State& s) { return s.HGRAPH_ON(4); }, "      ON", true},
        {"LIMITING_DLT", [](State& s) -> rt::Keyword& { return s.HPRWBC(1, 2); },
         [](const State& s) { return s.LIMITING_DLT(2); }, "      ON", true},
        {"RESTART_OUT", [](State& s) -> rt::Keyword& { return s.RSOC; },
         [](const State& s) { return s.RESTART_OUT; }, "      ON", true},
        {"MASS_BALANCE", [](State& s) -> rt::Keyword& { return s.MBC(1); },
         [](const State& s) { return s.MASS_BALANCE(1); }, "      ON", true},
        {"CGRAPH_ON", [](State& s) -> rt::Keyword& { return s.CGRAPHC(2); },
         [](const State& s) { return s.CGRAPH_ON(2); }, "      ON", true},
        {"NO_INFLOW", [](State& s) -> rt::Keyword& { return s.QINC(1); },
         [](const State& s) { return s.NO_INFLOW(1); }, "     OFF", true},
        {"NO_WIND", [](State& s) -> rt::Keyword& { return s.WINDC(2); },
         [](const State& s) { return s.NO_WIND(2); }, "     OFF", true},
        {"UPWIND", [](State& s) -> rt::Keyword& { return s.SLTRC(1); },
         [](const State& s) { return s.UPWIND(1); }, "  UPWIND", true},
        {"ULTIMATE", [](State& s) -> rt::Keyword& { return s.SLTRC(1); },
         [](const State& s) { return s.ULTIMATE(1); }, "ULTIMATE", true},
        {"IMPLICIT_AZ", [](State& s) -> rt::Keyword& { return s.AZSLC(1); },
         [](const State& s) { return s.IMPLICIT_AZ(1); }, "     IMP", true},
        {"TERM_HEAT", [](State& s) -> rt::Keyword& { return s.SLHTC(1); },
         [](const State& s) { return s.TERM_HEAT(1); }, "    TERM", true},
        {"PLACE_DENSITY", [](State& s) -> rt::Keyword& { return s.PTRC(1); },
         [](const State& s) { return s.PLACE_DENSITY(1); }, " DENSITY", true},
        {"PRNIII", [](State& s) -> rt::Keyword& { return s.PRINTC; },
         [](const State& s) { return s.PRNIII; }, "     III", true},
        {"FLXBINARY", [](State& s) -> rt::Keyword& { return s.FLXC(2); },
         [](const State& s) { return s.FLXBINARY(2) && s.FLUX_CALC(2) && s.FLXON(2); }, "  BINARY", true},
        {"TDS_DENSITY", [](State& s) -> rt::Keyword& { return s.WTYPEC(1); },
         [](const State& s) { return s.TDS_DENSITY(1); }, "   FRESH", true},
        {"SALT_DENSITY", [](State& s) -> rt::Keyword& { return s.WTYPEC(2); },
         [](const State& s) { return s.SALT_DENSITY(2); }, "    SALT", true},
        {"LATSPC_ON", [](State& s) -> rt::Keyword& { return s.LATSPC(1); },
         [](const State& s) { return s.LATSPC_ON(1); }, "    DOWN", false},
        {"LATPIC_ON", [](State& s) -> rt::Keyword& { return s.LATPIC(1); },
         [](const State& s) { return s.LATPIC_ON(1); }, "    DOWN", false},
        {"LATGTC_ON", [](State& s) -> rt::Keyword& { return s.LATGTC(1); },
         [](const State& s) { return s.LATGTC_ON(1); }, "    DOWN", false},
        {"LATPUC_ON", [](State& s) -> rt::Keyword& { return s.LATPUC(1); },
         [](const State& s) { return s.LATPUC_ON(1); }, "    DOWN", false},
    };
    for (const KeywordCase& c : cases) {
        // Of the five contents only the first is meant to match, with one exception: "ULTIMATE"
        // fills all eight characters, so left-adjusting it gives the literal again.
        const std::string contents[] = {c.literal, left_adjusted(c.literal), lower(c.literal),
                                        "        ", "   OTHER"};
        for (const std::string& content : contents) {
            // A fresh state for each content, so a switch set by the previous content cannot carry
            // over and hide a failed comparison.
            auto s = with_constituents();
            c.keyword(*s).assign(content);
            convert(*s);
            // Taken from the text itself and not from the position in the list, so the
            // left-adjusted "ULTIMATE" is rightly expected to set its switch.
            const bool matches = content == c.literal;
            // For rows with equals false the expectation is turned round: LATSPC holding "
            // DOWN" gives false, while "    down", blanks and "   OTHER" all give true.
            EXPECT_EQ(c.value(*s), c.equals ? matches : !matches)
                << c.name << " with '" << content << "'";
        }
    }
}

TEST(ControlSwitches, NamedOptionsOfOneFieldExcludeEachOther) {
    auto s = with_constituents();
    // Each of these three fields holds a word that none of its named options matches, so every
    // option must stay false. No option serves as a fallback for an unmatched word.
    s->SLTRC(1) = "QUICKEST";
    s->PTRC(1) = "    EVEN";
    // A plain ON is not a flux format. FLXON needs one of the formats, so it stays false here even
    // though the constituents are computed.
    s->FLXC(1) = "      ON";
    convert(*s);
    EXPECT_FALSE(s->UPWIND(1));
    EXPECT_FALSE(s->ULTIMATE(1));
    EXPECT_FALSE(s->PLACE_SPECIFY(1));
    EXPECT_FALSE(s->PLACE_DENSITY(1));
    EXPECT_FALSE(s->FLXASCII(1));
    EXPECT_FALSE(s->FLXBINARY(1));
    EXPECT_FALSE(s->FLXON(1));
}

TEST(ControlSwitches, ConstituentsOffTurnsDependentSwitchesOffAndKeepsTheOthers) {
    auto s = grid();
    s->CCC = "     OFF";
    // Every constituent is active, so CCC alone can be what turns the dependent switches off.
    for (auto& k : s->CAC) k = "      ON";
    // VBC is set along with the others as the counterexample: the volume balance does not need
    // constituents and must come out true.
    for (auto* a : {&s->MBC, &s->SEDC, &s->PRNSC, &s->VBC}) for (auto& k : *a) k = "      ON";
    for (auto& k : s->FLXC) k = "   ASCII";
    for (auto& k : s->WTYPEC) k = "   FRESH";
    for (auto& k : s->CDWBC) k = "      ON";
    for (auto& k : s->CPRWBC) k = "      ON";
    for (auto& k : s->EPIC) k = "      ON";
    for (auto& k : s->CGRAPHC) k = "      ON";
    for (auto& k : s->CDGRAPHC) k = "      ON";
    s->LIMC = "      ON";
    // Start values that only the constituent computation may change.
    s->UPDATE_RATES = true;
    // These are set by hand before the conversion to show that it leaves them alone when
    // constituents are off: neither cleared nor recomputed.
    s->FLUX_CALC(1) = s->FLXON(1) = s->CPRWBC_ON(3, 1) = s->CDWBC_ON(5, 2) = s->LIMC_ON(1) = true;
    convert(*s);

    EXPECT_FALSE(s->CONSTITUENTS);
    EXPECT_FALSE(s->UPDATE_KINETICS);
    EXPECT_FALSE(s->SUSP_SOLIDS);
    EXPECT_FALSE(s->DISSOLVED_OXYGEN);
    EXPECT_FALSE(s->DERIVED_CALC);
    for (int jw = 1; jw <= 2; ++jw) {
        EXPECT_FALSE(s->MASS_BALANCE(jw));
        EXPECT_FALSE(s->SEDIMENT_CALC(jw));
        EXPECT_FALSE(s->PRNSC_ON(jw));
        EXPECT_FALSE(s->FLXASCII(jw));
        EXPECT_FALSE(s->CARBONATE_CALC(jw));
        EXPECT_FALSE(s->TDS_DENSITY(jw));
        EXPECT_FALSE(s->EPIPHYTON_CALC(jw, 1));
        EXPECT_TRUE(s->VOLUME_BALANCE(jw));
    }
    EXPECT_FALSE(s->CGRAPH_ON(2));
    EXPECT_FALSE(s->CDGRAPH_ON(1));
    EXPECT_TRUE(s->UPDATE_RATES);
    EXPECT_TRUE(s->FLUX_CALC(1) && s->FLXON(1) && s->CPRWBC_ON(3, 1) && s->CDWBC_ON(5, 2) && s->LIMC_ON(1));
    // Waterbody 2 got no start value, and its FLXC also reads ASCII. It stays false, which shows
    // that the true value for waterbody 1 comes from the preset and not from the keyword.
    EXPECT_FALSE(s->FLUX_CALC(2));
}

TEST(ControlSwitches, SwitchesThatCombineTwoFields) {
    struct Case {
        const char* what;
        std::function<void(State&)> setup;
        std::function<bool(const State&)> value;
        bool expected;
    };
    // Clears every constituent so that a case can switch on just the one it is about. The cases
    // using it capture it by copy and must call it before their own assignment, or that assignment
    // is wiped out.
    auto all_off = [](State& s) { for (auto& k : s.CAC) k = "     OFF"; };
    const Case cases[] = {
        {"DETAIL without ice", [](State& s) { s.SLICEC(1) = "  DETAIL"; s.ICEC(1) = "     OFF"; },
         [](const State& s) { return s.DETAILED_ICE(1); }, false},
        {"DETAIL with ice", [](State& s) { s.SLICEC(1) = "  DETAIL"; s.ICEC(1) = "      ON"; },
         [](const State& s) { return s.DETAILED_ICE(1); }, true},
        {"SALT with TDS inactive", [](State& s) { s.WTYPEC(1) = "    SALT"; s.CAC(1) = "     OFF"; },
         [](const State& s) { return s.SALT_DENSITY(1) || s.TDS_DENSITY(1); }, false},
        {"second solids group only", [=](State& s) { all_off(s); s.CAC(s.NSSE) = "      ON"; },
         [](const State& s) { return s.SUSP_SOLIDS; }, true},
        {"generic only: no rates", [=](State& s) { all_off(s); s.CAC(2) = "      ON"; },
         [](const State& s) { return s.UPDATE_RATES || s.SUSP_SOLIDS; }, false},
        {"alkalinity alone updates rates", [=](State& s) { all_off(s); s.CAC(s.NALK) = "      ON"; },
         [](const State& s) { return s.UPDATE_RATES; }, true},
        {"sediment output without oxygen", [](State& s) { s.PRNSC(2) = "      ON"; s.CAC(s.NDO) = "     OFF"; },
         [](const State& s) { return s.PRNSC_ON(2) || s.DISSOLVED_OXYGEN; }, false},
        {"limiting factors of an inactive group", [](State& s) { s.LIMC = "      ON"; s.CAC(s.NAS) = "     OFF"; },
         [](const State& s) { return s.LIMC_ON(1); }, false},
        {"limiting factors", [](State& s) { s.LIMC = "      ON"; },
         [](const State& s) { return s.LIMC_ON(1); }, true},
        {"one derived output", [](State& s) { s.CDWBC(7, 2) = "      ON"; },
         [](const State& s) { return s.DERIVED_CALC && !s.CARBONATE_CALC(2); }, true},
        {"pH output", [](State& s) { s.CDWBC(20, 2) = "      ON"; },
         [](const State& s) { return s.CARBONATE_CALC(2) && !s.CARBONATE_CALC(1); }, true},
        {"constituent viewer of an inactive constituent", [](State& s) { s.CGRAPHC(3) = "      ON"; s.CAC(3) = "     OFF"; },
         [](const State& s) { return s.CGRAPH_ON(3); }, false},
    };
    for (const Case& c : cases) {
        auto s = with_constituents();
        // The setups read constituent numbers such as NSSE, NALK and NDO before convert runs, so
        // grid() must already have filled them in.
        c.setup(*s);
        convert(*s);
        EXPECT_EQ(c.value(*s), c.expected) << c.what;
    }
}

TEST(ControlSwitches, EpiphytonRowWithoutGroupsTurnsNothingOn) {
    auto s = with_constituents();
    // Lowered only after the allocation, so the row written below still exists.
    s->NEP = 0;  // NEPT stays 1: one row of each epiphyton card is read
    s->EPIC(1, 1) = "      ON";
    s->EPIPRC(1, 1) = "      ON";
    // In a group that counts, -1 asks for a vertical profile. Both VERT_EPIPHYTON and the need for
    // the profile file, VPRON, would then be set.
    s->EPICI(1, 1) = -1.0f;
    convert(*s);
    EXPECT_FALSE(s->EPIPHYTON_CALC(1, 1) || s->EPIPRC_ON(1, 1) || s->VERT_EPIPHYTON(1, 1));
    EXPECT_FALSE(s->VPRON(1));
}

TEST(ControlSwitches, WinterAndLeapYear) {
    // Both limits are exclusive: 300.0 and 40.0 are not winter, 300.5 and 39.9 are. A new run goes
    // by TMSTRT and a restarted one by JDAY: start day 100 with JDAY 350 is winter, start day 10
    // with JDAY 120 is not.
    struct Case { float tmstrt; bool restart; float jday; bool winter; } winter[] = {
        {300.0f, false, 0.0f, false}, {300.5f, false, 0.0f, true}, {39.9f, false, 0.0f, true},
        {40.0f, false, 0.0f, false}, {100.0f, true, 350.0f, true}, {10.0f, true, 120.0f, false}};
    for (const Case& c : winter) {
        auto s = grid();
        s->TMSTRT = c.tmstrt;
        // The rows without restart leave JDAY at 0, which would count as winter if it were read.
        // The false results at 300.0 and 40.0 show that it is not.
        s->JDAY = c.jday;
        if (c.restart) s->RSIC = "      ON";
        convert(*s);
        EXPECT_EQ(s->WINTER, c.winter) << c.tmstrt << " restart " << c.restart;
    }
    // 1900 is expected to be a leap year: divisibility by four decides, with no exception for
    // centuries. Changing that rule breaks this row.
    for (auto [year, leap] : {std::pair{2000, true}, {1900, true}, {2004, true}, {2001, false}}) {
        auto s = grid();
        s->YEAR = year;
        convert(*s);
        EXPECT_EQ(s->LEAP_YEAR, leap) << year;
    }
}

TEST(ControlSwitches, InternalWeirBlocksItsLayersOfItsSegmentOnly) {
    auto s = grid();
    // The blocked range starts one layer above KTWR: 5 to 7 blocks layers 4, 5, 6 and 7 of segment
    // 8.
    s->IWR(1) = 8; s->KTWR(1) = 5; s->KBWR(1) = 7;
    convert(*s);
    ASSERT_TRUE(s->WEIRS);
    for (int i = 1; i <= s->IMX; ++i)
        for (int k = 1; k <= s->KMX; ++k)
            EXPECT_EQ(s->INTERNAL_WEIR(k, i), i == 8 && k >= 4 && k <= 7) << k << "," << i;

    // A weir reaching past the grid blocks only layers 2..KMX-1; one at the grid's edge nothing.
    auto t = grid();
    // Unclipped, this weir would run from layer 0 to 40. With KMX = 10 the result is layers 2 to
    // 9.
    t->IWR(1) = 3; t->KTWR(1) = 1; t->KBWR(1) = 40;
    convert(*t);
    for (int k = 1; k <= t->KMX; ++k) EXPECT_EQ(t->INTERNAL_WEIR(k, 3), k >= 2 && k <= t->KMX - 1) << k;
    auto u = grid();
    // Segment 19 of 20. The layers 2 to 5 would be valid, so it is the segment alone that keeps
    // the weir from blocking anything.
    u->IWR(1) = u->IMX - 1; u->KTWR(1) = 3; u->KBWR(1) = 5;
    convert(*u);
    for (int k = 1; k <= u->KMX; ++k) EXPECT_FALSE(u->INTERNAL_WEIR(k, u->IMX - 1));
}

TEST(ControlSwitches, InitialConditionKinds) {
    auto s = with_constituents();
    // The sign and size of the value choose the kind: 5.0 is one uniform temperature, -1.0 a
    // vertical profile, and a value below -1, such as the -3.0 for sediment below, a longitudinal
    // profile.
    s->T2I(1) = 5.0f;   s->T2I(2) = -1.0f;
    s->SEDC(1) = "      ON"; s->SEDCI(1) = -3.0f;
    // With SEDC off the -1.0 is ignored, so waterbody 2 gets no sediment kind at all.
    s->SEDC(2) = "     OFF"; s->SEDCI(2) = -1.0f;
    s->C2IWB(2, 1) = -0.5f;                          // between -1 and 0: no kind
    s->C2IWB(3, 1) = -1.0f; s->CAC(3) = "     OFF";  // profile of an inactive constituent: none
    s->C2IWB(4, 2) = 2.0f;  s->CAC(4) = "     OFF";  // uniform whatever CAC
    s->EPIC(2, 1) = "      ON"; s->EPICI(2, 1) = -1.0f;
    // Called without set_control_switches, so the kinds must come from the keywords and values
    // alone and not from switches that the second step sets.
    y4::set_initial_condition_switches(*s);

    EXPECT_TRUE(s->ISO_TEMP(1));
    EXPECT_FALSE(s->VERT_TEMP(1));
    EXPECT_TRUE(s->VERT_TEMP(2));
    EXPECT_TRUE(s->LONG_SEDIMENT(1));
    EXPECT_FALSE(s->ISO_SEDIMENT(2) || s->VERT_SEDIMENT(2) || s->LONG_SEDIMENT(2));
    EXPECT_FALSE(s->ISO_CONC(2, 1) || s->VERT_CONC(2, 1) || s->LONG_CONC(2, 1));
    EXPECT_FALSE(s->VERT_CONC(3, 1));
    EXPECT_TRUE(s->ISO_CONC(4, 2));
    EXPECT_TRUE(s->VERT_EPIPHYTON(2, 1));
    // The only -1.0 in waterbody 1 belongs to the inactive constituent 3, so no vertical profile
    // file is needed. LPRON(1) is true because of the sediment's -3.0, and VPRON(2) because of the
    // temperature and epiphyton profiles.
    EXPECT_FALSE(s->VPRON(1));
    EXPECT_TRUE(s->LPRON(1));
    EXPECT_TRUE(s->VPRON(2));
    EXPECT_FALSE(s->LPRON(2));

    // A restarted run takes its state from the restart file and reads no profile file.
    s->RSIC = "      ON";
    // The second call works on a state already converted, so VPRON and LPRON have to be cleared
    // again and not merely left unset. The kinds themselves, such as VERT_TEMP(2), stay.
    y4::set_initial_condition_switches(*s);
    EXPECT_TRUE(s->RESTART_IN);
    EXPECT_TRUE(s->VERT_TEMP(2));
    EXPECT_FALSE(s->VPRON(2) || s->LPRON(1));
}

TEST(ControlSwitches, ExtinctionFromFileReplacesSolidsAndOrganicTerms) {
    auto s = grid();
    // Only waterbody 2 reads its extinction from file. Waterbody 1 has the same coefficients and
    // must keep them, which shows that the zeroing goes by waterbody.
    s->EXC(2) = "      ON";
    s->EXOM(1) = s->EXOM(2) = 0.2f;
    s->EXSS(1) = s->EXSS(2) = 0.1f;
    convert(*s);
    EXPECT_FLOAT_EQ(s->EXOM(1), 0.2f);
    EXPECT_FLOAT_EQ(s->EXSS(1), 0.1f);
    // Compared exactly because the term must be set to zero, not scaled down.
    EXPECT_EQ(s->EXOM(2), 0.0f);
    EXPECT_EQ(s->EXSS(2), 0.0f);
}

// Branches: 1 (2-4) and 2 (6-9) in waterbody 1, 3 (11-13) and 4 (15-18) in waterbody 2.
TEST(ControlSwitches, BranchBoundaryClassification) {
    auto s = grid();
    s->UHS(1) = -1;   // external head; no branch holds segment 1
    s->DHS(1) = 0;
    // A value below -1 names a segment by its negative, while -1 itself means an external head.
    s->UHS(2) = -4;   // outlet-structure outflow of branch 1 (DS(1) = 4)
    s->DHS(2) = 11;   // head link into branch 3
    s->UHS(3) = 9;    // branch 2 ends at 9 and its DHS is US(3): branch-to-branch flow
    s->DHS(3) = -1;
    s->UHS(4) = 12;   // inside branch 3, not its end: an internal head
    s->DHS(4) = 0;
    // The one nonzero slope. Branch 4 lies in waterbody 2, so it clears ZERO_SLOPE there, and
    // waterbody 1 keeps its start value of true.
    s->SLOPE(4) = 0.001f;
    convert(*s);

    EXPECT_TRUE(s->UH_EXTERNAL(1));
    EXPECT_TRUE(s->UP_HEAD(1));
    EXPECT_FALSE(s->UP_FLOW(1));
    EXPECT_TRUE(s->DN_FLOW(1));

    EXPECT_TRUE(s->UP_STRUCTURE_FLOW(2) && s->UP_FLOW(2) && s->DAM_INFLOW(2));
    EXPECT_FALSE(s->UP_HEAD(2) || s->UH_EXTERNAL(2) || s->UP_BRANCH_FLOW(2));
    // The conversion drops the sign, so code after it finds the plain segment number 4. That the
    // link is a structure is known from then on only by UP_STRUCTURE_FLOW.
    EXPECT_EQ(s->UHS(2), 4);
    // The link is also stored from the upstream side: branch 1 holds the number of the branch that
    // its structures feed. Zero means none, as checked for the other branches below.
    EXPECT_EQ(s->JBSTR_DN(1), 2);
    EXPECT_TRUE(s->DH_INTERNAL(2) && s->DN_HEAD(2));

    // UHS(3) = 9 is DS(2), and DHS(2) = 11 is US(3). Both ends name each other, so branch 3 takes
    // a flow, while branch 2 still keeps its downstream head.
    EXPECT_TRUE(s->UP_BRANCH_FLOW(3) && s->UP_FLOW(3) && s->DAM_INFLOW(3));
    EXPECT_FALSE(s->UP_HEAD(3) || s->UH_INTERNAL(3) || s->UP_STRUCTURE_FLOW(3));
    EXPECT_TRUE(s->DH_EXTERNAL(3) && s->DN_HEAD(3));
    EXPECT_FALSE(s->DH_INTERNAL(3));

    // Segment 12 lies within branch 3 (11-13) but is not its last, so the link is a head and
    // brings no inflow.
    EXPECT_TRUE(s->UH_INTERNAL(4) && s->UP_HEAD(4));
    EXPECT_FALSE(s->UP_FLOW(4) || s->DAM_INFLOW(4));

    for (int jb : {2, 3, 4}) EXPECT_EQ(s->JBSTR_DN(jb), 0) << jb;
    // DHSI holds the downstream setting as given, both for a head link (11) and for an external
    // head (-1).
    EXPECT_EQ(s->DHSI(2), 11);
    EXPECT_EQ(s->DHSI(3), -1);

    // Indexed by waterbody, not by branch: one branch with an external head at either end is
    // enough to set it.
    EXPECT_TRUE(s->EXTERNAL_HEAD(1));  // branch 1
    EXPECT_TRUE(s->EXTERNAL_HEAD(2));  // branch 3
    EXPECT_TRUE(s->ZERO_SLOPE(1));
    EXPECT_FALSE(s->ZERO_SLOPE(2));
}

TEST(ControlSwitches, BranchRangeOutsideTheGridIsAnInputError) {
    auto s = grid();
    // The grid has four branches, so the range 3 to 7 of waterbody 2 runs past the last one.
    s->BE(2) = 7;
    try {
        convert(*s);
        // Reached only if the conversion accepts the range. An exception of another type is not
        // caught below and fails the test as well.
        FAIL() << "no error";
    } catch (const rt::InputError& e) {
        EXPECT_EQ(e.where().file, "y4_con.npt");
        // Looks only for the waterbody's number, so the rest of the message can be reworded
        // without breaking the test.
        EXPECT_NE(e.message().find("waterbody 2"), std::string::npos) << e.message();
    }
}

}  // namespace
