// The card table of cards 59 to 179: output control, constituent control, kinetic coefficients
// and the input and output file names. Each entry lists its label as compared, its data layout
// and its values in the order of the card's fields, like the table of cards 1 to 58.
//
// Where this reading differs from the model's reading of the same cards:
//   "NITRATE "  only the first field (NO3DK) is read; the rest of the line is ignored;
//   "CST DERI"  columns 1-8 of every row line, continuation lines included, are ignored;
//   "SILICA  "  field 1 is PSIDK and field 3 DSIR;
//   "ALG STOI", "EPI HALF"  ANEQN and ENEQN are integer fields (I8), read and not used;
//   "STOICH 3"  one line per epiphyton group (one blank line when there is none).
#include <algorithm>

#include "preprocessor/reading/card_reader.hpp"

namespace pre {

namespace {

// One line per object 1 .. n, the fields of object j in order.
template <class F>
void per(int n, F&& fields) {
    // The items of all objects form one flat list, and the layout starts over on a new line each
    // time its fields are used up. The callback must therefore add exactly as many items as the
    // layout has fields: with "(8X,A8,2I8)" that is three per waterbody, and a fourth would push
    // every later object out of step with its line. With n zero or negative nothing is added.
    for (int j = 1; j <= n; ++j) fields(j);
}

// Elements (row, 1 .. n) of a two-dimensional array: one row of a table card whose rows run
// along the first subscript (a variable's switch for each waterbody, branch or tributary).
template <class A>
void across(Items& it, A& a, int row, int n) {
    // The test covers the whole row before its first element is touched, so a row is either added
    // complete or not at all. With NWB = 3 and a second extent of 2, the row throws instead of
    // running past the array. When n is zero or negative no element is needed, so the row number
    // is not tested.
    if (n > 0 && (row < 1 || row > a.extent1() || n > a.extent2())) throw CountTooLarge("count past array");
    // The first subscript stays fixed here: row 2 with n = 3 adds a(2,1), a(2,2), a(2,3). The list
    // cards use it.column instead, where the waterbody or group is the second subscript;
    // exchanging the two would transpose the table.
    for (int j = 1; j <= n; ++j) it.add(a(row, j));
}

// ---- row counts of the table cards ---------------------------------------------------------
int waterbody_rows(const PreState& s) { return s.NWB; }
// The number of rows is a fixed dimension and does not depend on any count read earlier; the
// unused parameter only keeps the signature shared by all row counts. Row order matters:
// PRINT_GRID tests HPRWBC(4, JW) for the temperature grid, which is the fourth row of card 60.
int hydrodynamic_rows(const PreState&) { return PreDims::NHY; }
// Row j of card 99 fills CDWBC(j, ...), and PRINT_GRID uses that same first subscript to choose
// the plane of CD it prints. The rows must therefore stand in the order of the planes in
// COMPUTE_DERIVED: row 1 switches DOC, row 4 DON.
int derived_rows(const PreState&) { return PreDims::NDC; }
// Fixed like the two counts above, so card 100 has the same number of rows whatever the other
// cards hold; only the width of a row follows NWB.
int flux_rows(const PreState&) { return PreDims::NFL; }
// Cards 101 to 106 take one row for each of the NCT constituents, whatever its CAC entry says. Row
// jc belongs to the constituent on line jc of card 98, so all these cards must keep the same
// order.
int constituent_rows(const PreState& s) { return s.NCT; }
// The epiphyton tables take their first row even when there is no epiphyton group.
int epiphyton_rows(const PreState& s) { return std::max(s.NEP, 1); }

// ---- count tests: a count read here must fit the arrays the following cards fill -----------
int days(const PreState& s) { return std::max(s.NDAY, 0); }
// A negative IMX counts as a limit of 0, so the limit handed to the tests is never below zero.
int segments(const PreState& s) { return std::max(s.IMX, 0); }

// The first of two tests that names a count.
std::string either(std::string a, std::string b) { return a.empty() ? b : a; }
// A waterbody's date count against NDAY, and its segment count against IMX.
std::string dates_too_large(const PreState& s, const IArr1& count, std::string_view name) {
    // The result is a message, and an empty one means that every waterbody's count fits; either()
    // relies on this. The two names passed along are the labels of the count and of its limit.
    return past_limit_in_any(s, count, name, "NDAY", days(s));
}
// Segment lists such as ISNP, IPRF and ISPR are filled up to this count for each waterbody, so it
// has to be held to the limit before the list card is read.
std::string segments_too_large(const PreState& s, const IArr1& count, std::string_view name) {
    return past_limit_in_any(s, count, name, "IMX", segments(s));
}

// Runs for card 61, the card that reads both counts. NSNP then sets the length of each waterbody's
// list on cards 62 and 63, and NISNP that on card 64, so the test has to come before those three.
std::string snapshot_counts_too_large(const PreState& s) {
    // Both tests are evaluated, but when both counts are too large only the message on the dates
    // is returned; the one on the segments appears once NSNP has been put right.
    return either(dates_too_large(s, s.NSNP, "NSNP"), segments_too_large(s, s.NISNP, "NISNP"));
}
// Card 65 reads no segment count, so only NSCR, the list length of cards 66 and 67, needs a test.
std::string screen_counts_too_large(const PreState& s) { return dates_too_large(s, s.NSCR, "NSCR"); }
// NPRF sets the list lengths of cards 69 and 70, and NIPRF that of card 71; both come from card
// 68.
std::string profile_counts_too_large(const PreState& s) {
    return either(dates_too_large(s, s.NPRF, "NPRF"), segments_too_large(s, s.NIPRF, "NIPRF"));
}
// NSPR sets the list lengths of cards 73 and 74, and NISPR that of card 75; both come from card
// 72.
std::string spreadsheet_counts_too_large(const PreState& s) {
    return either(dates_too_large(s, s.NSPR, "NSPR"), segments_too_large(s, s.NISPR, "NISPR"));
}
// NVPL is used twice after card 76, as the length of the VPLD list and of the VPLF list, so one
// test covers both.
std::string vector_counts_too_large(const PreState& s) { return dates_too_large(s, s.NVPL, "NVPL"); }
// NCPL from card 79 plays the same part for CPLD and CPLF on cards 80 and 81.
std::string contour_counts_too_large(const PreState& s) { return dates_too_large(s, s.NCPL, "NCPL"); }
// NFLX from card 82 does so for FLXD and FLXF on cards 83 and 84.
std::string flux_counts_too_large(const PreState& s) { return dates_too_large(s, s.NFLX, "NFLX"); }
std::string time_series_counts_too_large(const PreState& s) {
    // These counts are single numbers and not one per waterbody, hence past_limit. NITSR is held
    // to the actual size of ITSR, and "IMX x KMX" is only the label of that limit. Card 89 fills
    // ETSR with the same count, so ETSR must be at least as long as ITSR.
    return either(past_limit("NTSR", s.NTSR, "NDAY", days(s)),
                  past_limit("NITSR", s.NITSR, "IMX x KMX", static_cast<int>(s.ITSR.size())));
}
// Unlike the segment counts of the snapshot, profile and spreadsheet cards, NIWDO is held to NDAY
// and not to IMX. IWDO on card 93 must therefore have room for NDAY entries, just as WDOD and WDOF
// must for NWDO.
std::string withdrawal_counts_too_large(const PreState& s) {
    return either(past_limit("NWDO", s.NWDO, "NDAY", days(s)), past_limit("NIWDO", s.NIWDO, "NDAY", days(s)));
}
// RSOC and RSIC on the same card are text switches, so NRSO is the one value of card 94 that later
// sets a list length, on cards 95 and 96.
std::string restart_counts_too_large(const PreState& s) { return past_limit("NRSO", s.NRSO, "NDAY", days(s)); }

// Slots are positional: number, label padded to eight characters, layout, title on the first card
// of a group, filler for the whole card, row count, filler for one row, row layout, count test. A
// card uses either the whole-card filler or the three row slots; nullptr and {} keep the later
// slots in place. Entry order matters, since a count must be read before the cards it sizes. The
// colon in a layout ends the line's processing when no items remain; a list of 11 dates under
// 9F8.0 takes 9 on one line and 2 on the next.
const Card kCards[] = {
    // ---- output control ----------------------------------------------------------------------
    {59, "PRINTER ", "8X,A8", "  output control cards", [](PreState& s, Items& it) { it.add(s.PRINTC); }},
    {60, "HYD PRIN", "(:8X,9A8)", {}, nullptr, hydrodynamic_rows,
     [](PreState& s, int j, Items& it) { across(it, s.HPRWBC, j, s.NWB); }, "(:8X,9A8)"},

    {61, "SNP PRIN", "(:8X,A8,2I8)", {},
     [](PreState& s, Items& it) { per(s.NWB, [&](int jw) { it.add(s.SNPC(jw), s.NSNP(jw), s.NISNP(jw)); }); },
     nullptr, nullptr, {}, snapshot_counts_too_large},
    {62, "SNP DATE", "(:8X,9F8.0)", {}, nullptr, waterbody_rows,
     [](PreState& s, int jw, Items& it) { it.column(s.SNPD, jw, s.NSNP(jw)); }, "(:8X,9F8.0)"},
    {63, "SNP FREQ", "(:8X,9F8.0)", {}, nullptr, waterbody_rows,
     [](PreState& s, int jw, Items& it) { it.column(s.SNPF, jw, s.NSNP(jw)); }, "(:8X,9F8.0)"},
    {64, "SNP SEG ", "(:8X,9I8)", {}, nullptr, waterbody_rows,
     [](PreState& s, int jw, Items& it) { it.column(s.ISNP, jw, s.NISNP(jw)); }, "(:8X,9I8)"},

    {65, "SCR PRIN", "(8X,A8,I8)", {},
     [](PreState& s, Items& it) { per(s.NWB, [&](int jw) { it.add(s.SCRC(jw), s.NSCR(jw)); }); },
     nullptr, nullptr, {}, screen_counts_too_large},
    {66, "SCR DATE", "(8X,9F8.0)", {}, nullptr, waterbody_rows,
     [](PreState& s, int jw, Items& it) { it.column(s.SCRD, jw, s.NSCR(jw)); }, "(:8X,9F8.0)"},
    {67, "SCR FREQ", "(:8X,9F8.0)", {}, nullptr, waterbody_rows,
     [](PreState& s, int jw, Items& it) { it.column(s.SCRF, jw, s.NSCR(jw)); }, "(:8X,9F8.0)"},

    {68, "PRF PLOT", "(8X,A8,2I8)", {},
     [](PreState& s, Items& it) { per(s.NWB, [&](int jw) { it.add(s.PRFC(jw), s.NPRF(jw), s.NIPRF(jw)); }); },
     nullptr, nullptr, {}, profile_counts_too_large},
    {69, "PRF DATE", "(:8X,9F8.0)", {}, nullptr, waterbody_rows,
     [](PreState& s, int jw, Items& it) { it.column(s.PRFD, jw, s.NPRF(jw)); }, "(:8X,9F8.0)"},
    {70, "PRF FREQ", "(:8X,9F8.0)", {}, nullptr, waterbody_rows,
     [](PreState& s, int jw, Items& it) { it.column(s.PRFF, jw, s.NPRF(jw)); }, "(:8X,9F8.0)"},
    {71, "PRF SEG ", "(:8X,9I8)", {}, nullptr, waterbody_rows,
     [](PreState& s, int jw, Items& it) { it.column(s.IPRF, jw, s.NIPRF(jw)); }, "(:8X,9I8)"},

    {72, "SPR PLOT", "(8X,A8,2I8)", {},
     [](PreState& s, Items& it) { per(s.NWB, [&](int jw) { it.add(s.SPRC(jw), s.NSPR(jw), s.NISPR(jw)); }); },
     nullptr, nullptr, {}, spreadsheet_counts_too_large},
    {73, "SPR DATE", "(:8X,9F8.0)", {}, nullptr, waterbody_rows,
     [](PreState& s, int jw, Items& it) { it.column(s.SPRD, jw, s.NSPR(jw)); }, "(:8X,9F8.0)"},
    {74, "SPR FREQ", "(:8X,9F8.0)", {}, nullptr, waterbody_rows,
     [](PreState& s, int jw, Items& it) { it.column(s.SPRF, jw, s.NSPR(jw)); }, "(:8X,9F8.0)"},
    {75, "SPR SEG ", "(:8X,9I8)", {}, nullptr, waterbody_rows,
     [](PreState& s, int jw, Items& it) { it.column(s.ISPR, jw, s.NISPR(jw)); }, "(:8X,9I8)"},

    {76, "VPL PLOT", "(:8X,A8,I8)", {},
     [](PreState& s, Items& it) { per(s.NWB, [&](int jw) { it.add(s.VPLC(jw), s.NVPL(jw)); }); },
     nullptr, nullptr, {}, vector_counts_too_large},
    {77, "VPL DATE", "(:8X,9F8.0)", {}, nullptr, waterbody_rows,
     [](PreState& s, int jw, Items& it) { it.column(s.VPLD, jw, s.NVPL(jw)); }, "(:8X,9F8.0)"},
    {78, "VPL FREQ", "(:8X,9F8.0)", {}, nullptr, waterbody_rows,
     [](PreState& s, int jw, Items& it) { it.column(s.VPLF, jw, s.NVPL(jw)); }, "(:8X,9F8.0)"},

    {79, "CPL PLOT", "(8X,A8,I8)", {},
     [](PreState& s, Items& it) { per(s.NWB, [&](int jw) { it.add(s.CPLC(jw), s.NCPL(jw)); }); },
     nullptr, nullptr, {}, contour_counts_too_large},
    {80, "CPL DATE", "(:8X,9F8.0)", {}, nullptr, waterbody_rows,
     [](PreState& s, int jw, Items& it) { it.column(s.CPLD, jw, s.NCPL(jw)); }, "(:8X,9F8.0)"},
    {81, "CPL FREQ", "(:8X,9F8.0)", {}, nullptr, waterbody_rows,
     [](PreState& s, int jw, Items& it) { it.column(s.CPLF, jw, s.NCPL(jw)); }, "(:8X,9F8.0)"},

    {82, "FLUXES  ", "(8X,A8,I8)", {},
     [](PreState& s, Items& it) { per(s.NWB, [&](int jw) { it.add(s.FLXC(jw), s.NFLX(jw)); }); },
     nullptr, nullptr, {}, flux_counts_too_large},
    {83, "FLX DATE", "(:8X,9F8.0)", {}, nullptr, waterbody_rows,
     [](PreState& s, int jw, Items& it) { it.column(s.FLXD, jw, s.NFLX(jw)); }, "(:8X,9F8.0)"},
    {84, "FLX FREQ", "(:8X,9F8.0)", {}, nullptr, waterbody_rows,
     [](PreState& s, int jw, Items& it) { it.column(s.FLXF, jw, s.NFLX(jw)); }, "(:8X,9F8.0)"},

    {85, "TSR PLOT", "(8X,A8,2I8)", {}, [](PreState& s, Items& it) { it.add(s.TSRC, s.NTSR, s.NITSR); },
     nullptr, nullptr, {}, time_series_counts_too_large},
    {86, "TSR DATE", "(:8X,9F8.0)", {}, [](PreState& s, Items& it) { it.list(s.TSRD, s.NTSR); }},
    {87, "TSR FREQ", "(:8X,9F8.0)", {}, [](PreState& s, Items& it) { it.list(s.TSRF, s.NTSR); }},
    {88, "TSR SEG ", "(:8X,9I8)", {}, [](PreState& s, Items& it) { it.list(s.ITSR, s.NITSR); }},
    {89, "TSR LAYE", "(:8X,9F8.0)", {}, [](PreState& s, Items& it) { it.list(s.ETSR, s.NITSR); }},

    {90, "WITH OUT", "8X,A8,2I8", {}, [](PreState& s, Items& it) { it.add(s.WDOC, s.NWDO, s.NIWDO); },
     nullptr, nullptr, {}, withdrawal_counts_too_large},
    {91, "WITH DAT", "(:8X,9F8.0)", {}, [](PreState& s, Items& it) { it.list(s.WDOD, s.NWDO); }},
    {92, "WITH FRE", "(:8X,9F8.0)", {}, [](PreState& s, Items& it) { it.list(s.WDOF, s.NWDO); }},
    {93, "WITH SEG", "(:8X,9I8)", {}, [](PreState& s, Items& it) { it.list(s.IWDO, s.NIWDO); }},

    {94, "RESTART ", "8X,A8,I8,A8", {}, [](PreState& s, Items& it) { it.add(s.RSOC, s.NRSO, s.RSIC); },
     nullptr, nullptr, {}, restart_counts_too_large},
    {95, "RSO DATE", "(:8X,9F8.0)", {}, [](PreState& s, Items& it) { it.list(s.RSOD, s.NRSO); }},
    {96, "RSO FREQ", "(:8X,9F8.0)", {}, [](PreState& s, Items& it) { it.list(s.RSOF, s.NRSO); }},

    // ---- constituent control -------------------------------------------------------------------
    {97, "CST COMP", "8X,2A8,I8", "  constituent control cards",
     [](PreState& s, Items& it) { it.add(s.CCC, s.LIMC, s.CUF); }},
    // The one card whose data lines use columns 1-8: the constituent's name stands there.
    {98, "CST ACTI", "(:2A8)", {},
     [](PreState& s, Items& it) { per(s.NCT, [&](int jc) { it.add(s.CNAME(jc), s.CAC(jc)); }); }},
    {99, "CST DERI", "(:8X,9A8)", {}, nullptr, derived_rows,
     [](PreState& s, int j, Items& it) { across(it, s.CDWBC, j, s.NWB); }, "(:8X,9A8)"},
    {100, "CST FLUX", "(:8X,9A8)", {}, nullptr, flux_rows,
     [](PreState& s, int j, Items& it) { across(it, s.CFWBC, j, s.NWB); }, "(:8X,9A8)"},
    {101, "CST ICON", "(:8X,9F8.0)", {}, nullptr, constituent_rows,
     [](PreState& s, int jc, Items& it) { across(it, s.C2IWB, jc, s.NWB); }, "(:8X,9F8.0)"},
    {102, "CST PRIN", "(:8X,9A8)", {}, nullptr, constituent_rows,
     [](PreState& s, int jc, Items& it) { across(it, s.CPRWBC, jc, s.NWB); }, "(:8X,9A8)"},
    {103, "CIN CON ", "(:8X,9A8)", {}, nullptr, constituent_rows,
     [](PreState& s, int jc, Items& it) { across(it, s.CINBRC, jc, s.NBR); }, "(:8X,9A8)"},
    {104, "CTR CON ", "(:8X,9A8)", {}, nullptr, constituent_rows,
     [](PreState& s, int jc, Items& it) { across(it, s.CINTRC, jc, s.NTR); }, "(:8X,9A8)"},
    {105, "CDT CON ", "(:8X,9A8)", {}, nullptr, constituent_rows,
     [](PreState& s, int jc, Items& it) { across(it, s.CDTBRC, jc, s.NBR); }, "(:8X,9A8)"},
    {106, "CPR CON ", "(:8X,9A8)", {}, nullptr, constituent_rows,
     [](PreState& s, int jc, Items& it) { across(it, s.CPRBRC, jc, s.NBR); }, "(:8X,9A8)"},

    // ---- kinetic coefficients: light extinction, generic constituents, solids, algae -----------
    {107, "EX COEF ", "(8X,4F8.0,2A8)", "  kinetic coefficient cards",
     [](PreState& s, Items& it) {
         // The four numbers must come before the two texts to match 4F8.0,2A8. EXC and EXIC stand
         // in columns 41-48 and 49-56.
         per(s.NWB, [&](int jw) { it.add(s.EXH2O(jw), s.EXSS(jw), s.EXOM(jw), s.BETA(jw), s.EXC(jw), s.EXIC(jw)); });
     }},
    {108, "ALG EX  ", "(:8X,9F8.0)", {}, [](PreState& s, Items& it) { it.list(s.EXA, s.NAL); }},
    {109, "GENERIC ", "(8X,4F8.0)", {},
     [](PreState& s, Items& it) {
         // The lines are counted by NGC, not by waterbody, so these coefficients hold for a
         // generic constituent throughout the grid.
         per(s.NGC, [&](int j) { it.add(s.CGQ10(j), s.CG0DK(j), s.CG1DK(j), s.CGS(j)); });
     }},
    {110, "S SOLIDS", "(:8X,9F8.0)", {}, [](PreState& s, Items& it) { it.list(s.SSS, s.NSS); }},
    {111, "ALGAL RA", "(8X,9F8.0)", {},
     [](PreState& s, Items& it) {
         // Nine fields of eight columns after the eight skipped ones fill the line exactly: 8 + 9
         // x 8 = 80. A further algal rate would not fit on this card.
         per(s.NAL, [&](int j) {
             // The order of the arguments is the order of the columns: AG is read from columns
             // 9-16 and ASAT, the last, from 73-80.
             it.add(s.AG(j), s.AR(j), s.AE(j), s.AM(j), s.AS(j), s.AHSP(j), s.AHSN(j), s.AHSSI(j), s.ASAT(j));
         });
     }},
    {112, "ALGAL TE", "(8X,8F8.0)", {},
     [](PreState& s, Items& it) {
         // One line per algal group, in the same group order as cards 108, 111, 113 and 136, since
         // all of them use the group number as subscript.
         per(s.NAL, [&](int j) {
             // The four AT values come first and the four AK values after them, so the partners
             // AT1 and AK1 stand four fields apart, in columns 9-16 and 41-48.
             it.add(s.AT1(j), s.AT2(j), s.AT3(j), s.AT4(j), s.AK1(j), s.AK2(j), s.AK3(j), s.AK4(j));
         });
     }},
    {113, "ALG STOI", "(8X,6F8.0,I8,F8.0)", {},
     [](PreState& s, Items& it) {
         // The seventh field is I8 between reals, so the seventh item must be an integer member.
         // ANEQN has to be added although it is not used later, because without it ANPR would be
         // read from columns 57-64 instead of 65-72.
         per(s.NAL, [&](int j) {
             // ALGC and ACHLA feed COMPUTE_DERIVED: ALGC multiplies the algal biomass to give its
             // carbon, while ACHLA divides it. A biomass of 1.0 with ACHLA = 0.05 gives 20 in the
             // CHLA plane; a group with ACHLA = 0 is left out there.
             it.add(s.ALGP(j), s.ALGN(j), s.ALGC(j), s.ALGSI(j), s.ACHLA(j), s.APOM(j), s.ANEQN(j), s.ANPR(j));
         });
     }},

    // ---- epiphyton: the tables are (NWB, NEP+1), column JE for group JE ------------------------
    {114, "EPIPHYTE", "(:8X,9A8)", {}, nullptr, epiphyton_rows,
     [](PreState& s, int je, Items& it) { it.column(s.EPIC, je, s.NWB); }, "(8X,9A8)"},
    {115, "EPI PRIN", "(:8X,9A8)", {}, nullptr, epiphyton_rows,
     [](PreState& s, int je, Items& it) { it.column(s.EPIPRC, je, s.NWB); }, "(8X,9A8)"},
    {116, "EPI INIT", "(:8X,9F8.0)", {}, nullptr, epiphyton_rows,
     [](PreState& s, int je, Items& it) { it.column(s.EPICI, je, s.NWB); }, "(8X,9F8.0)"},
    {117, "EPI RATE", "(8X,8F8.0)", {},
     [](PreState& s, Items& it) {
         // This loop runs over NEP itself and not over epiphyton_rows, so without epiphyton groups
         // it adds no items, whereas cards 114 to 116 still take their first row.
         per(s.NEP, [&](int j) {
             // The fields follow those of card 111 up to the eighth; the counterpart of its ninth,
             // ASAT, is ESAT, the first field of card 118.
             it.add(s.EG(j), s.ER(j), s.EE(j), s.EM(j), s.ES(j), s.EHSP(j), s.EHSN(j), s.EHSSI(j));
         });
     }},
    {118, "EPI HALF", "(8X,2F8.0,I8,F8.0)", {},
     [](PreState& s, Items& it) { per(s.NEP, [&](int j) { it.add(s.ESAT(j), s.EHS(j), s.ENEQN(j), s.ENPR(j)); }); }},
    {119, "EPI TEMP", "(8X,8F8.0)", {},
     [](PreState& s, Items& it) {
         // The columns are those of card 112, with the ET values in fields 1-4 and the EK values
         // in fields 5-8.
         per(s.NEP, [&](int j) {
             it.add(s.ET1(j), s.ET2(j), s.ET3(j), s.ET4(j), s.EK1(j), s.EK2(j), s.EK3(j), s.EK4(j));
         });
     }},
    {120, "EPI STOI", "(8X,6F8.0)", {},
     [](PreState& s, Items& it) {
         // The six fields keep the order of the first six on card 113. The integer and the last
         // real of that card have their counterparts, ENEQN and ENPR, on card 118.
         per(s.NEP, [&](int j) { it.add(s.EP(j), s.EN(j), s.EC(j), s.ESI(j), s.ECHLA(j), s.EPOM(j)); });
     }},

    // ---- organic matter, CBOD, nutrients ---------------------------------------------------------
    {121, "DOM     ", "(8X,3F8.0)", {},
     [](PreState& s, Items& it) { per(s.NWB, [&](int jw) { it.add(s.LDOMDK(jw), s.RDOMDK(jw), s.LRDDK(jw)); }); }},
    {122, "POM     ", "(8X,4F8.0)", {},
     [](PreState& s, Items& it) {
         // POMS is the fourth field, in columns 33-40; the first three have the same order as the
         // fields of card 121.
         per(s.NWB, [&](int jw) { it.add(s.LPOMDK(jw), s.RPOMDK(jw), s.LRPDK(jw), s.POMS(jw)); });
     }},
    {123, "OM STOIC", "(8X,4F8.0)", {},
     [](PreState& s, Items& it) {
         // COMPUTE_DERIVED multiplies the waterbody's dissolved and particulate organic matter by
         // ORGC, ORGN and ORGP: 2.0 of dissolved matter with ORGC = 0.45 gives a DOC of 0.9. All
         // four fields are F8.0, so a changed order here would exchange phosphorus and carbon
         // without any reading error.
         per(s.NWB, [&](int jw) { it.add(s.ORGP(jw), s.ORGN(jw), s.ORGC(jw), s.ORGSI(jw)); });
     }},
    {124, "OM RATE ", "(8X,4F8.0)", {},
     [](PreState& s, Items& it) {
         // Under F8.0 a number written without a point is taken as whole: 5 is read as 5.0, unlike
         // on card 142.
         per(s.NWB, [&](int jw) { it.add(s.OMT1(jw), s.OMT2(jw), s.OMK1(jw), s.OMK2(jw)); });
     }},
    {125, "CBOD    ", "(8X,3F8.0)", {},
     [](PreState& s, Items& it) { per(s.NBOD, [&](int j) { it.add(s.KBOD(j), s.TBOD(j), s.RBOD(j)); }); }},
    {126, "CBOD STO", "(8X,3F8.0)", {},
     [](PreState& s, Items& it) { per(s.NBOD, [&](int j) { it.add(s.BODP(j), s.BODN(j), s.BODC(j)); }); }},
    {127, "PHOSPHOR", "(8X,2F8.0)", {},
     [](PreState& s, Items& it) { per(s.NWB, [&](int jw) { it.add(s.PO4R(jw), s.PARTP(jw)); }); }},
    {128, "AMMONIUM", "(8X,2F8.0)", {},
     [](PreState& s, Items& it) { per(s.NWB, [&](int jw) { it.add(s.NH4R(jw), s.NH4DK(jw)); }); }},
    {129, "NH4 RATE", "(8X,4F8.0)", {},
     [](PreState& s, Items& it) {
         // Same field order as card 124, both T values before both K values, so NH4K1 is read from
         // columns 25-32.
         per(s.NWB, [&](int jw) { it.add(s.NH4T1(jw), s.NH4T2(jw), s.NH4K1(jw), s.NH4K2(jw)); });
     }},
    {130, "NITRATE ", "(8X,F8.0)", {}, [](PreState& s, Items& it) { it.list(s.NO3DK, s.NWB); }},
    {131, "NO3 RATE", "(8X,4F8.0)", {},
     [](PreState& s, Items& it) {
         // Has a line for each waterbody, as card 130 does, so NO3DK and these four values share
         // the subscript jw.
         per(s.NWB, [&](int jw) { it.add(s.NO3T1(jw), s.NO3T2(jw), s.NO3K1(jw), s.NO3K2(jw)); });
     }},
    {132, "SILICA  ", "(8X,4F8.0)", {},
     [](PreState& s, Items& it) {
         // The layout is four equal F8.0 fields and cannot reveal an exchange of two values, so
         // the order of these arguments alone decides which coefficient gets which column.
         per(s.NWB, [&](int jw) { it.add(s.PSIDK(jw), s.PSIS(jw), s.DSIR(jw), s.PARTSI(jw)); });
     }},
    {133, "IRON    ", "(8X,2F8.0)", {},
     [](PreState& s, Items& it) { per(s.NWB, [&](int jw) { it.add(s.FER(jw), s.FES(jw)); }); }},
    {134, "SED CO2 ", "(8X,F8.0)", {}, [](PreState& s, Items& it) { it.list(s.CO2R, s.NWB); }},

    // ---- oxygen stoichiometry, sediments, reaeration ---------------------------------------------
    {135, "STOICH 1", "(8X,2F8.0)", {},
     [](PreState& s, Items& it) { per(s.NWB, [&](int jw) { it.add(s.O2NH4(jw), s.O2OM(jw)); }); }},
    {136, "STOICH 2", "(8X,2F8.0)", {},
     [](PreState& s, Items& it) { per(s.NAL, [&](int j) { it.add(s.O2AR(j), s.O2AG(j)); }); }},
    {137, "STOICH 3", "(8X,2F8.0)", {},
     [](PreState& s, Items& it) { per(s.NEP, [&](int j) { it.add(s.O2ER(j), s.O2EG(j)); }); }},
    {138, "O2 LIMIT", "(8X,F8.0)", {}, [](PreState& s, Items& it) { it.add(s.O2LIM); }},
    {139, "SEDIMENT", "(8X,2A8,4F8.0)", {},
     [](PreState& s, Items& it) {
         // The layout has two text fields before four reals, so the six items must keep that
         // split; the line ends with FSED in columns 49-56.
         per(s.NWB, [&](int jw) {
             it.add(s.SEDC(jw), s.PRNSC(jw), s.SEDCI(jw), s.SEDDK(jw), s.FSOD(jw), s.FSED(jw));
         });
     }},
    {140, "SOD RATE", "(8X,4F8.0)", {},
     [](PreState& s, Items& it) {
         // These values are given per waterbody, while SOD itself, on the next card, is a list
         // over the IMX segments that runs on at nine values a line.
         per(s.NWB, [&](int jw) { it.add(s.SODT1(jw), s.SODT2(jw), s.SODK1(jw), s.SODK2(jw)); });
     }},
    {141, "S DEMAND", "(:8X,9F8.0)", {}, [](PreState& s, Items& it) { it.list(s.SOD, s.IMX); }},
    // F8.2: a coefficient written without a point is read in hundredths.
    {142, "REAERATI", "(8X,A8,I8,4F8.2)", {},
     [](PreState& s, Items& it) {
         // A coefficient written as 150 is read as 1.50, while 1.5 keeps its value because a
         // written point overrides the layout.
         per(s.NWB, [&](int jw) {
             // NEQN is the integer of the I8 field in columns 17-24 and must stay second, between
             // the text REAERC and the four reals.
             it.add(s.REAERC(jw), s.NEQN(jw), s.RCOEF1(jw), s.RCOEF2(jw), s.RCOEF3(jw), s.RCOEF4(jw));
         });
     }},

    // ---- input file names: 72 characters each, trailing blanks included ------------------------
    {143, "RSI FILE", "(8X,A72)", "  input filename cards", [](PreState& s, Items& it) { it.add(s.RSIFN); }},
    {144, "QWD FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.add(s.QWDFN); }},
    {145, "QGT FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.add(s.QGTFN); }},
    {146, "WSC FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.add(s.WSCFN); }},
    {147, "SHD FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.add(s.SHDFN); }},
    {148, "BTH FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.BTHFN, s.NWB); }},
    {149, "MET FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.METFN, s.NWB); }},
    {150, "EXT FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.EXTFN, s.NWB); }},
    {151, "VPR FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.VPRFN, s.NWB); }},
    {152, "LPR FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.LPRFN, s.NWB); }},
    {153, "QIN FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.QINFN, s.NBR); }},
    {154, "TIN FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.TINFN, s.NBR); }},
    {155, "CIN FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.CINFN, s.NBR); }},
    {156, "QOT FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.QOTFN, s.NBR); }},
    {157, "QTR FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.QTRFN, s.NTR); }},
    {158, "TTR FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.TTRFN, s.NTR); }},
    {159, "CTR FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.CTRFN, s.NTR); }},
    {160, "QDT FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.QDTFN, s.NBR); }},
    {161, "TDT FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.TDTFN, s.NBR); }},
    {162, "CDT FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.CDTFN, s.NBR); }},
    {163, "PRE FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.PREFN, s.NBR); }},
    {164, "TPR FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.TPRFN, s.NBR); }},
    {165, "CPR FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.CPRFN, s.NBR); }},
    {166, "EUH FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.EUHFN, s.NBR); }},
    {167, "TUH FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.TUHFN, s.NBR); }},
    {168, "CUH FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.CUHFN, s.NBR); }},
    {169, "EDH FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.EDHFN, s.NBR); }},
    {170, "TDH FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.TDHFN, s.NBR); }},
    {171, "CDH FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.CDHFN, s.NBR); }},

    // ---- output file names -------------------------------------------------------------------
    {172, "SNP FILE", "(8X,A72)", "  output filename cards", [](PreState& s, Items& it) { it.list(s.SNPFN, s.NWB); }},
    {173, "PRF FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.PRFFN, s.NWB); }},
    {174, "VPL FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.VPLFN, s.NWB); }},
    {175, "CPL FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.CPLFN, s.NWB); }},
    {176, "SPR FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.SPRFN, s.NWB); }},
    {177, "FLX FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.list(s.FLXFN, s.NWB); }},
    {178, "TSR FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.add(s.TSRFN); }},
    {179, "WDO FILE", "(8X,A72)", {}, [](PreState& s, Items& it) { it.add(s.WDOFN); }},
};

}  // namespace

// The span refers to the static table and copies nothing, so it stays valid for the whole run. The
// table only uses NWB, NBR, NTR, NCT, NDAY, IMX and the group counts such as NAL and NEP and reads
// none of them, so they must be set in PreState before its cards are processed.
std::span<const Card> cards_59_to_179() { return kCards; }

}  // namespace pre
