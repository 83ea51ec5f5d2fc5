// Inputs the model would read as something else or compute nonsense from: each case edits a copy
// of a shipped example or fixture, runs the program, and expects the one line
// "file:line:column: what was wrong" on standard error, exit status 2, and the run directory as
// it was: no output written, no input changed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::read_lines;
using testing_support::TempDir;
using testing_support::write_file;

// The inputs the cases start from. Each test copies one into a temporary directory and edits the
// copy, so the shipped files stay unchanged. The places expected in the messages, such as
// y4_con.npt:70:9, are tied to these files: inserting or removing a row in one of them shifts
// every place below it.
const fs::path RESERVOIR = fs::path(TAVRIN_EXAMPLES) / "reservoir";
const fs::path WATER_QUALITY = fs::path(TAVRIN_EXAMPLES) / "water_quality";
const fs::path TWO_BASINS = fs::path(TAVRIN_FIXTURES) / "two_basins";

// Line `offset` below the first line of `file` that begins with `header`, passed to edit.
void edit_line(const fs::path& file, const std::string& header, int offset,
               const std::function<void(std::string&)>& edit) {
    // The whole file is read, changed in memory and written back with a newline after each line.
    // An offset of 0 edits the matched line itself, which is how dated records such as " 101.000"
    // are reached; an offset past the end of the file throws from lines.at.
    auto lines = read_lines(file);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        // A prefix test: rfind with position 0 can match only at the start of the line. Only the
        // first match is edited, so a header must be long enough to tell its card from earlier
        // ones.
        if (lines[n].rfind(header, 0) != 0) continue;
        edit(lines.at(n + static_cast<std::size_t>(offset)));
        std::string out;
        for (const auto& l : lines) out += l + "\n";
        write_file(file, out);
        return;
    }
    // A header that is not found stops the test here; otherwise the case would run on an unedited
    // input and fail for a misleading reason.
    throw std::runtime_error("no line " + header + " in " + file.string());
}

// The 8 columns from `column` (1-based) of that line, the text right-adjusted in them.
void set_field(const fs::path& file, const std::string& header, int offset, int column, const std::string& text) {
    edit_line(file, header, offset, [&](std::string& l) {
        // From 1-based columns, as the messages count them, to a string index. A line that ends
        // before the field does is first padded with blanks.
        const auto at = static_cast<std::size_t>(column - 1);
        if (l.size() < at + 8) l.resize(at + 8, ' ');
        // The text may have at most 8 characters, because the padding length is an unsigned
        // subtraction. Example: "99.0" at column 17 becomes four blanks and 99.0 in columns 17 to
        // 24, and the columns after them keep their places.
        l.replace(at, 8, std::string(8 - text.size(), ' ') + text);
    });
}

// Field k (1-based, from column 9) of the data line of a control-file card.
std::function<void(const fs::path&)> card(const std::string& header, int k, const std::string& text, int line = 1) {
    // Field 1 starts at column 9 and each further one 8 columns on, so field 2 is at 17 and field
    // 7 at 57, the columns the messages name. The arguments are captured by value because the
    // returned function is called long after they are gone.
    return [=](const fs::path& d) { set_field(d / "y4_con.npt", header, line, 9 + 8 * (k - 1), text); };
}

// Every width of segment `segment` of bth.npt from layer `first` down set to zero.
void zero_widths(const fs::path& dir, int segment, int first) {
    // The comma ends the number, so that segment 1 does not match the heading of segment 19.
    const std::string head = "Widths B of segment " + std::to_string(segment) + ",";
    // Ten widths stand on a line, the first line two below the heading. Layer 3 is at offset 2,
    // column 17; layer 11 at offset 3, column 1; layer 20 at offset 3, column 73.
    for (int layer = first; layer <= 20; ++layer)
        set_field(dir / "bth.npt", head, 2 + (layer - 1) / 10, 1 + 8 * ((layer - 1) % 10), "0.0");
}

// The directory's files and their contents.
std::map<std::string, std::string> contents(const fs::path& dir) {
    // Keyed by file name, so that two snapshots compare equal whatever order the directory is
    // listed in. A file added, removed or changed makes them differ.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = read_file(e.path());
    return files;
}

