// List-directed reading (list_read) and writing (list_write).
//
// Reading: values are separated by blanks, a comma or line ends; r*c is r copies of c, r* and an
// empty place between commas are nulls (the item keeps its value); "/" ends the read and leaves
// the remaining items as they are. Text may be quoted ('..' or "..", a doubled quote stands for
// one) or written bare up to the next separator. The rest of the last record read is passed over.
//
// Writing: one record, a blank in front and a blank between items. Reals are written with the
// shortest digits that read back to the same bits (float and double each at their own precision),
// always with a decimal point and an upper-case E when an exponent is needed: 1.0, 0.1, 1.5E-07,
// 3.4028235E+38. Text is written as it stands, logicals as T and F.
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "runtime/format/program.hpp"
#include "runtime/text.hpp"

namespace rt {

namespace {

bool separator(char c) { return c == ' ' || c == ',' || c == '/' || c == '\t' || c == '\r'; }

class ListReader {
public:
    ListReader(RecordSource& src, std::span<const InItem> items, ListReals reals)
        : src_(src), items_(items), reals_(reals) {
        rec_.reserve(136);
        value_.reserve(64);
    }

    void run() {
        fetch();
        for (std::size_t k = 0; k < items_.size(); ++k) {
            if (repeat_left_ == 0 && !next_value(k)) return;  // "/" ends the read
            --repeat_left_;
            if (!null_) store(items_[k], k);
        }
    }

private:
    void fetch(std::size_t item = 0) {
        if (!src_.next_record(rec_)) {
            Where w = src_.where();
            std::string where = w.line > 0 ? "the file ends after line " + std::to_string(w.line)
                                           : "the file has no records";
            std::size_t left = items_.size() - item;
            std::string expected = items_.empty() ? "a record"
                                   : left == 1    ? "1 more value"
                                                  : std::to_string(left) + " more values";
            throw InputError(w, "missing record: " + where + " (expected " + expected + ")");
        }
        if (!rec_.empty() && rec_.back() == '\r') rec_.pop_back();
        pos_ = 0;
    }

    void skip_blanks() {
        while (pos_ < rec_.size() && (rec_[pos_] == ' ' || rec_[pos_] == '\t' || rec_[pos_] == '\r'))
            ++pos_;
    }

    // After a value: blanks, then at most one comma.
    void end_of_value() {
        skip_blanks();
        if (pos_ < rec_.size() && rec_[pos_] == ',') ++pos_;
    }

    // Finds the next value for item k: sets value_, null_ and repeat_left_. False at "/".
    bool next_value(std::size_t k) {
        for (;;) {
            skip_blanks();
            if (pos_ < rec_.size()) break;
            fetch(k);
        }
        start_ = pos_;
        char c = rec_[pos_];
        if (c == '/') return false;
        if (c == ',') {  // an empty place between separators
            ++pos_;
            null_ = true;
            repeat_left_ = 1;
            return true;
        }
        // A repeat count: digits followed by '*'.
        std::size_t j = pos_;
        long long r = 0;
        while (j < rec_.size() && std::isdigit(static_cast<unsigned char>(rec_[j]))) {
            r = r * 10 + (rec_[j] - '0');
            if (r > 1000000000) break;
            ++j;
        }
        repeat_left_ = 1;
        if (j > pos_ && j < rec_.size() && rec_[j] == '*') {
            if (r == 0) bad_value("a repeat count above 0", std::string_view(rec_).substr(pos_, j + 1 - pos_));
            repeat_left_ = static_cast<std::size_t>(r);
            pos_ = j + 1;
            if (pos_ >= rec_.size() || separator(rec_[pos_])) {  // r*: r nulls
                null_ = true;
                end_of_value();
                return true;
            }
        }
        null_ = false;
        quoted_ = false;
        value_start_ = pos_;
        value_.clear();
        char q = rec_[pos_];
        if (q == '\'' || q == '"') {
            quoted_ = true;
            ++pos_;
            for (;;) {
                if (pos_ >= rec_.size()) {
                    start_ = value_start_;
                    bad_value("a closing quote", std::string_view(rec_).substr(value_start_));
                }
                char ch = rec_[pos_++];
                if (ch == q) {
                    if (pos_ < rec_.size() && rec_[pos_] == q) { value_ += q; ++pos_; continue; }
                    break;
                }
                value_ += ch;
            }
        } else {
            while (pos_ < rec_.size() && !separator(rec_[pos_])) value_ += rec_[pos_++];
        }
        end_of_value();
        return true;
    }

