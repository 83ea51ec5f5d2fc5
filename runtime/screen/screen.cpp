// Text windows in memory (the grid of cells a test reads) and their terminal renderer, which
// draws the windows with ANSI escapes at each refresh when drawing is on, rewriting only the
// cells that changed since the frame before.
#include "runtime/screen/screen.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace rt {

namespace {
// Keeps each window as a grid of coloured character cells and turns the open windows into terminal
// output. Text calls write cells at a running position; rectangle and flood_fill work on a pixel
// layer, made on first use, and copy what they paint into the cells' backgrounds, which is all the
// renderer sees of it. Screen::refresh asks compose for a frame of cells, compares it with the
// frame last sent and writes the differing spans in one go. Window rows and columns count from 1,
// pixels and frame positions from 0.
constexpr unsigned char kDegree = 248;  // the degree sign of the window character set

int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
}  // namespace

// ---- Window ---------------------------------------------------------------------------------

Window::Window(std::string title, int rows, int columns)
    : title_(std::move(title)), rows_(std::max(1, rows)), columns_(std::max(1, columns)),
      grid_(static_cast<std::size_t>(rows_) * columns_) {}

void Window::maximise() { maximised_ = true; }

// Unchecked, unlike cell(): callers pass a row and column inside the grid. With 80 columns, row 2
// column 3 is index 1 * 80 + 2 = 82.
Cell& Window::at(int row, int column) {
    return grid_[static_cast<std::size_t>(row - 1) * columns_ + (column - 1)];
}

const Cell& Window::cell(int row, int column) const {
    if (row < 1 || row > rows_ || column < 1 || column > columns_)
        throw std::out_of_range("cell (" + std::to_string(row) + "," + std::to_string(column) +
                                ") outside window \"" + title_ + "\"");
    return grid_[static_cast<std::size_t>(row - 1) * columns_ + (column - 1)];
}

// A position outside the grid is moved to the nearest edge, so at() stays in range when text is
// written there.
void Window::set_text_position(int row, int column) {
    row_ = clamp(row, 1, rows_);
    col_ = clamp(column, 1, columns_);
}

void Window::write_text(std::string_view text) {
    for (char ch : text) {
        if (ch == '\n') {
            new_line();
            continue;
        }
        // The wrap waits for the next character: after column 80 of 80 is written col_ is 81, and
        // a line end at that point moves down one row, not two.
        if (col_ > columns_) new_line();  // wrap
        Cell& c = at(row_, col_);
        c.ch = ch;
        c.fg = fg_;
        c.bg = bg_;
        // Text overwrites what was drawn behind it, so the whole cell's pixels take the text
        // background and later fills see the same colour as the cell.
        if (!pixels_.empty()) paint_cell_pixels(row_, col_, bg_);
        ++col_;
    }
}

void Window::write_line(std::string_view text) {
    write_text(text);
    new_line();
}

void Window::new_line() {
    col_ = 1;
    if (row_ < rows_) ++row_;
    else scroll();
}

void Window::scroll() {
    // The top row has to be saved before the move below overwrites it. History keeps its trimmed
    // text, not its colours.
    history_.push_back(row_text(1));
    std::move(grid_.begin() + columns_, grid_.end(), grid_.begin());
    std::fill(grid_.end() - columns_, grid_.end(), Cell{' ', fg_, bg_});
    // The pixel layer moves up by one text row, 16 pixel lines, so that drawings stay behind their
    // cells.
    if (!pixels_.empty()) {
        const std::size_t band = static_cast<std::size_t>(pixel_width()) * kCellHeight;
        std::move(pixels_.begin() + band, pixels_.end(), pixels_.begin());
        std::fill(pixels_.end() - band, pixels_.end(), static_cast<unsigned char>(bg_));
    }
}

// Blanks the grid in the current colours without adding the erased rows to history; rows that
// scrolled off earlier stay there.
void Window::clear() {
    std::fill(grid_.begin(), grid_.end(), Cell{' ', fg_, bg_});
    if (!pixels_.empty()) std::fill(pixels_.begin(), pixels_.end(), static_cast<unsigned char>(bg_));
    row_ = col_ = 1;
}

