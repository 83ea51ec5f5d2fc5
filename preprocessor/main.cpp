// tavrin-y4-pre: checks the model inputs in the current directory.
#include "preprocessor/run.hpp"
#include "runtime/program.hpp"

int main() {
    return rt::run_program("tavrin-y4-pre", [](const rt::Clock& clock, rt::Screen& screen) {
        return pre::run_preprocessor(".", clock, screen);
    });
}
