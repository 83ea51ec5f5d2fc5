// CHECK_INPUT_FILES: the checks of the time-varying input files in their fixed order, the
// meteorology files and the first pass that counts the records of the flow files. The other kinds
// are in inflow_checks.cpp and outflow_checks.cpp, the statistics in input_statistics.cpp.
#include <algorithm>
#include <cmath>
#include <string>

#include "preprocessor/checks/input_files.hpp"
#include "preprocessor/checks/input_statistics.hpp"
#include "preprocessor/setup/setup_checks.hpp"
#include "preprocessor/state/findings.hpp"

namespace pre {

namespace {

constexpr int kMaxCountedReads = 1000000;
constexpr int kHeaderLines = 3;

const FileKind kMeteorology{"",
                            {"Could not open waterbody ", " meteorological file "},
                            {"Starting date ", " > simulation start date [TMSTRT=", "Julian date ",
                             " <= previous date of "}};

// Lines of the file after its header (0 when it does not open or is shorter than its header).
int count_lines(PreState& s, const N72& name) {
    try {
        s.units.open(s.NUNIT, name.trimmed(), rt::Status::Old);
    } catch (const rt::InputError&) {
        return 0;
    }
    std::string line;
    int reads = 0;
    while (reads < kMaxCountedReads && s.units.read_line(s.NUNIT, line)) ++reads;
    s.units.close(s.NUNIT);
    return std::max(reads - kHeaderLines, 0);
}

// The ranges of the meteorology beyond which no air over a water body goes: colder than the
// coldest (-89 deg C) or warmer than the hottest (57 deg C) air measured, winds beyond the
// strongest gusts (113 m/s), a direction beyond one turn either way (radians).
constexpr ValueRange kAirTemperature{"Air temperature [TAIR=", -90.0f, 70.0f, "] outside -90 to 70 deg C on day "};
constexpr ValueRange kDewPoint{"Dew point temperature [TDEW=", -90.0f, 70.0f, "] outside -90 to 70 deg C on day "};
// A negative speed has its own error.
constexpr ValueRange kWindSpeed{"Wind speed [WIND=", -1.0e30f, 150.0f, "] > 150 m/s on day "};
constexpr ValueRange kWindDirection{"Wind direction [PHI=", -6.2832f, 6.2832f, "] outside -2 pi to 2 pi rad on day "};

// False, after an error, when the value lies outside its range: every such value is reported.
bool possible_air_value(PreState& s, const ValueRange& range, float value, const std::string& in_name) {
    if (range.holds(value)) return true;
    report_outside_range(s, range, value, in_name);
    return false;
}

}  // namespace

void check_meteorology(PreState& s) {
    s.screen.write_list("  meteorology");
    float TAIR = 0.0f, TDEW = 0.0f, WIND = 0.0f, PHI = 0.0f, CLOUD = 0.0f;
    for (int jw = 1; jw <= s.NWB; ++jw) {
        const std::string in_name = " in " + std::string(s.METFN(jw).view());
        auto on_record = [&](const DatedFile&) {
            // A value no air over a water body has is an error in place of the warning.
            const bool tair = possible_air_value(s, kAirTemperature, TAIR, in_name);
            const bool tdew = possible_air_value(s, kDewPoint, TDEW, in_name);
            const bool wind = possible_air_value(s, kWindSpeed, WIND, in_name);
            possible_air_value(s, kWindDirection, PHI, in_name);
            if (tair && TAIR > 50.0f)
                report_warning(s, s.layouts.REALS,
                               {"Air temperature [TAIR=", TAIR, "] > 50 deg on day ", s.DAY, in_name});
            if (tdew && TDEW > 50.0f)
                report_warning(s, s.layouts.REALS,
                               {"Dew point temperature [TDEW=", TDEW, "] > 50 deg on day ", s.DAY, in_name});
            if (wind && WIND > 20.0f)
                report_warning(s, s.layouts.REALS,
                               {"Wind speed [WIND= ", WIND, "] > 20 m/s on day ", s.DAY, in_name});
            if (WIND < 0.0f)
                report_error(s, s.layouts.REALS,
                             {"Wind speed [WIND=", WIND, "] < 0 m/s on day ", s.DAY, in_name});
            if (CLOUD > 10.0f || CLOUD < 0.0f)
                report_error(s, s.layouts.REALS,
                             {"Cloud cover [CLOUD=", CLOUD, "] < 0 or > 10 on day ", s.DAY, in_name});
            if (std::abs(TAIR - s.TAIRPREV) > 5.0f && TAIR == 0.0f && TDEW == 0.0f)
                report_warning(s, s.layouts.REALS, {"Possible missing value on day ", s.DAY, in_name});
            s.TAIRPREV = TAIR;
        };
        check_dated_file(s, kMeteorology, jw, s.METFN(jw), input_layouts().single,
                         {&TAIR, &TDEW, &WIND, &PHI, &CLOUD}, FileHooks{on_record});
    }
}

void count_records(PreState& s) {
    for (int jb = 1; jb <= s.NBR; ++jb) {
        s.NQIN(jb) = count_lines(s, s.QINFN(jb));
        s.NQDT(jb) = count_lines(s, s.QDTFN(jb));
        s.NPRE(jb) = count_lines(s, s.PREFN(jb));
    }
    for (int jt = 1; jt <= s.NTR; ++jt) s.NQTR(jt) = count_lines(s, s.QTRFN(jt));
    s.NQWD = count_lines(s, s.QWDFN);
}

void CHECK_INPUT_FILES(PreState& s) {
    s.screen.write_list("Input files");
    check_meteorology(s);
    count_records(s);
    for (int jw = 1; jw <= s.NWB; ++jw) {
        const BranchRange br = branches_of(s, jw);
        for (int jb = br.first; jb <= br.last; ++jb) check_branch_files(s, jw, jb);
    }
    if (s.TRIBUTARIES) check_tributary_files(s);
    check_outflows(s);
    check_withdrawals(s);
    check_gates(s);
    check_shade(s);
    check_restart(s);
    compute_flow_totals(s);
}

}  // namespace pre
