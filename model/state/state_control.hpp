// Scalars of the model state: times and step control, run statistics, switches from the
// control file, scalar card fields, output schedule pointers, geometry extremes, unit numbers
// and the shared index variables whose last values other routines rely on.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text.hpp"

// <termios.h> defines CTIME as a terminal default; the state uses the name for the clock time.
#ifdef CTIME
#undef CTIME
#endif

namespace y4 {

struct ControlState {
    // ---- time and step control ----
    float TMSTRT = 0.0f, TMEND = 0.0f;  // starting and ending Julian day (card 6)
    int YEAR = 0;
    float JDAY = 0.0f;                  // current day, ELTM/86400
    double ELTM = 0.0;                  // seconds since day 0
    float ELTMJD = 0.0f;                // JDAY - TMSTRT
    float DLT = 0.0f, DLTMIN = 0.0f;
    int NDLT = 0, DLTDP = 0;            // time-step intervals (card 7); current interval
    float DLTS = 0.0f, DLTCAL = 0.0f;
    float TAU1 = 0.0f, TAU2 = 0.0f, WAVE_TERM = 0.0f;
    float DLTOLD = 0.0f, DLTIN = 0.0f, DLTSNP = 0.0f, DLTAV = 0.0f;
    float MINDLT = 0.0f, JDMIN = 0.0f;
    float NXTIN = 0.0f;                 // next time-varying input date
    int NIT = 0, NV = 0;                // completed and rejected steps
    int JDAYG = 0, JDAYNX = 0, GDAY = 0;
    rt::Text<3> GDAY_TEXT;
    rt::Text<9> MONTH;
    int CUF = 0;                        // constituent update frequency (card 97)
    int KLOC = 0, ILOC = 0, KMIN = 0, IMIN = 0, KLIM = 0, ILIM = 0, NLIMMX = 0;

    // ---- run statistics ----
    float CPU_START = 0.0f, CPU_END = 0.0f;
    rt::Text<12> CDATE;
    rt::Text<10> CTIME;

    // ---- scalar switches ----
    bool END_RUN = false, WINTER = false, LEAP_YEAR = false;
    bool WARNING_OPEN = false, LAYER2_WARNED = false, VOLUME_WARNING = false;
    int WARNINGS_WRITTEN = 0;     // warnings written to y4.wrn in this run, for the closing line
    bool FLXNEWPAGE = false, START_VIEWERS = false, UPDATE_VIEWERS = false;
    int SCREEN_ROW = 0;           // running row of the run-status window's inflow/outflow block
    bool DIST_TRIB_ANY = false;   // some branch has distributed tributaries (run-status window)
    bool RESTART_IN = false, RESTART_OUT = false;
    bool RESTART_CONTINUES = false;  // the restart input holds the records after the twelfth
    bool CONSTITUENTS = false, UPDATE_KINETICS = false, UPDATE_RATES = false,
         DERIVED_CALC = false, SUSP_SOLIDS = false, DISSOLVED_OXYGEN = false;
    bool TSRON = false, WDOON = false;
    bool PRNII = false, PRNIII = false, PRNIV = false;
    bool WEIRS = false, GATE_TIME_SERIES = false, PIPES = false, PUMPS = false,
         SPILLWAYS = false, TRIBUTARIES = false, WITHDRAWALS = false;
    bool ADD_LAYER = false, SUBTRACT_LAYER = false;

    // ---- scalar fields of the control file ----
    int BG = 0, KTG = 0, KBG = 0, BP = 0, KTP = 0, KBP = 0;  // pumpback (card 58)
    rt::Keyword PRINTC;                                       // card 59
    rt::Keyword TSRC;                                         // card 85
    int NTSR = 0;
    rt::Keyword WDOC;                                         // card 90
    int NWDO = 0;
    rt::Keyword RSOC, RSIC;                                   // card 94
    int NRSO = 0;
    rt::Keyword CCC, LIMC;                                    // card 97
    float O2LIM = 0.0f;                                       // card 138
    rt::Name RSIFN, QWDFN, QGTFN, WSCFN, SHDFN, TSRFN, WDOFN; // cards 143-147, 178, 179
    rt::Name CONFN;                                           // control file name
    // Where each card's data begins in the control file (the line after its header, 0 until
    // read) and its label, so that a value refused after the reading names its line and card.
    std::array<int, 180> CARD_LINE{};
    std::array<std::string_view, 180> CARD_LABEL{};
    // Every file name of cards 143-179 with its card, its data line and its field, so that a file
    // that cannot be opened is reported at the line that names it.
    struct NamedFile {
        std::string name;
        int card = 0;
        int line = 0;
        std::string field;
    };
    std::vector<NamedFile> NAMED_FILES;
    // Warnings about input values found before y4.wrn is open (written when it opens), the
    // files already warned about (one warning each), and the last input value found outside
    // its range ("file:line: NAME = value"), which a non-finite end names.
    std::vector<std::string> PENDING_WARNINGS;
    std::vector<std::string> INPUT_WARNED_FILES;
    std::string INPUT_OUT_OF_RANGE;

    // ---- the last percent errors of the snapshot's balance lines, repeated while a line's
    // divisor is 0 ----
    float SNP_VOLUME_BRANCH_PERCENT = 0.0f, SNP_MASS_PERCENT = 0.0f;
    double SNP_ENERGY_PERCENT = 0.0, SNP_ENERGY_BRANCH_PERCENT = 0.0;

    // ---- run-wide output schedules ----
    int TSRDP = 0, WDODP = 0, RSODP = 0;
    float NXTMTS = 0.0f, NXTMWD = 0.0f, NXTMRS = 0.0f;
    int FLXLINES = 0;
    rt::Text<12> RSOFN;
    rt::Text<1> ESC;
    rt::Text<2> DEG;

    // ---- geometry extremes and active-cell counts ----
    float HMIN = 0.0f, HMAX = 0.0f, HMAX2 = 0.0f, DLXMIN = 0.0f, DLXMAX = 0.0f;
    int NTAC = 0, NTACMX = 0, NTACMN = 0;
    int NAC = 0;                     // active constituents
    float RHOWCP = 4186000.0f;       // density times specific heat of water

    // ---- scalars shared between a stage and the operations it calls ----
    float PALT = 0.0f;               // pressure-altitude factor
    float HBAR = 0.0f, WAVEP = 0.0f, DPHI0 = 0.0f, ELW = 0.0f, BKT_FACE = 0.0f;
    float INFLOW_DENSITY = 0.0f, INFLOW_VOLUME = 0.0f, INFLOW_VOLUME_LEFT = 0.0f;
    int JWP = 0, JBIZMIN = 0;

    // ---- unit numbers handed out from 40 upward ----
    int NUNIT = 0, GRF = 0;

    // ---- index variables ----
    int JW = 0, JB = 0, I = 0, K = 0, KT = 0, IU = 0, ID = 0;
    int JC = 0, JD = 0, JF = 0, JE = 0, JG = 0, JA = 0, JS = 0, JT = 0, JP = 0, JH = 0;
    int JJB = 0, JJW = 0, JWD = 0, JTT = 0;
};

}  // namespace y4
