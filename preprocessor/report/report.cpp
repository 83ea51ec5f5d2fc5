// WRITE_REPORT: the pre.opt report, written after every check whatever they found, section by
// section in its fixed order; and the one writer all its records go through.
#include "preprocessor/report/report.hpp"

namespace pre {

namespace {
// True when the layout's first item, inside its opening parentheses, is ":".
bool colon_led(std::string_view format) {
    for (char c : format) {
        if (c != '(' && c != ' ') return c == ':';
    }
    return false;
}
}  // namespace

void report(PreState& s, std::string_view format, std::span<const rt::OutItem> items) {
    // A layout that starts with ":" writes nothing when it has no items (no tributaries, no
    // withdrawals); the engine, like the model's records, would write one empty line.
    if (items.empty() && colon_led(format)) return;
    auto it = s.REPORT_FORMATS.find(format);
    if (it == s.REPORT_FORMATS.end()) it = s.REPORT_FORMATS.emplace(std::string(format), rt::Format(format)).first;
    s.units.write(REPORT_UNIT, it->second, items);
}

std::string printer_codes(const PreState& s) {
    const std::string e(1, s.ESC);
    if (s.PRINTER_II) return e + "E" + e + "(s16.66H" + e + "(10U" + e + "&a8L" + e + "&l7E";
    if (s.PRINTER_III) return e + "E" + e + "&l6.0C" + e + "(s0p16.67h8.5v0s0b0T" + e + "(10U" + e + "&a8L" + e + "&l7E";
    if (s.PRINTER_IV) return e + "E" + e + "&l6.0c7E" + e + "(s0p16.67h8.5v0s0b0T" + e + "(10U" + e + "&a8L";
    return {};
}

void WRITE_REPORT(PreState& s) {
    s.screen.write_list("Preprocessor output");
    report_settings(s);
    report_structures(s);
    if (s.CONSTITUENTS) {
        report_constituents(s);
        report_statistics(s);
    }
    report_water_balance(s);
    // The statistics stand a second time, unchanged, after the water balance.
    if (s.CONSTITUENTS) report_statistics(s);
    report_geometry(s);
}

}  // namespace pre