void Window::ensure_pixels() {
    if (!pixels_.empty()) return;
    pixels_.assign(static_cast<std::size_t>(pixel_width()) * pixel_height(), 0);
    // Seeds the layer from the backgrounds already on the grid, so a first fill meets the colours
    // that text written before it left behind.
    for (int r = 1; r <= rows_; ++r)
        for (int c = 1; c <= columns_; ++c) paint_cell_pixels(r, c, at(r, c).bg);
}

void Window::paint_cell_pixels(int row, int column, int colour) {
    const int w = pixel_width();
    // Row and column count from 1, pixels from 0: row 2, column 3 covers y 16 to 31 and x 16 to
    // 23.
    for (int y = (row - 1) * kCellHeight; y < row * kCellHeight; ++y) {
        auto first = pixels_.begin() + static_cast<std::ptrdiff_t>(y) * w + (column - 1) * kCellWidth;
        std::fill(first, first + kCellWidth, static_cast<unsigned char>(colour));
    }
}

// Needs the pixel layer to exist and (x, y) to lie inside it. Pixel (17, 20) belongs to row 20 /
// 16 + 1 = 2 and column 17 / 8 + 1 = 3, whose whole background takes the colour.
void Window::set_pixel(int x, int y, int colour) {
    pixels_[static_cast<std::size_t>(y) * pixel_width() + x] = static_cast<unsigned char>(colour);
    at(y / kCellHeight + 1, x / kCellWidth + 1).bg = colour;
}

void Window::rectangle(int x1, int y1, int x2, int y2) {
    ensure_pixels();
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const int w = pixel_width(), h = pixel_height();
    // Sides are clipped, not moved: one that lies outside the window is left out, and the loops
    // below run only over the visible range, however far off the corners are.
    auto plot = [&](int x, int y) {
        if (x >= 0 && x < w && y >= 0 && y < h) set_pixel(x, y, draw_);
    };
    for (int x = std::max(x1, 0); x <= std::min(x2, w - 1); ++x) {
        plot(x, y1);
        plot(x, y2);
    }
    for (int y = std::max(y1, 0); y <= std::min(y2, h - 1); ++y) {
        plot(x1, y);
        plot(x2, y);
    }
}

void Window::flood_fill(int x, int y, int boundary_colour) {
    const int w = pixel_width(), h = pixel_height();
    if (x < 0 || x >= w || y < 0 || y >= h) return;
    ensure_pixels();
    // The cell fill is the cheaper way but right only while no cell is split between colours; an
    // outline through the middle of a cell calls for the pixel fill.
    if (cells_uniform()) fill_cells(x / kCellWidth, y / kCellHeight, boundary_colour);
    else fill_pixels(x, y, boundary_colour);
}

bool Window::cells_uniform() const {
    const int w = pixel_width();
    // Builds the pixel line each text row would have if its cells were plain, taking each cell's
    // top left pixel as its colour, then compares all 16 real lines with it.
    std::vector<unsigned char> expected(static_cast<std::size_t>(w));
    for (int r = 0; r < rows_; ++r) {
        const unsigned char* band = pixels_.data() + static_cast<std::size_t>(r) * kCellHeight * w;
        for (int c = 0; c < columns_; ++c)
            std::memset(expected.data() + c * kCellWidth, band[c * kCellWidth], kCellWidth);
        for (int y = 0; y < kCellHeight; ++y)
            if (std::memcmp(band + static_cast<std::size_t>(y) * w, expected.data(), expected.size()) != 0)
                return false;
    }
    return true;
}

