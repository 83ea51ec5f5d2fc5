// Empty bodies of the kinetic source entries of kinetic_sources.hpp, until the entries are
// built: each leaves its planes as they are (zero from allocation).
#include "model/quality/kinetic_sources.hpp"

namespace y4 {

void DO_SOURCES(State&) {}
void PO4_SOURCES(State&) {}
void NH4_SOURCES(State&) {}
void NO3_SOURCES(State&) {}
void DSI_SOURCES(State&) {}
void PSI_SOURCES(State&) {}
void FE_SOURCES(State&) {}
void LDOM_SOURCES(State&) {}
void RDOM_SOURCES(State&) {}
void LPOM_SOURCES(State&) {}
void RPOM_SOURCES(State&) {}
void TIC_SOURCES(State&) {}
void CARBONATE_EQUILIBRIUM(State&) {}
void SEDIMENT_COMPARTMENT(State&) {}
void EPIPHYTON_GROUP(State&, int) {}
void GAS_TRANSFER(State&) {}

}  // namespace y4
