// The two fatal ends of the run: the message in y4.err, the abnormal-termination message in
// every status window that is on, then rt::Stop. Neither y4.wrn nor y4.err is deleted. The time
// loop calls them: directly for the unstable water surface (its own step control finds it), and
// on a FatalEnd raised by a process below it (the layer changes find too few segments).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "model/state/messages.hpp"
#include "runtime/format/format.hpp"
#include "runtime/units.hpp"

namespace y4 {

struct State;

// Writes one record group to y4.err.
void write_error(State& s, const rt::Format& format, std::initializer_list<rt::OutItem> items);

// The end of an abnormal run after its message is in y4.err: the abnormal-termination message in
// every status window that is on, then rt::Stop. Neither y4.wrn nor y4.err is deleted.
// The message given to the caller (standard error) is the pointer to y4.err unless one is named.
[[noreturn]] void abnormal_termination(State& s, const std::string& message = ABNORMAL_END_MESSAGE);

// Unstable water surface: negative surface-layer thickness at the minimum step in branch JB of
// waterbody JW (the current indices). Writes the message and the surface table of the branch.
[[noreturn]] void unstable_water_surface_end(State& s);

// Too few active segments left in branch JB of waterbody JW (the current indices).
[[noreturn]] void insufficient_segments_end(State& s);

// The end a FatalEnd names, written from the state as it was left.
[[noreturn]] void fatal_end(State& s, const FatalEnd& end);

}  // namespace y4
