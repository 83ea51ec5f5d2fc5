// How a refusal of the input names its place: a value of the control file at its card's line,
// and a file the control file names that cannot be opened, at the line that names it. Every room
// that reads an input refuses through these (each raises rt::InputError).
#pragma once

#include <string>
#include <string_view>

#include "runtime/units.hpp"

namespace y4 {

struct State;

// Refuses a value of the control file after its reading: what, at the line of card `card` plus
// `line_offset` data lines (its object's line) and at `column` (0: the whole line), naming the card.
[[noreturn]] void refuse_at_card(const State& s, int card, int line_offset, const std::string& what, int column = 0);

// The control file's name as a refusal names it (y4_con.npt when CONFN is blank).
std::string control_file_name(const State& s);

// A number as a refusal shows it (printf %g).
std::string shown(double v);

// Opens input file `name` on unit (status old). A file that cannot be opened is refused at the
// line of the control file that names it, with its field and card.
void open_named_input(State& s, int unit, const std::string& name);
// The same for a file of any status (an output file named on the control file).
void open_named_file(State& s, int unit, std::string_view name, rt::Status status,
                     rt::Form form = rt::Form::Formatted, rt::Position position = rt::Position::Rewind);

}  // namespace y4
