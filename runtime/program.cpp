// run_program: the common frame of both programs' main(); see program.hpp.
#include "runtime/program.hpp"

#include <cstdio>
#include <exception>

#include "runtime/errors.hpp"

namespace rt {

int run_program(const char* program, const std::function<int(const Clock&, Screen&)>& run,
                const ProgramEnd& end) {
    SystemClock clock;
    Screen screen(Screen::stdout_is_terminal());
    try {
        int status = run(clock, screen);
        screen.refresh();
        if (status == 0 && end.normal_line) std::printf("%s\n", end.normal_line);
        return status;
    } catch (const InputError& e) {
        screen.refresh();
        if (end.unit_in_input_errors && e.where().unit != 0)
            std::fprintf(stderr, "%s (unit %d)\n", e.what(), e.where().unit);
        else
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
