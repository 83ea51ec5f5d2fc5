// The common reading of the dated input files: open on the input unit, three header lines, one
// record at a time, the date checks and the ending check; entered by every kind of the input-file
// checks.
#include "preprocessor/checks/input_files.hpp"

#include <bit>
#include <cstdint>
#include <string>

#include "preprocessor/state/findings.hpp"

namespace pre {

namespace {

constexpr int kHeaderLines = 3;

// A value no field can produce (a NaN with its own payload): a bound place still holding it after
// a read was not reached by the read.
constexpr std::uint32_t kUnread = 0x7fc0beefu;
void mark_unread(float* p) { *p = std::bit_cast<float>(kUnread); }
bool unread(const float* p) { return std::bit_cast<std::uint32_t>(*p) == kUnread; }

// The input unit as the layouts see it. When the file ends after every value of the record has
// been read, and only the layout's "/" asks for one more line (a record that fills its first line
// exactly), that line is taken as blank: the record is whole and is checked like any other. When
// values are still missing, the end is passed on and the read fails with the missing record.
class RecordEnd : public rt::RecordSource {
public:
    RecordEnd(rt::RecordSource& unit, const float* last) : unit_(unit), last_(last) {}
    bool next_record(std::string& record) override {
        if (unit_.next_record(record)) return true;
        if (last_ != nullptr && !unread(last_) && !blank_given_) {
            blank_given_ = true;
            record.clear();
            return true;
        }
        return false;
    }
    rt::Where where() const override { return unit_.where(); }

private:
    rt::RecordSource& unit_;
    const float* last_;
    bool blank_given_ = false;
};

}  // namespace

std::string with_name(std::string_view text, const N72& name) {
    std::string t(text);
    t += name.view();
    return t;
}

void read_header(PreState& s) {
    std::string line;
    for (int k = 1; k <= kHeaderLines; ++k) {
        if (!s.units.read_line(s.NUNIT, line)) {
            rt::Where w{s.NUNIT, s.units.name(s.NUNIT), k - 1, 0};
            throw rt::InputError(w, "missing record: the file ends within its three header lines");
        }
    }
}

const InputLayouts& input_layouts() {
    static const InputLayouts layouts;
    return layouts;
}

void report_outside_range(PreState& s, const ValueRange& range, float value, std::string_view in_name) {
    static const rt::Format layout("(A,E10.3,A,F0.3,A)");
    report_error(s, layout, {range.label, value, range.outside, s.DAY, in_name});
}

void RangeCheck::operator()(float value) {
    if (reported_ || range_.holds(value)) return;
    reported_ = true;
    report_outside_range(s_, range_, value, " in " + name_.trimmed());
}

void report_open_failure(PreState& s, const OpenFinding& open, int index, const N72& name) {
    if (open.phrase.empty()) {
        const std::string text = with_name(open.first, name);
        report_error(s, s.layouts.A, {text});
        return;
    }
    const std::string text = with_name(open.phrase, name);
    if (open.warning) report_warning(s, s.layouts.INTS, {open.first, index, text});
    else report_error(s, s.layouts.INTS, {open.first, index, text});
}

DatedFile::DatedFile(PreState& s, const N72& name, const DateTexts& texts)
    : s_(s), name_(name), texts_(texts) {
    try {
        s.units.open(s.NUNIT, name.trimmed(), rt::Status::Old);
    } catch (const rt::InputError&) {
        return;
    }
    opened_ = true;
    read_header(s);
    s.PREVDAY = 0.0f;
    items_.emplace_back(&s.DAY);
}

DatedFile::~DatedFile() {
    if (opened_ && !finished_) s_.units.close(s_.NUNIT);
}

void DatedFile::bind(std::vector<float*> values) {
    items_.resize(1, rt::InItem(&s_.DAY));
    for (float* v : values) items_.emplace_back(v);
}

bool DatedFile::read(const rt::Format& layout) { return read_with(&layout); }
bool DatedFile::read_list() { return read_with(nullptr); }

bool DatedFile::read_with(const rt::Format* layout) {
    if (s_.units.at_end(s_.NUNIT)) return false;
    // DAY keeps its value if the read fails; the other places are only marked.
    const float day = s_.DAY;
    auto* last = static_cast<float*>(items_.back().target());
    mark_unread(last);
    RecordEnd source(s_.units.source(s_.NUNIT), last);
    try {
        if (layout != nullptr) layout->read(source, items_);
        else rt::list_read(source, items_);
    } catch (...) {
        s_.DAY = day;
        throw;
    }
    if (unread(last)) *last = 0.0f;  // a list-directed "/" leaves the rest unread: as blank fields
    ++read_;
    return true;
}

void DatedFile::check_dates() {
    const std::string in_name = with_name(j_ == 1 ? "] in " : " in ", name_);
    if (j_ == 1) {
        if (s_.DAY > s_.TMSTRT)
            report_error(s_, s_.layouts.REALS,
                         {texts_.starting, s_.DAY, texts_.after_start, s_.TMSTRT, in_name});
    } else if (s_.DAY <= s_.PREVDAY) {
        report_error(s_, s_.layouts.REALS, {texts_.julian, s_.DAY, texts_.previous, s_.PREVDAY, in_name});
    }
}

void DatedFile::advance() {
    s_.PREVDAY = s_.DAY;
    ++j_;
}

void DatedFile::finish() {
    if (!opened_ || finished_) return;
    if (read_ == 0) {
        // No last day to compare: the model would find no record to read.
        report_error(s_, s_.layouts.A, {with_name("No record after the three header lines in ", name_)});
    } else if (s_.DAY < s_.TMEND) {
        const std::string in_name = with_name("] in ", name_);
        report_error(s_, s_.layouts.REALS,
                     {"Ending time ", s_.DAY, " < ending simulation time [TMEND=", s_.TMEND, in_name});
    }
    s_.units.close(s_.NUNIT);
    finished_ = true;
}

bool check_dated_file(PreState& s, const FileKind& kind, int index, const N72& name,
                      const rt::Format& layout, std::vector<float*> values, const FileHooks& hooks) {
    if (!kind.heading.empty()) s.screen.write_list(kind.heading);
    DatedFile file(s, name, kind.dates);
    if (!file.opened()) {
        report_open_failure(s, kind.open, index, name);
        return false;
    }
    file.bind(std::move(values));
    if (hooks.on_open) hooks.on_open();
    while (file.read(layout)) {
        file.check_dates();
        if (hooks.on_record) hooks.on_record(file);
        file.advance();
    }
    if (hooks.on_end) hooks.on_end(file);
    file.finish();
    return true;
}

}  // namespace pre
