// Reading the records of a time-varying input file, its read-ahead and its interpolation in time.
// Every file starts with three header lines that are skipped unread.
#include "model/boundary/input_series.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/setup/refuse.hpp"
#include "model/state/messages.hpp"
#include "model/state/state.hpp"
#include "runtime/errors.hpp"

namespace y4 {

namespace {

// Reads fixed-column records into one buffer shared by the files and moves the values into the
// next, in-effect and old slots of each series. RecordReader opens a file, skips its header, scans
// the whole file for date order and rewinds it; its read checks every record for values out of
// range. InputSeries scatters the buffer into its next slots, and take_effect copies those to the
// values in effect and the old copies. A series must be opened, checked and given its first two
// records before advance moves it through time and interpolate blends old and next values.
const rt::Format& single_line_format() {
    static const rt::Format f("(1000F8.0)");
    return f;
}
// The colon ends the read once the list is used up, so a record of exactly 9 values does not
// consume the following line. Longer records repeat the last group, one continuation line for each
// 9 values.
const rt::Format& wrapped_format() {
    static const rt::Format f("(10F8.0:/(8X,9F8.0))");
    return f;
}
const rt::Format& segment_line_format() {
    static const rt::Format f("(8X,29F8.0)");
    return f;
}

std::string day_text(float day) {
    char b[48];
    std::snprintf(b, sizeof b, "%.4f", static_cast<double>(day));
    return b;
}

// The interpolation ratio: 1 at the date in effect, 0 at the next date; not clamped.
// Two records with the same date leave no interval: the record in effect holds (ratio 1)
// rather than a division by zero.
inline float ratio(float nxt, float d, float jday) {
    // With d = 10, nxt = 20 and jday = 12.5 the ratio is 7.5 / 10 = 0.75, so interp takes three
    // quarters of the old value: old 4 and next 8 give 5.
    const float span = nxt - d;
    return span == 0.0f ? 1.0f : (nxt - jday) / span;
}
inline float interp(float r, float nx, float o) { return (1.0f - r) * nx + r * o; }

// What value k of a record of a file of kind tag may hold: values outside [lo, hi] are no values
// of a water body (a warning); below `least` the model would misread the value (a refusal).
struct ValueRange {
    const char* name = nullptr;  // null: the value is not checked
    float lo = 0.0f, hi = 0.0f;
    const char* unit = "";
    bool negative_refused = false;
};

// k counts from 0 and leaves out the day. Tags not listed, such as WSC, QGT, EUH and EDH, fall
// through to an empty range and go unchecked.
ValueRange value_range(std::string_view tag, int k) {
    constexpr float TWO_PI = 6.2831853f;
    auto is = [&](std::initializer_list<std::string_view> tags) {
        return std::find(tags.begin(), tags.end(), tag) != tags.end();
    };
    if (tag == "MET") {
        switch (k) {
            case 0: return {"TAIR", -100.0f, 100.0f, " deg C"};
            case 1: return {"TDEW", -100.0f, 100.0f, " deg C"};
            case 2: return {"WIND", 0.0f, 200.0f, " m/s"};
            case 3: return {"PHI", -TWO_PI, TWO_PI, " rad"};
            case 4: return {"CLOUD", 0.0f, 10.0f, ""};
            default: return {"SRO", 0.0f, 10000.0f, " W/m^2"};
        }
    }
    if (is({"QIN", "QTR", "QDT"})) return {tag.data(), -1.0e6f, 1.0e6f, " m^3/s"};  // the tags are C strings
    if (is({"QOT", "QWD"})) return {tag == "QOT" ? "QSTR" : "QWD", 0.0f, 1.0e6f, " m^3/s"};
    if (is({"TIN", "TTR", "TDT", "TPR", "TUH", "TDH"})) return {"temperature", -5.0f, 100.0f, " deg C"};
    if (is({"CIN", "CTR", "CDT", "CPR", "CUH", "CDH"})) return {"concentration", 0.0f, 1.0e6f, " g/m^3", true};
    if (tag == "PRE") return {"PR", 0.0f, 1.0f, " m/s"};
    if (tag == "EXT") return {"EXH2O", 0.0f, 1000.0f, " /m"};
    return {};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// RecordReader

void RecordReader::check_values(int unit, RecordLayout layout, const char* tag, int n) {
    // Line and column of value k: after the day on one line, or nine to a continuation line.
    const bool wrapped = layout == RecordLayout::Wrapped;
    // The unit stands at the record's last line, so the continuation lines are counted back. For n
    // = 20, nine values sit on the first line and 11 need 1 + 10 / 9 = 2 more, so the record began
    // two lines earlier.
    const int first = s.units.line(unit) - (wrapped && n > 9 ? 1 + (n - 10) / 9 : 0);
    auto at = [&](int k) {
        if (!wrapped || k < 9) return rt::Where{unit, s.units.name(unit), first, 8 * (k + 1) + 1};
        // For k = 19 this gives the second continuation line and column 8 * 2 + 1 = 17, the second
        // value field after the unread columns 1-8.
        return rt::Where{unit, s.units.name(unit), first + 1 + (k - 9) / 9, 8 * ((k - 9) % 9 + 1) + 1};
    };
    for (int k = 0; k < n; ++k) {
        const ValueRange r = value_range(tag, k);
        if (r.name == nullptr) continue;
        const float x = buf_[static_cast<std::size_t>(k)];
        // Written as a test for being inside the range, so a NaN, which fails both comparisons, is
        // reported too.
        if (x >= r.lo && x <= r.hi) continue;
        const std::string what = (std::string_view(r.name) == tag ? std::string(tag)
                                                                  : std::string(tag) + " value " + std::to_string(k + 1) +
                                                                        " (" + r.name + ")") +
                                 " = " + shown(x) + r.unit;
        // Only a negative concentration stops the run; other values out of range are warned of and
        // the loop goes on.
        if (r.negative_refused && x < 0.0f)
            throw rt::InputError(at(k),
                                 what + " is negative: the model would take it as 0; a concentration is 0 or more");
        warn_input_value(s, s.units.name(unit), at(k).line,
                         what + " lies outside " + shown(r.lo) + " to " + shown(r.hi) + r.unit);
    }
}

RecordReader::RecordReader(State& st, int values) : s(st) {
    // The buffer is indexed without a bounds check, so values must cover the largest n passed to
    // read and the 29 values of a segment line. The item list needs one place more, for the day.
    buf_.assign(static_cast<std::size_t>(values), 0.0f);
    items_.reserve(static_cast<std::size_t>(values) + 1);
}

void RecordReader::open(int unit, const std::string& name, const char* tag) {
    if (name.empty())
        throw rt::InputError(rt::Where{unit, name, 0, 0},
                             std::string("no file name given on the \"") + tag + " FILE\" card");
    open_named_input(s, unit, name);
}

void RecordReader::skip_header(int unit, const char* tag) {
    std::string line;
    for (int k = 1; k <= 3; ++k) {
        if (!s.units.read_line(unit, line))
            throw rt::InputError(rt::Where{unit, s.units.name(unit), s.units.line(unit) + 1, 0},
                                 std::string(tag) + " file ends inside its three header lines");
    }
}

void RecordReader::read(int unit, RecordLayout layout, int n, float& day, const char* tag,
                        ReadStage stage, float last_day) {
    // Tested before the read so that the message can say which record is missing and, for a later
    // one, which day the run has reached.
    if (s.units.at_end(unit)) {
        rt::Where where{unit, s.units.name(unit), s.units.line(unit) + 1, 0};
        std::string what = std::string(tag) + " file ends ";
        if (stage == ReadStage::First) {
            what += "before its first record";
        } else if (stage == ReadStage::Second) {
            what += "before its second record (a series file holds at least two records)";
        } else {
            what += "after its last record, dated day " + day_text(last_day) +
                    "; the run at day " + day_text(s.JDAY) +
                    " needs the record after it (the last record must be dated at or after the "
                    "run's ending day " + day_text(s.TMEND) + ")";
        }
        throw rt::InputError(where, what);
    }
    // The day comes first because both layouts begin with it. The values overwrite those of the
    // previous record, so a caller must take them out before the next read.
    items_.clear();
    items_.emplace_back(&day);
    for (int k = 0; k < n; ++k) items_.emplace_back(&buf_[static_cast<std::size_t>(k)]);
    const rt::Format& f = layout == RecordLayout::SingleLine ? single_line_format() : wrapped_format();
    s.units.read(unit, f, std::span<const rt::InItem>(items_.data(), items_.size()));
    check_values(unit, layout, tag, n);
}

void RecordReader::read_segment_line(int unit) {
    items_.clear();
    // A segment line carries no day: value(0) is the field at column 9.
    for (int k = 0; k < 29; ++k) items_.emplace_back(&buf_[static_cast<std::size_t>(k)]);
    s.units.read(unit, segment_line_format(), std::span<const rt::InItem>(items_.data(), items_.size()));
}

// sizes must not be empty, because only the reads inside the loop bring the file nearer its end.
// Each record also passes through check_values here, so a refused value anywhere in the file is
// found at set-up.
void RecordReader::check_dates(int unit, RecordLayout layout, const std::vector<int>& sizes, const char* tag) {
    const std::string name = s.units.name(unit);
    std::vector<std::pair<float, int>> dates;  // the day of each date and the line it begins
    float day = 0.0f;
    while (!s.units.at_end(unit)) {
        const int line = s.units.line(unit) + 1;
        // The records of one date share the variable day, so the day of the last one is kept for
        // the date.
        for (int n : sizes) read(unit, layout, n, day, tag, ReadStage::Later, dates.empty() ? 0.0f : dates.back().first);
        dates.emplace_back(day, line);
    }
    // Rewinding comes before the early return, so that a file with too few dates is also left just
    // after its header.
    s.units.rewind(unit);
    skip_header(unit, tag);
    if (dates.size() < 2) return;
    auto refuse = [&](int line, const std::string& what) {
        throw rt::InputError(rt::Where{unit, name, line, 1}, std::string(tag) + " file: " + what);
    };
    if (dates.front().first > s.JDAY)
        refuse(dates.front().second, "its first record is dated day " + day_text(dates.front().first) +
                                         ", after the run's starting day " + day_text(s.JDAY) +
                                         "; the values before it would be extrapolated (the first record must "
                                         "be dated at or before the start)");
    // Equal dates pass; ratio handles the empty interval they leave.
    for (std::size_t k = 1; k < dates.size(); ++k)
        if (dates[k].first < dates[k - 1].first)
            refuse(dates[k].second, "the record dated day " + day_text(dates[k].first) +
                                        " comes after one dated day " + day_text(dates[k - 1].first) +
                                        "; the records must be in date order");
}

// ---------------------------------------------------------------------------------------------
// InputSeries

void InputSeries::open(RecordReader& in, int u) {
    // The slot is set only after the open succeeds, since a refused file throws first.
    in.open(u, file, tag);
    *unit = u;
}

void InputSeries::skip_header(RecordReader& in) const { in.skip_header(*unit, tag); }

void InputSeries::check_dates(RecordReader& in) const {
    // Without this return an empty list of sizes would keep the reader's loop from ever reaching
    // the end of the file.
    if (records.empty()) return;
    std::vector<int> sizes;
    for (const std::vector<RecordSlot>& record : records) sizes.push_back(static_cast<int>(record.size()));
    in.check_dates(*unit, layout, sizes, tag);
}

void InputSeries::read(RecordReader& in, ReadStage stage, float last_day) {
    // A series without date puts even its first record's day in next_date, where a second read
    // replaces it.
    float& day = stage == ReadStage::First && date != nullptr ? *date : *next_date;
    for (const std::vector<RecordSlot>& record : records) {
        in.read(*unit, layout, static_cast<int>(record.size()), day, tag, stage, last_day);
        // The values are copied out record by record, since the next record of the same date
        // reuses the buffer. Range checks have already seen the unscaled value.
        for (std::size_t k = 0; k < record.size(); ++k) {
            const RecordSlot& slot = record[k];
            const float x = in.value(static_cast<int>(k));
            *slot.next = slot.scale == 1.0f ? x : x * slot.scale;
        }
    }
}

// The order matters: the second read overwrites the next slots, so the first record must be copied
// out of them before it.
void InputSeries::prime(RecordReader& in) {
    read(in, ReadStage::First);
    take_effect();
    read(in, ReadStage::Second);
}

void InputSeries::take_effect() {
    for (const SeriesValue& v : values) {
        if (v.old != nullptr) *v.old = *v.next;
        *v.now = *v.next;
    }
    // Runs even when values is empty, so a series can act through this callback alone.
    if (on_effect) on_effect();
}

void InputSeries::advance(RecordReader& in, float jday, float& nxtin) {
    if (records.empty()) return;
    // A record dated exactly jday is already in effect, and several may pass in one call. With
    // jday = 12.5 and dates 10, 11 and 13 ahead, the records of 10 and 11 take effect in turn and
    // 13 becomes the next date.
    while (jday >= *next_date) {
        take_effect();
        // Saved before the read replaces next_date; it becomes the date in effect and the last day
        // named if the file ends here.
        const float last = *next_date;
        if (date != nullptr) *date = last;
        read(in, ReadStage::Later, last);
    }
    if (bounds_step) nxtin = std::min(nxtin, *next_date);
}

void InputSeries::interpolate(float jday) const {
    // A series with its switch on must also have date set, since ratio reads it.
    if (interpolated == nullptr || !*interpolated || records.empty()) return;
    const float r = ratio(*next_date, *date, jday);
    constexpr float PI = DimState::PI;
    for (const SeriesValue& v : values) {
        if (v.old == nullptr || (v.on != nullptr && !*v.on)) continue;
        // Works from the two records and writes only the value in effect, so repeated calls do not
        // build on an earlier interpolation.
        const float nx = *v.next, o = *v.old;
        // Directions more than pi apart are blended across zero. From o = 6.2 to nx = 0.1 at r =
        // 0.5, nx counts as 6.383 and the result is about 6.29, where a plain mean would give
        // 3.15, nearly the opposite direction. The result may pass 2 pi and is not brought back.
        if (!v.direction || std::fabs(o - nx) <= PI)
            *v.now = interp(r, nx, o);
        else if (nx < o)  // the short way round: 2 pi added to the smaller direction
            *v.now = (1.0f - r) * (nx + 2.0f * PI) + r * o;
        else
            *v.now = (1.0f - r) * nx + r * (o + 2.0f * PI);
    }
}

}  // namespace y4
