// The array viewers as picture files; see viewer.hpp.
#include "runtime/viewer/viewer.hpp"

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
    std::vector<float> data;
    int n1 = 0, n2 = 0;
    bool watched = false;
};

struct Viewer {
    ViewerInfo info;
    std::shared_ptr<Buffer> array;
};

struct Library {
    std::mutex mutex;
    std::vector<std::shared_ptr<Buffer>> buffers;
    std::map<int, Viewer> viewers;
    int next_handle = 1;
};

Library& library() {
    static Library lib;
    return lib;
}

std::shared_ptr<Buffer> find_buffer(Library& lib, const View2<float>& a) {
    for (const auto& b : lib.buffers)
        if (b->data.data() == a.data() && b->n1 == a.extent1() && b->n2 == a.extent2()) return b;
    return nullptr;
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
    status = OK;
    change(it->second);
}

std::string cut(std::string_view text, int length) {
    std::string s(text.substr(0, static_cast<std::size_t>(std::max(length, 0))));
    s.resize(static_cast<std::size_t>(std::max(length, 0)), ' ');
    return s;
}

std::string trim_right(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string number_text(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// Draws the viewer's array into an image and writes it, replacing the file only once the new
// one is complete so that a picture being looked at is never half-written.
int draw(Viewer& v) {
    ViewerInfo& info = v.info;
    if (!v.array) return BAD_ARRAY;
    const Buffer& a = *v.array;
    const bool down1 = info.orientation == 2;
    const int rows = std::max(down1 ? a.n1 : a.n2, 1), cols = std::max(down1 ? a.n2 : a.n1, 1);
    const int cell = PIXELS_PER_CELL * info.resolution;

    double low = info.low, high = info.high;
    if (info.palette_auto) {
        bool any = false;
        for (float x : a.data) {
            if (std::isnan(x)) continue;
            if (!any) low = high = x;
            low = std::min(low, static_cast<double>(x));
            high = std::max(high, static_cast<double>(x));
            any = true;
        }
        if (!any) low = 0.0, high = 1.0;
    }

    IndexedImage img;
    const int cells_width = cols * cell;
    img.width = cells_width + (info.show_palette ? PALETTE_BAR_GAP + PALETTE_BAR_WIDTH : 0);
    img.height = rows * cell;
    img.pixels.assign(static_cast<std::size_t>(img.width) * img.height, BACKGROUND_INDEX);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int i1 = down1 ? r : c, i2 = down1 ? c : r;
            float x = (i1 < a.n1 && i2 < a.n2) ? a.data[static_cast<std::size_t>(i1) + static_cast<std::size_t>(i2) * a.n1]
                                               : std::nanf("");
            const auto index = static_cast<std::uint8_t>(palette_index(x, low, high));
            for (int y = r * cell; y < (r + 1) * cell; ++y)
                std::fill_n(img.pixels.begin() + static_cast<std::ptrdiff_t>(y) * img.width + c * cell, cell, index);
        }
    if (info.show_palette)
        for (int y = 0; y < img.height; ++y) {
            // The high colour on the top row, the low one on the bottom row.
            const long span = img.height - 1;
            const int index = span == 0 ? PALETTE_SIZE - 1
                                        : PALETTE_SIZE - 1 - static_cast<int>((y * (PALETTE_SIZE - 1L) + span / 2) / span);
            std::fill_n(img.pixels.begin() + static_cast<std::ptrdiff_t>(y) * img.width + cells_width + PALETTE_BAR_GAP,
                        PALETTE_BAR_WIDTH, static_cast<std::uint8_t>(index));
        }

    img.texts.emplace_back("Title", trim_right(info.caption));
    img.texts.emplace_back("Dimension 1", trim_right(info.dim_names[0]));
    img.texts.emplace_back("Dimension 2", trim_right(info.dim_names[1]));
    img.texts.emplace_back("Palette range", number_text(low) + " " + number_text(high));

    const std::vector<std::uint8_t> bytes = encode_png(img);
    std::filesystem::path temp = info.image;
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return WRITE_FAILED;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) return WRITE_FAILED;
    }
    std::error_code ec;
    std::filesystem::rename(temp, info.image, ec);
    if (ec) return WRITE_FAILED;
    ++info.drawings;
    return OK;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(std::span(out).subspan(start)));
}

}  // namespace

