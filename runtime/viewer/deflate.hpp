// A small deflate compressor for the viewers' pictures: one block with the fixed Huffman codes,
// whose matches repeat the byte before (runs of one colour) or the bytes one row above (rows of
// cells), which is where a picture of filled cells repeats itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rt::av {

// The raw deflate stream (no zlib header or checksum) of `bytes`; `row` is the length of a
// scanline, the distance at which rows repeat (0: none).
std::vector<std::uint8_t> deflate_fixed(std::span<const std::uint8_t> bytes, std::size_t row);

}  // namespace rt::av
