// Edits of the channel and inflow-basin fixtures shared by the layer-change tests and the
// programs' exit-status tests: a steady inflow, the surface at a given elevation with snapshots
// on and a least number of layers, and the channel drained through its downstream head.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "support/test_support.hpp"
#include "tests/model/hydro_fixture.hpp"

namespace channel_cases {

namespace fs = std::filesystem;
using hydro_fixture::set_card;

// Replaces every occurrence of `from` in a file of dir.
inline void replace_in(const fs::path& file, const std::string& from, const std::string& to) {
    std::string t = testing_support::read_file(file);
    for (auto p = t.find(from); p != std::string::npos; p = t.find(from, p + to.size())) t.replace(p, from.size(), to);
    testing_support::write_file(file, t);
}

// A steady branch inflow of q m^3/s at t degrees C.
inline void steady_inflow(const fs::path& dir, const char* q, const char* t) {
    testing_support::write_file(dir / "qin.npt", std::string("Branch 1 inflow, m^3/s\n\n    JDAY     QIN\n 100.000") + q +
                                                     "\n 200.000" + q + "\n");
    testing_support::write_file(dir / "tin.npt", std::string("Branch 1 inflow temperature, C\n\n    JDAY     TIN\n 100.000") +
                                                     t + "\n 200.000" + t + "\n");
}

// The fixture's surface at `elws`, snapshots on and the least number of layers of an active
// segment nl; `more` edits the rest.
inline std::function<void(const fs::path&)> with_surface(const char* elws, int nl, std::function<void(const fs::path&)> more,
                                                  const char* dhs = "       0") {
    return [=](const fs::path& dir) {
        replace_in(dir / "bth.npt", "109.500", elws);
        set_card(dir, "SNP PRIN", "WB 1          ON       1       1");
        char br[96];
        std::snprintf(br, sizeof br, "BR1            2      11       0%s       0       0%8d     0.0", dhs, nl);
        set_card(dir, "BRANCH G", br);
        more(dir);
    };
}

// The channel at 109.0 m without inflow, drained through its downstream head, which falls
// steadily from 109.0 m to 108.0 m over the run.
inline std::function<void(const fs::path&)> draining_channel(int nl) {
    return with_surface("109.000", nl, [](const fs::path& dir) {
        steady_inflow(dir, "   0.000", "  20.000");
        testing_support::write_file(dir / "edh.npt", "Branch 1 downstream head elevation, m\n\n    JDAY    ELDH\n"
                                                     " 100.000 109.000\n 100.100 108.000\n 200.000 108.000\n");
        set_card(dir, "INTERPOL", "BR1          OFF     OFF      ON");
    }, "      -1");
}

}  // namespace channel_cases
