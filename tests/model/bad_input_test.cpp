// Mutated inputs of the shipped example: each case edits one file of the run directory and says
// how the run must end: normally with finite outputs, refused at start-up naming the file (and
// its line), or stopped by the non-finite guard with y4.err naming the cell and day.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/driver/finite_check.hpp"
#include "model/driver/run.hpp"
#include "model/hydro/balances.hpp"
#include "model/state/state.hpp"
#include "runtime/errors.hpp"
#include "support/test_support.hpp"
#include "tests/model/basin_case.hpp"

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::read_lines;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

const fs::path EXAMPLE = fs::path(TAVRIN_EXAMPLES) / "reservoir";

// Normal end; refused at start-up (an input error); a fatal end of the computation (y4.err).
enum class End { Normal, Refused, Fatal };

struct Outcome {
    End end = End::Normal;
    std::string message;  // the error's one line (empty at a normal end)
};

Outcome run_case(const TempDir& dir) {
    rt::Screen screen;
    const rt::FixedClock clock;
    try {
        y4::run_model(dir.path(), clock, screen);
        return {End::Normal, ""};
    } catch (const rt::InputError& e) {
        return {End::Refused, e.what()};
    } catch (const rt::Stop& e) {
        return {End::Fatal, e.what()};
    }
}

// Replaces the 8-column field k (1-based) of the first line after `header` that begins with
// `first`, or of line `offset` below the header when first is empty.
void set_field(const fs::path& file, const std::string& header, int offset, int k, const std::string& text) {
    auto lines = read_lines(file);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].rfind(header, 0) != 0) continue;
        std::string& l = lines.at(n + static_cast<std::size_t>(offset));
        if (l.size() < static_cast<std::size_t>(8 * k)) l.resize(8 * k, ' ');
        l.replace(8 * (k - 1), 8, std::string(8 - text.size(), ' ') + text);
        std::string out;
        for (const auto& x : lines) out += x + "\n";
        write_file(file, out);
        return;
    }
    throw std::runtime_error("no line " + header + " in " + file.string());
}

// Every value of every output file is a number: no "NaN" or "Inf" anywhere.
void expect_finite_outputs(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".opt") continue;
        const std::string text = read_file(entry.path());
        EXPECT_EQ(text.find("NaN"), std::string::npos) << entry.path();
        // "Inf" as a written value, not the start of a word such as "Inflows".
        for (std::size_t at = text.find("Inf"); at != std::string::npos; at = text.find("Inf", at + 1))
            EXPECT_FALSE(at + 3 >= text.size() || !std::islower(static_cast<unsigned char>(text[at + 3])))
                << entry.path() << " at byte " << at;
    }
}

// Widths of bathymetry block `segment` (1-based), both lines, as ten fields each.
void set_widths(const fs::path& dir, int segment, const std::vector<float>& widths) {
    auto lines = read_lines(dir / "bth.npt");
    const std::string head = "Widths B of segment " + std::to_string(segment) + ",";
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].rfind(head, 0) != 0) continue;
        for (int row = 0; row < 2; ++row) {
            std::string l;
            char field[16];
            for (int c = 0; c < 10; ++c) {
                std::snprintf(field, sizeof field, "%8.1f", static_cast<double>(widths.at(10 * row + c)));
                l += field;
            }
            lines.at(n + 2 + static_cast<std::size_t>(row)) = l;
        }
    }
    std::string out;
    for (const auto& x : lines) out += x + "\n";
    write_file(dir / "bth.npt", out);
}

std::vector<float> widths_of(const fs::path& dir, int segment) {
    const auto lines = read_lines(dir / "bth.npt");
    const std::string head = "Widths B of segment " + std::to_string(segment) + ",";
    std::vector<float> w;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].rfind(head, 0) != 0) continue;
        for (int row = 0; row < 2; ++row)
            for (int c = 0; c < 10; ++c) w.push_back(std::stof(lines.at(n + 2 + row).substr(8 * c, 8)));
    }
    return w;
}

// Sets every flow of the branch inflow file to q.
void set_inflow(const fs::path& dir, const std::string& q) {
    auto lines = read_lines(dir / "qin.npt");
    for (std::size_t n = 3; n < lines.size(); ++n)
        if (!lines[n].empty()) lines[n] = lines[n].substr(0, 8) + std::string(8 - q.size(), ' ') + q;
    std::string out;
    for (const auto& x : lines) out += x + "\n";
    write_file(dir / "qin.npt", out);
}

struct Case {
    const char* what;
    std::function<void(const fs::path&)> edit;
    End end;
    std::vector<std::string> parts;  // pieces of the message
    fs::path input = EXAMPLE;        // the input set edited
    std::string warning = "";        // a piece of y4.wrn (empty: not looked at)
};

