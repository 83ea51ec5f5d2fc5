// The card table of cards 1 to 58: title, dimensions, time control, grid, initial conditions,
// viscosity and friction, and the inflow/outflow cards. Each entry lists its label as compared,
// its data layout and its values in the order of the card's fields; a card with one line per
// waterbody, branch or structure repeats its fields in index order.
#include "preprocessor/reading/card_reader.hpp"

#include <algorithm>

namespace pre {

namespace {

// One line per object 1 .. n, the fields of object j in order.
template <class F>
void per(int n, F&& fields) {
    // Each call queues the destinations of one object completely before those of the next. The
    // layout group in parentheses is used again for each further object, so a data line fills one
    // object as long as the lambda adds exactly as many fields as the layout has. A count of 0 or
    // less queues nothing.
    for (int j = 1; j <= n; ++j) fields(j);
}

// Row jb of an outlet-structure table: the NSTR(jb) values of branch jb.
int branch_rows(const PreState& s) { return s.NBR; }

// NWD values fill arrays of NWDT = NWD + NGT + NSP + NPI + NPU, NTR values arrays of NTRT (likewise):
// only negative structure counts can make those too short.
std::string withdrawals_and_tributaries_too_large(const PreState& s) {
    // The arrays are longer than NWD and NTR by this same sum, so one sign test covers both. In
    // read_card this runs after check_dimension_counts, which has already refused a negative count
    // or one above 100000, so the addition cannot overflow an int.
    const int structures = s.NGT + s.NSP + s.NPI + s.NPU;
    // A sum of 0 still fits: the arrays then have exactly NWD and NTR elements. The empty string
    // tells read_card to go on.
    if (structures >= 0) return {};
    // Both counts are named because the sum shortens both arrays alike: with a sum of -3, NWD = 5
    // would meet an array of 2. Text that is not empty makes read_card end in the card error.
    return "NWD = " + std::to_string(s.NWD) + " and NTR = " + std::to_string(s.NTR) +
           " exceed their arrays: NGT + NSP + NPI + NPU = " + std::to_string(structures) + " is negative";
}
// Tested at card 7, before cards 8 to 10 list NDLT values each, so the report can name the count;
// the refusal in Items::list would end in a card error without a name. NDLT equal to NDAY passes.
std::string timestep_count_too_large(const PreState& s) { return past_limit("NDLT", s.NDLT, "NDAY", std::max(s.NDAY, 0)); }
// Runs once card 23 has filled NSTR, because cards 24 to 29 use NSTR(jb) as the number of values
// in column jb. The loop is written out here since past_limit_in_any goes over waterbodies, not
// branches.
std::string structure_count_too_large(const PreState& s) {
    // Stops at the first branch over the limit. With NST = 4 and NSTR = 3, 5, 6 the report is
    // "NSTR(2) = 5 exceeds its limit NST = 4", and branch 3 is not mentioned.
    for (int jb = 1; jb <= s.NBR; ++jb)
        if (s.NSTR(jb) > std::max(s.NST, 0))
            return past_limit("NSTR(" + std::to_string(jb) + ")", s.NSTR(jb), "NST", std::max(s.NST, 0));
    return {};
}

// Entries stand in control-file order, and labels keep their trailing blanks because all 8
// characters are compared. A lambda runs only when its card is read, so it can loop over counts
// stored by earlier cards; moving an entry ahead of its count breaks that. Cards 24 to 29 are read
// row by row because every branch starts on a new line: 12 structures take lines of 9 and 3, then
// the next branch begins afresh. One joined list would let branch 2 continue on branch 1's line.
const Card kCards[] = {
    // ---- title and array dimensions ------------------------------------------------------------
    {1, "TITLE C ", "(8X,A72)", "  title cards",
     [](PreState& s, Items& it) { it.list(s.TITLE, 10); },
     nullptr, nullptr, {}, nullptr, 2},
    {2, "GRID    ", "(8X,10I8)", "  array dimensions",
     [](PreState& s, Items& it) { it.add(s.NWB, s.NBR, s.IMX, s.KMX); },
     nullptr, nullptr, {}, nullptr, 1, true},
    {3, "IN/OUTFL", "(8X,10I8)", {},
     [](PreState& s, Items& it) { it.add(s.NTR, s.NST, s.NIW, s.NWD, s.NGT, s.NSP, s.NPI, s.NPU); },
     nullptr, nullptr, {}, withdrawals_and_tributaries_too_large, 1, true},
    {4, "CONSTITU", "(8X,10I8)", {},
     [](PreState& s, Items& it) { it.add(s.NGC, s.NSS, s.NAL, s.NEP, s.NBOD); },
     nullptr, nullptr, {}, nullptr, 1, true},
    {5, "MISCELL ", "(8X,10I8)", {},
     [](PreState& s, Items& it) { it.add(s.NDAY); },
     nullptr, nullptr, {}, nullptr, 1, true},

    // ---- time control ----------------------------------------------------------------------
    {6, "TIME CON", "8X,2F8.0,I8", "  time control cards",
     [](PreState& s, Items& it) { it.add(s.TMSTRT, s.TMEND, s.YEAR); }},
    {7, "DLT CON ", "8X,I8,F8.0", {},
     [](PreState& s, Items& it) { it.add(s.NDLT, s.DLTMIN); },
     nullptr, nullptr, {}, timestep_count_too_large},
    {8, "DLT DATE", "(:8X,9F8.0)", {}, [](PreState& s, Items& it) { it.list(s.DLTD, s.NDLT); }},
    {9, "DLT MAX ", "(:8X,9F8.0)", {}, [](PreState& s, Items& it) { it.list(s.DLTMAX, s.NDLT); }},
    {10, "DLT FRN ", "(:8X,9F8.0)", {}, [](PreState& s, Items& it) { it.list(s.DLTF, s.NDLT); }},
    {11, "DLT LIMI", "(8X,2A8)", {},
     [](PreState& s, Items& it) { per(s.NWB, [&](int jw) { it.add(s.VISC(jw), s.CELC(jw)); }); }},

    // ---- grid definition ---------------------------------------------------------------------
    {12, "BRANCH G", "(8X,7I8,F8.3)", "  grid definition cards",
     [](PreState& s, Items& it) {
         // With NBR = 3 this queues 24 values, read as three lines of eight.
         per(s.NBR, [&](int jb) {
             // SLOPE has the only F8.3 field: by Fortran's rules a number written without a
             // decimal point gets three implied decimals, so 15 reads as 0.015.
             it.add(s.US(jb), s.DS(jb), s.UHS(jb), s.DHS(jb), s.UQB(jb), s.DQB(jb), s.NL(jb), s.SLOPE(jb));
         });
     }},
    {13, "LOCATION", "(8X,3F8.0,3I8)", {},
     [](PreState& s, Items& it) {
         // BS and BE are stored here without a range test. segment_range later tests them against
         // 1 to NBR before using them as indexes into US and DS.
         per(s.NWB, [&](int jw) { it.add(s.LAT(jw), s.LONG(jw), s.ELBOT(jw), s.BS(jw), s.BE(jw), s.JBDN(jw)); });
     }},

    // ---- initial conditions ------------------------------------------------------------------
    {14, "INIT CND", "(8X,2F8.0,A8)", "  initial conditions cards",
     [](PreState& s, Items& it) { per(s.NWB, [&](int jw) { it.add(s.T2I(jw), s.ICEI(jw), s.WTYPEC(jw)); }); }},
    {15, "CALCULAT", "(8X,6A8)", {},
     [](PreState& s, Items& it) {
         per(s.NWB, [&](int jw) { it.add(s.VBC(jw), s.EBC(jw), s.MBC(jw), s.PQC(jw), s.EVC(jw), s.PRC(jw)); });
     }},
    {16, "DEAD SEA", "(8X,4A8)", {},
     [](PreState& s, Items& it) {
         per(s.NWB, [&](int jw) { it.add(s.WINDC(jw), s.QINC(jw), s.QOUTC(jw), s.HEATC(jw)); });
     }},
    {17, "INTERPOL", "(8X,3A8)", {},
     [](PreState& s, Items& it) { per(s.NBR, [&](int jb) { it.add(s.QINIC(jb), s.DTRIC(jb), s.HDIC(jb)); }); }},
    {18, "HEAT EXC", "(8X,5A8,4F8.0)", {},
     [](PreState& s, Items& it) {
         per(s.NWB, [&](int jw) {
             // The five text fields must precede the four reals, as in the layout. Nine fields of
             // 8 columns after the 8 skipped ones end at column 80, with WINDH in columns 73 to
             // 80.
             it.add(s.SLHTC(jw), s.SROC(jw), s.RHEVC(jw), s.METIC(jw), s.FETCHC(jw), s.AFW(jw), s.BFW(jw),
                    s.CFW(jw), s.WINDH(jw));
         });
     }},
    {19, "ICE COVE", "(8X,2A8,6F8.0)", {},
     [](PreState& s, Items& it) {
         per(s.NWB, [&](int jw) {
             it.add(s.ICEC(jw), s.SLICEC(jw), s.ALBEDO(jw), s.HWI(jw), s.BETAI(jw), s.GAMMAI(jw), s.ICEMIN(jw),
                    s.ICET2(jw));
         });
     }},
    {20, "TRANSPOR", "(8X,A8,F8.0)", {},
     [](PreState& s, Items& it) { per(s.NWB, [&](int jw) { it.add(s.SLTRC(jw), s.THETA(jw)); }); }},
    {21, "HYD COEF", "(8X,6F8.0,A8)", {},
     [](PreState& s, Items& it) {
         per(s.NWB, [&](int jw) {
             // FRICC comes last because the layout puts its one text field after six reals, in
             // columns 57 to 64.
             it.add(s.AX(jw), s.DX(jw), s.CBHE(jw), s.TSED(jw), s.FI(jw), s.TSEDF(jw), s.FRICC(jw));
         });
     }},

    // ---- viscosity and friction --------------------------------------------------------------
    {22, "EDDY VIS", "(8X,2A8,F8.0)", "  viscosity/friction cards",
     [](PreState& s, Items& it) { per(s.NWB, [&](int jw) { it.add(s.AZC(jw), s.AZSLC(jw), s.AZMAX(jw)); }); }},

    // ---- inflow/outflow: outlet structures ---------------------------------------------------
    {23, "N STRUC ", "(8X,I8)", "  inflow/outflow cards",
     [](PreState& s, Items& it) { it.list(s.NSTR, s.NBR); },
     nullptr, nullptr, {}, structure_count_too_large},
    {24, "STR INT ", "(8X,9A8)", {}, nullptr, branch_rows,
     [](PreState& s, int jb, Items& it) { it.column(s.STRIC, jb, s.NSTR(jb)); }, "(:8X,9A8)"},
    {25, "STR TOP ", "(:8X,9I8)", {}, nullptr, branch_rows,
     [](PreState& s, int jb, Items& it) { it.column(s.KTSTR, jb, s.NSTR(jb)); }, "(:8X,9I8)"},
    {26, "STR BOT ", "(:8X,9I8)", {}, nullptr, branch_rows,
     [](PreState& s, int jb, Items& it) { it.column(s.KBSTR, jb, s.NSTR(jb)); }, "(:8X,9I8)"},
    {27, "STR SINK", "(:8X,9A8)", {}, nullptr, branch_rows,
     [](PreState& s, int jb, Items& it) { it.column(s.SINKC, jb, s.NSTR(jb)); }, "(:8X,9A8)"},
    {28, "STR ELEV", "(:8X,9F8.0)", {}, nullptr, branch_rows,
     [](PreState& s, int jb, Items& it) { it.column(s.ESTR, jb, s.NSTR(jb)); }, "(:8X,9F8.0)"},
    {29, "STR WIDT", "(:8X,9F8.0)", {}, nullptr, branch_rows,
     [](PreState& s, int jb, Items& it) { it.column(s.WSTR, jb, s.NSTR(jb)); }, "(:8X,9F8.0)"},

    // ---- pipes (the withdrawal keyword the model reads after these fields is not read) --------
    {30, "PIPES   ", "(8X,2I8,6F8.0)", {},
     [](PreState& s, Items& it) {
         // With NPI = 0 no value is queued, but the card is still read and its label compared, so
         // its label line must be in the file even for a model without pipes. The same holds for
         // the spillway, gate and pump cards.
         per(s.NPI, [&](int j) {
             it.add(s.IUPI(j), s.IDPI(j), s.EUPI(j), s.EDPI(j), s.WPI(j), s.DLXPI(j), s.FPI(j), s.FMINPI(j));
         });
     }},
    {31, "PIPE UP ", "(8X,A8,2F8.0,2I8)", {},
     [](PreState& s, Items& it) {
         per(s.NPI, [&](int j) { it.add(s.PUPIC(j), s.ETUPI(j), s.EBUPI(j), s.KTUPI(j), s.KBUPI(j)); });
     }},
    {32, "PIPE DOW", "(8X,A8,2F8.0,2I8)", {},
     [](PreState& s, Items& it) {
         // This card has the same layout as PIPE UP, so only the label tells the two apart. If
         // they are swapped in the file, the values may read without fault, but the label test
         // that follows ends the run.
         per(s.NPI, [&](int j) { it.add(s.PDPIC(j), s.ETDPI(j), s.EBDPI(j), s.KTDPI(j), s.KBDPI(j)); });
     }},

    // ---- spillways -----------------------------------------------------------------------------
    {33, "SPILLWAY", "(:8X,2I8,5F8.0)", {},
     [](PreState& s, Items& it) {
         // The colon opening this layout ends the format when no values remain, so with NSP = 0
         // the fields after it are not processed.
         per(s.NSP, [&](int j) {
             it.add(s.IUSP(j), s.IDSP(j), s.ESP(j), s.A1SP(j), s.B1SP(j), s.A2SP(j), s.B2SP(j));
         });
     }},
    {34, "SPILL UP", "(8X,A8,2F8.0,2I8)", {},
     [](PreState& s, Items& it) {
         per(s.NSP, [&](int j) { it.add(s.PUSPC(j), s.ETUSP(j), s.EBUSP(j), s.KTUSP(j), s.KBUSP(j)); });
     }},
    {35, "SPILL DO", "(8X,A8,2F8.0,2I8)", {},
     [](PreState& s, Items& it) {
         per(s.NSP, [&](int j) { it.add(s.PDSPC(j), s.ETDSP(j), s.EBDSP(j), s.KTDSP(j), s.KBDSP(j)); });
     }},
    {36, "SPILL GA", "(8X,A8,I8,3F8.0)", {},
     [](PreState& s, Items& it) {
         // EQSP is the single integer of this card and must stay second, under the I8 field.
         per(s.NSP, [&](int j) { it.add(s.GASSPC(j), s.EQSP(j), s.AGASSP(j), s.BGASSP(j), s.CGASSP(j)); });
     }},

    // ---- gates ---------------------------------------------------------------------------------
    {37, "GATES   ", "(8X,2I8,7F8.0)", {},
     [](PreState& s, Items& it) {
         per(s.NGT, [&](int j) {
             it.add(s.IUGT(j), s.IDGT(j), s.EGT(j), s.A1GT(j), s.B1GT(j), s.G1GT(j), s.A2GT(j), s.B2GT(j),
                    s.G2GT(j));
         });
     }},
    {38, "GATE WEI", "(8X,4F8.0)", {},
     [](PreState& s, Items& it) {
         // Cards 37 to 41 each repeat the gates in the same order, and only the position of a line
         // ties it to its gate: the second data line here belongs to the second line of GATES.
         per(s.NGT, [&](int j) { it.add(s.GTA1(j), s.GTB1(j), s.GTA2(j), s.GTB2(j)); });
     }},
    {39, "GATE UP ", "(8X,A8,2F8.0,2I8)", {},
     [](PreState& s, Items& it) {
         per(s.NGT, [&](int j) { it.add(s.PUGTC(j), s.EUTGT(j), s.EUBGT(j), s.KTUGT(j), s.KBUGT(j)); });
     }},
    {40, "GATE DOW", "(8X,A8,2F8.0,2I8)", {},
     [](PreState& s, Items& it) {
         per(s.NGT, [&](int j) { it.add(s.PDGTC(j), s.EDTGT(j), s.EDBGT(j), s.KTDGT(j), s.KBDGT(j)); });
     }},
    {41, "GATE GAS", "(8X,A8,I8,3F8.0)", {},
     [](PreState& s, Items& it) {
         per(s.NGT, [&](int j) { it.add(s.GASGTC(j), s.EQGT(j), s.AGASGT(j), s.BGASGT(j), s.CGASGT(j)); });
     }},

    // ---- pumps ---------------------------------------------------------------------------------
    {42, "PUMPS 1 ", "(8X,2I8,6F8.0)", {},
     [](PreState& s, Items& it) {
         per(s.NPU, [&](int j) {
             it.add(s.IUPU(j), s.IDPU(j), s.EPU(j), s.STRTPU(j), s.ENDPU(j), s.EONPU(j), s.EOFFPU(j), s.QPU(j));
         });
     }},
    {43, "PUMPS 2 ", "(8X,A8,2F8.0,2I8)", {},
     [](PreState& s, Items& it) {
         // Completes the pumps begun on card 42: line j here adds to the pump of line j there, so
         // both cards need NPU lines in the same order.
         per(s.NPU, [&](int j) { it.add(s.PPUC(j), s.ETPU(j), s.EBPU(j), s.KTPU(j), s.KBPU(j)); });
     }},

    // ---- internal weirs, withdrawals, tributaries ----------------------------------------------
    {44, "WEIR SEG", "(:8X,9I8)", {}, [](PreState& s, Items& it) { it.list(s.IWR, s.NIW); }},
    {45, "WEIR TOP", "(:8X,9I8)", {}, [](PreState& s, Items& it) { it.list(s.KTWR, s.NIW); }},
    {46, "WEIR BOT", "(:8X,9I8)", {}, [](PreState& s, Items& it) { it.list(s.KBWR, s.NIW); }},
    {47, "WD INT  ", "(:8X,9A8)", {}, [](PreState& s, Items& it) { it.list(s.WDIC, s.NWD); }},
    {48, "WD SEG  ", "(:8X,9I8)", {}, [](PreState& s, Items& it) { it.list(s.IWD, s.NWD); }},
    {49, "WD ELEV ", "(:8X,9F8.0)", {}, [](PreState& s, Items& it) { it.list(s.EWD, s.NWD); }},
    {50, "WD TOP  ", "(:8X,9I8)", {}, [](PreState& s, Items& it) { it.list(s.KTWD, s.NWD); }},
    {51, "WD BOT  ", "(:8X,9I8)", {}, [](PreState& s, Items& it) { it.list(s.KBWD, s.NWD); }},
    {52, "TRIB PLA", "(:8X,9A8)", {}, [](PreState& s, Items& it) { it.list(s.PTRC, s.NTR); }},
    {53, "TRIB INT", "(:8X,9A8)", {}, [](PreState& s, Items& it) { it.list(s.TRIC, s.NTR); }},
    {54, "TRIB SEG", "(:8X,9I8)", {}, [](PreState& s, Items& it) { it.list(s.ITR, s.NTR); }},
    {55, "TRIB TOP", "(:8X,9F8.0)", {}, [](PreState& s, Items& it) { it.list(s.ETTR, s.NTR); }},
    {56, "TRIB BOT", "(:8X,9F8.0)", {}, [](PreState& s, Items& it) { it.list(s.EBTR, s.NTR); }},
    {57, "DST TRIB", "(8X,A8)", {}, [](PreState& s, Items& it) { it.list(s.DTRC, s.NBR); }},
    {58, "PUMPBACK", "(:8X,9I8)", {},
     [](PreState& s, Items& it) { it.add(s.BG, s.KTG, s.KBG, s.BP, s.KTP, s.KBP); }},
};

}  // namespace

// The span takes its length from the array, so an added entry is included without further change.
// It stays valid after the call because the table has static storage.
std::span<const Card> cards_1_to_58() { return kCards; }

}  // namespace pre
