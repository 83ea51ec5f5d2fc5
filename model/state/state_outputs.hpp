// Output arrays: title, date and frequency lists, output segments, names and units of the
// output variables, unit tables and the text cells of the tables.
#pragma once

#include "runtime/array.hpp"
#include "runtime/text.hpp"

namespace y4 {

struct OutputState {
    // (11) text 72
    rt::Array1<rt::Name> TITLE;

    // (IMX) text 8
    rt::Array1<rt::Keyword> SEG_LABEL;

    // Array viewers: per slot (NHY+NCT+NDC) the viewer handle (VIEWER_HANDLE, which the viewers
    // call VIEW_HANDLES) and the length of the caption's name part, both allocated with the state;
    // VIEW_ARRAY (KMX,IMX) is the one array every viewer shows, allocated by GRAPH in the viewer
    // library.
    rt::Array1<int> VIEWER_HANDLE, VIEW_NAMELEN;
    rt::View2<float> VIEW_ARRAY;
    // (KMX,IMX) 1 on the cells GRAPH_COPY fills, 0 elsewhere: the viewers draw the others as
    // inactive. Allocated by GRAPH beside VIEW_ARRAY.
    rt::View2<float> VIEW_ACTIVE;

    // (NDAY) real
    rt::Array1<float> DLTMAX, RSOD, RSOF, DLTD, DLTF, TSRD, TSRF, WDOD, WDOF;

    // (NDC) double
    rt::Array1<double> CDGRAPH1, CDGRAPH2;

    // (NDC) logical
    rt::Array1<bool> CDGRAPH_ON;

    // (NDC) real
    rt::Array1<float> CDSUM, CDMULT, CDOUTBR;

    // (NDC) text 10
    rt::Array1<rt::Text<10>> CDTSRTEXT;

    // (NDC) text 43
    rt::Array1<rt::Text<43>> CDNAMEL;

    // (NDC) text 8
    rt::Array1<rt::Keyword> CDGRAPHC, CDNAME, CDWDOTEXT;

    // (NFL) text 45
    rt::Array1<rt::Text<45>> FLUXNAME;

    // (NHY) double
    rt::Array1<double> HGRAPH1, HGRAPH2;

    // (NHY) logical
    rt::Array1<bool> HGRAPH_ON;

    // (NHY) text 43
    rt::Array1<rt::Text<43>> HNAME;

    // (NHY) text 8
    rt::Array1<rt::Keyword> HGRAPHC;

    // (NHY) text 9
    rt::Array1<rt::Text<9>> HUNIT;

    // (NITSR) integer
    rt::Array1<int> ITSR, TSRUNIT;
    // (NITSR) integer: the records in each time-series file when the restart file was written
    rt::Array1<int> TSRLINES;

    // (NITSR) real
    rt::Array1<float> ETSR;

    // (NIWDO) integer
    rt::Array1<int> IWDO;

    // (IMX,NWB) integer
    rt::Array2<int> IPRF, ISNP, ISPR, SNP_INACTIVE;

    // (KMX,IMX) text 10
    rt::Array2<rt::Text<10>> CONV1, CONV, SPRCONV;

    // (NCT,NDAY) real
    rt::Array2<float> COUTWDO;

    // (NDAY,NWB) real
    rt::Array2<float> SNPD, SNPF, SPRD, SPRF, SCRD, SCRF, PRFD, PRFF, CPLD, CPLF, VPLD, VPLF, FLXD,
                      FLXF;

    // (NDC,NDAY) real
    rt::Array2<float> CDOUTWDO;

    // (NDC,NWB) integer
    rt::Array2<int> CDN;

    // (NDC,NWB) logical
    rt::Array2<bool> CDWBC_ON;

    // (NDC,NWB) text 8
    rt::Array2<rt::Keyword> CDWBC;

    // (NHY,NWB) logical
    rt::Array2<bool> HPRWBC_ON;

    // (NHY,NWB) text 8
    rt::Array2<rt::Keyword> HPRWBC;

    // (NIWDO,4) integer
    rt::Array2<int> WDOUNIT;

    // (NWB,7) integer
    rt::Array2<int> OUTUNIT;

    // Columns 1..6 of OUTUNIT: snapshot, profile, vector-plot, contour-plot, spreadsheet and
    // kinetic-flux units of each waterbody.
    rt::View1<int> SNPUNIT, PRFUNIT, VPLUNIT, CPLUNIT, SPRUNIT, FLXUNIT;
};

}  // namespace y4
