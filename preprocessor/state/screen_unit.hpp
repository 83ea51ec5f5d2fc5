// Unit 6 of the preprocessor: every record written to it becomes a line of the screen window
// of key 6, and the screen is refreshed so that a terminal shows the run's progress.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

#include "runtime/format/format.hpp"
#include "runtime/screen/screen.hpp"

namespace pre {

class ScreenUnit {
public:
    static constexpr int kUnit = 6;
    explicit ScreenUnit(rt::Screen& screen) : screen_(screen) {}

    rt::Screen& screen() { return screen_; }
    bool is_open() const { return screen_.has(kUnit); }
    // Records written before the window is open are dropped (there is nowhere to show them).
    void write(const rt::Format& format, std::span<const rt::OutItem> items);
    void write(const rt::Format& format, std::initializer_list<rt::OutItem> items) {
        write(format, std::span<const rt::OutItem>(items.begin(), items.size()));
    }
    // List-directed text: one blank, then the text.
    void write_list(std::string_view text);
    void write_line(std::string_view line);

private:
    rt::Screen& screen_;
};

}  // namespace pre