// Replaces the flow of the branch inflow file's second record (line 5) by q.
void set_second_inflow(const fs::path& dir, const std::string& q) {
    auto lines = read_lines(dir / "qin.npt");
    lines.at(4) = lines.at(4).substr(0, 8) + std::string(8 - q.size(), ' ') + q;
    std::string out;
    for (const auto& x : lines) out += x + "\n";
    write_file(dir / "qin.npt", out);
}

const fs::path WATER_QUALITY = fs::path(TAVRIN_EXAMPLES) / "water_quality";

TEST(BadInput, MutatedExampleEndsClearly) {
    const Case cases[] = {
        // Files and names.
        {"an output named as the control file",
         [](const fs::path& d) { basin::replace_after(d / "y4_con.npt", "SNP FILE", 1, "WB 1    y4_con.npt"); },
         End::Refused, {"y4_con.npt", "it is an input of the run (read on unit 10)"}},
        {"an output named as the bathymetry file",
         [](const fs::path& d) { basin::replace_after(d / "y4_con.npt", "SPR FILE", 1, "WB 1    ./bth.npt"); },
         End::Refused, {"./bth.npt", "it is an input of the run"}},
        {"an output written to a device",
         [](const fs::path& d) { basin::replace_after(d / "y4_con.npt", "SPR FILE", 1, "WB 1    /dev/null"); },
         End::Normal, {}},
        {"an input with no line ends",
         [](const fs::path& d) { basin::replace_after(d / "y4_con.npt", "QIN FILE", 1, "BR1     /dev/zero"); },
         End::Refused, {"/dev/zero:1", "record longer than 100000 characters"}},
        {"a snapshot format that writes nothing",
         [](const fs::path& d) { basin::replace_after(d / "graph.npt", "Horizontal velocity", 0,
                                                      "Horizontal velocity, m/s                    ()            -0.5     0.5      ON"); },
         End::Refused, {"graph.npt:24:45", "()"}},
        // Numbers that are not numbers.
        {"a width that is not a number",
         [](const fs::path& d) { set_field(d / "bth.npt", "Widths B of segment 10,", 2, 3, "NaN"); },
         End::Refused, {"bth.npt:", "found \"NaN\""}},
        {"an infinite friction",
         [](const fs::path& d) { set_field(d / "bth.npt", "Friction FRIC", 2, 4, "Inf"); },
         End::Refused, {"bth.npt:16:", "found \"Inf\""}},
        {"a cloud cover that is not a number",
         [](const fs::path& d) { set_field(d / "met.npt", "    JDAY", 2, 6, "nan"); },
         End::Refused, {"met.npt:5:", "found \"nan\""}},
        {"a time-series depth that is not a number",
         [](const fs::path& d) { set_field(d / "y4_con.npt", "TSR LAYE", 1, 2, "NaN"); },
         End::Refused, {"y4_con.npt:", "ETSR(1)"}},
        {"a file the control file names that does not exist",
         [](const fs::path& d) { basin::replace_after(d / "y4_con.npt", "QIN FILE", 1, "BR1     nothere.npt"); },
         End::Refused, {"y4_con.npt:691:9: QINFN(1) = \"nothere.npt\": cannot open file", "card 153 \"QIN FILE\""}},
        {"an output the control file names that cannot be opened",
         [](const fs::path& d) {
             fs::create_directory(d / "snpdir");
             basin::replace_after(d / "y4_con.npt", "SNP FILE", 1, "WB 1    snpdir");
         },
         End::Refused, {"y4_con.npt:748:9: SNPFN(1) = \"snpdir\": cannot open file: it is a directory", "card 172"}},
        {"a snapshot format too narrow for its values",
         [](const fs::path& d) { basin::replace_after(d / "graph.npt", "Horizontal velocity", 0,
                                                      "Horizontal velocity, m/s                    (E5.3)        -0.5     0.5      ON"); },
         End::Refused, {"graph.npt:24:45", "\"(E5.3)\"", "too narrow", "\"*****\""}},
        // Counts: below zero, or past what memory holds, refused at their field.
        {"a negative withdrawal count",
         [](const fs::path& d) { set_field(d / "y4_con.npt", "IN/OUTFL", 1, 5, "-1"); },
         End::Refused, {"y4_con.npt:19:33: NWD = -1 is a negative count", "card 3 \"IN/OUTFL\""}},
        {"a negative spillway count",
         [](const fs::path& d) { set_field(d / "y4_con.npt", "IN/OUTFL", 1, 7, "-1"); },
         End::Refused, {"y4_con.npt:19:49: NSP = -1 is a negative count"}},
        {"a negative tributary count",
         [](const fs::path& d) { set_field(d / "y4_con.npt", "IN/OUTFL", 1, 2, "-1"); },
         End::Refused, {"y4_con.npt:19:9: NTR = -1 is a negative count"}},
        {"a negative outlet count of a branch",
         [](const fs::path& d) { set_field(d / "y4_con.npt", "N STRUC ", 1, 2, "-1"); },
         End::Refused, {"y4_con.npt:79:9: NSTR(1) = -1 is a negative count", "card 23"}},
        {"a withdrawal-output count no memory holds",
         [](const fs::path& d) { set_field(d / "y4_con.npt", "WITH OUT", 1, 4, "99999999"); },
         End::Refused, {"y4_con.npt:294:25: NIWDO = 99999999 exceeds the largest count 100000", "card 90"}},
        // Values the model would misread, or could not carry through a run.
        {"a pipe of no length",
         [](const fs::path& d) {
             set_field(d / "y4_con.npt", "IN/OUTFL", 1, 8, "1");
             basin::replace_after(d / "y4_con.npt", "PIPES   ", 1,
                                  "PI1            5       6   100.0   100.0     1.0     0.0    0.03     0.5     OFF");
         },
         End::Refused, {"DLXPI(1) = 0 m", "card 30 \"PIPES   \""}},
        {"a pipe whose ends drop more than its length",
         [](const fs::path& d) {
             set_field(d / "y4_con.npt", "IN/OUTFL", 1, 8, "1");
             basin::replace_after(d / "y4_con.npt", "PIPES   ", 1,
                                  "PI1            5       6   110.0   100.0     1.0     5.0    0.03     0.5     OFF");
         },
         End::Refused, {"the ends of pipe 1 drop 10 m", "more than its length DLXPI = 5 m", "card 30"}},
        {"a year the outputs cannot write",
         [](const fs::path& d) { set_field(d / "y4_con.npt", "TIME CON", 1, 4, "99999999"); },
         End::Refused, {"y4_con.npt:28:25: YEAR = 99999999", "card 6"}},
        {"a layer height no grid can have",
         [](const fs::path& d) { set_field(d / "bth.npt", "Layer heights H", 2, 3, "1.0E30"); },
         End::Refused, {"bth.npt:20:17: layer height H(3) = 1e+30 m"}},
        {"a width too thin for any time step",
         [](const fs::path& d) { set_field(d / "bth.npt", "Widths B of segment 10,", 2, 3, "1.0E-30"); },
         End::Refused, {"bth.npt:60:17: width B(3,10) = 1e-30 m is positive but below 0.001 m"}},
        {"a negative inflow concentration",
         [](const fs::path& d) { set_field(d / "cin.npt", "    JDAY", 2, 2, "-999"); },
         End::Refused, {"cin.npt:5:9: CIN value 1 (concentration) = -999 g/m^3 is negative"}, WATER_QUALITY},
        // Absurd values the run takes as they stand: warned once, naming file, line and value.
        {"a largest time step of 1e30 s",
         [](const fs::path& d) { set_field(d / "y4_con.npt", "DLT MAX ", 1, 2, "1.0E30"); },
         End::Normal, {}, EXAMPLE, "y4_con.npt:37: DLTMAX(1) = 1e+30 s lies outside 0 to 86400 s"},
        {"a kinetic coefficient of 1e30",
         [](const fs::path& d) { set_field(d / "y4_con.npt", "EX COEF ", 1, 3, "1.0E30"); },
         End::Normal, {}, EXAMPLE, "y4_con.npt:551: EXSS(1) = 1e+30 lies outside -1e+06 to 1e+06"},
        {"an orientation of -1e30 rad",
         [](const fs::path& d) { set_field(d / "bth.npt", "Segment orientations", 2, 3, "-1.0E30"); },
         End::Normal, {}, EXAMPLE, "bth.npt:12: orientation PHI0(3) = -1e+30 rad lies outside -2 pi to 2 pi"},
        {"an air temperature of 150 deg C",
         [](const fs::path& d) { set_field(d / "met.npt", "    JDAY", 2, 2, "150.0"); },
         End::Normal, {}, EXAMPLE, "met.npt:5: MET value 1 (TAIR) = 150 deg C lies outside -100 to 100 deg C"},
        {"an outflow of -1e30 m^3/s",
         [](const fs::path& d) { set_field(d / "qot.npt", "    JDAY", 2, 2, "-1.0E30"); },
         End::Normal, {}, EXAMPLE, "qot.npt:5: QOT value 1 (QSTR) = -1e+30 m^3/s lies outside 0 to 1e+06 m^3/s"},
        // Valid records with absurd values: the run never ends normally with a non-number, and
        // the end names the input.
        {"an inflow of 1e30 m^3/s",
         [](const fs::path& d) { set_inflow(d, "1.0E30"); },
         End::Fatal, {"Non-finite", "segment 2", "Julian day 100.", "(input qin.npt:", "QIN = 1e+30 m^3/s"}},
        {"an inflow that fills the water body far above its grid",
         [](const fs::path& d) { set_second_inflow(d, "124000.0"); },
         End::Fatal, {"Water surface elevation", "in segment 2 is above the top of the grid (119.000 m)",
                      "Julian day 101."}},
        {"a blank head in the downstream-head file (0 m, far below the bed)",
         [](const fs::path& d) {
             auto lines = read_lines(d / "edh.npt");
             for (std::size_t n = 3; n < lines.size(); ++n) lines[n] = lines[n].substr(0, 8);
             std::string out;
             for (const auto& x : lines) out += x + "\n";
             write_file(d / "edh.npt", out);
         },
         End::Fatal, {"(input edh.npt: the downstream head ELDH = 0 m of branch 1 in effect lies below the bed"},
         fs::path(TAVRIN_FIXTURES) / "channel"},
        {"a head linked to another waterbody's segment with no active cell",
         [](const fs::path& d) { set_field(d / "bth2.npt", "Widths B of segment 9,", 2, 3, "0.0"); },
         End::Refused, {"y4_con.npt:47: branch 1: downstream head segment DHS = 9 has no active cell",
                        "KB = 2 lies above the surface layer KT = 6 of waterbody 2", "card 12"},
         fs::path(TAVRIN_FIXTURES) / "linked_channel"},
        {"a linked segment whose cells lie above the other waterbody's grid",
         [](const fs::path& d) { set_field(d / "bth1.npt", "Widths B of segment 6,", 2, 3, "0.0"); },
         End::Refused, {"y4_con.npt:47: branch 1: its segment 6 joined to downstream head segment DHS = 9 has no active cell"},
         fs::path(TAVRIN_FIXTURES) / "linked_channel"},
        // Bathymetry that real files hold.
        {"a downstream boundary column of zero widths under a rising surface",
         [](const fs::path& d) {
             set_widths(d, 20, std::vector<float>(20, 0.0f));
             set_inflow(d, "20.0");
         },
         End::Normal, {}},
        {"a downstream boundary column of zero widths under a surface rising far above the grid",
         [](const fs::path& d) {
             set_widths(d, 20, std::vector<float>(20, 0.0f));
             set_inflow(d, "300.0");
         },
         End::Fatal, {"in segment 2 is above the top of the grid (119.000 m)", "Julian day 100."}},
        {"a downstream boundary column of zero widths under a falling surface",
         [](const fs::path& d) {
             set_widths(d, 20, std::vector<float>(20, 0.0f));
             set_inflow(d, "0.0");
         },
         End::Normal, {}},
        {"a cell wider than the cell above it",
         [](const fs::path& d) {
             auto w = widths_of(d, 10);
             w.at(5) = 2.0f * w.at(4);
             set_widths(d, 10, w);
         },
         End::Normal, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        testing_support::copy_dir(c.input, dir.path());
        c.edit(dir.path());
        // Every input as edited: the run overwrites none of them.
        std::vector<std::pair<fs::path, std::string>> inputs;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path().extension() == ".npt") inputs.emplace_back(entry.path(), read_file(entry.path()));
        const Outcome o = run_case(dir);
        EXPECT_EQ(static_cast<int>(o.end), static_cast<int>(c.end)) << o.message;
        for (const auto& part : c.parts) EXPECT_NE(o.message.find(part), std::string::npos) << o.message;
        EXPECT_EQ(o.message.find('\n'), std::string::npos) << o.message;
        for (const auto& [path, text] : inputs) EXPECT_EQ(read_file(path), text) << path;
        if (o.end == End::Normal) expect_finite_outputs(dir.path());
        if (!c.warning.empty()) {
            ASSERT_TRUE(fs::exists(dir / "y4.wrn"));
            EXPECT_NE(read_file(dir / "y4.wrn").find(c.warning), std::string::npos) << read_file(dir / "y4.wrn");
        }
        if (o.end == End::Fatal) {
            ASSERT_TRUE(fs::exists(dir / "y4.err"));
            const std::string err = read_file(dir / "y4.err");
            EXPECT_FALSE(err.empty());
            if (o.message.rfind("Non-finite", 0) == 0 || o.message.rfind("Water surface", 0) == 0) {
                EXPECT_NE(err.find(o.message), std::string::npos);
            }
            if (c.input == EXAMPLE) {
                EXPECT_TRUE(fs::exists(dir / "snp.opt"));  // outputs so far are kept
            }
        }
    }
}

}  // namespace

