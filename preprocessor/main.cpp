// tavrin-y4-pre: checks the model inputs in the current directory.
#include <cstdio>
#include <exception>

#include "preprocessor/run.hpp"
#include "runtime/errors.hpp"

int main() {
    rt::SystemClock clock;
    rt::Screen screen(rt::Screen::stdout_is_terminal());
    try {
        int status = pre::run_preprocessor(".", clock, screen);
        screen.refresh();
        return status;
    } catch (const rt::InputError& e) {
        screen.refresh();
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    } catch (const rt::Stop& e) {
        screen.refresh();
        std::fprintf(stderr, "%s\n", e.what());
        return e.code() ? e.code() : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavrin-y4-pre: %s\n", e.what());
        return 3;
    }
}
