// The array viewers' pictures: a valid PNG (signature, chunk checksums, zlib stream, Adler-32)
// whose decoded pixels map the array through the palette with layer 1 at the top, show the drawn
// caption, colour bar, axes and inactive cells, carry the caption and dimension names in text
// chunks, and the calls that refuse a bad handle or array.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/viewer/picture.hpp"
#include "runtime/viewer/viewer.hpp"
#include "support/test_support.hpp"

namespace av = rt::av;
using testing_support::TempDir;
using testing_support::read_file;

namespace {

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t{b.at(at)} << 24) | (std::uint32_t{b.at(at + 1)} << 16) | (std::uint32_t{b.at(at + 2)} << 8) |
           b.at(at + 3);
}

// Bit-by-bit CRC-32, independent of the table-driven one under test.
std::uint32_t slow_crc(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t k = 0; k < n; ++k) {
        c ^= p[k];
        for (int bit = 0; bit < 8; ++bit) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Inflates deflate blocks that are stored or use the fixed Huffman codes, from byte `at` of
// `z`; leaves `at` on the byte after the last block.
std::vector<std::uint8_t> inflate(const std::vector<std::uint8_t>& z, std::size_t& at, int& blocks) {
    std::size_t bitpos = at * 8;
    auto bit = [&]() -> unsigned {
        const unsigned b = (z.at(bitpos / 8) >> (bitpos % 8)) & 1u;
        ++bitpos;
        return b;
    };
    auto bits = [&](int n) {  // low bit first
        unsigned v = 0;
        for (int k = 0; k < n; ++k) v |= bit() << k;
        return v;
    };
    auto huffman = [&](int n, unsigned start) {  // high bit first, continuing `start`
        unsigned v = start;
        for (int k = 0; k < n; ++k) v = (v << 1) | bit();
        return v;
    };
    auto literal = [&]() -> int {
        const unsigned c7 = huffman(7, 0);
        if (c7 <= 0x17) return 256 + static_cast<int>(c7);
        const unsigned c8 = huffman(1, c7);
        if (c8 >= 0x30 && c8 <= 0xBF) return static_cast<int>(c8 - 0x30);
        if (c8 >= 0xC0 && c8 <= 0xC7) return 280 + static_cast<int>(c8 - 0xC0);
        return 144 + static_cast<int>(huffman(1, c8) - 0x190);
    };
    static const int lbase[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115,
                                  131, 163, 195, 227, 258};
    static const int lextra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    std::vector<std::uint8_t> out;
    for (bool last = false; !last;) {
        last = bit();
        const unsigned type = bits(2);
        ++blocks;
        if (type == 0) {
            bitpos = (bitpos + 7) / 8 * 8;
            const std::size_t p = bitpos / 8;
            const unsigned n = z.at(p) | (z.at(p + 1) << 8), nn = z.at(p + 2) | (z.at(p + 3) << 8);
            EXPECT_EQ(n ^ 0xFFFFu, nn);
            out.insert(out.end(), z.begin() + static_cast<std::ptrdiff_t>(p + 4), z.begin() + static_cast<std::ptrdiff_t>(p + 4 + n));
            bitpos = (p + 4 + n) * 8;
            continue;
        }
        EXPECT_EQ(type, 1u) << "a stored or fixed-code block";
        if (type != 1) break;
        for (;;) {
            const int sym = literal();
            if (sym < 256) {
                out.push_back(static_cast<std::uint8_t>(sym));
                continue;
            }
            if (sym == 256) break;
            const int l = sym - 257;
            const std::size_t length = static_cast<std::size_t>(lbase[l]) + bits(lextra[l]);
            const unsigned dcode = huffman(5, 0);
            const int dextra = dcode < 4 ? 0 : static_cast<int>(dcode / 2 - 1);
            const std::size_t dbase = dcode < 4 ? dcode + 1 : ((2u + (dcode & 1u)) << dextra) + 1;
            const std::size_t distance = dbase + bits(dextra);
            EXPECT_LE(distance, out.size());
            if (distance > out.size()) break;
            for (std::size_t k = 0; k < length; ++k) out.push_back(out[out.size() - distance]);
        }
    }
    at = (bitpos + 7) / 8;
    return out;
}

struct Decoded {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // palette indices, row by row from the top
    std::vector<av::Rgb> palette;
    std::vector<std::pair<std::string, std::string>> texts;
    int blocks = 0;
    std::size_t raw_size = 0;
    std::vector<std::string> chunk_order;

    int at(int x, int y) const { return pixels.at(static_cast<std::size_t>(y) * width + x); }
    std::string text(const std::string& key) const {
        for (const auto& [k, v] : texts)
            if (k == key) return v;
        return "<none>";
    }
};

// Decodes what the viewer writes (indexed colour, filter 0, deflate blocks), checking every
// checksum on the way.
Decoded decode(const std::string& file) {
    const std::vector<std::uint8_t> b(file.begin(), file.end());
    Decoded d;
    const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(b.size() > 8 && std::equal(signature, signature + 8, b.begin())) << "PNG signature";
    std::vector<std::uint8_t> zdata;
    std::size_t pos = 8;
    while (pos + 12 <= b.size()) {
        const std::uint32_t len = be32(b, pos);
        const std::string type(b.begin() + pos + 4, b.begin() + pos + 8);
        EXPECT_LE(pos + 12 + len, b.size()) << type;
        EXPECT_EQ(be32(b, pos + 8 + len), slow_crc(&b[pos + 4], len + 4)) << "CRC of " << type;
        const std::uint8_t* data = &b[pos + 8];
        d.chunk_order.push_back(type);
        if (type == "IHDR") {
            const std::vector<std::uint8_t> h(data, data + len);
            d.width = static_cast<int>(be32(h, 0));
            d.height = static_cast<int>(be32(h, 4));
            EXPECT_EQ(h.at(8), 8);  // bit depth
            EXPECT_EQ(h.at(9), 3);  // indexed colour
        } else if (type == "PLTE") {
            for (std::uint32_t k = 0; k + 2 < len; k += 3) d.palette.push_back({data[k], data[k + 1], data[k + 2]});
        } else if (type == "tEXt") {
            const std::string t(data, data + len);
            const auto nul = t.find('\0');
            d.texts.emplace_back(t.substr(0, nul), t.substr(nul + 1));
        } else if (type == "IDAT") {
            zdata.insert(zdata.end(), data, data + len);
        }
        pos += 12 + len;
    }
    EXPECT_EQ(pos, b.size());
    EXPECT_EQ(d.chunk_order.front(), "IHDR");
    EXPECT_EQ(d.chunk_order.back(), "IEND");

    // zlib: header, deflate blocks, Adler-32 of the raw bytes.
    EXPECT_EQ((zdata.at(0) * 256 + zdata.at(1)) % 31, 0);
    EXPECT_EQ(zdata.at(0) & 0x0F, 8);  // deflate
    std::size_t z = 2;
    const std::vector<std::uint8_t> raw = inflate(zdata, z, d.blocks);
    EXPECT_EQ(be32(zdata, z), av::adler32(raw));
    EXPECT_EQ(z + 4, zdata.size());
    d.raw_size = raw.size();

    EXPECT_EQ(raw.size(), static_cast<std::size_t>(d.width + 1) * d.height);
    for (int y = 0; y < d.height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * (d.width + 1);
        EXPECT_EQ(raw.at(row), 0) << "filter type of row " << y;
        d.pixels.insert(d.pixels.end(), raw.begin() + row + 1, raw.begin() + row + 1 + d.width);
    }
    return d;
}

// A watched library array of (n1,n2) filled by `value(k, i)`.
template <class F>
rt::View2<float> watched(int n1, int n2, F value) {
    rt::View2<float> a;
    int status = -1;
    av::agl_allocate(a, n1, n2, status);
    EXPECT_EQ(status, 0);
    av::FAGLSTARTWATCH(a, status);
    EXPECT_EQ(status, 0);
    for (int i = 1; i <= n2; ++i)
        for (int k = 1; k <= n1; ++k) a(k, i) = value(k, i);
    return a;
}

int start(const std::filesystem::path& file, const rt::View2<float>& a, int orientation) {
    int h = 0, status = -1;
    av::FAVSTARTVIEWER(file, h, status);
    av::FAVSETARRAY(h, a, status);
    EXPECT_EQ(status, 0);
    av::FAVSETIMAGEORIENTATION(h, orientation, status);
    av::FAVSETRESOLUTION(h, 1, status);
    return h;
}

}  // namespace

