// Control-file values that no water body or run can have, which the checks of their groups have
// no row for: a negative count, a year of more than four digits, a maximum timestep longer than a day, an initial
// temperature above boiling, an initial concentration above the mass of the water itself, and a
// kinetic coefficient of a million or more in its units (a mistyped 1.0E+30). Each is an error;
// the last group of CHECK_CONTROL_VALUES, under the kinetic coefficients' heading.
#include <span>
#include <string>

#include "preprocessor/checks/check_engine.hpp"
#include "preprocessor/checks/control_checks.hpp"

namespace pre {

using namespace check;

namespace {

// The limits are tested with strict comparisons, so a value equal to its limit passes: a DLTMAX of
// 86400 is accepted and 86401 is an error.
constexpr float kLongestTimestep = 86400.0f;  // s
constexpr float kHottestWater = 100.0f;       // deg C
constexpr float kMostMass = 1.0e6f;           // g/m^3, the mass of the water itself
// Equal to kMostMass in number but independent of it: this one is applied to both signs and in
// whatever units the coefficient has, so changing one must not change the other.
constexpr float kLargestCoefficient = 1.0e6f;

// The || joins two row conditions into one, giving a single message for either side. Years 0 and
// 9999 pass; -1 and 10000 are errors.
const Row kTimeLimits[] = {
    integer(&PreState::YEAR, lt(0) || gt(9999), E, "Year [YEAR=", "] outside 0 to 9999"),
};

// The label stops at the open parenthesis because the index of the timestep entry is printed
// inside the name, before the value. The layout must therefore take the integer first and the real
// after it.
const Row kTimestepLimits[] = {
    real(&PreState::DLTMAX, gt(kLongestTimestep), E, "Maximum timestep [DLTMAX(", "] > 86400 s, one day")
        .with(Shape::NamedIndex).with(Layout::INT_REAL),
};

const Row kInitialTemperatureLimits[] = {
    real(&PreState::T2I, gt(kHottestWater), E, "Initial temperature [T2I=", "] > 100 deg C for waterbody "),
};

// The kinetic coefficients of one kind of object: their names and arrays.
struct Coefficient {
    // The pointer to member lets one loop read any of these arrays from the state it is given. The
    // name is just message text and is tied to its array by the table row alone, so both must be
    // changed together.
    const char* name;
    RArr1 PreState::*values;
};

// There is one table per kind of object because the message names the object and its number. A new
// coefficient needs one row here, provided its array is a one-dimensional real array indexed by
// waterbody.
const Coefficient kWaterbodyCoefficients[] = {
    {"EXH2O", &PreState::EXH2O},   {"EXSS", &PreState::EXSS},     {"EXOM", &PreState::EXOM},
    {"BETA", &PreState::BETA},     {"LDOMDK", &PreState::LDOMDK}, {"RDOMDK", &PreState::RDOMDK},
    {"LRDDK", &PreState::LRDDK},   {"LPOMDK", &PreState::LPOMDK}, {"RPOMDK", &PreState::RPOMDK},
    {"LRPDK", &PreState::LRPDK},   {"POMS", &PreState::POMS},     {"ORGP", &PreState::ORGP},
    {"ORGN", &PreState::ORGN},     {"ORGC", &PreState::ORGC},     {"ORGSI", &PreState::ORGSI},
    {"OMT1", &PreState::OMT1},     {"OMT2", &PreState::OMT2},     {"OMK1", &PreState::OMK1},
    {"OMK2", &PreState::OMK2},     {"PO4R", &PreState::PO4R},     {"PARTP", &PreState::PARTP},
    {"NH4R", &PreState::NH4R},     {"NH4DK", &PreState::NH4DK},   {"NH4T1", &PreState::NH4T1},
    {"NH4T2", &PreState::NH4T2},   {"NH4K1", &PreState::NH4K1},   {"NH4K2", &PreState::NH4K2},
    {"NO3DK", &PreState::NO3DK},   {"NO3T1", &PreState::NO3T1},   {"NO3T2", &PreState::NO3T2},
    {"NO3K1", &PreState::NO3K1},   {"NO3K2", &PreState::NO3K2},   {"PSIDK", &PreState::PSIDK},
    {"PSIS", &PreState::PSIS},     {"DSIR", &PreState::DSIR},     {"PARTSI", &PreState::PARTSI},
    {"FER", &PreState::FER},       {"FES", &PreState::FES},       {"CO2R", &PreState::CO2R},
    {"O2NH4", &PreState::O2NH4},   {"O2OM", &PreState::O2OM},     {"SEDCI", &PreState::SEDCI},
    {"SEDDK", &PreState::SEDDK},   {"FSOD", &PreState::FSOD},     {"FSED", &PreState::FSED},
    {"SODT1", &PreState::SODT1},   {"SODT2", &PreState::SODT2},   {"SODK1", &PreState::SODK1},
    {"SODK2", &PreState::SODK2},   {"RCOEF1", &PreState::RCOEF1}, {"RCOEF2", &PreState::RCOEF2},
    {"RCOEF3", &PreState::RCOEF3}, {"RCOEF4", &PreState::RCOEF4},
};

const Coefficient kAlgalCoefficients[] = {
    {"EXA", &PreState::EXA},     {"AG", &PreState::AG},       {"AR", &PreState::AR},
    {"AE", &PreState::AE},       {"AM", &PreState::AM},       {"AS", &PreState::AS},
    {"AHSP", &PreState::AHSP},   {"AHSN", &PreState::AHSN},   {"AHSSI", &PreState::AHSSI},
    {"ASAT", &PreState::ASAT},   {"AT1", &PreState::AT1},     {"AT2", &PreState::AT2},
    {"AT3", &PreState::AT3},     {"AT4", &PreState::AT4},     {"AK1", &PreState::AK1},
    {"AK2", &PreState::AK2},     {"AK3", &PreState::AK3},     {"AK4", &PreState::AK4},
    {"ALGP", &PreState::ALGP},   {"ALGN", &PreState::ALGN},   {"ALGC", &PreState::ALGC},
    {"ALGSI", &PreState::ALGSI}, {"ACHLA", &PreState::ACHLA}, {"APOM", &PreState::APOM},
    {"ANPR", &PreState::ANPR},   {"O2AR", &PreState::O2AR},   {"O2AG", &PreState::O2AG},
};

const Coefficient kEpiphytonCoefficients[] = {
    {"EG", &PreState::EG},       {"ER", &PreState::ER},       {"EE", &PreState::EE},
    {"EM", &PreState::EM},       {"ES", &PreState::ES},       {"EHSP", &PreState::EHSP},
    {"EHSN", &PreState::EHSN},   {"EHSSI", &PreState::EHSSI}, {"ESAT", &PreState::ESAT},
    {"EHS", &PreState::EHS},     {"ENPR", &PreState::ENPR},   {"ET1", &PreState::ET1},
    {"ET2", &PreState::ET2},     {"ET3", &PreState::ET3},     {"ET4", &PreState::ET4},
    {"EK1", &PreState::EK1},     {"EK2", &PreState::EK2},     {"EK3", &PreState::EK3},
    {"EK4", &PreState::EK4},     {"EP", &PreState::EP},       {"EN", &PreState::EN},
    {"EC", &PreState::EC},       {"ESI", &PreState::ESI},     {"ECHLA", &PreState::ECHLA},
    {"EPOM", &PreState::EPOM},   {"O2ER", &PreState::O2ER},   {"O2EG", &PreState::O2EG},
};

const Coefficient kGenericCoefficients[] = {
    {"CGQ10", &PreState::CGQ10}, {"CG0DK", &PreState::CG0DK}, {"CG1DK", &PreState::CG1DK}, {"CGS", &PreState::CGS},
};
const Coefficient kSuspendedSolidsCoefficients[] = {{"SSS", &PreState::SSS}};
const Coefficient kCbodCoefficients[] = {
    {"KBOD", &PreState::KBOD}, {"TBOD", &PreState::TBOD}, {"RBOD", &PreState::RBOD},
    {"BODP", &PreState::BODP}, {"BODN", &PreState::BODN}, {"BODC", &PreState::BODC},
};
// SOD is indexed by segment, so a bad value is reported with its segment number and not with a
// waterbody.
const Coefficient kSegmentCoefficients[] = {{"SOD", &PreState::SOD}};

// Each array is walked to its own size and not to a count from the control file, so tables may mix
// arrays of different lengths and an empty array simply gives no message.
void coefficients(PreState& s, std::span<const Coefficient> table, std::string_view object) {
    // Built once for the whole table, since just the coefficient's name, its value and the index
    // change from one message to the next.
    const std::string tail = "] outside -1.0E+06 to 1.0E+06 for " + std::string(object);
    for (const Coefficient& c : table) {
        const RArr1& v = s.*c.values;
        for (int j = 1; j <= v.size(); ++j)
            if (v(j) < -kLargestCoefficient || v(j) > kLargestCoefficient)
                report(s, E, Layout::E10_3_INT, {"Kinetic coefficient [" + std::string(c.name) + "=", v(j), tail, j});
    }
}

// Takes every constituent the array holds, whereas the initial concentration checks of the
// constituent group follow the active list. An absurd value of an inactive constituent is
// therefore reported here.
void initial_concentrations(PreState& s) {
    // Static, so the format is parsed on the first call and then reused. It takes text and a real,
    // then two pairs of text and integer; 2.5E+07 is printed as 0.250E+08.
    static const rt::Format layout("(A,E10.3,2(A,I0))");
    for (int jw = 1; jw <= s.C2IWB.extent2(); ++jw)
        for (int jc = 1; jc <= s.C2IWB.extent1(); ++jc)
            if (s.C2IWB(jc, jw) > kMostMass)
                report(s, E, layout,
                       {"Initial concentration [C2I=", s.C2IWB(jc, jw), "] > 1.0E+06 g/m^3 for constituent ", jc,
                        " in waterbody ", jw});
}

// The counts of the later cards (the dimension cards refuse theirs when read): a negative count
// sizes nothing and is read as none, but is no count. Where the output group already reports a
// count <= 0 (its output on), it is not reported twice.
struct Count {
    // A row sets per or single, or neither for NSTR. The switch must be of the same kind as the
    // count: checked_when_on goes with per and is read at the same index, single_checked_when_on
    // goes with single. A switch left null means that a negative count is reported whatever the
    // output switches say.
    const char* name;
    const char* card;
    IArr1 PreState::*per = nullptr;  // one per waterbody (per branch for NSTR)
    int PreState::*single = nullptr;
    KArr1 PreState::*checked_when_on = nullptr;  // the output switch under which the group reports it
    K8 PreState::*single_checked_when_on = nullptr;
};

// The card names keep their full eight characters, trailing blanks included, as they are quoted in
// the message. NFLX, NITSR, NWDO and NIWDO have no switch and so are reported here whenever they
// are negative.
const Count kCounts[] = {
    {"NSTR", "N STRUC "},
    {"NSNP", "SNP PRIN", &PreState::NSNP, nullptr, &PreState::SNPC},
    {"NISNP", "SNP PRIN", &PreState::NISNP, nullptr, &PreState::SNPC},
    {"NSCR", "SCR PRIN", &PreState::NSCR, nullptr, &PreState::SCRC},
    {"NPRF", "PRF PLOT", &PreState::NPRF, nullptr, &PreState::PRFC},
    {"NIPRF", "PRF PLOT", &PreState::NIPRF, nullptr, &PreState::PRFC},
    {"NSPR", "SPR PLOT", &PreState::NSPR, nullptr, &PreState::SPRC},
    {"NISPR", "SPR PLOT", &PreState::NISPR, nullptr, &PreState::SPRC},
    {"NVPL", "VPL PLOT", &PreState::NVPL, nullptr, &PreState::VPLC},
    {"NCPL", "CPL PLOT", &PreState::NCPL, nullptr, &PreState::CPLC},
    {"NFLX", "FLUXES  ", &PreState::NFLX},
    {"NTSR", "TSR PLOT", nullptr, &PreState::NTSR, nullptr, &PreState::TSRC},
    {"NITSR", "TSR PLOT", nullptr, &PreState::NITSR},
    {"NWDO", "WITH OUT", nullptr, &PreState::NWDO},
    {"NIWDO", "WITH OUT", nullptr, &PreState::NIWDO},
    {"NRSO", "RESTART ", nullptr, &PreState::NRSO, nullptr, &PreState::RSOC},
};

// An index of 0 means a single count, and the message then ends at the card name. Otherwise object
// and index are added: NSNP = -1 in waterbody 2 gives Count [NSNP=-1] < 0 on card "SNP PRIN" for
// waterbody 2.
void negative_count(PreState& s, const Count& c, int value, std::string_view object, int index) {
    const std::string label = "Count [" + std::string(c.name) + "=";
    std::string tail = "] < 0 on card \"" + std::string(c.card) + "\"";
    if (index == 0) {
        report(s, E, Layout::INTS, {label, value, tail});
        return;
    }
    tail += object;
    report(s, E, Layout::INTS, {label, value, tail, index});
}

void negative_counts(PreState& s) {
    for (const Count& c : kCounts) {
        if (c.single != nullptr) {
            // The null test must come before the switch is read, since a row without a switch has
            // no member to look at.
            if (s.*c.single < 0 && !(c.single_checked_when_on && keyword_on(s.*c.single_checked_when_on)))
                negative_count(s, c, s.*c.single, {}, 0);
            continue;
        }
        // A row with neither pointer is NSTR, which is counted per branch. The same null test
        // picks the words "for branch" in the message below, so another per-branch count could not
        // be added by setting per alone.
        const IArr1& n = c.per != nullptr ? s.*c.per : s.NSTR;
        // The switch is looked up per waterbody, so the silence is too: with NSNP = -1 in two
        // waterbodies and SNPC on in the first only, this reports just the second.
        for (int j = 1; j <= n.size(); ++j)
            if (n(j) < 0 && !(c.checked_when_on && keyword_on((s.*c.checked_when_on)(j))))
                negative_count(s, c, n(j), c.per != nullptr ? " for waterbody " : " for branch ", j);
    }
}

}  // namespace

// Nothing here depends on whether constituents are computed, so coefficients and concentrations
// that the run would not use are held to the limits as well.
void check_control_limits(PreState& s) {
    negative_counts(s);
    make_rows(s, kTimeLimits, 0);
    // The number of timestep entries is bounded by the size of DLTMAX, so a count larger than the
    // array does not lead to a read past its end.
    make_rows_for_each(s, kTimestepLimits, upto(s.NDLT, s.DLTMAX.size()));
    make_rows_for_each(s, kInitialTemperatureLimits, s.NWB);
    initial_concentrations(s);
    coefficients(s, kWaterbodyCoefficients, "waterbody ");
    coefficients(s, kGenericCoefficients, "generic constituent ");
    coefficients(s, kSuspendedSolidsCoefficients, "suspended solids group ");
    coefficients(s, kAlgalCoefficients, "algal group ");
    coefficients(s, kEpiphytonCoefficients, "epiphyton group ");
    coefficients(s, kCbodCoefficients, "CBOD group ");
    coefficients(s, kSegmentCoefficients, "segment ");
}

}  // namespace pre
