// The warning and error files: opening them, and the warning writer.
#include "model/state/messages.hpp"

#include "model/state/state.hpp"

namespace y4 {

void refuse_output_over_input(const rt::Units& units, int unit, std::string_view name) {
    if (const int input = units.input_unit(name); input != 0)
        throw rt::InputError(rt::Where{unit, std::string(name), 0, 0},
                             "cannot write this output file: it is an input of the run (read on unit " +
                                 std::to_string(input) + "); name another file for the output");
}

void open_message_files(State& s) {
    refuse_output_over_input(s.units, ERR_UNIT, ERR_FILE);
    refuse_output_over_input(s.units, WRN_UNIT, WRN_FILE);
    s.units.open(ERR_UNIT, ERR_FILE, rt::Status::Unknown);
    s.units.open(WRN_UNIT, WRN_FILE, rt::Status::Unknown);
}

void write_warning(State& s, const rt::Format& format, std::initializer_list<rt::OutItem> items) {
    s.units.write(WRN_UNIT, format, items);
    s.WARNING_OPEN = true;
}

}  // namespace y4
