// tavrin-y4: runs the model case in the current directory. It takes no arguments but --help and
// --version. Its normal end says so on stdout, with the number of warnings in y4.wrn; its input
// errors end with what was wrong, without the internal unit number.
#include "model/driver/run.hpp"
#include "runtime/program.hpp"

namespace {

const rt::ProgramInfo PROGRAM{
    "tavrin-y4", "the TAVRIN-Y4 model",
    "Runs a TAVRIN-Y4 simulation: two-dimensional, laterally averaged hydrodynamics and water\n"
    "quality of rivers, lakes, reservoirs and estuaries.\n"
    "\n"
    "Run it with no arguments in the directory that holds the control file y4_con.npt and the\n"
    "input files it names. It writes into the same directory the outputs the control file\n"
    "switches on (snapshot, time series, spreadsheet, profile, contour and vector plots, kinetic\n"
    "fluxes, withdrawals, restart files), a picture viewer_<n>.png of each variable shown while a\n"
    "status window is on, the warnings in y4.wrn and the figures of a fatal end in y4.err (each\n"
    "kept only when something was written to it). On a terminal the status windows are drawn; the\n"
    "last line says how the run ended (\"Normal termination, 3 warnings in y4.wrn\").\n"
    "\n"
    "Exit status:\n"
    "  0  normal end\n"
    "  1  fatal end of the computation: see y4.err\n"
    "  2  bad input, or an argument: the line on standard error names the file, line and column\n"
    "  3  any other failure, such as a file that cannot be written\n"};

}  // namespace

int main(int argc, char** argv) {
    return rt::program_main(argc, argv, PROGRAM, [](const rt::Clock& clock, rt::Screen& screen) {
        return y4::run_model(".", clock, screen);
    }, rt::ProgramEnd{false});
}
