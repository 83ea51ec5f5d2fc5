// The run-status window: a whole run of the closed basin with screen output on shows the layout,
// the values of the last refresh and the end lines; a fatal end leaves the abnormal message; the
// inflow/outflow block grows with the lists that are shown.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "model/driver/fatal_ends.hpp"
#include "model/driver/run.hpp"
#include "model/output/screen.hpp"
#include "model/state/state.hpp"
#include "runtime/errors.hpp"
#include "support/fake_terminal.hpp"
#include "support/test_support.hpp"
#include "tests/model/hydro_fixture.hpp"

namespace {

using hydro_fixture::FixtureRun;

// Screen output on for waterbody 1 (the line after the SCR PRIN card's header).
void screen_on(const std::filesystem::path& dir) {
    auto lines = testing_support::read_lines(dir / "y4_con.npt");
    std::string out;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (k > 0 && lines[k - 1].rfind("SCR PRIN", 0) == 0) lines[k] = "WB 1          ON       1";
        out += lines[k] + "\n";
    }
    testing_support::write_file(dir / "y4_con.npt", out);
}

// The text of row `row` from column `column`, `n` characters (blank-padded past the row's end).
std::string at(const rt::Window& w, int row, int column, std::size_t n) {
    std::string text = w.row_text(row);
    text.resize(std::max<std::size_t>(text.size(), column - 1 + n), ' ');
    return text.substr(column - 1, n);
}

