// The model's run: the start-up sequence, the time loop and the normal end of the run. The two
// fatal ends (fatal_ends.hpp) leave through rt::Stop.
#include "model/driver/run.hpp"

#include <exception>
#include <memory>
#include <string>

#include "model/boundary/time_varying_data.hpp"
#include "model/driver/time_loop.hpp"
#include "model/output/gregorian_date.hpp"
#include "model/output/output_files.hpp"
#include "model/output/output_schedule.hpp"
#include "model/output/screen.hpp"
#include "model/quality/constituent_step.hpp"
#include "model/setup/control_file.hpp"
#include "model/setup/geometry.hpp"
#include "model/setup/graph_names.hpp"
#include "model/setup/initial_conditions.hpp"
#include "model/setup/process_setup.hpp"
#include "model/setup/refusals.hpp"
#include "model/setup/restart.hpp"
#include "model/setup/switches.hpp"
#include "model/state/messages.hpp"
#include "model/state/start_values.hpp"
#include "model/state/state.hpp"
#include "model/structures/structure_transfers.hpp"
#include "runtime/errors.hpp"
#include "runtime/format/format.hpp"

namespace y4 {
namespace {

// The runtime statistics of the run, written to the snapshot file of waterbody jw.
void runtime_statistics(State& s, int jw, const std::string& termination) {
    static const rt::Format blank_around("(/A/)");
    static const rt::Format text("(A)");
    static const rt::Format two_integers("(2(A,I0))");
    static const rt::Format integer("(A,I0)");
    static const rt::Format range("(3(A,F0.1))");
    static const rt::Format percent("(A,F0.2)");
    static const rt::Format integer_text("(A,I0,A)");
    static const rt::Format days_hours("(A,I0,A,F0.2,A)");
    static const rt::Format minutes("(A,F0.2,A)");
    const int unit = s.SNPUNIT(jw);
    auto& u = s.units;
    u.write(unit, blank_around, {termination});
    u.write(unit, text, {"Runtime statistics"});
    u.write(unit, two_integers, {"  Grid                 = ", s.IMX, " x ", s.KMX});
    u.write(unit, integer, {"  Maximum active cells = ", s.NTACMX, "  Minimum active cells = ", s.NTACMN});
    u.write(unit, range, {"  Segment lengths, m   = ", s.DLXMIN, "-", s.DLXMAX});
    u.write(unit, range, {"  Layer heights, m     = ", s.HMIN, "-", s.HMAX});
    u.write(unit, text, {"  Timestep"});
    u.write(unit, integer, {"    Total iterations   = ", s.NIT});
    u.write(unit, integer, {"    # of violations    = ", s.NV});
    const float violations = s.NIT > 0 ? static_cast<float>(s.NV) / static_cast<float>(s.NIT) * 100.0f : 0.0f;
    u.write(unit, percent, {"    % violations       = ", violations});
    u.write(unit, integer_text, {"    Average timestep   = ", static_cast<int>(s.DLTAV), " sec"});
    const int days = static_cast<int>(s.ELTMJD);
    u.write(unit, days_hours, {"  Simulation time      = ", days, " days ", (s.ELTMJD - days) * 24.0f, " hours"});
    u.write(unit, minutes, {"  Total cpu runtime    = ", (s.CPU_END - s.CPU_START) / 60.0f, " min"});
}

}  // namespace

int normal_end(State& s) {
    for (int jw = 1; jw <= s.NWB; ++jw) {
        s.JW = jw;
        if (s.SNPON(jw)) {
            s.CDATE.assign(s.clock->date());
            s.CTIME.assign(s.clock->time());
            s.CPU_END = static_cast<float>(s.clock->cpu_seconds());
            const std::string d = s.CDATE.str(), t = s.CTIME.str();
            const std::string termination = "Normal termination at " + t.substr(0, 2) + ":" + t.substr(2, 2) + ":" +
                                            t.substr(4, 2) + " on " + d.substr(4, 2) + "/" + d.substr(6, 2) + "/" +
                                            d.substr(2, 2);
            // The snapshot file is opened with the output files; without it there is nowhere to
            // write the statistics.
            if (s.units.is_open(s.SNPUNIT(jw))) runtime_statistics(s, jw, termination);
            s.units.close(s.SNPUNIT(jw));
        }
        if (s.VPLON(jw)) s.units.close(s.VPLUNIT(jw));
        if (s.PRFON(jw)) s.units.close(s.PRFUNIT(jw));
        if (s.SPRON(jw)) s.units.close(s.SPRUNIT(jw));
        if (s.CPLON(jw)) s.units.close(s.CPLUNIT(jw));
        if (s.SCRON(jw)) SCREEN_END(s, jw, " Normal termination");
    }
    if (s.TSRON)
        for (int j = 1; j <= s.NITSR; ++j) s.units.close(s.TSRUNIT(j));
    s.units.close(WRN_UNIT, s.WARNING_OPEN ? rt::Disposition::Keep : rt::Disposition::Delete);
    s.units.close(ERR_UNIT, rt::Disposition::Delete);
    if (s.screen) s.screen->set_closing_line(closing_line(s));
    return 0;
}

TIME_VARYING_DATA* start_up(State& s) {
    // Control file: processor time, title and dimension cards; the state at its final size with
    // the set-up calls of the other subsystems; the remaining cards.
    read_control_dimensions(s);
    allocate_state(s);
    read_control_cards(s);
    refuse_unsound_control(s);

    read_bathymetry(s);
    output_units(s);
    read_graph_npt(s);
    set_initial_condition_switches(s);
    if (s.RESTART_IN) read_restart_file(s);
    open_message_files(s);
    set_start_values(s, s.RESTART_IN);
    set_control_switches(s);
    fill_flux_names_and_convert_rates(s);

    branch_slopes(s);
    time_start_values(s);
    output_schedule_start_values(s);
    structure_setup(s);
    set_run_line(s);

    initial_geometry(s);
    refuse_unsound_grid(s);
    initial_conditions(s);

    GREGORIAN_DATE(s);
    s.time_varying_data = std::make_unique<TIME_VARYING_DATA>(s);
    TIME_VARYING_DATA* tvd = s.time_varying_data.get();
    tvd->READ_INPUT_DATA(s.NXTIN);
    first_inputs(s);
    if (s.RESTART_IN) {
        // What the start-up derived afresh is replaced by the uninterrupted run's own values; the
        // calendar date follows the restored day counter and year.
        read_restart_continuation(s);
        GREGORIAN_DATE(s);
    }
    if (s.CONSTITUENTS) set_kinetic_needs(s);

    open_output_files(s);

    // Run-status windows of the waterbodies whose screen output is on.
    s.START_VIEWERS = true;
    for (s.JW = 1; s.JW <= s.NWB; ++s.JW)
        if (s.SCRON(s.JW)) SCREEN_SETUP(s);

    return tvd;
}

int run_model(const std::filesystem::path& dir, const rt::Clock& clock, rt::Screen& screen, LoopObserver* observer) {
    State s(dir);
    s.clock = &clock;
    s.screen = &screen;
    try {
        TIME_VARYING_DATA* tvd = start_up(s);
        TIME_LOOP(s, tvd, observer);
    } catch (const rt::Stop&) {
        throw;  // a fatal end keeps both files as they are
    } catch (const std::exception&) {
        // Bad input (or a failure of the platform) leaves no empty y4.err or y4.wrn behind.
        close_message_files_after_failure(s);
        throw;
    }
    return normal_end(s);
}

}  // namespace y4
