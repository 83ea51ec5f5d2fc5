// The check engine: making the rows of a table for one index, and the helpers of the rows that
// are written as code.
#include "preprocessor/checks/check_engine.hpp"

#include "preprocessor/state/findings.hpp"

namespace pre::check {

// The eight shared formats belong to the state, while the two extra ones are built on the first
// call and kept for the whole run. The reference returned is therefore good for as long as the
// state is.
const rt::Format& layout(const PreState& s, Layout l) {
    static const rt::Format e8_1("(A,E8.1,A,I0)");
    static const rt::Format e10_3("(A,E10.3,A,I0)");
    const MessageLayouts& m = s.layouts;
    switch (l) {
        case Layout::A: return m.A;
        case Layout::REAL_INT: return m.REAL_INT;
        case Layout::INT_REAL: return m.INT_REAL;
        case Layout::REALS: return m.REALS;
        case Layout::INTS: return m.INTS;
        case Layout::REALS_INT: return m.REALS_INT;
        case Layout::REAL2_INTS: return m.REAL2_INTS;
        case Layout::CELL_REAL: return m.CELL_REAL;
        case Layout::E8_1_INT: return e8_1;
        case Layout::E10_3_INT: return e10_3;
    }
    return m.A;
}

// Shape and record keep the defaults of Row, ValueIndex and REAL_INT, which agree with each other:
// label, value, tail, index.
Row real(RArr1 PreState::*v, Test<float> t, Severity sev, std::string_view label, std::string_view tail) {
    Row r;
    r.kind = Row::Kind::Real;
    r.reals = v;
    r.real_test = t;
    r.severity = sev;
    r.label = label;
    r.tail = tail;
    return r;
}

// The typed null selects the array overload and leaves reals null, which is how make_row knows to
// read the single member instead.
Row real(float PreState::*v, Test<float> t, Severity sev, std::string_view label, std::string_view tail) {
    Row r = real(static_cast<RArr1 PreState::*>(nullptr), t, sev, label, tail);
    r.real = v;
    r.shape = Shape::Value;
    r.record = Layout::REALS;
    return r;
}

// The empty test handed to real() is never consulted, because the kind changes to Ordering and
// make_row then compares through order and second.
Row ordering(RArr1 PreState::*v, Rel rel, RArr1 PreState::*w, Severity sev, std::string_view label,
             std::string_view middle, std::string_view tail) {
    Row r = real(v, Test<float>{}, sev, label, tail);
    r.kind = Row::Kind::Ordering;
    r.second = w;
    r.order = rel;
    r.middle = middle;
    r.shape = Shape::Pair;
    r.record = Layout::REALS_INT;
    return r;
}

Row integer(IArr1 PreState::*v, Test<int> t, Severity sev, std::string_view label, std::string_view tail) {
    Row r;
    r.kind = Row::Kind::Integer;
    r.ints = v;
    r.int_test = t;
    r.severity = sev;
    r.label = label;
    r.tail = tail;
    r.record = Layout::INTS;
    return r;
}

Row integer(int PreState::*v, Test<int> t, Severity sev, std::string_view label, std::string_view tail) {
    Row r = integer(static_cast<IArr1 PreState::*>(nullptr), t, sev, label, tail);
    r.integer = v;
    r.shape = Shape::Value;
    return r;
}

// No severity is taken, so a keyword row stays an error, the default of Row.
Row keyword(KArr1 PreState::*v, KeywordSet ok, std::string_view label, std::string_view tail) {
    Row r;
    r.kind = Row::Kind::Keyword;
    r.keys = v;
    r.accepted = ok;
    r.label = label;
    r.tail = tail;
    r.record = Layout::INTS;
    return r;
}

Row keyword(K8 PreState::*v, KeywordSet ok, std::string_view label, std::string_view tail) {
    Row r = keyword(static_cast<KArr1 PreState::*>(nullptr), ok, label, tail);
    r.key = v;
    r.shape = Shape::Value;
    r.record = Layout::A;
    return r;
}

namespace {

// Writes a row's record around its value item.
void write_row(PreState& s, const Row& r, const rt::OutItem& value, int index) {
    // The items must come in the order the record's format expects. Row::with(Shape) leaves the
    // record alone, so a row changed to Index or NamedIndex, where the index comes before any
    // value, may need a matching with(Layout) too.
    switch (r.shape) {
        case Shape::ValueIndex: report(s, r.severity, r.record, {r.label, value, r.tail, index}); return;
        case Shape::Value: report(s, r.severity, r.record, {r.label, value, r.tail}); return;
        case Shape::Index: report(s, r.severity, r.record, {r.label, index}); return;
        case Shape::NamedIndex: report(s, r.severity, r.record, {r.label, index, ")=", value, r.tail}); return;
        case Shape::Pair: break;  // written by make_row, which has both values
    }
}

// Makes one row for the index; true when it fired.
bool make_row(PreState& s, const Row& r, int index) {
    // This runs before any element is read, so a condition can also guard the index. A row stopped
    // here counts as not fired, and a following otherwise() row still gets its turn.
    if (r.when && !r.when(s, index)) return false;
    switch (r.kind) {
        case Row::Kind::Real: {
            const float v = r.reals ? (s.*r.reals)(index) : s.*r.real;
            if (!r.real_test.holds(v)) return false;
            write_row(s, r, v, index);
            return true;
        }
        case Row::Kind::Integer: {
            const int v = r.ints ? (s.*r.ints)(index) : s.*r.integer;
            if (!r.int_test.holds(v)) return false;
            write_row(s, r, v, index);
            return true;
        }
        case Row::Kind::Ordering: {
            const float v = (s.*r.reals)(index), w = (s.*r.second)(index);
            // The relation describes the wrong order: with Ge, the values 5.0 and 3.0 fire the
            // row, while 3.0 and 5.0 do not.
            if (!Compare<float>{r.order, w}.holds(v)) return false;
            report(s, r.severity, r.record, {r.label, v, r.middle, w, r.tail, index});
            return true;
        }
        case Row::Kind::Keyword: {
            const K8& k = r.keys ? (s.*r.keys)(index) : s.*r.key;
            // The sense is the reverse of the numeric rows: a match with an accepted text means
            // there is nothing to report.
            if (one_of(k, r.accepted)) return false;
            std::string text(r.label);
            text += shown(k, r.shown);
            text += r.tail;
            if (r.shape == Shape::Value) {
                report(s, r.severity, r.record, {text});
            } else {
                report(s, r.severity, r.record, {text, index});
            }
            return true;
        }
    }
    return false;
}

}  // namespace

// Take a row "below 0" followed by an otherwise() row "below 0.1". The value -1 fires the first
// and skips the second; 0.05 passes the first and fires the second.
void make_rows(PreState& s, std::span<const Row> rows, int index) {
    bool chain_fired = false;
    for (const Row& r : rows) {
        if (!r.is_else) {
            chain_fired = false;
        } else if (chain_fired) {
            // The flag stays set, so the rest of the chain is skipped as well, up to the next row
            // without the mark.
            continue;
        }
        if (make_row(s, r, index)) chain_fired = true;
    }
}

// Findings come out grouped by index: the whole table for 1, then for 2. With n of zero or less
// nothing is made.
void make_rows_for_each(PreState& s, std::span<const Row> rows, int n) {
    for (int index = 1; index <= n; ++index) make_rows(s, rows, index);
}

// With n = 5 and a list of 3 elements, only 3 are used. An index listed twice is checked and
// reported twice.
void make_rows_for_list(PreState& s, std::span<const Row> rows, const IArr1& list, int n) {
    for (int k = 1; k <= upto(n, list.size()); ++k) make_rows(s, rows, list(k));
}

void report(PreState& s, Severity sev, Layout l, std::initializer_list<rt::OutItem> items) {
    report(s, sev, layout(s, l), items);
}

void report(PreState& s, Severity sev, const rt::Format& f, std::initializer_list<rt::OutItem> items) {
    if (sev == Severity::Error) {
        report_error(s, f, items);
    } else {
        report_warning(s, f, items);
    }
}

// The number is written straight after the object text, so that text must bring its own trailing
// blank.
void report_outside_grid(PreState& s, std::string_view label, int segment, std::string_view object, int number) {
    std::string tail("] is outside of computational grid for ");
    tail += object;
    report(s, E, Layout::INTS, {label, segment, tail, number});
}

// An empty set accepts nothing, so a keyword row built with one fires for every value.
bool one_of(const K8& k, KeywordSet set) {
    for (std::string_view t : set)
        if (k == t) return true;
    return false;
}

// Last3 takes characters 6 to 8 of the right-adjusted field, so "     OFF" shows as "OFF". The
// view points into k and must not outlive it.
std::string_view shown(const K8& k, Shown sh) {
    return sh == Shown::Whole ? k.view() : k.view().substr(5, 3);
}

void heading(PreState& s, std::string_view text) { s.screen.write_list(text); }

// The search goes on after a match, so if branches 1 and 3 both hold the segment the result is 3.
int branch_holding(const PreState& s, int segment) {
    int found = 0;
    for (int jb = 1; jb <= s.NBR; ++jb)
        if (s.US(jb) <= segment && segment <= s.DS(jb)) found = jb;
    return found;
}

namespace {
// The range test comes before the read, and el is left untouched when the result is false; callers
// must test the result before using el.
bool cell(const PreState& s, int k, int i, float& el) {
    if (i < 1 || i > s.IMX || k < 1 || k > s.KMX) return false;
    el = s.EL(k, i);
    return true;
}
// The segment range is tested first because KB(i) may be read only inside it.
bool has_bottom(const PreState& s, int i) { return i >= 1 && i <= s.IMX && s.KB(i) >= 1; }
}  // namespace

// With KMX = 20, a KB of 19 reads layer 20, while a KB of 20 asks for layer 21 and gives false.
bool below_bottom_cell(const PreState& s, int i, float& el) {
    return has_bottom(s, i) && cell(s, s.KB(i) + 1, i, el);
}

// The layer number comes from segment i + 1 but the elevation is read at i, hence the stricter
// limit i < IMX.
bool bottom_by_next(const PreState& s, int i, float& el) {
    return i >= 1 && i < s.IMX && has_bottom(s, i + 1) && cell(s, s.KB(i + 1), i, el);
}

bool bottom_by_own(const PreState& s, int i, float& el) { return has_bottom(s, i) && cell(s, s.KB(i), i, el); }

// Layer 2 is the top because layer 1 is the surface boundary layer, whose widths the bathymetry
// checks require to be zero.
bool grid_top(const PreState& s, int i, float& el) { return cell(s, 2, i, el); }

}  // namespace pre::check
