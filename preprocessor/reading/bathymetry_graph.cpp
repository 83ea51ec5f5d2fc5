// READ_BATHYMETRY_BLOCKS and READ_GRAPH_NAMES: the waterbodies' bathymetry files, read like cards
// (a label line before every block, a malformed value ending in the card error), and graph.npt.
#include "preprocessor/reading/bathymetry_graph.hpp"

#include <functional>
#include <string>

#include "preprocessor/reading/card_reader.hpp"
#include "preprocessor/state/card_error.hpp"
#include "preprocessor/state/findings.hpp"
#include "runtime/errors.hpp"

namespace pre {

namespace {

constexpr std::string_view kGraphFile = "graph.npt";

// One block: the ignored line, the label line into CARD_HEADER, then the values, ten a line.
// A value that cannot be read is the card error on the bathymetry unit (CON); the end of the file
// stays the input library's error.
void read_block(PreState& s, int unit, std::string_view heading, const std::function<void(Items&)>& values) {
    if (!heading.empty()) s.screen.write_list(heading);
    static const rt::Format block("(/A8/(10F8.0))");
    Items items;
    items.add(s.CARD_HEADER);
    values(items);
    EndNoticingSource source(s.units.source(unit));
    try {
        block.read(source, items.span());
    } catch (const rt::InputError&) {
        if (source.ended()) throw;
        FATAL_STOP(s, FatalExit::CardError);
    }
}

// Segment range of waterbody jw: the waterbody's segments with one boundary segment on each side.
struct Range {
    int first = 1, last = 0;
};

Range segment_range(const PreState& s, int jw, int unit) {
    const int bs = s.BS(jw), be = s.BE(jw);
    const auto outside = [&](const std::string& what) {
        throw rt::InputError(rt::Where{unit, s.BTHFN(jw).trimmed(), 0, 0},
                             "bathymetry of waterbody " + std::to_string(jw) + " cannot be read: " + what +
                                 " (check US, DS, BS and BE in the control file)");
    };
    if (bs < 1 || bs > s.NBR || be < 1 || be > s.NBR)
        outside("its branches " + std::to_string(bs) + " to " + std::to_string(be) + " lie outside 1 to NBR = " +
                std::to_string(s.NBR));
    Range r{s.US(bs) - 1, s.DS(be) + 1};
    if (r.first <= r.last && (r.first < 1 || r.last > s.IMX))
        outside("its segments " + std::to_string(r.first) + " to " + std::to_string(r.last) +
                " lie outside 1 to IMX = " + std::to_string(s.IMX));
    return r;
}

template <class A>
void over_range(Items& it, A& a, Range r) {
    for (int i = r.first; i <= r.last; ++i) it.add(a(i));
}

// The widths of segment i just read, whose block's label line is line label_line of the file: a
// width below zero, or above zero but narrower than 1 mm, is no cell a computation in 4-byte
// reals can carry (its steps shrink without end). Each is an error naming the file, line and
// column.
void check_cell_widths(PreState& s, int jw, int i, int label_line) {
    static const rt::Format layout("(2(A,I0),A,E10.3,3A,2(A,I0))");
    constexpr float kNarrowest = 1.0e-3f;
    const std::string file = s.BTHFN(jw).trimmed();
    for (int k = 1; k <= s.KMX; ++k) {
        const float b = s.B(k, i);
        if (b >= kNarrowest || b == 0.0f) continue;
        const int line = label_line + 1 + (k - 1) / 10, column = 1 + 8 * ((k - 1) % 10);
        report_error(s, layout,
                     {"Cell width [B(", k, ",", i, ")=", b, b < 0.0f ? "] < 0 m" : "] < 0.001 m", " in ", file, " line ",
                      line, " column ", column});
    }
}

}  // namespace

void READ_BATHYMETRY_BLOCKS(PreState& s) {
    s.units.close(CONTROL_UNIT);
    s.screen.write_list("Bathymetry file");
    for (int jw = 1; jw <= s.NWB; ++jw) {
        const int unit = s.BTH(jw);
        s.CON = unit;
        try {
            s.units.open(unit, s.BTHFN(jw).trimmed(), rt::Status::Old);
        } catch (const rt::InputError&) {
            FATAL_STOP(s, FatalExit::BathymetryFile, jw);
        }
        const Range r = segment_range(s, jw, unit);
        s.units.read_list(unit, {});  // the title line

        read_block(s, unit, "  segment lengths", [&](Items& it) { over_range(it, s.DLX, r); });
        read_block(s, unit, "  water surface elevations", [&](Items& it) { over_range(it, s.ELWS, r); });
        read_block(s, unit, "  segment orientation", [&](Items& it) { over_range(it, s.PHI0, r); });
        read_block(s, unit, "  segment bottom friction", [&](Items& it) { over_range(it, s.FRIC, r); });
        read_block(s, unit, "  layer thickness", [&](Items& it) { it.column(s.H, jw, s.KMX); });
        s.screen.write_list("  segment widths");
        for (int i = r.first; i <= r.last; ++i) {
            const int label_line = s.units.line(unit) + 2;  // after the ignored line
            read_block(s, unit, {}, [&](Items& it) { it.column(s.B, i, s.KMX); });
            check_cell_widths(s, jw, i, label_line);
        }
        s.units.close(unit);
    }
}

void READ_GRAPH_NAMES(PreState& s) {
    const int unit = s.NUNIT;
    try {
        s.units.open(unit, kGraphFile, rt::Status::Old);
    } catch (const rt::InputError&) {
        const std::string_view message = "Could not open graph.npt";
        report_error(s, s.layouts.A, {message});
        s.screen.write(s.layouts.A, {message});
        s.units.close(unit);
        return;
    }

    Items constituents;
    for (int jc = 1; jc <= s.NCT; ++jc) constituents.add(s.CNAMEL(jc), s.CMULT(jc));
    s.units.read(unit, rt::Format("(///(A43,3X,F8.0))"), constituents.span());

    Items hydrodynamic;
    for (int j = 1; j <= PreDims::NHY; ++j) hydrodynamic.add(s.HNAME(j), s.HUNIT(j));
    s.units.read(unit, rt::Format("(//(A43,1X,A9))"), hydrodynamic.span());

    Items derived;
    for (int j = 1; j <= PreDims::NDC; ++j) derived.add(s.CDNAMEL(j), s.CDMULT(j));
    s.units.read(unit, rt::Format("(//(A43,3X,F8.0))"), derived.span());

    // The short name: the text before the first comma, blank when the name holds none.
    for (int jc = 1; jc <= s.NCT; ++jc) {
        const std::string_view name = s.CNAMEL(jc).view();
        const std::size_t comma = name.find(',');
        s.CNAME2(jc) = comma == std::string_view::npos ? T43() : T43(name.substr(0, comma));
    }
    s.units.close(unit);
}

}  // namespace pre
