// The fatal ends of the preprocessor: the file-opening exits, the card-error stop with its echo
// of the last records read, and the exits of the bathymetry and grid checks. Each ends the run by
// throwing rt::Stop; run_preprocessor turns that into the exit status.
#pragma once

#include <string_view>

#include "preprocessor/state/pre_state.hpp"

namespace pre {

inline constexpr std::string_view CARD_ERROR_MESSAGE =
    "Either illegal value or incorrect card somewhere in the following cards";
inline constexpr std::string_view CARD_HEADER_TEXT = "Last value of card header was ";
inline constexpr int FATAL_STATUS = 1;  // exit status after any fatal end

enum class FatalExit {
    ControlFile,       // y4_con.npt cannot be opened
    ErrorFile,         // pre.err cannot be opened
    WarningFile,       // pre.wrn cannot be opened
    ReportFile,        // pre.opt cannot be opened
    CardError,         // a card or bathymetry block cannot be read, or a label is wrong
    BathymetryFile,    // the bathymetry file of waterbody `index` cannot be opened
    GridLinkage,       // circular linkage in waterbody `index`
    SurfaceBelowGrid,  // initial water surface below the grid at segment `index`
};

// Echoes the last five records of echo_unit under message to error_unit and the screen, then the
// label and, when one is given, the cause found (a count larger than its array, named); closes
// error_unit (kept) and ends the run. Never returns and counts nothing. The echo stops at the
// first record it cannot read (blank lines for the rest); the report is always written whole.
[[noreturn]] void CARD_ERROR(PreState& s, int echo_unit, int error_unit, const K8& label,
                             std::string_view message, std::string_view cause = {});

// Takes the fatal exit: writes its message where it belongs and ends the run.
[[noreturn]] void FATAL_STOP(PreState& s, FatalExit exit, int index = 0);

}  // namespace pre