// Runs the model in dir, its standard output and error kept in logs; the exit status.
int run_model_in(const fs::path& dir, const TempDir& logs) {
    // The program gets no arguments and runs with dir as its working directory. The logs go to a
    // directory of their own, since in dir they would count as files the run had written. The
    // paths stand in single quotes for the shell, so none may contain one.
    const std::string command = "cd '" + dir.string() + "' && '" TAVRIN_MODEL_PROGRAM "' >'" +
                                (logs / "stdout.txt").string() + "' 2>'" + (logs / "stderr.txt").string() + "'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code, which has to be extracted. A shell
    // that did not exit normally gives -1, which matches neither the 2 nor the 0 the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One refusal: the label shown when it fails, the directory to copy, the change made to the copy,
// and what the message must contain.
struct Case {
    const char* what;
    fs::path input;
    std::function<void(const fs::path&)> edit;
    // The message must begin with the first piece; the others may stand anywhere in it, in any
    // order. The list must not be empty. A place may be given in part, such as "y4_con.npt:"
    // followed by ":17: ", where the row is left open.
    std::vector<std::string> parts;  // pieces of the message, the first its place
};

// Each row of the table is run on a fresh copy, so no edit carries over to the next. To add a
// case, write an edit that leaves one thing wrong and give the place and the telling words of its
// message.
TEST(Refusals, UnsoundInputIsRefusedAtStartUp) {
    const Case cases[] = {
        // Keyword fields outside their words: the message lists the words.
        {"a transport scheme misspelt", RESERVOIR, card("TRANSPOR", 1, "ULTIMTE"),
         {"y4_con.npt:70:9: ", "SLTRC(1) = \" ULTIMTE\"", "\"QUICKEST\", \"  UPWIND\" or \"ULTIMATE\"",
          "(card 20 \"TRANSPOR\")"}},
        {"a snapshot switch misspelt", RESERVOIR, card("SNP PRIN", 1, "ONN"),
         {"y4_con.npt:207:9: ", "SNPC(1) = \"     ONN\"", "\"      ON\" or \"     OFF\""}},
        {"the constituent switch as YES", RESERVOIR, card("CST COMP", 1, "YES"), {"y4_con.npt:315:9: ", "CCC = \"     YES\""}},
        {"a keyword left-adjusted", RESERVOIR,
         [](const fs::path& d) {
             // Written directly because set_field would right-adjust the word and remove the
             // error. Index 16 is column 17, and the five trailing blanks keep the field 8 wide.
             edit_line(d / "y4_con.npt", "DEAD SEA", 1, [](std::string& l) { l.replace(16, 8, "OFF     "); });
         },
         {"y4_con.npt:58:17: ", "QINC(1) = \"OFF     \"", "right-adjusted"}},
        {"a tributary placed DISTRIB", RESERVOIR,
         [](const fs::path& d) {
             // The count is raised to 1 first, so that there is a tributary whose placement word
             // can be refused.
             card("IN/OUTFL", 1, "1")(d);
             card("TRIB PLA", 1, "DISTRIB")(d);
         },
         {"y4_con.npt:166:9: ", "PTRC(1) = \" DISTRIB\"", "\" SPECIFY\", \"   DISTR\" or \" DENSITY\""}},
        {"a structure sink type misspelt", RESERVOIR, card("STR SINK", 1, "LINES"), {"y4_con.npt:91:9: ", "SINKC(1,1) = \"   LINES\""}},
        {"an active constituent's inflow switch misspelt", WATER_QUALITY, card("CIN CON", 1, "OF"),
         {"y4_con.npt:478:9: ", "CINBRC(1,1) = \"      OF\""}},
        // Tabs in fixed columns are named as tabs.
        {"tabs in the time-control line", RESERVOIR,
         [](const fs::path& d) { edit_line(d / "y4_con.npt", "TIME CON", 1, [](std::string& l) { l = "\t100.0\t103.0\t2001"; }); },
         {"y4_con.npt:28:1: ", "found a tab character in column 1", "(card 6 \"TIME CON\")"}},
        {"a tab inside a number", RESERVOIR,
         [](const fs::path& d) { edit_line(d / "y4_con.npt", "TIME CON", 1, [](std::string& l) { l[18] = '\t'; }); },
         {"y4_con.npt:28:19: ", "found a tab character in column 19", "field TMEND"}},
        {"a tab inside a keyword", RESERVOIR,
         [](const fs::path& d) { edit_line(d / "y4_con.npt", "TRANSPOR", 1, [](std::string& l) { l[9] = '\t'; }); },
         {"y4_con.npt:70:10: ", "SLTRC(1) holds a tab character in column 10"}},
        {"a tab in an inflow record", RESERVOIR,
         [](const fs::path& d) { edit_line(d / "qin.npt", " 101.000", 0, [](std::string& l) { l[10] = '\t'; }); },
         {"qin.npt:5:11: ", "found a tab character in column 11"}},
        // Times.
        {"TMEND before TMSTRT", RESERVOIR, card("TIME CON", 2, "99.0"),
         {"y4_con.npt:28:17: ", "TMEND = 99 is before TMSTRT = 100"}},
        {"time-step dates that go back", RESERVOIR,
         [](const fs::path& d) {
             // Two time-step dates are asked for, then the second value is filled in on every card
             // that needs one, which leaves the date as the only error: 90 in field 2, column 17,
             // against a first date of 100.
             card("DLT CON", 1, "2")(d);
             card("DLT DATE", 2, "90.0")(d);
             card("DLT MAX", 2, "60.0")(d);
             card("DLT FRN", 2, "0.9")(d);
         },
         {"y4_con.npt:34:17: ", "DLTD(2) = 90 is before DLTD(1) = 100"}},
        {"inflow records out of date order", RESERVOIR,
         [](const fs::path& d) { set_field(d / "qin.npt", " 101.000", 0, 1, "102.500"); },
         {"qin.npt:6:1: ", "QIN file: the record dated day 102.0000 comes after one dated day 102.5000"}},
        {"an inflow file that starts after TMSTRT", RESERVOIR,
         [](const fs::path& d) { set_field(d / "qin.npt", " 100.000", 0, 1, "100.500"); },
         {"qin.npt:4:1: ", "first record is dated day 100.5000, after the run's starting day 100.0000",
          "extrapolated"}},
        {"a shade factor above 1", RESERVOIR, [](const fs::path& d) { set_field(d / "shd.npt", "       5", 0, 9, "1.5"); },
         {"shd.npt:8:9: ", "SHD file: shade > 1.0 for segment 5"}},
        {"a bank's shading reduction factor below 0", RESERVOIR,
         [](const fs::path& d) {
             edit_line(d / "shd.npt", "       5", 0, [](std::string& l) {
                 // The whole line is replaced, to fill all the bank fields at once. The -0.5 is
                 // the seventh 8-column field and so begins at column 49, the place expected
                 // below.
                 l = "       5  -1.000   120.0   120.0    10.0    10.0    -0.5     0.5     0.5     0.5";
             });
         },
         {"shd.npt:8:49: ", "SHD file: Shading reduction factor LB1 < 0 or > 1 for segment 5"}},
        // The grid.
        {"a zero width in the surface layer of the branch's last segment", RESERVOIR,
         [](const fs::path& d) { zero_widths(d, 19, 3); },
         {"y4_con.npt:46:", "No active segments in branch 1: its last segment DS = 19 has fewer than NL = 1"}},
        {"the surface layer the bottom layer of the last segment, with two layers asked", RESERVOIR,
         [](const fs::path& d) {
             // Zeroing from layer 4 down leaves the last segment its surface layer 3 alone. One
             // layer would satisfy NL = 1, so NL is also raised to 2.
             zero_widths(d, 19, 4);
             card("BRANCH G", 7, "2")(d);
         },
         {"y4_con.npt:46:", "No active segments in branch 1", "NL = 2"}},
        {"a layer of no thickness", RESERVOIR,
         [](const fs::path& d) { set_field(d / "bth.npt", "Layer heights", 2, 33, "0.0"); },
         {"bth.npt:20:33: ", "layer height H(5) = 0 m of waterbody 1 is no layer of a water body"}},
        {"no layer asked of an active segment", RESERVOIR, card("BRANCH G", 7, "0"), {"y4_con.npt:46:57: ", "NL(1) = 0"}},
        {"an upstream head segment beyond the grid", RESERVOIR, card("BRANCH G", 3, "99"),
         {"y4_con.npt:46", "upstream head segment UHS = 99 lies in no branch"}},
        {"a structure inflow from beyond the grid", RESERVOIR, card("BRANCH G", 3, "-99"),
         {"y4_con.npt:46:25: ", "UHS(1) = -99 names no branch's last segment"}},
        {"a downstream head segment beyond the grid", RESERVOIR, card("BRANCH G", 4, "-99"),
         {"y4_con.npt:46:33: ", "DHS(1) = -99 is below -1"}},
        {"a pipe into the boundary segments between two branches", TWO_BASINS,
         [](const fs::path& d) {
             // One pipe is asked for, then described from segment 4 to segment 8. The cards of
             // both its ends are filled in too, so that segment 8 is what the message is about.
             card("IN/OUTFL", 7, "1")(d);
             edit_line(d / "y4_con.npt", "PIPES", 1, [](std::string& l) {
                 l = "PI1            4       8   100.0   100.0     1.0   100.0    0.02     0.5    DOWN";
             });
             card("PIPE UP", 1, "DISTR")(d);
             card("PIPE DOW", 1, "DISTR")(d);
         },
         {"y4_con.npt:109", "pipe 1: downstream segment = 8 lies in no branch of the grid"}},
        // Two outputs into one file would overwrite each other's records.
        {"the profile written to the spreadsheet's file", RESERVOIR,
         [](const fs::path& d) {
             // The profile is turned on and its file renamed to the spreadsheet's. The place
             // expected is that of SPRFN, the name left unedited, with PRFFN named in the text as
             // the other writer.
             card("PRF PLOT", 1, "ON")(d);
             edit_line(d / "y4_con.npt", "PRF FILE", 1, [](std::string& l) { l = "WB 1    spr.opt"; });
         },
         {"y4_con.npt:760: ", "SPRFN(1) writes the file \"spr.opt\", which PRFFN(1) writes too"}},
        // What the switches would read as something else.
        {"salt water with the constituents off", RESERVOIR, card("INIT CND", 3, "SALT"),
         {"y4_con.npt:52:25: ", "WTYPEC(1) = \"    SALT\" needs the constituents on"}},
        {"a negative initial ice thickness", RESERVOIR,
         [](const fs::path& d) {
             card("ICE COVE", 1, "ON")(d);
             card("INIT CND", 2, "-0.1")(d);
         },
         {"y4_con.npt:52:17: ", "ICEI(1) = -0.1 m"}},
        {"a time weighting above 1", RESERVOIR, card("TRANSPOR", 2, "1.5"),
         {"y4_con.npt:70:17: ", "Vertical advection time weighting [THETA=1.5] > 1.0 for waterbody 1"}},
        {"a negative longitudinal diffusivity", RESERVOIR, card("HYD COEF", 2, "-1.0"),
         {"y4_con.npt:", ":17: ", "Longitudinal eddy diffusivity [DX=-1] < 0.0 for waterbody 1"}},
        {"a wind measured at no height", RESERVOIR, card("HEAT EXC", 9, "0.0"),
         {"y4_con.npt:64:73: ", "Wind speed measurement height [WINDH=0] <= 0m"}},
        {"the pH without its inorganic carbon", WATER_QUALITY,
         [](const fs::path& d) { set_field(d / "y4_con.npt", "TIC  ", 0, 9, "OFF"); },
         {"y4_con.npt:357:9: ", "CDWBC(20,1) turns the pH computation on", "CAC("}},
        {"a lake reaeration equation that does not exist", WATER_QUALITY, card("REAERATI", 2, "20"),
         {"y4_con.npt:665:17: ", "Reaeration equation # [NEQN=20] is inappropriate for waterbody 1",
          "a lake takes equations 1 to 14"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir, logs;
        testing_support::copy_dir(c.input, dir.path());
        c.edit(dir.path());
        // Taken after the edit, so that only what the program itself does to the directory can
        // make a difference.
        const auto before = contents(dir.path());
        // The checks here are EXPECTs, so a wrong status still lets the message be compared and
        // printed.
        EXPECT_EQ(run_model_in(dir.path(), logs), 2);
        const std::string message = read_file(logs / "stderr.txt");
        // The first newline must be the last character. An empty message passes this check,
        // because npos equals 0 - 1 in unsigned arithmetic; the next check, for the place at the
        // start, catches it.
        EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << message;
        EXPECT_EQ(message.rfind(c.parts.front(), 0), 0u) << message;
        for (const std::string& part : c.parts) EXPECT_NE(message.find(part), std::string::npos) << part << "\n" << message;
        // y4.err and y4.wrn, which the start-up opens before the grid and the input files are
        // read, are left out: what remains of them after a refusal is the driver's.
        auto after = contents(dir.path());
        // Only the later snapshot is trimmed, so the inputs themselves must not contain files of
        // these two names. Erasing a name that is absent does nothing.
        after.erase("y4.err");
        after.erase("y4.wrn");
        EXPECT_EQ(after, before);
    }
}

// The edge of the time limits runs: TMEND equal to TMSTRT, two inflow records of one day (the
// example's own first records are dated at the start).
TEST(Refusals, TheEdgeOfEachLimitRuns) {
    // The counterparts of two refusals above: 100.0 equals the starting day where 99.0 came before
    // it, and the record of day 102 is moved back to 101.000, the day of the record before it.
    // They fail if a check for "before" is tightened to "not after".
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> cases = {
        {"TMEND equal to TMSTRT", card("TIME CON", 2, "100.0")},
        {"two inflow records of one day",
         [](const fs::path& d) { set_field(d / "qin.npt", " 102.000", 0, 1, "101.000"); }},
    };
    for (const auto& [what, edit] : cases) {
        SCOPED_TRACE(what);
        TempDir dir, logs;
        testing_support::copy_dir(RESERVOIR, dir.path());
        edit(dir.path());
        // Only the exit status is checked here; standard error is read to explain a failure.
        EXPECT_EQ(run_model_in(dir.path(), logs), 0) << read_file(logs / "stderr.txt");
    }
}

}  // namespace
