// refuse_unsound_control (after the control file) and refuse_unsound_grid (after the initial
// geometry): the inputs whose run could not be sound. A keyword field is checked where the run
// reads it (a branch's inflow interpolation only with an upstream inflow, the constituent fields
// only with constituents on), against the words of runtime/control_keywords.hpp. A value is
// placed by the line its card's data begins at (CARD_LINE) and the layout of the card.
#include "model/setup/refusals.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/setup/refuse.hpp"
#include "model/state/messages.hpp"
#include "model/state/state.hpp"
#include "runtime/control_keywords.hpp"
#include "runtime/errors.hpp"

namespace y4 {
namespace {

namespace kw = rt::control_keywords;

bool on(const rt::Keyword& k) { return k == "      ON"; }

// Lines a list of n values takes: nine a line, one line when there is nothing to read.
int lines_of(int n) { return std::max(1, (n + 8) / 9); }
// Column of the v-th value (1-based) of a list whose fields begin in column 9.
int list_column(int v) { return 9 + 8 * ((v - 1) % 9); }
int list_line(int v) { return (v - 1) / 9; }

std::string indexed(std::string_view name, int i) { return std::string(name) + "(" + std::to_string(i) + ")"; }
std::string indexed(std::string_view name, int i, int j) {
    return std::string(name) + "(" + std::to_string(i) + "," + std::to_string(j) + ")";
}

// Refuses at line `offset` of card `card`'s data and at `column` (0: the whole line).
[[noreturn]] void refuse_field(const State& s, int card, int offset, int column, const std::string& what) {
    refuse_at_card(s, card, offset, what, column);
}

// A keyword value `name` of field `field` at line `offset` and `column` of the field's card.
void keyword(const State& s, std::string_view field, const std::string& name, const rt::Keyword& k, int offset,
             int column) {
    const kw::Field& f = kw::field(field);
    const std::string_view text = k.view();
    if (kw::is_word(text, f.words)) return;
    if (const std::size_t tab = text.find('\t'); tab != std::string_view::npos)
        refuse_field(s, f.card, offset, column + static_cast<int>(tab),
                     name + " holds a tab character in column " + std::to_string(column + static_cast<int>(tab)) +
                         "; the fields of the control file are counted in columns, so write blanks in place of tabs");
    refuse_field(s, f.card, offset, column,
                 name + " = \"" + std::string(text) + "\" is not a word of this field; it takes " +
                     kw::listed(f.words) + ", right-adjusted in its 8 columns");
}

// Field `pos` (1-based) of the line of object j of a card with one line for each object.
template <class Keywords>
void per_object(const State& s, std::string_view field, const Keywords& a, int j, int pos) {
    keyword(s, field, indexed(field, j), a(j), j - 1, 9 + 8 * (pos - 1));
}
// Field `pos` of a card of one line.
void single(const State& s, std::string_view field, const rt::Keyword& k, int pos) {
    keyword(s, field, std::string(field), k, 0, 9 + 8 * (pos - 1));
}
// Value v of a list of nine values a line.
template <class Keywords>
void in_list(const State& s, std::string_view field, const Keywords& a, int v) {
    keyword(s, field, indexed(field, v), a(v), list_line(v), list_column(v));
}
// Value v of row r of a card of rows, each row `per_row` values long; the value is k, named
// name(r, v) as the reader names it.
void in_row(const State& s, std::string_view field, const std::string& name, const rt::Keyword& k, int r, int v,
            int per_row) {
    keyword(s, field, name, k, (r - 1) * lines_of(per_row) + list_line(v), list_column(v));
}

// Whether branch jb takes an upstream inflow, and whether its upstream head is external: the
// branch classification of the switches, from the card values as read.
struct Upstream {
    bool flow = false, external = false;
};
Upstream upstream_of(const State& s, int jb) {
    const int u = s.UHS(jb);
    Upstream up{u == 0, u == -1};
    if (u == 0) return up;
    const int seg = std::abs(u);
    int jjb = 0;
    for (int j = 1; j <= s.NBR && jjb == 0; ++j)
        if (s.US(j) <= seg && seg <= s.DS(j)) jjb = j;
    if (jjb != 0 && seg == s.DS(jjb)) {
        if (s.DHS(jjb) == s.US(jb)) up.flow = true;
        if (u < 0) {  // the head segment becomes |U|: no longer the external head -1
            up.flow = true;
            up.external = false;
        }
    }
    return up;
}

void waterbody_keywords(const State& s) {
    const bool constituents = on(s.CCC);
    for (int jw = 1; jw <= s.NWB; ++jw) {
        per_object(s, "VISC", s.VISC, jw, 1);
        per_object(s, "CELC", s.CELC, jw, 2);
        per_object(s, "VBC", s.VBC, jw, 1);
        per_object(s, "EBC", s.EBC, jw, 2);
        per_object(s, "MBC", s.MBC, jw, 3);
        per_object(s, "PQC", s.PQC, jw, 4);
        per_object(s, "EVC", s.EVC, jw, 5);
        per_object(s, "PRC", s.PRC, jw, 6);
        per_object(s, "WINDC", s.WINDC, jw, 1);
        per_object(s, "QINC", s.QINC, jw, 2);
        per_object(s, "QOUTC", s.QOUTC, jw, 3);
        per_object(s, "HEATC", s.HEATC, jw, 4);
        per_object(s, "SLHTC", s.SLHTC, jw, 1);
        per_object(s, "SROC", s.SROC, jw, 2);
        per_object(s, "RHEVC", s.RHEVC, jw, 3);
        per_object(s, "METIC", s.METIC, jw, 4);
        per_object(s, "FETCHC", s.FETCHC, jw, 5);
        per_object(s, "ICEC", s.ICEC, jw, 1);
        if (on(s.ICEC(jw))) per_object(s, "SLICEC", s.SLICEC, jw, 2);
        per_object(s, "SLTRC", s.SLTRC, jw, 1);
        per_object(s, "FRICC", s.FRICC, jw, 7);
        per_object(s, "AZC", s.AZC, jw, 1);
        per_object(s, "AZSLC", s.AZSLC, jw, 2);
        per_object(s, "SNPC", s.SNPC, jw, 1);
        per_object(s, "SCRC", s.SCRC, jw, 1);
        per_object(s, "PRFC", s.PRFC, jw, 1);
        per_object(s, "SPRC", s.SPRC, jw, 1);
        per_object(s, "VPLC", s.VPLC, jw, 1);
        per_object(s, "CPLC", s.CPLC, jw, 1);
        per_object(s, "EXC", s.EXC, jw, 5);
        if (on(s.EXC(jw))) per_object(s, "EXIC", s.EXIC, jw, 6);
        for (int jh = 1; jh <= State::NHY; ++jh)
            in_row(s, "HPRWBC", indexed("HPRWBC", jh, jw), s.HPRWBC(jh, jw), jh, jw, s.NWB);
        if (!constituents) continue;
        // The water type decides the density only with the dissolved solids or salinity computed.
        const bool tds = s.NCT >= 1 && on(s.CAC(1));
        if (tds) per_object(s, "WTYPEC", s.WTYPEC, jw, 3);
        per_object(s, "SEDC", s.SEDC, jw, 1);
        per_object(s, "PRNSC", s.PRNSC, jw, 2);
        if (s.NDO >= 1 && s.NDO <= s.NCT && on(s.CAC(s.NDO))) per_object(s, "REAERC", s.REAERC, jw, 1);
        for (int je = 1; je <= s.NEP && je <= s.NEPT; ++je) {
            in_row(s, "EPIC", indexed("EPIC", jw, je), s.EPIC(jw, je), je, jw, s.NWB);
            in_row(s, "EPIPRC", indexed("EPIPRC", jw, je), s.EPIPRC(jw, je), je, jw, s.NWB);
        }
        for (int jc = 1; jc <= s.NCT; ++jc)
            in_row(s, "CPRWBC", indexed("CPRWBC", jc, jw), s.CPRWBC(jc, jw), jc, jw, s.NWB);
        for (int jf = 1; jf <= State::NFL; ++jf)
            in_row(s, "CFWBC", indexed("CFWBC", jf, jw), s.CFWBC(jf, jw), jf, jw, s.NWB);
        // The derived constituents: the first line of a row holds the name in columns 1-8 and
        // nine keywords, each further line nine more from column 1.
        const int per_row = 1 + std::max(0, (s.NWB - 9 + 8) / 9);
        for (int jd = 1; jd <= State::NDC; ++jd) {
            const int line = (jd - 1) * per_row + (jw <= 9 ? 0 : 1 + (jw - 10) / 9);
            const int column = jw <= 9 ? 9 + 8 * (jw - 1) : 1 + 8 * ((jw - 10) % 9);
            keyword(s, "CDWBC", indexed("CDWBC", jd, jw), s.CDWBC(jd, jw), line, column);
        }
    }
    // A salt water body whose salinity is not computed would take the density of fresh water.
    for (int jw = 1; jw <= s.NWB; ++jw) {
        if (!(s.WTYPEC(jw) == "    SALT")) continue;
        if (!constituents || s.NCT < 1 || !on(s.CAC(1)))
            refuse_field(s, 14, jw - 1, 25,
                         indexed("WTYPEC", jw) +
                             " = \"    SALT\" needs the constituents on (CCC = \"      ON\") and the salinity, "
                             "constituent 1, active (CAC(1) = \"      ON\"); without them the density is that of "
                             "fresh water");
    }
}

void branch_keywords(const State& s) {
    const bool constituents = on(s.CCC);
    for (int jb = 1; jb <= s.NBR; ++jb) {
        const Upstream up = upstream_of(s, jb);
        if (up.flow) per_object(s, "QINIC", s.QINIC, jb, 1);
        if (on(s.DTRC(jb))) per_object(s, "DTRIC", s.DTRIC, jb, 2);
        if (up.external || s.DHS(jb) == -1) per_object(s, "HDIC", s.HDIC, jb, 3);
        per_object(s, "DTRC", s.DTRC, jb, 1);
        if (s.DHS(jb) == 0) {
            const int nstr = std::min(s.NSTR(jb), s.STRIC.extent1());
            int before = 0;
            for (int k = 1; k < jb; ++k) before += lines_of(s.NSTR(k));
            for (int js = 1; js <= nstr; ++js) {
                keyword(s, "STRIC", indexed("STRIC", js, jb), s.STRIC(js, jb), before + list_line(js), list_column(js));
                keyword(s, "SINKC", indexed("SINKC", js, jb), s.SINKC(js, jb), before + list_line(js), list_column(js));
            }
        }
    }
    if (!constituents) return;
    // The inflow concentration switches of every active constituent.
    for (int jc = 1; jc <= s.NCT; ++jc) {
        if (!on(s.CAC(jc))) continue;
        for (int jb = 1; jb <= s.NBR; ++jb) {
            in_row(s, "CINBRC", indexed("CINBRC", jc, jb), s.CINBRC(jc, jb), jc, jb, s.NBR);
            if (on(s.DTRC(jb))) in_row(s, "CDTBRC", indexed("CDTBRC", jc, jb), s.CDTBRC(jc, jb), jc, jb, s.NBR);
        }
        for (int jw = 1; jw <= s.NWB; ++jw) {
            if (!on(s.PRC(jw))) continue;
            for (int jb = std::max(s.BS(jw), 1); jb <= std::min(s.BE(jw), s.NBR); ++jb)
                in_row(s, "CPRBRC", indexed("CPRBRC", jc, jb), s.CPRBRC(jc, jb), jc, jb, s.NBR);
        }
        for (int jt = 1; jt <= s.NTR; ++jt)
            in_row(s, "CINTRC", indexed("CINTRC", jc, jt), s.CINTRC(jc, jt), jc, jt, s.NTR);
    }
}

void structure_keywords(const State& s) {
    for (int j = 1; j <= s.NPI; ++j) {
        per_object(s, "PUPIC", s.PUPIC, j, 1);
        if (s.IDPI(j) != 0) per_object(s, "PDPIC", s.PDPIC, j, 1);
    }
    for (int j = 1; j <= s.NSP; ++j) {
        if (s.IDSP(j) != 0) {
            per_object(s, "PUSPC", s.PUSPC, j, 1);
            per_object(s, "PDSPC", s.PDSPC, j, 1);
        }
        per_object(s, "GASSPC", s.GASSPC, j, 1);
    }
    for (int j = 1; j <= s.NGT; ++j) {
        if (s.IDGT(j) != 0) {
            per_object(s, "PUGTC", s.PUGTC, j, 1);
            per_object(s, "PDGTC", s.PDGTC, j, 1);
        }
        per_object(s, "GASGTC", s.GASGTC, j, 1);
    }
    for (int j = 1; j <= s.NPU; ++j)
        if (s.IDPU(j) != 0) per_object(s, "PPUC", s.PPUC, j, 1);
    for (int j = 1; j <= s.NWD; ++j) in_list(s, "WDIC", s.WDIC, j);
    for (int j = 1; j <= s.NTR; ++j) {
        in_list(s, "PTRC", s.PTRC, j);
        in_list(s, "TRIC", s.TRIC, j);
    }
}

void run_keywords(const State& s) {
    single(s, "TSRC", s.TSRC, 1);
    single(s, "WDOC", s.WDOC, 1);
    single(s, "RSOC", s.RSOC, 1);
    single(s, "RSIC", s.RSIC, 3);
    single(s, "CCC", s.CCC, 1);
    if (!on(s.CCC)) return;
    single(s, "LIMC", s.LIMC, 2);
    for (int jc = 1; jc <= s.NCT; ++jc) keyword(s, "CAC", indexed("CAC", jc), s.CAC(jc), jc - 1, 9);
}

// TMEND before TMSTRT, and time-step dates that go back.
void time_control(const State& s) {
    if (s.TMEND < s.TMSTRT)
        refuse_field(s, 6, 0, 17,
                     "TMEND = " + shown(s.TMEND) + " is before TMSTRT = " + shown(s.TMSTRT) +
                         ": the run would end before it starts");
    const int n = std::min(s.NDLT, s.DLTD.extent1());
    for (int j = 1; j + 1 <= n; ++j)
        if (s.DLTD(j + 1) < s.DLTD(j))
            refuse_field(s, 8, list_line(j + 1), list_column(j + 1),
                         indexed("DLTD", j + 1) + " = " + shown(s.DLTD(j + 1)) + " is before " + indexed("DLTD", j) +
                             " = " + shown(s.DLTD(j)) + ": the time-step dates must not go back");
}

// A branch's minimum layers and its head segments as the boundary classification reads them.
void branch_control(const State& s) {
    for (int jb = 1; jb <= s.NBR; ++jb) {
        if (s.NL(jb) < 1)
            refuse_field(s, 12, jb - 1, 57,
                         indexed("NL", jb) + " = " + std::to_string(s.NL(jb)) +
                             " is below 1: a segment is active with at least one layer");
        const int u = s.UHS(jb), d = s.DHS(jb);
        if (u < -1) {
            const int seg = -u;
            int jjb = 0;
            for (int j = 1; j <= s.NBR && jjb == 0; ++j)
                if (s.US(j) <= seg && seg <= s.DS(j)) jjb = j;
            if (jjb == 0 || seg != s.DS(jjb))
                refuse_field(s, 12, jb - 1, 25,
                             indexed("UHS", jb) + " = " + std::to_string(u) +
                                 " names no branch's last segment: a negative upstream head segment is -1 (an "
                                 "external head) or minus the last segment of the branch whose outlet structures "
                                 "flow into this branch");
        }
        if (d < -1)
            refuse_field(s, 12, jb - 1, 33,
                         indexed("DHS", jb) + " = " + std::to_string(d) +
                             " is below -1: a downstream head segment is 0 (outlet structures), -1 (an external "
                             "head) or the segment of another branch");
    }
}

// The reaeration equation of a waterbody whose oxygen is computed: a number outside its type's
// equations, or an equation whose terms are missing, would give only the floor of the transfer.
void reaeration(const State& s) {
    if (!on(s.CCC) || s.NDO < 1 || s.NDO > s.NCT || !on(s.CAC(s.NDO))) return;
    for (int jw = 1; jw <= s.NWB; ++jw) {
        const int eq = s.NEQN(jw);
        const bool coefficients =
            s.RCOEF1(jw) != 0.0f || s.RCOEF2(jw) != 0.0f || s.RCOEF3(jw) != 0.0f || s.RCOEF4(jw) != 0.0f;
        std::string wrong;
        if (s.REAERC(jw) == "   RIVER") {
            if (eq < 0 || eq > 9) wrong = "a river takes equations 0 to 9";
            else if (eq == 9 && !coefficients) wrong = "river equation 9 takes its coefficients RCOEF1-RCOEF4, all 0 here";
            else if (eq == 3 || eq == 7 || eq == 8 || eq == 9)
                for (int jb = std::max(s.BS(jw), 1); jb <= std::min(s.BE(jw), s.NBR) && wrong.empty(); ++jb)
                    if (s.SLOPE(jb) == 0.0f)
                        wrong = "river equations 3, 7, 8 and 9 take the channel slope, and branch " +
                                std::to_string(jb) + " has SLOPE = 0";
        } else if (s.REAERC(jw) == "    LAKE") {
            if (eq < 1 || eq > 14) wrong = "a lake takes equations 1 to 14";
            else if (eq == 14 && !coefficients) wrong = "lake equation 14 takes its coefficients RCOEF1-RCOEF4, all 0 here";
        } else if (s.REAERC(jw) == " ESTUARY") {
            if (eq < 0 || eq > 1) wrong = "an estuary takes equations 0 and 1";
        }
        if (!wrong.empty())
            refuse_field(s, 142, jw - 1, 17,
                         "Reaeration equation # [NEQN=" + std::to_string(eq) + "] is inappropriate for waterbody " +
                             std::to_string(jw) + ": " + wrong + "; the transfer would fall to its floor");
    }
}

// A negative initial ice thickness under the ice computation.
void initial_ice(const State& s) {
    for (int jw = 1; jw <= s.NWB; ++jw)
        if (on(s.ICEC(jw)) && s.ICEI(jw) < 0.0f)
            refuse_field(s, 14, jw - 1, 17,
                         indexed("ICEI", jw) + " = " + shown(s.ICEI(jw)) +
                             " m: an initial ice thickness is 0 or more when the ice is computed");
}

// Coefficients outside what their terms can mean: a time weighting outside 0 to 1, a negative
// eddy viscosity or diffusivity (diffusion backwards), a negative largest vertical viscosity, a
// wind measured at no height (the wind at 2 m from a logarithm of 0).
void hydraulic_coefficients(const State& s) {
    for (int jw = 1; jw <= s.NWB; ++jw) {
        const std::string of = " for waterbody " + std::to_string(jw);
        auto value = [&](const char* label, float v, const char* limit, const char* why) {
            return std::string(label) + shown(v) + "] " + limit + of + ": " + why;
        };
        if (s.THETA(jw) < 0.0f || s.THETA(jw) > 1.0f)
            refuse_field(s, 20, jw - 1, 17,
                         value("Vertical advection time weighting [THETA=", s.THETA(jw),
                               s.THETA(jw) < 0.0f ? "< 0.0" : "> 1.0", "a time weighting lies between 0 and 1"));
        if (s.AX(jw) < 0.0f)
            refuse_field(s, 21, jw - 1, 9,
                         value("Longitudinal eddy viscosity [AX=", s.AX(jw), "< 0.0", "a viscosity is 0 or more"));
        if (s.DX(jw) < 0.0f)
            refuse_field(s, 21, jw - 1, 17,
                         value("Longitudinal eddy diffusivity [DX=", s.DX(jw), "< 0.0", "a diffusivity is 0 or more"));
        if (s.AZMAX(jw) < 0.0f)
            refuse_field(s, 22, jw - 1, 25,
                         value("Maximum vertical eddy viscosity [AZMAX=", s.AZMAX(jw), "< 0.0", "a viscosity is 0 or more"));
        if (s.WINDH(jw) <= 0.0f)
            refuse_field(s, 18, jw - 1, 73,
                         value("Wind speed measurement height [WINDH=", s.WINDH(jw), "<= 0m",
                               "the wind is measured at a height above the water"));
    }
}

// A pipe of no diameter has no section to carry flow (one of no length is refused as card 30 is read).
void pipe_sections(const State& s) {
    for (int j = 1; j <= s.NPI; ++j)
        if (s.WPI(j) <= 0.0f)
            refuse_field(s, 30, j - 1, 41, "Pipe diameter [WPI=" + shown(s.WPI(j)) + "] <= 0 for pipe " + std::to_string(j));
}

// The pH of a waterbody is computed from its inorganic carbon and alkalinity.
void carbonate(const State& s) {
    if (!on(s.CCC) || s.NTIC < 1 || s.NTIC > s.NCT || s.NALK < 1 || s.NALK > s.NCT) return;
    if (on(s.CAC(s.NTIC)) && on(s.CAC(s.NALK))) return;
    const int per_row = 1 + std::max(0, (s.NWB - 9 + 8) / 9);
    for (int jw = 1; jw <= s.NWB; ++jw)
        if (on(s.CDWBC(20, jw)))
            refuse_field(s, 99, 19 * per_row + (jw <= 9 ? 0 : 1 + (jw - 10) / 9),
                         jw <= 9 ? 9 + 8 * (jw - 1) : 1 + 8 * ((jw - 10) % 9),
                         indexed("CDWBC", 20, jw) +
                             " turns the pH computation on, which takes the inorganic carbon and the alkalinity: "
                             "both must be active (CAC(" + std::to_string(s.NTIC) + ") and CAC(" +
                             std::to_string(s.NALK) + ") = \"      ON\")");
}

// An internal weir blocks cells of segments 2 to IMX-2 only: one elsewhere would block nothing.
void internal_weirs(const State& s) {
    for (int j = 1; j <= s.NIW; ++j)
        if (s.IWR(j) < 2 || s.IWR(j) > s.IMX - 2)
            refuse_field(s, 44, list_line(j), list_column(j),
                         "Internal weir segment [IWR=" + std::to_string(s.IWR(j)) + "] lies outside segments 2 to " +
                             std::to_string(s.IMX - 2) + " for weir " + std::to_string(j) +
                             ": the weir would block no cell");
}

}  // namespace

void refuse_unsound_control(const State& s) {
    time_control(s);
    branch_control(s);
    run_keywords(s);
    waterbody_keywords(s);
    branch_keywords(s);
    structure_keywords(s);
    reaeration(s);
    initial_ice(s);
    hydraulic_coefficients(s);
    pipe_sections(s);
    carbonate(s);
    internal_weirs(s);
}

void refuse_unsound_grid(const State& s) {
    for (int jw = 1; jw <= s.NWB; ++jw)
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
            if (s.CUS(jb) > s.DS(jb))
                refuse_field(s, 12, jb - 1, 0,
                             "No active segments in branch " + std::to_string(jb) + ": its last segment DS = " +
                                 std::to_string(s.DS(jb)) + " has fewer than NL = " + std::to_string(s.NL(jb)) +
                                 " active layers from the surface layer KT = " + std::to_string(s.KTWB(jw)) +
                                 " down, so no segment of the branch is active");
}

}  // namespace y4
