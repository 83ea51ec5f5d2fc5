// The pre.opt report (unit 10): the writer every record of it goes through, and its sections in
// the order WRITE_REPORT (report.cpp) calls them. Sections: report_settings.cpp (title and run
// settings), report_structures.cpp (inflow/outflow and file names), report_constituents.cpp
// (constituents and kinetic coefficients), report_balance.cpp (inflow statistics and water
// balance), report_grid.cpp (geometry, volume tables, bathymetry), print_grid.cpp and
// compute_derived.cpp (the initial-state grids).
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "preprocessor/state/pre_state.hpp"

namespace pre {

void WRITE_REPORT(PreState& s);  // pre.opt

using ReportItems = std::vector<rt::OutItem>;

// Writes one record of the report with the format text, parsed once per text and kept; a layout
// that starts with ":" writes nothing when it has no items.
void report(PreState& s, std::string_view format, std::span<const rt::OutItem> items);
inline void report(PreState& s, std::string_view format, std::initializer_list<rt::OutItem> items) {
    report(s, format, std::span<const rt::OutItem>(items.begin(), items.size()));
}
inline void report(PreState& s, std::string_view format, const ReportItems& items) {
    report(s, format, std::span<const rt::OutItem>(items.data(), items.size()));
}

// Appends the items of one entry of a list (a row, a structure) to the record's items.
inline void append(ReportItems& to, std::initializer_list<rt::OutItem> items) { to.insert(to.end(), items); }

// A keyword as the report shows it: its last three characters ("      ON" shows " ON").
inline std::string_view last3(const K8& k) { return k.view().substr(5); }

// The count n of a list, cut to the extent of the array that holds it: a count the checks found
// too large is reported there, and the report shows only the elements that exist.
inline int held(int n, int extent) { return n < 0 ? 0 : (n < extent ? n : extent); }

// True when branch jb and every segment US-1 .. DS+1 of it lie inside the grid.
inline bool branch_in_grid(const PreState& s, int jb) {
    return jb >= 1 && jb <= s.NBR && s.BRANCH_IN_GRID.extent1() >= jb && s.BRANCH_IN_GRID(jb);
}
// The waterbody's branches BS .. BE that exist (all of them once the grid checks passed).
inline int first_branch(const PreState& s, int jw) { return s.BS(jw) < 1 ? 1 : s.BS(jw); }
inline int last_branch(const PreState& s, int jw) { return s.BE(jw) > s.NBR ? s.NBR : s.BE(jw); }
// True when the waterbody's branches BS .. BE and their segments lie inside the grid.
inline bool waterbody_in_grid(const PreState& s, int jw) { return s.WB_IN_GRID.extent1() >= jw && s.WB_IN_GRID(jw); }

// ReportItems: elements 1 .. n of a one-dimensional array (keywords in all 8 characters), after the
// items given first.
template <class A>
ReportItems values(const A& a, int n, ReportItems first = {}) {
    for (int j = 1; j <= held(n, a.extent1()); ++j) first.emplace_back(a(j));
    return first;
}

// The printer codes of PRINTC's printer, empty when none is selected.
std::string printer_codes(const PreState& s);

void report_settings(PreState& s);      // title, time control .. output control
void report_structures(PreState& s);    // inflow/outflow, file names
void report_constituents(PreState& s);  // constituents and kinetic coefficients (CONSTITUENTS only)
void report_statistics(PreState& s);    // inflow constituent statistics (CONSTITUENTS only)
void report_water_balance(PreState& s);
void report_geometry(PreState& s);      // overall grid, per waterbody its tables, grids

// The initial-state grids of waterbody s.JW over its report-grid segments; kt is KTWB(JW).
void PRINT_GRID(PreState& s, int kt);
// The derived variables of the initial state of waterbody s.JW, into planes of CD.
void COMPUTE_DERIVED(PreState& s);

}  // namespace pre
