// Names, units and display settings of the output variables: reading graph.npt, the short
// names and units of the constituents, the kinetic flux names, the per-second rate
// coefficients, and the temperature unit, escape character and run line of the titles.
#pragma once

#include <array>
#include <string_view>

namespace y4 {

struct State;

// The fixed name graph.npt is opened under, and the three line formats that read it.
inline constexpr std::string_view GRAPH_FILE = "graph.npt";
inline constexpr std::string_view GRAPH_CONSTITUENT_FORMAT = "(///(A43,2X,3F8.0,A8))";
inline constexpr std::string_view GRAPH_HYDRODYNAMIC_FORMAT = "(//(A43,1X,A9,2F8.0,A8))";
inline constexpr std::string_view GRAPH_DERIVED_FORMAT = "(//(A43,2X,3F8.0,A8))";

// Names of the kinetic flux planes, in plane order.
extern const std::array<std::string_view, 73> KINETIC_FLUX_NAMES;

// Reads graph.npt on unit GRF (it must exist): names, multipliers, plot scales and viewer
// keywords of the constituents, hydrodynamic variables and derived constituents; then derives
// the constituent short names and units and left-adjusts the hydrodynamic units. A missing file,
// a malformed field or a file that ends early throws rt::InputError naming the file and line.
void read_graph_npt(State& s);

// Derives CSNAME, CUNIT, CMUNIT and CGUNIT of every constituent from its long name CNAMEL.
void derive_constituent_units(State& s);

// Fills FLUXNAME in every run; when CONSTITUENTS, converts the kinetic rate coefficients from
// per day to per second and scales the sediment oxygen demand by the waterbody's SOD fraction.
void fill_flux_names_and_convert_rates(State& s);

// Sets DEG, ESC, CDATE and CTIME (from the run's clock) and the run line TITLE(11).
void set_run_line(State& s);

}  // namespace y4
