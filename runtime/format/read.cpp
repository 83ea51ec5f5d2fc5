// Reading records with a parsed format (Format::read), the numeric field parsers shared with the
// list-directed reader, and LineSource.
//
// A record is taken as padded with blanks as far as the format reads. In a numeric field blanks
// count as nothing (BN; BZ makes blanks after the first digit zeros), an all-blank field is 0, a
// field without a decimal point has its last d digits as decimals (Fw.d), the exponent is written
// with E, D or Q (either case) or as a sign alone ("1.5-3"), and a scale factor kP divides a value
// that has no exponent by 10^k.
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/format/program.hpp"
#include "runtime/text.hpp"

namespace rt {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (std::toupper(static_cast<unsigned char>(a[k])) != b[k]) return false;
    return true;
}

std::string trimmed(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return std::string(s.substr(b, e - b));
}

}  // namespace

bool parse_int(std::string_view s, int* out) {
    std::size_t k = 0;
    bool neg = false;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) neg = s[k++] == '-';
    if (k == s.size()) return false;
    long long v = 0;
    for (; k < s.size(); ++k) {
        if (!is_digit(s[k])) return false;
        v = v * 10 + (s[k] - '0');
        if (v > 2147483648LL) return false;
    }
    if (neg) v = -v;
    if (v > 2147483647LL) return false;
    *out = static_cast<int>(v);
    return true;
}

bool parse_real(std::string_view s, int implied_decimals, int scale, bool want_float,
                double* out_double, float* out_float, bool* overflow) {
    *overflow = false;
    std::size_t k = 0;
    bool neg = false;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) neg = s[k++] == '-';
    std::string_view rest = s.substr(k);
    // Not-a-number and infinity are no measurement: a field that spells one is malformed, so it
    // never reaches a grid.
    if (iequals(rest, "INF") || iequals(rest, "INFINITY") || iequals(rest, "NAN")) return false;
    // Gather the digits and the place of the point, then the exponent.
    char buf[820];
    std::size_t nd = 0;
    bool point = false, any = false;
    long long frac = 0;  // digits after the point
    long long dropped = 0;  // integer digits not kept (a very long field)
    buf[nd++] = neg ? '-' : '+';
    for (; k < s.size(); ++k) {
        char c = s[k];
        if (is_digit(c)) {
            any = true;
            if (nd == 1 && c == '0') {  // leading zeros carry no information
                if (point) ++frac;
                continue;
            }
            if (nd < 800) {
                buf[nd++] = c;
                if (point) ++frac;
            } else if (!point) {
                ++dropped;
            }
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any) return false;
    bool has_exp = false;
    long long exp = 0;
    if (k < s.size()) {
        char c = s[k];
        char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (u == 'E' || u == 'D' || u == 'Q') {
            ++k;
        } else if (c != '+' && c != '-') {
            return false;
        }
        bool eneg = false;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) eneg = s[k++] == '-';
        if (k == s.size()) return false;
        for (; k < s.size(); ++k) {
            if (!is_digit(s[k])) return false;
            if (exp < 100000) exp = exp * 10 + (s[k] - '0');
        }
        if (eneg) exp = -exp;
        has_exp = true;
    }
    if (!point) frac = implied_decimals;
    if (!has_exp) exp = -scale;
    long long e10 = exp - frac + dropped;
    if (nd == 1) {  // all digits zero
        buf[nd++] = '0';
        e10 = 0;
    }
    buf[nd++] = 'e';
    const char* last = std::to_chars(buf + nd, buf + sizeof buf, e10).ptr;
    const char* first = buf[0] == '+' ? buf + 1 : buf;
    std::from_chars_result r;
    if (want_float) r = std::from_chars(first, last, *out_float);
    else r = std::from_chars(first, last, *out_double);
    if (r.ec == std::errc::result_out_of_range) {
        // Decide between overflow and underflow from the place of the leading digit.
        long long lead = static_cast<long long>(nd - 1) + e10;
        if (lead > 0) {
            *overflow = true;
            return false;
        }
        if (want_float) *out_float = neg ? -0.0f : 0.0f;
        else *out_double = neg ? -0.0 : 0.0;
        return true;
    }
    return r.ec == std::errc() && r.ptr == last;
}

