// The pictures' deflate compressor; see deflate.hpp.
#include "runtime/viewer/deflate.hpp"

#include <algorithm>

namespace rt::av {

namespace {

// Compresses bytes into one raw deflate block with the fixed Huffman codes. Instead of searching
// for matches, deflate_fixed tries two distances at each position: 1, for a run of one byte, and
// row, for bytes repeating the row above. The longer match goes through match, a lone byte through
// symbol, and BitWriter packs the resulting bits into bytes.
constexpr std::size_t MIN_MATCH = 3, MAX_MATCH = 258, MAX_DISTANCE = 32768;

// Length codes 257..285 and distance codes 0..29: the first value of each and its extra bits.
constexpr int LENGTH_BASE[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int DISTANCE_BASE[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                   193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int DISTANCE_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Fills each byte from its low bit up; used_ stays between 0 and 7 between calls. The two header
// calls, bits(1, 1) and bits(1, 2), leave 3 in current_.
class BitWriter {
public:
    // Extra bits and the block header: the value's low bit first.
    void bits(std::uint32_t value, int count) {
        for (int k = 0; k < count; ++k) bit((value >> k) & 1u);
    }
    // Huffman codes: the code's high bit first.
    void code(std::uint32_t value, int count) {
        for (int k = count - 1; k >= 0; --k) bit((value >> k) & 1u);
    }
    // Pads the last byte with zero bits and moves the buffer out, so it must be the final call.
    std::vector<std::uint8_t> finish() {
        if (used_ > 0) out_.push_back(current_);
        return std::move(out_);
    }

private:
    void bit(std::uint32_t b) {
        current_ = static_cast<std::uint8_t>(current_ | (b << used_));
        if (++used_ == 8) {
            out_.push_back(current_);
            current_ = 0;
            used_ = 0;
        }
    }
    std::vector<std::uint8_t> out_;
    std::uint8_t current_ = 0;
    int used_ = 0;
};

// The fixed code of a literal or length symbol (0..287).
void symbol(BitWriter& w, int s) {
    // Shorter codes go to symbols 256 to 279: byte 65 is written as 0x71 in 8 bits, the end mark
    // 256 as seven zeros.
    if (s < 144) w.code(0x30u + static_cast<std::uint32_t>(s), 8);
    else if (s < 256) w.code(0x190u + static_cast<std::uint32_t>(s - 144), 9);
    else if (s < 280) w.code(static_cast<std::uint32_t>(s - 256), 7);
    else w.code(0xC0u + static_cast<std::uint32_t>(s - 280), 8);
}

void match(BitWriter& w, std::size_t length, std::size_t distance) {
    // Searching down from the top gives length 258 its own code. Length 20 picks base 19, so code
    // 269 with extra value 1 in 2 bits. Length must be at least 3 and distance at least 1, or the
    // searches run below index 0.
    int l = 28;
    while (LENGTH_BASE[l] > static_cast<int>(length)) --l;
    symbol(w, 257 + l);
    w.bits(static_cast<std::uint32_t>(static_cast<int>(length) - LENGTH_BASE[l]), LENGTH_EXTRA[l]);
    int d = 29;
    while (DISTANCE_BASE[d] > static_cast<int>(distance)) --d;
    w.code(static_cast<std::uint32_t>(d), 5);
    w.bits(static_cast<std::uint32_t>(static_cast<int>(distance) - DISTANCE_BASE[d]), DISTANCE_EXTRA[d]);
}

std::size_t match_length(std::span<const std::uint8_t> b, std::size_t at, std::size_t distance) {
    // A row of 0, one beyond the window, or a position still in the first row yields no match.
    if (distance == 0 || distance > at || distance > MAX_DISTANCE) return 0;
    // The match may overlap its own source: in "aaaaa" at position 1, distance 1 gives length 4.
    const std::size_t limit = std::min(MAX_MATCH, b.size() - at);
    std::size_t n = 0;
    while (n < limit && b[at + n] == b[at + n - distance]) ++n;
    return n;
}

}  // namespace

std::vector<std::uint8_t> deflate_fixed(std::span<const std::uint8_t> bytes, std::size_t row) {
    BitWriter w;
    w.bits(1, 1);  // the last block
    w.bits(1, 2);  // fixed Huffman codes
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t run = match_length(bytes, at, 1), above = match_length(bytes, at, row);
        const std::size_t best = std::max(run, above);
        if (best >= MIN_MATCH) {
            match(w, best, above >= run ? row : 1);
            at += best;
        } else {
            symbol(w, bytes[at]);
            ++at;
        }
    }
    // Written for empty input too, since a block needs its end mark.
    symbol(w, 256);  // end of block
    return w.finish();
}

}  // namespace rt::av
