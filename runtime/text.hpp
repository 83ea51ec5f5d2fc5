// Fixed-length blank-padded text: keywords (8 characters), names and titles (72 characters).
// A keyword is compared character for character: "      ON" is not "ON      ".
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

template <std::size_t N>
class Text {
public:
    Text() { c_.fill(' '); }
    Text(std::string_view s) { assign(s); }  // NOLINT: implicit from literals is the common use
    Text(const char* s) { assign(s); }       // NOLINT

    // Copies s, cut to N characters or padded with blanks.
    void assign(std::string_view s) {
        c_.fill(' ');
        for (std::size_t k = 0; k < N && k < s.size(); ++k) c_[k] = s[k];
    }
    static constexpr std::size_t length() { return N; }
    char& operator[](std::size_t k) { return c_[k]; }
    char operator[](std::size_t k) const { return c_[k]; }
    char* data() { return c_.data(); }
    const char* data() const { return c_.data(); }

    std::string_view view() const { return std::string_view(c_.data(), N); }
    std::string str() const { return std::string(c_.data(), N); }
    // The text without its trailing blanks (a file name is used this way).
    std::string trimmed() const {
        std::size_t n = N;
        while (n > 0 && c_[n - 1] == ' ') --n;
        return std::string(c_.data(), n);
    }
    bool blank() const {
        for (char ch : c_) if (ch != ' ') return false;
        return true;
    }
    // Exact comparison; a shorter literal is taken as padded with blanks on the right.
    bool operator==(std::string_view lit) const {
        if (lit.size() > N) return false;
        for (std::size_t k = 0; k < N; ++k) {
            char want = k < lit.size() ? lit[k] : ' ';
            if (c_[k] != want) return false;
        }
        return true;
    }
    bool operator==(const char* lit) const { return *this == std::string_view(lit); }
    bool operator==(const Text& o) const { return c_ == o.c_; }

private:
    std::array<char, N> c_;
};

using Keyword = Text<8>;
using Name = Text<72>;

// Text as it may be shown in a message: control bytes (below 32, and 127) written as \xNN, so a
// stray byte of an input file cannot garble the line or the terminal.
inline std::string escaped(std::string_view s) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127) {
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace rt
