// refuse_at_card, control_file_name, shown, open_named_input and open_named_file.
#include "model/setup/refuse.hpp"

#include <cstdio>
#include <algorithm>
#include <string>

#include "model/state/state.hpp"
#include "runtime/errors.hpp"

namespace y4 {

// Failed input becomes an rt::InputError placed in the control file. A bad value goes directly to
// refuse_at_card, while files are opened through open_named_file, which catches a failed open and
// looks in NAMED_FILES for the entry that gave the name. Both paths depend on the card tables held
// in State.
std::string control_file_name(const State& s) {
    return s.CONFN.blank() ? std::string("y4_con.npt") : s.CONFN.trimmed();
}

std::string shown(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

void refuse_at_card(const State& s, int card, int line_offset, const std::string& what, int column) {
    const auto c = static_cast<std::size_t>(card);
    const int first = c < s.CARD_LINE.size() ? s.CARD_LINE[c] : 0;
    const std::string file = control_file_name(s);
    std::string where = " (card " + std::to_string(card);
    if (c < s.CARD_LABEL.size() && !s.CARD_LABEL[c].empty()) where += " \"" + std::string(s.CARD_LABEL[c]) + "\"";
    throw rt::InputError(rt::Where{10, file, first > 0 ? first + std::max(line_offset, 0) : 0, first > 0 ? column : 0}, what + where + ")");
}

void open_named_input(State& s, int unit, const std::string& name) { open_named_file(s, unit, name, rt::Status::Old); }

void open_named_file(State& s, int unit, std::string_view name, rt::Status status, rt::Form form,
                     rt::Position position) {
    try {
        s.units.open(unit, name, status, form, position);
    } catch (const rt::InputError& e) {
        // The first entry with this name wins; a name found nowhere in the list leaves the
        // original error to be rethrown unchanged.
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

}  // namespace y4
