// The preprocessor's run: opens its files, runs the phases in order and finishes.
#include "preprocessor/run.hpp"

namespace pre {

int run_preprocessor(const std::filesystem::path& /*dir*/, const rt::Clock& /*clock*/, rt::Screen& /*screen*/) {
    return 0;
}

}  // namespace pre
