// The closed-basin case of tests/fixtures/basin copied into a temporary run directory, with
// helpers to change a card of its control file or its initial water surface, and a loop
// observer that records what the time loop did.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/driver/time_loop.hpp"
#include "model/state/state.hpp"
#include "model/state/step_checkpoint.hpp"
#include "support/test_support.hpp"

namespace basin {

namespace fs = std::filesystem;

inline fs::path fixture() { return fs::path(TAVRIN_FIXTURES) / "basin"; }

// Replaces the line `offset` lines below the first line that starts with `header`.
inline void replace_after(const fs::path& file, const std::string& header, int offset, const std::string& line) {
    auto lines = testing_support::read_lines(file);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].rfind(header, 0) == 0) {
            lines.at(n + offset) = line;
            std::string text;
            for (const auto& l : lines) text += l + "\n";
            testing_support::write_file(file, text);
            return;
        }
    }
    throw std::runtime_error("no line starting with " + header + " in " + file.string());
}

// The data line of a control-file card.
inline void set_card(const fs::path& dir, const std::string& card, const std::string& data) {
    replace_after(dir / "y4_con.npt", card, 1, data);
}

// The eddy coefficients AX and DX of the waterbody: large values shorten the stability limit.
inline void set_ax(const fs::path& dir, const char* ax) {
    char line[96];
    std::snprintf(line, sizeof line, "WB 1    %8s%8s  7.0E-8    11.5    0.01     1.0   CHEZY", ax, ax);
    set_card(dir, "HYD COEF", line);
}

// The initial water surface of segments 1..8, one value each (a tilted surface sloshes).
inline void set_surface(const fs::path& dir, const std::vector<double>& elws) {
    std::string line;
    char field[16];
    for (double e : elws) {
        std::snprintf(field, sizeof field, "%8.2f", e);
        line += field;
    }
    replace_after(dir / "bth.npt", "Initial water surface elevations", 2, line);
}

// A surface tilted across the layer tops at 107 m: it sloshes through the surface layers.
inline const std::vector<double> TILTED = {107.20, 107.20, 106.95, 106.70, 106.40, 106.10, 105.85, 105.85};

// What the loop did: the state at the start of every pass and at the end of every step.
struct Snapshot {
    int NIT = 0, NV = 0;
    float DLT = 0.0f, DLTS = 0.0f, JDAY = 0.0f;
    std::vector<double> Z;
    std::vector<float> U, W, AZ, BKT, VOLKT, AVHKT, HRKT1, QSS, SB, ADMXJ, QLAT, QINSTR, HKT;
    std::vector<int> KTI;
    std::vector<std::vector<double>> checkpointed;  // the live side of every StepCheckpoint pair
};

template <class A>
std::vector<std::remove_cv_t<std::remove_reference_t<decltype(*std::declval<A&>().data())>>> values(const A& a) {
    return {a.data(), a.data() + a.size()};
}

inline Snapshot snapshot(const y4::State& s) {
    Snapshot p;
    p.NIT = s.NIT, p.NV = s.NV, p.DLT = s.DLT, p.DLTS = s.DLTS, p.JDAY = s.JDAY;
    p.Z = values(s.Z), p.U = values(s.U), p.W = values(s.W), p.AZ = values(s.AZ), p.BKT = values(s.BKT);
    p.VOLKT = values(s.VOLKT), p.AVHKT = values(s.AVHKT), p.HRKT1 = values(s.HRKT1), p.QSS = values(s.QSS);
    p.SB = values(s.SB), p.ADMXJ = values(s.ADMXJ), p.QLAT = values(s.QLAT), p.QINSTR = values(s.QINSTR);
    p.HKT = values(s.HKT), p.KTI = values(s.KTI);
    y4::StepCheckpoint::for_each_pair(s, [&](const auto& live, const auto&) {
        p.checkpointed.emplace_back(live.data(), live.data() + live.size());
    });
    return p;
}

struct Recorder : y4::LoopObserver {
    std::vector<Snapshot> passes, steps;
    std::vector<double> volume_change;  // VOLSBR of branch 1 after every step
    void pass_begins(const y4::State& s) override { passes.push_back(snapshot(s)); }
    void step_ends(const y4::State& s) override {
        steps.push_back(snapshot(s));
        volume_change.push_back(s.VOLSBR(1));
    }
};

}  // namespace basin
