// Writing records with a parsed format (Format::write): the numeric edits I, F, E, ES, D, G, the
// text and logical edits, positioning, literals, "/" and reversion.
//
// Digits come from std::to_chars with a fixed precision (never from a user's format text through
// printf), which rounds the exact binary value half to even. A field that cannot hold its value is filled
// with asterisks; a value whose digits are all zero is written without a minus sign.
// On output X, TR and T positions past the end of the record become blanks only when something is
// written after them; a record ends at its last written character.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "runtime/format/program.hpp"

namespace rt {

namespace {

// Fixed ('f') or exponent ('e') conversion of v with the given precision into a reusable buffer;
// exact, rounded half to even like printf.
void convert(std::string& buf, char conv, int precision, double v) {
    const std::chars_format fmt = conv == 'f' ? std::chars_format::fixed : std::chars_format::scientific;
    if (buf.size() < 64) buf.resize(64);
    for (;;) {
        buf.resize(buf.capacity());
        auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, fmt, precision);
        if (r.ec == std::errc()) {
            buf.resize(static_cast<std::size_t>(r.ptr - buf.data()));
            return;
        }
        buf.resize(buf.size() * 2);
    }
}

bool all_zero_digits(std::string_view s) {
    for (char c : s)
        if (c >= '1' && c <= '9') return false;
    return true;
}

class Writer {
public:
    Writer(const Format::Program& p, std::span<const OutItem> items) : p_(p), items_(items) {
        rec_.reserve(136);
        field_.reserve(64);
        num_.reserve(64);
    }

    bool more() const { return next_ < items_.size(); }
    std::size_t consumed() const { return next_; }

    void literal(std::string_view s) { put(s); }
    void slash() { end_record(); }
    void revert() { end_record(); }

    void control(const Node& n) {
        switch (n.op) {
        case Op::Skip: pos_ += static_cast<std::size_t>(n.w); break;
        case Op::SkipLeft: pos_ = pos_ > static_cast<std::size_t>(n.w) ? pos_ - n.w : 0; break;
        case Op::Tab: pos_ = static_cast<std::size_t>(n.w - 1); break;
        case Op::Scale: scale_ = n.w; break;
        case Op::SignPlus: plus_ = true; break;
        case Op::SignNone: plus_ = false; break;
        default: break;  // BN, BZ: input only
        }
    }

    void data(const Node& n) {
        const OutItem& it = items_[next_];
        ++next_;
        field_.clear();
        using K = OutItem::Kind;
        const bool real = it.kind() == K::Real || it.kind() == K::Double;
        switch (n.op) {
        case Op::I:
            if (it.kind() != K::Integer) mismatch(n, it);
            edit_I(it.integer(), n.has_width ? n.w : 0, n.has_min ? n.d : -1);
            break;
        case Op::F:
            if (!real) mismatch(n, it);
            edit_F(it.real(), n.w, n.d, scale_);
            break;
        case Op::E: case Op::ES: case Op::D:
            if (!real) mismatch(n, it);
            edit_E(it.real(), n.w, n.d, n.e, n.op == Op::ES ? 1 : scale_, n.op == Op::ES,
                   n.op == Op::D ? 'D' : 'E');
            break;
        case Op::G:
            if (real) edit_G(it.real(), n.w, n.d, n.e);
            else if (it.kind() == K::Integer) edit_I(it.integer(), n.w, -1);
            else if (it.kind() == K::Logical) edit_L(it.logical(), n.w);
            else mismatch(n, it);
            break;
        case Op::A:
            if (it.kind() != K::Text) mismatch(n, it);
            edit_A(it.text(), n.has_width ? n.w : -1);
            break;
        case Op::L:
            if (it.kind() != K::Logical) mismatch(n, it);
            edit_L(it.logical(), n.has_width ? n.w : 2);
            break;
        default: break;
        }
        put(field_);
    }

    std::vector<std::string> finish() {
        out_.push_back(std::move(rec_));
        return std::move(out_);
    }

private:
    [[noreturn]] void mismatch(const Node& n, const OutItem& it) const {
        static const char* const names[] = {"an integer", "a real", "a double", "a text", "a logical"};
        throw FormatError("format \"" + p_.text + "\": item " + std::to_string(next_) + " is " +
                          names[static_cast<int>(it.kind())] + ", which " +
                          describe_descriptor(n) + " cannot write");
    }

    void put(std::string_view s) {
        if (pos_ > rec_.size()) rec_.append(pos_ - rec_.size(), ' ');
        std::size_t overlap = std::min(s.size(), rec_.size() - pos_);
        rec_.replace(pos_, overlap, s.data(), overlap);
        rec_.append(s.data() + overlap, s.size() - overlap);
        pos_ += s.size();
    }

