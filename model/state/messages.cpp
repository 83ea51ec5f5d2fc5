// The warning and error files: opening them, and the warning writer.
#include "model/state/messages.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "model/simd/path.hpp"
#include "model/state/state.hpp"

namespace y4 {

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

std::string control_file_name(const State& s) {
    return s.CONFN.blank() ? std::string("y4_con.npt") : s.CONFN.trimmed();
}

std::string shown(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

void refuse_at_card(const State& s, int card, int line_offset, const std::string& what) {
    const auto c = static_cast<std::size_t>(card);
    const int first = c < s.CARD_LINE.size() ? s.CARD_LINE[c] : 0;
    const std::string file = control_file_name(s);
    std::string where = " (card " + std::to_string(card);
    if (c < s.CARD_LABEL.size() && !s.CARD_LABEL[c].empty()) where += " \"" + std::string(s.CARD_LABEL[c]) + "\"";
    throw rt::InputError(rt::Where{10, file, first > 0 ? first + std::max(line_offset, 0) : 0, 0}, what + where + ")");
}

void open_named_input(State& s, int unit, const std::string& name) { open_named_file(s, unit, name, rt::Status::Old); }

void open_named_file(State& s, int unit, std::string_view name, rt::Status status, rt::Form form,
                     rt::Position position) {
    try {
        s.units.open(unit, name, status, form, position);
    } catch (const rt::InputError& e) {
        for (const auto& named : s.NAMED_FILES) {
            if (named.name != name) continue;
            const auto c = static_cast<std::size_t>(named.card);
            throw rt::InputError(rt::Where{10, control_file_name(s), named.line, 9},
                                 named.field + " = \"" + std::string(name) + "\": " + e.message() + " (card " +
                                     std::to_string(named.card) + " \"" + std::string(s.CARD_LABEL.at(c)) + "\")");
        }
        throw;
    }
}

void warn_input_value(State& s, const std::string& file, int line, const std::string& what) {
    const std::string where = file + ":" + std::to_string(line) + ": ";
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
    if (!s.units.is_open(WRN_UNIT)) return;
    static const rt::Format line_format("(A)");
    for (const std::string& text : s.PENDING_WARNINGS) write_warning(s, line_format, {text});
    s.PENDING_WARNINGS.clear();
}

void write_warning(State& s, const rt::Format& format, std::initializer_list<rt::OutItem> items) {
    s.units.write(WRN_UNIT, format, items);
    s.WARNING_OPEN = true;
    ++s.WARNINGS_WRITTEN;
}

void close_message_files_after_failure(State& s) {
    s.units.close(WRN_UNIT, s.WARNING_OPEN ? rt::Disposition::Keep : rt::Disposition::Delete);
    s.units.close(ERR_UNIT, rt::Disposition::Delete);
}

std::string closing_line(const State& s) {
    const int n = s.WARNINGS_WRITTEN;
    if (n == 0) return "Normal termination";
    return "Normal termination, " + std::to_string(n) + (n == 1 ? " warning in " : " warnings in ") + WRN_FILE;
}

}  // namespace y4
