// CHECK_INITIAL_PROFILES: opens the vertical and longitudinal initial-profile files each
// waterbody needs, reports each that cannot be opened and writes a template "lpr_wb<n>.npt" in
// place of a missing longitudinal file, then builds the initial temperatures T2, concentrations
// C2 and ice thicknesses ICETH of the active cells. The files' values are not checked.
#include <string>
#include <string_view>
#include <vector>

#include "preprocessor/checks/grid_checks.hpp"
#include "preprocessor/reading/card_reader.hpp"
#include "preprocessor/state/findings.hpp"
#include "runtime/errors.hpp"

namespace pre {

namespace {

constexpr std::string_view kNoVertical =
    "Vertical initial conditions for temperature or constituents, but could not open ";
constexpr std::string_view kNoLongitudinal =
    "Longitudinal/vertical initial conditions for temperature or constituents, but could not open ";
constexpr std::string_view kTemplateTitle = "Longitudinal/vertical initial constituents concentrations";

// One profile: a skipped record, the label into CARD_HEADER, nine values a record.
const rt::Format& block_format() {
    static const rt::Format f("(/A8/(8X,9F8.0))");
    return f;
}

bool open_old(PreState& s, int unit, const N72& name) {
    try {
        s.units.open(unit, name.trimmed(), rt::Status::Old);
        return true;
    } catch (const rt::InputError&) {
        s.units.close(unit);
        return false;
    }
}

// Reads one block into cell(first) .. cell(last), cell(K) naming the value of layer K.
template <class Cell>
void read_block(PreState& s, int unit, int first, int last, Cell cell) {
    Items items;
    items.add(s.CARD_HEADER);
    for (int k = first; k <= last; ++k) items.add(cell(k));
    s.units.read(unit, block_format(), items.span());
}

// A longitudinal block: a fault or the end of the file ends this read only; the values already
// taken stay and the rest keep what they held.
template <class Cell>
void read_longitudinal_block(PreState& s, int unit, bool readable, int first, int last, Cell cell) {
    if (!readable) return;
    try {
        read_block(s, unit, first, last, cell);
    } catch (const rt::InputError&) {
    }
}

class Profiles {
public:
    Profiles(PreState& s, int jw) : s_(s), jw_(jw), grid_(s.LAYERS_IN_GRID && s.WB_IN_GRID(jw)) {}

    void run() {
        if (s_.VERT_PROFILE(jw_)) vertical_file();
        if (s_.LONG_PROFILE(jw_)) longitudinal_file();
        if (!grid_) return;
        temperatures_and_ice();
        concentrations();
        profile_limits();
    }

private:
    int kt() const { return s_.KTWB(jw_); }

    // Calls f(I) for every active segment of the waterbody, branch by branch.
    template <class F>
    void each_active_segment(F f) {
        for (int jb = s_.BS(jw_); jb <= s_.BE(jw_); ++jb)
            for (int i = s_.CUS(jb); i <= s_.DS(jb); ++i) f(i);
    }

    void vertical_file() {
        const int unit = s_.VPR(jw_);
        if (!open_old(s_, unit, s_.VPRFN(jw_))) {
            report_error(s_, s_.layouts.A, {std::string(kNoVertical) + s_.VPRFN(jw_).str()});
            return;
        }
        s_.units.read_list(unit, {});  // the title
        if (!grid_) return;
        const int kbmax = s_.KBMAX(jw_);
        if (s_.VERT_TEMP(jw_)) read_block(s_, unit, kt(), kbmax, [&](int k) -> float& { return s_.TVERT(k, jw_); });
        if (!s_.CONSTITUENTS) return;
        for (int jc = 1; jc <= s_.NCT; ++jc)
            if (s_.VERT_CONC(jc, jw_))
                read_block(s_, unit, kt(), kbmax, [&](int k) -> float& { return s_.CVERT(k, jc, jw_); });
    }

    void longitudinal_file() {
        const int unit = s_.LPR(jw_);
        if (open_old(s_, unit, s_.LPRFN(jw_))) {
            std::string title;
            readable_ = true;
            s_.units.read_line(unit, title);
            return;
        }
        report_error(s_, s_.layouts.A, {std::string(kNoLongitudinal) + s_.LPRFN(jw_).str()});
        write_template(unit);
    }

    // The longitudinal file as it would be read, every value 0.0: the temperature blocks, each
    // longitudinal constituent's blocks, then the sediment blocks. The unit stays connected.
    void write_template(int unit) {
        s_.units.open(unit, "lpr_wb" + std::to_string(jw_) + ".npt", rt::Status::Replace);
        s_.units.write(unit, s_.layouts.A, {kTemplateTitle});
        if (!grid_) return;
        static const rt::Format label_segment("(/10A,3X,A,I0/(:8X,9F8.3))");
        static const rt::Format label_blank_segment("(/10A,3X,A,1X,I0/(:8X,9F8.3))");
        if (s_.LONG_TEMP(jw_)) template_blocks(unit, label_segment, "TEMP    ", "     T2I", "Segment ");
        for (int jc = 1; jc <= s_.NCT; ++jc)
            if (s_.LONG_CONC(jc, jw_))
                template_blocks(unit, label_blank_segment, s_.CNAME(jc).view(), "     C2I", "Segment");
        if (s_.LONG_SEDIMENT(jw_)) template_blocks(unit, label_segment, "SED     ", "   SEDCI", "Segment ");
    }

