// The array viewers as picture files; see viewer.hpp.
#include "runtime/viewer/viewer.hpp"

#include "runtime/viewer/deflate.hpp"
#include "runtime/viewer/picture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

namespace rt::av {

namespace {

// An array allocated by the library; viewers keep it alive for as long as they show it.
struct Buffer {
    // Must not be resized after allocation: views hold its address, and find_buffer recognises an
    // array by that address.
    std::vector<float> data;
    int n1 = 0, n2 = 0;
    // Set by FAGLSTARTWATCH; until then the buffer is refused both as an array and as a mask.
    bool watched = false;
};

// Shares ownership of its buffers, so what it shows stays valid on its own account. The array and
// mask are empty until set, and draw handles both cases.
struct Viewer {
    ViewerInfo info;
    std::shared_ptr<Buffer> array, mask;
    PictureLayout layout;  // of the last picture written
};

// The state shared by all calls. The mutex guards the lists, the handle counter and the viewers'
// contents; buffers are added but not removed here, so an address found in the list belongs to one
// allocation that still exists.
struct Library {
    std::mutex mutex;
    std::vector<std::shared_ptr<Buffer>> buffers;
    std::map<int, Viewer> viewers;
    int next_handle = 1;
};

// Built on the first call, which the language makes safe between threads, so it does not depend on
// the order in which other globals are set up.
Library& library() {
    static Library lib;
    return lib;
}

// The caller must hold the lock. Address and both extents must match, so a view of part of an
// array, or one with another shape, is not found.
std::shared_ptr<Buffer> find_buffer(Library& lib, const View2<float>& a) {
    for (const auto& b : lib.buffers)
        if (b->data.data() == a.data() && b->n1 == a.extent1() && b->n2 == a.extent2()) return b;
    return nullptr;
}

// The library's buffer behind `a` when viewers may show it (allocated and watched), else null.
std::shared_ptr<Buffer> watched_buffer(const View2<float>& a) {
    Library& lib = library();
    // The lock is released on return. Callers must therefore finish this call before with_viewer,
    // which takes the same non-recursive mutex; calling it from inside `change` would deadlock.
    std::lock_guard lock(lib.mutex);
    auto b = find_buffer(lib, a);
    return b && b->watched ? b : nullptr;
}

// Runs `change` on the viewer `handle` under the library's lock, or reports BAD_HANDLE.
template <class F>
void with_viewer(int handle, int& status, F change) {
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    auto it = lib.viewers.find(handle);
    if (it == lib.viewers.end()) {
        status = BAD_HANDLE;
        return;
    }
    // Set before `change` runs, so the change can replace it with its own result, as the drawing
    // calls do.
    status = OK;
    change(it->second);
}

// Gives exactly `length` characters: "ab" with length 4 becomes "ab" and two blanks, "abcdef"
// becomes "abcd". A negative length counts as 0 and gives an empty string.
std::string cut(std::string_view text, int length) {
    std::string s(text.substr(0, static_cast<std::size_t>(std::max(length, 0))));
    s.resize(static_cast<std::size_t>(std::max(length, 0)), ' ');
    return s;
}

// Draws the viewer's array into a picture and writes it, replacing the file only once the new
// one is complete so that a picture being looked at is never half-written.
int draw(Viewer& v) {
    ViewerInfo& info = v.info;
    if (!v.array) return BAD_ARRAY;
    const Buffer& a = *v.array;
    PictureContent content;
    content.data = a.data.data();
    content.n1 = a.n1;
    content.n2 = a.n2;
    // A mask of another shape than the array (reallocated since) is not applied.
    if (v.mask && v.mask->n1 == a.n1 && v.mask->n2 == a.n2) content.active = v.mask->data.data();
    content.orientation = info.orientation;
    content.resolution = info.resolution;
    content.show_palette = info.show_palette;
    content.palette_auto = info.palette_auto;
    content.low = info.low;
    content.high = info.high;
    content.caption = info.caption;
    content.units = info.units;
    content.dim_names = info.dim_names;
    Picture pic = draw_picture(content);

    const std::vector<std::uint8_t> bytes = encode_png(pic.image);
    std::filesystem::path temp = info.image;
    // The suffix is appended to the whole name, "a.png" becoming "a.png.part", so the temporary
    // file is in the same directory and the rename need not cross file systems.
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return WRITE_FAILED;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the remaining bytes, so a full disk may show up only here; the stream
        // has to be tested after it, not just after write.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return WRITE_FAILED;
        }
    }
    std::error_code ec;
    // Replaces an existing picture in one step. When it fails, the old picture stays and the
    // temporary file is removed.
    std::filesystem::rename(temp, info.image, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return WRITE_FAILED;
    }
    // Reached only after the file is in place, so the layout and the count describe the picture on
    // disk, not a failed attempt.
    v.layout = pic.layout;
    ++info.drawings;
    return OK;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // Highest byte first, the order PNG and the zlib checksum require: 0x01020304 is written as 1,
    // 2, 3, 4.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Appends one PNG chunk: length, four-letter type, data, checksum. `type` must have at least four
// characters.
void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The length counts the data alone, while the checksum covers type and data; hence `start` is
    // taken after the length has been written.
    put32(out, crc32(std::span(out).subspan(start)));
}

}  // namespace

