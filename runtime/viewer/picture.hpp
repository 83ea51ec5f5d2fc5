// A viewer's picture: the array's cells scaled to a readable size, framed by axes marked with
// the index numbers of both dimensions, under a caption and a line giving the colour range, with
// a labelled colour bar to the right and a legend for the cells that are not shown (inactive or
// dry) in a colour outside the palette. All text is drawn with the built-in bitmap font.
#pragma once

#include <array>
#include <string>

#include "runtime/viewer/viewer.hpp"

namespace rt::av {

// What to draw: an (n1,n2) array in storage order (first subscript fastest), optionally with an
// array of the same shape whose nonzero cells are the active ones.
struct PictureContent {
    const float* data = nullptr;
    int n1 = 0, n2 = 0;
    const float* active = nullptr;  // null: every cell is active
    int orientation = 1;            // 1: dimension 1 across; 2: dimension 1 down
    int resolution = 1;             // zoom on the cell size chosen for the grid
    bool show_palette = false;
    bool palette_auto = true;  // the range spans the active cells' values
    double low = 0.0, high = 1.0;
    std::string caption, units;
    std::array<std::string, 2> dim_names;
};

inline constexpr int FONT_SCALE = 2;
inline constexpr int TARGET_WIDTH = 800, TARGET_HEIGHT = 360;  // of the cells, when the grid allows

// Where things are in the picture, in pixels from its top-left corner.
struct PictureLayout {
    int width = 0, height = 0;
    int rows = 0, columns = 0;        // cells down and across
    int cell_width = 0, cell_height = 0;
    int plot_x = 0, plot_y = 0;       // the top-left cell's corner
    int title_x = 0, title_y = 0;     // the caption's first character
    int range_y = 0;                  // the colour-range line
    int bar_x = 0, bar_y = 0, bar_width = 0, bar_height = 0;  // 0 wide without a bar
    int legend_x = 0, legend_y = 0;   // the inactive-cell swatch, when there is a mask
    double low = 0.0, high = 1.0;     // the colour range used
    std::string title;                // the caption as drawn
};

struct Picture {
    IndexedImage image;
    PictureLayout layout;
};

Picture draw_picture(const PictureContent& content);

// The layout of the last picture the viewer `handle` wrote; false when there is no such viewer.
bool viewer_picture_layout(int handle, PictureLayout& layout);

// A number as the picture labels it: up to six significant digits, no trailing zeros.
std::string label_number(double v);

}  // namespace rt::av
