// Text windows: text position, wrap, scroll with history, pixel rectangles and flood fill, the
// window table, and the terminal renderer with its redraw of what changed.
#include <gtest/gtest.h>

#include "runtime/screen/screen.hpp"
#include "support/fake_terminal.hpp"

TEST(Window, TextAtPositionWrapsAndCarriesColours) {
    rt::Window w("t", 4, 10);
    w.set_text_position(2, 3);
    w.set_text_colour(4);
    w.set_background(1);
    w.write_text("hello");
    EXPECT_EQ(w.column(), 8);
    const rt::Cell& h = w.cell(2, 3);
    EXPECT_EQ(h.ch, 'h');
    EXPECT_EQ(h.fg, 4);
    EXPECT_EQ(h.bg, 1);
    EXPECT_EQ(w.cell(2, 2).bg, 0);  // untouched cells keep their colours

    w.write_text("abcdefg");  // three fit, the rest wraps to the next row
    EXPECT_EQ(w.row_text(2), "  helloabc");
    EXPECT_EQ(w.row_text(3), "defg");
    EXPECT_EQ(w.row(), 3);
    EXPECT_EQ(w.column(), 5);

    // Exactly filling a row and ending the line gives no blank row between.
    w.set_text_position(1, 1);
    w.write_line("0123456789");
    w.write_line("x");
    EXPECT_EQ(w.row_text(1), "0123456789");
    EXPECT_EQ(w.row_text(2), "x helloabc");
    EXPECT_EQ(w.row(), 3);
    EXPECT_THROW(w.cell(5, 1), std::out_of_range);
}

