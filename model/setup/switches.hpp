// The control switches: every keyword, count and code of the control file and graph.npt turned,
// once at start-up, into the logical switches, option flags, weir cells and branch link tables
// that the rest of the model reads.
#pragma once

namespace y4 {

struct State;

// Keyword literals compared character for character (right-adjusted, no trimming or case folding).
inline constexpr const char* KW_ON = "      ON";
inline constexpr const char* KW_OFF = "     OFF";

// Start-up step after graph.npt: RESTART_IN, CONSTITUENTS and the initial-condition kind of every
// waterbody (uniform value, vertical or longitudinal profile file) with VPRON and LPRON; a
// restarted run reads no profile file, so VPRON and LPRON are cleared again.
void set_initial_condition_switches(State& s);

// Start-up step after the start values: the count switches, every remaining keyword switch, the
// internal weir cells, WINTER, the extinction terms replaced by an extinction file, the switches
// that need the constituent computation, the branch boundary classification, EXTERNAL_HEAD and
// ZERO_SLOPE. Throws rt::InputError when a waterbody's branch range lies outside the grid.
void set_control_switches(State& s);

}  // namespace y4