    [[noreturn]] void bad_value(const std::string& expected, std::string_view found) const {
        Where w = src_.where();
        w.column = static_cast<int>(start_) + 1;
        throw InputError(w, "expected " + expected + " in column " + std::to_string(w.column) +
                                ", found \"" + escaped(found) + "\"");
    }

    void store(const InItem& it, std::size_t k) {
        using K = InItem::Kind;
        std::string_view v = value_;
        auto shown = [&] { return quoted_ ? "'" + value_ + "'" : value_; };
        start_ = value_start_;
        if (quoted_ && it.kind() != K::Text && it.kind() != K::String)
            bad_value(expected_for(it), shown());
        switch (it.kind()) {
        case K::Integer:
            if (!parse_int(v, static_cast<int*>(it.target()))) bad_value("an integer", shown());
            break;
        case K::Real: case K::Double: {
            bool overflow = false;
            double d = 0.0;
            float f = 0.0f;
            bool want_float = it.kind() == K::Real;
            if (reals_ == ListReals::AsWritten && non_finite(v, d)) {
                f = static_cast<float>(d);
            } else if (!parse_real(v, 0, 0, want_float, &d, &f, &overflow))
                bad_value(overflow ? "a real number in range" : "a real number", shown());
            if (want_float) *static_cast<float*>(it.target()) = f;
            else *static_cast<double*>(it.target()) = d;
            break;
        }
        case K::Logical: {
            std::size_t j = 0;
            if (j < v.size() && v[j] == '.') ++j;
            char c = j < v.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(v[j]))) : ' ';
            if (c != 'T' && c != 'F') bad_value("a logical value (T or F)", shown());
            *static_cast<bool*>(it.target()) = c == 'T';
            break;
        }
        case K::Text: {
            char* dst = static_cast<char*>(it.target());
            for (std::size_t j = 0; j < it.length(); ++j) dst[j] = j < v.size() ? v[j] : ' ';
            break;
        }
        case K::String:
            static_cast<std::string*>(it.target())->assign(v);
            break;
        }
        (void)k;
    }

    static std::string expected_for(const InItem& it) {
        switch (it.kind()) {
        case InItem::Kind::Integer: return "an integer";
        case InItem::Kind::Logical: return "a logical value (T or F)";
        default: return "a real number";
        }
    }

    RecordSource& src_;
    std::span<const InItem> items_;
    ListReals reals_;

    // The spellings list_write gives a real that is not finite.
    static bool non_finite(std::string_view v, double& d) {
        if (v == "NaN") d = std::numeric_limits<double>::quiet_NaN();
        else if (v == "Infinity") d = std::numeric_limits<double>::infinity();
        else if (v == "-Infinity") d = -std::numeric_limits<double>::infinity();
        else return false;
        return true;
    }
    std::string rec_;
    std::size_t pos_ = 0;
    std::size_t start_ = 0;
    std::size_t value_start_ = 0;
    std::string value_;
    bool null_ = false;
    bool quoted_ = false;
    std::size_t repeat_left_ = 0;
};

// Shortest round-trip digits, with a point always and an upper-case exponent letter.
template <class T>
void append_real(std::string& out, T v) {
    if (std::isnan(v)) { out += "NaN"; return; }
    if (std::isinf(v)) { out += v < 0 ? "-Infinity" : "Infinity"; return; }
    char buf[64];
    char* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    std::string_view s(buf, static_cast<std::size_t>(end - buf));
    std::size_t e = s.find('e');
    std::string_view mant = s.substr(0, e);
    out += mant;
    if (mant.find('.') == std::string_view::npos) out += ".0";
    if (e != std::string_view::npos) {
        out += 'E';
        out += s.substr(e + 1);
    }
}

}  // namespace

void list_read(RecordSource& source, std::span<const InItem> items, ListReals reals) {
    ListReader(source, items, reals).run();
}

std::string list_write(std::span<const OutItem> items) {
    std::string out;
    out.reserve(items.size() * 12 + 1);
    for (const OutItem& it : items) {
        out += ' ';
        switch (it.kind()) {
        case OutItem::Kind::Integer: {
            char buf[24];
            out.append(buf, std::to_chars(buf, buf + sizeof buf, it.integer()).ptr);
            break;
        }
        case OutItem::Kind::Real: append_real(out, static_cast<float>(it.real())); break;
        case OutItem::Kind::Double: append_real(out, it.real()); break;
        case OutItem::Kind::Text: out += it.text(); break;
        case OutItem::Kind::Logical: out += it.logical() ? 'T' : 'F'; break;
        }
    }
    return out;
}

}  // namespace rt
