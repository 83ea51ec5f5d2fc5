// Unit 6 of the preprocessor: records go to the screen window of key 6.
#include "preprocessor/state/screen_unit.hpp"

#include <string>

namespace pre {

void ScreenUnit::write(const rt::Format& format, std::span<const rt::OutItem> items) {
    for (const std::string& record : format.write(items)) write_line(record);
}

void ScreenUnit::write_list(std::string_view text) {
    std::string line(" ");
    line += text;
    write_line(line);
}

void ScreenUnit::write_line(std::string_view line) {
    rt::Window* w = screen_.find(kUnit);
    if (!w) return;
    w->write_line(line);
    screen_.refresh();
}

}  // namespace pre
