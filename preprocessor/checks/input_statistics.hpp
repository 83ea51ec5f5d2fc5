// The flow and concentration statistics gathered while the input files are read, and the averages
// and totals per branch and waterbody formed at the end of the input-file checks; the report
// prints them. Entered by the inflow and outflow checks and by CHECK_INPUT_FILES.
#pragma once

#include "preprocessor/state/pre_state.hpp"

namespace pre {

// Whether the record just read counts for the flow statistics: its interval, from PREVDAY to DAY,
// starts inside the simulation period.
bool flow_record_counts(const PreState& s);
// The record's interval in days, ending at TMEND when the record lies after it.
float flow_interval(const PreState& s);

// One flow of a counted record: max takes q, sum takes q_held over the interval (the previous
// record's flow for files whose flow holds until the next date, the record's own otherwise).
void add_flow(const PreState& s, float q, float q_held, float& max, float& sum);

// Minimum, maximum and time-weighted average of the active constituents of one branch inflow
// (or tributary) concentration file; list(1..n, col) holds their constituent numbers and the
// statistics are kept in column col.
class ConstituentStatistics {
public:
    ConstituentStatistics(PreState& s, const IArr2& list, int n, int col, RArr2& min, RArr2& max, RArr2& avg)
        : s_(s), list_(list), n_(n), col_(col), min_(min), max_(max), avg_(avg) {}
    // The file is open: minimum 1.0E10; a tributary also starts its maximum and average at 0.0.
    void open(bool tributary);
    // After record j's date checks (CREC holds its values).
    void record(int j);
    // After the last record: the trapezoid integral over the file's span becomes the average.
    void end(int records_read);

private:
    PreState& s_;
    const IArr2& list_;
    int n_, col_;
    RArr2 &min_, &max_, &avg_;
};

// Averages over the simulation period and the totals of every branch and waterbody.
void compute_flow_totals(PreState& s);

}  // namespace pre