TEST(ViewerChecksums, KnownValues) {
    const std::string digits = "123456789", wiki = "Wikipedia";
    auto bytes = [](const std::string& s) { return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); };
    EXPECT_EQ(av::crc32(bytes(digits)), 0xCBF43926u);
    EXPECT_EQ(av::adler32(bytes(wiki)), 0x11E60398u);
    EXPECT_EQ(av::adler32({}), 1u);
    // Long runs of 0xFF exercise the modulo reduction.
    const std::vector<std::uint8_t> ff(100000, 0xFF);
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t x : ff) a = (a + x) % 65521, b = (b + a) % 65521;
    EXPECT_EQ(av::adler32(ff), (b << 16) | a);
}

av::PictureLayout layout_of(int handle) {
    av::PictureLayout layout;
    EXPECT_TRUE(av::viewer_picture_layout(handle, layout));
    return layout;
}

// The colour index at the middle of the cell in picture row r, column c (both from 0).
int cell_colour(const Decoded& d, const av::PictureLayout& L, int r, int c) {
    return d.at(L.plot_x + c * L.cell_width + L.cell_width / 2, L.plot_y + r * L.cell_height + L.cell_height / 2);
}

// Layers 1..2 down, segments 1..3 across, palette fixed to [0, 10]: each cell's colour is the
// palette entry of its value, with values beyond the range at the ends and NaN in its own colour.
TEST(Viewer, PictureMapsCellsThroughTheFixedPaletteWithLayerOneOnTop) {
    TempDir dir;
    const float v[2][3] = {{0.0f, 5.0f, 10.0f}, {-3.0f, 20.0f, std::nanf("")}};
    const auto a = watched(2, 3, [&](int k, int i) { return v[k - 1][i - 1]; });
    const int h = start(dir / "t.png", a, 2);
    int status = -1;
    av::FAVSETPALETTEAUTOADJUST(h, 0, status);
    av::FAVSETPALETTERANGE(h, 0.0, 10.0, status);
    av::FAVSETARRAYNAME(h, "Temperature    Julian day = 1.50", 20, status);
    av::FAVSETDIMNAME(h, 1, "Layer number", 12, status);
    av::FAVSETDIMNAME(h, 2, "Segment number", 14, status);
    av::FAVSHOWWINDOW(h, 1, status);
    ASSERT_EQ(status, 0);

    const Decoded d = decode(read_file(dir / "t.png"));
    const av::PictureLayout L = layout_of(h);
    ASSERT_EQ(d.width, L.width);
    ASSERT_EQ(d.height, L.height);
    EXPECT_EQ(L.rows, 2);
    EXPECT_EQ(L.columns, 3);
    ASSERT_EQ(d.palette.size(), static_cast<std::size_t>(av::COLOUR_COUNT));
    for (int k = 0; k < av::COLOUR_COUNT; ++k) EXPECT_EQ(d.palette[k], av::palette_colour(k)) << k;
    EXPECT_EQ(d.palette[0], (av::Rgb{0, 0, 255}));
    EXPECT_EQ(d.palette[av::PALETTE_SIZE - 1], (av::Rgb{255, 0, 0}));

    const int expected[2][3] = {{0, 32, 63}, {0, 63, av::NAN_INDEX}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            const int x0 = L.plot_x + c * L.cell_width, y0 = L.plot_y + r * L.cell_height;
            for (int y : {y0, y0 + L.cell_height - 1})
                for (int x : {x0, x0 + L.cell_width - 1})
                    EXPECT_EQ(d.at(x, y), expected[r][c]) << "layer " << r + 1 << " segment " << c + 1;
        }

    EXPECT_EQ(d.text("Title"), "Temperature    Julia");  // cut to the length given
    EXPECT_EQ(d.text("Dimension 1"), "Layer number");
    EXPECT_EQ(d.text("Dimension 2"), "Segment number");
    EXPECT_EQ(d.text("Palette range"), "0 10");
    EXPECT_EQ(L.title, "Temperature   Julia");  // long gaps drawn as three blanks
}

