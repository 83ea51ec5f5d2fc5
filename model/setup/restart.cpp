// The restart file's reader (read_restart_file at start-up step 10, read_restart_continuation
// at the end of the start-up): the records of the item list (restart_records.hpp) into the
// state, refusing a file that is short or has values left over.
#include "model/setup/restart.hpp"

#include <string>

#include "model/setup/restart_records.hpp"
#include "model/state/messages.hpp"
#include "model/state/state.hpp"
#include "model/state/step_checkpoint.hpp"
#include "runtime/errors.hpp"
#include "runtime/format/format.hpp"

namespace y4 {
namespace {

constexpr int RESTART_IN_UNIT = 11;

// The warning of a file that ends after the original twelve records.
const char* const OLDER_FILE_WARNING =
    " holds only the first 12 records (written by an older build): densities, kinetic fluxes, epiphyton "
    "and the derived quantities start as derived at start-up, and the run does not continue exactly as "
    "the run that wrote the file";

void read_records(State& s, int first, int last) {
    auto& u = s.units;
    for (int n = first; n <= last; ++n) {
        RestartItems it(true);
        restart_record(s, n, it);
        try {
            u.read_list(RESTART_IN_UNIT, it.in, rt::ListReals::AsWritten);
        } catch (const rt::InputError& e) {
            u.close(RESTART_IN_UNIT);
            throw rt::InputError(e.where(), "restart record " + std::to_string(n) + " of " +
                                                std::to_string(RESTART_RECORDS) + ": " + e.message());
        }
    }
}

// Whether anything but blank lines is left on the unit; the first such line is read again next
// when step_back.
bool values_left(State& s, bool step_back) {
    std::string line;
    while (s.units.read_line(RESTART_IN_UNIT, line)) {
        if (line.find_first_not_of(" \t\r") != std::string::npos) {
            if (step_back) s.units.backspace(RESTART_IN_UNIT);
            return true;
        }
    }
    return false;
}

}  // namespace

void read_restart_file(State& s) {
    auto& u = s.units;
    const std::string name = s.RSIFN.trimmed();
    try {
        u.open(RESTART_IN_UNIT, name, rt::Status::Old);
    } catch (const rt::InputError& e) {
        throw rt::InputError(e.where(), "restart input file " + name + ": " + e.message());
    }
    read_records(s, 1, RESTART_FIRST_RECORDS);
    s.RESTART_CONTINUES = values_left(s, true);
}

void read_restart_continuation(State& s) {
    auto& u = s.units;
    const std::string name = s.RSIFN.trimmed();
    if (!s.RESTART_CONTINUES) {
        u.close(RESTART_IN_UNIT);
        static const rt::Format text("(A)");
        write_warning(s, text, {"Restart file " + name + OLDER_FILE_WARNING});
        return;
    }
    read_records(s, RESTART_FIRST_RECORDS + 1, RESTART_RECORDS);
    // Values after the last record mean the file was written by a run with larger dimensions or
    // counts: every record before has then been read out of place.
    if (values_left(s, false)) {
        const rt::Where where{RESTART_IN_UNIT, name, u.line(RESTART_IN_UNIT), 0};
        u.close(RESTART_IN_UNIT);
        throw rt::InputError(where, "values left after restart record " + std::to_string(RESTART_RECORDS) +
                                        ": the file was written by a run with other dimensions or counts");
    }
    u.close(RESTART_IN_UNIT);
    // The pipes' solution is part of the copies a rejected first step returns to.
    StepCheckpoint::save(s);
}

}  // namespace y4
