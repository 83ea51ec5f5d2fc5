// The check engine of the control-file value checks. A check row is data: the value it tests (an
// element of an array by the loop's index, or a single value), the relation and limit, error or
// warning, the message pieces and their layout. make_rows makes a table's rows for one index in
// order; a row marked otherwise() ("else") is made only when no earlier row of its chain (the rows
// above it back to the last row without the mark) fired for that index. Reals are compared as
// 4-byte numbers against 4-byte limits. The rows that compare one value with another or with the
// grid are code beside the tables; they use the helpers at the end of this file.
#pragma once

#include <array>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "preprocessor/setup/setup_checks.hpp"  // keyword_on
#include "preprocessor/state/pre_state.hpp"
#include "runtime/control_keywords.hpp"

namespace pre::check {

enum class Severity { Error, Warning };
inline constexpr Severity E = Severity::Error;
inline constexpr Severity W = Severity::Warning;

enum class Rel { Lt, Le, Gt, Ge, Eq, Ne };

// One relation with its limit: "value rel limit".
template <class T>
struct Compare {
    Rel rel;
    T limit;
    constexpr bool holds(T v) const {
        switch (rel) {
            case Rel::Lt: return v < limit;
            case Rel::Le: return v <= limit;
            case Rel::Gt: return v > limit;
            case Rel::Ge: return v >= limit;
            case Rel::Eq: return v == limit;
            case Rel::Ne: return v != limit;
        }
        return false;
    }
};

template <class T> constexpr Compare<T> lt(T x) { return {Rel::Lt, x}; }
template <class T> constexpr Compare<T> le(T x) { return {Rel::Le, x}; }
template <class T> constexpr Compare<T> gt(T x) { return {Rel::Gt, x}; }
template <class T> constexpr Compare<T> ge(T x) { return {Rel::Ge, x}; }
template <class T> constexpr Compare<T> eq(T x) { return {Rel::Eq, x}; }
template <class T> constexpr Compare<T> ne(T x) { return {Rel::Ne, x}; }

// A row's test: one comparison, or two joined by "or" or "and".
template <class T>
struct Test {
    enum class Join { One, Or, And };
    Compare<T> a{Rel::Lt, T{}};
    Compare<T> b{Rel::Lt, T{}};
    Join join = Join::One;
    constexpr Test() = default;
    constexpr Test(Compare<T> c) : a(c) {}  // NOLINT: a single comparison is a test
    constexpr Test(Compare<T> x, Join j, Compare<T> y) : a(x), b(y), join(j) {}
    constexpr bool holds(T v) const {
        switch (join) {
            case Join::One: return a.holds(v);
            case Join::Or: return a.holds(v) || b.holds(v);
            case Join::And: return a.holds(v) && b.holds(v);
        }
        return false;
    }
};
template <class T>
constexpr Test<T> operator||(Compare<T> x, Compare<T> y) { return {x, Test<T>::Join::Or, y}; }
template <class T>
constexpr Test<T> operator&&(Compare<T> x, Compare<T> y) { return {x, Test<T>::Join::And, y}; }

// The record layouts of the findings: the eight of every check and two of single rows.
enum class Layout { A, REAL_INT, INT_REAL, REALS, INTS, REALS_INT, REAL2_INTS, CELL_REAL, E8_1_INT, E10_3_INT };
const rt::Format& layout(const PreState& s, Layout l);

// Which items a row's record carries.
enum class Shape {
    ValueIndex,  // label, value, tail, index
    Value,       // label, value, tail
    Index,       // label, index: the value is not shown
    NamedIndex,  // label, index, ")=", value, tail: an element named by its index ("[DLTD(" j ")=")
    Pair,        // label, value, middle, second value, tail, index: an ordering row
};

// Which characters of a keyword field a message shows.
enum class Shown { Whole, Last3 };

using KeywordSet = std::span<const std::string_view>;
// The accepted texts of the keyword rows, right-adjusted as the fields are compared: the words of
// the control file's keyword fields, which the model refuses by too.
inline constexpr KeywordSet ON_OFF{rt::control_keywords::kOnOff};
inline constexpr KeywordSet PLACEMENT{rt::control_keywords::kPlacement};

using When = bool (*)(const PreState&, int index);

struct Row {
    enum class Kind { Real, Integer, Keyword, Ordering };
    Kind kind = Kind::Real;
    RArr1 PreState::*reals = nullptr;
    RArr1 PreState::*second = nullptr;  // ordering rows: the value compared with
    float PreState::*real = nullptr;
    IArr1 PreState::*ints = nullptr;
    int PreState::*integer = nullptr;
    KArr1 PreState::*keys = nullptr;
    K8 PreState::*key = nullptr;
    Test<float> real_test;
    Test<int> int_test;
    KeywordSet accepted;
    Shown shown = Shown::Whole;
    Severity severity = E;
    bool is_else = false;
    std::string_view label, tail;
    std::string_view middle;  // ordering rows: between the two values
    Rel order = Rel::Ge;      // ordering rows: fires when value order second
    Shape shape = Shape::ValueIndex;
    Layout record = Layout::REAL_INT;
    When when = nullptr;  // the row is made only where this holds (part of its test)

