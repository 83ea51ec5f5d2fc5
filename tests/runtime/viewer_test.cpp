// The array viewers' pictures: a valid PNG (signature, chunk checksums, zlib stream, Adler-32)
// whose decoded pixels map the array through the palette with layer 1 at the top, the caption
// and dimension names in its text chunks, and the calls that refuse a bad handle or array.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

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

struct Decoded {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // palette indices, row by row from the top
    std::vector<av::Rgb> palette;
    std::vector<std::pair<std::string, std::string>> texts;
    int stored_blocks = 0;
    std::vector<std::string> chunk_order;

    int at(int x, int y) const { return pixels.at(static_cast<std::size_t>(y) * width + x); }
    std::string text(const std::string& key) const {
        for (const auto& [k, v] : texts)
            if (k == key) return v;
        return "<none>";
    }
};

// Decodes what the viewer writes (indexed colour, filter 0, stored deflate blocks), checking
// every checksum on the way.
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

    // zlib: header, stored blocks, Adler-32 of the raw bytes.
    EXPECT_EQ((zdata.at(0) * 256 + zdata.at(1)) % 31, 0);
    EXPECT_EQ(zdata.at(0) & 0x0F, 8);  // deflate
    std::vector<std::uint8_t> raw;
    std::size_t z = 2;
    for (bool last = false; !last;) {
        last = zdata.at(z) & 1;
        EXPECT_EQ((zdata.at(z) >> 1) & 3, 0) << "stored block";
        const unsigned n = zdata.at(z + 1) | (zdata.at(z + 2) << 8);
        const unsigned nn = zdata.at(z + 3) | (zdata.at(z + 4) << 8);
        EXPECT_EQ(n ^ 0xFFFFu, nn);
        raw.insert(raw.end(), zdata.begin() + z + 5, zdata.begin() + z + 5 + n);
        z += 5 + n;
        ++d.stored_blocks;
    }
    EXPECT_EQ(be32(zdata, z), av::adler32(raw));
    EXPECT_EQ(z + 4, zdata.size());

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

// Layers 1..2 down, segments 1..3 across, palette fixed to [0, 10]: each cell's colour is the
// palette entry of its value, with values beyond the range at the ends and NaN in grey.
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
    const int cell = av::PIXELS_PER_CELL;
    ASSERT_EQ(d.width, 3 * cell);
    ASSERT_EQ(d.height, 2 * cell);
    ASSERT_EQ(d.palette.size(), static_cast<std::size_t>(av::NAN_INDEX + 1));
    for (int k = 0; k <= av::NAN_INDEX; ++k) EXPECT_EQ(d.palette[k], av::palette_colour(k)) << k;
    EXPECT_EQ(d.palette[0], (av::Rgb{0, 0, 255}));
    EXPECT_EQ(d.palette[av::PALETTE_SIZE - 1], (av::Rgb{255, 0, 0}));

    const int expected[2][3] = {{0, 32, 63}, {0, 63, av::NAN_INDEX}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            for (int y : {r * cell, r * cell + cell - 1})
                for (int x : {c * cell, c * cell + cell - 1})
                    EXPECT_EQ(d.at(x, y), expected[r][c]) << "layer " << r + 1 << " segment " << c + 1;

    EXPECT_EQ(d.text("Title"), "Temperature    Julia");  // cut to the length given
    EXPECT_EQ(d.text("Dimension 1"), "Layer number");
    EXPECT_EQ(d.text("Dimension 2"), "Segment number");
    EXPECT_EQ(d.text("Palette range"), "0 10");
}

// The palette bar beside the cells runs from the high colour at the top to the low at the foot;
// an automatic palette spans the array's own values; an update redraws from the array.
TEST(Viewer, PaletteBarAutomaticRangeAndRedraw) {
    TempDir dir;
    const auto a = watched(3, 2, [](int k, int) { return 100.0f + 10.0f * static_cast<float>(k); });
    const int h = start(dir / "p.png", a, 2);
    int status = -1;
    av::FAVSETSHOWPALETTE(h, 1, status);
    av::FAVSHOWWINDOW(h, 1, status);
    ASSERT_EQ(status, 0);
    Decoded d = decode(read_file(dir / "p.png"));
    const int cells = 2 * av::PIXELS_PER_CELL;
    ASSERT_EQ(d.width, cells + av::PALETTE_BAR_GAP + av::PALETTE_BAR_WIDTH);
    EXPECT_EQ(d.at(cells, 0), av::BACKGROUND_INDEX);
    EXPECT_EQ(d.at(d.width - 1, 0), av::PALETTE_SIZE - 1);
    EXPECT_EQ(d.at(d.width - 1, d.height - 1), 0);
    EXPECT_EQ(d.at(0, 0), 0);                            // 110: the smallest value
    EXPECT_EQ(d.at(0, d.height - 1), av::PALETTE_SIZE - 1);  // 130: the largest
    EXPECT_EQ(d.text("Palette range"), "110 130");

    a(1, 1) = 150.0f;
    av::FAVUPDATE(h, 1, status);
    d = decode(read_file(dir / "p.png"));
    EXPECT_EQ(d.text("Palette range"), "110 150");
    EXPECT_EQ(d.at(0, 0), av::PALETTE_SIZE - 1);
    av::ViewerInfo info;
    ASSERT_TRUE(av::viewer_info(h, info));
    EXPECT_EQ(info.drawings, 2);
}

// Orientation 1 lays dimension 1 across; a picture larger than one stored block (65535 bytes)
// is split into several, and still decodes to the same cells.
TEST(Viewer, OrientationOneAndPicturesSpanningManyBlocks) {
    TempDir dir;
    const auto a = watched(40, 30, [](int k, int i) { return static_cast<float>(k + 100 * i); });
    const int h = start(dir / "big.png", a, 1);
    int status = -1;
    av::FAVSETRESOLUTION(h, 4, status);
    av::FAVSETPALETTEAUTOADJUST(h, 0, status);
    av::FAVSETPALETTERANGE(h, 0.0, 1000.0, status);
    av::FAVSHOWWINDOW(h, 1, status);
    ASSERT_EQ(status, 0);
    const Decoded d = decode(read_file(dir / "big.png"));
    const int cell = 4 * av::PIXELS_PER_CELL;
    ASSERT_EQ(d.width, 40 * cell);
    ASSERT_EQ(d.height, 30 * cell);
    EXPECT_GT(d.stored_blocks, 1);
    EXPECT_EQ(d.at(0, 0), 6);                  // (1,1) = 101
    EXPECT_EQ(d.at(39 * cell, 0), 8);          // (40,1) = 140, dimension 1 across
    EXPECT_EQ(d.at(0, 4 * cell), 32);          // (1,5) = 501, dimension 2 down
    EXPECT_EQ(d.at(0, 9 * cell), 63);          // (1,10) = 1001, above the range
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
