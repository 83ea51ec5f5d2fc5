// Helpers of the grid-check tests: a preprocessor state in a temporary directory, built by hand
// (run files open, arrays allocated from the given dimensions, setters for branches and
// waterbodies) or from the fixture checked in-process, and the lines its checks wrote to pre.err
// and pre.wrn.
#pragma once

#include <string>
#include <vector>

#include "pre_test_support.hpp"
#include "preprocessor/reading/bathymetry_graph.hpp"
#include "preprocessor/run/phases.hpp"
#include "preprocessor/state/allocate.hpp"
#include "preprocessor/state/pre_state.hpp"

namespace pre_test {

// The fixture's control file with both branches flat and an outlet structure at the downstream
// flow boundary of the second: that branch, which hangs on an upstream head, then draws no
// sloping-branch warning and the fixture checks clean.
inline std::vector<std::string> flat_fixture_lines();

// A state over a temporary directory, and the findings its checks wrote.
struct StateInDir {
    testing_support::TempDir dir;
    rt::FixedClock clock;
    rt::Screen screen;
    pre::PreState s{dir.path(), screen, clock};

    std::vector<std::string> errors() { return lines(pre::ERROR_UNIT, "pre.err"); }
    std::vector<std::string> warnings() { return lines(pre::WARNING_UNIT, "pre.wrn"); }

private:
    std::vector<std::string> lines(int unit, const char* name) {
        if (s.units.is_open(unit)) s.units.flush(unit);
        return testing_support::read_lines(dir / name);
    }
};

struct HandGrid : StateInDir {
    // The dimensions; every segment length DLX is dlx, every layer thickness H is h and every
    // branch's NL is 1. Branches and waterbodies are set by the calls below.
    HandGrid(int nwb, int nbr, int imx, int kmx, float dlx = 100.0f, float h = 1.0f) {
        testing_support::write_file(dir / "y4_con.npt", "\n");
        pre::OPEN_RUN_FILES(s);
        s.NWB = nwb;
        s.NBR = nbr;
        s.IMX = imx;
        s.KMX = kmx;
        pre::ALLOCATE_ARRAYS(s);
        s.DLX.fill(dlx);
        s.H.fill(h);
        s.NL.fill(1);
    }
    void branch(int jb, int us, int ds, int uhs = 0, int dhs = 0, float slope = 0.0f) {
        s.US(jb) = us;
        s.DS(jb) = ds;
        s.UHS(jb) = uhs;
        s.DHS(jb) = dhs;
        s.SLOPE(jb) = slope;
    }
    void waterbody(int jw, int bs, int be, int jbdn, float elbot = 10.0f) {
        s.BS(jw) = bs;
        s.BE(jw) = be;
        s.JBDN(jw) = jbdn;
        s.ELBOT(jw) = elbot;
    }
    // EL(k, first .. last)
    std::vector<float> el_row(int k, int first, int last) const {
        std::vector<float> row;
        for (int i = first; i <= last; ++i) row.push_back(s.EL(k, i));
        return row;
    }
};

// Replaces the control-file line that starts with start; false when there is none.
inline bool replace_line(std::vector<std::string>& lines, const std::string& start, const std::string& by) {
    for (auto& l : lines)
        if (l.rfind(start, 0) == 0) {
            l = by;
            return true;
        }
    return false;
}

inline std::vector<std::string> flat_fixture_lines() {
    std::vector<std::string> lines = fixture_lines();
    replace_line(lines, "BR2            9      11", "BR2            9      11       6       0       0       0       1     0.0");
    replace_line(lines, "BR2            0", "BR2            1");  // its outlet structure, for its flow boundary
    return lines;
}

// The fixture case (control file as given, its bathymetry and graph.npt, and any further files
// the test writes first) read and checked in-process up to the initial profiles, so that a test
// can look at the state the checks leave.
struct CheckedFixture : StateInDir {
    explicit CheckedFixture(const std::vector<std::string>& control) { write_fixture_case(dir, control); }
    // Reads the control file and opens pre.err and pre.wrn as the run does.
    void read() {
        read_control_file(s);
        s.units.open(pre::ERROR_UNIT, "pre.err", rt::Status::Replace);
        s.units.open(pre::WARNING_UNIT, "pre.wrn", rt::Status::Replace);
    }
    void run() {
        read();
        pre::READ_BATHYMETRY_BLOCKS(s);
        pre::READ_GRAPH_NAMES(s);
        pre::SET_UP_CHECKS(s);
        pre::CHECK_BATHYMETRY(s);
        pre::CHECK_VOLUME_AREA_ELEVATION(s);
        pre::CHECK_INITIAL_PROFILES(s);
        s.units.close_all();
    }
};

}  // namespace pre_test
