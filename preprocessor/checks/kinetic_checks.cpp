// Kinetic coefficient checks, the last group of CHECK_CONTROL_VALUES: light extinction, generic
// constituents, suspended solids, algae, epiphyton, organic matter, sediments, CBOD, nutrients,
// carbon dioxide, iron, the stoichiometry against its standard values and the oxygen limit (all
// but the light extinction only when constituents are computed), then the sediment oxygen demand
// and the reaeration equations. Every row is a table row but the reaeration's.
#include "preprocessor/checks/check_engine.hpp"
#include "preprocessor/checks/control_checks.hpp"
#include "preprocessor/state/findings.hpp"

namespace pre {

using namespace check;

namespace {

// ---- light extinction, generic constituents, suspended solids, algae --------------------------

bool suspended_solids_on(const PreState& s, int) { return s.CONSTITUENTS && s.SS_ON; }
// Tells the organic matter rows of kLightExtinction whether to run. CONSTITUENTS has to be tested
// here because that table is also run when constituents are off. One of the four organic matter
// switches is enough. The index is unused, since these switches hold for all waterbodies alike.
bool organic_matter_on(const PreState& s, int) {
    return s.CONSTITUENTS && (s.LDOM_ON || s.RDOM_ON || s.LPOM_ON || s.RPOM_ON);
}

// Run once per waterbody. A row marked otherwise() is the else branch of the rows above it on the
// same field, so the order within a field matters. BETA shows the chain: 0.8 is a warning, 0.2 a
// warning from the second row, 0.05 an error, and 0.5 passes with no finding. Both rows of the
// EXSS and EXOM pairs carry their own only_when, so that neither speaks when its constituent is
// off.
const Row kLightExtinction[] = {
    real(&PreState::EXH2O, gt(0.95f), W, "Pure water light extinction > 0.95 for waterbody ", "")
        .with(Shape::Index).with(Layout::INTS),
    real(&PreState::EXH2O, lt(0.25f), E, "Pure water light extinction < 0.25 for waterbody ", "")
        .with(Shape::Index).with(Layout::INTS).otherwise(),
    real(&PreState::BETA, gt(0.75f), W, "Short wave solar radiation absorption [BETA=", "] > 0.75 for waterbody "),
    real(&PreState::BETA, ge(0.1f) && le(0.3f), W, "Short wave solar radiation absorption [BETA=", "] < 0.3 for waterbody ")
        .otherwise(),
    real(&PreState::BETA, lt(0.1f), E, "Short wave solar radiation absorption [BETA=", "] < 0.1 for waterbody ").otherwise(),
    real(&PreState::EXSS, gt(0.1f), W, "Suspended solids light extinction [EXSS=", "] > 0.1 for waterbody ")
        .only_when(suspended_solids_on),
    real(&PreState::EXSS, lt(0.0f), E, "Suspended solids light extinction [EXSS=", "] < 0 for waterbody ")
        .only_when(suspended_solids_on).otherwise(),
    real(&PreState::EXOM, gt(0.85f), W, "Organic matter light extinction [EXOM=", "] > 0.85 for waterbody ")
        .only_when(organic_matter_on),
    real(&PreState::EXOM, lt(0.0f), E, "Organic matter light extinction [EXOM=", "] < 0 for waterbody ")
        .only_when(organic_matter_on).otherwise(),
};

// The limits are strict, so 0.1 and 0.8 themselves pass: 0.9 gives a warning and 0.05 an error.
// The index that closes the message is an algal group, which is why these rows are kept apart from
// the waterbody rows above.
const Row kAlgalExtinction[] = {
    real(&PreState::EXA, gt(0.8f), W, "Algal light extinction [EXA=", "] > 0.8 for algal group "),
    real(&PreState::EXA, lt(0.1f), E, "Algal light extinction [EXA=", "] < 0.1 for algal group ").otherwise(),
};

// The lower limit of CG0DK has one exception: exactly -1.0 is accepted without a finding, while
// -0.5 or -2.0 is an error. Dropping the ne(-1.0f) would turn that accepted value into an error.
// For the other two fields every negative value is an error, and values above the upper limits are
// only warned about.
const Row kGenericConstituents[] = {
    real(&PreState::CGQ10, lt(0.0f), E, "Temperature multiplier [CGQ10]=", "] < 0.0 for generic constituent "),
    real(&PreState::CGQ10, gt(1.5f), W, "Temperature multiplier [CGQ10]=", "] > 1.5 for generic constituent ").otherwise(),
    real(&PreState::CG0DK, lt(0.0f) && ne(-1.0f), E, "0-order decay rate [CG0DK]=", "] < 0.0 for generic constituent "),
    real(&PreState::CG0DK, gt(10.0f), W, "0-order decay rate [CG0DK]=", "] > 10.0 for generic constituent ").otherwise(),
    real(&PreState::CGS, lt(0.0f), E, "Settling rate [CGS]=", "] < 0.0 for generic constituent "),
    real(&PreState::CGS, gt(10.0f), W, "Settling rate [CGS]=", "] > 10.0 for generic constituent ").otherwise(),
};

const Row kSuspendedSolids[] = {
    real(&PreState::SSS, gt(10.0f), W, "Suspended solids settling rate [SSS=", "] > 10.0 for suspended solids group "),
    real(&PreState::SSS, eq(0.0f), W, "Suspended solids settling rate [SSS=", "]  = 0.0 for suspended solids group ")
        .otherwise(),
    real(&PreState::SSS, lt(0.0f), E, "Suspended solids settling rate [SSS=", "]  < 0.0 for suspended solids group ")
        .otherwise(),
};

// The upper limit of the chlorophyll ratios: the one their messages state.
constexpr float kChlorophyllRatioLimit = 250.0f;

// Where a field has an error limit and a milder one on the same side, the error row comes first:
// AG = -1.0 meets both lt(0.0f) and lt(0.1f) and must end as the error, while 0.05 falls through
// to the warning. The ordering rows compare neighbouring temperatures with Ge, so equal ones are
// errors too: AT1 to AT4 of 10, 30, 35, 40 pass, but 10, 35, 35, 40 fail on AT2 against AT3. They
// do not depend on the rows that test each temperature alone.
const Row kAlgae[] = {
    real(&PreState::AG, lt(0.0f), E, "Algal growth rate [AG=", "] < 0.0 for algal group "),
    real(&PreState::AG, lt(0.1f), W, "Algal growth rate [AG=", "] < 0.1 for algal group ").otherwise(),
    real(&PreState::AG, gt(5.0f), W, "Algal growth rate [AG=", "] > 5.0 for algal group ").otherwise(),
    real(&PreState::AM, lt(0.0f), E, "Algal mortality rate [AM=", "] < 0.0 for algal group "),
    real(&PreState::AM, lt(0.001f), W, "Algal mortality rate [AM=", "] < 0.001 for algal group ").otherwise(),
    real(&PreState::AM, gt(1.0f), W, "Algal mortality rate [AM=", "] > 1.0 for algal group ").otherwise(),
    real(&PreState::AE, lt(0.0f), E, "Algal excretion rate [AE=", "] < 0.0 for algal group "),
    real(&PreState::AE, lt(0.001f), W, "Algal excretion rate [AE=", "] < 0.001 for algal group ").otherwise(),
    real(&PreState::AE, gt(1.0f), W, "Algal excretion rate [AE=", "] > 1.0 for algal group ").otherwise(),
    // the respiration rate, under the excretion label
    real(&PreState::AR, lt(0.0f), E, "Algal excretion rate [AE=", "] < 0.0 for algal group "),
    real(&PreState::AR, lt(0.001f), W, "Algal excretion rate [AE=", "] < 0.001 for algal group ").otherwise(),
    real(&PreState::AR, gt(1.0f), W, "Algal excretion rate [AE=", "] > 1.0 for algal group ").otherwise(),
    real(&PreState::AS, gt(5.0f), W, "Algal settling rate [AS=", "] > 5.0 for algal group "),
    real(&PreState::AS, lt(0.0f), E, "Algal settling rate [AS=", "] < 0.0 for algal group ").otherwise(),
    real(&PreState::ASAT, lt(20.0f), E, "Algal light saturation [ASAT=", "] < 20.0 for algal group "),
    real(&PreState::ASAT, gt(300.0f), E, "Algal light saturation [ASAT=", "] > 300.0 for algal group ").otherwise(),
    real(&PreState::AT1, lt(0.0f), E, "Algal minimum temperature [AT1=", "] <  0.0 for algal group "),
    real(&PreState::AT2, gt(40.0f), W, "Algal maximum temperature [AT2=", "] > 40.0 for algal group "),
    real(&PreState::AT2, lt(0.0f), E, "Algal maximum temperature [AT2=", "] <  0.0 for algal group ").otherwise(),
    real(&PreState::AT3, gt(40.0f), W, "Algal maximum temperature [AT3=", "] > 40.0 for algal group "),
    real(&PreState::AT3, lt(0.0f), E, "Algal maximum temperature [AT3=", "] <  0.0 for algal group ").otherwise(),
    real(&PreState::AT4, lt(0.0f), E, "Algal minimum temperature [AT4=", "] <  0.0 for algal group "),
    real(&PreState::AK1, lt(0.0f), E, "Algal minimum temperature rate multiplier [AK1=", "] < 0.0 for algal group "),
    real(&PreState::AK2, gt(1.0f), E, "Algal maximum temperature rate multiplier [AK2=", "] > 1.0 for algal group "),
    real(&PreState::AK2, lt(0.0f), E, "Algal maximum temperature rate multiplier [AK2=", "] < 0.0 for algal group ")
        .otherwise(),
    real(&PreState::AK3, gt(1.0f), E, "Algal maximum temperature rate multiplier [AK3=", "] > 1.0 for algal group "),
    real(&PreState::AK3, lt(0.0f), E, "Algal maximum temperature rate multiplier [AK3=", "] < 0.0 for algal group ")
        .otherwise(),
    real(&PreState::AK4, gt(1.0f), E, "Algal minimum temperature rate multiplier [AK4=", "] > 1.0 for algal group "),
    real(&PreState::AK4, lt(0.0f), E, "Algal minimum temperature rate multiplier [AK4=", "] < 0.0 for algal group ")
        .otherwise(),
    ordering(&PreState::AT1, Rel::Ge, &PreState::AT2, E, "Algal temperature rate multiplier [AT1=", "] > [AT2=",
             "] for algal group "),
    ordering(&PreState::AT2, Rel::Ge, &PreState::AT3, E, "Algal temperature rate multiplier [AT2=", "] > [AT3=",
             "] for algal group "),
    ordering(&PreState::AT3, Rel::Ge, &PreState::AT4, E, "Algal temperature rate multiplier [AT3=", "] > [AT4=",
             "] for algal group "),
    real(&PreState::ALGP, gt(0.1f), W, "Phosphorus to algal stoichiometry [ALGP=", "] > 0.1 for algal group "),
    real(&PreState::ALGP, lt(0.0f), E, "Phosphorus to algal stoichiometry [ALGP=", "] < 0.0 for algal group ").otherwise(),
    real(&PreState::ALGN, gt(0.3f), W, "Nitrogen to algal stoichiometry [ALGN=", "] > 0.3 for algal group "),
    real(&PreState::ALGN, lt(0.0f), E, "Nitrogen to algal stoichiometry [ALGN=", "] < 0.0 for algal group ").otherwise(),
    real(&PreState::ALGC, gt(0.6f), W, "Carbon to algal stoichiometry [ALGC=", "] > 0.6 for algal group "),
    real(&PreState::ALGC, lt(0.0f), E, "Carbon to algal stoichiometry [ALGC=", "] < 0.0 for algal group ").otherwise(),
    real(&PreState::ALGSI, gt(0.5f), E, "Silica to algal stoichiometry [ALGSI=", "] > 0.5 for algal group "),
    real(&PreState::ALGSI, lt(0.0f), E, "Silica to algal stoichiometry [ALGSI=", "] < 0.0 for algal group ").otherwise(),
    real(&PreState::ACHLA, gt(kChlorophyllRatioLimit), E, "Algal to chlorophyll a ratio [ACHLA=",
         "] > 250.0 for algal group "),
    real(&PreState::ACHLA, lt(0.0f), E, "Algal to chlorophyll a ratio [ACHLA=", "] < 0.0 for algal group ").otherwise(),
    real(&PreState::ACHLA, lt(10.0f), W, "Algal to chlorophyll a ratio [ACHLA=", "] < 10.0 for algal group ").otherwise(),
    real(&PreState::APOM, lt(0.0f), E, "Algal mortality to POM fraction [APOM=", "] < 0.0 for algal group "),
    real(&PreState::APOM, lt(0.5f), W, "Algal mortality to POM fraction [APOM=", "] < 0.5 for algal group ").otherwise(),
};

// ---- epiphyton ------------------------------------------------------------------------------

const Row kEpiphyton[] = {
    real(&PreState::EG, lt(0.0f), E, "Epiphyton growth rate [EG=", "] < 0.0 for epiphyton group "),
    real(&PreState::EG, lt(0.1f), W, "Epiphyton growth rate [EG=", "] < 0.1 for epiphyton group ").otherwise(),
    real(&PreState::EG, gt(5.0f), W, "Epiphyton growth rate [EG=", "] > 5.0 for epiphyton group ").otherwise(),
    real(&PreState::EM, lt(0.0f), E, "Epiphyton mortality rate [EM=", "] < 0.0 for epiphyton group "),
    real(&PreState::EM, lt(0.001f), W, "Epiphyton mortality rate [EM=", "] < 0.001 for epiphyton group ").otherwise(),
    real(&PreState::EM, gt(1.0f), W, "Epiphyton mortality rate [EM=", "] > 1.0 for epiphyton group ").otherwise(),
    real(&PreState::EE, lt(0.0f), E, "Epiphyton excretion rate [EE=", "] < 0.0 for epiphyton group "),
    real(&PreState::EE, lt(0.001f), W, "Epiphyton excretion rate [EE=", "] < 0.001 for epiphyton group ").otherwise(),
    real(&PreState::EE, gt(1.0f), W, "Epiphyton excretion rate [EE=", "] > 1.0 for epiphyton group ").otherwise(),
    real(&PreState::ER, lt(0.0f), E, "Epiphyton respiration rate [ER=", "] < 0.0 for epiphyton group "),
    real(&PreState::ER, lt(0.001f), W, "Epiphyton respiration rate [ER=", "] < 0.001 for epiphyton group ").otherwise(),
    real(&PreState::ER, gt(1.0f), W, "Epiphyton respiration rate [ER=", "] > 1.0 for epiphyton group ").otherwise(),
    real(&PreState::ES, gt(0.01f), W, "Epiphyton burial rate [ES=", "] > 0.01 for epiphyton group "),
    real(&PreState::ES, lt(0.0f), E, "Epiphyton burial rate [ES=", "] < 0.0 for epiphyton group ").otherwise(),
    real(&PreState::ESAT, lt(20.0f), E, "Epiphyton light saturation [ESAT=", "] < 20.0 for epiphyton group "),
    real(&PreState::ESAT, gt(300.0f), E, "Epiphyton light saturation [ESAT=", "] > 300.0 for epiphyton group ").otherwise(),
    real(&PreState::ET1, lt(0.0f), E, "Epiphyton minimum temperature [ET1=", "] <  0.0 for epiphyton group "),
    real(&PreState::ET2, gt(40.0f), W, "Epiphyton maximum temperature [ET2=", "] > 40.0 for epiphyton group "),
    real(&PreState::ET2, lt(0.0f), E, "Epiphyton maximum temperature [ET2=", "] <  0.0 for epiphyton group ").otherwise(),
    real(&PreState::ET3, gt(40.0f), W, "Epiphyton maximum temperature [ET3=", "] > 40.0 for epiphyton group "),
    real(&PreState::ET3, lt(0.0f), E, "Epiphyton maximum temperature [ET3=", "] <  0.0 for epiphyton group ").otherwise(),
    real(&PreState::ET4, lt(0.0f), E, "Epiphyton minimum temperature [ET4=", "] <  0.0 for epiphyton group "),
    real(&PreState::EK1, lt(0.0f), E, "Epiphyton minimum temperature rate multiplier [EK1=", "] < 0.0 for epiphyton group "),
    real(&PreState::EK2, gt(1.0f), E, "Epiphyton maximum temperature rate multiplier [EK2=", "] > 1.0 for epiphyton group "),
    real(&PreState::EK2, lt(0.0f), E, "Epiphyton maximum temperature rate multiplier [EK2=", "] < 0.0 for epiphyton group ")
        .otherwise(),
    real(&PreState::EK3, gt(1.0f), E, "Epiphyton maximum temperature rate multiplier [EK3=", "] > 1.0 for epiphyton group "),
    real(&PreState::EK3, lt(0.0f), E, "Epiphyton maximum temperature rate multiplier [EK3=", "] < 0.0 for epiphyton group ")
        .otherwise(),
    real(&PreState::EK4, gt(1.0f), E, "Epiphyton minimum temperature rate multiplier [EK4=", "] > 1.0 for epiphyton group "),
    real(&PreState::EK4, lt(0.0f), E, "Epiphyton minimum temperature rate multiplier [EK4=", "] < 0.0 for epiphyton group ")
        .otherwise(),
    ordering(&PreState::ET1, Rel::Ge, &PreState::ET2, E, "Epiphyton temperature rate multiplier [ET1=", "] > [ET2=",
             "] for epiphyton group "),
    ordering(&PreState::ET2, Rel::Ge, &PreState::ET3, E, "Epiphyton temperature rate multiplier [ET2=", "] > [ET3=",
             "] for epiphyton group "),
    ordering(&PreState::ET3, Rel::Ge, &PreState::ET4, E, "Epiphyton temperature rate multiplier [ET3=", "] > [ET4=",
             "] for epiphyton group "),
    real(&PreState::EP, gt(0.1f), W, "Phosphorus to epiphyton stoichiometry [EP=", "] > 0.1 for epiphyton group "),
    real(&PreState::EP, lt(0.0f), E, "Phosphorus to epiphyton stoichiometry [EP=", "] < 0.0 for epiphyton group ").otherwise(),
    real(&PreState::EN, gt(0.3f), W, "Nitrogen to epiphyton stoichiometry [EN=", "] > 0.3 for epiphyton group "),
    real(&PreState::EN, lt(0.0f), E, "Nitrogen to epiphyton stoichiometry [EN=", "] < 0.0 for epiphyton group ").otherwise(),
    real(&PreState::EC, gt(0.6f), W, "Carbon to epiphyton stoichiometry [EC=", "] > 0.6 for epiphyton group "),
    real(&PreState::EC, lt(0.0f), E, "Carbon to epiphyton stoichiometry [EC=", "] < 0.0 for epiphyton group ").otherwise(),
    real(&PreState::ESI, gt(0.5f), E, "Silica to epiphyton stoichiometry [ESI=", "] > 0.5 for epiphyton group "),
    real(&PreState::ESI, lt(0.0f), E, "Silica to epiphyton stoichiometry [ESI=", "] < 0.0 for epiphyton group ").otherwise(),
    real(&PreState::ECHLA, gt(kChlorophyllRatioLimit), E, "Epiphyton to chlorophyll a ratio [ECHLA=",
         "] > 250.0 for epiphyton group "),
    real(&PreState::ECHLA, lt(0.0f), E, "Epiphyton to chlorophyll a ratio [ECHLA=", "] < 0.0 for epiphyton group ")
        .otherwise(),
    real(&PreState::ECHLA, lt(10.0f), W, "Epiphyton to chlorophyll a ratio [ECHLA=", "] < 10.0 for epiphyton group ")
        .otherwise(),
    real(&PreState::EPOM, lt(0.0f), E, "Epiphyton mortality to POM fraction [EPOM=", "] < 0.0 for epiphyton group "),
    real(&PreState::EPOM, lt(0.5f), W, "Epiphyton mortality to POM fraction [EPOM=", "] < 0.5 for epiphyton group ")
        .otherwise(),
};

// ---- organic matter, sediments, CBOD, nutrients ---------------------------------------------

const Row kLabileDom[] = {
    real(&PreState::LDOMDK, gt(0.3f), W, "Labile dissolved organic matter decay rate [LDOMDK=", "] > 0.3 for waterbody "),
    real(&PreState::LDOMDK, lt(0.0f), E, "Labile dissolved organic matter decay rate [LDOMDK=", "] < 0.0 for waterbody ")
        .otherwise(),
    real(&PreState::LRDDK, gt(0.01f), W, "Labile to refractory DOM decay rate [LRDDK=", "] > 0.01 for waterbody "),
    real(&PreState::LRDDK, lt(0.0f), E, "Labile to refractory DOM decay rate [LRDDK=", "] <  0.0 for waterbody ").otherwise(),
};

// The warning limit of 0.01 is far below the 0.3 of the labile rate: a decay rate of 0.1 passes as
// LDOMDK but warns as RDOMDK.
const Row kRefractoryDom[] = {
    real(&PreState::RDOMDK, gt(0.01f), W, "Refractory dissolved organic matter decay rate [RDOMDK=",
         "] > 0.01 for waterbody "),
    real(&PreState::RDOMDK, lt(0.0f), E, "Refractory dissolved organic matter decay rate [RDOMDK=",
         "] < 0.0 for waterbody ")
        .otherwise(),
};

// The settling rate POMS is tested together with the labile decay rate, so its rows run under the
// same switch, LPOM_ON. A negative value of either is an error, a large one a warning.
const Row kLabilePom[] = {
    real(&PreState::LPOMDK, gt(0.5f), W, "Labile particulate organic matter decay rate [LPOMDK=", "] > 0.5 for waterbody "),
    real(&PreState::LPOMDK, lt(0.0f), E, "Labile particulate organic matter decay rate [LPOMDK=", "] < 0.0 for waterbody ")
        .otherwise(),
    real(&PreState::POMS, gt(1.0f), W, "Particulate organic matter settling rate [POMS=", "] > 1.0 for waterbody "),
    real(&PreState::POMS, lt(0.0f), E, "Particulate organic matter settling rate [POMS=", "] < 0.0 for waterbody ")
        .otherwise(),
};

const Row kRefractoryPom[] = {
    real(&PreState::RPOMDK, gt(0.5f), W, "Refractory particulate organic matter decay rate [RPOMDK=",
         "] > 0.5 for waterbody "),
    real(&PreState::RPOMDK, lt(0.0f), E, "Refractory particulate organic matter decay rate [RPOMDK=",
         "] < 0.0 for waterbody ")
        .otherwise(),
};

// Shared by the dissolved and particulate, labile and refractory kinds, so it runs once when at
// least one of them is on. A temperature that is too high only warns (OMT1 = 20.0, OMT2 = 45.0),
// but a multiplier above 1.0 in OMK2 is an error. Each value is judged alone; no row compares OMT1
// with OMT2.
const Row kOrganicMatterRates[] = {
    real(&PreState::OMT1, lt(0.0f), E, "Organic matter decay minimum temperature [OMT1=", "] < 0.0 for waterbody "),
    real(&PreState::OMT1, gt(15.0f), W, "Organic matter decay minimum temperature [OMT1=", "] > 15.0 for waterbody ")
        .otherwise(),
    real(&PreState::OMT2, gt(40.0f), W, "Organic matter decay maximum temperature [OMT2=", "] > 40.0 for waterbody "),
    real(&PreState::OMT2, lt(0.0f), E, "Organic matter decay maximum temperature [OMT2=", "] < 0.0 for waterbody ")
        .otherwise(),
    real(&PreState::OMK1, lt(0.0f), E, "Organic matter decay minimum temperature rate multiplier [OMK1=",
         "] < 0.0 for waterbody "),
    real(&PreState::OMK1, gt(0.5f), W, "Organic matter decay minimum temperature rate multiplier [OMK1=",
         "] > 0.5 for waterbody ")
        .otherwise(),
    real(&PreState::OMK2, gt(1.0f), E, "Organic matter decay maximum temperature rate multiplier [OMK2=",
         "] > 1.0 for waterbody "),
    real(&PreState::OMK2, lt(0.0f), E, "Organic matter decay maximum temperature rate multiplier [OMK2=",
         "] < 0.0 for waterbody ")
        .otherwise(),
};

// Unlike the constituent switches, this one differs from waterbody to waterbody, so it needs a
// valid jw from 1 to NWB.
bool sediment_on(const PreState& s, int jw) { return s.SEDIMENT_CALC(jw); }

// The severities differ from those of kOrganicMatterRates, so copying rows between the two tables
// changes the outcome: a minimum multiplier of 0.6 is an error here as SODK1 but a warning there
// as OMK1. The minimum temperature also warns earlier, above 10.0 instead of 15.0.
const Row kSediments[] = {
    real(&PreState::SEDDK, gt(0.3f), W, "Sediment decay rate [SEDDK=", "] > 0.3 for waterbody "),
    real(&PreState::SEDDK, lt(0.0f), E, "Sediment decay rate [SEDDK=", "] < 0.0 for waterbody ").otherwise(),
    real(&PreState::SODT1, lt(0.0f), E, "Sediment decay minimum temperature [SODT1=", "] < 0.0 for waterbody "),
    real(&PreState::SODT1, gt(10.0f), W, "Sediment decay minimum temperature [SODT1=", "] > 10.0 for waterbody ")
        .otherwise(),
    real(&PreState::SODT2, gt(40.0f), W, "Sediment decay maximum temperature [SODT2=", "] > 40.0 for waterbody "),
    real(&PreState::SODT2, lt(0.0f), E, "Sediment decay maximum temperature [SODT2=", "] < 0.0 for waterbody ")
        .otherwise(),
    real(&PreState::SODK1, lt(0.0f), E, "Sediment decay minimum temperature rate multiplier [SODK1=",
         "] < 0.0 for waterbody "),
    real(&PreState::SODK1, gt(0.5f), E, "Sediment decay minimum temperature rate multiplier [SODK1=",
         "] > 0.5 for waterbody ")
        .otherwise(),
    // the maximum multiplier, under the minimum's label
    real(&PreState::SODK2, gt(1.0f), E, "Sediment decay maximum temperature rate multiplier [SODK1=",
         "] > 1.0 for waterbody "),
    real(&PreState::SODK2, lt(0.0f), E, "Sediment decay maximum temperature rate multiplier [SODK1=",
         "] < 0.0 for waterbody ")
        .otherwise(),
};

// Only negative values are reported, and as errors; zero passes, and there is no upper limit. The
// index is a CBOD group, not a waterbody.
const Row kCbod[] = {
    real(&PreState::KBOD, lt(0.0f), E, "CBOD decay rate [KBOD=", "] < 0.0 for CBOD group "),
    real(&PreState::TBOD, lt(0.0f), E, "CBOD temperature coefficient [TBOD=", "] < 0.0 for CBOD group "),
    real(&PreState::RBOD, lt(0.0f), E, "CBOD5/ultimate CBOD ratio [RBOD=", "] < 0.0 for CBOD group "),
};

// Both fields follow one pattern: above the limit a warning, below zero an error. The limits are
// strict, so PO4R = 0.05 and PARTP = 2.0 pass.
const Row kPhosphorus[] = {
    real(&PreState::PO4R, gt(0.05f), W, "Phosphorus sediment release rate [PO4R=", "] > 0.05 for waterbody "),
    real(&PreState::PO4R, lt(0.0f), E, "Phosphorus sediment release rate [PO4R=", "] < 0.0 for waterbody ").otherwise(),
    real(&PreState::PARTP, gt(2.0f), W, "Phosphorus/suspended solids partitioning coefficient [PARTP=",
         "] > 2.0 for waterbody "),
    real(&PreState::PARTP, lt(0.0f), E, "Phosphorus/suspended solids partitioning coefficient [PARTP=",
         "] < 0.0 for waterbody ")
        .otherwise(),
};

// Kept apart from kPhosphorus because its index is an algal group and not a waterbody; both tables
// run only with PO4_ON.
const Row kAlgalPhosphorus[] = {
    real(&PreState::AHSP, gt(0.05f), W, "Algal phosphorus half-saturation concentration [AHSP=", "] > 0.05 for algal group "),
    real(&PreState::AHSP, lt(0.0f), E, "Algal phosphorus half-saturation concentration [AHSP=", "] < 0.00 for algal group ")
        .otherwise(),
};

// The release rate and the nitrification rate share their limits: 0.6 warns and -0.1 is an error
// for either.
const Row kAmmonium[] = {
    real(&PreState::NH4R, gt(0.5f), W, "Ammonium sediment release rate [NH4R=", "] > 0.5 for waterbody "),
    real(&PreState::NH4R, lt(0.0f), E, "Ammonium sediment release rate [NH4R=", "] < 0.0 for waterbody ").otherwise(),
    real(&PreState::NH4DK, gt(0.5f), W, "Nitrification rate [NH4DK=", "] > 0.5 for waterbody "),
    real(&PreState::NH4DK, lt(0.0f), E, "Nitrification rate [NH4DK=", "] < 0.0 for waterbody ").otherwise(),
};

const Row kAlgalNitrogen[] = {
    real(&PreState::AHSN, gt(0.05f), W, "Nitrogen half-saturation concentration for algal uptake [AHSN=",
         "] > 0.05 for algal group "),
    real(&PreState::AHSN, lt(0.0f), E, "Nitrogen half-saturation concentration for algal uptake [AHSN=",
         "] < 0.00 for algal group ")
        .otherwise(),
};

// The value 10.0 divides the two temperatures: NH4T1 warns above it and NH4T2 is an error below
// it. So NH4T1 = 12.0 gives a warning, NH4T2 = 8.0 an error, and 10.0 passes for both. Both
// multipliers must lie from 0.0 to 1.0, and either side of that range is an error.
const Row kNitrification[] = {
    real(&PreState::NH4T1, lt(0.0f), E, "Nitrification minimum temperature [NH4T1=", "] < 0.00 for waterbody "),
    real(&PreState::NH4T1, gt(10.0f), W, "Nitrification minimum temperature [NH4T1=", "] > 10.0 for waterbody ")
        .otherwise(),
    real(&PreState::NH4T2, gt(40.0f), W, "Nitrification maximum temperature [NH4T2=", "] > 40.0 for waterbody "),
    real(&PreState::NH4T2, lt(10.0f), E, "Nitrification maximum temperature [NH4T2=", "] < 10.0 for waterbody ")
        .otherwise(),
    // the minimum multiplier, under the maximum's label
    real(&PreState::NH4K1, lt(0.0f), E, "Nitrification minimum temperature rate multiplier [NH4K2=",
         "] < 0.0 for waterbody "),
    real(&PreState::NH4K1, gt(1.0f), E, "Nitrification minimum temperature rate multiplier [NH4K2=",
         "] > 1.0 for waterbody ")
        .otherwise(),
    real(&PreState::NH4K2, gt(1.0f), E, "Nitrification maximum temperature rate multiplier [NH4K2=",
         "] > 1.0 for waterbody "),
    real(&PreState::NH4K2, lt(0.0f), E, "Nitrification maximum temperature rate multiplier [NH4K2=",
         "] < 0.0 for waterbody ")
        .otherwise(),
};

// NO3T1 and NO3K1 have a lower limit only, while NO3T2 and NO3K2 are bounded on both sides. NO3T2
// = 45.0 is just a warning, but NO3K2 = 1.2 is an error.
const Row kNitrate[] = {
    real(&PreState::NO3DK, gt(0.5f), W, "Denitrification rate [NO3DK=", "] > 0.5 for waterbody "),
    real(&PreState::NO3DK, lt(0.0f), E, "Denitrification rate [NO3DK=", "] < 0.0 for waterbody ").otherwise(),
    real(&PreState::NO3T1, lt(0.0f), E, "Denitrification minimum temperature [NO3T1=", "] < 0.00 for waterbody "),
    real(&PreState::NO3T2, gt(40.0f), W, "Denitrification maximum temperature [NO3T2=", "] > 40.0 for waterbody "),
    real(&PreState::NO3T2, lt(0.0f), E, "Denitrification maximum temperature [NO3T2=", "] < 0.0 for waterbody ")
        .otherwise(),
    real(&PreState::NO3K1, lt(0.0f), E, "Denitrification minimum temperature rate multiplier [NO3K1=",
         "] < 0.0 for waterbody "),
    // the maximum multiplier, under the minimum's label
    real(&PreState::NO3K2, gt(1.0f), E, "Denitrification maximum temperature rate multiplier [NO3K1=",
         "] > 1.0 for waterbody "),
    real(&PreState::NO3K2, lt(0.0f), E, "Denitrification maximum temperature rate multiplier [NO3K1=",
         "] < 0.0 for waterbody ")
        .otherwise(),
};

// ---- carbon dioxide, iron, stoichiometry, oxygen limit, sediment oxygen demand ---------------

const Row kCarbonDioxide[] = {
    real(&PreState::CO2R, gt(0.5f), W, "Carbon dioxide sediment release rate [CO2R=", "] > 0.5 for waterbody "),
    real(&PreState::CO2R, lt(0.0f), E, "Carbon dioxide sediment release rate [CO2R=", "] < 0.0 for waterbody ").otherwise(),
};

// The release rate warns above 2.0 and the settling rate above 10.0, so FER = 3.0 is reported
// while FES = 3.0 passes. A negative value of either is an error.
const Row kIron[] = {
    real(&PreState::FER, gt(2.0f), W, "Iron sediment release rate [FER=", "] > 2.0 for waterbody "),
    real(&PreState::FER, lt(0.0f), E, "Iron sediment release rate [FER=", "] < 0.0 for waterbody ").otherwise(),
    real(&PreState::FES, gt(10.0f), W, "Iron settling rate [FES=", "] > 10.0 for waterbody "),
    real(&PreState::FES, lt(0.0f), E, "Iron settling rate [FES=", "] < 0.0 for waterbody ").otherwise(),
};

// Each value against its standard, both as 4-byte numbers: a card's 4.57 is the standard 4.57.
const Row kWaterbodyStoichiometry[] = {
    real(&PreState::O2NH4, ne(4.57f), W, "Oxygen to ammonium stoichiometry [O2NH4=", "] /= 4.57 for waterbody "),
    real(&PreState::O2OM, ne(1.4f), W, "Oxygen to organic matter stoichiometry [O2OM=", "] /= 1.4 for waterbody "),
    real(&PreState::ORGP, ne(0.005f), W, "Phosphorus/organic matter stoichiometry [ORGP=", "] /= 0.005 for waterbody "),
    real(&PreState::ORGN, ne(0.08f), W, "Nitrogen/organic matter stoichiometry [ORGN=", "] /= 0.08 for waterbody "),
    real(&PreState::ORGC, ne(0.45f), W, "Carbon/organic matter stoichiometry [ORGC=", "] /= 0.45 for waterbody "),
};

// An exact comparison without tolerance: 1.1 read from the input equals 1.1f and passes, while
// 1.11 warns. A departure from the standard value is never an error here, so a deliberate choice
// by the user is reported but accepted.
const Row kAlgalStoichiometry[] = {
    real(&PreState::O2AR, ne(1.1f), W, "Oxygen to algal respiration stoichiometry [O2AR=", "] /= 1.1 for algal group"),
    real(&PreState::O2AG, ne(1.4f), W, "Oxygen to algal production stoichiometry [O2AG=", "] /= 1.4 for algal group"),
};

// The same two standard values as for algae, 1.1 for respiration and 1.4 for production, with
// epiphyton groups as the index. The f suffix matters: against a double 1.1 the stored 4-byte
// value would differ and warn.
const Row kEpiphytonStoichiometry[] = {
    real(&PreState::O2ER, ne(1.1f), W, "Oxygen to epiphyton respiration stoichiometry [O2ER=",
         "] /= 1.1 for epiphyton group"),
    real(&PreState::O2EG, ne(1.4f), W, "Oxygen to epiphyton production stoichiometry [O2EG=",
         "] /= 1.4 for epiphyton group"),
};

// The label ends with the limit and names no object, since there is a single O2LIM. Values from
// 0.0 to 1.0 pass, 1.5 warns and -0.1 is an error.
const Row kOxygenLimit[] = {
    real(&PreState::O2LIM, gt(1.0f), W, "Oxygen limit [O2LIM=", "] > 1.0"),
    real(&PreState::O2LIM, lt(0.0f), E, "Oxygen limit [O2LIM=", "] < 0.0").otherwise(),
};

// The segment number ends the message.
const Row kSedimentOxygenDemand[] = {
    real(&PreState::SOD, gt(5.0f), W, "Sediment oxygen demand [SOD=", "] > 5.0 for waterbody "),
    real(&PreState::SOD, lt(0.0f), E, "Sediment oxygen demand [SOD=", "] < 0.0 for waterbody ").otherwise(),
};

// ---- reaeration -----------------------------------------------------------------------------

void equation_error(PreState& s, int jw) {
    // Called once for each condition that fails, so one waterbody can be reported several times.
    // The message carries only the equation number and the waterbody, not which condition failed
    // or for which branch.
    report(s, E, Layout::INTS, {"Reaeration equation # [NEQN=", s.NEQN(jw), "] is inappropriate for waterbody ", jw});
}

// True only when all four coefficients are exactly zero; a single nonzero one, as in 0, 0, 1.5, 0,
// is enough to make it false. It is asked only for the equations that need coefficients given by
// the user, 9 for a river and 14 for a lake.
bool no_coefficients(const PreState& s, int jw) {
    return s.RCOEF1(jw) == 0.0f && s.RCOEF2(jw) == 0.0f && s.RCOEF3(jw) == 0.0f && s.RCOEF4(jw) == 0.0f;
}

// The allowed equation numbers depend on the waterbody type, and for a river also on the slopes of
// its branches, which is why these checks are code and not table rows. The conditions within a
// type are independent ifs: a river with equation 9, two branches of zero slope and no
// coefficients gives three errors.
void reaeration(PreState& s) {
    heading(s, "    reaeration");
    for (int jw = 1; jw <= s.NWB; ++jw) {
        const K8& type = s.REAERC(jw);
        const int eq = s.NEQN(jw);
        // The type names are written right-justified to the eight characters of a K8. A name added
        // here has to be padded in the same way.
        if (type == "   RIVER") {
            // the equations of a sloping river need a slope
            const BranchRange br = branches_of(s, jw);
            // Tested per branch, so each branch of zero slope adds its own error with the same
            // text. Only a slope of exactly 0.0 counts. For the other equation numbers the loop
            // finds nothing, whatever the slopes are.
            for (int jb = br.first; jb <= br.last; ++jb)
                if (s.SLOPE(jb) == 0.0f && (eq == 3 || eq == 7 || eq == 8 || eq == 9)) equation_error(s, jw);
            // A river accepts 0 to 9. A number outside that range, such as 12, meets neither the
            // slope test nor the coefficient test, so it is reported just once.
            if (eq < 0 || eq > 9) equation_error(s, jw);
            // Equation 9 is within the range but also needs at least one nonzero coefficient.
            if (eq == 9 && no_coefficients(s, jw)) equation_error(s, jw);
        } else if (type == "    LAKE") {
            // Lakes start at 1, so equation 0, accepted for a river or an estuary, is an error
            // here.
            if (eq < 1 || eq > 14) equation_error(s, jw);
            // For a lake it is the last equation, 14, that needs the coefficients; equation 9 has
            // no such condition here.
            if (eq == 14 && no_coefficients(s, jw)) equation_error(s, jw);
        } else if (type == " ESTUARY") {
            // Only 0 and 1 are accepted, and neither the slopes nor the coefficients are looked
            // at.
            if (eq < 0 || eq > 1) equation_error(s, jw);
        } else {
            // An unknown type is an error of its own, and its equation number is not judged
            // because no range applies to it. The finding is put together step by step here: the
            // error is counted, a list line with the waterbody and CONFN is written, and then the
            // message.
            COUNT_ERROR(s);
            write_error_list(s, {jw, s.CONFN});
            // The type is copied into the message exactly as it is held, padding included, so that
            // a misplaced blank shows between the brackets.
            std::string text("Reaeration type [REAERC=");
            text += type.view();
            text += "] /= \"RIVER\", \"LAKE\" or \"ESTUARY\" for waterbody ";
            // The text and the waterbody number go through the INTS layout, which puts jw directly
            // after the trailing blank of the text.
            write_error_line(s, s.layouts.INTS, {text, jw});
        }
    }
}

// Runs whether or not constituents are computed, since pure water extinction and BETA apply to
// every waterbody. The rows that depend on constituents switch themselves off through their
// only_when conditions.
void light_extinction(PreState& s) {
    heading(s, "    light extinction");
    make_rows_for_each(s, kLightExtinction, s.NWB);
    // Takes the group numbers from the active list, so the coefficients of an inactive algal group
    // are not judged.
    if (s.ALG_ON) make_rows_for_list(s, kAlgalExtinction, s.ALG_ACTIVE_LIST, s.NAL_ACTIVE);
}

// Runs the constituent tables in the order in which their findings are to appear. Each heading is
// written before its switch is tested, so the screen shows every step even when its constituent is
// off and nothing is checked. The caller has already tested CONSTITUENTS, so the switches here
// stand alone; a call from elsewhere would need the same test.
void groups_and_nutrients(PreState& s) {
    heading(s, "    generic");
    if (s.GEN_ON) make_rows_for_each(s, kGenericConstituents, s.NGC);
    heading(s, "    suspended solids");
    if (s.SS_ON) make_rows_for_list(s, kSuspendedSolids, s.SS_ACTIVE_LIST, s.NSS_ACTIVE);
    // The algal rows follow under the suspended solids heading, without one of their own. No
    // switch guards them: the number of active groups, NAL_ACTIVE, decides how many are checked.
    make_rows_for_list(s, kAlgae, s.ALG_ACTIVE_LIST, s.NAL_ACTIVE);

    heading(s, "    epiphyton");
    // Covers all NEP groups in turn, where the algae above go through a list of active ones.
    make_rows_for_each(s, kEpiphyton, s.NEP);

    heading(s, "    dissolved organic matter");
    if (s.LDOM_ON) make_rows_for_each(s, kLabileDom, s.NWB);
    if (s.RDOM_ON) make_rows_for_each(s, kRefractoryDom, s.NWB);
    heading(s, "    particulate organic matter");
    if (s.LPOM_ON) make_rows_for_each(s, kLabilePom, s.NWB);
    if (s.RPOM_ON) make_rows_for_each(s, kRefractoryPom, s.NWB);
    // The decay temperatures and multipliers serve all four kinds, so they are checked once after
    // them and not with each. This is the test of organic_matter_on without CONSTITUENTS, which
    // already holds here.
    if (s.LDOM_ON || s.RDOM_ON || s.LPOM_ON || s.RPOM_ON) make_rows_for_each(s, kOrganicMatterRates, s.NWB);
    heading(s, "    sediments");
    // Looped by hand because the switch belongs to the single waterbody: with sediments on in
    // waterbody 2 only, the coefficients of 1 and 3 are passed over.
    for (int jw = 1; jw <= s.NWB; ++jw)
        if (sediment_on(s, jw)) make_rows(s, kSediments, jw);
    heading(s, "    CBOD");
    if (s.CBOD_ON) make_rows_for_each(s, kCbod, s.NBOD);
    heading(s, "    phosphorus");
    if (s.PO4_ON) {
        make_rows_for_each(s, kPhosphorus, s.NWB);
        // The half-saturation value belongs to an algal group but matters only with phosphorus, so
        // it needs both PO4_ON and an active group.
        make_rows_for_list(s, kAlgalPhosphorus, s.ALG_ACTIVE_LIST, s.NAL_ACTIVE);
    }
    heading(s, "    ammonium");
    if (s.NH4_ON) {
        make_rows_for_each(s, kAmmonium, s.NWB);
        make_rows_for_list(s, kAlgalNitrogen, s.ALG_ACTIVE_LIST, s.NAL_ACTIVE);
        // Comes after the algal rows, so the waterbody findings on ammonium appear in two parts
        // with the algal ones between them.
        make_rows_for_each(s, kNitrification, s.NWB);
    }
    heading(s, "    nitrate");
    if (s.NO3_ON) make_rows_for_each(s, kNitrate, s.NWB);

    heading(s, "    carbon dioxide");
    if (s.TIC_ON) make_rows_for_each(s, kCarbonDioxide, s.NWB);
    heading(s, "    iron");
    if (s.FE_ON) make_rows_for_each(s, kIron, s.NWB);
    heading(s, "    stoichiometry");
    // The three stoichiometry tables have no switch of their own: with constituents on, the
    // standard values are compared even if the constituent that uses them is off.
    make_rows_for_each(s, kWaterbodyStoichiometry, s.NWB);
    // Goes up to NAL, the full number of algal groups, and not through the active list used for
    // kAlgae.
    make_rows_for_each(s, kAlgalStoichiometry, s.NAL);
    make_rows_for_each(s, kEpiphytonStoichiometry, s.NEP);
    heading(s, "    oxygen limit");
    // Index 0 stands for no object: the limit is a single value, so its rows are made once and not
    // for a group or waterbody.
    if (s.DO_ON) make_rows(s, kOxygenLimit, 0);
}

}  // namespace

// Keeps the order of the findings: light extinction, the constituent groups, sediment oxygen
// demand, reaeration. The first and the last run in every case, the two between them only under
// their switches.
void check_kinetic_coefficients(PreState& s) {
    heading(s, "  kinetic coefficients");
    light_extinction(s);
    if (s.CONSTITUENTS) groups_and_nutrients(s);
    heading(s, "    sediment oxygen demand");
    // This runs over IMX segments, not waterbodies, because SOD is held per segment; a bad value
    // repeated along a reach is reported for each of its segments. It depends on DO_ON alone and
    // stands outside the CONSTITUENTS test above.
    if (s.DO_ON) make_rows_for_each(s, kSedimentOxygenDemand, s.IMX);
    reaeration(s);
}

}  // namespace pre
