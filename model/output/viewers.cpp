// The array viewers of the run; see viewers.hpp.
#include "model/output/viewers.hpp"

#include <algorithm>

#include "model/state/state.hpp"
#include "runtime/format/format.hpp"
#include "runtime/viewer/viewer.hpp"

namespace y4 {

namespace {

// The date part of a caption is padded or cut to this width, so the length handed to the viewer
// library can be computed as NAMELEN + DATE_LENGTH.
constexpr int DATE_LENGTH = 44;

// NAMELEN must not be negative: the cast would turn it into a huge count and the whole name would
// be taken.
std::string caption(const rt::Text<43>& NAME, int NAMELEN, const std::string& date) {
    return std::string(NAME.view().substr(0, static_cast<std::size_t>(NAMELEN))) + date;
}

// The unit of a name "variable, unit": what follows the first comma, blanks trimmed; none
// when the name has no comma.
std::string name_units(const rt::Text<43>& NAME) {
    const std::string_view name = NAME.view();
    const std::size_t comma = name.find(',');
    if (comma == std::string_view::npos) return "";
    std::string units(name.substr(comma + 1));
    // When only blanks follow the comma, the search returns npos and this erases the whole string.
    // The next line then computes npos + 1 = 0 and erases nothing more, so the result is empty.
    units.erase(0, units.find_first_not_of(' '));
    units.erase(units.find_last_not_of(' ') + 1);
    return units;
}

}  // namespace

int viewer_name_length(const rt::Text<43>& NAME) {
    const std::string_view name = NAME.view();
    const std::size_t bracket = name.find(']'), comma = name.find(',');
    if (bracket != std::string_view::npos || comma != std::string_view::npos) {
        // 1-based positions, 0 when absent.
        const int b = bracket == std::string_view::npos ? 0 : static_cast<int>(bracket) + 1;
        // With 1-based positions the comma's position is also the length that keeps it.
        // "Temperature, C" gives b = 0 and c = 12, hence max(1, 12) = 12 and "Temperature,". "Flow
        // [U], m/s" gives b = 8 and c = 9, hence 9.
        const int c = comma == std::string_view::npos ? 0 : static_cast<int>(comma) + 1;
        // A "]" in the last column leaves no character after it to keep.
        return std::min(std::max(b + 1, c), static_cast<int>(NAME.length()));
    }
    return static_cast<int>(NAME.trimmed().size());
}

std::string viewer_date_text(const State& s, bool refresh) {
    static const rt::Format start("(A,F0.2,1X,2(A,1X,I0))"), update("(A,F0.3,1X,2(A,1X,I0))");
    std::string text =
        (refresh ? update : start).write({"    Julian day = ", s.JDAY, s.MONTH, s.GDAY, ",", s.YEAR}).front();
    // Shorter texts get trailing blanks and longer ones lose their end, so the year goes first.
    text.resize(DATE_LENGTH, ' ');
    return text;
}

// Must run before GRAPH_COPY, which writes into the two arrays allocated here.
// update_array_viewers takes a null VIEW_ARRAY as the sign that this has not happened.
void GRAPH(State& s) {
    s.VIEWER_HANDLE.fill(0);  // allocated with the state, one slot per variable
    int status = 0;
    rt::av::agl_allocate(s.VIEW_ARRAY, s.KMX, s.IMX, status);
    rt::av::agl_allocate(s.VIEW_ACTIVE, s.KMX, s.IMX, status);
}

void GRAPH_COPY(State& s, rt::View2<float> SOURCE, double FILL, float SCALE) {
    const rt::View2<float>& view = s.VIEW_ARRAY;
    const rt::View2<float>& active = s.VIEW_ACTIVE;
    // Both arrays are shared by all slots, so they are reset in full; otherwise cells outside the
    // present active ranges would keep the values of the variable copied before.
    std::fill_n(view.data(), view.size(), static_cast<float>(FILL));
    std::fill_n(active.data(), active.size(), 0.0f);
    for (int jw = 1; jw <= s.NWB; ++jw)
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
            for (int i = s.CUS(jb); i <= s.DS(jb); ++i)
                for (int k = s.KTWB(jw); k <= s.KB(i); ++k) {
                    // SCALE applies to the model values only, not to FILL: with SCALE 1000 and
                    // FILL -1, a source of 0.02 becomes 20 while an inactive cell stays at -1.
                    view(k, i) = SCALE * SOURCE(k, i);
                    active(k, i) = 1.0f;
                }
}

void GRAPH_START(State& s, int SLOT, rt::View2<float> SOURCE, const rt::Text<43>& NAME, double LOW, double HIGH,
                 float SCALE, int& NAMELEN) {
    // Set before the caption is built, and handed back so that each refresh cuts the name at the
    // same place.
    NAMELEN = viewer_name_length(NAME);
    const std::string text = caption(NAME, NAMELEN, viewer_date_text(s, false));
    GRAPH_COPY(s, SOURCE, LOW, SCALE);

    using namespace rt::av;
    int status = 0;
    OleInitialize(nullptr);
    FAGLSTARTWATCH(s.VIEW_ARRAY, status);
    // A reference, so the handle stays in the state under its slot, where GRAPH_UPDATE looks it
    // up.
    int& handle = s.VIEWER_HANDLE(SLOT);
    FAVSTARTVIEWER(s.units.path_of("viewer_" + std::to_string(SLOT) + ".png"), handle, status);
    FAVSETPRECISION(handle, 1, status);
    FAVSETARRAY(handle, s.VIEW_ARRAY, status);
    FAVSETIMAGEORIENTATION(handle, 2, status);
    FAVSETARRAYNAME(handle, text, NAMELEN + DATE_LENGTH, status);
    FAVSETRESOLUTION(handle, 1, status);
    FAVSETRESOLUTIONAUTOADJUST(handle, 0, status);
    FAVSETGRAPHTYPE(handle, 2, status);
    // A negative HIGH only skips the fixed range; LOW has still been used as the fill value.
    if (HIGH >= 0.0) {
        FAVSETPALETTEAUTOADJUST(handle, 0, status);
        FAVSETPALETTERANGE(handle, LOW, HIGH, status);
    }
    FAVSETSHOWPALETTE(handle, 1, status);
    // Dimension 2 is the segment and dimension 1 the layer, matching the (k, i) indexing of
    // VIEW_ARRAY. The numbers 14 and 12 are the lengths of the texts and must change with them.
    FAVSETDIMNAME(handle, 2, "Segment number", 14, status);
    FAVSETDIMNAME(handle, 1, "Layer number", 12, status);
    // Beyond the calls above: the cells outside the active grid, and the unit, for the picture.
    FAGLSTARTWATCH(s.VIEW_ACTIVE, status);
    FAVSETACTIVEMASK(handle, s.VIEW_ACTIVE, status);
    const std::string units = name_units(NAME);
    FAVSETUNITS(handle, units, static_cast<int>(units.size()), status);
    FAVSHOWWINDOW(handle, 1, status);
}

// Needs a slot already opened by GRAPH_START; palette range, unit and dimension names are not set
// again here.
void GRAPH_UPDATE(State& s, int SLOT, rt::View2<float> SOURCE, const rt::Text<43>& NAME, double LOW, float SCALE,
                  int NAMELEN) {
    const std::string text = caption(NAME, NAMELEN, viewer_date_text(s, true));
    GRAPH_COPY(s, SOURCE, LOW, SCALE);

    using namespace rt::av;
    int status = 0;
    const int handle = s.VIEWER_HANDLE(SLOT);
    FAVSETARRAYNAME(handle, text, NAMELEN + DATE_LENGTH, status);
    FAVSETSHOWPALETTE(handle, 1, status);
    // Comes last, once the array and caption hold the new values.
    FAVUPDATE(handle, 1, status);
}

void start_array_viewers(State& s) {
    GRAPH(s);
    for (int j = 1; j <= s.NHY; ++j)
        if (s.HGRAPH_ON(j))
            GRAPH_START(s, j, s.HYD.plane(j), s.HNAME(j), s.HGRAPH1(j), s.HGRAPH2(j), 1.0f, s.VIEW_NAMELEN(j));
    // Slots continue after the previous group: with NHY = 15 and NCT = 20, constituent 3 takes
    // slot 18 and derived constituent 2 slot 37. VIEW_NAMELEN uses the same numbering.
    for (int jc = 1; jc <= s.NCT; ++jc)
        if (s.CGRAPH_ON(jc))
            GRAPH_START(s, s.NHY + jc, s.CONC_KIN.plane(jc), s.CNAMEL(jc), s.CGRAPH1(jc), s.CGRAPH2(jc), s.CMULT(jc),
                        s.VIEW_NAMELEN(s.NHY + jc));
    for (int jd = 1; jd <= s.NDC; ++jd)
        if (s.CDGRAPH_ON(jd))
            GRAPH_START(s, s.NHY + s.NCT + jd, s.CDER.plane(jd), s.CDNAMEL(jd), s.CDGRAPH1(jd), s.CDGRAPH2(jd),
                        s.CDMULT(jd), s.VIEW_NAMELEN(s.NHY + s.NCT + jd));
}

void update_array_viewers(State& s) {
    // Nothing to refresh before the viewers are started.
    if (s.VIEW_ARRAY.data() == nullptr) return;
    // Switches and slot numbers must match those at the start: a variable switched on later would
    // have the zero handle left by GRAPH and no name length from GRAPH_START.
    for (int j = 1; j <= s.NHY; ++j)
        if (s.HGRAPH_ON(j)) GRAPH_UPDATE(s, j, s.HYD.plane(j), s.HNAME(j), s.HGRAPH1(j), 1.0f, s.VIEW_NAMELEN(j));
    for (int jc = 1; jc <= s.NCT; ++jc)
        if (s.CGRAPH_ON(jc))
            GRAPH_UPDATE(s, s.NHY + jc, s.CONC_KIN.plane(jc), s.CNAMEL(jc), s.CGRAPH1(jc), s.CMULT(jc),
                         s.VIEW_NAMELEN(s.NHY + jc));
    for (int jd = 1; jd <= s.NDC; ++jd)
        if (s.CDGRAPH_ON(jd))
            GRAPH_UPDATE(s, s.NHY + s.NCT + jd, s.CDER.plane(jd), s.CDNAMEL(jd), s.CDGRAPH1(jd), s.CDMULT(jd),
                         s.VIEW_NAMELEN(s.NHY + s.NCT + jd));
}

}  // namespace y4
