// The waterbody-link operations that the branch boundaries and the junction momentum call when
// a branch is joined to a branch of another waterbody. Until the link operations themselves are
// part of the build, these stand-ins refuse such a run with a clear message instead of leaving
// the boundary column or the junction momentum silently unset.
//
// They live in an unnamed namespace on purpose: once the real operations are declared in
// namespace y4, every call here becomes ambiguous and the compiler points at this file, which
// is then deleted.
#pragma once

#include <string>

#include "runtime/array.hpp"
#include "runtime/errors.hpp"

namespace y4 {

struct State;

namespace {

[[noreturn]] inline void link_not_built(const char* what) {
    throw rt::Stop(std::string("a branch is joined to a branch of another waterbody, but the "
                               "waterbody link operation ") + what + " is not part of this build");
}

[[maybe_unused]] inline void UPSTREAM_DENSITY_LINK(State&) { link_not_built("UPSTREAM_DENSITY_LINK"); }
[[maybe_unused]] inline void DOWNSTREAM_DENSITY_LINK(State&) { link_not_built("DOWNSTREAM_DENSITY_LINK"); }
[[maybe_unused]] inline void UPSTREAM_FLOW_LINK(State&) { link_not_built("UPSTREAM_FLOW_LINK"); }
[[maybe_unused]] inline void DOWNSTREAM_FLOW_LINK(State&) { link_not_built("DOWNSTREAM_FLOW_LINK"); }
[[maybe_unused]] inline void UPSTREAM_HEAD_LINK(State&) { link_not_built("UPSTREAM_HEAD_LINK"); }
[[maybe_unused]] inline void DOWNSTREAM_HEAD_LINK(State&) { link_not_built("DOWNSTREAM_HEAD_LINK"); }
// C is the transported quantity (KMX,IMX), S the source array that receives the transfer.
[[maybe_unused]] inline void UPSTREAM_CONC_LINK(State&, rt::View2<float>, rt::View2<float>) {
    link_not_built("UPSTREAM_CONC_LINK");
}
[[maybe_unused]] inline void DOWNSTREAM_CONC_LINK(State&, rt::View2<float>, rt::View2<float>) {
    link_not_built("DOWNSTREAM_CONC_LINK");
}

}  // namespace
}  // namespace y4