// Every cell is of one colour, so the pixels connected to the start are exactly the pixels of the
// cells connected to the start cell: fill cell by cell.
void Window::fill_cells(int start_column, int start_row, int boundary_colour) {
    const int w = pixel_width();
    const auto boundary = static_cast<unsigned char>(boundary_colour);
    // One pixel speaks for the cell, which holds because cells_uniform was true. Rows and columns
    // count from 0 in this method, hence the + 1 in the calls that paint.
    auto colour = [&](int r, int c) {
        return pixels_[static_cast<std::size_t>(r) * kCellHeight * w + static_cast<std::size_t>(c) * kCellWidth];
    };
    if (colour(start_row, start_column) == boundary) return;
    std::vector<unsigned char> seen(grid_.size(), 0);
    std::vector<std::pair<int, int>> stack{{start_row, start_column}};
    // Cells are marked when pushed, not when painted, so none enters the stack twice. Colour alone
    // could not tell: a painted cell need not have the boundary colour and would be entered again.
    seen[static_cast<std::size_t>(start_row) * columns_ + start_column] = 1;
    while (!stack.empty()) {
        auto [r, c] = stack.back();
        stack.pop_back();
        paint_cell_pixels(r + 1, c + 1, draw_);
        at(r + 1, c + 1).bg = draw_;
        const std::pair<int, int> next[] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
        for (auto [nr, nc] : next) {
            if (nr < 0 || nr >= rows_ || nc < 0 || nc >= columns_) continue;
            unsigned char& s = seen[static_cast<std::size_t>(nr) * columns_ + nc];
            if (s || colour(nr, nc) == boundary) continue;
            s = 1;
            stack.push_back({nr, nc});
        }
    }
}

// Scanline fill over the pixels, for outlines that cut through cells.
void Window::fill_pixels(int x, int y, int boundary_colour) {
    const int w = pixel_width(), h = pixel_height();
    const auto boundary = static_cast<unsigned char>(boundary_colour);
    // Painted pixels usually differ from the boundary colour and would still look open, so this
    // record is what makes the fill end.
    std::vector<unsigned char> done(pixels_.size(), 0);
    auto open = [&](int px, int py) {
        std::size_t k = static_cast<std::size_t>(py) * w + px;
        return !done[k] && pixels_[k] != boundary;
    };
    std::vector<std::pair<int, int>> stack{{x, y}};
    while (!stack.empty()) {
        auto [sx, sy] = stack.back();
        stack.pop_back();
        // A span filled since this seed was pushed may already have covered it.
        if (!open(sx, sy)) continue;
        int lx = sx, rx = sx;
        while (lx > 0 && open(lx - 1, sy)) --lx;
        while (rx < w - 1 && open(rx + 1, sy)) ++rx;
        const std::size_t row = static_cast<std::size_t>(sy) * w;
        // Marks and paints the whole span, both ends included, before its neighbours are searched.
        std::fill(done.begin() + row + lx, done.begin() + row + rx + 1, 1);
        std::fill(pixels_.begin() + row + lx, pixels_.begin() + row + rx + 1, static_cast<unsigned char>(draw_));
        // Each cell the span touches takes the colour, even if touched in part: x 5 to 17 gives
        // cells 0, 1 and 2.
        for (int c = lx / kCellWidth; c <= rx / kCellWidth; ++c) at(sy / kCellHeight + 1, c + 1).bg = draw_;
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= h) continue;
            // Pushes one seed per open run, since a popped seed widens to its full run by itself.
            // For a span of 10 to 20 with a boundary pixel at 14 in the next line, the seeds are
            // 10 and 15.
            for (int px = lx; px <= rx; ++px) {
                if (!open(px, ny)) continue;
                stack.push_back({px, ny});
                while (px < rx && open(px + 1, ny)) ++px;
            }
        }
    }
}

std::string Window::row_text(int row) const {
    if (row < 1 || row > rows_) throw std::out_of_range("row " + std::to_string(row) + " outside window");
    std::string s;
    s.reserve(columns_);
    for (int c = 1; c <= columns_; ++c) s += grid_[static_cast<std::size_t>(row - 1) * columns_ + (c - 1)].ch;
    // In an all-blank row the search returns npos, and npos + 1 wraps to 0, so the whole string is
    // erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::vector<std::string> Window::lines() const {
    // Only blank rows at the end of the grid are dropped; blank rows in history are kept, as they
    // are part of what was written.
    std::vector<std::string> out = history_;
    std::vector<std::string> rows;
    for (int r = 1; r <= rows_; ++r) rows.push_back(row_text(r));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

// ---- Terminal -------------------------------------------------------------------------------

void StdoutTerminal::write(std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    // Flushed at once so that the frame is out before a message that run_program sends to stderr.
    std::fflush(stdout);
}

namespace {
winsize terminal_size() {
    winsize ws{};
    // A failed call, as when output is not a terminal, gives zeros, which compose takes as a size
    // without limit.
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) ws = winsize{};
    return ws;
}
}  // namespace

