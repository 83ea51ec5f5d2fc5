// The step checkpoint's save and restore; the pairs are in step_checkpoint.hpp.
#include "model/state/step_checkpoint.hpp"

#include "runtime/array.hpp"

namespace y4 {

void StepCheckpoint::save(State& s) {
    for_each_pair(s, [](auto& live, auto& saved) { rt::copy_values(saved, live); });
}

void StepCheckpoint::restore(State& s) {
    for_each_pair(s, [](auto& live, auto& saved) { rt::copy_values(live, saved); });
}

}  // namespace y4