namespace {

// A control-file value refused after the reading, when the grid is built from it, still names
// its line and card: here branch 1's upstream segment US = 1 leaves no boundary segment.
TEST(BadInput, GridRefusalNamesTheCardLine) {
    TempDir dir;
    testing_support::copy_dir(EXAMPLE, dir.path());
    const auto lines = read_lines(dir / "y4_con.npt");
    int data = 0;
    for (std::size_t n = 0; n < lines.size(); ++n)
        if (lines[n].rfind("BRANCH G", 0) == 0) data = static_cast<int>(n) + 2;
    ASSERT_GT(data, 0);
    set_field(dir / "y4_con.npt", "BRANCH G", 1, 2, "1");
    const Outcome o = run_case(dir);
    EXPECT_EQ(static_cast<int>(o.end), static_cast<int>(End::Refused));
    EXPECT_EQ(o.message.rfind("y4_con.npt:" + std::to_string(data) + ": branch 1: segments US = 1", 0), 0u) << o.message;
    EXPECT_NE(o.message.find("(card 12 \"BRANCH G\")"), std::string::npos) << o.message;
}

}  // namespace

namespace {

// An example copied to a scratch directory and started up, held in memory for a test to spoil.
struct StartedCase {
    TempDir dir;
    const rt::FixedClock clock;
    rt::Screen screen;
    std::unique_ptr<y4::State> s;
    explicit StartedCase(const fs::path& example) {
        testing_support::copy_dir(example, dir.path());
        s = std::make_unique<y4::State>(dir.path());
        s->clock = &clock;
        s->screen = &screen;
        y4::start_up(*s);
    }
};

// The guard after every step looks at what the snapshot prints: a balance that is no longer a
// number, and a surface that has left the grid, end the run naming where and when.
TEST(BadInput, StepGuardCoversBalancesAndTheGridTop) {
    struct Case {
        const char* what;
        std::function<void(y4::State&)> spoil;
        std::string message;
    };
    const Case cases[] = {
        {"an energy balance of NaN", [](y4::State& s) { s.ETBR(1) = std::nan(""); },
         "Non-finite energy balance ESBR/ETBR of branch 1 at Julian day 100.000"},
        {"a volume balance of Inf", [](y4::State& s) { s.VOLTR(1) = INFINITY; },
         "Non-finite volume balance VOLSR/VOLTR of waterbody 1 at Julian day 100.000"},
        {"a surface two layers above the top of the grid",
         [](y4::State& s) { s.Z(10) = static_cast<float>(s.EL(s.KTWB(1), 10) - s.EL(1, 10)) - 2.0f * s.H(1, 1); },
         "Water surface elevation 121.000 m in segment 10 is above the top of the grid (119.000 m)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartedCase run(EXAMPLE);
        y4::State& s = *run.s;
        ASSERT_NO_THROW(y4::check_values_finite(s));  // the start is sound
        c.spoil(s);
        try {
            y4::check_values_finite(s);
            ADD_FAILURE() << "no end";
        } catch (const rt::Stop& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
            EXPECT_NE(read_file(run.dir / "y4.err").find(c.message), std::string::npos);
        }
    }
}

// The end-of-step update copies every concentration and notes whether all were finite, so that
// the guard need not read them again: a concentration that is no longer a number still ends the
// run, named with its cell.
TEST(BadInput, StepGuardFindsAConcentrationThatIsNoNumber) {
    StartedCase run(fs::path(TAVRIN_EXAMPLES) / "constituents");
    y4::State& s = *run.s;
    y4::end_of_step_update(s);
    ASSERT_NO_THROW(y4::check_values_finite(s));  // the start is sound
    ASSERT_GE(s.NAC, 1);
    const int jc = s.CN(s.NAC), i = s.CUS(1) + 1, k = s.KTWB(1) + 1;
    ASSERT_LE(k, s.KB(i));
    s.C2(k, i, jc) = std::nanf("");
    y4::end_of_step_update(s);
    try {
        y4::check_values_finite(s);
        ADD_FAILURE() << "no end";
    } catch (const rt::Stop& e) {
        const std::string message = "Non-finite concentration of " + s.CNAME(jc).trimmed() + " in segment " +
                                    std::to_string(i) + ", layer " + std::to_string(k) + " at Julian day";
        EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
    }
}

}  // namespace
