// Findings of the checks: the error and warning counters and the writing of a finding's line
// to pre.err (unit 70) or pre.wrn (unit 71) with one of the eight message layouts.
#pragma once

#include <initializer_list>

#include "preprocessor/state/pre_state.hpp"

namespace pre {

// Counts one error (NERR, NO_ERRORS) and returns the new count.
int COUNT_ERROR(PreState& s);
// Counts one warning (NWRN, NO_WARNINGS) and returns the new count.
int COUNT_WARNING(PreState& s);

// An error: counted, then its line written to pre.err with the layout.
void report_error(PreState& s, const rt::Format& layout, std::initializer_list<rt::OutItem> items);
// A warning: counted, then its line written to pre.wrn with the layout.
void report_warning(PreState& s, const rt::Format& layout, std::initializer_list<rt::OutItem> items);
// A further line of a finding already counted (a message of several lines counts once).
void write_error_line(PreState& s, const rt::Format& layout, std::initializer_list<rt::OutItem> items);
void write_warning_line(PreState& s, const rt::Format& layout, std::initializer_list<rt::OutItem> items);
// A further list-directed line of an error already counted.
void write_error_list(PreState& s, std::initializer_list<rt::OutItem> items);

}  // namespace pre
