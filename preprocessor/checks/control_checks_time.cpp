// Control-file value checks of the time controls, the channel slope, the initial conditions and
// the waterbody type: the first groups of CHECK_CONTROL_VALUES, under the heading "Control file".
#include "preprocessor/checks/check_engine.hpp"
#include "preprocessor/checks/control_checks.hpp"

namespace pre {

using namespace check;

namespace {

// Tests the time settings of the run, then branch slopes and boundary segments, then the starting
// temperature and ice, and last the water type, reporting values that fail. Limits on a single
// value sit in row tables, while comparisons between two fields or neighbouring list entries are
// coded in the functions. check_time_and_initial_conditions is the entry and fixes the order of
// headings and findings. It reads the ICE_CALC switches from the shared state, so these must be
// set before it is called.
constexpr std::string_view kOnOffWaterbody = "] /= \" ON\" or \"OFF\" for waterbody ";

// Rows 5-8: each entry j of the timestep lists.
const Row kTimestepLists[] = {
    real(&PreState::DLTD, lt(1.0f), E, "Timestep date [DLTD(", "] <  1.0").with(Shape::NamedIndex).with(Layout::INT_REAL),
    real(&PreState::DLTMAX, le(0.0f), E, "Maximum timestep [DLTMAX(", "] <= 0.0")
        .with(Shape::NamedIndex).with(Layout::INT_REAL),
    real(&PreState::DLTF, le(0.0f), E, "Timestep fraction [DLTF(", "] <= 0.0").with(Shape::NamedIndex).with(Layout::INT_REAL),
    real(&PreState::DLTF, ge(1.0f), E, "Timestep fraction [DLTF(", "] >= 1.0")
        .with(Shape::NamedIndex).with(Layout::INT_REAL).otherwise(),
};

// A DLTMIN of 0 meets both tests, and otherwise() leaves the warning for values that got past the
// error row, such as 0.05. The order of the two rows matters for that.
const Row kMinimumTimestep[] = {
    real(&PreState::DLTMIN, le(0.0f), E, "Minimum timestep [DLTMIN=", "] <= 0.0"),
    real(&PreState::DLTMIN, lt(0.1f), W, "Minimum timestep [DLTMIN=", "] <  0.1").otherwise(),
};

const Row kTimestepLimitation[] = {
    keyword(&PreState::VISC, ON_OFF, "Vertical eddy viscosity limitation control [VISC=", kOnOffWaterbody)
        .showing(Shown::Last3),
    keyword(&PreState::CELC, ON_OFF, "Internal gravity wave limitation control   [CELC=", kOnOffWaterbody)
        .showing(Shown::Last3),
};

// The table runs once per branch, and its NL messages end at the limit with no branch named,
// unlike the slope messages. NL passes from 1 to 3, warns from 4 up and is an error from 0 down.
const Row kChannel[] = {
    real(&PreState::SLOPE, gt(0.1f), W, "Channel slope [SLOPE=", "] > 0.1 for branch "),
    real(&PreState::SLOPE, lt(0.0f), E, "Channel slope [SLOPE=", "] < 0.0 for branch ").otherwise(),
    integer(&PreState::NL, gt(3), W, "Minimum number of layers for segment to be active [NL=", "] > 3").with(Shape::Value),
    integer(&PreState::NL, lt(1), E, "Minimum number of layers for segment to be active [NL=", "] <= 0").with(Shape::Value),
};

const Row kInitialTemperature[] = {
    real(&PreState::T2I, lt(-2.0f), W, "Initial temperature [T2I=", "] <= 0.0 for waterbody "),
};

// Both ice rows share this condition, so a starting thickness is ignored where no ice is computed.
bool ice_on(const PreState& s, int jw) { return s.ICE_CALC(jw); }

const Row kInitialIce[] = {
    real(&PreState::ICEI, lt(0.0f), E, "Ice initial thickness [ICEI=", "] <= 0.0 for waterbody ").only_when(ice_on),
    real(&PreState::ICEI, gt(0.1f), W, "Ice initial thickness [ICEI=", "] >  0.1 for waterbody ")
        .only_when(ice_on).otherwise(),
};

void time_controls(PreState& s) {
    heading(s, "  time controls");
    if (s.TMEND < s.TMSTRT)
        report(s, E, Layout::REALS, {"Starting time [TMSTRT=", s.TMSTRT, "] < ending time [TMEND=", s.TMEND, "]"});
    if (s.NDLT < 1) report(s, E, Layout::INTS, {"Number of timestep intervals [NDLT=", s.NDLT, "] <= 0"});
    // The first date is compared whatever NDLT is, but only when the list has an element 1.
    if (s.DLTD.size() >= 1 && s.DLTD(1) > s.TMSTRT)
        report(s, E, Layout::REALS,
               {"Timestep date [DLTD(1)=", s.DLTD(1), "] > starting time [TMSRTRT=", s.TMSTRT, "]"});
    // The size of DLTD bounds the count, which keeps a large NDLT from indexing past that list.
    // With NDLT 0 neither the date comparison nor the list rows have an entry to test.
    const int ndlt = upto(s.NDLT, s.DLTD.size());
    // The loop stops one short because it reads entry j + 1. Equal neighbours pass; dates 1, 10, 5
    // give one finding, at j = 2.
    for (int j = 1; j <= ndlt - 1; ++j)
        if (s.DLTD(j + 1) < s.DLTD(j))
            report(s, E, Layout::INT_REAL,
                   {"Timestep date [DLTD(", j, ")=", s.DLTD(j), "] < timestep date [DLTD(", j + 1, ")=", s.DLTD(j + 1),
                    "]"});
    make_rows_for_each(s, kTimestepLists, ndlt);
    // DLTMIN belongs to the run as a whole and its messages name no object, so the index passed is
    // just 0.
    make_rows(s, kMinimumTimestep, 0);
    make_rows_for_each(s, kTimestepLimitation, s.NWB);
}

// A branch's head segments (codes as absolute values) lie in the grid: the head is taken from
// that segment.
void head_segments(PreState& s) {
    for (int jb = 1; jb <= s.NBR; ++jb) {
        // Only the upper end of the grid is compared here, so zero and negative values give no
        // finding.
        if (s.UHS(jb) > s.IMX) report_outside_grid(s, "Upstream head segment [UHS=", s.UHS(jb), "branch ", jb);
        if (s.DHS(jb) > s.IMX) report_outside_grid(s, "Downstream head segment [DHS=", s.DHS(jb), "branch ", jb);
    }
}

// Row 17: the downstream branch lies among the waterbody's branches.
void downstream_branches(PreState& s) {
    for (int jw = 1; jw <= s.NWB; ++jw) {
        bool found = false;
        // An empty range, with BS above BE, leaves found false and is reported too. With branches
        // 3 to 5, a JBDN of 2 is reported and one of 4 is not.
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
            if (jb == s.JBDN(jw)) found = true;
        if (!found)
            report(s, E, Layout::INTS, {"Downstream branch [JBDN=", s.JBDN(jw), "] is not located in waterbody ", jw});
    }
}

void waterbody_type(PreState& s) {
    heading(s, "  waterbody type");
    for (int jw = 1; jw <= s.NWB; ++jw) {
        const K8& type = s.WTYPEC(jw);
        const bool salt = type == "    SALT";
        // CCC is a single switch for the run, yet it is tested per waterbody so that each salt
        // waterbody is named in its own finding.
        if (salt && !keyword_on(s.CCC))
            report(s, E, Layout::INTS,
                   {"Since water type is SALT, constituents [CCC] must be set to \"ON\" for waterbody ", jw});
        // This needs CCC to be on, so a waterbody gets at most one of the two salt findings. The
        // size is tested before CAC(1) is read, since the list may be empty.
        if (salt && keyword_on(s.CCC) && s.CAC.size() >= 1 && !keyword_on(s.CAC(1)))
            report(s, E, Layout::INTS, {"Since water type is SALT, CAC(4) must be set to \"ON\" for waterbody ", jw});
        if (!salt && !(type == "   FRESH")) {
            // The text starts with ")=" because the waterbody number is printed just before it,
            // giving for waterbody 2 "[WTYPEC(2)=" and then the type. The number is passed again
            // to end the sentence.
            std::string text(")=");
            text += type.view();
            text += "] /= \"   FRESH\" or \"    SALT\" for waterbody ";
            report(s, E, Layout::INTS, {"Waterbody type [WTYPEC(", jw, text, jw});
        }
    }
}

}  // namespace

void check_time_and_initial_conditions(PreState& s) {
    heading(s, "Control file");
    time_controls(s);

    heading(s, "  channel slope");
    make_rows_for_each(s, kChannel, s.NBR);
    head_segments(s);
    downstream_branches(s);

    heading(s, "  initial conditions");
    make_rows_for_each(s, kInitialTemperature, s.NWB);
    for (int jw = 1; jw <= s.NWB; ++jw) {
        make_rows(s, kInitialIce, jw);
        // This compares two fields, which a row cannot do. A thickness of 0 is a valid start
        // without ice and is left out; with an ICEMIN of 0.05, an ICEI of 0.02 gives the warning.
        if (s.ICE_CALC(jw) && s.ICEI(jw) > 0.0f && s.ICEI(jw) < s.ICEMIN(jw))
            report(s, W, Layout::REALS_INT,
                   {"Ice initial thickness [ICEI=", s.ICEI(jw), "] < minimum ice thickness [ICEMIN=", s.ICEMIN(jw),
                    "] for waterbody ", jw});
    }

    waterbody_type(s);
}

}  // namespace pre
