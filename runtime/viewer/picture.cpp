// A viewer's picture; see picture.hpp.
#include "runtime/viewer/picture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace rt::av {

namespace {

// Turns an array and its display settings into an indexed-colour image and a record of where each
// part landed. draw_picture first settles the colour range and the texts, because label widths
// decide how wide the picture must be. It then fixes positions from left to right and top to
// bottom, allocates the canvas at the resulting size, and only then paints. Painting reads the
// same layout fields that are returned to the caller, so a position changed in the layout step
// moves both the drawing and the reported layout.
constexpr int MARGIN = 12;
constexpr int LINE = LINE_HEIGHT * FONT_SCALE;  // one line of text
constexpr int TICK = 4;                         // length of an axis mark
constexpr int BAR_GAP = 24, BAR_WIDTH = 24, MIN_BAR_HEIGHT = 160;
constexpr int BAR_LABELS = 5;                   // low, three between, high

// Division rounded up, for a >= 0 and b > 0: ceil_div(800, 30) is 829 / 30 = 27, where plain
// division would give 26.
int ceil_div(int a, int b) { return (a + b - 1) / b; }

// Runs of more than three blanks are drawn as three: the caption's fixed-width fields leave
// long gaps that would only widen the picture.
std::string squeeze(const std::string& text) {
    std::string out;
    int blanks = 0;
    for (char c : text) {
        // The count restarts at each non-blank, so every gap is limited by itself: five blanks
        // between two words become three.
        blanks = c == ' ' ? blanks + 1 : 0;
        if (blanks <= 3) out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    while (!out.empty() && out.front() == ' ') out.erase(out.begin());
    return out;
}

// Used for the text chunks, which keep the inner gaps that squeeze shortens; only the blank
// padding at the end goes.
std::string trim_right(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The index numbers to mark along an axis of n cells `cell` pixels long: 1 and the multiples
// of the smallest step of 1, 2, 5, 10, 20, 50... that leaves room for labels `room` long.
std::vector<int> marked(int n, int cell, int room) {
    int step = 1;
    // Steps grow until two neighbouring labels are at least `room` pixels apart, or the step
    // reaches n. With n = 100, cell = 8 and room = 42 the steps 1, 2 and 5 give 8, 16 and 40
    // pixels, too few, so 10 is taken.
    for (int k = 0, decade = 1; step * cell < room && step < n; ++k) {
        // k counts through 2, 5, 10; after each third step the decade grows, so 10 is followed by
        // 20.
        if (k > 0 && k % 3 == 0) decade *= 10;
        step = (k % 3 == 0 ? 2 : k % 3 == 1 ? 5 : 10) * decade;
    }
    std::vector<int> out;
    // Far enough below 1 that the first label passes the distance test, yet small enough that the
    // product with the largest cell size, 64 * 8 pixels, still fits an int.
    int last = -(1 << 20);  // no label yet
    for (int i = 1; i <= n; ++i) {
        if (i != 1 && i % step != 0) continue;
        // Index 1 is off the regular grid of multiples, so the first multiple may sit too close to
        // it. With cell = 22 and room = 30 the step is 2, but 2 lies only 22 pixels from 1 and is
        // dropped, giving 1, 4, 6, 8.
        if ((i - last) * cell < room) continue;
        out.push_back(i);
        last = i;
    }
    return out;
}

}  // namespace

std::string label_number(double v) {
    if (v == 0.0) return "0";  // no "-0"
    char buf[32];
    // %g drops trailing zeros and changes to an exponent for large or tiny values: 2.50 gives
    // "2.5" and 1234567 gives "1.23457e+06".
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

Picture draw_picture(const PictureContent& content) {
    Picture pic;
    PictureLayout& L = pic.layout;
    const bool down1 = content.orientation == 2;
    // At least one row and one column, even for an empty array, so the divisions below never
    // divide by zero and the plot has some size.
    L.rows = std::max(down1 ? content.n1 : content.n2, 1);
    L.columns = std::max(down1 ? content.n2 : content.n1, 1);
    const int zoom = std::clamp(content.resolution, 1, 8);
    // The clamp is applied before the zoom: 10 columns would give 80 pixels but get 64, and 1000
    // columns get 2, so such a plot is 2000 pixels wide rather than 800. Zoom 3 then triples
    // either.
    L.cell_width = std::clamp(ceil_div(TARGET_WIDTH, L.columns), 2, 64) * zoom;
    L.cell_height = std::clamp(ceil_div(TARGET_HEIGHT, L.rows), 2, 32) * zoom;

    // The storage index of the cell at picture row r, column c (both from 0); -1 outside the array.
    auto index_of = [&](int r, int c) -> long {
        const int i1 = down1 ? r : c, i2 = down1 ? c : r;
        if (i1 >= content.n1 || i2 >= content.n2 || !content.data) return -1;
        // The first subscript runs fastest: with n1 = 3, the cell i1 = 2, i2 = 1 is element 5.
        return static_cast<long>(i1) + static_cast<long>(i2) * content.n1;
    };
    // An index of -1 counts as inactive, which also keeps the callers below from reading data
    // through it.
    auto active = [&](long k) { return k >= 0 && (!content.active || content.active[k] != 0.0f); };

    // The colour range: as given, or the span of the active cells' values.
    L.low = content.low;
    L.high = content.high;
    if (content.palette_auto) {
        bool any = false;
        for (int r = 0; r < L.rows; ++r)
            for (int c = 0; c < L.columns; ++c) {
                const long k = index_of(r, c);
                if (!active(k) || std::isnan(content.data[k])) continue;
                const double x = content.data[k];
                // The first usable value replaces the range given by the caller; otherwise the
                // preset low and high would take part in the minimum and maximum.
                if (!any) L.low = L.high = x;
                L.low = std::min(L.low, x);
                L.high = std::max(L.high, x);
                any = true;
            }
        // With no usable cell, the range falls back to 0 to 1 so that the labels and the bar still
        // have numbers.
        if (!any) L.low = 0.0, L.high = 1.0;
    }

    // Texts.
    L.title = squeeze(content.caption);
    const std::string units = squeeze(content.units);
    std::string range = "Colour range: " + label_number(L.low) + " to " + label_number(L.high);
    if (!units.empty()) range += " " + units;
    if (content.palette_auto) range += " (from the values shown)";
    const std::string across = squeeze(content.dim_names[down1 ? 1 : 0]);
    const std::string down = squeeze(content.dim_names[down1 ? 0 : 1]);
    std::vector<std::string> bar_labels;
    int bar_label_width = 0;
    for (int k = 0; k < BAR_LABELS; ++k) {
        // Evenly spaced from low to high: a range of 0 to 10 gives 0, 2.5, 5, 7.5 and 10.
        bar_labels.push_back(label_number(L.low + (L.high - L.low) * k / (BAR_LABELS - 1)));
        bar_label_width = std::max(bar_label_width, text_width(bar_labels.back(), FONT_SCALE));
    }
    // The units start at the bar's left edge, so only the part reaching past the bar and its marks
    // has to widen the label column.
    bar_label_width = std::max(bar_label_width, text_width(units, FONT_SCALE) - BAR_WIDTH - TICK);

    // Horizontal layout: the down axis's name (turned), its numbers, the cells, the bar.
    const int down_numbers = text_width(std::to_string(L.rows), FONT_SCALE);
    // From the left: margin, turned name with its gap when there is one, numbers, gap, mark, and
    // one pixel for the frame line. The marks and numbers are later placed by counting back from
    // plot_x, so both places must change together.
    L.plot_x = MARGIN + (down.empty() ? 0 : LINE + 6) + down_numbers + 4 + TICK + 1;
    const int plot_w = L.columns * L.cell_width, plot_h = L.rows * L.cell_height;
    int right = L.plot_x + plot_w + 1;
    if (content.show_palette) {
        L.bar_x = right + BAR_GAP;
        L.bar_width = BAR_WIDTH;
        right = L.bar_x + BAR_WIDTH + 1 + TICK + 4 + bar_label_width;
    }
    // Vertical layout: caption, range, (units over the bar), cells, numbers, the across name,
    // the legend.
    L.title_x = MARGIN;
    L.title_y = MARGIN;
    L.range_y = L.title_y + LINE + 6;
    // This line is kept free even without a bar or units, so the cells always begin at the same
    // height: 12 + 22 + 26 + 22 = 82 pixels.
    const int units_y = L.range_y + LINE + 10;
    L.plot_y = units_y + LINE + 6;
    L.bar_y = L.plot_y;
    L.bar_height = content.show_palette ? std::max(plot_h, MIN_BAR_HEIGHT) : 0;
    const int numbers_y = L.plot_y + plot_h + 1 + TICK + 4;
    const int across_y = numbers_y + LINE + 4;
    int bottom = across.empty() ? numbers_y + LINE : across_y + LINE;
    // The lowest bar label is centred on the bar's bottom row, so half a line of it hangs below
    // the bar.
    if (content.show_palette) bottom = std::max(bottom, L.bar_y + L.bar_height + LINE / 2);
    L.legend_x = MARGIN;
    L.legend_y = bottom + 10;
    const bool legend = content.active != nullptr;
    const std::string legend_text = "Inactive or dry cell";
    L.height = (legend ? L.legend_y + LINE : bottom) + MARGIN;
    // The widest of the plot with its bar, the caption, the range line and the legend decides; the
    // legend's width counts even when no legend is drawn.
    L.width = std::max({right + MARGIN, 2 * MARGIN + text_width(L.title, FONT_SCALE),
                        2 * MARGIN + text_width(range, FONT_SCALE),
                        L.legend_x + 2 * LINE + text_width(legend_text, FONT_SCALE) + MARGIN});

    IndexedImage& img = pic.image;
    img.width = L.width;
    img.height = L.height;
    img.pixels.assign(static_cast<std::size_t>(img.width) * img.height, BACKGROUND_INDEX);

    // The cells.
    for (int r = 0; r < L.rows; ++r)
        for (int c = 0; c < L.columns; ++c) {
            const long k = index_of(r, c);
            const int colour = !active(k) ? INACTIVE_INDEX
                               : k < 0    ? NAN_INDEX
                                          : palette_index(content.data[k], L.low, L.high);
            img.fill(L.plot_x + c * L.cell_width, L.plot_y + r * L.cell_height, L.cell_width, L.cell_height, colour);
        }
    // Frame and axes: a line round the cells, marks and numbers at the marked cells' middles.
    const auto frame = [&](int x, int y, int w, int h) {
        // The four lines lie one pixel outside the rectangle, so no cell or bar pixel is covered;
        // the layout's extra + 1 terms leave room for them.
        img.fill(x - 1, y - 1, w + 2, 1, INK_INDEX);
        img.fill(x - 1, y + h, w + 2, 1, INK_INDEX);
        img.fill(x - 1, y - 1, 1, h + 2, INK_INDEX);
        img.fill(x + w, y - 1, 1, h + 2, INK_INDEX);
    };
    frame(L.plot_x, L.plot_y, plot_w, plot_h);
    const int glyph_h = GLYPH_HEIGHT * FONT_SCALE;
    for (int i : marked(L.columns, L.cell_width, text_width(std::to_string(L.columns), FONT_SCALE) + 8)) {
        const int x = L.plot_x + (i - 1) * L.cell_width + L.cell_width / 2;
        img.fill(x, L.plot_y + plot_h + 1, 1, TICK, INK_INDEX);
        const std::string n = std::to_string(i);
        draw_text(img, x - text_width(n, FONT_SCALE) / 2, numbers_y, n, INK_INDEX, FONT_SCALE);
    }
    for (int i : marked(L.rows, L.cell_height, glyph_h + 4)) {
        const int y = L.plot_y + (i - 1) * L.cell_height + L.cell_height / 2;
        img.fill(L.plot_x - 1 - TICK, y, TICK, 1, INK_INDEX);
        const std::string n = std::to_string(i);
        draw_text(img, L.plot_x - 1 - TICK - 4 - text_width(n, FONT_SCALE), y - glyph_h / 2, n, INK_INDEX,
                  FONT_SCALE);
    }
    if (!across.empty())
        draw_text(img, L.plot_x + (plot_w - text_width(across, FONT_SCALE)) / 2, across_y, across, INK_INDEX,
                  FONT_SCALE);
    if (!down.empty())
        draw_text_up(img, MARGIN, L.plot_y + (plot_h + text_width(down, FONT_SCALE)) / 2, down, INK_INDEX,
                     FONT_SCALE);

    // Caption and range.
    draw_text(img, L.title_x, L.title_y, L.title, INK_INDEX, FONT_SCALE);
    draw_text(img, L.title_x, L.range_y, range, INK_INDEX, FONT_SCALE);

    // The bar: the high colour on its top row, the low one on its bottom row, the values beside.
    if (content.show_palette) {
        const long span = L.bar_height - 1;
        for (int y = 0; y < L.bar_height; ++y) {
            // Maps rows to palette entries, rounded to the nearest. At the minimum height span is
            // 159: row 0 gives 63, row 80 gives 63 - 32 = 31, and row 159 gives 0.
            const int index = span == 0 ? PALETTE_SIZE - 1
                                        : PALETTE_SIZE - 1 - static_cast<int>((y * (PALETTE_SIZE - 1L) + span / 2) / span);
            img.fill(L.bar_x, L.bar_y + y, L.bar_width, 1, index);
        }
        frame(L.bar_x, L.bar_y, L.bar_width, L.bar_height);
        for (int k = 0; k < BAR_LABELS; ++k) {
            // Label 0 is the low value and belongs on the bottom row, so the fraction is counted
            // from the bottom; label 4 lands on row 0.
            const int y = L.bar_y + static_cast<int>(std::lround(span * (1.0 - static_cast<double>(k) / (BAR_LABELS - 1))));
            img.fill(L.bar_x + L.bar_width + 1, y, TICK, 1, INK_INDEX);
            draw_text(img, L.bar_x + L.bar_width + 1 + TICK + 4, y - glyph_h / 2, bar_labels[static_cast<std::size_t>(k)],
                      INK_INDEX, FONT_SCALE);
        }
        if (!units.empty()) draw_text(img, L.bar_x, units_y, units, INK_INDEX, FONT_SCALE);
    }

    // The legend of the cells not shown.
    if (legend) {
        img.fill(L.legend_x, L.legend_y, LINE, LINE, INACTIVE_INDEX);
        frame(L.legend_x, L.legend_y, LINE, LINE);
        draw_text(img, L.legend_x + 2 * LINE, L.legend_y + (LINE - glyph_h) / 2, legend_text, INK_INDEX, FONT_SCALE);
    }

    // The chunks take the caption and names from the content rather than the drawn texts, so their
    // inner spacing is kept.
    img.texts.emplace_back("Title", trim_right(content.caption));
    img.texts.emplace_back("Dimension 1", trim_right(content.dim_names[0]));
    img.texts.emplace_back("Dimension 2", trim_right(content.dim_names[1]));
    img.texts.emplace_back("Palette range", label_number(L.low) + " " + label_number(L.high));
    if (!units.empty()) img.texts.emplace_back("Units", units);
    return pic;
}

}  // namespace rt::av