namespace {

class Reader {
public:
    Reader(const Format::Program& p, RecordSource& src, std::span<const InItem> items)
        : p_(p), src_(src), items_(items) {
        rec_.reserve(136);
        buf_.reserve(64);
    }

    void start() { fetch(); }
    bool more() const { return next_ < items_.size(); }
    std::size_t consumed() const { return next_; }
    void slash() { fetch(); }
    void revert() { fetch(); }

    void literal(std::string_view) {
        throw FormatError("format \"" + p_.text + "\": a quoted literal cannot be read");
    }

    void control(const Node& n) {
        switch (n.op) {
        case Op::Skip:
            refuse_tab(pos_, static_cast<std::size_t>(n.w));
            pos_ += static_cast<std::size_t>(n.w);
            break;
        case Op::SkipLeft: pos_ = pos_ > static_cast<std::size_t>(n.w) ? pos_ - n.w : 0; break;
        case Op::Tab: pos_ = static_cast<std::size_t>(n.w - 1); break;
        case Op::Scale: scale_ = n.w; break;
        case Op::BlankNull: blank_zero_ = false; break;
        case Op::BlankZero: blank_zero_ = true; break;
        default: break;  // SP, S, SS: output only
        }
    }

    void data(const Node& n) {
        const InItem& it = items_[next_];
        ++next_;
        using K = InItem::Kind;
        switch (n.op) {
        case Op::I: {
            if (it.kind() != K::Integer) mismatch(n, it);
            std::string_view f = numeric_field(n);
            int v = 0;
            if (!f.empty() && !parse_int(f, &v)) bad(n, "an integer");
            *static_cast<int*>(it.target()) = v;
            break;
        }
        case Op::F: case Op::E: case Op::ES: case Op::D: case Op::G: {
            if (it.kind() != K::Real && it.kind() != K::Double) mismatch(n, it);
            std::string_view f = numeric_field(n);
            bool want_float = it.kind() == K::Real;
            double dv = 0.0;
            float fv = 0.0f;
            bool overflow = false;
            if (!f.empty() && !parse_real(f, n.d, scale_, want_float, &dv, &fv, &overflow))
                bad(n, overflow ? "a real number in range" : "a real number");
            if (want_float) *static_cast<float*>(it.target()) = fv;
            else *static_cast<double*>(it.target()) = dv;
            break;
        }
        case Op::L: {
            if (it.kind() != K::Logical) mismatch(n, it);
            std::string_view f = raw_field(need_width(n));
            std::size_t k = 0;
            while (k < f.size() && f[k] == ' ') ++k;
            if (k < f.size() && f[k] == '.') ++k;
            char c = k < f.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(f[k]))) : ' ';
            if (c != 'T' && c != 'F') bad(n, "a logical value (T or F)");
            *static_cast<bool*>(it.target()) = c == 'T';
            break;
        }
        case Op::A:
            if (it.kind() == K::Text) read_text(n, static_cast<char*>(it.target()), it.length());
            else if (it.kind() == K::String) read_string(n, *static_cast<std::string*>(it.target()));
            else mismatch(n, it);
            break;
        default: break;
        }
    }