// What a user reads off the picture: the caption drawn in the bitmap font, the colour bar from
// the high colour at its top to the low at its foot with its values beside it, axes marked with
// the index numbers, inactive cells in a colour outside the palette with a legend, and cells
// large enough to see.
TEST(Viewer, PictureDrawsCaptionColourBarAxesAndInactiveCells) {
    TempDir dir;
    // 10 layers down, 20 segments across; layers 1-2 and segment 20 are not active, and hold a
    // value far outside the others that must not stretch the automatic range.
    const auto a = watched(10, 20, [](int k, int i) { return k <= 2 || i == 20 ? 1.0e6f : static_cast<float>(i); });
    const auto mask = watched(10, 20, [](int k, int i) { return k <= 2 || i == 20 ? 0.0f : 1.0f; });
    const int h = start(dir / "c.png", a, 2);
    int status = -1;
    av::FAVSETACTIVEMASK(h, mask, status);
    ASSERT_EQ(status, 0);
    av::FAVSETUNITS(h, "deg C", 5, status);
    av::FAVSETARRAYNAME(h, "Temperature,    Julian day = 100.25 April     10, 2001", 55, status);
    av::FAVSETDIMNAME(h, 1, "Layer number", 12, status);
    av::FAVSETDIMNAME(h, 2, "Segment number", 14, status);
    av::FAVSETSHOWPALETTE(h, 1, status);
    av::FAVSHOWWINDOW(h, 1, status);
    ASSERT_EQ(status, 0);
    const Decoded d = decode(read_file(dir / "c.png"));
    const av::PictureLayout L = layout_of(h);
    const int ink = av::INK_INDEX, paper = av::BACKGROUND_INDEX, s = av::FONT_SCALE;

    EXPECT_GE(L.columns * L.cell_width, 800);
    EXPECT_GE(L.cell_height, 8);
    EXPECT_EQ(L.low, 1.0);
    EXPECT_EQ(L.high, 19.0);
    EXPECT_EQ(d.text("Units"), "deg C");

    // The caption's "T": its bar across the top of the glyph, its stem down the middle.
    for (int x = 0; x < 5 * s; ++x) EXPECT_EQ(d.at(L.title_x + x, L.title_y), ink) << x;
    for (int y = 0; y < 7 * s; ++y) EXPECT_EQ(d.at(L.title_x + 2 * s, L.title_y + y), ink) << y;
    EXPECT_EQ(d.at(L.title_x, L.title_y + 3 * s), paper);
    // The whole caption is inked, and nothing to the right of it.
    const int title_end = L.title_x + av::text_width(L.title, s);
    int inked = 0;
    for (int y = L.title_y; y < L.title_y + 7 * s; ++y)
        for (int x = 0; x < d.width; ++x)
            if (d.at(x, y) == ink) {
                ++inked;
                EXPECT_LT(x, title_end) << "ink past the caption at " << x << "," << y;
            }
    EXPECT_GT(inked, 200);
    EXPECT_GT(av::text_width(L.title, s), 40 * 6 * s);

    // The colour bar: every palette colour from the top down, framed, with values beside it.
    ASSERT_GT(L.bar_width, 0);
    const int bar_mid = L.bar_x + L.bar_width / 2;
    EXPECT_EQ(d.at(bar_mid, L.bar_y), av::PALETTE_SIZE - 1);
    EXPECT_EQ(d.at(bar_mid, L.bar_y + L.bar_height - 1), 0);
    for (int y = 1; y < L.bar_height; ++y)
        ASSERT_LE(d.at(bar_mid, L.bar_y + y), d.at(bar_mid, L.bar_y + y - 1)) << y;
    EXPECT_EQ(d.at(bar_mid, L.bar_y - 1), ink);
    auto ink_in = [&](int x0, int y0, int w, int h2) {
        int n = 0;
        for (int y = y0; y < y0 + h2; ++y)
            for (int x = x0; x < x0 + w; ++x) n += d.at(x, y) == ink;
        return n;
    };
    const int labels_x = L.bar_x + L.bar_width + 2;
    EXPECT_GT(ink_in(labels_x, L.bar_y - 7 * s, 60, 14 * s), 0) << "the high value";
    EXPECT_GT(ink_in(labels_x, L.bar_y + L.bar_height - 7 * s, 60, 14 * s), 0) << "the low value";
    EXPECT_GT(ink_in(L.bar_x, L.plot_y - av::LINE_HEIGHT * s - 6, 5 * 6 * s, 7 * s), 0) << "the unit over the bar";

    // Axes: a mark under the first segment and beside the first layer, with numbers.
    const int plot_h = L.rows * L.cell_height;
    EXPECT_EQ(d.at(L.plot_x + L.cell_width / 2, L.plot_y + plot_h + 2), ink);
    EXPECT_EQ(d.at(L.plot_x - 3, L.plot_y + L.cell_height / 2), ink);
    EXPECT_GT(ink_in(L.plot_x, L.plot_y + plot_h + 6, L.cell_width, 10 * s), 0) << "segment 1";
    EXPECT_GT(ink_in(L.plot_x - 40, L.plot_y, 32, L.cell_height), 0) << "layer 1";

    // Inactive cells and the legend swatch in a colour that is not in the palette.
    EXPECT_EQ(cell_colour(d, L, 0, 0), av::INACTIVE_INDEX);
    EXPECT_EQ(cell_colour(d, L, 5, 19), av::INACTIVE_INDEX);
    EXPECT_EQ(cell_colour(d, L, 2, 0), 0);                      // segment 1: the low end
    EXPECT_EQ(cell_colour(d, L, 2, 18), av::PALETTE_SIZE - 1);  // segment 19: the high end
    EXPECT_EQ(d.at(L.legend_x + 8, L.legend_y + 8), av::INACTIVE_INDEX);
    for (int k = 0; k < av::PALETTE_SIZE; ++k) EXPECT_NE(d.palette[k], d.palette[av::INACTIVE_INDEX]) << k;
}

