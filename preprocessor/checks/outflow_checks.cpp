// The input-file checks of the outflow files of the branches with outlet structures, the
// withdrawal and gate files, the shade file with its dynamic-shade segments and the restart file's
// presence, with the outflow and withdrawal statistics. Entered by CHECK_INPUT_FILES.
#include <algorithm>
#include <string>
#include <vector>

#include "preprocessor/checks/input_files.hpp"
#include "preprocessor/checks/input_statistics.hpp"
#include "preprocessor/setup/setup_checks.hpp"
#include "preprocessor/state/findings.hpp"

namespace pre {

namespace {

const FileKind kOutflow{"", {"Could not open branch ", " outflow file "}, {"Starting date", "] > simulation start date [TMSTRT=",
                                                                       "Julian date ", " <= previous date "}};
const FileKind kWithdrawal{"", {"Could not open withdrawal file "}};
const FileKind kGate{"  gates", {"Could not open gate filename "}, kDatesBeforeStart};

// The steepest topographic shade angle, half of 3.1419 radians.
constexpr float kMaxTopoAngle = 1.57095f;

// The branch's outflow file: the largest single structure flow, and the integral of the summed
// structure flows of the previous record (each flow holds until the next date).
void check_outflow_file(PreState& s, int jb) {
    const auto n = static_cast<std::size_t>(std::max(s.NSTR(jb), 0));
    std::vector<float> q(n, 0.0f), qp(n, 0.0f);
    std::vector<float*> values;
    for (float& v : q) values.push_back(&v);
    RangeCheck in_range(s, kOutflowRate, s.QOTFN(jb));
    auto on_record = [&](const DatedFile&) {
        in_range(q);
        if (flow_record_counts(s)) {
            float held = 0.0f;
            for (std::size_t k = 0; k < n; ++k) {
                s.QOT_MAX(jb) = std::max(s.QOT_MAX(jb), q[k]);
                held += qp[k];
            }
            s.QOT_SUM(jb) += flow_interval(s) * held;
        }
        qp = q;
    };
    check_dated_file(s, kOutflow, jb, s.QOTFN(jb), input_layouts().outflow, std::move(values),
                     FileHooks{on_record});
}

// The withdrawal values of a record, in file order, go to the branches in branch order:
// NWD_IN_BRANCH(1) to branch 1, the next NWD_IN_BRANCH(2) to branch 2, and so on, never more than
// the NWD values of the record (a segment in two branches' ranges is counted in both).
void add_withdrawal_record(PreState& s, const std::vector<float>& q) {
    if (!flow_record_counts(s)) return;
    const float dt = flow_interval(s);
    std::size_t k = 0;
    for (int jb = 1; jb <= s.NBR; ++jb) {
        for (int i = 1; i <= s.NWD_IN_BRANCH(jb); ++i) {
            if (k == q.size()) return;
            s.QWD_MAX(i, jb) = std::max(s.QWD_MAX(i, jb), q[k]);
            s.QWD_SUM(i, jb) += dt * q[k];
            ++k;
        }
    }
}

// The checks of a segment whose shade comes from its topography and bank vegetation.
void check_dynamic_shade(PreState& s, int i) {
    auto error = [&](std::string_view text) { report_error(s, s.layouts.INTS, {text, i}); };
    auto outside_0_1 = [](float v) { return v < 0.0f || v > 1.0f; };
    // Segments outside every waterbody have no bottom layer to compare with.
    const int kb = s.KB(i);
    if (kb >= 1 && kb <= s.KMX) {
        if (s.VEGTOPL(i) < s.EL(kb, i))
            error("Left bank vegetative shade cover elevation less than bottom channel elevation for segment ");
        if (s.VEGTOPR(i) < s.EL(kb, i))
            error("Right bank vegetative shade cover elevation less than bottom channel elevation for segment ");
    }
    if (s.VEGDSTL(i) <= 0.0f) error("Left bank distance to vegetative shade cover <= 0 m for segment ");
    if (s.VEGDSTR(i) <= 0.0f) error("Right bank distance to vegetative shade cover <= 0 m for segment ");
    if (outside_0_1(s.SRFL1(i))) error("Shading reduction factor LB1 < 0 or > 1 for segment ");
    if (outside_0_1(s.SRFL2(i))) error("Shading reduction factor LB2 < 0 or > 1 for segment ");
    if (outside_0_1(s.SRFR1(i))) error("Shading reduction factor RB1 < 0 or > 1 for segment ");
    if (outside_0_1(s.SRFR2(i))) error("Shading reduction factor RB2 < 0 or > 1 for segment ");
    for (int n = 1; n <= 18; ++n)
        if (s.TOPO(i, n) < 0.0f || s.TOPO(i, n) > kMaxTopoAngle)
            error("Shading topographic angle < 0 or > 3.1419/2 for segment ");
    if (s.SRFJD1(i) > s.SRFJD2(i))
        error("Shade reduction factor JDAY1 (leaf out) > JDAY2 (leaf off) for segment ");
}

}  // namespace

void check_outflows(PreState& s) {
    s.screen.write_list("  outflows");
    for (int jw = 1; jw <= s.NWB; ++jw) {
        const BranchRange br = branches_of(s, jw);
        for (int jb = br.first; jb <= br.last; ++jb)
            if (s.DN_FLOW(jb) && s.NSTR(jb) != 0) check_outflow_file(s, jb);
    }
}

void check_withdrawals(PreState& s) {
    s.screen.write_list("  withdrawals");
    if (!s.WITHDRAWALS) return;
    std::vector<float> q(static_cast<std::size_t>(std::max(s.NWD, 0)), 0.0f);
    std::vector<float*> values;
    for (float& v : q) values.push_back(&v);
    RangeCheck in_range(s, kOutflowRate, s.QWDFN);
    check_dated_file(s, kWithdrawal, 0, s.QWDFN, input_layouts().single, std::move(values),
                     FileHooks{[&](const DatedFile&) {
                         in_range(q);
                         add_withdrawal_record(s, q);
                     }});
}

void check_gates(PreState& s) {
    if (!s.GATES) return;
    std::vector<float*> values;
    for (int jg = 1; jg <= s.GATE_RECORD.size(); ++jg) values.push_back(&s.GATE_RECORD(jg));
    check_dated_file(s, kGate, 0, s.QGTFN, input_layouts().gate, std::move(values));
}

void check_shade(PreState& s) {
    s.screen.write_list("  shading");
    try {
        s.units.open(s.NUNIT, s.SHDFN.trimmed(), rt::Status::Old);
    } catch (const rt::InputError&) {
        report_error(s, s.layouts.A, {with_name("Could not open shade filename ", s.SHDFN)});
        return;
    }
    read_header(s);
    const InputLayouts& L = input_layouts();
    for (int i = 1; i <= s.IMX; ++i) {
        s.units.read(s.NUNIT, L.shade, {&s.SHADEI(i)});
        if (s.SHADEI(i) == 0.0f) report_warning(s, s.layouts.INTS, {"100% shade for segment ", i});
        else if (s.SHADEI(i) > 1.0f) report_error(s, s.layouts.INTS, {"shade > 1.0 for segment ", i});
        if (s.SHADEI(i) < 0.0f) {
            s.units.backspace(s.NUNIT);
            std::vector<rt::InItem> items{&s.VEGTOPL(i), &s.VEGTOPR(i), &s.VEGDSTL(i), &s.VEGDSTR(i),
                                          &s.SRFL1(i),   &s.SRFL2(i),   &s.SRFR1(i),   &s.SRFR2(i)};
            for (int n = 1; n <= 18; ++n) items.emplace_back(&s.TOPO(i, n));
            items.emplace_back(&s.SRFJD1(i));
            items.emplace_back(&s.SRFJD2(i));
            s.units.read(s.NUNIT, L.dynamic_shade, items);
            check_dynamic_shade(s, i);
        }
    }
    s.units.close(s.NUNIT);
}

void check_restart(PreState& s) {
    s.screen.write_list("  restart");
    if (!s.RESTART_IN) return;
    try {
        s.units.open(s.NUNIT, s.RSIFN.trimmed(), rt::Status::Old);
    } catch (const rt::InputError&) {
        report_error(s, s.layouts.A, {with_name("Could not open restart file ", s.RSIFN)});
        return;
    }
    s.units.close(s.NUNIT);
}

}  // namespace pre