    Row otherwise() const { Row r = *this; r.is_else = true; return r; }
    Row only_when(When w) const { Row r = *this; r.when = w; return r; }
    Row with(Shape sh) const { Row r = *this; r.shape = sh; return r; }
    Row with(Layout l) const { Row r = *this; r.record = l; return r; }
    Row showing(Shown sh) const { Row r = *this; r.shown = sh; return r; }
};

// A real element V(index): label, value (F0.3), tail, index with "(3(A,F0.3,A,I0))".
Row real(RArr1 PreState::*v, Test<float> t, Severity sev, std::string_view label, std::string_view tail);
// A single real value: label, value, tail with "(3(A,F0.3))".
Row real(float PreState::*v, Test<float> t, Severity sev, std::string_view label, std::string_view tail);
// An integer element or value: label, value (I0), tail[, index] with "(4(A,I0))".
Row integer(IArr1 PreState::*v, Test<int> t, Severity sev, std::string_view label, std::string_view tail);
Row integer(int PreState::*v, Test<int> t, Severity sev, std::string_view label, std::string_view tail);
// A keyword element that must be one of the accepted texts: the label, the field and the tail joined
// into one text, then the index, with "(4(A,I0))".
Row keyword(KArr1 PreState::*v, KeywordSet ok, std::string_view label, std::string_view tail);
// A single keyword: the joined text alone, with "(A)".
Row keyword(K8 PreState::*v, KeywordSet ok, std::string_view label, std::string_view tail);

// Two elements of one index in the wrong order: fires when V(index) rel W(index); label, V,
// middle, W, tail, index with "(2(A,F0.3),A,I0)".
Row ordering(RArr1 PreState::*v, Rel rel, RArr1 PreState::*w, Severity sev, std::string_view label,
             std::string_view middle, std::string_view tail);

// Makes the rows for one index (ignored by single-value rows).
void make_rows(PreState& s, std::span<const Row> rows, int index);
// Makes the rows for every index 1 .. n.
void make_rows_for_each(PreState& s, std::span<const Row> rows, int n);
// Makes the rows for the indices list(1) .. list(n), in that order.
void make_rows_for_list(PreState& s, std::span<const Row> rows, const IArr1& list, int n);

// ---- helpers of the rows written as code ----------------------------------------------------

// Counts the finding and writes its record to pre.err or pre.wrn.
void report(PreState& s, Severity sev, Layout l, std::initializer_list<rt::OutItem> items);
void report(PreState& s, Severity sev, const rt::Format& f, std::initializer_list<rt::OutItem> items);
// The error of a row that cannot read the grid at its segment (outside the grid, or no active
// layer there): label, segment, tail, object number.
void report_outside_grid(PreState& s, std::string_view label, int segment, std::string_view object, int number);

bool one_of(const K8& k, KeywordSet set);
// The keyword's characters as the message shows them.
std::string_view shown(const K8& k, Shown sh);

// The screen headings of the stage: one blank, then the text.
void heading(PreState& s, std::string_view text);

// The last branch JB (1 .. NBR) with US(JB) <= segment <= DS(JB); 0 when none holds it.
int branch_holding(const PreState& s, int segment);

// Elements 1 .. n of a list whose extent may be smaller: never past the array.
inline int upto(int n, int extent) { return n < extent ? n : extent; }

// Segment I's first layer below its bottom active cell at the grid: EL(KB(I)+1, I) when I is in
// 1 .. IMX and KB(I) in 1 .. KMX-1.
bool below_bottom_cell(const PreState& s, int i, float& el);
// EL(KB(I+1), I), which the placement and elevation rows take as the bottom of the active cells:
// only when I is in 1 .. IMX-1 and KB(I+1) in 1 .. KMX.
bool bottom_by_next(const PreState& s, int i, float& el);
// EL(KB(I), I): I in 1 .. IMX and KB(I) in 1 .. KMX.
bool bottom_by_own(const PreState& s, int i, float& el);
// EL(2, I): the top of the grid at segment I (1 .. IMX).
bool grid_top(const PreState& s, int i, float& el);

}  // namespace pre::check
