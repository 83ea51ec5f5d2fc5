// The tables of a snapshot record: the water-surface row tables and the layer tables of the
// hydrodynamic variables, constituents, derived constituents, sediment, epiphyton and limiting
// factors of one waterbody's snapshot segments. One object per run, made at start-up once
// graph.npt and the switches are known; OUTPUT is called for every due snapshot.
#pragma once

#include <optional>
#include <vector>

#include "runtime/array.hpp"
#include "runtime/format/format.hpp"

namespace y4 {

struct State;

class SnapshotTables {
public:
    // Parses the edit format HUNIT(J) of every hydrodynamic variable that some waterbody with
    // snapshot output prints. A format that cannot be parsed throws rt::InputError naming
    // graph.npt and the variable.
    explicit SnapshotTables(const State& s);

    // Writes the tables of waterbody JW (KT = KTWB(JW)) to SNPUNIT(JW). Sets SNP_FIRST (the first
    // list position printed), SNP_SKIP(1..SNP_NSKIP) (the positions of the segments that their
    // branch's current upstream segment has passed) and SNP_NSKIP.
    void OUTPUT(State& s, const float& JDAY, int& SNP_FIRST, const int& NISNP,
                const int& SNP_KBMAX, rt::Array2<int>& ISNP, rt::View1<int> SNP_SKIP,
                int& SNP_NSKIP);

    // Lines written since the last title page; kept from one call to the next.
    int SNP_LINES = 0;

private:
    std::vector<std::optional<rt::Format>> hunit_;  // HUNIT(J) parsed, index J-1
};

}  // namespace y4
