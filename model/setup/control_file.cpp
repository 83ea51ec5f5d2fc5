// Reading of the control file y4_con.npt (read_control_dimensions, read_control_cards,
// read_control_file). A card is an ignored line (two for the title card), a header line and its
// data lines; a data line ignores columns 1-8 and holds up to nine fields of 8 columns. Lists and
// rows go on nine values to a line in continuation lines, and a card or row with nothing to read
// still has one data line. Every field is read through the format engine; a count that would
// fill an array past its extent is refused at the card that gives it.
#include "model/setup/control_file.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "model/setup/process_setup.hpp"
#include "model/setup/refuse.hpp"
#include "model/state/messages.hpp"
#include "runtime/errors.hpp"
#include "runtime/format/format.hpp"

namespace y4 {
namespace {

using rt::Format;
using rt::InItem;
using rt::InputError;

// The format texts of the cards, parsed once.
struct Formats {
    Format name{"(8X,A72)"};     // title lines and file names
    Format ints{"(8X,9I8)"};     // lists, rows and lines of integers
    Format reals{"(8X,9F8.0)"};  // lists, rows and lines of reals
    Format keys{"(8X,9A8)"};     // lists, rows and lines of keywords
    Format c6{"(8X,2F8.0,I8)"};
    Format c7{"(8X,I8,F8.0)"};
    Format c12{"(8X,7I8,F8.3)"};
    Format c13{"(8X,3F8.0,3I8)"};
    Format c14{"(8X,2F8.0,A8)"};
    Format c18{"(8X,5A8,4F8.0)"};
    Format c19{"(8X,2A8,6F8.0)"};
    Format c20{"(8X,A8,F8.0)"};
    Format c21{"(8X,6F8.0,A8)"};
    Format c22{"(8X,2A8,F8.0)"};
    Format c30{"(8X,2I8,6F8.0,A8)"};  // pipes and pumps
    Format place{"(8X,A8,2F8.0,2I8)"};
    Format c33{"(8X,2I8,5F8.0,A8)"};
    Format gas{"(8X,A8,I8,3F8.0)"};
    Format c37{"(8X,2I8,7F8.0,A8)"};  // ten fields: the last in columns 81-88
    Format c38{"(8X,4F8.0,A8)"};
    Format key_ints{"(8X,A8,2I8)"};
    Format c94{"(8X,A8,I8,A8)"};
    Format c97{"(8X,2A8,I8)"};
    Format c98{"(A8,A8)"};
    Format c99{"(A8,9A8)"};
    Format c99_more{"(9A8)"};
    Format c107{"(8X,4F8.0,2A8)"};
    Format c113{"(8X,6F8.0,I8,F8.0)"};
    Format c118{"(8X,2F8.0,I8,F8.0)"};
    Format c139{"(8X,2A8,4F8.0)"};
    Format c142{"(8X,A8,I8,4F8.2)"};
};

const Formats& formats() {
    static const Formats f;
    return f;
}

std::string indexed(std::string_view name, int i) {
    return std::string(name) + "(" + std::to_string(i) + ")";
}
std::string indexed(std::string_view name, int i, int j) {
    return std::string(name) + "(" + std::to_string(i) + "," + std::to_string(j) + ")";
}

// Word k (1-based) of a blank-separated list of field names.
std::string word(std::string_view names, int k) {
    std::size_t pos = 0;
    for (int n = 1;; ++n) {
        while (pos < names.size() && names[pos] == ' ') ++pos;
        std::size_t end = names.find(' ', pos);
        if (end == std::string_view::npos) end = names.size();
        if (pos >= names.size()) return "";
        if (n == k) return std::string(names.substr(pos, end - pos));
        pos = end;
    }
}

// The largest count of any dimension card, the largest grid and the largest day accepted: beyond
// them the arrays sized from the cards would not fit in memory, or a day would not convert to an
// integer day.
constexpr int kMaxCount = 100000;
constexpr long long kMaxCells = 10000000;
constexpr long long kMaxCellValues = 250000000;
constexpr int kMaxDay = 1000000;
// A largest time step above a day, and a kinetic coefficient beyond a million, are no values of a
// water body (warned); a year beyond four digits cannot be written in the outputs (refused).
constexpr float kLongestStep = 86400.0f;
constexpr float kLargestCoefficient = 1.0e6f;
constexpr int kLastYear = 9999;

// Reads the cards of unit 10 in order, naming the card, the line and the field in every error.
class CardReader {
public:
    explicit CardReader(State& s) : u_(s.units), s_(s) {}

    // Passes the ignored line(s) and the header line of a card, noting where its data begins.
    void card(int number, const char* label, int ignored = 1) {
        number_ = number;
        label_ = label;
        for (int k = 0; k < ignored; ++k) pass_line("its ignored line");
        pass_line("its header line");
        s_.CARD_LINE.at(static_cast<std::size_t>(number)) = u_.line(CONTROL_UNIT) + 1;
        s_.CARD_LABEL.at(static_cast<std::size_t>(number)) = label;
    }

    // A data line whose content is not read (a card or row with nothing to read).
    void blank_line() { pass_line("a data line"); }

    // One data line of fields for object j (0: a card of scalars); names lists the fields.
    void line(const Format& f, std::initializer_list<InItem> items, std::string_view names, int j = 0,
              int first_column = 9) {
        read(f, std::span<const InItem>(items.begin(), items.size()), first_column, [&](int field) {
            std::string n = word(names, field);
            return j > 0 && !n.empty() ? indexed(n, j) : n;
        });
    }

    // One data line through f; first_column is where field 1 begins, name(k) names field k.
    template <class Name>
    void read(const Format& f, std::span<const InItem> items, int first_column, Name&& name) {
        if (u_.at_end(CONTROL_UNIT)) {
            std::string first = name(1);
            throw InputError(next_line(), "missing record: the file ends where card " + std::to_string(number_) +
                                              " \"" + label_ + "\" expects a data line" +
                                              (first.empty() ? "" : " beginning with " + first));
        }
        try {
            u_.read(CONTROL_UNIT, f, items);
        } catch (const InputError& e) {
            int column = e.where().column;
            std::string field = column >= first_column ? name((column - first_column) / 8 + 1) : "";
            throw InputError(e.where(), e.message() + in_card(field));
        }
        warn_absurd_reals(items, name);
    }

    // Warns (once for the control file) of a real no water body has: a largest time step above
    // a day, or a kinetic coefficient beyond a million either way.
    template <class Name>
    void warn_absurd_reals(std::span<const InItem> items, Name&& name) {
        const bool step = number_ == 9, kinetic = number_ >= 107 && number_ <= 142;
        if (!step && !kinetic) return;
        for (std::size_t k = 0; k < items.size(); ++k) {
            if (items[k].kind() != InItem::Kind::Real) continue;
            const float v = *static_cast<const float*>(items[k].target());
            const float bound = step ? kLongestStep : kLargestCoefficient;
            if (std::fabs(v) <= bound) continue;
            warn_input_value(s_, CONTROL_FILE, u_.line(CONTROL_UNIT),
                             name(static_cast<int>(k) + 1) + " = " + shown(v) + (step ? " s" : "") + " lies outside " +
                                 (step ? "0" : "-" + shown(bound)) + " to " + shown(bound) + (step ? " s" : "") +
                                 in_card());
        }
    }

    // One data line for each object 1..n; a card with no objects still has one line.
    template <class Fn>
    void objects(int n, Fn&& read_object) {
        if (n <= 0) {
            blank_line();
            return;
        }
        for (int j = 1; j <= n; ++j) read_object(j);
    }

    // n values (at(1)..at(n)) nine to a line, continuation lines ignoring columns 1-8; a count
    // of zero or below still reads one line. name(v) names value v in messages.
    // check(v, field) runs for every value once its line is read, so a refusal names that line.
    template <class At, class Name, class Check = decltype([](int, int) {})>
    void values(const Format& f, int n, At&& at, Name&& name, int first_column = 9, Check&& check = {}) {
        if (n <= 0) {
            blank_line();
            return;
        }
        std::vector<InItem> items;
        for (int v = 1; v <= n; v += 9) {
            items.clear();
            const int count = std::min(9, n - v + 1);
            for (int k = 0; k < count; ++k) items.emplace_back(&at(v + k));
            read(f, items, first_column, [&](int field) { return name(v + field - 1); });
            for (int k = 0; k < count; ++k) check(v + k, k + 1);
        }
    }

