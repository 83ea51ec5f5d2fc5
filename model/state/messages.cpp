// The warning and error files: opening them, and the warning writer.
#include "model/state/messages.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "model/simd/path.hpp"
#include "model/state/state.hpp"

namespace y4 {

// Guards, opens, fills and closes the error and warning files. A warning raised before the warning
// file is open waits in PENDING_WARNINGS until write_pending_warnings sends it on. Lines reach the
// file through write_warning, whose flag and count later decide whether the file is kept and how
// the closing line reads. The name check here comes before an open, so that an output cannot
// destroy an input.
void refuse_output_over_input(const rt::Units& units, int unit, std::string_view name) {
    if (const int input = units.input_unit(name); input != 0)
        throw rt::InputError(rt::Where{unit, std::string(name), 0, 0},
                             "cannot write this output file: it is an input of the run (read on unit " +
                                 std::to_string(input) + "); name another file for the output");
    if (const int other = units.other_unit(unit, name); other != 0)
        throw rt::InputError(rt::Where{unit, std::string(name), 0, 0},
                             "cannot write this output file: another output of the run is written to it (on unit " +
                                 std::to_string(other) + "); name another file for one of them");
}

void warn_input_value(State& s, const std::string& file, int line, const std::string& what) {
    const std::string where = file + ":" + std::to_string(line) + ": ";
    // Replaced on every call, so it holds the latest finding even when the file has already had
    // its one warning.
    s.INPUT_OUT_OF_RANGE = where + what;
    if (std::find(s.INPUT_WARNED_FILES.begin(), s.INPUT_WARNED_FILES.end(), file) != s.INPUT_WARNED_FILES.end())
        return;
    s.INPUT_WARNED_FILES.push_back(file);
    const std::string text = where + what + "; the run goes on with it";
    static const rt::Format line_format("(A)");
    if (s.units.is_open(WRN_UNIT))
        write_warning(s, line_format, {text});
    else
        s.PENDING_WARNINGS.push_back(text);
}

void open_message_files(State& s) {
    // Both names are checked before either file is opened, so a refusal leaves both untouched.
    refuse_output_over_input(s.units, ERR_UNIT, ERR_FILE);
    refuse_output_over_input(s.units, WRN_UNIT, WRN_FILE);
    s.units.open(ERR_UNIT, ERR_FILE, rt::Status::Unknown);
    s.units.open(WRN_UNIT, WRN_FILE, rt::Status::Unknown);
    // A TAVRIN_Y4_SIMD the processor cannot follow is told once, first in the warning file.
    if (const std::string& simd_warning = simd::path_warning(); !simd_warning.empty()) {
        static const rt::Format simd_format("(A)");
        write_warning(s, simd_format, {simd_warning});
    }
}

void write_pending_warnings(State& s) {
    // Returning early keeps the queue for a later call.
    if (!s.units.is_open(WRN_UNIT)) return;
    static const rt::Format line_format("(A)");
    for (const std::string& text : s.PENDING_WARNINGS) write_warning(s, line_format, {text});
    // Without this a second call would write the same warnings again.
    s.PENDING_WARNINGS.clear();
}

void write_warning(State& s, const rt::Format& format, std::initializer_list<rt::OutItem> items) {
    s.units.write(WRN_UNIT, format, items);
    s.WARNING_OPEN = true;
    ++s.WARNINGS_WRITTEN;
}

void close_message_files_after_failure(State& s) {
    // The warning file survives a failure only if something was written to it.
    s.units.close(WRN_UNIT, s.WARNING_OPEN ? rt::Disposition::Keep : rt::Disposition::Delete);
    s.units.close(ERR_UNIT, rt::Disposition::Delete);
}

std::string closing_line(const State& s) {
    // Counts written warnings only, not those still pending; 1 gives "1 warning in", 2 gives "2
    // warnings in".
    const int n = s.WARNINGS_WRITTEN;
    if (n == 0) return "Normal termination";
    return "Normal termination, " + std::to_string(n) + (n == 1 ? " warning in " : " warnings in ") + WRN_FILE;
}

}  // namespace y4
