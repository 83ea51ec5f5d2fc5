// The restart file's reader (read_restart_file, at start-up): records 1 to 12 of the item list
// (restart_records.hpp) into the state, refusing a file that is short or has values left over.
#include "model/setup/restart.hpp"

#include <string>

#include "model/setup/restart_records.hpp"
#include "model/state/state.hpp"
#include "runtime/errors.hpp"
#include "runtime/format/format.hpp"

namespace y4 {
namespace {

constexpr int RESTART_IN_UNIT = 11;

}  // namespace

void read_restart_file(State& s) {
    auto& u = s.units;
    const std::string name = s.RSIFN.trimmed();
    try {
        u.open(RESTART_IN_UNIT, name, rt::Status::Old);
    } catch (const rt::InputError& e) {
        throw rt::InputError(e.where(), "restart input file " + name + ": " + e.message());
    }
    for (int n = 1; n <= RESTART_RECORDS; ++n) {
        RestartItems it(true);
        restart_record(s, n, it);
        try {
            u.read_list(RESTART_IN_UNIT, it.in);
        } catch (const rt::InputError& e) {
            u.close(RESTART_IN_UNIT);
            throw rt::InputError(e.where(), "restart record " + std::to_string(n) + " of " +
                                                std::to_string(RESTART_RECORDS) + ": " + e.message());
        }
    }
    // Values after the last record mean the file was written by a run with larger dimensions or
    // counts: every record before has then been read out of place.
    std::string line;
    while (u.read_line(RESTART_IN_UNIT, line)) {
        if (line.find_first_not_of(" \t\r") != std::string::npos) {
            const rt::Where where{RESTART_IN_UNIT, name, u.line(RESTART_IN_UNIT), 0};
            u.close(RESTART_IN_UNIT);
            throw rt::InputError(where, "values left after restart record " + std::to_string(RESTART_RECORDS) +
                                            ": the file was written by a run with other dimensions or counts");
        }
    }
    u.close(RESTART_IN_UNIT);
}

}  // namespace y4