int StdoutTerminal::rows() const { return terminal_size().ws_row; }
int StdoutTerminal::columns() const { return terminal_size().ws_col; }

// ---- Screen ---------------------------------------------------------------------------------

Screen::Screen(bool draw) {
    if (draw) {
        own_terminal_ = std::make_unique<StdoutTerminal>();
        // terminal_ is what the drawing code uses and owns nothing; it stays null when drawing is
        // off, and refresh then does nothing.
        terminal_ = own_terminal_.get();
    }
}

Screen::Screen(Terminal& terminal) : terminal_(&terminal) {}

Screen::~Screen() = default;  // the last frame stays on the terminal

bool Screen::stdout_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

Window& Screen::open(int key, std::string title, int rows, int columns) {
    auto& slot = windows_[key];
    // Assigning into the existing object keeps its address, so references handed out for this key
    // stay valid and show the new window.
    if (slot) *slot = Window(std::move(title), rows, columns);  // a reopened key starts afresh
    else slot = std::make_unique<Window>(std::move(title), rows, columns);
    return *slot;
}

Window* Screen::find(int key) {
    auto it = windows_.find(key);
    return it == windows_.end() ? nullptr : it->second.get();
}

const Window* Screen::find(int key) const {
    auto it = windows_.find(key);
    return it == windows_.end() ? nullptr : it->second.get();
}

Window& Screen::window(int key) {
    Window* w = find(key);
    if (!w) throw std::out_of_range("no window is open for unit " + std::to_string(key));
    return *w;
}

std::vector<int> Screen::keys() const {
    std::vector<int> k;
    // The map is ordered, so keys come out ascending, the same order in which compose stacks the
    // windows.
    for (const auto& [key, w] : windows_) k.push_back(key);
    return k;
}

void Screen::to_front(int key) {
    // Throws when no window has this key, before front_key_ changes.
    window(key).to_front();
    front_key_ = key;
}

