// The warning and error files: opening them, and the warning writer.
#include "model/state/messages.hpp"

#include "model/state/state.hpp"

namespace y4 {

void open_message_files(State& s) {
    s.units.open(ERR_UNIT, ERR_FILE, rt::Status::Unknown);
    s.units.open(WRN_UNIT, WRN_FILE, rt::Status::Unknown);
}

void write_warning(State& s, const rt::Format& format, std::initializer_list<rt::OutItem> items) {
    s.units.write(WRN_UNIT, format, items);
    s.WARNING_OPEN = true;
}

}  // namespace y4
