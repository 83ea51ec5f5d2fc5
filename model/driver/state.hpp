// The whole model state: dimensions, scalars and every array and view, composed from the
// subject structs, together with the run's context (unit table, clock, screen).
// Sizing: compute_derived_counts / allocate_state (allocate.hpp); start values:
// set_start_values (start_values.hpp).
#pragma once

#include <filesystem>
#include <memory>

#include "model/driver/snapshot.hpp"
#include "model/driver/state_boundary.hpp"
#include "model/driver/state_constituents.hpp"
#include "model/driver/state_control.hpp"
#include "model/driver/state_dims.hpp"
#include "model/driver/state_grid.hpp"
#include "model/driver/state_outputs.hpp"
#include "model/driver/state_structures.hpp"
#include "model/driver/state_waterbody.hpp"
#include "runtime/clock.hpp"
#include "runtime/screen/screen.hpp"
#include "runtime/units.hpp"

namespace y4 {

class HEAT_EXCHANGE;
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

    rt::Units units;
    const rt::Clock* clock = nullptr;
    rt::Screen* screen = nullptr;

    // What the snapshots keep between records, made when the output files are opened.
    std::unique_ptr<Snapshot> snapshot;

    // Solar radiation and the surface heat terms, made with the state.
    std::unique_ptr<HEAT_EXCHANGE> heat_exchange;

    // The transport's work arrays, made by the set-up TRANSPORT.
    std::unique_ptr<TransportScheme> transport;

    // The kinetics' work arrays (temperature multipliers and others), made by the set-up KINETICS.
    std::unique_ptr<Kinetics> kinetics;

    // The waterbody links' work arrays, made by the set-up WATERBODY.
    std::unique_ptr<WaterbodyLinks> waterbody_links;

    // The pipes' flags and current-pipe values, made by the set-up PIPE_FLOW_INITIALIZE.
    std::unique_ptr<Pipes> pipes;

    // The culvert solver's work arrays, made by the set-up OPEN_CHANNEL_INITIALIZE.
    std::unique_ptr<CulvertSolver> culvert;
};

}  // namespace y4