    // A list of n values of a one-dimensional array.
    template <class T>
    void list(const Format& f, int n, rt::Array1<T>& a, const char* name) {
        values(f, n, [&](int v) -> T& { return a(v); }, [&](int v) { return indexed(name, v); });
    }
    // A row whose values go down column col: a(1..n, col).
    template <class T>
    void column_row(const Format& f, int n, rt::Array2<T>& a, int col, const char* name) {
        values(f, n, [&](int v) -> T& { return a(v, col); }, [&](int v) { return indexed(name, v, col); });
    }
    // Segment numbers that index the grid: each must lie within 1..imx. col 0 reads the list a(1..n).
    void segment_row(const Format& f, int n, rt::Array2<int>& a, int col, const char* name, int imx) {
        values(
            f, n, [&](int v) -> int& { return a(v, col); }, [&](int v) { return indexed(name, v, col); }, 9,
            [&](int v, int field) { within_grid(a(v, col), indexed(name, v, col), imx, field); });
    }
    void segment_list(const Format& f, int n, rt::Array1<int>& a, const char* name, int imx) {
        values(
            f, n, [&](int v) -> int& { return a(v); }, [&](int v) { return indexed(name, v); }, 9,
            [&](int v, int field) { within_grid(a(v), indexed(name, v), imx, field); });
    }
    void within_grid(int segment, const std::string& name, int imx, int field) const {
        if (segment < 1 || segment > imx)
            refuse(field, name + " = " + std::to_string(segment) + " lies outside segments 1 to " +
                              std::to_string(imx));
    }
    // A row whose values go along row r: a(r, 1..n).
    template <class T>
    void plain_row(const Format& f, int n, rt::Array2<T>& a, int r, const char* name) {
        values(f, n, [&](int v) -> T& { return a(r, v); }, [&](int v) { return indexed(name, r, v); });
    }
    // Rows 1..n, each through read_row; a card with no rows still has one line.
    template <class Fn>
    void rows(int n, Fn&& read_row) { objects(n, read_row); }

    // Refuses a count above the extent of the array its values go to; field is the count's
    // field on the line just read.
    void limit(int count, int extent, const std::string& count_name, const char* extent_name, int field) const {
        if (count > extent)
            throw InputError(at_field(field), count_name + " = " + std::to_string(count) + " exceeds its limit " +
                                                   extent_name + " = " + std::to_string(extent) + in_card());
    }

    // Refuses a value below its least, at a field of the line just read.
    void at_least(int value, int least, const char* name, int field) const {
        if (value < least)
            refuse(field, std::string(name) + " = " + std::to_string(value) + " is below its least value " +
                              std::to_string(least));
    }
    // Refuses a count whose arrays could not be held, at its field of the line just read.
    void counts(std::initializer_list<int> values, std::string_view names) const {
        int field = 1;
        for (int v : values) {
            if (v > kMaxCount)
                refuse(field, word(names, field) + " = " + std::to_string(v) + " exceeds the largest count " +
                                  std::to_string(kMaxCount) + " whose arrays this model can hold");
            ++field;
        }
    }
    // Refuses a negative count at its field of the line just read: no object list has fewer than
    // none, and the arrays and loops sized by it would run below their first element.
    void not_negative(std::initializer_list<int> values, std::string_view names) const {
        int field = 1;
        for (int v : values) {
            not_negative_at(v, word(names, field), field);
            ++field;
        }
    }
    void not_negative_at(int count, const std::string& name, int field) const {
        if (count < 0)
            refuse(field, name + " = " + std::to_string(count) + " is a negative count; a count is 0 or more");
    }
    // A count that sizes arrays of its own (a list read after its card): 0 to the largest count.
    void sizing_count(int count, const std::string& name, int field) const {
        not_negative_at(count, name, field);
        if (count > kMaxCount)
            refuse(field, name + " = " + std::to_string(count) + " exceeds the largest count " +
                              std::to_string(kMaxCount) + " whose arrays this model can hold");
    }
    void day_in_range(float day, const char* name, int field) const {
        if (!(std::fabs(day) <= kMaxDay))
            refuse(field, std::string(name) + " = " + shown(day) + " lies outside days -" +
                              std::to_string(kMaxDay) + " to " + std::to_string(kMaxDay));
    }

    // A value refused for what it is, at a field of the line just read.
    [[noreturn]] void refuse(int field, const std::string& message) const {
        throw InputError(at_field(field), message + in_card());
    }

private:
    // " (card 6 "TIME CON")", or " (field TMEND of card 6 "TIME CON")".
    std::string in_card(const std::string& field = "") const {
        return " (" + (field.empty() ? std::string() : "field " + field + " of ") + "card " +
               std::to_string(number_) + " \"" + label_ + "\")";
    }

    rt::Where at_field(int field) const {
        return rt::Where{CONTROL_UNIT, CONTROL_FILE, u_.line(CONTROL_UNIT), 9 + 8 * (field - 1)};
    }

    rt::Where next_line() const { return rt::Where{CONTROL_UNIT, CONTROL_FILE, u_.line(CONTROL_UNIT) + 1, 1}; }

    void pass_line(const char* what) {
        std::string text;
        if (!u_.read_line(CONTROL_UNIT, text))
            throw InputError(next_line(), std::string("missing record: the file ends where card ") +
                                              std::to_string(number_) + " \"" + label_ + "\" expects " + what);
    }

