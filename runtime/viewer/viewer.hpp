// The array viewer library: viewers that show a two-dimensional real array as a coloured image.
// Each viewer is an image file (PNG, indexed colour, a fixed palette) rewritten whenever the
// window is shown or updated, so a user can open the picture while the run goes on; the new file
// replaces the old one whole, so a reader never sees half a picture. The picture (picture.hpp)
// draws the caption, the colour range, axes with the index numbers and the palette bar with its
// values; the caption, the dimension names, the units and the range also go into text chunks.
//
// Every call takes its arguments by reference and ends with a status: 0 on success, nonzero when
// the handle names no viewer or an argument is out of range (the call then does nothing).
// Viewers and watched arrays live until the program ends, as windows of a platform library do.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/array.hpp"
#include "runtime/viewer/font.hpp"

namespace rt::av {

enum Status : int { OK = 0, BAD_HANDLE = 1, BAD_ARRAY = 2, BAD_VALUE = 3, WRITE_FAILED = 4 };

// The fixed palette: PALETTE_SIZE colours from low (index 0, blue) to high (red), then colours
// outside it: the background, values that are not numbers, inactive cells, and the ink of text
// and axes.
inline constexpr int PALETTE_SIZE = 64;
inline constexpr int BACKGROUND_INDEX = PALETTE_SIZE;
inline constexpr int NAN_INDEX = PALETTE_SIZE + 1;
inline constexpr int INACTIVE_INDEX = PALETTE_SIZE + 2;
inline constexpr int INK_INDEX = PALETTE_SIZE + 3;
inline constexpr int COLOUR_COUNT = PALETTE_SIZE + 4;

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};
// Colour of palette entry `index` (0..COLOUR_COUNT-1).
Rgb palette_colour(int index);
// The palette entry of value v in the range [low, high]: values beyond the range take the end
// colours; an empty or reversed range shows everything above low in the high colour.
int palette_index(float v, double low, double high);

// OLE set-up the platform asks for before a viewer starts; nothing to do here.
void OleInitialize(std::nullptr_t);

// Allocates an (n1,n2) array owned by the library, zero-filled, and points `array` at it.
void agl_allocate(View2<float>& array, int n1, int n2, int& status);
// Lets viewers show the library-allocated array `array`.
void FAGLSTARTWATCH(const View2<float>& array, int& status);

// Starts a viewer whose picture is the file `image`; returns its handle (never 0).
void FAVSTARTVIEWER(const std::filesystem::path& image, int& handle, int& status);
void FAVSETPRECISION(int handle, int precision, int& status);
// The watched array the viewer shows; first subscript = dimension 1.
void FAVSETARRAY(int handle, const View2<float>& array, int& status);
// 1: dimension 1 across, dimension 2 down; 2: dimension 1 down (its first index at the top),
// dimension 2 across.
void FAVSETIMAGEORIENTATION(int handle, int orientation, int& status);
// The caption: the first `length` characters of `name` (blank-padded when it is shorter).
void FAVSETARRAYNAME(int handle, std::string_view name, int length, int& status);
// Zoom level: the cell size chosen for the grid (picture.hpp) times `resolution` (1..8).
void FAVSETRESOLUTION(int handle, int resolution, int& status);
void FAVSETRESOLUTIONAUTOADJUST(int handle, int on, int& status);
// 2: filled cells (the only type drawn).
void FAVSETGRAPHTYPE(int handle, int type, int& status);
// 1 (the default): the palette spans the smallest to the largest value at each drawing.
void FAVSETPALETTEAUTOADJUST(int handle, int on, int& status);
void FAVSETPALETTERANGE(int handle, double low, double high, int& status);
void FAVSETSHOWPALETTE(int handle, int on, int& status);
void FAVSETDIMNAME(int handle, int dim, std::string_view name, int length, int& status);
// Showing the window draws it (writes the picture); 0 hides it (no drawing until shown).
void FAVSHOWWINDOW(int handle, int on, int& status);
// Redraws a shown viewer from the current contents of its array.
void FAVUPDATE(int handle, int on, int& status);

// Our own additions to the calls above:
// The cells to show: a watched array of the viewer array's shape, nonzero on the active cells;
// the others are drawn in the inactive colour and left out of an automatic palette range.
void FAVSETACTIVEMASK(int handle, const View2<float>& mask, int& status);
// The unit of the values, written by the colour bar and the range (the first `length` characters).
void FAVSETUNITS(int handle, std::string_view units, int length, int& status);

// What a viewer holds, for callers that want to look (tests, the end-of-run summary).
struct ViewerInfo {
    std::filesystem::path image;
    std::string caption, units;
    std::array<std::string, 2> dim_names;
    int orientation = 1, resolution = 1, graph_type = 2, precision = 1;
    bool palette_auto = true, show_palette = false, shown = false, masked = false;
    double low = 0.0, high = 1.0;
    int drawings = 0;  // pictures written so far
};
// Fills `info` for the viewer `handle`; false when there is none.
bool viewer_info(int handle, ViewerInfo& info);

// ---- the picture file -------------------------------------------------------------------------

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);
std::uint32_t adler32(std::span<const std::uint8_t> bytes);

// The canvas's pixels are palette indices, row by row from the top.
struct IndexedImage : Canvas {
    std::vector<std::pair<std::string, std::string>> texts;  // keyword, text
};
// The PNG bytes of an image with the fixed palette; the image data is a zlib stream of one
// block with the fixed Huffman codes (deflate.hpp).
std::vector<std::uint8_t> encode_png(const IndexedImage& image);

}  // namespace rt::av