namespace {
// The window palette (black, blue, green, cyan, red, magenta, brown, white, then the bright
// ones) as ANSI colour numbers 0..7, bright from index 8.
int ansi_colour(int index, bool background) {
    // The palette and ANSI number the colours differently: blue is 1 here and 4 there. Index 9,
    // bright blue, gives 90 + 4 = 94 as text and 100 + 4 = 104 as background.
    static constexpr int base[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    index = clamp(index, 0, 15);
    int code = base[index % 8];
    if (index >= 8) return (background ? 100 : 90) + code;
    return (background ? 40 : 30) + code;
}

void put_char(std::string& out, char ch) {
    // Each cell must fill exactly one column, so control bytes and other bytes outside ASCII
    // become a blank; a raw escape or line end would upset the cursor position that put_cells
    // relies on.
    auto b = static_cast<unsigned char>(ch);
    if (b == kDegree) out += "\xC2\xB0";  // "°"
    else if (b < 32 || b >= 127) out += ' ';
    else out += ch;
}

bool same(const Cell& a, const Cell& b) { return a.ch == b.ch && a.fg == b.fg && a.bg == b.bg; }

constexpr int kTitleFg = 0, kTitleBg = 7;  // title bars: black on white
}  // namespace

// The frame: every window stacked when they fit the terminal's height (less one row for the
// cursor), else the front window alone; cut to the terminal's size.
std::vector<Cell> Screen::compose(int& rows, int& columns) const {
    // An unknown size, reported as 0, becomes a limit so large that nothing is cut in practice.
    const int room_rows = terminal_->rows() > 0 ? terminal_->rows() - 1 : 1 << 20;
    const int room_columns = terminal_->columns() > 0 ? terminal_->columns() : 1 << 20;

    std::vector<const Window*> shown;
    int total = 0;
    for (const auto& [key, w] : windows_) {
        shown.push_back(w.get());
        total += w->rows() + 1;
    }
    // Two 25-row windows need 2 * 26 = 52 rows; a 40-row terminal has room for 39, so just one is
    // shown. If front_key_ names no open window, the lowest key is taken.
    if (total > room_rows && shown.size() > 1) {
        const Window* front = find(front_key_);
        shown = {front ? front : windows_.begin()->second.get()};
    }
    rows = 0;
    columns = 0;
    for (const Window* w : shown) {
        rows += w->rows() + 1;
        columns = std::max(columns, w->columns());
    }
    rows = std::min(rows, std::max(room_rows, 0));
    columns = std::min(columns, room_columns);

    // Columns to the right of a window narrower than the frame keep this blank cell.
    std::vector<Cell> frame(static_cast<std::size_t>(rows) * columns, Cell{' ', 7, 0});
    int r = 0;
    auto row_of = [&](int row) { return frame.begin() + static_cast<std::ptrdiff_t>(row) * columns; };
    for (const Window* w : shown) {
        if (r >= rows) break;
        const std::string& title = w->title();
        // The title bar spans the whole frame: a short title is padded with blanks, a long one
        // cut.
        for (int c = 0; c < columns; ++c)
            row_of(r)[c] = Cell{c < static_cast<int>(title.size()) ? title[static_cast<std::size_t>(c)] : ' ',
                                kTitleFg, kTitleBg};
        ++r;
        for (int wr = 1; wr <= w->rows() && r < rows; ++wr, ++r)
            for (int c = 1; c <= std::min(w->columns(), columns); ++c) row_of(r)[c - 1] = w->cell(wr, c);
    }
    return frame;
}

void Screen::refresh() {
    if (!terminal_ || windows_.empty()) return;  // no window: the terminal is left as it is
    int rows = 0, columns = 0;
    const std::vector<Cell> frame = compose(rows, columns);
    // Cells are compared by index, which has meaning only when both frames have the same size; a
    // resize therefore forces a full redraw.
    const bool whole = !drawn_ || rows != shown_rows_ || columns != shown_columns_;

    std::string out;
    // Outside the palette, so the first cell written sends its colours. They then carry over from
    // span to span, and a new code is sent only on a change.
    int fg = -1, bg = -1;
    auto put_cells = [&](int row, int first, int last) {
        out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(first + 1) + 'H';
        for (int c = first; c <= last; ++c) {
            const Cell& cell = frame[static_cast<std::size_t>(row) * columns + c];
            if (cell.fg != fg || cell.bg != bg) {
                fg = cell.fg;
                bg = cell.bg;
                out += "\x1b[" + std::to_string(ansi_colour(fg, false)) + ';' + std::to_string(ansi_colour(bg, true)) +
                       'm';
            }
            put_char(out, cell.ch);
        }
    };
    for (int r = 0; r < rows; ++r) {
        // Narrows the row to the span from its first to its last changed cell; unchanged cells in
        // between are sent again. With changes at 4 and 70, cells 4 to 70 go out. In an unchanged
        // row first runs past last and nothing is sent.
        int first = 0, last = columns - 1;
        if (!whole) {
            const auto at = [&](const std::vector<Cell>& f, int c) { return f[static_cast<std::size_t>(r) * columns + c]; };
            while (first < columns && same(at(frame, first), at(shown_, first))) ++first;
            while (last >= first && same(at(frame, last), at(shown_, last))) --last;
        }
        if (first <= last) put_cells(r, first, last);
    }
    if (out.empty() && !whole) return;  // nothing changed

    // Hidden cursor while drawing; afterwards it waits at the start of the row below the frame.
    std::string bytes = "\x1b[?25l";
    // Colours are reset before the clear because many terminals erase with the current background.
    if (whole) bytes += "\x1b[0m\x1b[H\x1b[2J";
    bytes += out;
    // This row exists on the terminal because compose left one free below the frame.
    bytes += "\x1b[0m\x1b[" + std::to_string(rows + 1) + ";1H\x1b[?25h";
    terminal_->write(bytes);
    // Remembers what the terminal now shows, as the base for the next comparison.
    shown_ = frame;
    shown_rows_ = rows;
    shown_columns_ = columns;
    drawn_ = true;
}

}  // namespace rt
