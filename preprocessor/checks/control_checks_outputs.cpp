// Control-file value checks of the output control: the hydrodynamic print switches, the
// per-waterbody schedules (snapshot, screen, spreadsheet, profile, vector and contour plots, one
// table row each), the time series, the withdrawal outputs and the restart output.
#include "preprocessor/checks/check_engine.hpp"
#include "preprocessor/checks/control_checks.hpp"

namespace pre {

using namespace check;

namespace {

// Follows the value of a waterbody's switch in its message; the waterbody number comes after it as
// a separate item. The blank in " ON" is part of the keyword, which makes both choices three
// characters wide.
constexpr std::string_view kOnOffWaterbody = "] must be either \" ON\" or \"OFF\" for waterbody ";
constexpr std::string_view kOnOff = "] must be either \" ON\" or \"OFF\"";

// The rows of one per-waterbody output schedule: its switch, its count of dates, the order of the
// dates, the frequencies and, for the kinds that list segments, the segment count and list.
struct Schedule {
    std::string_view heading;
    // The table holds pointers to members, not data: schedule applies them to the state it is
    // given, so one function reads the arrays of every kind.
    KArr1 PreState::*control;
    std::string_view control_label;
    IArr1 PreState::*count;
    // Severity of a count of zero or less when the switch is on: an error for the snapshot,
    // screen, spreadsheet and profile, a warning for the vector and contour plots.
    Severity count_severity;
    std::string_view count_label, count_tail;
    RArr2 PreState::*dates;
    std::string_view date_label, date_middle, date_tail;
    RArr2 PreState::*frequencies;
    std::string_view frequency_label, frequency_middle, frequency_tail;  // no middle: the date is not shown
    // Null for the kinds that list no segments. A kind that sets it must set segments and the
    // three segment texts too, since schedule tests only this pointer before it uses them.
    IArr1 PreState::*segment_count = nullptr;
    IArr2 PreState::*segments = nullptr;
    std::string_view segment_count_label = {}, segment_count_tail = {}, segment_label = {};
};

constexpr std::string_view kDateTail = "] in waterbody ";
constexpr std::string_view kSegmentTail = "] is a boundary segment in waterbody ";

// The order of the entries is the order of the headings in the report, and check_output_control
// cuts the table after the second one. A new kind placed among the first two would move the time
// series. Entries that stop after the frequency texts take the null defaults for their segment
// members.
const Schedule kSchedules[] = {
    {"  snapshot", &PreState::SNPC, "Snapshot control [SNPC=", &PreState::NSNP, E, "Number of snapshot dates [NSNP=",
     "] <= 0 for waterbody ", &PreState::SNPD, "Snapshot date [SNPD=", "] <= previous date [SNPD=", kDateTail,
     &PreState::SNPF, "Snapshot frequency [SNPF=", "] <= 0 for date [SNPD=", kDateTail, &PreState::NISNP,
     &PreState::ISNP, "Number of snapshot segment [NISNP=", "] s <= 0 for waterbody ", "Snapshot segment [ISNP="},
    {"  screen", &PreState::SCRC, "Screen control [SCRC=", &PreState::NSCR, E, "Number of screen dates [NSCR=",
     "] <= 0 for waterbody ", &PreState::SCRD, "Screen date [SCRD=", "] <= previous date [SCRD=", kDateTail,
     &PreState::SCRF, "Screen frequency [SCRF=", "", "] <= 0 for waterbody "},
    {"  spreadsheet", &PreState::SPRC, "Spreadsheet control [SPRC=", &PreState::NSPR, E,
     "Number of spreadsheet dates [NSPR=", "]  <= 0 for waterbody ", &PreState::SPRD, "Spreadsheet date [SPRD=",
     "] <= previous date [SPRD=", kDateTail, &PreState::SPRF, "Spreadsheet frequency [SPRF=",
     "] <= 0 for date [SPRD=", kDateTail, &PreState::NISPR, &PreState::ISPR, "Number of spreadsheet segments [NISPR=",
     "] <= 0 for waterbody ", "Spreadsheet segment [ISPR="},
    {"  profile plots", &PreState::PRFC, "Profile control [PRFC=", &PreState::NPRF, E, "Number of profile dates [NPRF=",
     "] <= 0 for waterbody ", &PreState::PRFD, "Profile date [PRFD=", "] <= previous date [PRFD=", kDateTail,
     &PreState::PRFF, "Profile frequency [PRFF=", "] <= 0 for date [PRFD=", kDateTail, &PreState::NIPRF,
     &PreState::IPRF, "Number of profile segments [NIPRF=", "] <= 0 for waterbody ", "Profile segment [IPRF="},
    {"  vector plots", &PreState::VPLC, "Vector plot control [VPLC=", &PreState::NVPL, W,
     "Number of vector plot dates [NVPL=", "] <= 0 for waterbody ", &PreState::VPLD, "Vector plot date [VPLD=",
     "] <= previous date [VPLD=", kDateTail, &PreState::VPLF, "Vector plot frequency [VPLF=",
     "] <= 0 for date [VPLD=", kDateTail},
    // The contour-plot messages carry the vector-plot labels.
    {"  contour plots", &PreState::CPLC, "Contour plot control [VPLC=", &PreState::NCPL, W,
     "Number of contour plot dates [NCPL=", "] <= 0 for waterbody ", &PreState::CPLD, "Contour plot date [VPLD=",
     "] <= previous date [VPLD=", kDateTail, &PreState::CPLF, "Contour plot frequency [VPLF=",
     "] <= 0 for date [VPLD=", kDateTail},
};

// A segment counts as a boundary segment when branch_holding gives 0, that is, when no branch
// holds it.
bool boundary_segment(const PreState& s, int segment) { return branch_holding(s, segment) == 0; }

// Makes the rows of one kind for one waterbody: the switch first, then the count, the order of the
// dates, the frequencies and the segments. Everything after the switch depends on the output being
// on.
void schedule(PreState& s, const Schedule& k, int jw) {
    const K8& control = (s.*k.control)(jw);
    if (!one_of(control, ON_OFF)) {
        std::string text(k.control_label);
        text += shown(control, Shown::Last3);
        text += kOnOffWaterbody;
        report(s, E, Layout::INTS, {text, jw});
    }
    // The dates, frequencies and segments of an output that is not on are left unread, so leftover
    // values there give no messages.
    if (!keyword_on(control)) return;
    const int n = (s.*k.count)(jw);
    // A bad count is reported but does not end the checks; the segment rows further down are still
    // made.
    if (n <= 0) report(s, k.count_severity, Layout::INTS, {k.count_label, n, k.count_tail, jw});
    const RArr2& d = s.*k.dates;
    const RArr2& f = s.*k.frequencies;
    // The limit takes in NDAY as well as the count, because the count comes from the input and is
    // used to index the date and frequency arrays.
    const int nd = upto(n, s.NDAY);
    // Dates must rise strictly. With dates 10, 20, 20 the pair at j = 2 is reported, since 20 <=
    // 20. The loop stops at nd - 1 because it reads j + 1, so a single date has nothing to
    // compare.
    for (int j = 1; j <= nd - 1; ++j)
        if (d(j + 1, jw) <= d(j, jw))
            report(s, E, Layout::REALS_INT, {k.date_label, d(j + 1, jw), k.date_middle, d(j, jw), k.date_tail, jw});
    for (int j = 1; j <= nd; ++j) {
        // Only a frequency above zero passes. Written this way round, the test also lets a NaN
        // fall through to the report.
        if (f(j, jw) > 0.0f) continue;
        // The screen entry has an empty middle text, so its message carries one real value and
        // needs the layout for one; the other kinds show the date as a second real.
        if (k.frequency_middle.empty()) {
            report(s, W, Layout::REAL_INT, {k.frequency_label, f(j, jw), k.frequency_tail, jw});
        } else {
            report(s, W, Layout::REALS_INT, {k.frequency_label, f(j, jw), k.frequency_middle, d(j, jw), k.frequency_tail, jw});
        }
    }
    // Kinds without a segment list end here, before the null member pointers would be applied.
    if (!k.segment_count) return;
    const int ns = (s.*k.segment_count)(jw);
    if (ns <= 0) report(s, E, Layout::INTS, {k.segment_count_label, ns, k.segment_count_tail, jw});
    const IArr2& seg = s.*k.segments;
    // The limit here is IMX, not NDAY, as the list runs over segments. A boundary segment is only
    // a warning.
    for (int i = 1; i <= upto(ns, s.IMX); ++i)
        if (boundary_segment(s, seg(i, jw))) report(s, W, Layout::INTS, {k.segment_label, seg(i, jw), kSegmentTail, jw});
}

// The heading is written once for the kind, ahead of the waterbody loop, and so appears even when
// no waterbody has the output on.
void schedules(PreState& s, const Schedule& k) {
    heading(s, k.heading);
    for (int jw = 1; jw <= s.NWB; ++jw) schedule(s, k, jw);
}

// Checks the print switch of each of the NHY variables in each waterbody. The waterbody is the
// outer loop, so the messages of one waterbody stay together, while the array takes the variable
// index first.
void hydrodynamic_variables(PreState& s) {
    heading(s, "  hydrodynamic variables");
    for (int jw = 1; jw <= s.NWB; ++jw)
        for (int n = 1; n <= PreState::NHY; ++n) {
            const K8& k = s.HPRWBC(n, jw);
            if (one_of(k, ON_OFF)) continue;
            std::string text("Hydrodynamic output control [HPRWBC=");
            text += shown(k, Shown::Last3);
            text += "] must be either \" ON\" or \"OFF\" for variable ";
            report(s, E, Layout::INTS, {text, n, " in waterbody ", jw});
        }
}

// A global switch (time series, withdrawal, restart): its keyword row, and whether it is on.
bool global_control(PreState& s, const K8& k, std::string_view label) {
    // A bad keyword is reported here, but the result still comes from keyword_on; the callers stop
    // on false and make no further rows for that output.
    if (!one_of(k, ON_OFF)) {
        std::string text(label);
        text += shown(k, Shown::Last3);
        text += kOnOff;
        report(s, E, Layout::A, {text});
    }
    return keyword_on(k);
}

void time_series(PreState& s) {
    heading(s, "  time series");
    if (!global_control(s, s.TSRC, "Time series control [TSRC=")) return;
    // A count of zero or less is a warning for the time series, while restart_output makes the
    // same case an error.
    if (s.NTSR <= 0) report(s, W, Layout::INTS, {"Number of time series dates [NTSR=", s.NTSR, " <= 0"});
    const int n = upto(s.NTSR, s.NDAY);
    for (int j = 1; j <= n - 1; ++j)
        if (s.TSRD(j + 1) <= s.TSRD(j))
            report(s, E, Layout::REALS,
                   {"Time series date [TSRD=", s.TSRD(j + 1), "] <= previous date [TSRD=", s.TSRD(j), "]"});
    for (int j = 1; j <= n; ++j)
        if (s.TSRF(j) <= 0.0f)
            report(s, W, Layout::REALS,
                   {"Time series frequency [TSRF=", s.TSRF(j), "] <= 0 for date [TSRD=", s.TSRD(j), "]"});
}

// Checks the listed segments and the frequencies, each list with its own count. A boundary segment
// is an error here, where the per-waterbody schedules give a warning.
void withdrawal_output(PreState& s) {
    heading(s, "  withdrawal");
    if (!global_control(s, s.WDOC, "Withdrawal outflow control [WDOC=")) return;
    for (int i = 1; i <= upto(s.NIWDO, s.NDAY); ++i)
        if (boundary_segment(s, s.IWDO(i)))
            report(s, E, Layout::INTS, {"Withdrawal out segment [IWDO=", s.IWDO(i), "] is a boundary segment"});
    for (int j = 1; j <= upto(s.NWDO, s.NDAY); ++j)
        if (s.WDOF(j) <= 0.0f) report(s, W, Layout::REALS, {"Withdrawal out frequency [WDOF=", s.WDOF(j), "] <= 0"});
}

// Takes the same steps as time_series, but each of its rows is an error, the count and the
// frequencies included.
void restart_output(PreState& s) {
    heading(s, "  restart");
    if (!global_control(s, s.RSOC, "Restart output control [RSOC=")) return;
    if (s.NRSO <= 0) report(s, E, Layout::INTS, {"Number of restart output dates [NRSO=", s.NRSO, "] <= 0"});
    const int n = upto(s.NRSO, s.NDAY);
    for (int j = 1; j <= n - 1; ++j)
        if (s.RSOD(j + 1) <= s.RSOD(j))
            report(s, E, Layout::REALS,
                   {"Restart output date [RSOD=", s.RSOD(j + 1), "] <= previous date [RSOD=", s.RSOD(j), "]"});
    for (int j = 1; j <= n; ++j)
        if (s.RSOF(j) <= 0.0f) report(s, E, Layout::REALS, {"Restart output frequency [RSOF=", s.RSOF(j), "] <= 0"});
}

}  // namespace

// Runs the output checks in the order in which their headings must appear. Each step writes its
// own heading, so moving a call moves its section of the report.
void check_output_control(PreState& s) {
    hydrodynamic_variables(s);
    // The global time series comes between the screen and the spreadsheet.
    const std::span<const Schedule> all(kSchedules);
    // The first two table entries are the snapshot and the screen; subspan(2) below takes up the
    // rest from the spreadsheet on, so the two cuts must use the same number.
    for (const Schedule& k : all.first(2)) schedules(s, k);
    time_series(s);
    for (const Schedule& k : all.subspan(2)) schedules(s, k);
    withdrawal_output(s);
    restart_output(s);
}

}  // namespace pre