    void template_blocks(int unit, const rt::Format& layout, std::string_view name, std::string_view column,
                         std::string_view segment) {
        each_active_segment([&](int i) {
            std::vector<rt::OutItem> items{name};
            for (int n = 0; n < 9; ++n) items.emplace_back(column);
            items.emplace_back(segment);
            items.emplace_back(i);
            for (int k = kt(); k <= s_.KB(i); ++k) items.emplace_back(0.0f);
            s_.units.write(unit, layout, items);
        });
    }

    void temperatures_and_ice() {
        const int unit = s_.LPR(jw_);
        for (int jb = s_.BS(jw_); jb <= s_.BE(jw_); ++jb)
            for (int i = s_.CUS(jb) - 1; i <= s_.DS(jb) + 1; ++i) s_.ICETH(i) = s_.ICEI(jw_);
        each_active_segment([&](int i) {
            if (s_.LONG_TEMP(jw_))
                read_longitudinal_block(s_, unit, readable_, kt(), s_.KB(i), [&](int k) -> float& { return s_.T2(k, i); });
            for (int k = kt(); k <= s_.KB(i); ++k) {
                if (s_.ISO_TEMP(jw_)) s_.T2(k, i) = s_.T2I(jw_);
                if (s_.VERT_TEMP(jw_)) s_.T2(k, i) = s_.TVERT(k, jw_);
            }
        });
    }

    void concentrations() {
        const int unit = s_.LPR(jw_);
        for (int j = 1; j <= s_.NAC; ++j) {
            const int jc = s_.CN(j);
            rt::View2<float> c2 = s_.C2.plane(jc);
            each_active_segment([&](int i) {
                if (s_.LONG_CONC(jc, jw_))
                    read_longitudinal_block(s_, unit, readable_, kt(), s_.KB(i), [&](int k) -> float& { return c2(k, i); });
                for (int k = kt(); k <= s_.KB(i); ++k) {
                    if (s_.ISO_CONC(jc, jw_)) c2(k, i) = s_.C2IWB(jc, jw_);
                    if (s_.VERT_CONC(jc, jw_)) c2(k, i) = s_.CVERT(k, jc, jw_);
                }
            });
        }
    }

    // The file a cell's initial value came from, when a profile file gave it.
    const N72* source(bool vertical, bool longitudinal) const {
        if (vertical) return &s_.VPRFN(jw_);
        if (longitudinal) return &s_.LPRFN(jw_);
        return nullptr;
    }

    // A profile file's value no water body has (a temperature outside -5..100 deg C, a
    // concentration outside 0..1.0E+06 g/m^3): an error for the first such cell of the waterbody
    // and quantity, naming the cell and the file.
    void profile_limits() {
        static const rt::Format layout("(2(A,I0),A,E10.3,3A,I0,A,I0)");
        const std::string in_waterbody = " in waterbody ";
        if (const N72* file = source(s_.VERT_TEMP(jw_), s_.LONG_TEMP(jw_))) {
            bool reported = false;
            each_active_segment([&](int i) {
                for (int k = kt(); k <= s_.KB(i) && !reported; ++k) {
                    const float t = s_.T2(k, i);
                    if (t >= -5.0f && t <= 100.0f) continue;
                    reported = true;
                    report_error(s_, layout, {"Initial temperature [T2(", k, ",", i, ")=", t,
                                              "] outside -5 to 100 deg C from ", file->trimmed(), in_waterbody, jw_});
                }
            });
        }
        for (int j = 1; j <= s_.NAC; ++j) {
            const int jc = s_.CN(j);
            const N72* file = source(s_.VERT_CONC(jc, jw_), s_.LONG_CONC(jc, jw_));
            if (file == nullptr) continue;
            bool reported = false;
            each_active_segment([&](int i) {
                for (int k = kt(); k <= s_.KB(i) && !reported; ++k) {
                    const float c = s_.C2(k, i, jc);
                    if (c >= 0.0f && c <= 1.0e6f) continue;
                    reported = true;
                    report_error(s_, layout, {"Initial concentration [C2(", k, ",", i, ")=", c,
                                              "] outside 0 to 1.0E+06 g/m^3 from ", file->trimmed(),
                                              " for constituent ", jc, in_waterbody, jw_});
                }
            });
        }
    }

    PreState& s_;
    const int jw_;
    const bool grid_;        // the waterbody's index ranges lie inside the arrays
    bool readable_ = false;  // the longitudinal file is open for reading (not the template)
};

}  // namespace

void CHECK_INITIAL_PROFILES(PreState& s) {
    s.screen.write_list("Initial conditions");
    for (int jw = 1; jw <= s.NWB; ++jw) Profiles(s, jw).run();
}

}  // namespace pre
