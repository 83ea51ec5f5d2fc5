// run_program and the arguments of both programs' main(); see program.hpp.
#include "runtime/program.hpp"

#include <cstdio>
#include <exception>
#include <iostream>
#include <string_view>

#include "runtime/errors.hpp"

namespace rt {

namespace {
// Takes a program from its argument list to its exit status. program_main lets answer_arguments
// deal with the command line first; only a result of -1 goes on to run_program, which builds the
// clock and the screen, calls the supplied function and turns its return or a caught exception
// into a status. On each of these ways out the screen is refreshed before a message is printed, so
// the text lands below the last frame.
void usage(const ProgramInfo& info, std::ostream& os) {
    os << "Usage: " << info.name << " [--help | --version]\n";
}
}  // namespace

int answer_arguments(int argc, const char* const* argv, const ProgramInfo& info, std::ostream& out,
                     std::ostream& err) {
    // Covers an argc of 0 too, so argv[1] below is read only when an argument was given.
    if (argc <= 1) return -1;
    const std::string_view first = argv[1];
    if (argc == 2 && first == "--help") {
        usage(info, out);
        out << '\n' << info.help;
        return 0;
    }
    if (argc == 2 && first == "--version") {
        out << info.name << ": " << info.summary << ", version " << VERSION << '\n';
        return 0;
    }
    if (argc == 2)
        err << info.name << ": unknown argument \"" << first << "\"\n";
    else
        err << info.name << ": takes no arguments (" << argc - 1 << " given)\n";
    usage(info, err);
    err << "Run it with no arguments in the directory that holds y4_con.npt; " << info.name
        << " --help says more.\n";
    return USAGE_STATUS;
}

int run_program(const char* program, const std::function<int(const Clock&, Screen&)>& run,
                const ProgramEnd& end) {
    SystemClock clock;
    Screen screen(Screen::stdout_is_terminal());
    try {
        int status = run(clock, screen);
        screen.refresh();
        if (!screen.closing_line().empty()) std::printf("%s\n", screen.closing_line().c_str());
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
        // A Stop whose code is 0 becomes status 1, so that an early end is not taken for success.
        return e.code() ? e.code() : 1;
    } catch (const std::exception& e) {
        screen.refresh();
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        return 3;
    }
}

int program_main(int argc, const char* const* argv, const ProgramInfo& info,
                 const std::function<int(const Clock&, Screen&)>& run, const ProgramEnd& end) {
    // -1 is the one negative result and alone lets the run start; 0 and USAGE_STATUS end here.
    if (const int status = answer_arguments(argc, argv, info, std::cout, std::cerr); status >= 0) {
        std::cout.flush();
        return status;
    }
    return run_program(info.name, run, end);
}

}  // namespace rt
