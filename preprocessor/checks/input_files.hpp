// The reading that every time-varying input file of the input-file checks shares: the file on the
// input unit, its three header lines, one dated record at a time through a layout, the date checks
// (start, order, end) and the open finding of each kind. The kinds themselves are in
// input_checks.cpp (order of the phase, meteorology, record counts), inflow_checks.cpp (branch and
// tributary inflows, boundary heads), outflow_checks.cpp (outflows, withdrawals, gates, shade,
// restart); the flow and concentration statistics in input_statistics.hpp.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "preprocessor/state/pre_state.hpp"

namespace pre {

void CHECK_INPUT_FILES(PreState& s);  // the time-varying input files

// The record layouts of the input files, parsed once.
struct InputLayouts {
    rt::Format single{"(10F8.0/8X,9F8.0)"};           // day and values, second line after 8 columns
    rt::Format constituents{"(F8.0,1000(F8.0))"};     // day and up to 1000 values on one line
    rt::Format dist_trib_constituents{"(F8.0,100(F8.0))"};
    rt::Format downstream_temperatures{"(10F8.0:/(8X,9F8.0))"};
    rt::Format downstream_constituents{"(10F8.0/(:8X,9F8.0))"};
    rt::Format outflow{"(10F8.0/(9X,9F8.0))"};
    rt::Format gate{"(10F8.0,(:/8X,9F8.0))"};
    rt::Format shade{"(8X,F8.0)"};
    rt::Format dynamic_shade{"(16X,28F8.0)"};
};
const InputLayouts& input_layouts();

// How a kind words its date findings.
struct DateTexts {
    std::string_view starting, after_start, julian, previous;
};
// The texts of most kinds, and the variant that writes no "]" before " > simulation start date".
inline constexpr DateTexts kDates{"Starting date ", "] > simulation start date [TMSTRT=", "Julian date ",
                                  " <= previous date "};
inline constexpr DateTexts kDatesBeforeStart{"Starting date ", " > simulation start date [TMSTRT=", "Julian date ",
                                             " <= previous date "};

// The open finding of a kind. A per-object kind writes first, the object's number, then phrase and
// the file name with "(4(A,I0))"; a single-file kind (phrase empty) writes first and the name with
// "(A)". Concentration files of inflows are warnings, every other kind's an error.
struct OpenFinding {
    constexpr OpenFinding(std::string_view first, std::string_view phrase = {}, bool warning = false)
        : first(first), phrase(phrase), warning(warning) {}
    std::string_view first;
    std::string_view phrase;
    bool warning;
};

// One kind of dated file: its screen heading (none when blank: written once for all its files),
// open finding and date texts.
struct FileKind {
    constexpr FileKind(std::string_view heading, OpenFinding open, DateTexts dates = kDates)
        : heading(heading), open(open), dates(dates) {}
    std::string_view heading;
    OpenFinding open;
    DateTexts dates;
};

// One dated file being checked on the input unit NUNIT. Opening reads the three header lines; then
// read() takes one record at a time (DAY and the bound values), check_dates() and advance() follow
// the common pattern, and finish() makes the ending check and closes the file.
class DatedFile {
public:
    // Opens name as an existing file; opened() is false when it cannot be opened (nothing is read).
    DatedFile(PreState& s, const N72& name, const DateTexts& texts);
    DatedFile(const DatedFile&) = delete;
    DatedFile& operator=(const DatedFile&) = delete;
    ~DatedFile();

    bool opened() const { return opened_; }
    // The places the values after DAY are read into, in record order.
    void bind(std::vector<float*> values);
    // Reads the next record through the layout (list-directed without one); false at the end of
    // the file. A record cut short by the end of the file, or a malformed value, throws InputError.
    bool read(const rt::Format& layout);
    bool read_list();
    // The starting check for the first record (or date), the order check for a later one.
    void check_dates();
    // PREVDAY := DAY and on to the next record (or date).
    void advance();
    int record() const { return j_; }       // 1 for the first record after the header
    int records_read() const { return read_; }
    // The ending check (or, for a file without records, its own finding); closes the file.
    void finish();

private:
    bool read_with(const rt::Format* layout);

    PreState& s_;
    const N72& name_;
    const DateTexts& texts_;
    bool opened_ = false;
    bool finished_ = false;
    int j_ = 1;
    int read_ = 0;
    std::vector<rt::InItem> items_;
};

// The range of a quantity outside which no water body has a value: a value of an input file
// outside it is a mistyped or missing-value code (-999, 1.0E+30) and an error naming the value,
// the day and the file. Only the first such value of a file and quantity is reported.
struct ValueRange {
    std::string_view label;    // "Inflow temperature [T="
    float low, high;
    std::string_view outside;  // "] outside -5 to 100 deg C on day "
    bool holds(float value) const { return value >= low && value <= high; }
};
inline constexpr ValueRange kWaterTemperature{"Water temperature [T=", -5.0f, 100.0f,
                                              "] outside -5 to 100 deg C on day "};
// No water holds more than its own mass (1.0E+06 g/m^3) of a constituent.
inline constexpr ValueRange kConcentration{"Concentration [C=", 0.0f, 1.0e6f, "] outside 0 to 1.0E+06 g/m^3 on day "};
// No river carries a million m^3/s; an outflow or a withdrawal is not negative.
inline constexpr ValueRange kInflowRate{"Flow [Q=", -1.0e6f, 1.0e6f, "] outside -1.0E+06 to 1.0E+06 m^3/s on day "};
inline constexpr ValueRange kOutflowRate{"Flow [Q=", 0.0f, 1.0e6f, "] outside 0 to 1.0E+06 m^3/s on day "};

// The error of a value outside its range, dated DAY; in_name is " in " and the file's name.
void report_outside_range(PreState& s, const ValueRange& range, float value, std::string_view in_name);

class RangeCheck {
public:
    RangeCheck(PreState& s, const ValueRange& range, const N72& name) : s_(s), range_(range), name_(name) {}
    // Checks the value of the record just read (dated DAY).
    void operator()(float value);
    void operator()(const std::vector<float>& values) {
        for (float v : values) (*this)(v);
    }

private:
    PreState& s_;
    const ValueRange& range_;
    const N72& name_;
    bool reported_ = false;
};

// text followed directly by the whole 72-character name, trailing blanks included.
std::string with_name(std::string_view text, const N72& name);
// Passes over the three header lines of the file open on NUNIT; a file that ends within them
// throws InputError.
void read_header(PreState& s);

// Writes the kind's open finding for object index (0 for a single-file kind).
void report_open_failure(PreState& s, const OpenFinding& open, int index, const N72& name);

// Checks one dated file with the common pattern: heading, open (or its open finding), records
// through layout with values read into the bound places, date checks, then on_record (value
// checks and statistics) after each record, the ending check. on_open runs once the file is open,
// on_end after the last record. Returns whether the file opened.
struct FileHooks {
    std::function<void(const DatedFile&)> on_record;
    std::function<void()> on_open = {};
    std::function<void(const DatedFile&)> on_end = {};
};
bool check_dated_file(PreState& s, const FileKind& kind, int index, const N72& name,
                      const rt::Format& layout, std::vector<float*> values, const FileHooks& hooks = {{}});

// The steps of the phase, in their order.
void check_meteorology(PreState& s);
void count_records(PreState& s);
void check_branch_files(PreState& s, int jw, int jb);
void check_tributary_files(PreState& s);
void check_outflows(PreState& s);
void check_withdrawals(PreState& s);
void check_gates(PreState& s);
void check_shade(PreState& s);
void check_restart(PreState& s);

}  // namespace pre
