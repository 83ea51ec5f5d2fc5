// Flow and concentration statistics of the input files and their averages and totals; entered by
// the inflow and outflow checks while their files are read and by CHECK_INPUT_FILES at its end.
#include "preprocessor/checks/input_statistics.hpp"

#include <algorithm>

#include "preprocessor/setup/setup_checks.hpp"

namespace pre {

bool flow_record_counts(const PreState& s) { return s.TMSTRT <= s.PREVDAY && s.PREVDAY <= s.TMEND; }

float flow_interval(const PreState& s) { return std::min(s.DAY, s.TMEND) - s.PREVDAY; }

void add_flow(const PreState& s, float q, float q_held, float& max, float& sum) {
    if (!flow_record_counts(s)) return;
    max = std::max(max, q);
    sum += flow_interval(s) * q_held;
}

void ConstituentStatistics::open(bool tributary) {
    for (int j = 1; j <= n_; ++j) {
        const int c = list_(j, col_);
        min_(c, col_) = 1.0e10f;
        if (tributary) {
            max_(c, col_) = 0.0f;
            avg_(c, col_) = 0.0f;
        }
    }
}

void ConstituentStatistics::record(int j_record) {
    if (j_record == 1) s_.CFIRSTDAY = s_.DAY;
    for (int j = 1; j <= n_; ++j) {
        const int c = list_(j, col_);
        const float v = s_.CREC(c);
        min_(c, col_) = std::min(v, min_(c, col_));
        max_(c, col_) = std::max(v, max_(c, col_));
        if (j_record > 1) avg_(c, col_) += (s_.DAY - s_.PREVDAY) * 0.5f * (v + s_.CPREV(c));
        s_.CPREV(c) = v;
    }
}

void ConstituentStatistics::end(int records_read) {
    const float span = s_.DAY - s_.CFIRSTDAY;
    for (int j = 1; j <= n_; ++j) {
        const int c = list_(j, col_);
        if (records_read == 0) {
            // Nothing was read: the statistics of a file that did not open.
            min_(c, col_) = 0.0f;
            max_(c, col_) = 0.0f;
            avg_(c, col_) = 0.0f;
        } else if (span == 0.0f) {
            // One record, or every record on one day: no span to average over, the value holds.
            avg_(c, col_) = s_.CREC(c);
        } else {
            avg_(c, col_) /= span;
        }
    }
}

void compute_flow_totals(PreState& s) {
    const float DUR = s.TMEND - s.TMSTRT;
    // A run of no duration has no period to average over: the averages stay 0.0, and the report's
    // water balance says why (no finding: the time checks have none for it).
    s.FLOW_AVERAGES_UNDEFINED = DUR == 0.0f;
    auto average = [&](float sum) { return s.FLOW_AVERAGES_UNDEFINED ? 0.0f : sum / DUR; };

    for (int jw = 1; jw <= s.NWB; ++jw) {
        const BranchRange br = branches_of(s, jw);
        for (int jb = br.first; jb <= br.last; ++jb) {
            for (int jt = 1; jt <= s.NTR; ++jt) {
                if (s.JBTR(jt) != jb) continue;
                s.QTRB_MAX(jb) = std::max(s.QTRB_MAX(jb), s.QTR_MAX(jt, jb));
                s.QTR_AVG(jt, jb) = average(s.QTR_SUM(jt, jb));
                s.QTRB_AVG(jb) += s.QTR_AVG(jt, jb);
            }
            for (int i = 1; i <= std::min(s.NWD_IN_BRANCH(jb), s.NWD); ++i) {
                s.QWDB_MAX(jb) = std::max(s.QWDB_MAX(jb), s.QWD_MAX(i, jb));
                s.QWD_AVG(i, jb) = average(s.QWD_SUM(i, jb));
                s.QWDB_AVG(jb) += s.QWD_AVG(i, jb);
            }
            s.QIN_AVG(jb) = average(s.QIN_SUM(jb));
            s.PRE_AVG(jb) = average(s.PRE_SUM(jb));
            s.QDT_AVG(jb) = average(s.QDT_SUM(jb));
            s.QOT_AVG(jb) = average(s.QOT_SUM(jb));
            s.QINB_AVG(jb) = s.QIN_AVG(jb) + s.QDT_AVG(jb) + s.PRE_AVG(jb) + s.QTRB_AVG(jb);
            s.QOUTB_AVG(jb) = s.QOT_AVG(jb) + s.QWDB_AVG(jb);
            s.QOUTW_AVG(jw) += s.QOUTB_AVG(jb);
            s.QINW_AVG(jw) += s.QINB_AVG(jb);
            s.QINB_MAX(jb) = std::max({s.QIN_MAX(jb), s.QDT_MAX(jb), s.QTRB_MAX(jb)});
            s.QOUTB_MAX(jb) = std::max(s.QOT_MAX(jb), s.QWDB_MAX(jb));
            s.QOUTW_MAX(jw) = std::max(s.QOUTW_MAX(jw), s.QOUTB_MAX(jb));
            s.QINW_MAX(jw) = std::max(s.QINW_MAX(jw), s.QINB_MAX(jb));
        }
    }
}

}  // namespace pre