Rgb palette_colour(int index) {
    // Outside the palette's blue-to-red run: white, magenta, light grey, black.
    if (index == BACKGROUND_INDEX) return {255, 255, 255};
    if (index == NAN_INDEX) return {255, 0, 255};
    if (index == INACTIVE_INDEX) return {200, 200, 200};
    if (index < 0 || index >= PALETTE_SIZE) return {0, 0, 0};
    // Blue, cyan, green, yellow, red at equal steps, linear between them.
    static const Rgb stops[] = {{0, 0, 255}, {0, 255, 255}, {0, 255, 0}, {255, 255, 0}, {255, 0, 0}};
    // Spreads the 64 entries over the four intervals between the stops. Index 32 gives t = 2.03,
    // so k = 2 and f = 0.03: slightly past green towards yellow, {8, 255, 0}.
    const double t = static_cast<double>(index) / (PALETTE_SIZE - 1) * 4.0;
    // Index 63 gives t = 4 exactly; the limit keeps k + 1 inside the table, and f = 1 then yields
    // pure red.
    const int k = std::min(static_cast<int>(t), 3);
    const double f = t - k;
    auto mix = [f](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>(std::lround(a + (static_cast<double>(b) - a) * f));
    };
    return {mix(stops[k].r, stops[k + 1].r), mix(stops[k].g, stops[k + 1].g), mix(stops[k].b, stops[k + 1].b)};
}

int palette_index(float v, double low, double high) {
    // Tested first, because comparisons with NaN are false and would send it to an end colour.
    if (std::isnan(v)) return NAN_INDEX;
    // Also taken when a bound is NaN. When all values are equal, the automatic range has low ==
    // high and the cells get entry 0.
    if (!(high > low)) return v > low ? PALETTE_SIZE - 1 : 0;
    const double t = (static_cast<double>(v) - low) / (high - low);
    if (!(t > 0.0)) return 0;
    if (t >= 1.0) return PALETTE_SIZE - 1;
    // Equal-width bins: in the range 0 to 1, the value 0.5 gives entry 32. The limit guards the
    // top of the last bin.
    return std::min(static_cast<int>(t * PALETTE_SIZE), PALETTE_SIZE - 1);
}

void OleInitialize(std::nullptr_t) {}

void agl_allocate(View2<float>& array, int n1, int n2, int& status) {
    if (n1 < 0 || n2 < 0) {
        status = BAD_VALUE;
        return;
    }
    auto b = std::make_shared<Buffer>();
    // Widened before multiplying, so the cell count is not computed in int.
    b->data.assign(static_cast<std::size_t>(n1) * n2, 0.0f);
    b->n1 = n1;
    b->n2 = n2;
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    lib.buffers.push_back(b);
    // The view refers to the buffer's storage; the library's list keeps that storage alive when
    // `b` goes out of scope.
    array = View2<float>(b->data.data(), n1, n2);
    status = OK;
}

void FAGLSTARTWATCH(const View2<float>& array, int& status) {
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    auto b = find_buffer(lib, array);
    if (!b) {
        status = BAD_ARRAY;
        return;
    }
    b->watched = true;
    status = OK;
}

