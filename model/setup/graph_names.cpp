// graph.npt, the derived constituent names and units, the kinetic flux names, the conversion of
// the kinetic rate coefficients to per second and the run line of the titles.
#include "model/setup/graph_names.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "model/state/state.hpp"
#include "runtime/errors.hpp"
#include "runtime/format/format.hpp"
#include "runtime/units.hpp"

namespace y4 {

// Turns the text read from graph.npt into the labels and units kept in the state, and puts rates
// entered per day into the per-second form. read_graph_npt opens the unit, has read_graph_lines
// fill the state arrays in three reads, then passes the long names to derive_constituent_units,
// which cuts them up by column. fill_flux_names_and_convert_rates and set_run_line do not depend
// on that file. All results are written into State, and the rate conversion overwrites its own
// input, so it must run exactly once on freshly read values.
const std::array<std::string_view, 73> KINETIC_FLUX_NAMES = {
    "TISS settling in - source, kg/day",
    "TISS settling out - sink, kg/day",
    "PO4 algal respiration - source, kg/day",
    "PO4 algal growth - sink, kg/day",
    "PO4 algal net- source/sink, kg/day",
    "PO4 epiphyton respiration - source, kg/day",
    "PO4 epiphyton growth - sink, kg/day",
    "PO4 epiphyton net- source/sink, kg/day",
    "PO4 POM decay - source, kg/day",
    "PO4 DOM decay - source, kg/day",
    "PO4 OM decay - source, kg/day",
    "PO4 sediment decay - source, kg/day",
    "PO4 SOD release - source, kg/day",
    "PO4 net settling  - source/sink, kg/day",
    "NH4 nitrification - sink, kg/day",
    "NH4 algal respiration - source, kg/day",
    "NH4 algal growth - sink, kg/day",
    "NH4 algal net - source/sink, kg/day",
    "NH4 epiphyton respiration - source, kg/day",
    "NH4 epiphyton growth - sink, kg/day",
    "NH4 epiphyton net - source/sink, kg/day",
    "NH4 POM decay - source, kg/day",
    "NH4 DOM decay  - source, kg/day",
    "NH4 OM decay - source, kg/day",
    "NH4 sediment decay - source, kg/day",
    "NH4 SOD release - source, kg/day",
    "NO3 denitrification - sink, kg/day",
    "NO3 algal growth - sink, kg/day",
    "NO3 epiphyton growth - sink, kg/day",
    "NO3 sediment uptake - sink, kg/day",
    "DSi algal growth - sink, kg/day",
    "DSi epiphyton growth - sink, kg/day",
    "DSi PBSi decay - source, kg/day",
    "DSi sediment decay - source, kg/day",
    "DSi SOD release  - source, kg/day",
    "DSi net settling - source/sink, kg/day",
    "PBSi algal mortality  - source, kg/day",
    "PBSi net settling - source/sink, kg/day",
    "PBSi decay - sink, kg/day",
    "Fe net settling - source/sink, kg/day",
    "Fe sediment release - source, kg/day",
    "LDOM decay - sink, kg/day",
    "LDOM decay to RDOM - sink, kg/day",
    "RDOM decay - sink, kg/day",
    "LDOM algal mortality - source, kg/day",
    "LDOM epiphyton mortality - source, kg/day",
    "LPOM decay - sink, kg/day",
    "LPOM decay to RPOM - sink, kg/day",
    "RPOM decay - sink, kg/day",
    "LPOM algal production - source, kg/day",
    "LPOM epiphyton production - source, kg/day",
    "LPOM net settling - source/sink, kg/day",
    "RPOM net settling - source/sink, kg/day",
    "CBOD decay - sink, kg/day",
    "DO algal production  - source, kg/day",
    "DO epiphyton production  - source, kg/day",
    "DO algal respiration - sink, kg/day",
    "DO epiphyton respiration - sink, kg/day",
    "DO POM decay - sink, kg/day",
    "DO DOM decay - sink, kg/day",
    "DO OM decay - sink, kg/day",
    "DO nitrification - sink, kg/day",
    "DO CBOD uptake - sink, kg/day",
    "DO rearation - source, kg/day",
    "DO sediment uptake - sink, kg/day",
    "DO SOD uptake - sink, kg/day",
    "TIC algal uptake - sink, kg/day",
    "TIC epiphyton uptake - sink, kg/day",
    "Sediment decay - sink, kg/day",
    "Sediment algal settling - sink, kg/day",
    "Sediment LPOM settling - source,kg/day",
    "Sediment net settling - source/sink, kg/day",
    "SOD decay - sink, kg/day",
};

namespace {

constexpr int NAME_LENGTH = 43;  // columns of a long name

// Reads the three groups of graph.npt lines; the caller opens and closes the unit.
void read_graph_lines(State& s) {
    // The formats are static, so each is built from its text on the first call only and reused
    // afterwards.
    static const rt::Format constituent_format(GRAPH_CONSTITUENT_FORMAT);
    static const rt::Format hydrodynamic_format(GRAPH_HYDRODYNAMIC_FORMAT);
    static const rt::Format derived_format(GRAPH_DERIVED_FORMAT);

    std::vector<rt::InItem> items;
    // One vector serves all three groups, so it is sized for the largest at five items a line. The
    // 0 in the maximum keeps a negative count from becoming a huge unsigned size.
    items.reserve(5 * static_cast<std::size_t>(std::max({s.NCT, s.NHY, s.NDC, 0})));
    // The items must be queued in the order of the format's fields: A43 takes the name, 3F8.0 the
    // three numbers and A8 the keyword.
    for (int jc = 1; jc <= s.NCT; ++jc) {
        items.emplace_back(&s.CNAMEL(jc));
        items.emplace_back(&s.CMULT(jc));
        items.emplace_back(&s.CGRAPH1(jc));
        items.emplace_back(&s.CGRAPH2(jc));
        items.emplace_back(&s.CGRAPHC(jc));
    }
    // The whole group goes through a single read: the leading slashes skip the heading lines once,
    // and the inner parentheses are then reused for each further line. A read per constituent
    // would skip headings again before every line.
    s.units.read(s.GRF, constituent_format, items);

    items.clear();
    // This group differs from the other two: its second field is a text unit (A9), so only two
    // numbers follow.
    for (int jh = 1; jh <= s.NHY; ++jh) {
        items.emplace_back(&s.HNAME(jh));
        items.emplace_back(&s.HUNIT(jh));
        items.emplace_back(&s.HGRAPH1(jh));
        items.emplace_back(&s.HGRAPH2(jh));
        items.emplace_back(&s.HGRAPHC(jh));
    }
    s.units.read(s.GRF, hydrodynamic_format, items);

    items.clear();
    for (int jd = 1; jd <= s.NDC; ++jd) {
        items.emplace_back(&s.CDNAMEL(jd));
        items.emplace_back(&s.CDMULT(jd));
        items.emplace_back(&s.CDGRAPH1(jd));
        items.emplace_back(&s.CDGRAPH2(jd));
        items.emplace_back(&s.CDGRAPHC(jd));
    }
    s.units.read(s.GRF, derived_format, items);
}

// The characters of name from column first through column last (1-based, inclusive); columns
// past the name's 43 are never read.
std::string columns(const rt::Text<NAME_LENGTH>& name, int first, int last) {
    if (last > NAME_LENGTH) last = NAME_LENGTH;
    // An empty range gives an empty string, which callers rely on: a name without a comma asks for
    // columns 1 to -1, and one with its comma in column 1 asks for columns 1 to 0.
    if (first < 1 || first > last) return std::string();
    return std::string(name.data() + (first - 1), static_cast<std::size_t>(last - first + 1));
}

bool begins_with(const rt::Text<6>& text, std::string_view prefix) {
    return text.view().substr(0, prefix.size()) == prefix;
}

// A fixed-length text set from a string, cut or padded with blanks to its length.
template <std::size_t N>
void set_text(rt::Text<N>& text, std::string_view value) {
    text.assign(value);
}

}  // namespace

void derive_constituent_units(State& s) {
    for (int jc = 1; jc <= s.NCT; ++jc) {
        const rt::Text<NAME_LENGTH>& name = s.CNAMEL(jc);
        const std::string_view view = name.view();
        // The position found is zero-based while G is a column counted from 1. For "Iron, mg/l"
        // the comma is at position 4, so G is 4 + 1 + 2 = 7, the column of the "m". Without a
        // comma G is 2.
        const std::size_t comma = view.find(',');
        // G: the column where the unit begins when the name is written "name, unit".
        const int g = (comma == std::string_view::npos ? 0 : static_cast<int>(comma) + 1) + 2;

        // G - 3 is the column just before the comma, so "Iron, mg/l" with G = 7 gives columns 1 to
        // 4, "Iron". A name without a comma gets a blank short name.
        set_text(s.CSNAME(jc), columns(name, 1, g - 3));

        // The unit runs from column G through the column after the first blank at or after G,
        // or is column G alone when no blank follows; a comma in column 42 or 43 leaves no room.
        int last = g;
        // With "Iron, mg/l" the scan starts in column 7 and meets the first blank in column 11, so
        // the unit is columns 7 to 12. The rule expects exactly one blank between comma and unit,
        // because a blank at G itself ends the scan at once.
        for (int col = g; col <= NAME_LENGTH; ++col) {
            if (view[static_cast<std::size_t>(col - 1)] == ' ') {
                last = col + 1;
                break;
            }
        }
        set_text(s.CUNIT(jc), columns(name, g, last));

        // CUNIT must already be set here, since both mass units below are chosen from its first
        // two characters.
        const rt::Text<6>& unit = s.CUNIT(jc);
        // 1 mg/l equals 1 g/m^3, so the label changes without a change of value. Any other unit
        // keeps just its first character.
        if (begins_with(unit, "mg"))
            set_text(s.CMUNIT(jc), "g/m^3 ");
        else
            set_text(s.CMUNIT(jc), std::string(1, unit[0]));
        set_text(s.CGUNIT(jc), begins_with(unit, "mg") || begins_with(unit, "g/") ? "g   " : "");
    }
}

void read_graph_npt(State& s) {
    s.units.open(s.GRF, GRAPH_FILE, rt::Status::Old);
    // The unit is closed on failure too, and the error then goes on to the caller unchanged.
    try {
        read_graph_lines(s);
    } catch (...) {
        s.units.close(s.GRF);
        throw;
    }
    s.units.close(s.GRF);

    // This has to follow the read, because it works on the long names just loaded.
    derive_constituent_units(s);
    for (int jh = 1; jh <= s.NHY; ++jh) {
        // The unit is copied to a string first, since the result is written back over the same
        // field.
        const std::string unit = s.HUNIT(jh).str();
        const std::size_t first = unit.find_first_not_of(' ');
        set_text(s.HUNIT(jh), first == std::string::npos ? std::string() : unit.substr(first));
    }
}

void fill_flux_names_and_convert_rates(State& s) {
    // Both limits are needed: NFL bounds the state's array and the size of the table bounds the
    // names.
    for (int jf = 1; jf <= s.NFL && jf <= static_cast<int>(KINETIC_FLUX_NAMES.size()); ++jf)
        set_text(s.FLUXNAME(jf), KINETIC_FLUX_NAMES[static_cast<std::size_t>(jf - 1)]);

    if (!s.CONSTITUENTS) return;

    auto per_second = [](auto& array) {
        // A rate of 0.864 per day becomes 0.00001 per second, 86400 being the seconds in a day.
        for (int n = 1; n <= array.extent1(); ++n) array(n) = array(n) / 86400.0f;
    };
    per_second(s.AE); per_second(s.AM); per_second(s.AR); per_second(s.AG); per_second(s.AS);
    per_second(s.EE); per_second(s.EM); per_second(s.ER); per_second(s.EG); per_second(s.ES);
    per_second(s.CGS); per_second(s.CG0DK); per_second(s.CG1DK);
    per_second(s.SSS);
    per_second(s.FES);
    per_second(s.PSIS);
    per_second(s.POMS);
    per_second(s.SEDDK);
    per_second(s.NH4DK);
    per_second(s.NO3DK); per_second(s.NO3S);
    per_second(s.PSIDK);
    per_second(s.LRDDK);
    per_second(s.LRPDK);
    per_second(s.LDOMDK);
    per_second(s.LPOMDK);
    per_second(s.RDOMDK);
    per_second(s.RPOMDK);
    per_second(s.KBOD);

    // Sediment oxygen demand: per second and scaled by the waterbody's SOD fraction, over the
    // waterbody's segments with their boundary columns. A segment is converted once even if
    // two waterbodies' ranges were to overlap, and columns outside the grid are skipped.
    std::vector<bool> converted(static_cast<std::size_t>(std::max(s.IMX, 0)) + 1, false);
    for (int jw = 1; jw <= s.NWB; ++jw) {
        // The range runs from the first branch's upstream segment to the last branch's downstream
        // one, widened by one column at each end.
        const int first = s.US(s.BS(jw)) - 1;
        const int last = s.DS(s.BE(jw)) + 1;
        for (int i = std::max(first, 1); i <= std::min(last, s.IMX); ++i) {
            // Where ranges overlap, the lowest-numbered waterbody decides which FSOD applies.
            if (converted[static_cast<std::size_t>(i)]) continue;
            converted[static_cast<std::size_t>(i)] = true;
            // With SOD = 0.864 and FSOD = 0.5 the stored value is 0.000005.
            s.SOD(i) = s.SOD(i) / 86400.0f * s.FSOD(jw);
        }
    }
}

void set_run_line(State& s) {
    // Code 248 is the degree sign in code page 437 but another character in Latin-1, so the
    // display depends on the viewer's encoding.
    set_text(s.DEG, std::string{static_cast<char>(248), 'C'});
    set_text(s.ESC, std::string(1, static_cast<char>(27)));

    set_text(s.CDATE, s.clock->date());
    set_text(s.CTIME, s.clock->time());
    // These views look into CDATE and CTIME themselves, so both must be set before this point and
    // stay unchanged until the line is built.
    const std::string_view date = s.CDATE.view();
    const std::string_view time = s.CTIME.view();

    std::string line = s.RESTART_IN ? "Model restarted at " : "Model run at ";
    // The time is cut as hhmmss, so 142530 shows as 14:25:30. The date is cut as yyyymmdd and
    // shown as month, day and two-digit year.
    line += time.substr(0, 2);
    line += ':';
    line += time.substr(2, 2);
    line += ':';
    line += time.substr(4, 2);
    line += " on ";
    line += date.substr(4, 2);
    line += '/';
    line += date.substr(6, 2);
    line += '/';
    line += date.substr(2, 2);
    set_text(s.TITLE(11), line);
}

}  // namespace y4
