// The array viewers of a run: the copy into the shown array (scale on the active cells, the
// palette's low value elsewhere, the mask of active cells), the name part of the caption, the
// date text, and the start and refresh of one viewer picture per shown variable with its unit.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "model/output/viewers.hpp"
#include "model/setup/process_setup.hpp"
#include "model/state/state.hpp"
#include "runtime/viewer/picture.hpp"
#include "runtime/viewer/viewer.hpp"
#include "support/test_support.hpp"

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

// Waterbody 1 holds branch 1 (segments 2-4, current upstream segment 3) and branch 2 (segments
// 7-9); the surface is layer 2 and the bottoms differ by segment.
std::unique_ptr<y4::State> two_branch(const fs::path& dir) {
    auto p = std::make_unique<y4::State>(dir);
    y4::State& s = *p;
    s.NWB = 1, s.NBR = 2, s.IMX = 10, s.KMX = 6, s.NDAY = 1;
    s.NTR = 1, s.NWD = 1, s.NST = 1, s.NAL = 1;
    y4::allocate_state(s);
    s.BS(1) = 1, s.BE(1) = 2;
    s.US(1) = 2, s.DS(1) = 4, s.CUS(1) = 3;
    s.US(2) = 7, s.DS(2) = 9, s.CUS(2) = 7;
    s.KTWB(1) = 2;
    const int kb[] = {0, 0, 5, 4, 5, 0, 0, 3, 5, 4, 0};
    for (int i = 1; i <= s.IMX; ++i) s.KB(i) = kb[i];
    s.JDAY = 123.456f, s.MONTH = "June", s.GDAY = 5, s.YEAR = 2026;
    return p;
}

bool active(const y4::State& s, int k, int i) {
    const bool in_branch = (i >= 3 && i <= 4) || (i >= 7 && i <= 9);
    return in_branch && k >= 2 && k <= s.KB(i);
}

std::set<std::string> pictures(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

}  // namespace

// Active cells get SCALE·SOURCE; every other cell (above the surface, below the bottom, upstream
// of the current upstream segment, outside the branches) the fill, as a 4-byte real.
TEST(GraphCopy, ScalesActiveCellsAndFillsTheRest) {
    TempDir dir;
    auto p = two_branch(dir.path());
    y4::State& s = *p;
    y4::GRAPH(s);
    ASSERT_EQ(s.VIEW_ARRAY.extent1(), s.KMX);
    ASSERT_EQ(s.VIEW_ARRAY.extent2(), s.IMX);
    s.VIEW_ARRAY(1, 1) = 99.0f;  // left over from another viewer
    rt::Array2<float> source(s.KMX, s.IMX);
    for (int i = 1; i <= s.IMX; ++i)
        for (int k = 1; k <= s.KMX; ++k) source(k, i) = static_cast<float>(10 * i + k);
    const double fill = 0.1;  // not exact in 4 bytes
    y4::GRAPH_COPY(s, source.view(), fill, 2.5f);
    int shown = 0;
    for (int i = 1; i <= s.IMX; ++i)
        for (int k = 1; k <= s.KMX; ++k) {
            const float want = active(s, k, i) ? 2.5f * source(k, i) : 0.1f;
            EXPECT_EQ(s.VIEW_ARRAY(k, i), want) << "k=" << k << " i=" << i;
            EXPECT_EQ(s.VIEW_ACTIVE(k, i), active(s, k, i) ? 1.0f : 0.0f) << "k=" << k << " i=" << i;
            shown += active(s, k, i);
        }
    EXPECT_EQ(shown, 4 + 3 + 2 + 4 + 3);  // segments 3, 4, 7, 8, 9
}

TEST(ViewerCaption, NamePartLength) {
    const struct {
        const char* name;
        int length;
    } cases[] = {
        {"Dissolved oxygen, g/m^3", 17},                          // up to and with the comma
        {"Temperature [C], degrees", 16},                         // "]" + 1 and the comma agree
        {"U [m/s] x-velocity, horizontal", 19},                   // comma beyond "]" + 1
        {"[Q], flow", 4},                                         // "]" + 1 beyond the comma
        {"Phosphate [mg/l]", 17},                                 // "]" alone
        {"Tracer", 6},                                            // neither: the name trimmed
        {"   Age", 6},                                            // leading blanks kept, not cut
        {"", 0},
        {"..........................................]", 43},      // "]" in the last column
    };
    for (const auto& c : cases) EXPECT_EQ(y4::viewer_name_length(rt::Text<43>(c.name)), c.length) << c.name;
}

TEST(ViewerCaption, DateText) {
    TempDir dir;
    auto p = two_branch(dir.path());
    EXPECT_EQ(y4::viewer_date_text(*p, false), "    Julian day = 123.46 June      5, 2026   ");
    EXPECT_EQ(y4::viewer_date_text(*p, true), "    Julian day = 123.456 June      5, 2026  ");
}

