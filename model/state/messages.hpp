// The warning file y4.wrn and the error file y4.err: opening them at start-up, writing a
// warning (which keeps y4.wrn at the normal end), and the two fatal ends of the run.
#pragma once

#include <initializer_list>

#include "runtime/format/format.hpp"

namespace y4 {

struct State;

inline constexpr int WRN_UNIT = 32;
inline constexpr int ERR_UNIT = 33;
inline constexpr const char* WRN_FILE = "y4.wrn";
inline constexpr const char* ERR_FILE = "y4.err";

// Opens y4.err on unit 33 and y4.wrn on unit 32, both created or overwritten from the start.
void open_message_files(State& s);

// Writes one warning to y4.wrn and sets WARNING_OPEN.
void write_warning(State& s, const rt::Format& format, std::initializer_list<rt::OutItem> items);
// Writes one record group to y4.err.
void write_error(State& s, const rt::Format& format, std::initializer_list<rt::OutItem> items);

// The end of an abnormal run after its message is in y4.err: the abnormal-termination message in
// every status window that is on, then rt::Stop. Neither y4.wrn nor y4.err is deleted.
[[noreturn]] void abnormal_termination(State& s);

// Unstable water surface: negative surface-layer thickness at the minimum step in branch JB of
// waterbody JW (the current indices). Writes the message and the surface table of the branch.
[[noreturn]] void unstable_water_surface_end(State& s);

// Too few active segments left in branch JB of waterbody JW (the current indices).
[[noreturn]] void insufficient_segments_end(State& s);

}  // namespace y4
