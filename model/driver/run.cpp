// The model's run: the start-up sequence, the time loop and the end of the run.
#include "model/driver/run.hpp"

namespace y4 {

int run_model(const std::filesystem::path& /*dir*/, const rt::Clock& /*clock*/, rt::Screen& /*screen*/) {
    return 0;
}

}  // namespace y4
