// tavrin-y4-pre: checks the model inputs in the current directory. It takes no arguments but
// --help and --version.
#include "preprocessor/run/run.hpp"
#include "runtime/program.hpp"

namespace {

// The text is fixed, so it must be edited by hand when the run changes: status 4 is
// FINDINGS_STATUS, and the quoted last line follows closing_line, which for 6 errors and 22
// warnings ends in just those words.
const rt::ProgramInfo PROGRAM{
    "tavrin-y4-pre", "the TAVRIN-Y4 preprocessor",
    "Checks the inputs of a TAVRIN-Y4 case before the model runs it: every card of the control\n"
    "file, the bathymetry, graph.npt, the time-varying input files and the initial profiles,\n"
    "each value against its limits and against the others.\n"
    "\n"
    "Run it with no arguments in the directory that holds the control file y4_con.npt and the\n"
    "input files it names. It writes into the same directory pre.opt (a report of the case),\n"
    "pre.err (one line per error) and pre.wrn (one line per warning), the last two only when\n"
    "something was found, and a template lpr_wb<n>.npt when the longitudinal profile file of\n"
    "waterbody n cannot be opened. On a terminal its window shows the progress and the counts;\n"
    "otherwise the last line gives them (\"6 errors in pre.err, 22 warnings in pre.wrn\").\n"
    "\n"
    "Exit status:\n"
    "  0  no error found (warnings alone, in pre.wrn, leave it 0)\n"
    "  4  errors found: pre.err lists them; do not run the model yet\n"
    "  1  stopped early: a run file that cannot be opened, an unreadable card or bathymetry\n"
    "     block, a missing bathymetry file, an initial water surface below the grid (see pre.err)\n"
    "  2  a file the input library refused, or an argument: the line on standard error names it\n"
    "  3  an unexpected internal failure\n"};

}  // namespace

int main(int argc, char** argv) {
    // The run is handed over as a callback that receives the clock and screen from program_main.
    // run_preprocessor turns rt::Stop into a status itself, but an rt::InputError from a malformed
    // dimension card passes through this callback to program_main.
    return rt::program_main(argc, argv, PROGRAM, [](const rt::Clock& clock, rt::Screen& screen) {
        // The case directory is fixed to the current one.
        return pre::run_preprocessor(".", clock, screen);
    });
}