private:
    [[noreturn]] void mismatch(const Node& n, const InItem& it) const {
        static const char* const names[] = {"an integer", "a real", "a double", "a text", "a logical",
                                            "a string"};
        throw FormatError("format \"" + p_.text + "\": item " + std::to_string(next_) + " is " +
                          names[static_cast<int>(it.kind())] + ", which " +
                          describe_descriptor(n) + " cannot read");
    }

    // A malformed field: the columns it occupies and what it holds.
    [[noreturn]] void bad(const Node& n, const char* expected) const {
        Where w = src_.where();
        w.column = static_cast<int>(field_start_) + 1;
        std::string cols = n.w == 1 ? "column " + std::to_string(w.column)
                                    : "columns " + std::to_string(w.column) + "-" +
                                          std::to_string(w.column + n.w - 1);
        throw InputError(w, std::string("expected ") + expected + " in " + cols + ", found \"" +
                                escaped(trimmed(field_text_)) + "\"");
    }

    // A tab in the w columns from pos: the fields after it would not stand where they seem to.
    void refuse_tab(std::size_t pos, std::size_t w) const {
        if (pos >= rec_.size()) return;
        const std::size_t tab = std::string_view(rec_).substr(pos, w).find('\t');
        if (tab == std::string_view::npos) return;
        Where where = src_.where();
        where.column = static_cast<int>(pos + tab) + 1;
        throw InputError(where, "found a tab character in column " + std::to_string(where.column) +
                                    ": the fields are counted in columns, so write blanks in place of tabs");
    }

    int need_width(const Node& n) const {
        if (!n.has_width || n.w <= 0)
            throw FormatError("format \"" + p_.text + "\": " + describe_descriptor(n) +
                              " needs a width to read");
        return n.w;
    }

    void fetch() {
        if (!src_.next_record(rec_)) {
            Where w = src_.where();
            std::string where = w.line > 0 ? "the file ends after line " + std::to_string(w.line)
                                           : "the file has no records";
            throw InputError(w, "missing record: " + where + " (expected another record for the format \"" +
                                    p_.text + "\")");
        }
        if (!rec_.empty() && rec_.back() == '\r') rec_.pop_back();
        pos_ = 0;
    }

    // The w characters at the current position (fewer past the end of the record); advances.
    std::string_view raw_field(int w) {
        field_start_ = pos_;
        std::string_view r(rec_);
        std::string_view f = pos_ < r.size() ? r.substr(pos_, static_cast<std::size_t>(w)) : std::string_view();
        pos_ += static_cast<std::size_t>(w);
        field_text_ = f;
        return f;
    }

    // A numeric field with its blanks removed (or turned into zeros after BZ). A tab is
    // refused: the fields are counted in columns, and a tab stands for a width it does not have.
    std::string_view numeric_field(const Node& n) {
        std::string_view f = raw_field(need_width(n));
        refuse_tab(field_start_, f.size());
        buf_.clear();
        for (char c : f) {
            if (c == ' ' || c == '\r') {
                if (blank_zero_ && !buf_.empty()) buf_ += '0';
            } else {
                buf_ += c;
            }
        }
        return buf_;
    }

    // Aw into fixed text of length len: w < len left-adjusted and blank-padded, w >= len the
    // rightmost len characters. A without w reads len characters.
    void read_text(const Node& n, char* dst, std::size_t len) {
        std::size_t w = n.has_width ? static_cast<std::size_t>(n.w) : len;
        std::string_view f = raw_field(static_cast<int>(w));
        auto at = [&](std::size_t k) { return k < f.size() ? f[k] : ' '; };
        if (w < len) {
            for (std::size_t k = 0; k < len; ++k) dst[k] = k < w ? at(k) : ' ';
        } else {
            for (std::size_t k = 0; k < len; ++k) dst[k] = at(w - len + k);
        }
    }

    // Aw into a string: the w characters, padded; A alone: the rest of the record as it stands.
    void read_string(const Node& n, std::string& dst) {
        if (n.has_width) {
            std::string_view f = raw_field(n.w);
            dst.assign(f);
            dst.append(static_cast<std::size_t>(n.w) - f.size(), ' ');
        } else {
            std::size_t w = pos_ < rec_.size() ? rec_.size() - pos_ : 0;
            dst.assign(raw_field(static_cast<int>(w)));
        }
    }

    const Format::Program& p_;
    RecordSource& src_;
    std::span<const InItem> items_;
    std::size_t next_ = 0;
    std::string rec_;
    std::size_t pos_ = 0;
    std::size_t field_start_ = 0;
    std::string_view field_text_;
    std::string buf_;
    int scale_ = 0;
    bool blank_zero_ = false;
};

}  // namespace

void Format::read(RecordSource& source, std::span<const InItem> items) const {
    Reader r(*program_, source, items);
    r.start();
    run_program(*program_, r);
}

LineSource::LineSource(std::vector<std::string> lines, std::string file, int unit)
    : lines_(std::move(lines)), file_(std::move(file)), unit_(unit) {}

bool LineSource::next_record(std::string& record) {
    if (pos_ >= lines_.size()) return false;
    record = lines_[pos_++];
    if (!record.empty() && record.back() == '\r') record.pop_back();
    return true;
}

Where LineSource::where() const {
    Where w;
    w.unit = unit_;
    w.file = file_;
    w.line = static_cast<int>(pos_);
    return w;
}

}  // namespace rt
