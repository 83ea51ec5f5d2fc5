// The run-status windows of the waterbodies: layout and labels at set-up, values at each screen
// output, the end time and final message at the end of the run. Each entry ends with a refresh
// of the screen, which draws what changed when the run is on a terminal.
#include "model/output/screen.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "model/state/state.hpp"
#include "model/output/viewers.hpp"
#include "runtime/format/format.hpp"
#include "runtime/screen/screen.hpp"

namespace y4 {

namespace {

const char* const VERSION = "TAVRIN-Y4 V3.1";
constexpr char DEGREE = static_cast<char>(248);  // the window character set's degree sign
constexpr int FIRST_LIST_ROW = 15;
constexpr int MIN_ROWS = 25;

// The window's edit formats, parsed once and shared, unchanged, by every window of every run.
struct ScreenFormats {
    rt::Format days_hours{"(I6,' days',F6.2,'  hrs')"};
    rt::Format date{"(A13,I3,',',I5)"};
    rt::Format step_at{"(I6,' sec at (',I0,',',I0,')')"};
    rt::Format whole6{"(I6)"};
    rt::Format whole7{"(I7)"};
    rt::Format percent{"(F0.1)"};
    rt::Format clock{"(A8)"};
    rt::Format value{"(F7.2)"};
    rt::Format exponent{"(E7.1)"};
    rt::Format list{"(8F8.2)"};  // a flow list, eight values to a line
};

const ScreenFormats& formats() {
    static const ScreenFormats f;
    return f;
}

// The first record of a format, blank-padded or cut to `width` characters.
std::string field(const rt::Format& format, std::initializer_list<rt::OutItem> items, std::size_t width) {
    std::string text = format.write(items).front();
    text.resize(width, ' ');
    return text;
}

void put(rt::Window& w, int row, int column, std::string_view text) {
    SCREEN_CURSOR(w, column, row);
    w.write_text(text);
}

// Time of day as hh:mm:ss.
std::string time_of_day(const State& s) {
    if (!s.clock) return "00:00:00";
    const std::string t = s.clock->time();
    if (t.size() < 6) return "00:00:00";
    return t.substr(0, 2) + ":" + t.substr(2, 2) + ":" + t.substr(4, 2);
}

// Lines taken by a list of n values, eight to a line.
int list_lines(int n) { return std::max(1, (n + 7) / 8); }

// "(I6,' days',F6.2,'  hrs')" for a day count, in 24 characters.
std::string days_hours(float day) {
    const int whole = static_cast<int>(day);
    return field(formats().days_hours, {whole, (day - static_cast<float>(whole)) * 24.0f}, 24);
}

// One list of the inflow/outflow block: what it shows, under which label and when.
struct FlowList {
    const char* label;
    const rt::Array1<float>* values;
    int label_count;  // values that set-up reserves lines for
    int count;        // values shown at a refresh
    bool shown;
};

std::vector<FlowList> flow_lists(const State& s) {
    const bool tributaries = s.NTR > 0;
    return {
        {"[QIN]  =", &s.QIN, s.NBR, s.NBR, true},
        {"[TIN]  =", &s.TIN, s.NBR, s.NBR, true},
        {"[QTR]  =", &s.QTR, s.NTR, s.JTT, tributaries},
        {"[TTR]  =", &s.TTR, s.NTR, s.JTT, tributaries},
        {"[QDTR] =", &s.QDTR, s.NBR, s.NBR, s.DIST_TRIB_ANY},
        {"[TDTR] =", &s.TDTR, s.NBR, s.NBR, s.DIST_TRIB_ANY},
        {"[QOUT] =", &s.QSUM, s.NBR, s.NBR, true},
        {"[QWD]  =", &s.QWD, s.NWD, s.JWD, s.WITHDRAWALS},
    };
}

// Rows the window needs: the block's lines with the end message below them, and no scrolling.
int window_rows(const State& s) {
    int lines = 0;
    for (const FlowList& l : flow_lists(s))
        if (l.shown) lines += list_lines(std::max(l.label_count, l.count));
    return std::max(MIN_ROWS, FIRST_LIST_ROW + lines + 2);
}

}  // namespace

void SCREEN_CURSOR(rt::Window& window, int column, int row) { window.set_text_position(row, column); }

void SCREEN_SETUP(State& s) {
    if (!s.screen) return;
    const int jw = s.JW;

    s.DIST_TRIB_ANY = false;
    for (int jb = 1; jb <= s.NBR; ++jb) s.DIST_TRIB_ANY = s.DIST_TRIB_ANY || s.DIST_TRIB(jb);

    // The window, maximised and painted bright blue with bright white text.
    const std::string title = std::string(VERSION) + " - Run parameters for waterbody " + std::to_string(jw);
    rt::Window& w = s.screen->open(jw, title, window_rows(s), 80);
    w.maximise();
    const int width = w.pixel_width(), height = w.pixel_height();
    w.set_background(9);
    w.set_text_colour(15);
    w.set_draw_colour(9);
    w.rectangle(0, 0, width, height);
    w.flood_fill(1, 1, 9);
    const std::string start = time_of_day(s);

    // Time parameters.
    put(w, 1, 2, "Time Parameters");
    put(w, 3, 2, "[GDAY]   =             ,");
    put(w, 4, 2, "[JDAY]   =              ");
    put(w, 5, 2, "[ELTM]   =              ");
    put(w, 6, 2, "[DLT]    =         sec  ");
    put(w, 7, 2, "[MINDLT] =         sec  ");
    put(w, 8, 2, "   at    =  ");
    put(w, 9, 2, "[DLTAV]  =       sec   ");
    put(w, 10, 2, "[NIT]    =              ");
    put(w, 11, 2, "[NV]     =       =");

    // Meteorology.
    const std::string celsius = std::string(10, ' ') + DEGREE + "C";
    put(w, 1, 36, "Meteorology");
    put(w, 3, 36, "[TAIR] =" + celsius);
    put(w, 4, 36, "[TDEW] =" + celsius);
    put(w, 5, 36, "[WIND] =          m/s");
    put(w, 6, 36, "[PHI]  =          rad");
    put(w, 7, 36, "[CLOUD]=");
    put(w, 8, 36, "[ET]   =" + celsius);
    put(w, 9, 36, "[CSHE] =          m/s");
    put(w, 10, 36, "[SRO]  =          W/m^2");

    // Run times and water surface.
    put(w, 1, 60, "Run times");
    put(w, 3, 60, "Start   =");
    put(w, 4, 60, "Current =");
    put(w, 6, 60, "Water surface");
    put(w, 8, 60, "[KT]   =");
    put(w, 9, 60, "[ELKT] =          m");
    put(w, 10, 60, "[ZMIN] =          m");
    put(w, 11, 60, "[IZMIN]=");
    put(w, 3, 71, start);

    // Inflow/outflow block: each shown label below the lines of the list before it.
    put(w, 13, 2, "Inflow/Outflow (m^3/s)");
    int row = FIRST_LIST_ROW, previous_lines = 0;
    for (const FlowList& l : flow_lists(s)) {
        if (!l.shown) continue;
        row += previous_lines;
        put(w, row, 2, l.label);
        previous_lines = list_lines(l.label_count);
    }
    s.SCREEN_ROW = row;

    if (s.START_VIEWERS) {
        start_array_viewers(s);
        s.START_VIEWERS = false;
    }
    s.screen->refresh();
}

void SCREEN_UPDATE(State& s) {
    if (!s.screen) return;
    const int jw = s.JW;
    rt::Window* wp = s.screen->find(jw);
    if (!wp) return;
    rt::Window& w = *wp;
    s.screen->to_front(jw);
    const std::string now = time_of_day(s);
    const ScreenFormats& f = formats();

    // Time parameters.
    put(w, 3, 12, field(f.date, {s.MONTH, s.GDAY, s.YEAR}, 24));
    put(w, 4, 12, days_hours(s.JDAY));
    put(w, 5, 12, days_hours(s.ELTMJD));
    put(w, 6, 12, field(f.step_at, {static_cast<int>(s.DLTSNP), s.KLOC, s.ILOC}, 24));
    put(w, 7, 12, field(f.step_at, {static_cast<int>(s.MINDLT), s.KMIN, s.IMIN}, 24));
    put(w, 8, 12, days_hours(s.JDMIN));
    put(w, 9, 12, field(f.whole6, {static_cast<int>(s.DLTAV)}, 6));
    put(w, 10, 12, field(f.whole6, {s.NIT}, 6));
    put(w, 11, 12, field(f.whole6, {s.NV}, 6));
    // No step completed yet: no share of rejected steps rather than a division by zero.
    const float share = s.NIT > 0 ? 100.0f * static_cast<float>(s.NV) / static_cast<float>(s.NIT) : 0.0f;
    std::string percent = f.percent.write({share}).front();
    while (!percent.empty() && percent.back() == ' ') percent.pop_back();
    put(w, 11, 21, percent + " %");

    // Run time and water surface.
    put(w, 4, 71, field(f.clock, {now}, 8));
    put(w, 8, 70, field(f.whole7, {s.KT}, 7));
    put(w, 9, 70, field(f.value, {s.ELKT(jw)}, 7));
    put(w, 10, 70, field(f.value, {s.ZMIN(jw)}, 7));
    put(w, 11, 70, field(f.whole7, {s.IZMIN(jw)}, 7));

    // Meteorology, with the surface exchange at the downstream segment of branch 1.
    const int ids = s.DS(1);
    put(w, 3, 46, field(f.value, {s.TAIR(jw)}, 7));
    put(w, 4, 46, field(f.value, {s.TDEW(jw)}, 7));
    put(w, 5, 46, field(f.value, {s.WIND(jw)}, 7));
    put(w, 6, 46, field(f.value, {s.PHI(jw)}, 7));
    put(w, 7, 46, field(f.value, {s.CLOUD(jw)}, 7));
    put(w, 8, 46, field(f.value, {s.ET(ids)}, 7));
    put(w, 9, 46, field(f.exponent, {s.CSHE(ids)}, 7));
    put(w, 10, 46, field(f.value, {s.SRON(jw)}, 7));

    // Inflow/outflow lists, eight values to a line, one line after another.
    s.SCREEN_ROW = FIRST_LIST_ROW;
    for (const FlowList& l : flow_lists(s)) {
        if (!l.shown) continue;
        std::vector<rt::OutItem> items;
        for (int j = 1; j <= l.count; ++j) items.emplace_back((*l.values)(j));
        for (std::string line : f.list.write(items)) {
            line.resize(64, ' ');
            put(w, s.SCREEN_ROW, 11, line);
            ++s.SCREEN_ROW;
        }
    }

    if (s.UPDATE_VIEWERS) {
        update_array_viewers(s);
        s.UPDATE_VIEWERS = false;
    }
    s.screen->refresh();
}

void SCREEN_END(State& s, int JW, std::string_view message) {
    if (!s.screen) return;
    rt::Window* wp = s.screen->find(JW);
    if (!wp) return;
    rt::Window& w = *wp;
    s.screen->to_front(JW);
    const std::string end = time_of_day(s);
    put(w, 4, 60, "End     =");
    put(w, 4, 71, end);
    SCREEN_CURSOR(w, 2, s.SCREEN_ROW + 1);
    w.write_line(message);
    s.screen->refresh();
}

}  // namespace y4
