// tavrin-y4: runs the model case in the current directory. Its normal end says so on stdout; its
// input errors end with what was wrong, without the internal unit number.
#include "model/driver/run.hpp"
#include "runtime/program.hpp"

int main() {
    return rt::run_program("tavrin-y4", [](const rt::Clock& clock, rt::Screen& screen) {
        return y4::run_model(".", clock, screen);
    }, rt::ProgramEnd{"Normal termination", false});
}