std::string printed(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}
std::string printed(const char* format, int v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

const std::string DEGREE_C = std::string(1, static_cast<char>(248)) + "C";

TEST(RunStatusWindow, WholeRunShowsLayoutValuesAndNormalEnd) {
    FixtureRun run("basin", screen_on);
    auto& s = *run.s;
    ASSERT_TRUE(s.SCRON(1));
    EXPECT_FALSE(s.START_VIEWERS);  // cleared by the first set-up
    run.loop();
    ASSERT_EQ(y4::normal_end(s), 0);

    ASSERT_TRUE(s.screen->has(1));
    const rt::Window& w = s.screen->window(1);
    EXPECT_EQ(w.title(), "TAVRIN-Y4 V3.1 - Run parameters for waterbody 1");
    EXPECT_TRUE(w.maximised());
    // Painted bright blue, written in bright white.
    EXPECT_EQ(w.cell(24, 79).bg, 9);
    EXPECT_EQ(w.cell(1, 2).bg, 9);
    EXPECT_EQ(w.cell(1, 2).fg, 15);

    // Headings at columns 2, 36 and 60.
    EXPECT_EQ(w.row_text(1), std::string(" Time Parameters") + std::string(19, ' ') + "Meteorology" +
                                 std::string(13, ' ') + "Run times");
    // Labels, each at its row and column, with the values of the last refresh written over them.
    const float jday = s.JDAY, eltm = s.ELTMJD, jdmin = s.JDMIN;
    auto days = [](float d) {
        const int whole = static_cast<int>(d);
        return printed("%6d", whole) + " days" + printed("%6.2f", static_cast<double>((d - whole) * 24.0f)) +
               "  hrs  ";
    };
    struct Expect {
        int row, column;
        std::string text;
    };
    const Expect cases[] = {
        {3, 2, std::string("[GDAY]   =") + "    " + s.MONTH.str() + printed("%3d", s.GDAY) + "," + printed("%5d", s.YEAR)},
        {4, 2, "[JDAY]   =" + days(jday)},
        {5, 2, "[ELTM]   =" + days(eltm)},
        {6, 2, "[DLT]    =" + printed("%6d", static_cast<int>(s.DLTSNP)) + " sec at (" + std::to_string(s.KLOC) +
                   "," + std::to_string(s.ILOC) + ")"},
        {7, 2, "[MINDLT] =" + printed("%6d", static_cast<int>(s.MINDLT)) + " sec at (" +
                   std::to_string(s.KMIN) + "," + std::to_string(s.IMIN) + ")"},
        {8, 2, "   at    =" + days(jdmin)},
        {9, 2, "[DLTAV]  =" + printed("%6d", static_cast<int>(s.DLTAV))  + " sec"},
        {10, 2, "[NIT]    =" + printed("%6d", s.NIT)},
        {11, 2, "[NV]     =" + printed("%6d", s.NV) + " = " +
                    printed("%.1f", static_cast<double>(100.0f * s.NV / s.NIT)) + " %"},
        {3, 36, "[TAIR] =  " + printed("%7.2f", static_cast<double>(s.TAIR(1))) + " " + DEGREE_C},
        {4, 36, "[TDEW] =  " + printed("%7.2f", static_cast<double>(s.TDEW(1))) + " " + DEGREE_C},
        {5, 36, "[WIND] =  " + printed("%7.2f", static_cast<double>(s.WIND(1))) + " m/s"},
        {6, 36, "[PHI]  =  " + printed("%7.2f", static_cast<double>(s.PHI(1))) + " rad"},
        {7, 36, "[CLOUD]=  " + printed("%7.2f", static_cast<double>(s.CLOUD(1)))},
        {8, 36, "[ET]   =  " + printed("%7.2f", static_cast<double>(s.ET(7))) + " " + DEGREE_C},
        {9, 36, "[CSHE] ="},
        {10, 36, "[SRO]  =  " + printed("%7.2f", static_cast<double>(s.SRON(1))) + " W/m^2"},
        {3, 60, "Start   =  12:00:00"},
        {4, 60, "End     =  12:00:00"},
        {6, 60, "Water surface"},
        {8, 60, "[KT]   =  " + printed("%7d", s.KTWB(1))},
        {9, 60, "[ELKT] =  " + printed("%7.2f", static_cast<double>(s.ELKT(1))) + " m"},
        {10, 60, "[ZMIN] =  " + printed("%7.2f", s.ZMIN(1)) + " m"},
        {11, 60, "[IZMIN]=  " + printed("%7d", s.IZMIN(1))},
        {13, 2, "Inflow/Outflow (m^3/s)"},
        {15, 2, "[QIN]  = " + printed("%8.2f", static_cast<double>(s.QIN(1)))},
        {16, 2, "[TIN]  = " + printed("%8.2f", static_cast<double>(s.TIN(1)))},
        {17, 2, "[QOUT] = " + printed("%8.2f", static_cast<double>(s.QSUM(1)))},
        {19, 2, " Normal termination"},
    };
    for (const Expect& e : cases) {
        SCOPED_TRACE("row " + std::to_string(e.row) + ", column " + std::to_string(e.column));
        EXPECT_EQ(at(w, e.row, e.column, e.text.size()), e.text);
    }
    EXPECT_GT(s.NIT, 0);
    EXPECT_EQ(s.MONTH, "    April");  // day 102 of 2001, the last refresh
    // CSHE in E7.1: one digit after the point and a two-digit exponent.
    const std::string cshe = at(w, 9, 46, 7);
    EXPECT_EQ(cshe.substr(cshe.size() - 4, 1), "E") << cshe;
    EXPECT_NEAR(std::stod(cshe), s.CSHE(7), std::abs(s.CSHE(7)) * 0.1 + 1e-30) << cshe;
    // Nothing below the block but the message.
    EXPECT_EQ(w.row_text(18), "");
    EXPECT_EQ(w.row_text(20), "");
}

// A fatal end before any refresh: the abnormal message one row below the last label.
TEST(RunStatusWindow, FatalEndLeavesTheAbnormalMessage) {
    FixtureRun run("basin", screen_on);
    auto& s = *run.s;
    s.JW = 1, s.JB = 1, s.KT = s.KTWB(1);
    EXPECT_THROW(y4::insufficient_segments_end(s), rt::Stop);
    const rt::Window& w = s.screen->window(1);
    EXPECT_EQ(w.row_text(4).substr(59), "End     =  12:00:00");
    EXPECT_EQ(w.row_text(17), " [QOUT] =");
    EXPECT_EQ(w.row_text(18), "  Abnormal termination - see the file y4.err for more information");
}

// Tributary, distributed-tributary and withdrawal lists: each shown label below the lines of
// the list before it (nine values take two lines, the second holding one value), the window
// taller than its 25 rows when the block needs it, and the end message below the last line.
TEST(RunStatusWindow, BlockHoldsTheShownListsInOrder) {
    FixtureRun run("basin", screen_on);
    auto& s = *run.s;
    s.NTR = s.JTT = 9;
    s.QTR.allocate(9);
    s.TTR.allocate(9);
    for (int j = 1; j <= 9; ++j) s.QTR(j) = static_cast<float>(j), s.TTR(j) = 10.0f + j;
    s.DIST_TRIB(1) = true;
    s.QDTR(1) = 0.5f, s.TDTR(1) = 7.25f;
    s.WITHDRAWALS = true;  // no withdrawal slot in use: one empty line
    s.JW = 1;
    y4::SCREEN_SETUP(s);
    const rt::Window& w = s.screen->window(1);
    EXPECT_EQ(w.rows(), 27);
    const std::pair<int, const char*> labels[] = {{15, "[QIN]  ="}, {16, "[TIN]  ="}, {17, "[QTR]  ="},
                                                  {19, "[TTR]  ="}, {21, "[QDTR] ="}, {22, "[TDTR] ="},
                                                  {23, "[QOUT] ="}, {24, "[QWD]  ="}};
    for (const auto& [row, label] : labels) EXPECT_EQ(w.row_text(row), std::string(" ") + label) << row;
    EXPECT_EQ(s.SCREEN_ROW, 24);

    s.KT = s.KTWB(1);
    y4::SCREEN_UPDATE(s);
    EXPECT_EQ(at(w, 17, 11, 64), "    1.00    2.00    3.00    4.00    5.00    6.00    7.00    8.00");
    EXPECT_EQ(w.row_text(18), std::string(10, ' ') + "    9.00");  // the second line of the list
    EXPECT_EQ(at(w, 19, 11, 16), "   11.00   12.00");
    EXPECT_EQ(w.row_text(20), std::string(10, ' ') + "   19.00");
    EXPECT_EQ(at(w, 21, 11, 8), "    0.50");
    EXPECT_EQ(at(w, 22, 11, 8), "    7.25");
    EXPECT_EQ(at(w, 24, 2, 9), "[QWD]  = ");
    EXPECT_EQ(at(w, 24, 11, 64), std::string(64, ' '));
    EXPECT_EQ(s.SCREEN_ROW, 25);
    y4::SCREEN_END(s, 1, " Normal termination");
    EXPECT_EQ(w.row_text(26), "  Normal termination");
}

// A whole run on a terminal: the window is drawn at set-up and at every screen output the
// schedule makes, each later frame rewriting only what changed, and the last frame, with the
// normal end, stays on the terminal.
TEST(RunStatusWindow, TerminalShowsEveryRefreshWithoutClearing) {
    testing_support::TempDir dir;
    testing_support::copy_dir(hydro_fixture::fixture("basin"), dir.path());
    screen_on(dir.path());
    testing_support::FakeTerminal term(40, 100);
    rt::Screen screen(term);
    const rt::FixedClock clock;
    ASSERT_EQ(y4::run_model(dir.path(), clock, screen), 0);

    const auto& frames = term.frames();
    ASSERT_GE(frames.size(), 3u);  // set-up, the refreshes, the end
    EXPECT_EQ(term.clears(), 1);
    // Terminal row r shows window row r (row 0 is the title bar).
    EXPECT_EQ(frames.front().rows[0], "TAVRIN-Y4 V3.1 - Run parameters for waterbody 1");
    EXPECT_EQ(frames.front().rows[10].substr(0, 25), " [NIT]    =              ");
    int changes = 0;
    for (std::size_t k = 2; k + 1 < frames.size(); ++k) {
        EXPECT_NE(frames[k].rows[4], frames[k - 1].rows[4]) << "JDAY moves on between refreshes " << k;
        EXPECT_LT(frames[k].bytes.size(), frames.front().bytes.size() / 2) << "a partial redraw " << k;
        changes += frames[k].rows[10] != frames[k - 1].rows[10];
    }
    EXPECT_GT(changes, 0) << "NIT changes between refreshes";
    const rt::Window& w = screen.window(1);
    for (int r = 1; r <= w.rows(); ++r) {
        std::string text = w.row_text(r);  // the degree sign is drawn as its UTF-8 form
        for (auto at = text.find('\xF8'); at != std::string::npos; at = text.find('\xF8')) text.replace(at, 1, "\xC2\xB0");
        EXPECT_EQ(term.row(r), text) << "row " << r;
    }
    EXPECT_EQ(term.row(19), "  Normal termination");
    EXPECT_EQ(term.cursor_row(), w.rows() + 1);
}

// Without a screen the entries do nothing and the run still ends normally.
TEST(RunStatusWindow, NoScreenIsNoWindow) {
    FixtureRun run("basin", screen_on);
    run.s->screen = nullptr;
    run.loop();
    EXPECT_EQ(y4::normal_end(*run.s), 0);
}

}  // namespace