TEST(Window, NewLinePastTheLastRowScrollsIntoHistory) {
    rt::Window w("t", 3, 10);
    for (const char* s : {"1", "2", "3", "4"}) w.write_line(s);
    EXPECT_EQ(w.row_text(1), "3");
    EXPECT_EQ(w.row_text(2), "4");
    EXPECT_EQ(w.row_text(3), "");
    EXPECT_EQ(w.row(), 3);
    EXPECT_EQ(w.lines(), (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST(Window, RectangleAndFloodFillPaintPixelsAndCells) {
    // A border round the whole window, filled from just inside it up to the border's colour.
    rt::Window w("status", 25, 80);
    w.write_text("label");
    w.set_background(9);
    w.set_draw_colour(9);
    w.rectangle(0, 0, w.pixel_width(), w.pixel_height());
    w.flood_fill(1, 1, 9);
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) ASSERT_EQ(w.cell(r, c).bg, 9) << r << "," << c;
    EXPECT_EQ(w.row_text(1), "label");  // painting keeps the characters

    // A closed outline holds the fill in: cells outside it stay as they were.
    rt::Window b("box", 8, 10);
    b.set_draw_colour(4);
    b.rectangle(8, 16, 47, 79);  // cells (2..5, 2..6)
    EXPECT_EQ(b.cell(2, 4).bg, 4);
    EXPECT_EQ(b.cell(3, 4).bg, 0);
    b.set_draw_colour(2);
    b.flood_fill(24, 40, 4);
    EXPECT_EQ(b.cell(3, 4).bg, 2);
    EXPECT_EQ(b.cell(4, 3).bg, 2);
    EXPECT_EQ(b.cell(1, 1).bg, 0);
    EXPECT_EQ(b.cell(2, 7).bg, 0);
    EXPECT_EQ(b.cell(7, 3).bg, 0);
    // Text written afterwards is a wall for the next fill; starting on the boundary paints nothing.
    b.set_background(4);
    b.set_text_position(7, 1);
    b.write_text("##########");
    b.set_draw_colour(5);
    b.flood_fill(0, 0, 4);
    EXPECT_EQ(b.cell(1, 10).bg, 5);
    EXPECT_EQ(b.cell(8, 1).bg, 0);
    EXPECT_EQ(b.cell(4, 4).bg, 2);
    b.flood_fill(8, 16, 4);
    EXPECT_EQ(b.cell(4, 4).bg, 2);

    // Without a boundary the fill covers the window.
    rt::Window p("pre", 5, 10);
    p.flood_fill(40, 40, 1);
    EXPECT_EQ(p.cell(5, 10).bg, 15);
}

// Walls made of whole cells (text written on the boundary colour): the fill stops at them and,
// like a pixel fill, does not pass between two cells that touch only at a corner.
TEST(Window, FloodFillStopsAtWallsOfWholeCells) {
    rt::Window w("cells", 4, 6);
    w.set_background(4);
    w.set_text_position(1, 2);
    w.write_text("#");
    w.set_text_position(2, 1);
    w.write_text("#");
    w.set_text_position(3, 1);
    w.write_text("######");
    w.set_draw_colour(2);
    w.flood_fill(0, 0, 4);  // cell (1,1) is closed in by (1,2), (2,1) and the window's edge
    EXPECT_EQ(w.cell(1, 1).bg, 2);
    EXPECT_EQ(w.cell(2, 2).bg, 0);
    w.set_draw_colour(3);
    w.flood_fill(5 * 8, 16, 4);  // from cell (2,6): the rest of rows 1 and 2, not row 4
    EXPECT_EQ(w.cell(1, 3).bg, 3);
    EXPECT_EQ(w.cell(2, 2).bg, 3);
    EXPECT_EQ(w.cell(1, 1).bg, 2);
    EXPECT_EQ(w.cell(3, 4).bg, 4);
    EXPECT_EQ(w.cell(4, 4).bg, 0);
}

TEST(Screen, WindowsByKeyAndTheRenderer) {
    rt::Screen quiet;
    rt::Window& one = quiet.open(1, "TAVRIN-Y4 V3.1 - Run parameters for waterbody 1", 3, 20);
    quiet.open(2, "two", 3, 20);
    EXPECT_EQ(quiet.keys(), (std::vector<int>{1, 2}));
    EXPECT_THROW(quiet.window(3), std::out_of_range);
    EXPECT_EQ(quiet.find(3), nullptr);
    one.write_text("[TAIR] =");
    one.write_text(std::string("  \xF8") + "C");
    EXPECT_EQ(static_cast<unsigned char>(one.cell(1, 11).ch), 248);  // kept as the window's byte
    testing::internal::CaptureStdout();
    quiet.refresh();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    rt::Screen drawn(true);
    rt::Window& w = drawn.open(1, "status", 2, 12);
    w.set_text_colour(14);
    w.write_text("T = 5 \xF8" "C");
    testing::internal::CaptureStdout();
    drawn.refresh();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("status"), std::string::npos);
    EXPECT_NE(out.find("T = 5 \xC2\xB0" "C"), std::string::npos);  // drawn as the degree sign
    EXPECT_NE(out.find("\x1b[93;40m"), std::string::npos);         // yellow on black
    EXPECT_EQ(out.find('\xF8'), std::string::npos);

    // Reopening a key starts the window afresh; references to it stay good.
    rt::Window& again = drawn.open(1, "status 2", 2, 12);
    EXPECT_EQ(&again, &w);
    EXPECT_EQ(w.row_text(1), "");
    EXPECT_EQ(w.title(), "status 2");
}

// The renderer on a terminal: the first frame clears and draws everything; a later one rewrites
// only the cells that changed (no clear, so no flicker) and leaves the cursor below the frame;
// with nothing changed nothing is written.
TEST(Screen, RendererRedrawsOnlyWhatChanged) {
    testing_support::FakeTerminal term(30, 100);
    rt::Screen screen(term);
    rt::Window& w = screen.open(1, "status", 3, 20);
    w.set_text_position(2, 3);
    w.write_text("NIT = 1");
    screen.refresh();
    ASSERT_EQ(term.frames().size(), 1u);
    EXPECT_EQ(term.clears(), 1);
    EXPECT_EQ(term.row(0), "status");
    EXPECT_EQ(term.row(2), "  NIT = 1");
    EXPECT_EQ(term.cursor_row(), 4);  // below the title and the window's three rows

    w.set_text_position(2, 9);
    w.write_text("2");
    screen.refresh();
    ASSERT_EQ(term.frames().size(), 2u);
    EXPECT_EQ(term.clears(), 1);
    EXPECT_EQ(term.row(2), "  NIT = 2");
    EXPECT_EQ(term.row(0), "status");
    EXPECT_LT(term.frames()[1].bytes.size(), 40u) << "only the changed cell is rewritten";

    screen.refresh();
    EXPECT_EQ(term.frames().size(), 2u);
}

// Windows that do not fit the terminal's height together: the one last brought to the front is
// drawn, cut to the terminal's width; a change of frame size redraws the whole.
TEST(Screen, RendererShowsTheFrontWindowWhenNotAllFit) {
    testing_support::FakeTerminal term(8, 10);
    rt::Screen screen(term);
    screen.open(1, "one", 4, 20).write_text("first window text");
    screen.open(2, "two", 4, 20).write_text("second window");
    screen.refresh();
    EXPECT_EQ(term.row(0), "one");
    EXPECT_EQ(term.row(1), "first wind");
    screen.to_front(2);
    screen.refresh();
    EXPECT_EQ(term.row(0), "two");
    EXPECT_EQ(term.row(1), "second win");

    term.resize(12, 30);
    screen.refresh();
    EXPECT_EQ(term.row(0), "one");
    EXPECT_EQ(term.row(1), "first window text");
    EXPECT_EQ(term.row(5), "two");
    EXPECT_EQ(term.clears(), 2);
}
