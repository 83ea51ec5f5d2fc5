// The fatal ends: FATAL_STOP with each exit's message, and the card-error stop CARD_ERROR.
#include "preprocessor/state/card_error.hpp"

#include <array>
#include <string>

#include "preprocessor/state/findings.hpp"
#include "runtime/errors.hpp"

namespace pre {

namespace {
constexpr std::string_view kOpenControl = "Could not open control file [CONFN=\"y4_con.npt\"]";
constexpr std::string_view kOpenError = "Could not open preprocessor error output file [ERRFN=\"pre.err\"]";
constexpr std::string_view kOpenWarning = "Could not open preprocessor warning output file [WRNFN=\"pre.wrn\"]";
constexpr std::string_view kOpenReport = "Could not open preprocessor output file [INIFN=\"pre.opt\"]";
constexpr std::string_view kOpenBathymetry = "Could not open ";
// Ends in a blank because the waterbody number is written directly after it as a separate item.
constexpr std::string_view kGridLinkage =
    "Error in grid linkage - check [US], [DS], [UHS], [DHS], and/or [JBDN] for waterbody ";
constexpr std::string_view kBelowGrid = "Initial water surface elevation below grid at segment ";

// Copies the text into the exception, so a message built in a local string, as for the bathymetry
// file, outlives the unwinding. It prints nothing; callers write their lines first.
[[noreturn]] void stop(std::string_view what) { throw rt::Stop(std::string(what), FATAL_STATUS); }
}  // namespace

// Does not return: it recovers the last echoed lines, writes them with the message and label to
// the error file and the screen, then throws through stop.
void CARD_ERROR(PreState& s, int echo_unit, int error_unit, const K8& label, std::string_view message,
                std::string_view cause) {
    // Lines that cannot be read back stay blank, so the block below still prints five of them.
    std::array<rt::Text<70>, 5> echo;  // blank
    if (s.units.is_open(echo_unit)) {
        // Stepping back five records and reading forward gives the lines in their original order,
        // the latest last.
        for (int k = 0; k < 5; ++k) s.units.backspace(echo_unit);
        const rt::Format a70("(A70)");
        for (auto& line : echo) {
            bool read = false;
            try {
                // A read error is treated like the end of the file, so trouble with the echo
                // cannot replace the card error being reported.
                read = s.units.read_or_end(echo_unit, a70, {rt::InItem(&line)});
            } catch (const rt::InputError&) {
                read = false;
            }
            if (!read) {
                // A failed read may have left part of a line, so it is blanked before the loop
                // gives up.
                line = rt::Text<70>();
                break;
            }
        }
    }

    // The message takes the first line; the format then repeats its inner group, putting each of
    // the five echoed lines on its own line.
    const rt::Format block("(A/(A))");
    const std::array<rt::OutItem, 6> items{message, echo[0], echo[1], echo[2], echo[3], echo[4]};
    const std::string label_line = std::string(CARD_HEADER_TEXT) + label.str();
    const rt::Format label_layout("(/A/)");
    const rt::Format cause_layout("(A)");
    if (s.units.is_open(error_unit)) {
        s.units.write(error_unit, block, items);
        s.units.write(error_unit, label_layout, {label_line});
        if (!cause.empty()) s.units.write(error_unit, cause_layout, {cause});
    }
    s.screen.write(block, items);
    s.screen.write(label_layout, {label_line});
    if (!cause.empty()) s.screen.write(cause_layout, {cause});
    // Closed before the throw, and kept, so the findings remain on disk after the stop.
    s.units.close(error_unit, rt::Disposition::Keep);
    stop("card error");
}

// index is a waterbody for BathymetryFile and GridLinkage and a segment for SurfaceBelowGrid; the
// other exits ignore it. The cases need no break because each ends in a throw.
void FATAL_STOP(PreState& s, FatalExit exit, int index) {
    switch (exit) {
    case FatalExit::ControlFile:
        s.screen.write_list(kOpenControl);
        stop(kOpenControl);
    case FatalExit::ErrorFile:
        s.screen.write_list(kOpenError);
        stop(kOpenError);
    case FatalExit::WarningFile:
        s.screen.write_list(kOpenWarning);
        stop(kOpenWarning);
    case FatalExit::ReportFile:
        s.screen.write_list(kOpenReport);
        stop(kOpenReport);
    case FatalExit::CardError:
        // Passes no cause of its own.
        CARD_ERROR(s, s.CON, ERROR_UNIT, s.CARD_HEADER, CARD_ERROR_MESSAGE);
    case FatalExit::BathymetryFile: {
        // The whole 72-character name, trailing blanks included.
        const std::string line = std::string(kOpenBathymetry) + s.BTHFN(index).str();
        COUNT_ERROR(s);
        s.units.write(ERROR_UNIT, s.layouts.A, {line});
        s.screen.write(s.layouts.A, {line});
        stop(line);
    }
    case FatalExit::GridLinkage:
        COUNT_ERROR(s);
        s.units.write(ERROR_UNIT, s.layouts.INTS, {kGridLinkage, index});
        s.screen.write(s.layouts.INTS, {kGridLinkage, index});
        stop(kGridLinkage);
    case FatalExit::SurfaceBelowGrid:
        COUNT_ERROR(s);
        s.units.write(ERROR_UNIT, s.layouts.INTS, {kBelowGrid, index});
        stop(kBelowGrid);
    }
    stop("fatal stop");
}

}  // namespace pre