// An automatic palette spans the array's own values; an update redraws from the array.
TEST(Viewer, PaletteAutomaticRangeAndRedraw) {
    TempDir dir;
    const auto a = watched(3, 2, [](int k, int) { return 100.0f + 10.0f * static_cast<float>(k); });
    const int h = start(dir / "p.png", a, 2);
    int status = -1;
    av::FAVSETSHOWPALETTE(h, 1, status);
    av::FAVSHOWWINDOW(h, 1, status);
    ASSERT_EQ(status, 0);
    Decoded d = decode(read_file(dir / "p.png"));
    av::PictureLayout L = layout_of(h);
    EXPECT_EQ(cell_colour(d, L, 0, 0), 0);                      // 110: the smallest value
    EXPECT_EQ(cell_colour(d, L, 2, 0), av::PALETTE_SIZE - 1);  // 130: the largest
    EXPECT_EQ(d.text("Palette range"), "110 130");

    a(1, 1) = 150.0f;
    av::FAVUPDATE(h, 1, status);
    d = decode(read_file(dir / "p.png"));
    EXPECT_EQ(d.text("Palette range"), "110 150");
    EXPECT_EQ(cell_colour(d, L, 0, 0), av::PALETTE_SIZE - 1);
    av::ViewerInfo info;
    ASSERT_TRUE(av::viewer_info(h, info));
    EXPECT_EQ(info.drawings, 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "p.png.part"));  // the new file replaced the old whole
}