    rt::Units& u_;
    State& s_;
    int number_ = 0;
    std::string label_;
};

// The arrays sized by two or three counts at once (constituents by branches and layers, dates by
// constituents, withdrawals by gates ...): each must hold at most kMaxCellValues values. `what`
// names the product in the message; field is the field of the card just read that it is refused at.
struct Product {
    long long value;
    const char* what;
};
void refuse_large_products(const CardReader& r, std::initializer_list<Product> products, int field) {
    for (const Product& p : products)
        if (p.value > kMaxCellValues)
            r.refuse(field, std::string(p.what) + " = " + std::to_string(p.value) + " exceeds the " +
                                std::to_string(kMaxCellValues) + " values whose arrays this model can hold");
}

// Card 3: the structure counts, with the inflows NTRT and withdrawals NWDT they make.
void check_structure_products(const CardReader& r, const State& s) {
    const long long structures = 0LL + s.NGT + s.NSP + s.NPI + s.NPU;
    const long long ntrt = s.NTR + structures, nwdt = s.NWD + structures;
    refuse_large_products(r, {{nwdt * s.NGT, "NWDT x NGT"}, {ntrt * s.KMX, "KMX x NTRT"}, {nwdt * s.KMX, "KMX x NWDT"}},
                          5);
    refuse_large_products(r, {{1LL * s.NST * s.NBR, "NST x NBR"}}, 2);
}

// Card 4: the constituents NCT by layers and branches, waterbodies and inflows.
void check_constituent_products(const CardReader& r, const State& s) {
    const long long nct = 14LL + s.NGC + s.NSS + s.NAL + s.NBOD;
    const long long ntrt = 0LL + s.NTR + s.NGT + s.NSP + s.NPI + s.NPU;
    refuse_large_products(r,
                          {{nct * s.KMX * s.NBR, "NCT x KMX x NBR"},
                           {nct * s.KMX * s.NWB, "NCT x KMX x NWB"},
                           {nct * ntrt, "NCT x NTRT"},
                           {1LL * s.KMX * s.NWB * std::max(s.NEP, 1), "KMX x NWB x NEPT"}},
                          1);
}

// Card 5: the date lists NDAY by constituents, derived constituents and waterbodies.
void check_date_products(const CardReader& r, const State& s) {
    refuse_large_products(r,
                          {{1LL * s.NCT * s.NDAY, "NCT x NDAY"},
                           {1LL * State::NDC * s.NDAY, "NDC x NDAY"},
                           {1LL * s.NDAY * s.NWB, "NDAY x NWB"}},
                          1);
}

// A pipe's length and end drop, which give its slope angle asin(drop/length): a pipe of no
// length, or one whose ends drop more than its length, has none.
void check_pipe_geometry(const CardReader& r, const State& s, int j) {
    const float length = s.DLXPI(j), drop = std::fabs(s.EUPI(j) - s.EDPI(j));
    if (!(length > 0.0f))
        r.refuse(6, indexed("DLXPI", j) + " = " + shown(length) + " m: a pipe's length lies above 0");
    if (drop > length)
        r.refuse(4, "the ends of pipe " + std::to_string(j) + " drop " + shown(drop) + " m (EUPI = " +
                        shown(s.EUPI(j)) + ", EDPI = " + shown(s.EDPI(j)) + "), more than its length DLXPI = " +
                        shown(length) + " m");
}

// Notes where a file name stands (card, data line, field) for the refusal of a file that
// cannot be opened.
void note_file_name(State& s, const rt::Name& fn, int card, int offset, const std::string& field) {
    if (fn.blank()) return;
    s.NAMED_FILES.push_back({fn.trimmed(), card, s.CARD_LINE.at(static_cast<std::size_t>(card)) + offset, field});
}

// The outputs write the year in four digits: the starting year, and the year the run reaches by
// its ending day, lie within 0 to 9999.
void check_year(const CardReader& r, const State& s) {
    const long long last = 0LL + s.YEAR + static_cast<long long>(std::max(s.TMEND, 0.0f) / 365.0f);
    if (s.YEAR < 0 || last > kLastYear)
        r.refuse(3, "YEAR = " + std::to_string(s.YEAR) +
                        (last != s.YEAR ? " (the run reaches year " + std::to_string(last) + ")" : std::string()) +
                        " cannot be written in the outputs' four digits: a year lies within 0 to " +
                        std::to_string(kLastYear));
}

}  // namespace

void read_control_dimensions(State& s) {
    if (s.clock != nullptr) s.CPU_START = static_cast<float>(s.clock->cpu_seconds());
    s.CONFN = CONTROL_FILE;
    s.units.open(CONTROL_UNIT, CONTROL_FILE, rt::Status::Old, rt::Form::Formatted);
    if (s.TITLE.size() != 11) s.TITLE.allocate(11);

    const Formats& f = formats();
    CardReader r(s);
    r.card(1, "TITLE C ", 2);
    for (int k = 1; k <= 10; ++k) r.line(f.name, {&s.TITLE(k)}, "TITLE", k);
    r.card(2, "GRID    ");
    r.line(f.ints, {&s.NWB, &s.NBR, &s.IMX, &s.KMX}, "NWB NBR IMX KMX");
    // A grid holds at least one waterbody and branch, and a boundary segment and layer on each
    // side of its active cells.
    r.at_least(s.NWB, 1, "NWB", 1);
    r.at_least(s.NBR, 1, "NBR", 2);
    r.at_least(s.IMX, 3, "IMX", 3);
    r.at_least(s.KMX, 3, "KMX", 4);
    r.counts({s.NWB, s.NBR, s.IMX, s.KMX}, "NWB NBR IMX KMX");
    if (1LL * s.IMX * s.KMX > kMaxCells)
        r.refuse(4, "IMX x KMX = " + std::to_string(1LL * s.IMX * s.KMX) + " cells exceeds the " +
                        std::to_string(kMaxCells) + " cells whose arrays this model can hold");
    r.card(3, "IN/OUTFL");
    r.line(f.ints, {&s.NTR, &s.NST, &s.NIW, &s.NWD, &s.NGT, &s.NSP, &s.NPI, &s.NPU},
           "NTR NST NIW NWD NGT NSP NPI NPU");
    r.counts({s.NTR, s.NST, s.NIW, s.NWD, s.NGT, s.NSP, s.NPI, s.NPU}, "NTR NST NIW NWD NGT NSP NPI NPU");
    r.not_negative({s.NTR, s.NST, s.NIW, s.NWD, s.NGT, s.NSP, s.NPI, s.NPU}, "NTR NST NIW NWD NGT NSP NPI NPU");
    // The tributaries take the first inflow slots and the withdrawals the first withdrawal slots;
    // a negative structure count would leave fewer slots than their lists fill.
    const long long structures = 0LL + s.NGT + s.NSP + s.NPI + s.NPU;
    auto slots = [&](int n) { return static_cast<int>(std::clamp(n + structures, 0LL, 0LL + INT_MAX)); };
    r.limit(s.NTR, slots(s.NTR), "NTR", "NTRT", 1);
    r.limit(s.NWD, slots(s.NWD), "NWD", "NWDT", 4);
    check_structure_products(r, s);
    r.card(4, "CONSTITU");
    r.line(f.ints, {&s.NGC, &s.NSS, &s.NAL, &s.NEP, &s.NBOD}, "NGC NSS NAL NEP NBOD");
    r.counts({s.NGC, s.NSS, s.NAL, s.NEP, s.NBOD}, "NGC NSS NAL NEP NBOD");
    r.not_negative({s.NGC, s.NSS, s.NAL, s.NEP, s.NBOD}, "NGC NSS NAL NEP NBOD");
    {
        const long long planes = 14LL + s.NGC + s.NSS + s.NAL + s.NBOD + std::max(0, s.NEP) + State::NDC + State::NFL;
        const long long cells = 1LL * s.IMX * s.KMX;
        if (cells * planes > kMaxCellValues)
            r.refuse(1, "a grid of " + std::to_string(cells) + " cells with " + std::to_string(planes) +
                            " constituent, epiphyton, derived and flux planes exceeds the " +
                            std::to_string(kMaxCellValues) + " values whose arrays this model can hold");
    }
    check_constituent_products(r, s);
    r.card(5, "MISCELL ");
    r.line(f.ints, {&s.NDAY}, "NDAY");
    r.counts({s.NDAY}, "NDAY");
    r.not_negative({s.NDAY}, "NDAY");
    compute_derived_counts(s);
    check_date_products(r, s);
}

void read_control_cards(State& s) {
    const Formats& f = formats();
    CardReader r(s);
    const int NHY = State::NHY, NDC = State::NDC, NFL = State::NFL;

    // ---- time control ----
    r.card(6, "TIME CON");
    r.line(f.c6, {&s.TMSTRT, &s.TMEND, &s.YEAR}, "TMSTRT TMEND YEAR");
    // Days are counted in whole days as integers and stepped in 4-byte reals: a day beyond a
    // million is no date of a simulation.
    r.day_in_range(s.TMSTRT, "TMSTRT", 1);
    r.day_in_range(s.TMEND, "TMEND", 2);
    check_year(r, s);
    r.card(7, "DLT CON ");
    r.line(f.c7, {&s.NDLT, &s.DLTMIN}, "NDLT DLTMIN");
    r.not_negative_at(s.NDLT, "NDLT", 1);
    r.limit(s.NDLT, std::min({s.DLTD.extent1(), s.DLTMAX.extent1(), s.DLTF.extent1()}), "NDLT", "NDAY", 1);
    r.card(8, "DLT DATE");
    r.list(f.reals, s.NDLT, s.DLTD, "DLTD");
    r.card(9, "DLT MAX ");
    // A largest step below the smallest would take the run through billions of steps.
    r.values(
        f.reals, s.NDLT, [&](int v) -> float& { return s.DLTMAX(v); }, [&](int v) { return indexed("DLTMAX", v); },
        9, [&](int v, int field) {
            if (s.DLTMAX(v) < s.DLTMIN)
                r.refuse(field, indexed("DLTMAX", v) + " = " + shown(s.DLTMAX(v)) +
                                    " s is below DLTMIN = " + shown(s.DLTMIN) + " s");
        });
    r.card(10, "DLT FRN ");
    r.list(f.reals, s.NDLT, s.DLTF, "DLTF");
    r.card(11, "DLT LIMI");
    r.objects(s.NWB, [&](int jw) { r.line(f.keys, {&s.VISC(jw), &s.CELC(jw)}, "VISC CELC", jw); });

    // ---- grid and waterbodies ----
    r.card(12, "BRANCH G");
    r.objects(s.NBR, [&](int jb) {
        r.line(f.c12, {&s.US(jb), &s.DS(jb), &s.UHS(jb), &s.DHS(jb), &s.UQB(jb), &s.DQB(jb), &s.NL(jb), &s.SLOPE(jb)},
               "US DS UHS DHS UQB DQB NL SLOPE", jb);
        // No segment holds more than KMX-2 active layers: a larger minimum leaves the branch empty.
        if (s.NL(jb) > s.KMX - 2)
            r.refuse(7, indexed("NL", jb) + " = " + std::to_string(s.NL(jb)) + " exceeds the " +
                            std::to_string(s.KMX - 2) + " layers a segment can hold (KMX-2)");
    });
    r.card(13, "LOCATION");
    r.objects(s.NWB, [&](int jw) {
        r.line(f.c13, {&s.LAT(jw), &s.LONG(jw), &s.ELBOT(jw), &s.BS(jw), &s.BE(jw), &s.JBDN(jw)},
               "LAT LONG ELBOT BS BE JBDN", jw);
    });
    r.card(14, "INIT CND");
    r.objects(s.NWB, [&](int jw) { r.line(f.c14, {&s.T2I(jw), &s.ICEI(jw), &s.WTYPEC(jw)}, "T2I ICEI WTYPEC", jw); });
    r.card(15, "CALCULAT");
    r.objects(s.NWB, [&](int jw) {
        r.line(f.keys, {&s.VBC(jw), &s.EBC(jw), &s.MBC(jw), &s.PQC(jw), &s.EVC(jw), &s.PRC(jw)},
               "VBC EBC MBC PQC EVC PRC", jw);
    });
    r.card(16, "DEAD SEA");
    r.objects(s.NWB, [&](int jw) {
        r.line(f.keys, {&s.WINDC(jw), &s.QINC(jw), &s.QOUTC(jw), &s.HEATC(jw)}, "WINDC QINC QOUTC HEATC", jw);
    });
    r.card(17, "INTERPOL");
    r.objects(s.NBR, [&](int jb) { r.line(f.keys, {&s.QINIC(jb), &s.DTRIC(jb), &s.HDIC(jb)}, "QINIC DTRIC HDIC", jb); });
    r.card(18, "HEAT EXC");
    r.objects(s.NWB, [&](int jw) {
        r.line(f.c18, {&s.SLHTC(jw), &s.SROC(jw), &s.RHEVC(jw), &s.METIC(jw), &s.FETCHC(jw), &s.AFW(jw), &s.BFW(jw),
                       &s.CFW(jw), &s.WINDH(jw)},
               "SLHTC SROC RHEVC METIC FETCHC AFW BFW CFW WINDH", jw);
    });
    r.card(19, "ICE COVE");
    r.objects(s.NWB, [&](int jw) {
        r.line(f.c19, {&s.ICEC(jw), &s.SLICEC(jw), &s.ALBEDO(jw), &s.HWI(jw), &s.BETAI(jw), &s.GAMMAI(jw),
                       &s.ICEMIN(jw), &s.ICET2(jw)},
               "ICEC SLICEC ALBEDO HWI BETAI GAMMAI ICEMIN ICET2", jw);
    });
    r.card(20, "TRANSPOR");
    r.objects(s.NWB, [&](int jw) { r.line(f.c20, {&s.SLTRC(jw), &s.THETA(jw)}, "SLTRC THETA", jw); });
    r.card(21, "HYD COEF");
    r.objects(s.NWB, [&](int jw) {
        r.line(f.c21, {&s.AX(jw), &s.DX(jw), &s.CBHE(jw), &s.TSED(jw), &s.FI(jw), &s.TSEDF(jw), &s.FRICC(jw)},
               "AX DX CBHE TSED FI TSEDF FRICC", jw);
    });
    r.card(22, "EDDY VIS");
    r.objects(s.NWB, [&](int jw) { r.line(f.c22, {&s.AZC(jw), &s.AZSLC(jw), &s.AZMAX(jw)}, "AZC AZSLC AZMAX", jw); });

    // ---- outlet structures: rows of NSTR(JB) values for each branch ----
    r.card(23, "N STRUC ");
    r.objects(s.NBR, [&](int jb) {
        r.line(f.ints, {&s.NSTR(jb)}, "NSTR", jb);
        r.not_negative_at(s.NSTR(jb), indexed("NSTR", jb), 1);
        r.limit(s.NSTR(jb), s.ESTR.extent1(), indexed("NSTR", jb), "NST", 1);
    });
    r.card(24, "STR INT ");
    r.rows(s.NBR, [&](int jb) { r.column_row(f.keys, s.NSTR(jb), s.STRIC, jb, "STRIC"); });
    r.card(25, "STR TOP ");
    r.rows(s.NBR, [&](int jb) { r.column_row(f.ints, s.NSTR(jb), s.KTSTR, jb, "KTSTR"); });
    r.card(26, "STR BOT ");
    r.rows(s.NBR, [&](int jb) { r.column_row(f.ints, s.NSTR(jb), s.KBSTR, jb, "KBSTR"); });
    r.card(27, "STR SINK");
    r.rows(s.NBR, [&](int jb) { r.column_row(f.keys, s.NSTR(jb), s.SINKC, jb, "SINKC"); });
    r.card(28, "STR ELEV");
    r.rows(s.NBR, [&](int jb) { r.column_row(f.reals, s.NSTR(jb), s.ESTR, jb, "ESTR"); });
    r.card(29, "STR WIDT");
    r.rows(s.NBR, [&](int jb) { r.column_row(f.reals, s.NSTR(jb), s.WSTR, jb, "WSTR"); });

    // ---- pipes, spillways, gates, pumps ----
    r.card(30, "PIPES   ");
    r.objects(s.NPI, [&](int j) {
        r.line(f.c30, {&s.IUPI(j), &s.IDPI(j), &s.EUPI(j), &s.EDPI(j), &s.WPI(j), &s.DLXPI(j), &s.FPI(j), &s.FMINPI(j),
                       &s.LATPIC(j)},
               "IUPI IDPI EUPI EDPI WPI DLXPI FPI FMINPI LATPIC", j);
        check_pipe_geometry(r, s, j);
    });
    r.card(31, "PIPE UP ");
    r.objects(s.NPI, [&](int j) {
        r.line(f.place, {&s.PUPIC(j), &s.ETUPI(j), &s.EBUPI(j), &s.KTUPI(j), &s.KBUPI(j)},
               "PUPIC ETUPI EBUPI KTUPI KBUPI", j);
    });
    r.card(32, "PIPE DOW");
    r.objects(s.NPI, [&](int j) {
        r.line(f.place, {&s.PDPIC(j), &s.ETDPI(j), &s.EBDPI(j), &s.KTDPI(j), &s.KBDPI(j)},
               "PDPIC ETDPI EBDPI KTDPI KBDPI", j);
    });
    r.card(33, "SPILLWAY");
    r.objects(s.NSP, [&](int j) {
        r.line(f.c33, {&s.IUSP(j), &s.IDSP(j), &s.ESP(j), &s.A1SP(j), &s.B1SP(j), &s.A2SP(j), &s.B2SP(j), &s.LATSPC(j)},
               "IUSP IDSP ESP A1SP B1SP A2SP B2SP LATSPC", j);
    });
    r.card(34, "SPILL UP");
    r.objects(s.NSP, [&](int j) {
        r.line(f.place, {&s.PUSPC(j), &s.ETUSP(j), &s.EBUSP(j), &s.KTUSP(j), &s.KBUSP(j)},
               "PUSPC ETUSP EBUSP KTUSP KBUSP", j);
    });
    r.card(35, "SPILL DO");
    r.objects(s.NSP, [&](int j) {
        r.line(f.place, {&s.PDSPC(j), &s.ETDSP(j), &s.EBDSP(j), &s.KTDSP(j), &s.KBDSP(j)},
               "PDSPC ETDSP EBDSP KTDSP KBDSP", j);
    });
    r.card(36, "SPILL GA");
    r.objects(s.NSP, [&](int j) {
        r.line(f.gas, {&s.GASSPC(j), &s.EQSP(j), &s.AGASSP(j), &s.BGASSP(j), &s.CGASSP(j)},
               "GASSPC EQSP AGASSP BGASSP CGASSP", j);
    });
    r.card(37, "GATES   ");
    r.objects(s.NGT, [&](int j) {
        r.line(f.c37, {&s.IUGT(j), &s.IDGT(j), &s.EGT(j), &s.A1GT(j), &s.B1GT(j), &s.G1GT(j), &s.A2GT(j), &s.B2GT(j),
                       &s.G2GT(j), &s.LATGTC(j)},
               "IUGT IDGT EGT A1GT B1GT G1GT A2GT B2GT G2GT LATGTC", j);
    });
    r.card(38, "GATE WEI");
    r.objects(s.NGT, [&](int j) {
        r.line(f.c38, {&s.GTA1(j), &s.GTB1(j), &s.GTA2(j), &s.GTB2(j), &s.DYNGTC(j)}, "GTA1 GTB1 GTA2 GTB2 DYNGTC", j);
    });
    r.card(39, "GATE UP ");
    r.objects(s.NGT, [&](int j) {
        r.line(f.place, {&s.PUGTC(j), &s.EUTGT(j), &s.EUBGT(j), &s.KTUGT(j), &s.KBUGT(j)},
               "PUGTC EUTGT EUBGT KTUGT KBUGT", j);
    });
    r.card(40, "GATE DOW");
    r.objects(s.NGT, [&](int j) {
        r.line(f.place, {&s.PDGTC(j), &s.EDTGT(j), &s.EDBGT(j), &s.KTDGT(j), &s.KBDGT(j)},
               "PDGTC EDTGT EDBGT KTDGT KBDGT", j);
    });
    r.card(41, "GATE GAS");
    r.objects(s.NGT, [&](int j) {
        r.line(f.gas, {&s.GASGTC(j), &s.EQGT(j), &s.AGASGT(j), &s.BGASGT(j), &s.CGASGT(j)},
               "GASGTC EQGT AGASGT BGASGT CGASGT", j);
    });
    r.card(42, "PUMPS 1 ");
    r.objects(s.NPU, [&](int j) {
        r.line(f.c30, {&s.IUPU(j), &s.IDPU(j), &s.EPU(j), &s.STRTPU(j), &s.ENDPU(j), &s.EONPU(j), &s.EOFFPU(j),
                       &s.QPU(j), &s.LATPUC(j)},
               "IUPU IDPU EPU STRTPU ENDPU EONPU EOFFPU QPU LATPUC", j);
    });
    r.card(43, "PUMPS 2 ");
    r.objects(s.NPU, [&](int j) {
        r.line(f.place, {&s.PPUC(j), &s.ETPU(j), &s.EBPU(j), &s.KTPU(j), &s.KBPU(j)}, "PPUC ETPU EBPU KTPU KBPU", j);
    });

    // ---- internal weirs, withdrawals, tributaries ----
    r.card(44, "WEIR SEG");
    r.list(f.ints, s.NIW, s.IWR, "IWR");
    r.card(45, "WEIR TOP");
    r.list(f.ints, s.NIW, s.KTWR, "KTWR");
    r.card(46, "WEIR BOT");
    r.list(f.ints, s.NIW, s.KBWR, "KBWR");
    r.card(47, "WD INT  ");
    r.list(f.keys, s.NWD, s.WDIC, "WDIC");
    r.card(48, "WD SEG  ");
    r.list(f.ints, s.NWD, s.IWD, "IWD");
    r.card(49, "WD ELEV ");
    r.list(f.reals, s.NWD, s.EWD, "EWD");
    r.card(50, "WD TOP  ");
    r.list(f.ints, s.NWD, s.KTWD, "KTWD");
    r.card(51, "WD BOT  ");
    r.list(f.ints, s.NWD, s.KBWD, "KBWD");
    r.card(52, "TRIB PLA");
    r.list(f.keys, s.NTR, s.PTRC, "PTRC");
    r.card(53, "TRIB INT");
    r.list(f.keys, s.NTR, s.TRIC, "TRIC");
    r.card(54, "TRIB SEG");
    r.list(f.ints, s.NTR, s.ITR, "ITR");
    r.card(55, "TRIB TOP");
    r.list(f.reals, s.NTR, s.ETTR, "ETTR");
    r.card(56, "TRIB BOT");
    r.list(f.reals, s.NTR, s.EBTR, "EBTR");
    r.card(57, "DST TRIB");
    r.objects(s.NBR, [&](int jb) { r.line(f.keys, {&s.DTRC(jb)}, "DTRC", jb); });
    r.card(58, "PUMPBACK");
    r.line(f.ints, {&s.BG, &s.KTG, &s.KBG, &s.BP, &s.KTP, &s.KBP}, "BG KTG KBG BP KTP KBP");

    // ---- output control ----
    r.card(59, "PRINTER ");
    r.line(f.keys, {&s.PRINTC}, "PRINTC");
    r.card(60, "HYD PRIN");
    r.rows(NHY, [&](int jh) { r.plain_row(f.keys, s.NWB, s.HPRWBC, jh, "HPRWBC"); });

    const int nday = std::min({s.SNPD.extent1(), s.SNPF.extent1(), s.SCRD.extent1(), s.SCRF.extent1(),
                               s.PRFD.extent1(), s.PRFF.extent1(), s.SPRD.extent1(), s.SPRF.extent1(),
                               s.VPLD.extent1(), s.VPLF.extent1(), s.CPLD.extent1(), s.CPLF.extent1(),
                               s.FLXD.extent1(), s.FLXF.extent1()});
    r.card(61, "SNP PRIN");
    r.objects(s.NWB, [&](int jw) {
        r.line(f.key_ints, {&s.SNPC(jw), &s.NSNP(jw), &s.NISNP(jw)}, "SNPC NSNP NISNP", jw);
        r.not_negative_at(s.NSNP(jw), indexed("NSNP", jw), 2);
        r.not_negative_at(s.NISNP(jw), indexed("NISNP", jw), 3);
        r.limit(s.NSNP(jw), nday, indexed("NSNP", jw), "NDAY", 2);
        r.limit(s.NISNP(jw), s.ISNP.extent1(), indexed("NISNP", jw), "IMX", 3);
    });
    r.card(62, "SNP DATE");
    r.rows(s.NWB, [&](int jw) { r.column_row(f.reals, s.NSNP(jw), s.SNPD, jw, "SNPD"); });
    r.card(63, "SNP FREQ");
    r.rows(s.NWB, [&](int jw) { r.column_row(f.reals, s.NSNP(jw), s.SNPF, jw, "SNPF"); });
    r.card(64, "SNP SEG ");
    r.rows(s.NWB, [&](int jw) { r.column_row(f.ints, s.NISNP(jw), s.ISNP, jw, "ISNP"); });
    r.card(65, "SCR PRIN");
    r.objects(s.NWB, [&](int jw) {
        r.line(f.key_ints, {&s.SCRC(jw), &s.NSCR(jw)}, "SCRC NSCR", jw);
        r.not_negative_at(s.NSCR(jw), indexed("NSCR", jw), 2);
        r.limit(s.NSCR(jw), nday, indexed("NSCR", jw), "NDAY", 2);
    });
    r.card(66, "SCR DATE");
    r.rows(s.NWB, [&](int jw) { r.column_row(f.reals, s.NSCR(jw), s.SCRD, jw, "SCRD"); });
    r.card(67, "SCR FREQ");
    r.rows(s.NWB, [&](int jw) { r.column_row(f.reals, s.NSCR(jw), s.SCRF, jw, "SCRF"); });
    r.card(68, "PRF PLOT");
    r.objects(s.NWB, [&](int jw) {
        r.line(f.key_ints, {&s.PRFC(jw), &s.NPRF(jw), &s.NIPRF(jw)}, "PRFC NPRF NIPRF", jw);
        r.not_negative_at(s.NPRF(jw), indexed("NPRF", jw), 2);
        r.not_negative_at(s.NIPRF(jw), indexed("NIPRF", jw), 3);
        r.limit(s.NPRF(jw), nday, indexed("NPRF", jw), "NDAY", 2);
        r.limit(s.NIPRF(jw), s.IPRF.extent1(), indexed("NIPRF", jw), "IMX", 3);
    });
    r.card(69, "PRF DATE");
    r.rows(s.NWB, [&](int jw) { r.column_row(f.reals, s.NPRF(jw), s.PRFD, jw, "PRFD"); });
    r.card(70, "PRF FREQ");
    r.rows(s.NWB, [&](int jw) { r.column_row(f.reals, s.NPRF(jw), s.PRFF, jw, "PRFF"); });
    r.card(71, "PRF SEG ");
    r.rows(s.NWB, [&](int jw) { r.segment_row(f.ints, s.NIPRF(jw), s.IPRF, jw, "IPRF", s.IMX); });
    r.card(72, "SPR PLOT");
    r.objects(s.NWB, [&](int jw) {
        r.line(f.key_ints, {&s.SPRC(jw), &s.NSPR(jw), &s.NISPR(jw)}, "SPRC NSPR NISPR", jw);
        r.not_negative_at(s.NSPR(jw), indexed("NSPR", jw), 2);
        r.not_negative_at(s.NISPR(jw), indexed("NISPR", jw), 3);
        r.limit(s.NSPR(jw), nday, indexed("NSPR", jw), "NDAY", 2);
        r.limit(s.NISPR(jw), s.ISPR.extent1(), indexed("NISPR", jw), "IMX", 3);
    });
    r.card(73, "SPR DATE");
    r.rows(s.NWB, [&](int jw) { r.column_row(f.reals, s.NSPR(jw), s.SPRD, jw, "SPRD"); });
    r.card(74, "SPR FREQ");
    r.rows(s.NWB, [&](int jw) { r.column_row(f.reals, s.NSPR(jw), s.SPRF, jw, "SPRF"); });
    r.card(75, "SPR SEG ");
    r.rows(s.NWB, [&](int jw) { r.segment_row(f.ints, s.NISPR(jw), s.ISPR, jw, "ISPR", s.IMX); });
    r.card(76, "VPL PLOT");
    r.objects(s.NWB, [&](int jw) {
        r.line(f.key_ints, {&s.VPLC(jw), &s.NVPL(jw)}, "VPLC NVPL", jw);
        r.not_negative_at(s.NVPL(jw), indexed("NVPL", jw), 2);
        r.limit(s.NVPL(jw), nday, indexed("NVPL", jw), "NDAY", 2);
    });
    r.card(77, "VPL DATE");
    r.rows(s.NWB, [&](int jw) { r.column_row(f.reals, s.NVPL(jw), s.VPLD, jw, "VPLD"); });
    r.card(78, "VPL FREQ");
    r.rows(s.NWB, [&](int jw) { r.column_row(f.reals, s.NVPL(jw), s.VPLF, jw, "VPLF"); });
    r.card(79, "CPL PLOT");
    r.objects(s.NWB, [&](int jw) {
        r.line(f.key_ints, {&s.CPLC(jw), &s.NCPL(jw)}, "CPLC NCPL", jw);
        r.not_negative_at(s.NCPL(jw), indexed("NCPL", jw), 2);
        r.limit(s.NCPL(jw), nday, indexed("NCPL", jw), "NDAY", 2);
    });
    r.card(80, "CPL DATE");
    r.rows(s.NWB, [&](int jw) { r.column_row(f.reals, s.NCPL(jw), s.CPLD, jw, "CPLD"); });
    r.card(81, "CPL FREQ");
    r.rows(s.NWB, [&](int jw) { r.column_row(f.reals, s.NCPL(jw), s.CPLF, jw, "CPLF"); });
    r.card(82, "FLUXES  ");
    r.objects(s.NWB, [&](int jw) {
        r.line(f.key_ints, {&s.FLXC(jw), &s.NFLX(jw)}, "FLXC NFLX", jw);
        r.not_negative_at(s.NFLX(jw), indexed("NFLX", jw), 2);
        r.limit(s.NFLX(jw), nday, indexed("NFLX", jw), "NDAY", 2);
    });
    r.card(83, "FLX DATE");
    r.rows(s.NWB, [&](int jw) { r.column_row(f.reals, s.NFLX(jw), s.FLXD, jw, "FLXD"); });
    r.card(84, "FLX FREQ");
    r.rows(s.NWB, [&](int jw) { r.column_row(f.reals, s.NFLX(jw), s.FLXF, jw, "FLXF"); });

    r.card(85, "TSR PLOT");
    r.line(f.key_ints, {&s.TSRC, &s.NTSR, &s.NITSR}, "TSRC NTSR NITSR");
    r.not_negative_at(s.NTSR, "NTSR", 2);
    r.sizing_count(s.NITSR, "NITSR", 3);
    r.limit(s.NTSR, std::min(s.TSRD.extent1(), s.TSRF.extent1()), "NTSR", "NDAY", 2);
    allocate_time_series(s);
    r.card(86, "TSR DATE");
    r.list(f.reals, s.NTSR, s.TSRD, "TSRD");
    r.card(87, "TSR FREQ");
    r.list(f.reals, s.NTSR, s.TSRF, "TSRF");
    r.card(88, "TSR SEG ");
    r.segment_list(f.ints, s.NITSR, s.ITSR, "ITSR", s.IMX);
    r.card(89, "TSR LAYE");
    r.list(f.reals, s.NITSR, s.ETSR, "ETSR");
    r.card(90, "WITH OUT");
    r.line(f.key_ints, {&s.WDOC, &s.NWDO, &s.NIWDO}, "WDOC NWDO NIWDO");
    r.not_negative_at(s.NWDO, "NWDO", 2);
    r.sizing_count(s.NIWDO, "NIWDO", 3);
    refuse_large_products(r, {{1LL * s.NCT * s.NIWDO, "NCT x NIWDO"}}, 3);
    r.limit(s.NWDO, std::min(s.WDOD.extent1(), s.WDOF.extent1()), "NWDO", "NDAY", 2);
    allocate_withdrawal_outputs(s);
    r.card(91, "WITH DAT");
    r.list(f.reals, s.NWDO, s.WDOD, "WDOD");
    r.card(92, "WITH FRE");
    r.list(f.reals, s.NWDO, s.WDOF, "WDOF");
    r.card(93, "WITH SEG");
    r.segment_list(f.ints, s.NIWDO, s.IWDO, "IWDO", s.IMX);
    r.card(94, "RESTART ");
    r.line(f.c94, {&s.RSOC, &s.NRSO, &s.RSIC}, "RSOC NRSO RSIC");
    r.not_negative_at(s.NRSO, "NRSO", 2);
    r.limit(s.NRSO, std::min(s.RSOD.extent1(), s.RSOF.extent1()), "NRSO", "NDAY", 2);
    r.card(95, "RSO DATE");
    r.list(f.reals, s.NRSO, s.RSOD, "RSOD");
    r.card(96, "RSO FREQ");
    r.list(f.reals, s.NRSO, s.RSOF, "RSOF");

    // ---- constituent control ----
    r.card(97, "CST COMP");
    r.line(f.c97, {&s.CCC, &s.LIMC, &s.CUF}, "CCC LIMC CUF");
    // The kinetics are updated every CUF-th step, so with constituents on CUF divides the step count.
    if (s.CCC == "      ON" && s.CUF < 1)
        r.refuse(3, "CUF = " + std::to_string(s.CUF) +
                        " is below 1; the kinetics update frequency must be at least 1 when constituents are on");
    r.card(98, "CST ACTI");
    r.objects(s.NCT, [&](int jc) { r.line(f.c98, {&s.CNAME(jc), &s.CAC(jc)}, "CNAME CAC", jc, 1); });
    r.card(99, "CST DERI");
    r.rows(NDC, [&](int jd) {
        // The first line holds the name in columns 1-8 and nine keywords; a continuation line
        // holds nine more keywords from column 1.
        const int nwb = std::max(s.NWB, 0);
        std::vector<InItem> items{InItem(&s.CDNAME(jd))};
        for (int jw = 1; jw <= std::min(9, nwb); ++jw) items.emplace_back(&s.CDWBC(jd, jw));
        r.read(f.c99, items, 1, [&](int field) {
            return field == 1 ? indexed("CDNAME", jd) : indexed("CDWBC", jd, field - 1);
        });
        for (int v = 10; v <= nwb; v += 9) {
            items.clear();
            for (int jw = v; jw <= std::min(nwb, v + 8); ++jw) items.emplace_back(&s.CDWBC(jd, jw));
            r.read(f.c99_more, items, 1, [&](int field) { return indexed("CDWBC", jd, v + field - 1); });
        }
    });
    r.card(100, "CST FLUX");
    r.rows(NFL, [&](int jf) { r.plain_row(f.keys, s.NWB, s.CFWBC, jf, "CFWBC"); });
    r.card(101, "CST ICON");
    r.rows(s.NCT, [&](int jc) { r.plain_row(f.reals, s.NWB, s.C2IWB, jc, "C2IWB"); });
    r.card(102, "CST PRIN");
    r.rows(s.NCT, [&](int jc) { r.plain_row(f.keys, s.NWB, s.CPRWBC, jc, "CPRWBC"); });
    r.card(103, "CIN CON ");
    r.rows(s.NCT, [&](int jc) { r.plain_row(f.keys, s.NBR, s.CINBRC, jc, "CINBRC"); });
    r.card(104, "CTR CON ");
    r.rows(s.NCT, [&](int jc) { r.plain_row(f.keys, s.NTR, s.CINTRC, jc, "CINTRC"); });
    r.card(105, "CDT CON ");
    r.rows(s.NCT, [&](int jc) { r.plain_row(f.keys, s.NBR, s.CDTBRC, jc, "CDTBRC"); });
    r.card(106, "CPR CON ");
    r.rows(s.NCT, [&](int jc) { r.plain_row(f.keys, s.NBR, s.CPRBRC, jc, "CPRBRC"); });

    // ---- kinetic coefficients ----
    r.card(107, "EX COEF ");
    r.objects(s.NWB, [&](int jw) {
        r.line(f.c107, {&s.EXH2O(jw), &s.EXSS(jw), &s.EXOM(jw), &s.BETA(jw), &s.EXC(jw), &s.EXIC(jw)},
               "EXH2O EXSS EXOM BETA EXC EXIC", jw);
    });
    r.card(108, "ALG EX  ");
    r.list(f.reals, s.NAL, s.EXA, "EXA");
    r.card(109, "GENERIC ");
    r.objects(s.NGC, [&](int j) {
        r.line(f.reals, {&s.CGQ10(j), &s.CG0DK(j), &s.CG1DK(j), &s.CGS(j)}, "CGQ10 CG0DK CG1DK CGS", j);
    });
    r.card(110, "S SOLIDS");
    r.list(f.reals, s.NSS, s.SSS, "SSS");
    r.card(111, "ALGAL RA");
    r.objects(s.NAL, [&](int j) {
        r.line(f.reals, {&s.AG(j), &s.AR(j), &s.AE(j), &s.AM(j), &s.AS(j), &s.AHSP(j), &s.AHSN(j), &s.AHSSI(j),
                         &s.ASAT(j)},
               "AG AR AE AM AS AHSP AHSN AHSSI ASAT", j);
    });
    r.card(112, "ALGAL TE");
    r.objects(s.NAL, [&](int j) {
        r.line(f.reals, {&s.AT1(j), &s.AT2(j), &s.AT3(j), &s.AT4(j), &s.AK1(j), &s.AK2(j), &s.AK3(j), &s.AK4(j)},
               "AT1 AT2 AT3 AT4 AK1 AK2 AK3 AK4", j);
    });
    r.card(113, "ALG STOI");
    r.objects(s.NAL, [&](int j) {
        r.line(f.c113, {&s.ALGP(j), &s.ALGN(j), &s.ALGC(j), &s.ALGSI(j), &s.ACHLA(j), &s.APOM(j), &s.ANEQN(j),
                        &s.ANPR(j)},
               "ALGP ALGN ALGC ALGSI ACHLA APOM ANEQN ANPR", j);
    });
    // Cards 114-116: one row per epiphyton group (at least one), one value per waterbody.
    r.card(114, "EPIPHYTE");
    r.rows(s.NEPT, [&](int je) { r.column_row(f.keys, s.NWB, s.EPIC, je, "EPIC"); });
    r.card(115, "EPI PRIN");
    r.rows(s.NEPT, [&](int je) { r.column_row(f.keys, s.NWB, s.EPIPRC, je, "EPIPRC"); });
    r.card(116, "EPI INIT");
    r.rows(s.NEPT, [&](int je) { r.column_row(f.reals, s.NWB, s.EPICI, je, "EPICI"); });
    r.card(117, "EPI RATE");
    r.objects(s.NEP, [&](int j) {
        r.line(f.reals, {&s.EG(j), &s.ER(j), &s.EE(j), &s.EM(j), &s.ES(j), &s.EHSP(j), &s.EHSN(j), &s.EHSSI(j)},
               "EG ER EE EM ES EHSP EHSN EHSSI", j);
    });
    r.card(118, "EPI HALF");
    r.objects(s.NEP, [&](int j) {
        r.line(f.c118, {&s.ESAT(j), &s.EHS(j), &s.ENEQN(j), &s.ENPR(j)}, "ESAT EHS ENEQN ENPR", j);
    });
    r.card(119, "EPI TEMP");
    r.objects(s.NEP, [&](int j) {
        r.line(f.reals, {&s.ET1(j), &s.ET2(j), &s.ET3(j), &s.ET4(j), &s.EK1(j), &s.EK2(j), &s.EK3(j), &s.EK4(j)},
               "ET1 ET2 ET3 ET4 EK1 EK2 EK3 EK4", j);
    });
    r.card(120, "EPI STOI");
    r.objects(s.NEP, [&](int j) {
        r.line(f.reals, {&s.EP(j), &s.EN(j), &s.EC(j), &s.ESI(j), &s.ECHLA(j), &s.EPOM(j)}, "EP EN EC ESI ECHLA EPOM",
               j);
    });
    r.card(121, "DOM     ");
    r.objects(s.NWB, [&](int jw) {
        r.line(f.reals, {&s.LDOMDK(jw), &s.RDOMDK(jw), &s.LRDDK(jw)}, "LDOMDK RDOMDK LRDDK", jw);
    });
    r.card(122, "POM     ");
    r.objects(s.NWB, [&](int jw) {
        r.line(f.reals, {&s.LPOMDK(jw), &s.RPOMDK(jw), &s.LRPDK(jw), &s.POMS(jw)}, "LPOMDK RPOMDK LRPDK POMS", jw);
    });
    r.card(123, "OM STOIC");
    r.objects(s.NWB, [&](int jw) {
        r.line(f.reals, {&s.ORGP(jw), &s.ORGN(jw), &s.ORGC(jw), &s.ORGSI(jw)}, "ORGP ORGN ORGC ORGSI", jw);
    });
    r.card(124, "OM RATE ");
    r.objects(s.NWB, [&](int jw) {
        r.line(f.reals, {&s.OMT1(jw), &s.OMT2(jw), &s.OMK1(jw), &s.OMK2(jw)}, "OMT1 OMT2 OMK1 OMK2", jw);
    });
    r.card(125, "CBOD    ");
    r.objects(s.NBOD, [&](int j) { r.line(f.reals, {&s.KBOD(j), &s.TBOD(j), &s.RBOD(j)}, "KBOD TBOD RBOD", j); });
    r.card(126, "CBOD STO");
    r.objects(s.NBOD, [&](int j) { r.line(f.reals, {&s.BODP(j), &s.BODN(j), &s.BODC(j)}, "BODP BODN BODC", j); });
    r.card(127, "PHOSPHOR");
    r.objects(s.NWB, [&](int jw) { r.line(f.reals, {&s.PO4R(jw), &s.PARTP(jw)}, "PO4R PARTP", jw); });
    r.card(128, "AMMONIUM");
    r.objects(s.NWB, [&](int jw) { r.line(f.reals, {&s.NH4R(jw), &s.NH4DK(jw)}, "NH4R NH4DK", jw); });
    r.card(129, "NH4 RATE");
    r.objects(s.NWB, [&](int jw) {
        r.line(f.reals, {&s.NH4T1(jw), &s.NH4T2(jw), &s.NH4K1(jw), &s.NH4K2(jw)}, "NH4T1 NH4T2 NH4K1 NH4K2", jw);
    });
    r.card(130, "NITRATE ");
    r.objects(s.NWB, [&](int jw) { r.line(f.reals, {&s.NO3DK(jw), &s.NO3S(jw)}, "NO3DK NO3S", jw); });
    r.card(131, "NO3 RATE");
    r.objects(s.NWB, [&](int jw) {
        r.line(f.reals, {&s.NO3T1(jw), &s.NO3T2(jw), &s.NO3K1(jw), &s.NO3K2(jw)}, "NO3T1 NO3T2 NO3K1 NO3K2", jw);
    });
    r.card(132, "SILICA  ");
    r.objects(s.NWB, [&](int jw) {
        r.line(f.reals, {&s.DSIR(jw), &s.PSIS(jw), &s.PSIDK(jw), &s.PARTSI(jw)}, "DSIR PSIS PSIDK PARTSI", jw);
    });
    r.card(133, "IRON    ");
    r.objects(s.NWB, [&](int jw) { r.line(f.reals, {&s.FER(jw), &s.FES(jw)}, "FER FES", jw); });
    r.card(134, "SED CO2 ");
    r.objects(s.NWB, [&](int jw) { r.line(f.reals, {&s.CO2R(jw)}, "CO2R", jw); });
    r.card(135, "STOICH 1");
    r.objects(s.NWB, [&](int jw) { r.line(f.reals, {&s.O2NH4(jw), &s.O2OM(jw)}, "O2NH4 O2OM", jw); });
    r.card(136, "STOICH 2");
    r.objects(s.NAL, [&](int j) { r.line(f.reals, {&s.O2AR(j), &s.O2AG(j)}, "O2AR O2AG", j); });
    r.card(137, "STOICH 3");
    r.objects(s.NEPT, [&](int j) { r.line(f.reals, {&s.O2ER(j), &s.O2EG(j)}, "O2ER O2EG", j); });
    r.card(138, "O2 LIMIT");
    r.line(f.reals, {&s.O2LIM}, "O2LIM");
    r.card(139, "SEDIMENT");
    r.objects(s.NWB, [&](int jw) {
        r.line(f.c139, {&s.SEDC(jw), &s.PRNSC(jw), &s.SEDCI(jw), &s.SEDDK(jw), &s.FSOD(jw), &s.FSED(jw)},
               "SEDC PRNSC SEDCI SEDDK FSOD FSED", jw);
    });
    r.card(140, "SOD RATE");
    r.objects(s.NWB, [&](int jw) {
        r.line(f.reals, {&s.SODT1(jw), &s.SODT2(jw), &s.SODK1(jw), &s.SODK2(jw)}, "SODT1 SODT2 SODK1 SODK2", jw);
    });
    r.card(141, "S DEMAND");
    r.list(f.reals, s.IMX, s.SOD, "SOD");
    r.card(142, "REAERATI");
    r.objects(s.NWB, [&](int jw) {
        r.line(f.c142, {&s.REAERC(jw), &s.NEQN(jw), &s.RCOEF1(jw), &s.RCOEF2(jw), &s.RCOEF3(jw), &s.RCOEF4(jw)},
               "REAERC NEQN RCOEF1 RCOEF2 RCOEF3 RCOEF4", jw);
    });

    // ---- file names: one a line, columns 9-80 ----
    auto name = [&](int number, const char* label, rt::Name& fn, const char* field) {
        r.card(number, label);
        r.line(f.name, {&fn}, field);
        note_file_name(s, fn, number, 0, field);
    };
    auto names = [&](int number, const char* label, int n, rt::Array1<rt::Name>& fn, const char* field) {
        r.card(number, label);
        r.objects(n, [&](int j) {
            r.line(f.name, {&fn(j)}, field, j);
            note_file_name(s, fn(j), number, j - 1, indexed(field, j));
        });
    };
    name(143, "RSI FILE", s.RSIFN, "RSIFN");
    name(144, "QWD FILE", s.QWDFN, "QWDFN");
    name(145, "QGT FILE", s.QGTFN, "QGTFN");
    name(146, "WSC FILE", s.WSCFN, "WSCFN");
    name(147, "SHD FILE", s.SHDFN, "SHDFN");
    names(148, "BTH FILE", s.NWB, s.BTHFN, "BTHFN");
    names(149, "MET FILE", s.NWB, s.METFN, "METFN");
    names(150, "EXT FILE", s.NWB, s.EXTFN, "EXTFN");
    names(151, "VPR FILE", s.NWB, s.VPRFN, "VPRFN");
    names(152, "LPR FILE", s.NWB, s.LPRFN, "LPRFN");
    names(153, "QIN FILE", s.NBR, s.QINFN, "QINFN");
    names(154, "TIN FILE", s.NBR, s.TINFN, "TINFN");
    names(155, "CIN FILE", s.NBR, s.CINFN, "CINFN");
    names(156, "QOT FILE", s.NBR, s.QOTFN, "QOTFN");
    names(157, "QTR FILE", s.NTR, s.QTRFN, "QTRFN");
    names(158, "TTR FILE", s.NTR, s.TTRFN, "TTRFN");
    names(159, "CTR FILE", s.NTR, s.CTRFN, "CTRFN");
    names(160, "QDT FILE", s.NBR, s.QDTFN, "QDTFN");
    names(161, "TDT FILE", s.NBR, s.TDTFN, "TDTFN");
    names(162, "CDT FILE", s.NBR, s.CDTFN, "CDTFN");
    names(163, "PRE FILE", s.NBR, s.PREFN, "PREFN");
    names(164, "TPR FILE", s.NBR, s.TPRFN, "TPRFN");
    names(165, "CPR FILE", s.NBR, s.CPRFN, "CPRFN");
    names(166, "EUH FILE", s.NBR, s.EUHFN, "EUHFN");
    names(167, "TUH FILE", s.NBR, s.TUHFN, "TUHFN");
    names(168, "CUH FILE", s.NBR, s.CUHFN, "CUHFN");
    names(169, "EDH FILE", s.NBR, s.EDHFN, "EDHFN");
    names(170, "TDH FILE", s.NBR, s.TDHFN, "TDHFN");
    names(171, "CDH FILE", s.NBR, s.CDHFN, "CDHFN");
    names(172, "SNP FILE", s.NWB, s.SNPFN, "SNPFN");
    names(173, "PRF FILE", s.NWB, s.PRFFN, "PRFFN");
    names(174, "VPL FILE", s.NWB, s.VPLFN, "VPLFN");
    names(175, "CPL FILE", s.NWB, s.CPLFN, "CPLFN");
    names(176, "SPR FILE", s.NWB, s.SPRFN, "SPRFN");
    names(177, "FLX FILE", s.NWB, s.FLXFN, "FLXFN");
    name(178, "TSR FILE", s.TSRFN, "TSRFN");
    name(179, "WDO FILE", s.WDOFN, "WDOFN");

    s.units.close(CONTROL_UNIT);
}

void read_control_file(State& s) {
    read_control_dimensions(s);
    allocate_state(s);
    read_control_cards(s);
}

}  // namespace y4
