// A fake terminal for the screen renderer's tests: it keeps a grid of characters, applies the
// escape sequences the renderer writes (cursor position, clear, colours, cursor on/off) and
// remembers, for every write, the bytes and the picture they left.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/screen/screen.hpp"

namespace testing_support {

class FakeTerminal : public rt::Terminal {
public:
    FakeTerminal(int rows, int columns)
        : rows_(rows), columns_(columns), grid_(static_cast<std::size_t>(rows) * columns, " ") {}

    struct Frame {
        std::string bytes;
        std::vector<std::string> rows;  // what the terminal shows after the write, trailing blanks removed
    };
    const std::vector<Frame>& frames() const { return frames_; }
    int rows() const override { return rows_; }
    int columns() const override { return columns_; }
    void resize(int rows, int columns) {
        rows_ = rows;
        columns_ = columns;
        grid_.assign(static_cast<std::size_t>(rows) * columns, " ");
        r_ = c_ = 0;
    }
    // The row shown now, trailing blanks removed; a degree sign reads as "°".
    std::string row(int r) const {
        std::string s;
        for (int c = 0; c < columns_; ++c) s += grid_[static_cast<std::size_t>(r) * columns_ + c];
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    int cursor_row() const { return r_; }
    int clears() const { return clears_; }

    void write(std::string_view bytes) override {
        for (std::size_t k = 0; k < bytes.size();) {
            const unsigned char b = static_cast<unsigned char>(bytes[k]);
            if (b == 0x1b && k + 1 < bytes.size() && bytes[k + 1] == '[') {
                std::size_t end = k + 2;
                while (end < bytes.size() && !((bytes[end] >= 'A' && bytes[end] <= 'Z') ||
                                               (bytes[end] >= 'a' && bytes[end] <= 'z')))
                    ++end;
                escape(bytes.substr(k + 2, end - k - 2), bytes.at(end));
                k = end + 1;
            } else if (b >= 0xC0) {  // a UTF-8 sequence is one character
                std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
                put(std::string(bytes.substr(k, n)));
                k += n;
            } else {
                put(std::string(1, static_cast<char>(b)));
                ++k;
            }
        }
        Frame f{std::string(bytes), {}};
        for (int r = 0; r < rows_; ++r) f.rows.push_back(row(r));
        frames_.push_back(std::move(f));
    }

private:
    void put(const std::string& ch) {
        if (ch == "\n") {
            c_ = 0;
            if (r_ < rows_ - 1) ++r_;
            return;
        }
        if (r_ < rows_ && c_ < columns_) grid_[static_cast<std::size_t>(r_) * columns_ + c_] = ch;
        if (c_ < columns_) ++c_;
    }
    void escape(std::string_view args, char final) {
        if (final == 'H') {
            const auto semi = args.find(';');
            const int r = args.empty() ? 1 : std::stoi(std::string(args.substr(0, semi)));
            const int c = semi == std::string_view::npos ? 1 : std::stoi(std::string(args.substr(semi + 1)));
            r_ = std::min(std::max(r, 1), rows_) - 1;
            c_ = std::min(std::max(c, 1), columns_) - 1;
        } else if (final == 'J' && args == "2") {
            grid_.assign(grid_.size(), " ");
            ++clears_;
        }
        // Colours ("m") and the cursor's visibility ("h", "l") change no character.
    }

    int rows_, columns_;
    std::vector<std::string> grid_;
    int r_ = 0, c_ = 0;
    int clears_ = 0;
    std::vector<Frame> frames_;
};

}  // namespace testing_support
