// Helpers of the preprocessor tests: a whole run in a temporary directory, its screen lines, and
// the control-file fixture as lines that a test can break.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "preprocessor/reading/card_reader.hpp"
#include "preprocessor/run/run.hpp"
#include "preprocessor/state/allocate.hpp"
#include "preprocessor/state/pre_state.hpp"
#include "runtime/clock.hpp"
#include "runtime/screen/screen.hpp"
#include "support/test_support.hpp"

namespace pre_test {

struct RunResult {
    int status = -1;
    std::vector<std::string> screen;  // the lines of the window of unit 6
    std::string title;
    bool maximised = false;
};

inline RunResult run_in(const testing_support::TempDir& dir) {
    rt::FixedClock clock;
    rt::Screen screen;
    RunResult r;
    r.status = pre::run_preprocessor(dir.path(), clock, screen);
    if (screen.has(6)) {
        r.screen = screen.window(6).lines();
        r.title = screen.window(6).title();
        r.maximised = screen.window(6).maximised();
    }
    return r;
}

inline std::string fixture_path(const std::string& name) { return std::string(TAVRIN_FIXTURES) + "/pre/" + name; }

inline std::vector<std::string> fixture_lines() { return testing_support::read_lines(fixture_path("y4_con.npt")); }

inline std::string join(const std::vector<std::string>& lines);

// The fixture's whole input set in dir: the control file given as lines, and every other file of
// the fixture (bathymetry, graph.npt, the time-varying input files).
inline void write_fixture_case(const testing_support::TempDir& dir, const std::vector<std::string>& control) {
    testing_support::write_file(dir / "y4_con.npt", join(control));
    for (const auto& entry : std::filesystem::directory_iterator(fixture_path("")))
        if (entry.is_regular_file() && entry.path().filename() != "y4_con.npt")
            testing_support::write_file(dir / entry.path().filename().string(),
                                        testing_support::read_file(entry.path().string()));
}

inline std::string join(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    return text;
}

// 1-based number of the first line that starts with text.
inline int line_of(const std::vector<std::string>& lines, const std::string& text) {
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k].compare(0, text.size(), text) == 0) return static_cast<int>(k) + 1;
    return 0;
}

// Reads the whole control file of the state's directory as the run does, closing it at the end.
inline void read_control_file(pre::PreState& s) {
    s.units.open(pre::CONTROL_UNIT, "y4_con.npt", rt::Status::Old);
    pre::READ_CARDS(s, pre::CardStage::Dimensions);
    pre::ALLOCATE_ARRAYS(s);
    pre::READ_CARDS(s, pre::CardStage::Rest);
}

inline std::string pad70(std::string s) {
    s.resize(70, ' ');
    return s;
}

}  // namespace pre_test
