// Control-file value checks of the calculation, interpolation and dead-sea switches, the surface
// heat exchange, the ice cover, the transport solution, the hydraulic coefficients, the vertical
// eddy viscosity and the bottom friction.

#include "preprocessor/checks/check_engine.hpp"
#include "preprocessor/checks/control_checks.hpp"

namespace pre {

using namespace check;

namespace {

// Each table row ties a field of PreState to a test, a severity and the text printed around the
// value, and the tables are run over the waterbodies, branches, tributaries or withdrawals.
// Conditions that combine fields or need an inner loop, such as the structures of a branch or the
// segments of a waterbody, are written as functions instead. check_switches_and_coefficients runs
// it all in the order of the report and prints a heading before each group. Findings leave through
// the shared state, and no checking function returns a status, so a finding in one group does not
// make this code skip the next.
constexpr std::string_view kOnOffWaterbody = "] /= \" ON\" or \"OFF\" for waterbody ";
constexpr std::string_view kOnOffBranch = "] /= \" ON\" or \"OFF\" for branch ";

// The accepted words come from the shared keyword lists, but the messages in the rows below spell
// the same words out by hand. A word added to a list therefore needs its message changed too.
constexpr KeywordSet kTermEt{rt::control_keywords::kHeatExchange};
constexpr KeywordSet kDetailSimple{rt::control_keywords::kIceSolution};
constexpr KeywordSet kTransport{rt::control_keywords::kTransport};
constexpr KeywordSet kEddyViscosity{rt::control_keywords::kEddyViscosity};
constexpr KeywordSet kImpExp{rt::control_keywords::kViscositySolution};
constexpr KeywordSet kFriction{rt::control_keywords::kFriction};

// Taking a pointer to member lets one helper serve every ON/OFF switch that is held per waterbody.
// Its message ends in "for waterbody ", so tables indexed by branch, tributary or withdrawal call
// keyword directly with their own ending.
Row on_off(KArr1 PreState::*v, std::string_view label) { return keyword(v, ON_OFF, label, kOnOffWaterbody); }

const Row kCalculations[] = {
    on_off(&PreState::VBC, "Volume balance control   [VBC="),
    on_off(&PreState::MBC, "Mass balance control     [MBC="),
    on_off(&PreState::EBC, "Energy balance control   [EBC="),
    on_off(&PreState::PQC, "Inflow placement control [PQC="),
    on_off(&PreState::EVC, "Evaporation control      [EVC="),
    on_off(&PreState::PRC, "Precipitation control    [PRC="),
};

const Row kMeteorologyInterpolation[] = {
    on_off(&PreState::METIC, "Meteorology interpolation control [METIC="),
};

// The conditions receive the branch number. QINIC is tested only for a branch with upstream flow,
// and HDIC when at least one end has an external head, so an odd word in an unused switch of those
// two is not reported. DTRIC has no condition and is tested for every branch.
const Row kBranchInterpolation[] = {
    keyword(&PreState::QINIC, ON_OFF, "Inflow interpolation control [QINIC=", kOnOffBranch)
        .only_when([](const PreState& s, int jb) { return static_cast<bool>(s.UP_FLOW(jb)); }),
    keyword(&PreState::HDIC, ON_OFF, "Head boundary interpolation control [HDIC=", kOnOffBranch)
        .only_when([](const PreState& s, int jb) { return s.UH_EXTERNAL(jb) || s.DH_EXTERNAL(jb); }),
    keyword(&PreState::DTRIC, ON_OFF, "Distrubuted tributary inflow interpolation control [DTRIC=", kOnOffBranch),
};

const Row kTributaryInterpolation[] = {
    keyword(&PreState::TRIC, ON_OFF, "Tributary inflow interpolation control [TRIC=",
            "] /= \" ON\" or \"OFF\" for tributary "),
};

const Row kWithdrawalInterpolation[] = {
    keyword(&PreState::WDIC, ON_OFF, "Withdrawal interpolation control [WDIC=",
            "] /= \" ON\" or \"OFF\" for withdrawal "),
};

const Row kDeadSea[] = {
    on_off(&PreState::WINDC, "Wind control [WINDC="),
    on_off(&PreState::QINC, "Inflow control [QINC="),
    on_off(&PreState::QOUTC, "Outflow control [QOUTC="),
    on_off(&PreState::HEATC, "Surface heat exchange control [HEATC="),
};

const Row kSurfaceHeatExchange[] = {
    keyword(&PreState::SLHTC, kTermEt, "Heat exchange solution control [SLHTC=",
            "] /= \"    TERM\" or \"      ET\" for waterbody "),
    on_off(&PreState::SROC, "Solar radiation input control [SROC="),
    real(&PreState::AFW, lt(0.0f), E, "Wind speed function coefficient [AFW=", "] < 0 for waterbody "),
    real(&PreState::BFW, lt(0.0f), E, "Wind speed function coefficient [BFW=", "] < 0 for waterbody "),
    real(&PreState::CFW, lt(0.0f), E, "Wind speed function coefficient [CFW=", "] < 0 for waterbody "),
    real(&PreState::WINDH, le(0.0f), E, "Wind speed measurement height [WINDH=", "] <= 0m for waterbody "),
    real(&PreState::WINDH, lt(0.0f), E, "Wind speed measurement height [WINDH=", "] < 0m for waterbody "),
    on_off(&PreState::RHEVC, "Ryan-Harleman evaporation control [RHEVC="),
    on_off(&PreState::FETCHC, "Fetch computation control         [FETCHC="),
};

// Values on a limit pass, because the tests are strict: an ICET2 of 0 or 4 gives no finding, while
// 4.5 is an error. BETAI and ICEMIN have an error below zero but only a warning above their upper
// limit, so a BETAI of 0.95 is questioned and one of -0.1 is rejected.
const Row kIceCover[] = {
    on_off(&PreState::ICEC, "Ice control [ICEC="),
    keyword(&PreState::SLICEC, kDetailSimple, "Ice solution control [SLICEC=",
            "] /= \"  DETAIL\" or \"  SIMPLE\" for waterbody "),
    real(&PreState::ALBEDO, lt(0.0f), E, "Ice albedo [ALBEDO=", "] < 0.0 for waterbody "),
    real(&PreState::HWI, lt(0.0f), E, "Water/ice heat exchange [HWI=", "] < 0.0 for waterbody "),
    real(&PreState::BETAI, lt(0.0f), E, "Ice solar radiation absorption [BETAI=", "] < 0.0 for waterbody "),
    real(&PreState::BETAI, gt(0.9f), W, "Ice solar radiation absorption [BETAI=", "] > 0.9 for waterbody "),
    real(&PreState::GAMMAI, lt(0.0f), E, "Ice solar radiation extinction [GAMMAI=", "] < 0.0 for waterbody "),
    real(&PreState::ICEMIN, lt(0.0f), E, "Minimum ice thickness for ice formation [ICEMIN=", "] < 0.0 for waterbody "),
    real(&PreState::ICEMIN, gt(0.1f), W, "Minimum ice thickness for ice formation [ICEMIN=", "] > 0.1 for waterbody "),
    real(&PreState::ICET2, lt(0.0f), E, "Ice formation temperature [ICET2=", "] < 0.0 for waterbody "),
    real(&PreState::ICET2, gt(4.0f), E, "Ice formation temperature [ICET2=", "] > 4.0 for waterbody "),
};

// THETA is a weight between 0 and 1, both ends allowed. The second row is chained to the one
// before it by otherwise(), so the two must stay adjacent and in this order.
const Row kTransportSolution[] = {
    keyword(&PreState::SLTRC, kTransport, "Transport solution [SLTRC=",
            "] /= \"QUICKEST\" or \"  UPWIND\" or \"ULTIMATE\" for waterbody "),
    real(&PreState::THETA, lt(0.0f), E, "Vertical advection time weighting [THETA=", "] < 0.0 for waterbody "),
    real(&PreState::THETA, gt(1.0f), E, "Vertical advection time weighting [THETA=", "] > 1.0 for waterbody ").otherwise(),
};

// An AX of -1 is below 0 and also below 0.1; otherwise() makes the warning the alternative to the
// error row just above it, and DX is paired the same way. Putting a row between such a pair would
// change what the warning depends on. An AX of 0.05 passes the error row and gets the warning.
// CBHE asks for an exponent layout because its limit is 1.0E-6, which a fixed layout with few
// decimals would print as zero.
const Row kHydraulicCoefficients[] = {
    real(&PreState::AX, lt(0.0f), E, "Longitudinal eddy viscosity [AX=", "] < 0.0 for waterbody "),
    real(&PreState::AX, lt(0.1f) || gt(100.0f), W, "Longitudinal eddy viscosity [AX=", "] < 0.1 or > 100 for waterbody ")
        .otherwise(),
    real(&PreState::DX, lt(0.0f), E, "Longitudinal eddy diffusivity [DX=", "] < 0.0 for waterbody "),
    real(&PreState::DX, lt(0.1f) || gt(100.0f), W, "Longitudinal eddy diffusivity [DX=", "] < 0.1 or > 100 for waterbody ")
        .otherwise(),
    real(&PreState::CBHE, lt(0.0f), E, "Coefficient of bottom heat exchange [CBHE=", "] < 0.0 for waterbody ")
        .with(Layout::E8_1_INT),
    real(&PreState::CBHE, gt(1.0E-6f), W, "Coefficient of bottom heat exchange [CBHE=", "] > 1.0E-6 for waterbody ")
        .with(Layout::E8_1_INT),
    real(&PreState::TSED, gt(30.0f) || lt(0.0f), E, "Sediment temperature [TSED=", "] < 0 or > 30 for waterbody "),
    real(&PreState::FI, gt(0.05f), W, "Sediment temperature adjustment [FI=", "] > 0.05 for waterbody "),
    real(&PreState::FI, lt(0.0f), E, "Sediment temperature adjustment [FI=", "] < 0 for waterbody "),
    real(&PreState::TSEDF, lt(0.0f) || gt(1.0f), E, "Sediment temperature factor [TSEDF=", "] < 0 or > 1 for waterbody "),
};

// Neighbouring string literals are joined into one message, so the split is only for line length.
// The blanks inside the quotes matter: they show the keyword right-justified in eight characters,
// as it is compared elsewhere in this code.
const Row kEddyViscosityRows[] = {
    keyword(&PreState::AZC, kEddyViscosity, "Vertical eddy viscosity formulation [AZC=",
            "] /= \"      Y4\", \"     Y4N\", \"    NICK\","
            " \"     RNG\", or \"   PARAB\" for waterbody "),
    keyword(&PreState::AZSLC, kImpExp, "Vertical eddy viscosity numerical solution scheme [AZSLC=",
            "] /= \"IMP\" or \"EXP\" for "
            "waterbody "),
    real(&PreState::AZMAX, lt(0.0f), E, "Maximum vertical eddy viscosity [AZMAX]=", "] < 0.0 for waterbody "),
    real(&PreState::AZMAX, gt(1.0f), W, "Maximum vertical eddy viscosity [AZMAX]=", "] > 1.0 for waterbody "),
};

const Row kFrictionType[] = {
    keyword(&PreState::FRICC, kFriction, "Bottom friction type [FRICC=", "] /= \"CHEZY\" or \"MANN\" for waterbody "),
};

// Rows 35: the outflow interpolation of each structure of a branch with a downstream flow boundary.
void outflow_interpolation(PreState& s, int jb) {
    if (!s.DN_FLOW(jb)) return;
    // NST bounds the loop, so a larger NSTR does not lead to structures beyond it, and a count of
    // 0 means nothing is tested.
    for (int js = 1; js <= upto(s.NSTR(jb), s.NST); ++js) {
        const K8& k = s.STRIC(js, jb);
        if (one_of(k, ON_OFF)) continue;
        // STRIC is indexed by structure and branch and the message names both, so the text is put
        // together here instead of coming from a row table.
        std::string text("Outflow interpolation control [QOUTIC=");
        text += k.view();
        text += "] /= \" ON\" or \"OFF\" for structure ";
        report(s, E, Layout::INTS, {text, js, " in branch ", jb});
    }
}

void interpolation(PreState& s) {
    heading(s, "  interpolation");
    make_rows_for_each(s, kMeteorologyInterpolation, s.NWB);
    // The branch rows and the structures share one loop so that all interpolation findings of a
    // branch stand together. Two separate loops would list every branch first and the structures
    // afterwards.
    for (int jb = 1; jb <= s.NBR; ++jb) {
        make_rows(s, kBranchInterpolation, jb);
        outflow_interpolation(s, jb);
    }
    make_rows_for_each(s, kTributaryInterpolation, s.NTR);
    make_rows_for_each(s, kWithdrawalInterpolation, s.NWD);
}

// Rows 79 and 80, once for every level branch of the waterbody.
void level_branches(PreState& s, int jw) {
    const BranchRange br = branches_of(s, jw);
    for (int jb = br.first; jb <= br.last; ++jb) {
        // The comparison with zero is exact: a slope of 0.0001 already counts as sloping and skips
        // both warnings.
        if (s.SLOPE(jb) != 0.0f) continue;
        const K8& azc = s.AZC(jw);
        // The formulation is questioned only when neither end of the branch has an external head.
        // With "    NICK" a level branch without external heads gives the warning; the same branch
        // with UH_EXTERNAL set does not. The time step warning below does not depend on the heads.
        if (!s.UH_EXTERNAL(jb) && !s.DH_EXTERNAL(jb) && !(azc == "      Y4") && !(azc == "     Y4N")) {
            std::string text("Vertical eddy viscosity formulation [AZC=");
            text += azc.view();
            text += "] should probably be \"      Y4\" or \"     Y4N\" for waterbody ";
            report(s, W, Layout::INTS, {text, jw});
        }
        // The explicit scheme is the AZSLC keyword that row 76 accepts.
        if (s.AZMAX(jw) > 0.01f && s.AZSLC(jw) == "     EXP")
            report(s, W, Layout::E10_3_INT,
                   {"Explicit vertical eddy viscosity [AZC=\"     EXP\"] and a maximum vertical eddy viscosity of "
                    "[AZMAX=",
                    s.AZMAX(jw), "] will result in low timesteps for waterbody ", jw});
    }
}

// Rows 82 and 83 for each segment of the waterbody's branches.
void segment_friction(PreState& s, int jw) {
    // The type is compared with its leading blanks, as K8 holds it right-justified. If it is
    // neither word, both flags stay false and no coefficient is judged; the kFrictionType row has
    // then already reported the type itself.
    const bool chezy = s.FRICC(jw) == "   CHEZY";
    const bool manning = s.FRICC(jw) == "    MANN";
    const BranchRange br = branches_of(s, jw);
    for (int jb = br.first; jb <= br.last; ++jb) {
        // FRIC is indexed from 1, so a first segment below 1 is raised to 1, and IMX bounds the
        // other end. With US 0, DS 40 and IMX 30 the loop covers segments 1 to 30.
        const int first = s.US(jb) < 1 ? 1 : s.US(jb);
        for (int i = first; i <= upto(s.DS(jb), s.IMX); ++i) {
            const float f = s.FRIC(i);
            // The range depends on the friction type of the waterbody, since the two coefficients
            // differ greatly in size. A value of 0.03 passes as a Manning coefficient but draws a
            // warning under CHEZY, being below 20; a value of 35 does the reverse. The limits
            // themselves pass.
            if ((f > 100.0f || f < 20.0f) && chezy) {
                report(s, W, Layout::REAL_INT, {"Chezy coefficient [FRIC=", f, "] < 20 or > 100 for segment ", i});
            } else if ((f > 0.2f || f < 0.0f) && manning) {
                report(s, W, Layout::REAL_INT, {"Mannings N [FRIC=", f, "] < 0 or > 0.2 for segment ", i});
            }
        }
    }
}

}  // namespace

void check_switches_and_coefficients(PreState& s) {
    heading(s, "  calculations");
    make_rows_for_each(s, kCalculations, s.NWB);
    interpolation(s);
    heading(s, "  dead sea");
    make_rows_for_each(s, kDeadSea, s.NWB);
    heading(s, "  surface heat exchange");
    make_rows_for_each(s, kSurfaceHeatExchange, s.NWB);
    heading(s, "  ice cover");
    make_rows_for_each(s, kIceCover, s.NWB);
    heading(s, "  transport solution");
    make_rows_for_each(s, kTransportSolution, s.NWB);
    heading(s, "  hydraulic coefficients");
    make_rows_for_each(s, kHydraulicCoefficients, s.NWB);
    heading(s, "  vertical eddy viscosity");
    // The loop is written out, unlike in the groups above, because each waterbody needs its table
    // rows and then a function that looks at its branches. This keeps the findings of one
    // waterbody together.
    for (int jw = 1; jw <= s.NWB; ++jw) {
        make_rows(s, kEddyViscosityRows, jw);
        level_branches(s, jw);
    }
    heading(s, "  bottom friction");
    // The type row comes before the segments, so an unknown friction type is reported ahead of any
    // coefficient of that waterbody.
    for (int jw = 1; jw <= s.NWB; ++jw) {
        make_rows(s, kFrictionType, jw);
        segment_friction(s, jw);
    }
}

}  // namespace pre
