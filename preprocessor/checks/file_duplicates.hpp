// The file-name check: two objects of one kind (waterbodies, branches, tributaries) that name
// the same file of one kind in the control file. Each equal pair is an error, reported once
// from each side; the check never stops the run.
#pragma once

#include "preprocessor/state/pre_state.hpp"

namespace pre {

// Counts one error and writes "Duplicate file name in control file for file " and the name
// without its trailing blanks to unit (pre.err) with "(A)". Returns to the caller.
void DUPLICATE_FILE_ERROR(PreState& s, int unit, const N72& name);

// Writes the heading "Filenames" and compares, kind by kind, the file names of every waterbody,
// branch and tributary with those of every other object of its class:
//   waterbodies: BTHFN METFN SNPFN PRFFN SPRFN VPLFN CPLFN FLXFN, always;
//   branches, each kind under the switch of the branch doing the comparing: QINFN TINFN
//     (UP_FLOW), QOTFN (DN_FLOW), QDTFN TDTFN (DIST_TRIB), EUHFN TUHFN (UH_EXTERNAL), EDHFN TDHFN
//     (DH_EXTERNAL), PREFN TPRFN (PRECIPITATION of the branch's waterbody); with CONSTITUENTS also
//     CINFN CDTFN CUHFN CDHFN CPRFN under the same switches;
//   tributaries: QTRFN TTRFN, and CTRFN with CONSTITUENTS.
// Names are compared whole (72 characters, case and blanks included). Reads the switches of the
// set-up of the checks.
void CHECK_FILENAMES(PreState& s);

}  // namespace pre
