// PreState: everything the preprocessor keeps for its run — file names and units, the finding
// counters, the last card label, the dimensions, every array read from the control file and the
// work arrays of the checks and the report. No mutable globals: a test builds one by hand.
#pragma once

#include <filesystem>
#include <string>

#include "preprocessor/state/pre_control.hpp"
#include "preprocessor/state/pre_dims.hpp"
#include "preprocessor/state/pre_work.hpp"
#include "preprocessor/state/screen_unit.hpp"
#include "runtime/clock.hpp"
#include "runtime/format/format.hpp"
#include "runtime/units.hpp"

namespace pre {

// Unit numbers of the run files.
inline constexpr int SCREEN_UNIT = 6;
inline constexpr int CONTROL_UNIT = 21;
inline constexpr int REPORT_UNIT = 10;
inline constexpr int ERROR_UNIT = 70;
inline constexpr int WARNING_UNIT = 71;

// The eight layouts every finding is written with, parsed once.
struct MessageLayouts {
    rt::Format A{"(A)"};
    rt::Format REAL_INT{"(3(A,F0.3,A,I0))"};
    rt::Format INT_REAL{"(3(A,I0,A,F0.3))"};
    rt::Format REALS{"(3(A,F0.3))"};
    rt::Format INTS{"(4(A,I0))"};
    rt::Format REALS_INT{"(2(A,F0.3),A,I0)"};
    rt::Format REAL2_INTS{"(A,F0.2,2(A,I0))"};
    rt::Format CELL_REAL{"(3(2(A,I0),A,F0.3))"};
};

// The run as a whole: files, findings, the card label and the text constants of the report.
struct PreRun {
    N72 CONFN{"y4_con.npt"};
    N72 ERRFN{"pre.err"};
    N72 WRNFN{"pre.wrn"};
    N72 INIFN{"pre.opt"};
    // The unit a card error echoes: the control file while the cards are read, the current
    // waterbody's bathymetry file while the bathymetry files are read.
    int CON = 0;
    int NERR = 0;
    int NWRN = 0;
    bool NO_ERRORS = true;
    bool NO_WARNINGS = true;
    // Columns 1-8 of the label line read last (blank before the first card).
    K8 CARD_HEADER;
    std::string DEGREE_C;  // byte 248 then "C"
    char ESC = 27;
};

struct PreState : PreRun, PreDims, PreControl, PreWork {
    PreState(const std::filesystem::path& dir, rt::Screen& screen, const rt::Clock& clock)
        : units(dir), screen(screen), clock(clock) {}
    PreState(const PreState&) = delete;
    PreState& operator=(const PreState&) = delete;

    rt::Units units;
    ScreenUnit screen;
    const rt::Clock& clock;
    MessageLayouts layouts;
};

}  // namespace pre