    void end_record() {
        out_.push_back(rec_);
        rec_.clear();
        pos_ = 0;
    }

    void stars(int w) { field_.assign(static_cast<std::size_t>(w), '*'); }

    // Right-adjusts the pieces sign+body in w columns (w == 0: as wide as needed).
    void place(char sign, std::string_view body, int w) {
        std::size_t len = body.size() + (sign ? 1 : 0);
        if (w > 0) {
            if (len > static_cast<std::size_t>(w)) { stars(w); return; }
            field_.assign(static_cast<std::size_t>(w) - len, ' ');
        }
        if (sign) field_ += sign;
        field_ += body;
    }

    bool special(double v, int w) {
        if (std::isfinite(v)) return false;
        const char* s = std::isnan(v) ? "NaN" : (w == 0 || w >= 9) ? "Infinity" : "Inf";
        char sign = std::isnan(v) ? 0 : std::signbit(v) ? '-' : plus_ ? '+' : 0;
        place(sign, s, w);
        return true;
    }

    void edit_I(long long v, int w, int m) {
        char buf[24];
        unsigned long long mag = v < 0 ? 0ULL - static_cast<unsigned long long>(v)
                                       : static_cast<unsigned long long>(v);
        char* end = std::to_chars(buf, buf + sizeof buf, mag).ptr;
        std::string_view digits(buf, static_cast<std::size_t>(end - buf));
        num_.clear();
        if (m == 0 && v == 0) {
            // Iw.0 writes zero as blanks only.
        } else {
            if (m > 0 && digits.size() < static_cast<std::size_t>(m))
                num_.assign(static_cast<std::size_t>(m) - digits.size(), '0');
            num_ += digits;
        }
        char sign = v < 0 ? '-' : (plus_ && !num_.empty()) ? '+' : 0;
        place(sign, num_, w);
        if (w == 0 && field_.empty()) field_ = "0";
    }

    // Fw.d with scale factor k: the value times 10^k with d decimals.
    void edit_F(double v, int w, int d, int k) {
        if (special(v, w)) return;
        if (k != 0 && d + k < 0) {
            v *= std::pow(10.0, k);
            k = 0;
        }
        convert(num_, 'f', d + k, std::fabs(v));
        if (k != 0) {
            // Move the point k places: "12.345" with k = 1 gives "123.45", with k = -1 "1.2345".
            std::size_t dot = num_.find('.');
            if (dot == std::string::npos) dot = num_.size();
            else num_.erase(dot, 1);
            long long at = static_cast<long long>(dot) + k;
            if (at <= 0) {
                num_.insert(0, static_cast<std::size_t>(1 - at), '0');
                at = 1;
            }
            num_.insert(static_cast<std::size_t>(at), 1, '.');
        } else if (d == 0) {
            num_.push_back('.');
        }
        // Strip leading zeros of the integer part but keep one as the optional zero.
        std::size_t first = 0;
        while (first + 1 < num_.size() && num_[first] == '0' && num_[first + 1] != '.') ++first;
        std::string_view body(num_);
        body.remove_prefix(first);
        char sign = std::signbit(v) && !all_zero_digits(body) ? '-' : plus_ ? '+' : 0;
        std::size_t len = body.size() + (sign ? 1 : 0);
        // The zero before the point is optional: drop it when that alone makes the field fit.
        if (w > 0 && len > static_cast<std::size_t>(w) && body.size() > 2 && body[0] == '0' &&
            body[1] == '.' && len - 1 <= static_cast<std::size_t>(w))
            body.remove_prefix(1);
        place(sign, body, w);
    }

