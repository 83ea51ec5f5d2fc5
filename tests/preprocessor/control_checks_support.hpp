// A state for the control-value checks: the preprocessor fixture with both branches flat (whose
// values pass every check) read by the card readers, a case's changes, then the set-up of the checks and the bathymetry checks, and the
// control-value checks run with their findings collected apart from those of the earlier phases.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "grid_test_support.hpp"
#include "pre_test_support.hpp"
#include "preprocessor/reading/bathymetry_graph.hpp"
#include "preprocessor/run/phases.hpp"

namespace pre_test {

// The screen headings of the control-value checks when every group has something to check.
inline const std::vector<std::string> kControlValueHeadings{
    " Control file", "   time controls", "   channel slope", "   initial conditions", "   waterbody type",
    "   calculations", "   interpolation", "   dead sea", "   surface heat exchange", "   ice cover",
    "   transport solution", "   hydraulic coefficients", "   vertical eddy viscosity", "   bottom friction",
    "   inflow/outflow", "     outlet structures", "     pipes", "     spillways", "     pumps", "     internal weir",
    "     lateral withdrawals", "     tributaries", "     distributed tributaries", " Output controls",
    "   hydrodynamic variables", "   snapshot", "   screen", "   time series", "   spreadsheet", "   profile plots",
    "   vector plots", "   contour plots", "   withdrawal", "   restart", " Constituents", "   active constituents",
    "   initial concentrations", "   constituent output", "   branch inflow concentrations",
    "   tributary inflow concentrations", "   distributed tributary inflow concentrations",
    "   precipitation concentrations", "   kinetic coefficients", "     light extinction", "     generic",
    "     suspended solids", "     epiphyton", "     dissolved organic matter", "     particulate organic matter",
    "     sediments", "     CBOD", "     phosphorus", "     ammonium", "     nitrate", "     carbon dioxide", "     iron",
    "     stoichiometry", "     oxygen limit", "     sediment oxygen demand", "     reaeration"};

struct Findings {
    std::vector<std::string> errors, warnings;
};

struct CheckCase {
    testing_support::TempDir dir;
    rt::FixedClock clock;
    rt::Screen screen;
    pre::PreState s{dir.path(), screen, clock};

    CheckCase() {
        write_fixture_case(dir, flat_fixture_lines());
        screen.open(pre::SCREEN_UNIT, "preprocessor");
        read_control_file(s);
        pre::READ_BATHYMETRY_BLOCKS(s);
        pre::READ_GRAPH_NAMES(s);
        s.units.close(s.NUNIT);
        s.units.open(pre::ERROR_UNIT, "pre.err", rt::Status::Replace);
        s.units.open(pre::WARNING_UNIT, "pre.wrn", rt::Status::Replace);
    }

    // The set-up and the bathymetry checks (their findings set aside), the grid changes of the
    // case, the control-value checks; then their findings.
    Findings run(const std::function<void(pre::PreState&)>& grid = {}) {
        pre::SET_UP_CHECKS(s);
        pre::CHECK_BATHYMETRY(s);
        earlier = {s.NERR, s.NWRN};
        s.units.close(pre::ERROR_UNIT);
        s.units.close(pre::WARNING_UNIT);
        s.units.open(pre::ERROR_UNIT, "pre.err", rt::Status::Replace);
        s.units.open(pre::WARNING_UNIT, "pre.wrn", rt::Status::Replace);
        s.NERR = 0;
        s.NWRN = 0;
        if (grid) grid(s);
        const std::size_t shown_before = screen.window(pre::SCREEN_UNIT).lines().size();
        pre::CHECK_CONTROL_VALUES(s);
        const auto lines = screen.window(pre::SCREEN_UNIT).lines();
        headings.assign(lines.begin() + static_cast<long>(shown_before), lines.end());
        s.units.close(pre::ERROR_UNIT);
        s.units.close(pre::WARNING_UNIT);
        return {testing_support::read_lines(dir / "pre.err"), testing_support::read_lines(dir / "pre.wrn")};
    }
    std::vector<std::string> headings;  // the screen lines the checks wrote
    std::pair<int, int> earlier;        // errors and warnings of the set-up and bathymetry checks
};

// A case of a table: a change to the clean fixture's values (and to its grid after the set-up)
// and the findings it must give, by text.
struct ValueCase {
    const char* name;
    std::function<void(pre::PreState&)> change;
    std::vector<std::string> errors;
    std::vector<std::string> warnings = {};
    std::function<void(pre::PreState&)> grid = {};
};

inline void expect_findings(const std::vector<ValueCase>& cases) {
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        CheckCase k;
        c.change(k.s);
        const Findings f = k.run(c.grid);
        EXPECT_EQ(f.errors, c.errors);
        EXPECT_EQ(f.warnings, c.warnings);
        EXPECT_EQ(k.s.NERR, static_cast<int>(c.errors.size()));
        EXPECT_EQ(k.s.NWRN, static_cast<int>(c.warnings.size()));
        EXPECT_EQ(k.earlier, (std::pair<int, int>{0, 0}));
    }
}

}  // namespace pre_test
