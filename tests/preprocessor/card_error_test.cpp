// The card-error stop: broken control files each end with the nine-record report in pre.err and
// the same records on the screen; malformed dimension values and an early end of the file are the
// input library's errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "pre_test_support.hpp"
#include "preprocessor/run/phases.hpp"
#include "preprocessor/state/card_error.hpp"
#include "preprocessor/state/pre_state.hpp"
#include "runtime/errors.hpp"

namespace fs = std::filesystem;
using namespace pre_test;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

const std::string kMessage = "Either illegal value or incorrect card somewhere in the following cards";

// The nine records of pre.err after a card error, and a tenth naming a count too large for its
// array when there is one.
std::vector<std::string> card_error_records(const std::vector<std::string>& echo, const std::string& label,
                                            const std::string& cause = {}) {
    std::vector<std::string> r{kMessage};
    for (const auto& e : echo) r.push_back(pad70(e));
    r.push_back("");
    r.push_back("Last value of card header was " + label);
    r.push_back("");
    if (!cause.empty()) r.push_back(cause);
    return r;
}

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

using Lines = std::vector<std::string>;

// Replaces the line after the first line starting with label (its data line when offset is 1).
std::function<void(Lines&)> replace(const std::string& label, int offset, std::string text) {
    return [=](Lines& l) { l.at(line_of(l, label) - 1 + offset) = text; };
}

struct Broken {
    const char* name;
    std::function<void(Lines&)> edit;
    std::function<int(const Lines&)> last;  // number of the last echoed line of the edited file
    std::string label;                      // the 8 characters of the label line
    std::string cause = {};                 // the count too large, named
};

int after(const Lines& l, const std::string& label, int offset) { return line_of(l, label) + offset; }

TEST(CardError, BrokenControlFilesEndInTheCardErrorReport) {
    const Broken cases[] = {
        {"label in lower case", replace("TIME CON", 0, "time con  TMSTRT   TMEND    YEAR"),
         [](const Lines& l) { return after(l, "time con", 1); }, "time con"},
        {"character in column 8 of the title label", replace("TITLE C", 0, "TITLE CX"),
         [](const Lines&) { return 13; }, "TITLE CX"},
        {"wrong label on a dimension card", replace("GRID", 0, "GRIDS"),
         [](const Lines& l) { return after(l, "GRIDS", 1); }, "GRIDS   "},
        {"letters in an F8.0 field", replace("DLT MAX", 1, "          36OO.0  1800.0"),
         [](const Lines& l) { return after(l, "DLT MAX", 1); }, "DLT MAX "},
        {"letters in the second line of a per-branch card",
         replace("BRANCH G", 2, "BR2            9      1x       6       0       0       0       1       5"),
         [](const Lines& l) { return after(l, "BRANCH G", 2); }, "BRANCH G"},
        {"a zero-count table row left out: the next card's label is off by a line",
         [](Lines& l) { l.erase(l.begin() + line_of(l, "STR INT") + 1); },  // the blank row of branch 2
         [](const Lines& l) { return after(l, "STR TOP", 2); }, "BR1     "},
        {"a timestep count larger than its lists", replace("DLT CON", 1, "              11     1.0"),
         [](const Lines& l) { return after(l, "DLT CON", 1); }, "DLT CON ", "NDLT = 11 exceeds its limit NDAY = 10"},
        {"a structure count larger than NST", replace("N STRUC", 1, "BR1            3"),
         [](const Lines& l) { return after(l, "N STRUC", 2); }, "N STRUC ", "NSTR(1) = 3 exceeds its limit NST = 2"},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.name);
        Lines lines = fixture_lines();
        c.edit(lines);
        const int last = c.last(lines);
        ASSERT_GE(last, 5);
        const Lines echo(lines.begin() + (last - 5), lines.begin() + last);
        const Lines expected = card_error_records(echo, c.label, c.cause);

        TempDir dir;
        write_file(dir / "y4_con.npt", join(lines));
        RunResult r = run_in(dir);

        EXPECT_NE(r.status, 0);
        EXPECT_EQ(read_file(dir / "pre.err"), join(expected));
        // pre.wrn and pre.opt stay on disk, empty
        EXPECT_EQ(read_file(dir / "pre.wrn"), "");
        EXPECT_EQ(read_file(dir / "pre.opt"), "");
        // the screen ends with the same records (the window drops trailing blanks and blank rows)
        Lines shown;
        for (const std::string& e : expected) shown.push_back(rtrim(e));
        while (shown.back().empty()) shown.pop_back();
        ASSERT_GE(r.screen.size(), shown.size());
        EXPECT_EQ(Lines(r.screen.end() - static_cast<long>(shown.size()), r.screen.end()), shown);
    }
}

TEST(CardError, EchoOfALongRecordIsItsFirst70Characters) {
    // The label line of "DLT DATE" is 80 characters long; a fault in its data line echoes it cut.
    Lines lines = fixture_lines();
    const int label = line_of(lines, "DLT DATE");
    ASSERT_EQ(lines[label - 1].size(), 80u);
    lines[label] = "           1x0.0   101.0";
    TempDir dir;
    write_file(dir / "y4_con.npt", join(lines));
    run_in(dir);
    const Lines err = testing_support::read_lines(dir / "pre.err");
    ASSERT_EQ(err.size(), 9u);
    EXPECT_EQ(err[4], lines[label - 1].substr(0, 70));
    EXPECT_EQ(err[5], pad70(lines[label]));
}

