// The whole model state: dimensions, scalars and every array and view, composed from the
// subject structs, together with the run's context (unit table, clock, screen).
// Sizing: compute_derived_counts / allocate_arrays (allocate.hpp), with the rooms' set-up calls
// in allocate_state (model/setup/process_setup.hpp); start values: set_start_values
// (start_values.hpp). The process objects of the rooms above are held as Owned (owned.hpp), so
// this floor includes no other model folder.
#pragma once

#include <filesystem>

#include "model/state/owned.hpp"
#include "model/state/state_boundary.hpp"
#include "model/state/state_constituents.hpp"
#include "model/state/state_control.hpp"
#include "model/state/state_dims.hpp"
#include "model/state/state_grid.hpp"
#include "model/state/state_outputs.hpp"
#include "model/state/state_structures.hpp"
#include "model/state/state_waterbody.hpp"
#include "runtime/clock.hpp"
#include "runtime/screen/screen.hpp"
#include "runtime/units.hpp"

namespace y4 {

// The process objects. A class that is one of the model's named routines, with its operations
// as members, carries that routine's name as written: TIME_VARYING_DATA (constructed by its
// set-up), HEAT_EXCHANGE. Every other class is named by us in CamelCase for what it holds: the
// work arrays of a routine whose set-up is a free function of the routine's name (KINETICS,
// TRANSPORT, WATERBODY, PIPE_FLOW_INITIALIZE, OPEN_CHANNEL_INITIALIZE make Kinetics,
// TransportScheme, WaterbodyLinks, Pipes, CulvertSolver) or what the outputs keep (Snapshot).
class HEAT_EXCHANGE;
class TIME_VARYING_DATA;
class Snapshot;
class TransportScheme;
class Kinetics;
class WaterbodyLinks;
class Pipes;
class CulvertSolver;

struct State : DimState,
               ControlState,
               GridState,
               BoundaryState,
               StructureState,
               ConstituentState,
               WaterbodyState,
               OutputState {
    // The run directory: every file name is resolved against it.
    explicit State(std::filesystem::path dir = ".");
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    rt::Units units;                   // the unit table: every file the run opens, by unit number
    const rt::Clock* clock = nullptr;  // date, time and processor time (fixed in tests)
    rt::Screen* screen = nullptr;      // the terminal the run-status windows are drawn on (null when none)

    // What the snapshots keep between records, made when the output files are opened.
    Owned<Snapshot> snapshot;

    // Solar radiation and the surface heat terms, made by make_heat_exchange (heat_exchange.hpp).
    Owned<HEAT_EXCHANGE> heat_exchange;

    // The transport's work arrays, made by the set-up TRANSPORT.
    Owned<TransportScheme> transport;

    // The kinetics' work arrays (temperature multipliers and others), made by the set-up KINETICS.
    Owned<Kinetics> kinetics;

    // The waterbody links' work arrays, made by the set-up WATERBODY.
    Owned<WaterbodyLinks> waterbody_links;

    // The pipes' flags and current-pipe values, made by the set-up PIPE_FLOW_INITIALIZE.
    Owned<Pipes> pipes;

    // The culvert solver's work arrays, made by the set-up OPEN_CHANNEL_INITIALIZE.
    Owned<CulvertSolver> culvert;

    // The time-varying inputs, made by the start-up once the initial conditions are set.
    Owned<TIME_VARYING_DATA> time_varying_data;
};

}  // namespace y4
