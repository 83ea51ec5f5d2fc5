// The preprocessor's run: OPEN_RUN_FILES, the phases in their fixed order and FINISH_RUN.
// A fatal end throws rt::Stop, which becomes the exit status here; an input-library error
// (a malformed dimension card) leaves as rt::InputError for main to report.
#include "preprocessor/run/run.hpp"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "preprocessor/checks/file_duplicates.hpp"
#include "preprocessor/reading/bathymetry_graph.hpp"
#include "preprocessor/reading/card_reader.hpp"
#include "preprocessor/run/phases.hpp"
#include "preprocessor/state/allocate.hpp"
#include "preprocessor/state/card_error.hpp"
#include "preprocessor/state/pre_state.hpp"
#include "runtime/errors.hpp"

namespace pre {

namespace {
constexpr const char* kWindowTitle = "TAVRIN-Y4 Version 3.1 preprocessor";
// Shown by a window framework's About box; the text window here has none.
[[maybe_unused]] constexpr const char* kAboutText = "TAVRIN-Y4 preprocessor, version 3.1";

// Opens a run file; false when it cannot be opened.
bool open_file(PreState& s, int unit, const N72& name, rt::Status status) {
    try {
        s.units.open(unit, name.trimmed(), status);
    } catch (const rt::InputError&) {
        return false;
    }
    return true;
}
}  // namespace

void OPEN_RUN_FILES(PreState& s) {
    rt::Window& w = s.screen.screen().open(SCREEN_UNIT, kWindowTitle);
    w.maximise();
    w.flood_fill(320, 320, 1);
    w.set_background(15);
    w.set_text_colour(1);

    s.DEGREE_C = std::string(1, static_cast<char>(248)) + "C";
    s.ESC = 27;
    s.CON = CONTROL_UNIT;
    s.NO_ERRORS = true;
    s.NO_WARNINGS = true;

    if (!open_file(s, CONTROL_UNIT, s.CONFN, rt::Status::Old)) FATAL_STOP(s, FatalExit::ControlFile);
    if (!open_file(s, ERROR_UNIT, s.ERRFN, rt::Status::Replace)) FATAL_STOP(s, FatalExit::ErrorFile);
    if (!open_file(s, WARNING_UNIT, s.WRNFN, rt::Status::Replace)) FATAL_STOP(s, FatalExit::WarningFile);
    if (!open_file(s, REPORT_UNIT, s.INIFN, rt::Status::Replace)) FATAL_STOP(s, FatalExit::ReportFile);
}

std::string closing_line(int errors, int warnings) {
    const auto count = [](int n, const char* what, const char* file) {
        if (n == 0) return "no " + std::string(what) + "s";
        return std::to_string(n) + " " + what + (n == 1 ? "" : "s") + " in " + file;
    };
    return "Normal termination, " + count(errors, "error", "pre.err") + ", " + count(warnings, "warning", "pre.wrn");
}

void FINISH_RUN(PreState& s) {
    try {
        s.units.close(REPORT_UNIT);
    } catch (const std::runtime_error&) {
        // a failure to close the report is ignored
    }
    const rt::Format blank_then_text("(/A)");
    const rt::Format warnings_line("(/A,I0,A)");
    if (s.NO_WARNINGS) {
        s.units.close(WARNING_UNIT, rt::Disposition::Delete);
        s.screen.write(blank_then_text, {"Number of warnings = 0"});
    } else {
        s.units.close(WARNING_UNIT);
        s.screen.write(warnings_line,
                       {"Number of warnings = ", s.NWRN, " - see the file pre.wrn for more information"});
    }
    if (s.NO_ERRORS) {
        s.units.close(ERROR_UNIT, rt::Disposition::Delete);
        s.screen.write(s.layouts.A, {"Number of errors   = 0"});
    } else {
        s.units.close(ERROR_UNIT);
        s.screen.write(s.layouts.INTS,
                       {"Number of errors   = ", s.NERR, " - see the file pre.err for more information"});
    }
    s.screen.write(s.layouts.A, {""});
    s.screen.write(s.layouts.A, {"Normal termination"});
    // Without a terminal the window is not drawn: the counts and where the findings are go to
    // standard output in one line instead.
    if (!s.screen.screen().drawing()) s.screen.screen().set_closing_line(closing_line(s.NERR, s.NWRN));
}

int run_preprocessor(const std::filesystem::path& dir, const rt::Clock& clock, rt::Screen& screen) {
    PreState s(dir, screen, clock);
    try {
        OPEN_RUN_FILES(s);
        READ_CARDS(s, CardStage::Dimensions);
        ALLOCATE_ARRAYS(s);
        READ_CARDS(s, CardStage::Rest);
        READ_BATHYMETRY_BLOCKS(s);
        READ_GRAPH_NAMES(s);
        SET_UP_CHECKS(s);
        CHECK_BATHYMETRY(s);
        CHECK_INPUT_FILES(s);
        CHECK_CONTROL_VALUES(s);
        CHECK_FILENAMES(s);
        CHECK_VOLUME_AREA_ELEVATION(s);
        CHECK_INITIAL_PROFILES(s);
        WRITE_REPORT(s);
        FINISH_RUN(s);
    } catch (const rt::Stop& stop) {
        s.units.close_all();  // every file written so far is kept
        // Without a terminal the window is not drawn: the fatal end is said on standard error,
        // so a script or a log shows why the run stopped.
        if (!rt::Screen::stdout_is_terminal()) std::fprintf(stderr, "tavrin-y4-pre: %s\n", stop.what());
        return stop.code();
    }
    return s.NO_ERRORS ? 0 : FINDINGS_STATUS;
}

}  // namespace pre