// A file with fewer records than the echo wants: the echo stops at the end of the file and the
// report is still written whole (a bathymetry file of four records, the last one malformed).
TEST(CardError, FileShorterThanTheEchoStillGetsTheWholeReport) {
    TempDir dir;
    write_fixture_case(dir, fixture_lines());
    write_file(dir / "bth.npt", "A bathymetry file cut short\n\nDLX\n  1x00.0\n");
    RunResult r = run_in(dir);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(read_file(dir / "pre.err"),
              join(card_error_records({"A bathymetry file cut short", "", "DLX", "  1x00.0", ""}, "DLX     ")));
}

// A malformed value in a dimension card, and the end of the control file inside any card, are the
// input library's errors naming the file and line; pre.err, opened before, stays on disk and empty.
TEST(CardError, MalformedDimensionAndEarlyEndAreInputErrorsNotCardErrors) {
    struct Case {
        const char* name;
        std::function<int(Lines&)> edit;  // returns the line the error names
        std::string what = {};            // a piece of the message, when it matters
    };
    const Case cases[] = {
        {"letters in a dimension",
         [](Lines& l) {
             const int data = line_of(l, "GRID") + 1;
             l[data - 1] = "               1      2x      12      10";
             return data;
         }},
        {"file ending after a label line",
         [](Lines& l) {
             l.resize(line_of(l, "PIPES"));
             return static_cast<int>(l.size());
         }},
        // Counts whose arrays no memory holds are refused at their card, not allocated.
        {"a layer count of 99999999",
         [](Lines& l) {
             const int data = line_of(l, "GRID") + 1;
             l[data - 1] = "               1       2      1299999999";
             return data;
         }},
        {"an algal group count of 99999999",
         [](Lines& l) {
             const int data = line_of(l, "CONSTITU") + 1;
             l[data - 1] = "               0       099999999       0       0";
             return data;
         }},
        // A negative count is no count: refused at its card and field.
        {"a negative withdrawal count",
         [](Lines& l) {
             const int data = line_of(l, "IN/OUTFL") + 1;
             l[data - 1] = "               1       2       1      -1       1       1       1       1";
             return data;
         },
         "y4_con.npt:" + std::to_string(line_of(fixture_lines(), "IN/OUTFL") + 1) +
             ":33: NWD = -1 is negative: a count is 0 or more (card 3 \"IN/OUTFL\")"},
        {"a negative waterbody count",
         [](Lines& l) {
             const int data = line_of(l, "GRID") + 1;
             l[data - 1] = "              -1       2      12      10";
             return data;
         },
         "NWB = -1 is negative"},
        {"a negative gate count, which would also shorten the withdrawal arrays",
         [](Lines& l) {
             const int data = line_of(l, "IN/OUTFL") + 1;
             l[data - 1] = "               1       2       1       1      -2       1       0       0";
             return data;
         },
         "NGT = -2 is negative"},
        // Counts each within its limit whose arrays together no memory holds.
        {"99999 waterbodies with 99999 dates",
         [](Lines& l) {
             l[line_of(l, "GRID")] = "           99999       2      12      10";
             const int data = line_of(l, "MISCELL") + 1;
             l[data - 1] = "           99999";
             return data;
         },
         "MB this program can hold (NWB = 99999, NDAY = 99999) (card 5 \"MISCELL \")"},
        {"file ending inside a dimension card",
         [](Lines& l) {
             l.resize(line_of(l, "CONSTITU"));
             return static_cast<int>(l.size());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lines lines = fixture_lines();
        const int line = c.edit(lines);
        TempDir dir;
        write_file(dir / "y4_con.npt", join(lines));
        rt::FixedClock clock;
        rt::Screen screen;
        try {
            pre::run_preprocessor(dir.path(), clock, screen);
            ADD_FAILURE() << "no error";
        } catch (const rt::InputError& e) {
            EXPECT_NE(e.where().file.find("y4_con.npt"), std::string::npos);
            EXPECT_EQ(e.where().unit, pre::CONTROL_UNIT);
            EXPECT_EQ(e.where().line, line) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
        }
        EXPECT_EQ(read_file(dir / "pre.err"), "");
    }
}

}  // namespace

namespace {

// Near the start of a file the echo cannot step back five records: it shows the file's first
// five, the faulty fourth record among them (a bathymetry block's first data line).
TEST(CardError, FaultNearTheStartEchoesTheFirstFiveRecords) {
    TempDir dir;
    write_file(dir / "y4_con.npt", "\n");
    write_file(dir / "bth.npt", "title\n\nSEG LENG\n     1x0\nWSE\n  100.0\nlast\n");
    rt::FixedClock clock;
    rt::Screen screen;
    pre::PreState s(dir.path(), screen, clock);
    pre::OPEN_RUN_FILES(s);
    s.units.open(22, "bth.npt", rt::Status::Old);
    std::string line;
    for (int k = 0; k < 4; ++k) s.units.read_line(22, line);
    s.CON = 22;
    s.CARD_HEADER = "SEG LENG";
    EXPECT_THROW(pre::FATAL_STOP(s, pre::FatalExit::CardError), rt::Stop);
    EXPECT_EQ(read_file(dir / "pre.err"),
              join(card_error_records({"title", "", "SEG LENG", "     1x0", "WSE"}, "SEG LENG")));
    EXPECT_EQ(s.NERR, 0);  // the card error counts nothing
}

}  // namespace
