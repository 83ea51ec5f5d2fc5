// The bathymetry files of the waterbodies and the names file graph.npt: read after the last
// control-file card, before the checks. Neither reader checks a value.
#pragma once

#include "preprocessor/state/pre_state.hpp"

namespace pre {

// Closes the control file, then reads for each waterbody JW its bathymetry file BTHFN(JW) on
// unit BTH(JW): a title line and six blocks (segment lengths DLX, water surface elevations ELWS,
// orientations PHI0, bottom friction FRIC over the segments US(BS(JW))-1 .. DS(BE(JW))+1, layer
// thicknesses H(1..KMX, JW), then one block of widths B(1..KMX, I) per segment). Each block is an
// ignored line, a label line (columns 1-8 into CARD_HEADER, not compared) and lines of 10F8.0.
// A file that cannot be opened takes the bathymetry-file exit; a value that cannot be read takes
// the card error echoing that file's lines (CON is the file's unit); a file that ends early is the
// input library's error. A segment or branch range of the control file that falls outside the
// arrays is an input error naming the bathymetry file: nothing is read past an array.
void READ_BATHYMETRY_BLOCKS(PreState& s);

// Reads graph.npt on unit NUNIT: constituent names and multipliers (CNAMEL, CMULT), hydrodynamic
// variable names (HNAME, with the 9-column text into HUNIT) and derived-constituent names and
// multipliers (CDNAMEL, CDMULT); CNAME2 is the part of each constituent name before its first
// comma. A missing file is one error ("Could not open graph.npt") and the run goes on; a value
// that cannot be read, or an early end of the file, is the input library's error.
void READ_GRAPH_NAMES(PreState& s);

}  // namespace pre