void FAVSTARTVIEWER(const std::filesystem::path& image, int& handle, int& status) {
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    // Counting up from 1 without reuse means a handle keeps naming the same viewer.
    handle = lib.next_handle++;
    // Indexing the map creates the viewer with its default settings. No file is written until the
    // viewer is shown.
    lib.viewers[handle].info.image = image;
    status = OK;
}

// Only recorded for viewer_info; drawing does not use it.
void FAVSETPRECISION(int handle, int precision, int& status) {
    with_viewer(handle, status, [&](Viewer& v) { v.info.precision = precision; });
}

void FAVSETARRAY(int handle, const View2<float>& array, int& status) {
    // The lookup finishes, and its lock is released, before with_viewer locks again. A refused
    // array leaves the viewer's previous one in place.
    const std::shared_ptr<Buffer> b = watched_buffer(array);
    if (!b) {
        status = BAD_ARRAY;
        return;
    }
    with_viewer(handle, status, [&](Viewer& v) { v.array = b; });
}

void FAVSETIMAGEORIENTATION(int handle, int orientation, int& status) {
    if (orientation != 1 && orientation != 2) {
        status = BAD_VALUE;
        return;
    }
    with_viewer(handle, status, [&](Viewer& v) { v.info.orientation = orientation; });
}

void FAVSETARRAYNAME(int handle, std::string_view name, int length, int& status) {
    with_viewer(handle, status, [&](Viewer& v) { v.info.caption = cut(name, length); });
}

void FAVSETRESOLUTION(int handle, int resolution, int& status) {
    if (resolution < 1 || resolution > 8) {
        status = BAD_VALUE;
        return;
    }
    with_viewer(handle, status, [&](Viewer& v) { v.info.resolution = resolution; });
}

// The handle is still checked, so an unknown one gives BAD_HANDLE.
void FAVSETRESOLUTIONAUTOADJUST(int handle, int, int& status) {
    // The picture keeps the resolution it is given; there is no window to fit.
    with_viewer(handle, status, [](Viewer&) {});
}

// Recorded without a check and not passed on to the drawing.
void FAVSETGRAPHTYPE(int handle, int type, int& status) {
    with_viewer(handle, status, [&](Viewer& v) { v.info.graph_type = type; });
}

void FAVSETPALETTEAUTOADJUST(int handle, int on, int& status) {
    with_viewer(handle, status, [&](Viewer& v) { v.info.palette_auto = on != 0; });
}

// Does not switch off the automatic range; these bounds take effect only once
// FAVSETPALETTEAUTOADJUST has been called with 0. An automatic drawing leaves them unchanged.
void FAVSETPALETTERANGE(int handle, double low, double high, int& status) {
    with_viewer(handle, status, [&](Viewer& v) {
        v.info.low = low;
        v.info.high = high;
    });
}

void FAVSETSHOWPALETTE(int handle, int on, int& status) {
    with_viewer(handle, status, [&](Viewer& v) { v.info.show_palette = on != 0; });
}

void FAVSETDIMNAME(int handle, int dim, std::string_view name, int length, int& status) {
    if (dim != 1 && dim != 2) {
        status = BAD_VALUE;
        return;
    }
    with_viewer(handle, status, [&](Viewer& v) { v.info.dim_names[static_cast<std::size_t>(dim - 1)] = cut(name, length); });
}

void FAVSHOWWINDOW(int handle, int on, int& status) {
    with_viewer(handle, status, [&](Viewer& v) {
        // Stays set even when the drawing fails, for instance with BAD_ARRAY before an array is
        // set, so a later FAVUPDATE tries again.
        v.info.shown = on != 0;
        if (v.info.shown) status = draw(v);
    });
}

// For a hidden viewer this reports OK and writes nothing.
void FAVUPDATE(int handle, int, int& status) {
    with_viewer(handle, status, [&](Viewer& v) {
        if (v.info.shown) status = draw(v);
    });
}

