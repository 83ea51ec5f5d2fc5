// Bathymetry and initial geometry: the bathymetry file of every waterbody, the unit numbers of
// the output files, the slope angles of the branches and the initial grid (layer elevations,
// surface and bottom layers, branch links, widths, areas, volumes, depths, fetch lengths and the
// active-cell count) that the time loop starts from.
#pragma once

namespace y4 {

struct State;

// Reads BTHFN(JW) on unit BTH(JW) for every waterbody: segment lengths DLX, initial water
// surfaces ELWS, orientations PHI0, friction FRIC (segments US(BS)-1..DS(BE)+1), layer heights
// H and cell widths B. Throws rt::InputError on a missing file, a malformed number, a file that
// ends early, or a waterbody whose segments lie outside the grid.
void read_bathymetry(State& s);

// Hands out the unit numbers of the output files from NUNIT on: OUTUNIT (all waterbodies of
// column 1 first), TSRUNIT, then four consecutive numbers per withdrawal-output segment.
void output_units(State& s);

// SLOPEANG, SINA and COSA of every branch from its SLOPE.
void branch_slopes(State& s);

// The initial geometry of the whole grid, ending with the transport multipliers. On a restart
// run KTI, Z, ZMIN, IZMIN and KTWB are kept as read from the restart file. Throws
// rt::InputError when the grid cannot be built: a branch that the branch walk of a sloped
// waterbody never reaches, a segment or layer number outside the grid, a head segment that lies
// in no branch, an initial surface below the layers or a segment with no bottom.
void initial_geometry(State& s);

}  // namespace y4
