// The edit-descriptor engine: a format text is parsed once into a Format and then used to read
// and write records (lines). List-directed reading and writing live here too.
//
// Output: Iw Iw.m I0 Fw.d F0.d Ew.d ESw.d Gw.d nP A Aw Lw nX Tn TLn TRn 'literal' "literal" / :
// repeat counts, nested groups, reversion to the last top-level group; asterisks when a number
// does not fit; a value that prints as all zeros carries no minus sign.
// Input: records padded with blanks, blanks in numeric fields ignored, an all-blank field is 0,
// implied decimals only when no point is written, E/D and sign-only exponents, CR stripped;
// "/" and reversion move to the next record.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/errors.hpp"
#include "runtime/text.hpp"

namespace rt {

// A malformed format text (a fault of the program, or of a format read from a user file).
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One value to write.
class OutItem {
public:
    enum class Kind { Integer, Real, Double, Text, Logical };
    OutItem(int v) : kind_(Kind::Integer), i_(v) {}
    OutItem(long v) : kind_(Kind::Integer), i_(v) {}
    OutItem(long long v) : kind_(Kind::Integer), i_(v) {}
    OutItem(float v) : kind_(Kind::Real), d_(v) {}
    OutItem(double v) : kind_(Kind::Double), d_(v) {}
    OutItem(bool v) : kind_(Kind::Logical), b_(v) {}
    OutItem(std::string_view s) : kind_(Kind::Text), s_(s) {}
    OutItem(const char* s) : kind_(Kind::Text), s_(s) {}
    OutItem(const std::string& s) : kind_(Kind::Text), s_(s) {}
    template <std::size_t N>
    OutItem(const Text<N>& t) : kind_(Kind::Text), s_(t.view()) {}

    Kind kind() const { return kind_; }
    long long integer() const { return i_; }
    double real() const { return d_; }  // Real items hold the float value exactly
    bool logical() const { return b_; }
    std::string_view text() const { return s_; }

private:
    Kind kind_;
    long long i_ = 0;
    double d_ = 0.0;
    bool b_ = false;
    std::string_view s_;  // must outlive the write call
};

// One place to read a value into.
class InItem {
public:
    enum class Kind { Integer, Real, Double, Text, Logical, String };
    InItem(int* p) : kind_(Kind::Integer), p_(p) {}
    InItem(float* p) : kind_(Kind::Real), p_(p) {}
    InItem(double* p) : kind_(Kind::Double), p_(p) {}
    InItem(bool* p) : kind_(Kind::Logical), p_(p) {}
    InItem(std::string* p) : kind_(Kind::String), p_(p) {}  // A reads the field as it stands
    InItem(char* p, std::size_t n) : kind_(Kind::Text), p_(p), n_(n) {}
    template <std::size_t N>
    InItem(Text<N>* t) : kind_(Kind::Text), p_(t->data()), n_(N) {}

    Kind kind() const { return kind_; }
    void* target() const { return p_; }
    std::size_t length() const { return n_; }  // text length for Kind::Text

private:
    Kind kind_;
    void* p_;
    std::size_t n_ = 0;
};

// Where records come from during a read: the unit table, or a vector of lines in a test.
class RecordSource {
public:
    virtual ~RecordSource() = default;
    // The next record without its line end (CR stripped); false at the end of the file.
    virtual bool next_record(std::string& record) = 0;
    // The unit, file and line of the record last returned (column left 0).
    virtual Where where() const = 0;
};

// A fixed list of lines as a record source (tests, and text already in memory).
class LineSource : public RecordSource {
public:
    LineSource(std::vector<std::string> lines, std::string file = "", int unit = 0);
    bool next_record(std::string& record) override;
    Where where() const override;

private:
    std::vector<std::string> lines_;
    std::string file_;
    int unit_;
    std::size_t pos_ = 0;
};

class Format {
public:
    // Parses the format text, with or without its enclosing parentheses; throws FormatError.
    explicit Format(std::string_view text);
    const std::string& text() const;

    // Writes the items; returns the records produced (at least one).
    std::vector<std::string> write(std::span<const OutItem> items) const;
    std::vector<std::string> write(std::initializer_list<OutItem> items) const {
        return write(std::span<const OutItem>(items.begin(), items.size()));
    }
    // Reads the items from the source, consuming as many records as the format and items need.
    // A missing record or a malformed field throws InputError naming the source's file and line,
    // the column, and what was expected.
    void read(RecordSource& source, std::span<const InItem> items) const;
    void read(RecordSource& source, std::initializer_list<InItem> items) const {
        read(source, std::span<const InItem>(items.begin(), items.size()));
    }

    struct Program;  // the parsed form; defined by the engine

private:
    std::shared_ptr<const Program> program_;
};

// What a list-directed read takes for a real: numbers only (input files), or also the
// not-a-number and infinities that list_write spells (a file the program wrote itself, read
// back bit for bit: the restart file).
enum class ListReals { Finite, AsWritten };
// List-directed read: values separated by blanks or commas, r*c repeats, r* nulls (leave the
// item as it is), "/" ends the read, quoted text. Reads as many records as the items need.
void list_read(RecordSource& source, std::span<const InItem> items, ListReals reals = ListReals::Finite);
inline void list_read(RecordSource& source, std::initializer_list<InItem> items) {
    list_read(source, std::span<const InItem>(items.begin(), items.size()));
}
// List-directed write: one record; reals with the shortest digits that read back to the same bits
// (at most 9 significant digits for float, 17 for double), always with a point: 1.0, 1.5E-07.
std::string list_write(std::span<const OutItem> items);
inline std::string list_write(std::initializer_list<OutItem> items) {
    return list_write(std::span<const OutItem>(items.begin(), items.size()));
}

}  // namespace rt