// The start opens one viewer per variable whose switch is on, each writing its picture; the
// palette is fixed only when the high value is not below zero; a refresh redraws every viewer
// with the three-decimal date.
TEST(ArrayViewers, StartWritesOnePicturePerShownVariableAndRefreshRedraws) {
    TempDir dir;
    auto p = two_branch(dir.path());
    y4::State& s = *p;
    ASSERT_GE(s.NCT, 2);
    s.HGRAPH_ON(1) = true, s.HNAME(1) = "Horizontal velocity, m/s", s.HGRAPH1(1) = -0.5, s.HGRAPH2(1) = 0.5;
    s.HGRAPH_ON(4) = true, s.HNAME(4) = "Temperature", s.HGRAPH1(4) = 0.0, s.HGRAPH2(4) = -1.0;
    s.CGRAPH_ON(2) = true, s.CNAMEL(2) = "Tracer [g/m^3]", s.CGRAPH1(2) = 0.0, s.CGRAPH2(2) = 10.0, s.CMULT(2) = 1.0f;
    s.CDGRAPH_ON(3) = true, s.CDNAMEL(3) = "Total P, mg/l", s.CDGRAPH1(3) = 0.0, s.CDGRAPH2(3) = 0.0;
    s.CDMULT(3) = 1000.0f;
    const int slot_c = s.NHY + 2, slot_d = s.NHY + s.NCT + 3;

    y4::start_array_viewers(s);
    EXPECT_EQ(pictures(dir.path()), (std::set<std::string>{"viewer_1.png", "viewer_4.png",
                                                             "viewer_" + std::to_string(slot_c) + ".png",
                                                             "viewer_" + std::to_string(slot_d) + ".png"}));
    ASSERT_EQ(s.VIEWER_HANDLE.size(), s.NHY + s.NCT + s.NDC);
    for (int slot = 1; slot <= s.VIEWER_HANDLE.size(); ++slot) {
        const bool on = slot == 1 || slot == 4 || slot == slot_c || slot == slot_d;
        EXPECT_EQ(s.VIEWER_HANDLE(slot) != 0, on) << slot;
    }
    EXPECT_EQ(s.VIEW_NAMELEN(1), 20);
    EXPECT_EQ(s.VIEW_NAMELEN(slot_c), 15);

    // The picture: the cells outside the active grid in the inactive colour, the unit after the
    // name's comma by the colour bar, the name part drawn as caption.
    {
        rt::av::ViewerInfo info;
        ASSERT_TRUE(rt::av::viewer_info(s.VIEWER_HANDLE(1), info));
        EXPECT_TRUE(info.masked);
        EXPECT_EQ(info.units, "m/s");
        ASSERT_TRUE(rt::av::viewer_info(s.VIEWER_HANDLE(slot_c), info));
        EXPECT_EQ(info.units, "");  // "Tracer [g/m^3]" has no comma
        rt::av::PictureLayout L;
        ASSERT_TRUE(rt::av::viewer_picture_layout(s.VIEWER_HANDLE(1), L));
        EXPECT_EQ(L.rows, s.KMX);
        EXPECT_EQ(L.columns, s.IMX);
        EXPECT_EQ(L.title.rfind("Horizontal velocity,   Julian day = 123.46 June   5, 2026", 0), 0u) << L.title;
        const std::string png = testing_support::read_file(dir / "viewer_1.png");
        EXPECT_NE(png.find("Units"), std::string::npos);
        EXPECT_EQ(s.VIEW_ACTIVE(1, 3), 0.0f);  // above the surface
        EXPECT_EQ(s.VIEW_ACTIVE(2, 3), 1.0f);
    }

    struct Want {
        int slot;
        std::string name;
        bool fixed;
        double high;
    };
    const Want wants[] = {{1, "Horizontal velocity,", true, 0.5},
                          {4, "Temperature", false, 0.0},
                          {slot_c, "Tracer [g/m^3] ", true, 10.0},
                          {slot_d, "Total P,", true, 0.0}};
    for (const Want& w : wants) {
        rt::av::ViewerInfo info;
        ASSERT_TRUE(rt::av::viewer_info(s.VIEWER_HANDLE(w.slot), info)) << w.slot;
        EXPECT_EQ(info.caption, w.name + y4::viewer_date_text(s, false));
        EXPECT_EQ(info.palette_auto, !w.fixed) << w.slot;
        if (w.fixed) {
            EXPECT_EQ(info.high, w.high) << w.slot;
        }
        EXPECT_EQ(info.orientation, 2);
        EXPECT_TRUE(info.show_palette && info.shown);
        EXPECT_EQ(info.dim_names[0], "Layer number");
        EXPECT_EQ(info.dim_names[1], "Segment number");
        EXPECT_EQ(info.drawings, 1);
    }

    s.JDAY = 124.25f;
    y4::update_array_viewers(s);
    for (const Want& w : wants) {
        rt::av::ViewerInfo info;
        ASSERT_TRUE(rt::av::viewer_info(s.VIEWER_HANDLE(w.slot), info));
        EXPECT_EQ(info.drawings, 2) << w.slot;
        EXPECT_EQ(info.caption, w.name + "    Julian day = 124.250 June      5, 2026  ");
    }
    // The shared array holds what was copied last: the derived constituent, scaled.
    s.CDER(2, 3, 3) = 0.004f;
    y4::update_array_viewers(s);
    EXPECT_EQ(s.VIEW_ARRAY(2, 3), 1000.0f * 0.004f);
}

TEST(ArrayViewers, NoSwitchOnAllocatesButOpensNothing) {
    TempDir dir;
    auto p = two_branch(dir.path());
    y4::State& s = *p;
    y4::start_array_viewers(s);
    EXPECT_EQ(s.VIEWER_HANDLE.size(), s.NHY + s.NCT + s.NDC);
    EXPECT_EQ(s.VIEW_ARRAY.size(), static_cast<std::size_t>(s.KMX) * s.IMX);
    for (int slot = 1; slot <= s.VIEWER_HANDLE.size(); ++slot) EXPECT_EQ(s.VIEWER_HANDLE(slot), 0);
    y4::update_array_viewers(s);
    EXPECT_TRUE(pictures(dir.path()).empty());
}