Rgb palette_colour(int index) {
    if (index == BACKGROUND_INDEX) return {255, 255, 255};
    if (index < 0 || index >= PALETTE_SIZE) return {128, 128, 128};
    // Blue, cyan, green, yellow, red at equal steps, linear between them.
    static const Rgb stops[] = {{0, 0, 255}, {0, 255, 255}, {0, 255, 0}, {255, 255, 0}, {255, 0, 0}};
    const double t = static_cast<double>(index) / (PALETTE_SIZE - 1) * 4.0;
    const int k = std::min(static_cast<int>(t), 3);
    const double f = t - k;
    auto mix = [f](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>(std::lround(a + (static_cast<double>(b) - a) * f));
    };
    return {mix(stops[k].r, stops[k + 1].r), mix(stops[k].g, stops[k + 1].g), mix(stops[k].b, stops[k + 1].b)};
}

int palette_index(float v, double low, double high) {
    if (std::isnan(v)) return NAN_INDEX;
    if (!(high > low)) return v > low ? PALETTE_SIZE - 1 : 0;
    const double t = (static_cast<double>(v) - low) / (high - low);
    if (!(t > 0.0)) return 0;
    if (t >= 1.0) return PALETTE_SIZE - 1;
    return std::min(static_cast<int>(t * PALETTE_SIZE), PALETTE_SIZE - 1);
}

void OleInitialize(std::nullptr_t) {}

void agl_allocate(View2<float>& array, int n1, int n2, int& status) {
    if (n1 < 0 || n2 < 0) {
        status = BAD_VALUE;
        return;
    }
    auto b = std::make_shared<Buffer>();
    b->data.assign(static_cast<std::size_t>(n1) * n2, 0.0f);
    b->n1 = n1;
    b->n2 = n2;
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    lib.buffers.push_back(b);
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
    handle = lib.next_handle++;
    lib.viewers[handle].info.image = image;
    status = OK;
}

void FAVSETPRECISION(int handle, int precision, int& status) {
    with_viewer(handle, status, [&](Viewer& v) { v.info.precision = precision; });
}

void FAVSETARRAY(int handle, const View2<float>& array, int& status) {
    std::shared_ptr<Buffer> b;
    {
        Library& lib = library();
        std::lock_guard lock(lib.mutex);
        b = find_buffer(lib, array);
    }
    if (!b || !b->watched) {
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
    if (resolution < 1 || resolution > 64) {
        status = BAD_VALUE;
        return;
    }
    with_viewer(handle, status, [&](Viewer& v) { v.info.resolution = resolution; });
}

void FAVSETRESOLUTIONAUTOADJUST(int handle, int, int& status) {
    // The picture keeps the resolution it is given; there is no window to fit.
    with_viewer(handle, status, [](Viewer&) {});
}

void FAVSETGRAPHTYPE(int handle, int type, int& status) {
    with_viewer(handle, status, [&](Viewer& v) { v.info.graph_type = type; });
}

void FAVSETPALETTEAUTOADJUST(int handle, int on, int& status) {
    with_viewer(handle, status, [&](Viewer& v) { v.info.palette_auto = on != 0; });
}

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
        v.info.shown = on != 0;
        if (v.info.shown) status = draw(v);
    });
}

void FAVUPDATE(int handle, int, int& status) {
    with_viewer(handle, status, [&](Viewer& v) {
        if (v.info.shown) status = draw(v);
    });
}

bool viewer_info(int handle, ViewerInfo& info) {
    int status = OK;
    with_viewer(handle, status, [&](Viewer& v) { info = v.info; });
    return status == OK;
}

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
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
        a %= MOD;
        b %= MOD;
    }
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
    for (int k = 0; k <= NAN_INDEX; ++k) {
        const Rgb c = palette_colour(k);
        plte.insert(plte.end(), {c.r, c.g, c.b});
    }
    chunk(out, "PLTE", plte);

    for (const auto& [keyword, text] : image.texts) {
        // Keywords are 1 to 79 characters; neither part may hold a NUL.
        std::string key = keyword.substr(0, 79);
        if (key.empty()) key = "Comment";
        std::vector<std::uint8_t> data;
        for (char ch : key) data.push_back(ch ? static_cast<std::uint8_t>(ch) : ' ');
        data.push_back(0);
        for (char ch : text) data.push_back(ch ? static_cast<std::uint8_t>(ch) : ' ');
        chunk(out, "tEXt", data);
    }

    // Scanlines, each led by filter type 0, in a zlib stream of stored blocks.
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(image.width + 1) * image.height);
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        const auto row = image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
        raw.insert(raw.end(), row, row + image.width);
    }
    std::vector<std::uint8_t> z = {0x78, 0x01};
    std::size_t pos = 0;
    do {
        const std::size_t n = std::min<std::size_t>(raw.size() - pos, 65535);
        const bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n & 0xFF));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n & 0xFF));
        z.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xFF));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos), raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    } while (pos < raw.size());
    put32(z, adler32(raw));
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

}  // namespace rt::av
