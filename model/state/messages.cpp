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

void write_warning(State& s, const rt::Format& format, std::initializer_list<rt::OutItem> items) {
    s.units.write(WRN_UNIT, format, items);
    s.WARNING_OPEN = true;
}

}  // namespace y4
