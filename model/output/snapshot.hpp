// The snapshot record of one waterbody: the title, time, meteorological, inflow, outflow,
// surface, boundary, balance and geometry blocks, the printer codes around the tables and the
// tables themselves. Entered from the step's output sequence when a snapshot is due.
#pragma once

#include "model/output/snapshot_tables.hpp"

namespace y4 {

struct State;

// What a run's snapshots keep from one record to the next: the parsed table formats and the
// tables' page count. The last percent error of each balance line, repeated when a line's
// divisor is 0, is kept in the state (SNP_VOLUME_BRANCH_PERCENT and the others), where the
// restart file finds it.
class Snapshot {
public:
    explicit Snapshot(const State& s) : tables(s) {}
    SnapshotTables tables;
};

// Writes the snapshot record of waterbody JW to SNPUNIT(JW) (KT becomes KTWB(JW)). The run's
// Snapshot object is made on first use when the start-up has not made it.
void write_snapshot(State& s);

}  // namespace y4
