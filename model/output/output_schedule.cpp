// OUTPUT_SCHEDULE, the start values of every output kind's schedule, and the step's output
// sequence.
#include "model/output/output_schedule.hpp"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "model/output/output_records.hpp"
#include "model/output/restart_write.hpp"
#include "model/output/screen.hpp"
#include "model/output/snapshot.hpp"
#include "model/quality/derived_quantities.hpp"
#include "model/setup/control_file.hpp"
#include "model/state/state.hpp"
#include "runtime/errors.hpp"

namespace y4 {
namespace {

// One output kind's schedule: its switch, lists, pointer, next day and number of dates.
struct Schedule {
    const char* kind;   // for messages
    const char* freq;   // name of the frequency list
    int jw;             // waterbody, 0 for the run-wide kinds
    bool on;
    bool move_to_start; // new run: dates before TMSTRT become TMSTRT
    // These are views on the state's own lists, so writing through them changes the state. The
    // pointers below work likewise, and the entries are usable only while those arrays stay in
    // place.
    rt::View1<float> XD, XF;
    int* XDP;
    float* NXTMX;
    int NX;
};

std::vector<Schedule> schedules(State& s) {
    std::vector<Schedule> all;
    for (int jw = 1; jw <= s.NWB; ++jw) {
        // Binds one waterbody's column and elements of each array, so that the checks and start
        // values can treat all kinds alike.
        auto add = [&](const char* kind, const char* freq, bool on, rt::Array2<float>& xd,
                       rt::Array2<float>& xf, rt::Array1<int>& xdp, rt::Array1<float>& next,
                       rt::Array1<int>& nx) {
            all.push_back({kind, freq, jw, on, true, xd.column(jw), xf.column(jw), &xdp(jw),
                           &next(jw), nx(jw)});
        };
        add("snapshot", "SNPF", s.SNPON(jw), s.SNPD, s.SNPF, s.SNPDP, s.NXTMSN, s.NSNP);
        add("profile", "PRFF", s.PRFON(jw), s.PRFD, s.PRFF, s.PRFDP, s.NXTMPR, s.NPRF);
        add("spreadsheet", "SPRF", s.SPRON(jw), s.SPRD, s.SPRF, s.SPRDP, s.NXTMSP, s.NSPR);
        add("vector plot", "VPLF", s.VPLON(jw), s.VPLD, s.VPLF, s.VPLDP, s.NXTMVP, s.NVPL);
        add("contour plot", "CPLF", s.CPLON(jw), s.CPLD, s.CPLF, s.CPLDP, s.NXTMCP, s.NCPL);
        add("kinetic flux", "FLXF", s.FLXON(jw), s.FLXD, s.FLXF, s.FLXDP, s.NXTMFL, s.NFLX);
        add("screen", "SCRF", s.SCRON(jw), s.SCRD, s.SCRF, s.SCRDP, s.NXTMSC, s.NSCR);
    }
    all.push_back({"time series", "TSRF", 0, s.TSRON, true, s.TSRD.view(), s.TSRF.view(),
                   &s.TSRDP, &s.NXTMTS, s.NTSR});
    // The one kind with move_to_start false: withdrawal dates before TMSTRT keep their values in a
    // new run.
    all.push_back({"withdrawal output", "WDOF", 0, s.WDOON, false, s.WDOD.view(), s.WDOF.view(),
                   &s.WDODP, &s.NXTMWD, s.NWDO});
    all.push_back({"restart output", "RSOF", 0, s.RESTART_OUT, true, s.RSOD.view(),
                   s.RSOF.view(), &s.RSODP, &s.NXTMRS, s.NRSO});
    return all;
}

// A frequency of 0 or less would make an output due at every step and the profile count of
// the profile header endless: refused for every kind that is on.
void check_frequencies(const Schedule& x) {
    if (!x.on) return;
    // At least one frequency is checked, even with NX 0, because the schedule starts at date 1 and
    // would use XF(1). The upper bound keeps the loop inside the list.
    const int n = std::min(std::max(x.NX, 1), x.XF.size());
    for (int j = 1; j <= n; ++j) {
        // Written as a test for greater than 0, so a value that is not a number is refused too.
        if (x.XF(j) > 0.0f) continue;
        std::ostringstream m;
        // For the second profile frequency of waterbody 1 the text begins "the profile frequency
        // PRFF(2,1) is 0 days for waterbody 1".
        m << "the " << x.kind << " frequency " << x.freq << "(" << j;
        if (x.jw > 0) m << "," << x.jw;
        m << ") is " << x.XF(j) << " days";
        if (x.jw > 0) m << " for waterbody " << x.jw;
        m << ": the frequency of an output that is on must be greater than 0";
        throw rt::InputError(rt::Where{0, CONTROL_FILE, 0, 0}, m.str());
    }
}

void fill_tail(rt::View1<float> xd, int nx, float value) {
    // A negative count is taken as 0. With nx 3 and five entries, entries 4 and 5 get the value.
    for (int j = std::max(nx, 0) + 1; j <= xd.size(); ++j) xd(j) = value;
}

}  // namespace

bool OUTPUT_SCHEDULE(bool on, float JDAY, rt::View1<float> XD, rt::View1<float> XF, int& XDP,
                     float& NXTMX) {
    // When the output is not due, the pointer and the next day stay untouched.
    if (!output_due(on, JDAY, XD, XDP, NXTMX)) return false;
    // The size test comes first so that the last date never leads to a read past the list.
    const bool next_date = XDP + 1 <= XD.size() && JDAY >= XD(XDP + 1);
    if (next_date) {
        XDP += 1;
        NXTMX = XD(XDP);
    }
    // The frequency is added to the planned day and not to JDAY, so late steps do not accumulate a
    // drift. With dates 1 and 10 and frequencies 2 and 5, output planned for day 9 and made at
    // 9.02 is next planned for 11. A due call at 10.1 moves to date 2 and plans 10 + 5 = 15.
    NXTMX = NXTMX + XF(XDP);
    return true;
}

void output_schedule_start_values(State& s) {
    std::vector<Schedule> all = schedules(s);
    // All kinds are checked before anything is changed, so a refused frequency leaves the
    // schedules as they were read.
    for (const Schedule& x : all) check_frequencies(x);

    // After a restart the pointers, next days and given dates are kept, so output continues where
    // it stood; only the tails are filled below.
    if (!s.RESTART_IN) {
        for (Schedule& x : all) {
            *x.XDP = 1;
            if (x.move_to_start) {
                for (int j = 1; j <= x.XD.size(); ++j) x.XD(j) = std::max(x.XD(j), s.TMSTRT);
            }
            // This must follow the move to TMSTRT, so that the first output day is the adjusted
            // date.
            if (x.XD.size() >= 1) *x.NXTMX = x.XD(1);
        }
    }

    // Unused entries lie a day beyond the end of the run, so within it JDAY does not reach them
    // and the pointer stays on the last given date.
    const float after_end = s.TMEND + 1.0f;
    for (Schedule& x : all) fill_tail(x.XD, x.NX, after_end);
    fill_tail(s.DLTD.view(), s.NDLT, after_end);
}

void step_outputs(State& s) {
    for (int jw = 1; jw <= s.NWB; ++jw) {
        // The writers take their waterbody from s.JW, so it is set before any of them is called.
        // Each schedule call has already moved the next day when its writer runs.
        s.JW = jw;
        if (OUTPUT_SCHEDULE(s.SNPON(jw), s.JDAY, s.SNPD.column(jw), s.SNPF.column(jw), s.SNPDP(jw),
                            s.NXTMSN(jw)))
            write_snapshot(s);
        if (OUTPUT_SCHEDULE(s.PRFON(jw), s.JDAY, s.PRFD.column(jw), s.PRFF.column(jw), s.PRFDP(jw),
                            s.NXTMPR(jw)))
            write_profile_record(s);
        if (OUTPUT_SCHEDULE(s.SPRON(jw), s.JDAY, s.SPRD.column(jw), s.SPRF.column(jw), s.SPRDP(jw),
                            s.NXTMSP(jw)))
            write_spreadsheet_record(s);
        if (OUTPUT_SCHEDULE(s.VPLON(jw), s.JDAY, s.VPLD.column(jw), s.VPLF.column(jw), s.VPLDP(jw),
                            s.NXTMVP(jw)))
            write_vector_plot_record(s, s.units);
        if (OUTPUT_SCHEDULE(s.CPLON(jw), s.JDAY, s.CPLD.column(jw), s.CPLF.column(jw), s.CPLDP(jw),
                            s.NXTMCP(jw)))
            write_contour_plot_record(s, s.units);
        if (OUTPUT_SCHEDULE(s.FLXON(jw), s.JDAY, s.FLXD.column(jw), s.FLXF.column(jw), s.FLXDP(jw),
                            s.NXTMFL(jw)))
            write_flux_record(s);
        if (OUTPUT_SCHEDULE(s.SCRON(jw), s.JDAY, s.SCRD.column(jw), s.SCRF.column(jw), s.SCRDP(jw),
                            s.NXTMSC(jw))) {
            // KT is set to this waterbody's top layer just before the screen update.
            s.KT = s.KTWB(jw);
            SCREEN_UPDATE(s);
        }
    }
    // Set at every step, whether or not any output was due.
    s.UPDATE_VIEWERS = true;
    if (OUTPUT_SCHEDULE(s.TSRON, s.JDAY, s.TSRD.view(), s.TSRF.view(), s.TSRDP, s.NXTMTS))
        write_time_series_record(s);
    if (OUTPUT_SCHEDULE(s.WDOON, s.JDAY, s.WDOD.view(), s.WDOF.view(), s.WDODP, s.NXTMWD))
        write_withdrawal_record(s);
    // The restart file comes last, when every schedule, its own included, has been advanced for
    // this step. A restarted run does not set the start values again, so the order matters.
    if (OUTPUT_SCHEDULE(s.RESTART_OUT, s.JDAY, s.RSOD.view(), s.RSOF.view(), s.RSODP, s.NXTMRS))
        write_restart_file(s);
}

}  // namespace y4
