// Output arrays: title, date and frequency lists, output segments, names and units of the
// output variables, unit tables and the text cells of the tables.
// Each output's dates (D) and frequencies (F) are lists of NDAY entries: from date D(j) on, a
// record every F(j) days.
#pragma once

#include "runtime/array.hpp"
#include "runtime/text.hpp"

namespace y4 {

struct OutputState {
    // (11) text 72
    rt::Array1<rt::Name> TITLE;  // the title lines of the control file, repeated in the outputs

    // (IMX) text 8
    rt::Array1<rt::Keyword> SEG_LABEL;  // spreadsheet column label of each spreadsheet segment, Seg_n

    // Array viewers: per slot (NHY+NCT+NDC) the viewer handle (VIEWER_HANDLE, which the viewers
    // call VIEW_HANDLES) and the length of the caption's name part, both allocated with the state;
    // VIEW_ARRAY (KMX,IMX) is the one array every viewer shows, allocated by GRAPH in the viewer
    // library.
    rt::Array1<int> VIEWER_HANDLE;  // handle of the slot's viewer
    rt::Array1<int> VIEW_NAMELEN;   // length of the name part of the slot's caption
    rt::View2<float> VIEW_ARRAY;    // the values every viewer shows
    // (KMX,IMX) 1 on the cells GRAPH_COPY fills, 0 elsewhere: the viewers draw the others as
    // inactive. Allocated by GRAPH beside VIEW_ARRAY.
    rt::View2<float> VIEW_ACTIVE;

    // Run-wide date and frequency lists (NDAY) real
    rt::Array1<float> DLTMAX;  // largest time step from date DLTD(j) on, s
    rt::Array1<float> RSOD;    // restart output dates, Julian day
    rt::Array1<float> RSOF;    // restart output frequencies, days
    rt::Array1<float> DLTD;    // dates the time-step periods begin, Julian day
    rt::Array1<float> DLTF;    // safety fraction of the computed step in each period, 0..1
    rt::Array1<float> TSRD;    // time-series output dates, Julian day
    rt::Array1<float> TSRF;    // time-series output frequencies, days
    rt::Array1<float> WDOD;    // withdrawal output dates, Julian day
    rt::Array1<float> WDOF;    // withdrawal output frequencies, days

    // Derived constituents (NDC) double
    rt::Array1<double> CDGRAPH1;  // lower end of the display range
    rt::Array1<double> CDGRAPH2;  // upper end of the display range

    // (NDC) logical
    rt::Array1<bool> CDGRAPH_ON;  // the derived constituent is offered to the viewers

    // (NDC) real
    rt::Array1<float> CDSUM;    // allocated and zeroed, not used: the withdrawal sums are local
    rt::Array1<float> CDMULT;   // multiplier the outputs apply to the derived constituent
    rt::Array1<float> CDOUTBR;  // flow-weighted sum over a branch's structure outflow (withdrawal output)

    // (NDC) text 10
    rt::Array1<rt::Text<10>> CDTSRTEXT;  // time-series output cell of the written derived constituent

    // (NDC) text 43
    rt::Array1<rt::Text<43>> CDNAMEL;  // long name with its unit, from graph.npt

    // (NDC) text 8
    rt::Array1<rt::Keyword> CDGRAPHC;   // viewer switch as read (ON or OFF)
    rt::Array1<rt::Keyword> CDNAME;     // name on the control file's derived-constituent card
    rt::Array1<rt::Keyword> CDWDOTEXT;  // withdrawal-output cell of the derived constituent

    // (NFL) text 45
    rt::Array1<rt::Text<45>> FLUXNAME;  // name of each kinetic flux in the flux output

    // Hydrodynamic output variables (NHY) double
    rt::Array1<double> HGRAPH1;  // lower end of the display range
    rt::Array1<double> HGRAPH2;  // upper end of the display range

    // (NHY) logical
    rt::Array1<bool> HGRAPH_ON;  // the variable is offered to the viewers

    // (NHY) text 43
    rt::Array1<rt::Text<43>> HNAME;  // long name, from graph.npt

    // (NHY) text 8
    rt::Array1<rt::Keyword> HGRAPHC;  // viewer switch as read (ON or OFF)