void FAVSETACTIVEMASK(int handle, const View2<float>& mask, int& status) {
    const std::shared_ptr<Buffer> b = watched_buffer(mask);
    if (!b) {
        status = BAD_ARRAY;
        return;
    }
    with_viewer(handle, status, [&](Viewer& v) {
        v.mask = b;
        // Says that a mask was given, not that it was applied: draw ignores one whose shape
        // differs.
        v.info.masked = true;
    });
}

void FAVSETUNITS(int handle, std::string_view units, int length, int& status) {
    with_viewer(handle, status, [&](Viewer& v) { v.info.units = cut(units, length); });
}

// Before the first successful drawing this returns true with a layout of zeros.
bool viewer_picture_layout(int handle, PictureLayout& layout) {
    int status = OK;
    with_viewer(handle, status, [&](Viewer& v) { layout = v.layout; });
    return status == OK;
}

bool viewer_info(int handle, ViewerInfo& info) {
    int status = OK;
    with_viewer(handle, status, [&](Viewer& v) { info = v.info; });
    return status == OK;
}

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
    // The table of the 256 byte remainders is computed once, on the first call, using the
    // bit-reversed polynomial of the PNG checksum.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Inverting on entry and again on exit lets a checksum be continued: passing the result for
    // one piece as `crc` for the next gives the checksum of both together.
    crc = ~crc;
    for (std::uint8_t b : bytes) crc = table[(crc ^ b) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

std::uint32_t adler32(std::span<const std::uint8_t> bytes) {
    constexpr std::uint32_t MOD = 65521;
    std::uint32_t a = 1, b = 0;
    std::size_t k = 0;
    while (k < bytes.size()) {
        // 5552 bytes is the longest run whose sums cannot overflow 32 bits.
        const std::size_t end = std::min(bytes.size(), k + 5552);
        for (; k < end; ++k) {
            a += bytes[k];
            b += a;
        }
        // Reducing once per run instead of per byte keeps the inner loop to two additions.
        a %= MOD;
        b %= MOD;
    }
    // The sum of sums goes in the high half. A single byte 97 gives a = b = 98, so 0x00620062;
    // empty input gives 1.
    return (b << 16) | a;
}

std::vector<std::uint8_t> encode_png(const IndexedImage& image) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    std::vector<std::uint8_t> ihdr;
    put32(ihdr, static_cast<std::uint32_t>(image.width));
    put32(ihdr, static_cast<std::uint32_t>(image.height));
    ihdr.insert(ihdr.end(), {8, 3, 0, 0, 0});  // 8 bits, indexed colour, deflate, no filter, no interlace
    chunk(out, "IHDR", ihdr);

    std::vector<std::uint8_t> plte;
    for (int k = 0; k < COLOUR_COUNT; ++k) {
        const Rgb c = palette_colour(k);
        plte.insert(plte.end(), {c.r, c.g, c.b});
    }
    // PNG requires the palette before the image data, and the pixel values index it in the order
    // written here.
    chunk(out, "PLTE", plte);

    for (const auto& [keyword, text] : image.texts) {
        // Keywords are 1 to 79 characters; neither part may hold a NUL.
        std::string key = keyword.substr(0, 79);
        if (key.empty()) key = "Comment";
        std::vector<std::uint8_t> data;
        for (char ch : key) data.push_back(ch ? static_cast<std::uint8_t>(ch) : ' ');
        // The zero byte separates keyword from text, which is why zero characters within either
        // are turned into blanks.
        data.push_back(0);
        for (char ch : text) data.push_back(ch ? static_cast<std::uint8_t>(ch) : ' ');
        chunk(out, "tEXt", data);
    }

    // Scanlines, each led by filter type 0, in a zlib stream.
    const std::size_t row = static_cast<std::size_t>(image.width) + 1;
    std::vector<std::uint8_t> raw;
    raw.reserve(row * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        const auto line = image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
        raw.insert(raw.end(), line, line + image.width);
    }
    // The zlib header: deflate with a 32K window and no preset dictionary.
    std::vector<std::uint8_t> z = {0x78, 0x01};
    const std::vector<std::uint8_t> packed = deflate_fixed(raw, row);
    z.insert(z.end(), packed.begin(), packed.end());
    // Taken over the scanlines before compression, filter bytes included, as zlib defines it.
    put32(z, adler32(raw));
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

}  // namespace rt::av
