// A state for the control-value checks: the control-check fixture (a control file whose values
// pass every check, with the preprocessor fixture's bathymetry and graph.npt) read by the card
// readers, a case's changes, then the switches, lists and grid of the set-up and the bathymetry
// checks made by hand for this flat grid, and the checks run with their findings collected.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "pre_test_support.hpp"
#include "preprocessor/bathymetry_graph.hpp"
#include "preprocessor/phases.hpp"

namespace pre_test {

struct Findings {
    std::vector<std::string> errors, warnings;
};

inline void set_up_by_hand(pre::PreState& s) {
    // One flat waterbody: layer tops from ELBOT up by H; every segment's bottom layer is 9.
    for (int i = 1; i <= s.IMX; ++i) {
        s.EL(s.KMX, i) = s.ELBOT(1);
        for (int k = s.KMX - 1; k >= 1; --k) s.EL(k, i) = s.EL(k + 1, i) + s.H(k, 1);
        s.KB(i) = 9;
    }
    s.KTWB(1) = 2;
    for (int jb = 1; jb <= s.NBR; ++jb) {
        s.UP_FLOW(jb) = s.UHS(jb) == 0;
        s.DN_FLOW(jb) = s.DHS(jb) == 0;
        s.UH_EXTERNAL(jb) = s.UHS(jb) == -1;
        s.DH_EXTERNAL(jb) = s.DHS(jb) == -1;
        s.UHS(jb) = std::abs(s.UHS(jb));
        s.DHS(jb) = std::abs(s.DHS(jb));
        s.DIST_TRIB(jb) = s.DTRC(jb) == "      ON";
    }
    for (int jw = 1; jw <= s.NWB; ++jw) {
        s.ICE_CALC(jw) = s.ICEC(jw) == "      ON";
        s.PRECIPITATION(jw) = s.PRC(jw) == "      ON";
    }
    s.CONSTITUENTS = s.CCC == "      ON";
    s.NAC = 0;
    if (s.CONSTITUENTS)
        for (int jc = 1; jc <= s.NCT; ++jc)
            if (s.CAC(jc) == "      ON") s.CN(++s.NAC) = jc;
    auto holding = [&](int segment) {
        int found = 0;
        for (int jb = 1; jb <= s.NBR; ++jb)
            if (s.US(jb) <= segment && segment <= s.DS(jb)) found = jb;
        return found;
    };
    for (int jp = 1; jp <= s.NPI; ++jp) {
        s.JBUPI(jp) = holding(s.IUPI(jp));
        s.JBDPI(jp) = holding(s.IDPI(jp));
    }
}

struct CheckCase {
    testing_support::TempDir dir;
    rt::FixedClock clock;
    rt::Screen screen;
    pre::PreState s{dir.path(), screen, clock};

    CheckCase() {
        testing_support::write_file(dir / "y4_con.npt",
                                    testing_support::read_file(fixture_path("control_checks/y4_con.npt")));
        for (const char* name : {"bth.npt", "graph.npt"})
            testing_support::write_file(dir / name, testing_support::read_file(fixture_path(name)));
        screen.open(pre::SCREEN_UNIT, "preprocessor");
        read_control_file(s);
        pre::READ_BATHYMETRY_BLOCKS(s);
        pre::READ_GRAPH_NAMES(s);
        s.units.close(s.NUNIT);
        s.units.open(pre::ERROR_UNIT, "pre.err", rt::Status::Replace);
        s.units.open(pre::WARNING_UNIT, "pre.wrn", rt::Status::Replace);
    }

    // The set-up by hand, the grid changes of the case, the checks; then the findings.
    Findings run(const std::function<void(pre::PreState&)>& grid = {}) {
        set_up_by_hand(s);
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
    }
}

}  // namespace pre_test