    // Ew.d[Ee], Dw.d, ESw.d: es selects one digit before the point; k is the scale factor.
    void edit_E(double v, int w, int d, int e, int k, bool es, char letter) {
        if (special(v, w)) return;
        int sig = es ? d + 1 : (k > 0 ? d + 1 : d + k);
        if (sig <= 0 || (!es && k > 0 && k >= d + 2)) {
            stars(w > 0 ? w : d + 6);
            return;
        }
        convert(num_, 'e', sig - 1, std::fabs(v));
        // num_ is "D.DDDDe+XX": gather the significant digits and the exponent.
        std::size_t epos = num_.find('e');
        int x = std::atoi(num_.c_str() + epos + 1);
        char digits[512];
        int nd = 0;
        for (std::size_t j = 0; j < epos && nd < 511; ++j)
            if (num_[j] != '.') digits[nd++] = num_[j];
        const bool zero = v == 0.0;
        int exponent;
        std::string& m = mant_;
        m.clear();
        if (es) {
            exponent = zero ? 0 : x;
            m.append(digits, 1);
            m += '.';
            m.append(digits + 1, static_cast<std::size_t>(nd - 1));
        } else if (k > 0) {
            exponent = zero ? 0 : x + 1 - k;
            m.append(digits, static_cast<std::size_t>(k));
            m += '.';
            m.append(digits + k, static_cast<std::size_t>(nd - k));
        } else {
            exponent = zero ? 0 : x + 1 - k;
            m += "0.";
            m.append(static_cast<std::size_t>(-k), '0');
            m.append(digits, static_cast<std::size_t>(nd));
        }
        // Exponent part.
        char ebuf[16];
        int mag = exponent < 0 ? -exponent : exponent;
        char esign = exponent < 0 ? '-' : '+';
        int elen;
        if (e > 0) {
            int limit = 1;
            for (int j = 0; j < e && limit < 1000000000; ++j) limit *= 10;
            if (mag >= limit) { stars(w > 0 ? w : 1); return; }
            elen = std::snprintf(ebuf, sizeof ebuf, "%c%c%0*d", letter, esign, e, mag);
        } else if (mag <= 99) {
            elen = std::snprintf(ebuf, sizeof ebuf, "%c%c%02d", letter, esign, mag);
        } else if (mag <= 999) {
            elen = std::snprintf(ebuf, sizeof ebuf, "%c%03d", esign, mag);
        } else {
            stars(w > 0 ? w : 1);
            return;
        }
        m.append(ebuf, static_cast<std::size_t>(elen));
        char sign = std::signbit(v) && !all_zero_digits(std::string_view(digits, nd)) ? '-'
                    : plus_                                                           ? '+'
                                                                                      : 0;
        std::size_t len = m.size() + (sign ? 1 : 0);
        std::string_view b(m);
        if (w > 0 && len > static_cast<std::size_t>(w) && b.size() > 2 && b[0] == '0' && b[1] == '.' &&
            len - 1 <= static_cast<std::size_t>(w))
            b.remove_prefix(1);
        place(sign, b, w);
    }

    // Gw.d: fixed form with d significant digits when the exponent fits (0 <= exp <= d), followed
    // by 4 blanks (e+2 for Gw.dEe); otherwise the E form.
    void edit_G(double v, int w, int d, int e) {
        if (special(v, w)) return;
        int n = e > 0 ? e + 2 : 4;
        int decimals;
        if (v == 0.0) {
            decimals = d > 0 ? d - 1 : 0;
        } else {
            convert(num_, 'e', d > 0 ? d - 1 : 0, std::fabs(v));
            int x = std::atoi(num_.c_str() + num_.find('e') + 1);
            int exp10 = x + 1;
            if (exp10 < 0 || exp10 > d) {
                edit_E(v, w, d, e, scale_, false, 'E');
                return;
            }
            decimals = d - exp10;
        }
        int fw = w > 0 ? w - n : 0;
        if (w > 0 && fw <= 0) { stars(w); return; }
        edit_F(v, fw, decimals, 0);
        if (w > 0 && field_[0] == '*') { stars(w); return; }
        field_.append(static_cast<std::size_t>(w > 0 ? n : 0), ' ');
    }

    // Aw: a shorter text right-adjusted, a longer one cut to its first w characters.
    void edit_A(std::string_view s, int w) {
        if (w < 0 || static_cast<std::size_t>(w) == s.size()) {
            field_.assign(s);
        } else if (s.size() > static_cast<std::size_t>(w)) {
            field_.assign(s.substr(0, static_cast<std::size_t>(w)));
        } else {
            field_.assign(static_cast<std::size_t>(w) - s.size(), ' ');
            field_ += s;
        }
    }

    void edit_L(bool b, int w) {
        if (w <= 0) w = 1;
        field_.assign(static_cast<std::size_t>(w - 1), ' ');
        field_ += b ? 'T' : 'F';
    }

    const Format::Program& p_;
    std::span<const OutItem> items_;
    std::size_t next_ = 0;
    std::string rec_;
    std::size_t pos_ = 0;
    std::string field_;
    std::string num_;
    std::string mant_;
    std::vector<std::string> out_;
    int scale_ = 0;
    bool plus_ = false;
};

}  // namespace

std::vector<std::string> Format::write(std::span<const OutItem> items) const {
    Writer w(*program_, items);
    run_program(*program_, w);
    return w.finish();
}

}  // namespace rt
