#include "runtime/program.hpp"

#include <cstdio>
#include <exception>

#include "runtime/errors.hpp"

namespace rt {

int run_program(const char* program, const std::function<int(const Clock&, Screen&)>& run,
                const char* normal_end) {
    SystemClock clock;
    Screen screen(Screen::stdout_is_terminal());
    try {
        int status = run(clock, screen);
        screen.refresh();
        if (status == 0 && normal_end) std::printf("%s\n", normal_end);
        return status;
    } catch (const InputError& e) {
        screen.refresh();
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    } catch (const Stop& e) {
        screen.refresh();
        std::fprintf(stderr, "%s\n", e.what());
        return e.code() ? e.code() : 1;
    } catch (const std::exception& e) {
        screen.refresh();
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        return 3;
    }
}

}  // namespace rt
