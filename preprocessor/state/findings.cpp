// Finding counters and the writing of findings; entered by every check.
#include "preprocessor/state/findings.hpp"

namespace pre {

int COUNT_ERROR(PreState& s) {
    // NERR and NO_ERRORS move together: the flag falls with the first error, and neither function
    // here raises it again.
    ++s.NERR;
    s.NO_ERRORS = false;
    return s.NERR;
}

int COUNT_WARNING(PreState& s) {
    ++s.NWRN;
    s.NO_WARNINGS = false;
    return s.NWRN;
}

void report_error(PreState& s, const rt::Format& layout, std::initializer_list<rt::OutItem> items) {
    // The layout and items play no part in the count, so a finding adds one to NERR whatever its
    // line holds.
    COUNT_ERROR(s);
    write_error_line(s, layout, items);
}

void report_warning(PreState& s, const rt::Format& layout, std::initializer_list<rt::OutItem> items) {
    COUNT_WARNING(s);
    write_warning_line(s, layout, items);
}

void write_error_line(PreState& s, const rt::Format& layout, std::initializer_list<rt::OutItem> items) {
    s.units.write(ERROR_UNIT, layout, items);
}

void write_warning_line(PreState& s, const rt::Format& layout, std::initializer_list<rt::OutItem> items) {
    s.units.write(WARNING_UNIT, layout, items);
}

// Takes no layout because the unit's list-directed write forms the line; NERR and NO_ERRORS stay
// as they are.
void write_error_list(PreState& s, std::initializer_list<rt::OutItem> items) { s.units.write_list(ERROR_UNIT, items); }

}  // namespace pre
