// Text windows, standing in for the window framework: each window is a grid of character cells
// with colours, a title, a text position, rectangles and flood fill. A test reads the grid; when
// standard output is a terminal, the renderer draws the windows with ANSI escapes at each refresh,
// rewriting only what changed.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {

struct Cell {
    char ch = ' ';
    int fg = 15;  // index into the 16-colour palette
    int bg = 0;
};

class Window {
public:
    static constexpr int kCellWidth = 8;    // pixels per character cell
    static constexpr int kCellHeight = 16;

    explicit Window(std::string title, int rows = 25, int columns = 80);
    const std::string& title() const { return title_; }
    int rows() const { return rows_; }
    int columns() const { return columns_; }

    // Window state and colours.
    void maximise();                               // the grid keeps its size; marks the state
    bool maximised() const { return maximised_; }
    int pixel_width() const { return columns_ * kCellWidth; }
    int pixel_height() const { return rows_ * kCellHeight; }
    void set_background(int colour) { bg_ = colour; }
    void set_text_colour(int colour) { fg_ = colour; }
    void set_draw_colour(int colour) { draw_ = colour; }
    void to_front() { ++front_count_; }

    // Text: the position is (row, column), both from 1. Writing past the right edge wraps;
    // a new line past the last row scrolls the grid up (the scrolled rows are kept in history).
    void set_text_position(int row, int column);
    int row() const { return row_; }
    int column() const { return col_; }
    void write_text(std::string_view text);  // at the text position, no line end
    void write_line(std::string_view text);  // text, then a new line (a record on the window's unit)
    void new_line();
    void clear();

    // Drawing in pixels: the rectangle's outline and the flood fill paint pixels with the drawing
    // colour (the fill: the pixels connected to (x, y) that are not of the boundary colour), and
    // every cell with a painted pixel takes that colour as its background.
    void rectangle(int x1, int y1, int x2, int y2);
    void flood_fill(int x, int y, int boundary_colour);

    const Cell& cell(int row, int column) const;
    std::string row_text(int row) const;     // one row, trailing blanks removed
    std::vector<std::string> lines() const;  // scrolled history then the grid, trailing blank rows dropped

private:
    Cell& at(int row, int column);
    void scroll();
    // Pixel colours behind the cells, made on the first rectangle or fill and kept in step
    // with the text afterwards: fills follow pixel outlines, cells show what was painted.
    void ensure_pixels();
    void paint_cell_pixels(int row, int column, int colour);
    void set_pixel(int x, int y, int colour);
    // The fill's two ways: whole cells when no cell holds pixels of two colours, else pixel by
    // pixel; both paint the same pixels.
    bool cells_uniform() const;
    void fill_cells(int start_column, int start_row, int boundary_colour);
    void fill_pixels(int x, int y, int boundary_colour);

    std::string title_;
    int rows_, columns_;
    std::vector<Cell> grid_;
    std::vector<std::string> history_;
    int row_ = 1, col_ = 1;
    int fg_ = 15, bg_ = 0, draw_ = 15;
    bool maximised_ = false;
    int front_count_ = 0;
    std::vector<unsigned char> pixels_;  // empty until something is drawn
};

// What the renderer draws on: a character terminal of some size that takes escape sequences.
class Terminal {
public:
    virtual ~Terminal() = default;
    virtual void write(std::string_view bytes) = 0;
    virtual int rows() const = 0;     // 0 when unknown
    virtual int columns() const = 0;  // 0 when unknown
};

// Standard output, sized by the terminal driver.
class StdoutTerminal final : public Terminal {
public:
    void write(std::string_view bytes) override;
    int rows() const override;
    int columns() const override;
};

// The windows of one program, keyed by their unit number (never shared with the file units).
//
// The renderer composes one frame: every window (its title bar, then its rows) one below the
// other when they all fit the terminal's height, else the window last brought to the front. The
// first frame clears the terminal; every later one rewrites only the cells that changed since the
// frame before, so the picture does not flicker. The cursor is left below the frame, and the last
// frame stays on the terminal when the program ends.
class Screen {
public:
    // draw: render to standard output at each refresh (true only when standard output is a
    // terminal and the caller wants it); tests keep it false and read the windows.
    explicit Screen(bool draw = false);
    // Renders to `terminal` at each refresh (a test's fake terminal); it must outlive the screen.
    explicit Screen(Terminal& terminal);
    ~Screen();
    static bool stdout_is_terminal();

    Window& open(int key, std::string title, int rows = 25, int columns = 80);
    Window* find(int key);
    const Window* find(int key) const;
    Window& window(int key);  // the window of key; throws std::out_of_range when none is open
    bool has(int key) const { return windows_.count(key) != 0; }
    std::vector<int> keys() const;
    // Brings the window of key to the front: it is the one drawn when not all of them fit.
    void to_front(int key);

    void refresh();  // draws what changed when drawing is on
    bool drawing() const { return terminal_ != nullptr; }

    // The one line that says how the run went, for standard output after the windows (the
    // program writes it when the run returns; empty: none).
    void set_closing_line(std::string line) { closing_line_ = std::move(line); }
    const std::string& closing_line() const { return closing_line_; }

private:
    std::vector<Cell> compose(int& rows, int& columns) const;

    std::unique_ptr<Terminal> own_terminal_;
    Terminal* terminal_ = nullptr;
    std::map<int, std::unique_ptr<Window>> windows_;
    int front_key_ = 0;  // 0: none brought to the front yet
    // The frame on the terminal, to find what changed.
    std::vector<Cell> shown_;
    int shown_rows_ = 0, shown_columns_ = 0;
    bool drawn_ = false;
    std::string closing_line_;
};

}  // namespace rt
