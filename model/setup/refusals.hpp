// The start-up refusals of inputs the model would read as something else or compute nonsense
// from: each raises rt::InputError naming the file, line and column of the value.
#pragma once

namespace y4 {

struct State;

// Right after the control file: every keyword field the run reads that is none of its words
// (or holds a tab), the time control (TMEND before TMSTRT, time-step dates that go back), the
// branches' minimum layers and head segments, the reaeration equation, the initial ice, the
// hydraulic coefficients that cannot be, pipes without a section, the pH without its carbon,
// internal weirs that would block no cell.
void refuse_unsound_control(const State& s);

// Right after the initial geometry: a layer of no thickness, a branch left without active
// segments.
void refuse_unsound_grid(const State& s);

}  // namespace y4
