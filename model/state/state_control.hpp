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
    float TMSTRT = 0.0f;                // starting Julian day (card 6)
    float TMEND = 0.0f;                 // ending Julian day (card 6)
    int YEAR = 0;                       // calendar year of the start
    float JDAY = 0.0f;                  // current day, ELTM/86400
    double ELTM = 0.0;                  // seconds since day 0
    float ELTMJD = 0.0f;                // JDAY - TMSTRT
    float DLT = 0.0f;                   // time step, s
    float DLTMIN = 0.0f;                // smallest time step allowed, s
    int NDLT = 0;                       // time-step intervals (card 7)
    int DLTDP = 0;                      // current time-step interval
    float DLTS = 0.0f;                  // smallest stability limit of the step over the cells, s
    float DLTCAL = 0.0f;                // stability limit of the last cell, s
    float TAU1 = 0.0f;                  // horizontal viscosity term of the stability limit, 1/s
    float TAU2 = 0.0f;                  // vertical viscosity term of the stability limit, 1/s
    float WAVE_TERM = 0.0f;             // internal wave celerity of the stability limit, m/s
    float DLTOLD = 0.0f;                // last time step not cut to an input date, s
    float DLTIN = 0.0f;                 // seconds to the next time-varying input date, s
    float DLTSNP = 0.0f;                // the step taken, for the snapshot and the run-status window, s
    float DLTAV = 0.0f;                 // average time step so far, s
    float MINDLT = 0.0f;                // smallest step of the run, s
    float JDMIN = 0.0f;                 // Julian day of MINDLT
    float NXTIN = 0.0f;                 // next time-varying input date
    int NIT = 0;                        // completed steps
    int NV = 0;                         // rejected steps
    int JDAYG = 0;                      // whole Julian day of JDAY
    int JDAYNX = 0;                     // next whole Julian day, when the date is advanced
    int GDAY = 0;                       // day of the month
    rt::Text<3> GDAY_TEXT;              // GDAY as the outputs write it
    rt::Text<9> MONTH;                  // name of the month
    int CUF = 0;                        // constituent update frequency (card 97)
    int KLOC = 0;                       // layer of the cell limiting the step
    int ILOC = 0;                       // segment of the cell limiting the step
    int KMIN = 0;                       // layer of the cell of the smallest step
    int IMIN = 0;                       // segment of the cell of the smallest step
    int KLIM = 0;                       // layer of the cell that limited the step most often
    int ILIM = 0;                       // segment of the cell that limited the step most often
    int NLIMMX = 0;                     // times that cell limited the step

    // ---- run statistics ----
    float CPU_START = 0.0f;  // processor time at the start, s
    float CPU_END = 0.0f;    // processor time at the end, s
    rt::Text<12> CDATE;      // date of the run
    rt::Text<10> CTIME;      // clock time of the run

    // ---- scalar switches ----
    bool END_RUN = false;         // JDAY has reached TMEND
    bool WINTER = false;          // winter: set after day 300, cleared before day 40, for the ice
    bool LEAP_YEAR = false;       // YEAR is a leap year
    bool WARNING_OPEN = false;    // y4.wrn has been opened
    bool LAYER2_WARNED = false;   // the surface-in-layer-2 warning has been written
    bool VOLUME_WARNING = false;  // a volume balance warning may still be written
    int WARNINGS_WRITTEN = 0;     // warnings written to y4.wrn in this run, for the closing line
    bool FLXNEWPAGE = false;      // the next flux record begins a new page
    bool START_VIEWERS = false;   // the viewers are to be started
    bool UPDATE_VIEWERS = false;  // the viewers are to be updated
    int SCREEN_ROW = 0;           // running row of the run-status window's inflow/outflow block
    bool DIST_TRIB_ANY = false;   // some branch has distributed tributaries (run-status window)
    bool RESTART_IN = false;      // the run starts from a restart file (RSIC)
    bool RESTART_OUT = false;     // restart files are written (RSOC)
    bool RESTART_CONTINUES = false;  // the restart input holds the records after the twelfth
    bool CONSTITUENTS = false;       // constituents computed (CCC)
    bool UPDATE_KINETICS = false;    // the kinetics are updated in this step (every CUF steps)
    bool UPDATE_RATES = false;       // some constituent from the solids on is active: the rates are updated
    bool DERIVED_CALC = false;       // derived constituents computed
    bool SUSP_SOLIDS = false;        // some suspended-solids group is active
    bool DISSOLVED_OXYGEN = false;   // oxygen is active
    bool TSRON = false;              // time-series output on (TSRC)
    bool WDOON = false;              // withdrawal output on (WDOC)
    bool PRNII = false;              // snapshot printer codes of type II (PRINTC)
    bool PRNIII = false;             // snapshot printer codes of type III
    bool PRNIV = false;              // snapshot printer codes of type IV
    bool WEIRS = false;              // internal weirs present
    bool GATE_TIME_SERIES = false;   // gates present, read from the gate file
    bool PIPES = false;              // pipes present
    bool PUMPS = false;              // pumps present
    bool SPILLWAYS = false;          // spillways present
    bool TRIBUTARIES = false;        // tributaries present
    bool WITHDRAWALS = false;        // withdrawals present
    bool ADD_LAYER = false;          // the surface has risen far enough for a layer to be added
    bool SUBTRACT_LAYER = false;     // the surface has fallen far enough for a layer to be removed

    // ---- scalar fields of the control file ----
    // Pumpback (card 58)
    int BG = 0;   // generation branch: its release feeds BP's inflow, a pump-back enters it
    int KTG = 0;  // top layer the pump-back enters at BG's release segment
    int KBG = 0;  // bottom layer the pump-back enters at BG's release segment
    int BP = 0;   // pump-back branch (0 none)
    int KTP = 0;  // top layer the pump-back draws from at BP's upstream segment
    int KBP = 0;  // bottom layer the pump-back draws from
    rt::Keyword PRINTC;                                       // card 59: snapshot printer codes (II, III, IV)
    rt::Keyword TSRC;                                         // card 85: time-series output (ON or OFF)
    int NTSR = 0;                                             // time-series output dates
    rt::Keyword WDOC;                                         // card 90: withdrawal output (ON or OFF)
    int NWDO = 0;                                             // withdrawal output dates
    rt::Keyword RSOC;                                         // card 94: restart output (ON or OFF)
    rt::Keyword RSIC;                                         // card 94: restart input (ON or OFF)
    int NRSO = 0;                                             // restart output dates
    rt::Keyword CCC;                                          // card 97: constituents computed (ON or OFF)
    rt::Keyword LIMC;                                         // card 97: algal limits written (ON or OFF)
    float O2LIM = 0.0f;                                       // card 138: anoxic oxygen limit, g/m^3
    // File names of cards 143-147, 178, 179
    rt::Name RSIFN;  // restart input
    rt::Name QWDFN;  // withdrawal flows
    rt::Name QGTFN;  // gate openings
    rt::Name WSCFN;  // wind sheltering
    rt::Name SHDFN;  // shade
    rt::Name TSRFN;  // time-series output
    rt::Name WDOFN;  // withdrawal output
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
    float SNP_VOLUME_BRANCH_PERCENT = 0.0f;  // branch volume balance
    float SNP_MASS_PERCENT = 0.0f;           // mass balance
    double SNP_ENERGY_PERCENT = 0.0;         // waterbody energy balance
    double SNP_ENERGY_BRANCH_PERCENT = 0.0;  // branch energy balance

    // ---- run-wide output schedules ----
    int TSRDP = 0;         // current entry of the time-series date list
    int WDODP = 0;         // current entry of the withdrawal-output date list
    int RSODP = 0;         // current entry of the restart date list
    float NXTMTS = 0.0f;   // Julian day of the next time-series record
    float NXTMWD = 0.0f;   // Julian day of the next withdrawal-output record
    float NXTMRS = 0.0f;   // Julian day of the next restart file
    int FLXLINES = 0;      // lines on the flux file's current page
    rt::Text<12> RSOFN;    // name of the restart file being written
    rt::Text<1> ESC;       // the escape character of the printer codes
    rt::Text<2> DEG;       // the degree sign the outputs write

    // ---- geometry extremes and active-cell counts ----
    float HMIN = 0.0f;    // thinnest layer, m
    float HMAX = 0.0f;    // thickest layer, m
    float HMAX2 = 0.0f;   // HMAX squared, m^2
    float DLXMIN = 0.0f;  // shortest segment, m
    float DLXMAX = 0.0f;  // longest segment, m
    int NTAC = 0;         // active cells
    int NTACMX = 0;       // most active cells of the run
    int NTACMN = 0;       // fewest active cells of the run
    int NAC = 0;                     // active constituents
    float RHOWCP = 4186000.0f;       // density times specific heat of water, J/m^3/deg C

    // ---- scalars shared between a stage and the operations it calls ----
    float PALT = 0.0f;               // pressure-altitude factor
    float HBAR = 0.0f;               // mean depth of the face, for the viscosity's mixing length, m
    float WAVEP = 0.0f;              // wave period of the face, s
    float DPHI0 = 0.0f;              // angle between a joining branch and this one, rad
    float ELW = 0.0f;                // not used
    float BKT_FACE = 0.0f;           // surface layer width at the last right face, m
    float INFLOW_DENSITY = 0.0f;     // density of the branch inflow being placed, kg/m^3
    float INFLOW_VOLUME = 0.0f;      // volume of that inflow over the step, m^3
    float INFLOW_VOLUME_LEFT = 0.0f; // part of it not yet placed, m^3
    int JWP = 0;                     // waterbody of the pump-back branch BP
    int JBIZMIN = 0;                 // branch of IZMIN

    // ---- unit numbers handed out from 40 upward ----
    int NUNIT = 0;  // next free unit
    int GRF = 0;    // unit of graph.npt

    // ---- index variables ----
    int JW = 0;   // waterbody
    int JB = 0;   // branch
    int I = 0;    // segment
    int K = 0;    // layer
    int KT = 0;   // surface layer
    int IU = 0;   // first (current upstream) segment of the branch
    int ID = 0;   // last segment of the branch
    int JC = 0;   // constituent
    int JD = 0;   // derived constituent
    int JF = 0;   // kinetic flux
    int JE = 0;   // epiphyton group
    int JG = 0;   // gate
    int JA = 0;   // algal group
    int JS = 0;   // outlet structure or spillway
    int JT = 0;   // inflow slot
    int JP = 0;   // pipe or pump
    int JH = 0;   // hydrodynamic variable
    int JJB = 0;  // linked branch
    int JJW = 0;  // linked waterbody
    int JWD = 0;  // withdrawal slots in use
    int JTT = 0;  // inflow slots in use
};

}  // namespace y4
