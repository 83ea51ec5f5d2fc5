// A small built-in bitmap font for the viewers' pictures: 5 x 7 glyphs of the printable ASCII
// characters and the degree sign, drawn at a whole-number scale, across or turned to read
// upwards. A character the font lacks is drawn as "?".
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace rt::av {

inline constexpr int GLYPH_WIDTH = 5, GLYPH_HEIGHT = 7;
inline constexpr int GLYPH_ADVANCE = 6, LINE_HEIGHT = 8;  // pixels at scale 1, spacing included

// Whether the glyph of `ch` has ink at column x (0..4), row y (0..6, from the top).
bool glyph_ink(unsigned char ch, int x, int y);

// Width in pixels of `text` at `scale` (its last character's trailing space left out).
int text_width(std::string_view text, int scale);

// A canvas of palette indices, row by row from the top.
struct Canvas {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    void set(int x, int y, int colour) {
        if (x >= 0 && x < width && y >= 0 && y < height)
            pixels[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(colour);
    }
    void fill(int x, int y, int w, int h, int colour) {
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx) set(xx, yy, colour);
    }
};

// Draws `text` with its top-left corner at (x, y) in `colour`.
void draw_text(Canvas& canvas, int x, int y, std::string_view text, int colour, int scale);
// Draws `text` turned a quarter left, reading upwards, its baseline side at x and its first
// character ending at y (the text runs from y up).
void draw_text_up(Canvas& canvas, int x, int y, std::string_view text, int colour, int scale);

}  // namespace rt::av