// Orientation 1 lays dimension 1 across; a large picture of cells is written in a small
// fraction of its raw size and decodes to the same cells.
TEST(Viewer, OrientationOneAndLargePicturesCompressed) {
    TempDir dir;
    const auto a = watched(40, 30, [](int k, int i) { return static_cast<float>(k + 100 * i); });
    const int h = start(dir / "big.png", a, 1);
    int status = -1;
    av::FAVSETPALETTEAUTOADJUST(h, 0, status);
    av::FAVSETPALETTERANGE(h, 0.0, 1000.0, status);
    av::FAVSHOWWINDOW(h, 1, status);
    ASSERT_EQ(status, 0);
    const Decoded d = decode(read_file(dir / "big.png"));
    const av::PictureLayout L = layout_of(h);
    ASSERT_EQ(L.columns, 40);
    ASSERT_EQ(L.rows, 30);
    EXPECT_GT(d.raw_size, 300000u);
    EXPECT_LT(read_file(dir / "big.png").size(), d.raw_size / 20);
    EXPECT_EQ(cell_colour(d, L, 0, 0), 6);   // (1,1) = 101
    EXPECT_EQ(cell_colour(d, L, 0, 39), 8);  // (40,1) = 140, dimension 1 across
    EXPECT_EQ(cell_colour(d, L, 4, 0), 32);  // (1,5) = 501, dimension 2 down
    EXPECT_EQ(cell_colour(d, L, 9, 0), 63);  // (1,10) = 1001, above the range
}

TEST(Viewer, BadHandlesAndUnwatchedArraysAreRefused) {
    TempDir dir;
    int status = 0;
    av::FAVSETPRECISION(-7, 1, status);
    EXPECT_EQ(status, av::BAD_HANDLE);
    av::FAVUPDATE(0, 1, status);
    EXPECT_EQ(status, av::BAD_HANDLE);

    rt::View2<float> loose;
    av::agl_allocate(loose, 2, 2, status);
    int h = 0;
    av::FAVSTARTVIEWER(dir / "x.png", h, status);
    EXPECT_NE(h, 0);
    av::FAVSETARRAY(h, loose, status);
    EXPECT_EQ(status, av::BAD_ARRAY);  // not watched
    float own[4] = {};
    av::FAVSETARRAY(h, rt::View2<float>(own, 2, 2), status);
    EXPECT_EQ(status, av::BAD_ARRAY);  // not the library's
    av::FAVSETIMAGEORIENTATION(h, 3, status);
    EXPECT_EQ(status, av::BAD_VALUE);
    // Shown with no array: nothing is drawn.
    av::FAVSHOWWINDOW(h, 1, status);
    EXPECT_EQ(status, av::BAD_ARRAY);
    EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
}
