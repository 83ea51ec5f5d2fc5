// The input-file checks of each branch's upstream inflow, distributed tributary, precipitation and
// external head files and of each tributary's files: their open findings, layouts, the
// head-difference check and the statistics they feed. Entered by CHECK_INPUT_FILES.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "preprocessor/checks/input_files.hpp"
#include "preprocessor/checks/input_statistics.hpp"
#include "preprocessor/state/findings.hpp"

namespace pre {

namespace {

// Goes through the time series files of branches and tributaries record by record, checking dates,
// testing values where a range is given, and gathering flow and concentration statistics in the
// shared state. The switches of a branch decide which of its files are looked at. Most files go
// through check_dated_file, which places the values of a record at the addresses it is given and
// then calls a hook that uses them. Head concentration files have several records per date, so
// their function drives DatedFile itself. check_branch_files handles one branch per call, while
// check_tributary_files loops over all tributaries.
constexpr std::string_view kBranch = "Could not open branch ";
constexpr std::string_view kTributary = "Could not open tributary ";

// A kind holds the screen heading, the pieces of the message for a file that cannot be opened and,
// for some kinds, the wording of the date findings. Kinds without the last part take the default
// wording.
const FileKind kInflow{"  inflow", {kBranch, " inflow file "}, kDatesBeforeStart};
const FileKind kInflowTemperature{"  inflow temperature", {kBranch, " inflow temperature file "}};
const FileKind kInflowConcentrations{"  inflow concentrations", {kBranch, " inflow concentration file ", true}};
const FileKind kDistTrib{"  distributed tributary inflow", {kBranch, " distributed tributary inflow file "}};
const FileKind kDistTribTemperature{"  distributed tributary inflow temperature",
                                    {kBranch, " distributed tributary inflow temperature file "}};
const FileKind kDistTribConcentrations{"  distributed tributary concentrations",
                                       {kBranch, " distributed tributary inflow concentration file ", true}};
const FileKind kPrecipitation{"  precipitation", {kBranch, " precipitation file "}};
const FileKind kPrecipitationTemperature{"  precipitation temperature",
                                         {kBranch, " precipitation temperature file "},
                                         {"Starting date ", "] > simulation start date [TMSTRT=", "Julian date",
                                          " <= previous date "}};
const FileKind kPrecipitationConcentrations{"  precipitation concentrations",
                                            {kBranch, " precipitation concentration file ", true}};
const FileKind kUpstreamHead{"  upstream head elevations", {kBranch, " external upstream head file "}};
const FileKind kUpstreamHeadTemperature{"  upstream head temperatures",
                                        {kBranch, " external upstream head temperature file "}};
const FileKind kUpstreamHeadConcentrations{"  upstream head concentrations",
                                           {kBranch, " external upstream head concentration file "}};
const FileKind kDownstreamHead{"  downstream head elevations", {kBranch, " external downstream head file "}};
const FileKind kDownstreamHeadTemperature{"  downstream head temperatures",
                                          {kBranch, " external downstream head temperature file "}};
const FileKind kDownstreamHeadConcentrations{"  downstream head concentrations",
                                             {kBranch, " external downstream head concentration file "}};
const FileKind kTributaryInflow{"  tributary inflows", {kTributary, " inflow file "}};
const FileKind kTributaryTemperature{"  tributary inflow temperatures",
                                     {kTributary, " inflow temperature file "},
                                     kDatesBeforeStart};
const FileKind kTributaryConcentrations{"  tributary inflow concentrations",
                                        {kTributary, " inflow concentration file ", true}};

// The warning in check_head_file spells this limit out as "0.1m", so the two must be changed
// together.
constexpr float kHeadDifference = 0.1f;

// The pointers refer to the elements of the caller's vector, which must stay alive and keep its
// size while a file is read into them. An empty vector gives an empty list.
std::vector<float*> places(std::vector<float>& values) {
    std::vector<float*> p;
    for (float& v : values) p.push_back(&v);
    return p;
}

// A file whose values are read and their dates checked, and the values against their physical
// range when one is given.
void check_dates_only(PreState& s, const FileKind& kind, int index, const N72& name, const rt::Format& layout,
                      int values, const ValueRange* range = nullptr) {
    // A negative count would turn into a huge size when converted to size_t, so it is raised to 0
    // first.
    std::vector<float> v(static_cast<std::size_t>(std::max(values, 0)));
    if (range == nullptr) {
        check_dated_file(s, kind, index, name, layout, places(v));
        return;
    }
    RangeCheck in_range(s, *range, name);
    // The hook refers to the local v and in_range, which outlive the call. By the time it runs, v
    // holds the values of the record just read.
    check_dated_file(s, kind, index, name, layout, places(v), FileHooks{[&](const DatedFile&) { in_range(v); }});
}

// A flow file: its largest flow and its integral, taking over each interval the previous record's
// flow (held_previous) or the record's own. No statistics when max is null.
void check_flow_file(PreState& s, const FileKind& kind, int index, const N72& name, float* max, float* sum,
                     bool held_previous, const ValueRange* range = &kInflowRate) {
    // qp starts at 0, so with held_previous the first record contributes no earlier flow. For
    // flows 5, 8, 6 the values passed on for the integral are 0, 5, 8 when held, and 5, 8, 6 when
    // not.
    float q = 0.0f, qp = 0.0f;
    // The object is built even when range is null, because it needs some range to refer to; the
    // hook then never calls it and the fallback has no effect.
    RangeCheck in_range(s, range != nullptr ? *range : kInflowRate, name);
    auto on_record = [&](const DatedFile&) {
        if (range != nullptr) in_range(q);
        // Only max is tested for null, so a caller must pass both pointers or neither.
        if (max != nullptr) add_flow(s, q, held_previous ? qp : q, *max, *sum);
        // The previous flow is replaced only after add_flow has used it. In the other order the
        // held flow would equal the current one.
        qp = q;
    };
    check_dated_file(s, kind, index, name, input_layouts().single, {&q}, FileHooks{on_record});
}

// An inflow concentration file read into CREC by its constituent list, with its statistics.
void check_inflow_concentrations(PreState& s, const FileKind& kind, int index, const N72& name, const IArr2& list,
                                 int n, RArr2& min, RArr2& max, RArr2& avg, bool tributary) {
    ConstituentStatistics stats(s, list, n, index, min, max, avg);
    RangeCheck in_range(s, kConcentration, name);
    std::vector<float*> values;
    // The columns of the file go straight into CREC at the constituent numbers of the list. If the
    // list for this index holds 4 and 9, the first value lands in CREC(4, index) and the second in
    // CREC(9, index).
    for (int j = 1; j <= n; ++j) values.push_back(&s.CREC(list(j, index)));
    // values is moved into the call below and must not be relied on afterwards, so the hook works
    // from this copy of the addresses.
    const std::vector<float*> read = values;
    check_dated_file(s, kind, index, name, input_layouts().constituents, std::move(values),
                     FileHooks{[&](const DatedFile& f) {
                                   for (const float* c : read) in_range(*c);
                                   stats.record(f.record());
                               },
                               [&] { stats.open(tributary); },
                               [&](const DatedFile& f) { stats.end(f.records_read()); }});
}

// Layers 2 .. KB of a boundary segment: the values of a head profile record.
int profile_values(const PreState& s, int segment) {
    // The segment is tested before KB is indexed. Outside the grid the answer is 0, so the file is
    // still read but with no values expected.
    if (segment < 1 || segment > s.IMX) return 0;
    // Layer 1 holds no value, so a KB of 20 gives 19 values. The lower bound turns a KB of 0 into
    // 0 rather than -1.
    return std::max(s.KB(segment) - 1, 0);
}

// A boundary head file: the first elevation dated at or after TMSTRT is compared once with the
// initial water surface of the boundary segment.
void check_head_file(PreState& s, const FileKind& kind, int jb, const N72& name, int segment) {
    float e = 0.0f;
    bool compared = false;
    auto on_record = [&](const DatedFile&) {
        // Records before the start are passed over, and once a comparison has been made later
        // records are ignored. The date comes from s.DAY, which belongs to the record just read.
        if (compared || s.DAY < s.TMSTRT) return;
        // The flag is set before the segment is tested, so a segment outside the grid also ends
        // the matter at the first record in time.
        compared = true;
        if (segment < 1 || segment > s.IMX) return;
        // The difference counts in both directions: against a surface of 100.0, boundary
        // elevations of 100.25 and 99.75 both give the warning.
        if (std::abs(e - s.ELWS(segment)) > kHeadDifference)
            report_warning(s, s.layouts.INTS,
                           {"Boundary elevation and downstream water surface elevation difference > 0.1m for branch ",
                            jb});
    };
    check_dated_file(s, kind, jb, name, input_layouts().single, {&e}, FileHooks{on_record});
}

// A head concentration file: NAC records per date, one per active constituent, list-directed when
// layout is null. The date checks compare each record of a date with the previous date.
void check_head_concentrations(PreState& s, const FileKind& kind, int jb, const N72& name, int segment,
                               const rt::Format* layout) {
    // check_dated_file is not used here, so the heading, the open failure and the closing step are
    // handled in this function.
    s.screen.write_list(kind.heading);
    DatedFile file(s, name, kind.dates);
    if (!file.opened()) {
        report_open_failure(s, kind.open, jb, name);
        return;
    }
    // The vector gets its final size before its addresses are bound; resizing it later would leave
    // the file writing to freed memory.
    std::vector<float> values(static_cast<std::size_t>(profile_values(s, segment)));
    file.bind(places(values));
    RangeCheck in_range(s, kConcentration, name);
    // With NAC 0 the inner loop would never read, more would stay true and the outer loop would
    // not end, so the starting value depends on NAC.
    bool more = s.NAC > 0;
    while (more) {
        // A failed read ends both loops, even in the middle of a date, and the values of that read
        // are not tested.
        for (int r = 1; r <= s.NAC && more; ++r) {
            more = layout != nullptr ? file.read(*layout) : file.read_list();
            if (more) {
                file.check_dates();
                in_range(values);
            }
        }
        // The file moves on only after a full set of NAC records. With NAC 3 and dates 1, 1, 1, 2,
        // 2, 2 it advances after the third record; doing so after each one would compare a date
        // with itself.
        if (more) file.advance();
    }
    file.finish();
}

}  // namespace

// jw must be the waterbody that holds branch jb, because the precipitation switch is read from it
// while the files and totals are indexed by branch.
void check_branch_files(PreState& s, int jw, int jb) {
    const InputLayouts& L = input_layouts();
    if (s.UP_FLOW(jb)) {
        // The inflow integral uses the flow held from the previous record, as does the distributed
        // tributary below. Precipitation and tributary inflow use the record's own flow.
        check_flow_file(s, kInflow, jb, s.QINFN(jb), &s.QIN_MAX(jb), &s.QIN_SUM(jb), true);
        check_dates_only(s, kInflowTemperature, jb, s.TINFN(jb), L.single, 1, &kWaterTemperature);
        if (s.CONSTITUENTS && s.NACIN(jb) > 0)
            check_inflow_concentrations(s, kInflowConcentrations, jb, s.CINFN(jb), s.INCN, s.NACIN(jb), s.CIN_MIN,
                                        s.CIN_MAX, s.CIN_AVG, false);
    }
    if (s.DIST_TRIB(jb)) {
        check_flow_file(s, kDistTrib, jb, s.QDTFN(jb), &s.QDT_MAX(jb), &s.QDT_SUM(jb), true);
        check_dates_only(s, kDistTribTemperature, jb, s.TDTFN(jb), L.single, 1, &kWaterTemperature);
        // These concentrations are only tested for dates and range; unlike those of the upstream
        // inflow, they feed no minimum, maximum or average.
        if (s.CONSTITUENTS && s.NACDT(jb) > 0)
            check_dates_only(s, kDistTribConcentrations, jb, s.CDTFN(jb), L.dist_trib_constituents, s.NACDT(jb),
                             &kConcentration);
    }
    if (s.PRECIPITATION(jw)) {
        // The null range switches off the range test only; the largest value and the sum are still
        // gathered.
        check_flow_file(s, kPrecipitation, jb, s.PREFN(jb), &s.PRE_MAX(jb), &s.PRE_SUM(jb), false, nullptr);
        check_dates_only(s, kPrecipitationTemperature, jb, s.TPRFN(jb), L.single, 1, &kWaterTemperature);
        if (s.CONSTITUENTS && s.NACPR(jb) > 0)
            check_dates_only(s, kPrecipitationConcentrations, jb, s.CPRFN(jb), L.constituents, s.NACPR(jb),
                             &kConcentration);
    }
    if (s.UH_EXTERNAL(jb)) {
        const int us = s.US(jb);
        check_head_file(s, kUpstreamHead, jb, s.EUHFN(jb), us);
        // A temperature record holds one value per layer from 2 to KB, so the count depends on the
        // boundary segment rather than being 1 as for inflow.
        check_dates_only(s, kUpstreamHeadTemperature, jb, s.TUHFN(jb), L.single, profile_values(s, us),
                         &kWaterTemperature);
        // The null layout makes the upstream file read list-directed, while the downstream file
        // below passes a fixed layout.
        if (s.CONSTITUENTS && s.NAC > 0)
            check_head_concentrations(s, kUpstreamHeadConcentrations, jb, s.CUHFN(jb), us, nullptr);
    }
    if (s.DH_EXTERNAL(jb)) {
        const int ds = s.DS(jb);
        check_head_file(s, kDownstreamHead, jb, s.EDHFN(jb), ds);
        check_dates_only(s, kDownstreamHeadTemperature, jb, s.TDHFN(jb), L.downstream_temperatures,
                         profile_values(s, ds), &kWaterTemperature);
        if (s.CONSTITUENTS && s.NAC > 0)
            check_head_concentrations(s, kDownstreamHeadConcentrations, jb, s.CDHFN(jb), ds,
                                      &L.downstream_constituents);
    }
}

void check_tributary_files(PreState& s) {
    for (int jt = 1; jt <= s.NTR; ++jt) {
        const int jb = s.JBTR(jt);
        // A tributary with no branch has no place for its totals, so both pointers are null. Its
        // file is still read, with dates and flows checked.
        float* max = jb != 0 ? &s.QTR_MAX(jt, jb) : nullptr;
        float* sum = jb != 0 ? &s.QTR_SUM(jt, jb) : nullptr;
        check_flow_file(s, kTributaryInflow, jt, s.QTRFN(jt), max, sum, false);
        check_dates_only(s, kTributaryTemperature, jt, s.TTRFN(jt), input_layouts().single, 1, &kWaterTemperature);
        if (s.CONSTITUENTS && s.NACTR(jt) > 0)
            check_inflow_concentrations(s, kTributaryConcentrations, jt, s.CTRFN(jt), s.TRCN, s.NACTR(jt), s.CTR_MIN,
                                        s.CTR_MAX, s.CTR_AVG, true);
    }
}

}  // namespace pre
