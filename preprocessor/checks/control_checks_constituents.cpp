// Control-file value checks of the constituent control cards: the computation, sediment and
// active switches, the pH requirement, the initial concentrations, the print switches and the
// concentration switches of branch inflows, tributaries, distributed tributaries and
// precipitation. All but the first row only when constituents are computed.
#include "preprocessor/checks/check_engine.hpp"
#include "preprocessor/checks/control_checks.hpp"

namespace pre {

using namespace check;

namespace {

// Ends in a space because the number of the waterbody follows it in the message; the CCC text
// above the sediment rows ends at the keyword, as that switch is one for the whole run.
constexpr std::string_view kOnOffWaterbody = "] must be either \" ON\" or \"OFF\" for waterbody ";

// Made with index 0, since CCC is a single value. It is the one row here that is made even when
// constituents are not computed, so a misspelt CCC is still reported.
const Row kComputation[] = {
    keyword(&PreState::CCC, ON_OFF, "Constituent computation control [CCC=", "] must be either \" ON\" or \"OFF\"")
        .showing(Shown::Last3),
};

const Row kSediment[] = {
    keyword(&PreState::SEDC, ON_OFF, "Sediment computation control [SEDC=", kOnOffWaterbody).showing(Shown::Last3),
    keyword(&PreState::PRNSC, ON_OFF, "Sediment print control [PRNSC=", kOnOffWaterbody).showing(Shown::Last3),
};

// The limit is strict: CUF = 12 gives no message and 13 gives the warning. CUF is one value for
// the run, so the row is made once with index 0.
const Row kUpdateFrequency[] = {
    integer(&PreState::CUF, gt(12), W, "Kinetic update frequency [CUF=", "] > 12"),
};

const Row kActive[] = {
    keyword(&PreState::CAC, ON_OFF, "Active constituent computation control [CAC=",
            "] must be either \" ON\" or \"OFF\" "
            "for constituent ")
        .showing(Shown::Last3),
};

// Constituents whose concentration may start at zero and need no inflow concentration.
bool exempt(const PreState& s, int jc) {
    // The name is trimmed before it is compared, so padding does not matter, but case and inner
    // spacing do: "Water Age" would not be exempt.
    const std::string name = s.CNAME2(jc).trimmed();
    return name == "Residence time" || name == "Water age";
}

// True just for the right-justified eight-character field, five blanks and OFF. A misspelt switch
// is therefore not off here; the CAC keyword row reports it instead.
bool is_off(const K8& k) { return k == "     OFF"; }

// One kind of inflow concentration switch for one inflow and one active constituent: the
// keyword error, then the warning when the switch is not on.
struct InflowSwitch {
    // In the error, object stands between the constituent number and the inflow number; the
    // warning does not use it, because warning_tail already ends with its own object. The views
    // point at string literals, so nothing has to be kept alive for them.
    std::string_view error_label, error_tail, warning_tail, object;
    bool exemptions;  // "Residence time" and "Water age" need no warning
};

const InflowSwitch kBranchInflow{"Inflow active constituent control [CINBRC=",
                                 "] must be either \" ON\" or \"OFF\" "
                                 "for constituent ",
                                 " is \" ON\", but inflow constituent concentration is \"OFF\" for branch ", " for branch ",
                                 true};
const InflowSwitch kTributaryInflow{"Inflow active constituent control [CINTRC=",
                                    "] must be either \" ON\" or \"OFF\" "
                                    "for constituent ",
                                    " is \" ON\", but inflow constituent concentration is \"OFF\" for tributary ",
                                    " for tributary ", true};
const InflowSwitch kDistributedInflow{
    "Distributed tributary inflow active constituent control [CDTBRC=",
    "] must be "
    "either \" ON\" or \"OFF\" for constituent ",
    " is \" ON\", but distrubuted tributary inflow constituent concentration is \"OFF\" for branch ", " for branch ", false};
const InflowSwitch kPrecipitation{"Precipitation active constituent control [CINBRC=",
                                  "] must be either \" ON\" "
                                  "or \"OFF\" for constituent ",
                                  " is \" ON\", but precipitation constituent concentration is \"OFF\" for  branch ",
                                  " for branch ", false};

// The switch array is subscripted by constituent first and by inflow second, and inflow is a
// branch or a tributary number depending on the kind. Just the active constituents are walked, so
// a bad switch of an inactive one gives no message.
void inflow_switches(PreState& s, const InflowSwitch& kind, const KArr2& c, int inflow) {
    for (int k = 1; k <= s.NAC; ++k) {
        // k is the position in the active list and jc the constituent it stands for. Switches,
        // names and messages all go by jc.
        const int jc = s.CN(k);
        const K8& sw = c(jc, inflow);
        if (!one_of(sw, ON_OFF)) {
            std::string text(kind.error_label);
            text += shown(sw, Shown::Last3);
            text += kind.error_tail;
            report(s, E, Layout::INTS, {text, jc, kind.object, inflow});
        }
        // The two tests are independent: a switch that is neither keyword gets the error above
        // and, unless the constituent is exempt, this warning as well.
        if (!keyword_on(sw) && !(kind.exemptions && exempt(s, jc)))
            report(s, W, Layout::INTS, {"Constituent ", jc, kind.warning_tail, inflow});
    }
}

void active_constituents(PreState& s) {
    for (int jw = 1; jw <= s.NWB; ++jw) make_rows(s, kSediment, jw);
    make_rows(s, kUpdateFrequency, 0);
    make_rows_for_each(s, kActive, s.NCT);
    // One waterbody with its pH switch on is enough to require both TIC and alkalinity, because
    // CAC is set per constituent and not per waterbody. The message carries no number and is
    // repeated for each such waterbody: with the switch on in three waterbodies it appears three
    // times.
    for (int jw = 1; jw <= s.NWB; ++jw)
        if (keyword_on(s.CDWBC(20, jw)) && (is_off(s.CAC(s.NTIC)) || is_off(s.CAC(s.NALK))))
            report(s, E, Layout::A, {"pH computations are =\" ON\", so TIC and alkalanity must also be turned \" ON\""});
}

void initial_concentrations(PreState& s) {
    heading(s, "  initial concentrations");
    for (int jw = 1; jw <= s.NWB; ++jw)
        for (int k = 1; k <= s.NAC; ++k) {
            const int jc = s.CN(k);
            const float c = s.C2IWB(jc, jw);
            // Values from -2 up to, but not including, 0 pass both tests: -2.5 gives the error, -2
            // and -1 give nothing, and exactly 0 gives the warning unless the constituent is
            // exempt.
            if (c < -2.0f)
                report(s, E, Layout::INTS,
                       {"Initial constituent concentration < -2 for constituent ", jc, " in waterbody ", jw});
            if (c == 0.0f && !exempt(s, jc))
                report(s, W, Layout::INTS,
                       {"Initial constituent concentration = 0 for constituent ", jc, " in waterbody ", jw});
        }
}

// Walks all NCT constituents and not the active list, since the second test looks for constituents
// that are printed without being active, which the active list would never show.
void constituent_output(PreState& s) {
    heading(s, "  constituent output");
    for (int jw = 1; jw <= s.NWB; ++jw)
        for (int jc = 1; jc <= s.NCT; ++jc) {
            const K8& print = s.CPRWBC(jc, jw);
            if (!one_of(print, ON_OFF)) {
                std::string text("Constituent print control [CPRWBC=");
                text += shown(print, Shown::Last3);
                text += "] must be either \" ON\" or \"OFF\" for constituent ";
                report(s, E, Layout::INTS, {text, jc});
            }
            if (keyword_on(print) && !keyword_on(s.CAC(jc))) {
                std::string text("Constituent print control [CPRWBC=");
                text += shown(print, Shown::Last3);
                text += "] is \" ON\" but active constituent control [CAC=";
                text += shown(s.CAC(jc), Shown::Last3);
                text += "] is not \" ON\" for constituent ";
                report(s, W, Layout::INTS, {text, jc});
            }
        }
}

}  // namespace

void check_constituent_control(PreState& s) {
    heading(s, "Constituents");
    heading(s, "  active constituents");
    make_rows(s, kComputation, 0);
    // The headings of the later groups are not written either when constituents are off, so the
    // screen then ends this stage part at "active constituents".
    if (!s.CONSTITUENTS) return;
    active_constituents(s);
    initial_concentrations(s);
    constituent_output(s);

    heading(s, "  branch inflow concentrations");
    for (int jb = 1; jb <= s.NBR; ++jb) inflow_switches(s, kBranchInflow, s.CINBRC, jb);
    heading(s, "  tributary inflow concentrations");
    for (int jt = 1; jt <= s.NTR; ++jt) inflow_switches(s, kTributaryInflow, s.CINTRC, jt);
    heading(s, "  distributed tributary inflow concentrations");
    for (int jb = 1; jb <= s.NBR; ++jb)
        if (s.DIST_TRIB(jb)) inflow_switches(s, kDistributedInflow, s.CDTBRC, jb);
    heading(s, "  precipitation concentrations");
    // Precipitation is switched per waterbody but its concentrations are given per branch, so each
    // waterbody with precipitation is expanded into its range of branches before the switches are
    // read.
    for (int jw = 1; jw <= s.NWB; ++jw) {
        if (!s.PRECIPITATION(jw)) continue;
        const BranchRange br = branches_of(s, jw);
        for (int jb = br.first; jb <= br.last; ++jb) inflow_switches(s, kPrecipitation, s.CPRBRC, jb);
    }
}

}  // namespace pre
