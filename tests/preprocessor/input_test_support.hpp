// Helpers of the input-file check tests: a preprocessor state built by hand (run files open, arrays
// allocated from dimensions the test sets), input files written as three header lines and records
// of 8-column fields, and the finding lines written so far.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "preprocessor/run/phases.hpp"
#include "preprocessor/state/allocate.hpp"
#include "preprocessor/state/pre_state.hpp"
#include "runtime/clock.hpp"
#include "runtime/screen/screen.hpp"
#include "support/test_support.hpp"

namespace pre_test {

// Values as one record line of F8.3 fields.
inline std::string fields(const std::vector<float>& values) {
    std::string line;
    char buf[32];
    for (float v : values) {
        std::snprintf(buf, sizeof buf, "%8.3f", static_cast<double>(v));
        line += buf;
    }
    return line;
}

// A file name as the findings write it: all 72 characters.
inline std::string pad72(std::string s) {
    s.resize(72, ' ');
    return s;
}

struct InputState {
    testing_support::TempDir dir;
    rt::FixedClock clock;
    rt::Screen screen;
    pre::PreState s{dir.path(), screen, clock};

    // One waterbody of branches 1..NBR, IMX 5, KMX 5, TMSTRT 10 and TMEND 30; dims changes the
    // dimensions before the arrays are allocated.
    template <class Dims>
    explicit InputState(Dims dims) {
        testing_support::write_file(dir / "y4_con.npt", "\n");
        pre::OPEN_RUN_FILES(s);
        s.NWB = 1;
        s.NBR = 1;
        s.IMX = 5;
        s.KMX = 5;
        dims(s);
        pre::ALLOCATE_ARRAYS(s);
        s.BS(1) = 1;
        s.BE(1) = s.NBR;
        s.TMSTRT = 10.0f;
        s.TMEND = 30.0f;
    }
    InputState() : InputState([](pre::PreState&) {}) {}

    // Writes name with three header lines and the given record lines.
    void file(const std::string& name, const std::vector<std::string>& records) {
        std::string text = "header 1\nheader 2\nheader 3\n";
        for (const auto& r : records) text += r + "\n";
        testing_support::write_file(dir / name, text);
    }
    std::vector<std::string> errors() { return lines(pre::ERROR_UNIT, "pre.err"); }
    std::vector<std::string> warnings() { return lines(pre::WARNING_UNIT, "pre.wrn"); }
    std::vector<std::string> shown() { return screen.window(6).lines(); }

private:
    std::vector<std::string> lines(int unit, const char* name) {
        s.units.flush(unit);
        return testing_support::read_lines(dir / name);
    }
};

}  // namespace pre_test