    // (NHY) text 9
    rt::Array1<rt::Text<9>> HUNIT;  // unit, from graph.npt

    // Time-series stations (NITSR) integer
    rt::Array1<int> ITSR;     // segment of the station
    rt::Array1<int> TSRUNIT;  // unit of the station's time-series file
    // (NITSR) integer: the records in each time-series file when the restart file was written
    rt::Array1<int> TSRLINES;

    // (NITSR) real
    rt::Array1<float> ETSR;  // depth of the station below the surface, m; a negative value is minus its layer

    // (NIWDO) integer
    rt::Array1<int> IWDO;  // withdrawal-output segments

    // Output segments of each waterbody (IMX,NWB) integer
    rt::Array2<int> IPRF;          // profile segments
    rt::Array2<int> ISNP;          // snapshot segments
    rt::Array2<int> ISPR;          // spreadsheet segments
    rt::Array2<int> SNP_INACTIVE;  // inactive snapshot segments, kept by the snapshot tables

    // Text cells of the tables (KMX,IMX) text 10
    rt::Array2<rt::Text<10>> CONV1;    // limiting-factor cells of the snapshot
    rt::Array2<rt::Text<10>> CONV;     // cells of the snapshot and flux tables (layer, snapshot segment)
    rt::Array2<rt::Text<10>> SPRCONV;  // cells of the spreadsheet (layer, spreadsheet segment)

    // (NCT,NDAY) real
    rt::Array2<float> COUTWDO;  // flow-weighted concentration sum of withdrawal-output segment j, g/s

    // Output dates and frequencies of each waterbody (NDAY,NWB) real: Julian days and days
    rt::Array2<float> SNPD;  // snapshot dates
    rt::Array2<float> SNPF;  // snapshot frequencies
    rt::Array2<float> SPRD;  // spreadsheet dates
    rt::Array2<float> SPRF;  // spreadsheet frequencies
    rt::Array2<float> SCRD;  // run-status window dates
    rt::Array2<float> SCRF;  // run-status window frequencies
    rt::Array2<float> PRFD;  // profile dates
    rt::Array2<float> PRFF;  // profile frequencies
    rt::Array2<float> CPLD;  // contour-plot dates
    rt::Array2<float> CPLF;  // contour-plot frequencies
    rt::Array2<float> VPLD;  // vector-plot dates
    rt::Array2<float> VPLF;  // vector-plot frequencies
    rt::Array2<float> FLXD;  // flux dates
    rt::Array2<float> FLXF;  // flux frequencies

    // (NDC,NDAY) real
    rt::Array2<float> CDOUTWDO;  // flow-weighted derived-constituent sum of withdrawal-output segment j

    // Derived constituents of each waterbody (NDC,NWB) integer
    rt::Array2<int> CDN;  // numbers of the NACD derived constituents written, in order

    // (NDC,NWB) logical
    rt::Array2<bool> CDWBC_ON;  // the derived constituent is computed and written

    // (NDC,NWB) text 8
    rt::Array2<rt::Keyword> CDWBC;  // derived-constituent switch as read (ON or OFF)

    // (NHY,NWB) logical
    rt::Array2<bool> HPRWBC_ON;  // the hydrodynamic variable is written to the profile output

    // (NHY,NWB) text 8
    rt::Array2<rt::Keyword> HPRWBC;  // profile output switch as read (ON or OFF)

    // (NIWDO,4) integer
    rt::Array2<int> WDOUNIT;  // units of the four withdrawal-output files of each segment

    // (NWB,7) integer
    rt::Array2<int> OUTUNIT;  // output units of each waterbody, named by the views below

    // Columns 1..6 of OUTUNIT: the units of each waterbody's output files.
    rt::View1<int> SNPUNIT;  // snapshot
    rt::View1<int> PRFUNIT;  // profile
    rt::View1<int> VPLUNIT;  // vector plot
    rt::View1<int> CPLUNIT;  // contour plot
    rt::View1<int> SPRUNIT;  // spreadsheet
    rt::View1<int> FLXUNIT;  // kinetic flux
};

}  // namespace y4
