// The start of the pre.opt report: the printer codes, the title and the run settings from
// "Time Control" to "Output Control", as the control file left them.
#include <algorithm>

#include "preprocessor/report/report.hpp"

namespace pre {

namespace {

constexpr std::string_view kVersion = "TAVRIN-Y4 preprocessor - V3.1";

void title_and_time(PreState& s) {
    const std::string codes = printer_codes(s);
    // With no printer selected the codes are empty, and the record is left out because an empty
    // text would still write a line.
    if (!codes.empty()) report(s, "(A)", {codes});
    report(s, "(1X,A/)", {kVersion});
    ReportItems titles;
    for (int j = 1; j <= held(10, s.TITLE.extent1()); ++j) titles.emplace_back(s.TITLE(j));
    report(s, "(1X,A)", titles);

    report(s, "(/1X,A/3X,'Starting time (Julian day) [TMSTRT] =',F8.2/3X,'Ending time (Julian day)    [TMEND] =',F8.2/3X,'Year                         [YEAR] =',I8)",
           {"Time Control", s.TMSTRT, s.TMEND, s.YEAR});
    report(s, "(3X,'# Timestep intervals         [NDLT] =',I8/3X,'Minimum timestep (sec)     [DLTMIN] =',F8.1)",
           {s.NDLT, s.DLTMIN});
    // The count printed above is the raw NDLT; the lists stop at NDAY, so a count the checks found
    // too large does not drive the loop past it. NDLT = 1200 with NDAY = 1000 shows 1200 and lists
    // 1000 entries.
    const int ndlt = held(s.NDLT, s.NDAY);
    ReportItems dltd, dltmax, dltf;
    for (int j = 1; j <= ndlt; ++j) {
        dltd.emplace_back(s.DLTD(j));
        dltmax.emplace_back(s.DLTMAX(j));
        dltf.emplace_back(s.DLTF(j));
    }
    // This layout has one field, so each day gets its own labelled line; the next two take seven
    // values per line and repeat the label, so ten entries print as 7 and 3.
    report(s, "(3X,'Timestep day (Julian day)    [DLTD] =',F8.1)", dltd);
    report(s, "(3X,'Maximum timestep (sec)     [DLTMAX] =',7F8.1,' sec')", dltmax);
    report(s, "(3X,'Fraction of timestep         [DLTF] =',7F8.2)", dltf);
    ReportItems limits{"Timestep limitation"};
    for (int jw = 1; jw <= s.NWB; ++jw) {
        append(limits, {jw, last3(s.VISC(jw)), last3(s.CELC(jw))});
    }
    report(s, "(3X,A/(5X,'Waterbody ',I0/5X,'  Vertical eddy viscosity    [VISC] = ',A/5X,'  Internal gravity wave      [CELC] = ',A))",
           limits);
}

void initial_conditions(PreState& s) {
    report(s, "(/1X,A)", {"Initial Conditions"});
    const std::string degree = " " + s.DEGREE_C;
    for (int jw = 1; jw <= s.NWB; ++jw) {
        report(s, "(4(A,I0))", {"   Waterbody ", jw});
        // The two flags are tested separately; when neither is set, no temperature line appears.
        // The texts fill A25 and A52 exactly, so a longer wording needs a wider field or it is
        // cut.
        if (s.ISO_TEMP(jw)) report(s, "(5X,A25,F5.1,A3)", {"Temperature      [T2I] = ", s.T2I(jw), degree});
        if (s.VERT_TEMP(jw)) report(s, "(5X,A52)", {"Temperature      [T2I] = Downstream vertical profile"});
        // Keeps the last five of the keyword's eight characters, where last3 would cut further: "
        // FRESH" gives "FRESH water".
        const std::string water = "     Water type    [WTYPEC] = " + std::string(s.WTYPEC(jw).view().substr(3, 5)) + " water";
        report(s, "(A)", {water});
        report(s, "(3(A,F0.3))", {"     Ice thickness   [ICEI] = ", s.ICEI(jw), " m"});
    }
}

void calculations(PreState& s) {
    // Twelve items per waterbody: its number, ten switches and SLHTC. The array order must follow
    // the labels in the layout below, because nothing else ties a value to its label.
    ReportItems calc{"Calculations"};
    for (int jw = 1; jw <= s.NWB; ++jw) {
        calc.emplace_back(jw);
        for (const KArr1* k : {&s.EVC, &s.PRC, &s.VBC, &s.EBC, &s.MBC, &s.PQC, &s.WINDC, &s.QINC, &s.QOUTC, &s.HEATC})
            calc.emplace_back(last3((*k)(jw)));
        // Four characters here instead of three, so a keyword such as "    TERM" is shown whole.
        calc.emplace_back(s.SLHTC(jw).view().substr(4, 4));
    }
    report(s, "(/1X,A/(3X,'Waterbody ',I0/5X,'Evaporation     [EVC] = ',A/5X,'Precipitation   [PRC] = ',A/5X,'Volume balance  [VBC] = ',A/5X,'Energy balance  [EBC] = ',A/5X,'Mass balance    [MBC] = ',A/5X,'Place inflows   [PQC] = ',A/5X,'Wind          [WINDC] = ',A/5X,'Inflow         [QINC] = ',A/5X,'Outflow       [QOUTC] = ',A/5X,'Heat exchange [HEATC] = ',A/5X,'Heat exchange [SLHTC] = ',A))",
           calc);
    for (int jw = 1; jw <= s.NWB; ++jw) {
        // These layouts have room for seven values and continuation lines, but one waterbody is
        // written per call, so one field is used and output stops after it.
        report(s, "(3X,'Waterbody ',I0/5X,'read radiation               [SROC] =',7(5X,A):/(42X,7(5X,A)))", {jw, last3(s.SROC(jw))});
        report(s, "(5X,'wind function coefficient a   [AFW] =',7F8.2:/(42X,7(F8.2)))", {s.AFW(jw)});
        report(s, "(5X,'wind function coefficient b   [BFW] =',7F8.2:/(42X,7(F8.2)))", {s.BFW(jw)});
        report(s, "(5X,'wind function coefficient c   [CFW] =',7F8.2:/(42X,7(F8.2)))", {s.CFW(jw)});
        report(s, "(5X,'wind height                 [WINDH] =',7F8.2:/(42X,7(F8.2)))", {s.WINDH(jw)});
        report(s, "(5X,'Ryan-Harleman evaporation   [RHEVC] =',7(5X,A):/(42X,7(5X,A)))", {last3(s.RHEVC(jw))});
    }
}

void interpolations(PreState& s) {
    ReportItems branches;
    for (int jb = 1; jb <= s.NBR; ++jb) {
        append(branches, {jb, last3(s.QINIC(jb)), last3(s.DTRIC(jb)), last3(s.HDIC(jb))});
    }
    report(s, "(/1X,'Input Interpolations'/(3X,'Branch ',I0/5X,'Inflow                [QINIC] = ',A/5X,'Distributed tributary [DTRIC] = ',A/5X,'Head boundary          [HDIC] = ',A))",
           branches);
    for (int jw = 1; jw <= s.NWB; ++jw)
        report(s, "(3X,'Waterbody ',I0/5X,'Meteorology           [METIC] = ',A)", {jw, last3(s.METIC(jw))});
    if (s.TRIBUTARIES) {
        ReportItems tribs;
        for (int jt = 1; jt <= s.NTR; ++jt) {
            append(tribs, {jt, last3(s.TRIC(jt))});
        }
        report(s, "(:3X,'Tributary ',I0,'              [TRIC] = ',A)", tribs);
    }
    for (int jb = 1; jb <= s.NBR; ++jb) {
        // A branch without structures is skipped, since its heading would stand alone. For the
        // others the branch number is printed once and the inner group repeats per structure, up
        // to NST.
        if (s.NSTR(jb) <= 0) continue;
        ReportItems structures{jb};
        for (int js = 1; js <= held(s.NSTR(jb), s.NST); ++js) {
            append(structures, {js, last3(s.STRIC(js, jb))});
        }
        report(s, "(3X,'Branch ',I0/(5X,'Structure ',I0,'           [STRIC] = ',A))", structures);
    }
    // With no withdrawals the list is empty, and because the layout starts with a colon report()
    // writes nothing; the tributary layout above follows the same rule.
    ReportItems withdrawals;
    for (int j = 1; j <= s.NWD; ++j) {
        append(withdrawals, {j, last3(s.WDIC(j))});
    }
    report(s, "(:5X,'Withdrawal ',I0,'            [WDIC] = ',A)", withdrawals);
}

void meteorology(PreState& s) {
    report(s, "(A)", {" Meteorlogical Parameters"});
    for (int jw = 1; jw <= s.NWB; ++jw)
        report(s, "(3X,'Waterbody ',I0/5X,'Latitude                  [LAT] =',F8.2/5X,'Longitude                [LONG] =',F8.2)",
               {jw, s.LAT(jw), s.LONG(jw)});
    report(s, "(3X,'Axis orientation')", {});
    // Segments 1 and IMX are left out. Batches of 19 fit on one line of the 21-field layouts: IMX
    // = 45 gives 2-20, 21-39 and 40-44.
    for (int i1 = 2; i1 <= s.IMX - 1; i1 += 19) {
        const int i2 = std::min(i1 + 18, s.IMX - 1);
        ReportItems segments, angles;
        for (int i = i1; i <= i2; ++i) {
            segments.emplace_back(i);
            angles.emplace_back(s.PHI0(i));
        }
        report(s, "(5X,'Segment #    ',(1X,21I5))", segments);
        report(s, "(5X,'[PHI0] (rads)',(1X,21F5.2))", angles);
    }
}

void transport_hydraulics_ice(PreState& s) {
    ReportItems transport;
    for (int jw = 1; jw <= s.NWB; ++jw) {
        append(transport, {jw, s.SLTRC(jw), s.THETA(jw)});
    }
    report(s, "(/1X,'Transport Solution'/(3X,'Waterbody ',I0/5X,'Transport [SLTRC] = ',A/5X,'Theta     [THETA] =',F9.2))", transport);
    report(s, "(/1X,'Hydraulic coefficients')", {});
    for (int jw = 1; jw <= s.NWB; ++jw) {
        report(s, "(3X,'Waterbody ',I0)", {jw});
        // The 1P scale factor must stand after the F fields: it stays in force for the rest of the
        // record and would make a following F field print ten times its value. For CBHE it moves
        // one digit before the point, so 7.0E-8 prints as 7.00E-08.
        report(s, "(3X,'Longitudinal eddy viscosity           [AX] =',F9.2,' m^2/sec'/3X,'Longitudinal eddy diffusivity         [DX] =',F9.2,' m^2/sec'/3X,'Sediment temperature                [TSED] =',F9.2,1X,A/3X,'Coefficient of bottom heat exchange [CBHE] =',1P,E9.2,1X,A,' m/s')",
               {s.AX(jw), s.DX(jw), s.TSED(jw), s.DEGREE_C, s.CBHE(jw), s.DEGREE_C});
    }
    report(s, "(/1X,'Ice cover')", {});
    for (int jw = 1; jw <= s.NWB; ++jw)
        report(s, "(3X,'Waterbody ',I0/5X,'Ice calculations          [ICEC] = ',5X,A/5X,'Solution                [SLICEC] = ',A/5X,'Albedo                  [ALBEDO] = ',F8.2/5X,'Ice-water heat exchange    [HWI] = ',F8.2/5X,'Light absorption         [BETAI] = ',F8.2/5X,'Light decay             [GAMMAI] = ',F8.2)",
               {jw, last3(s.ICEC(jw)), s.SLICEC(jw), s.ALBEDO(jw), s.HWI(jw), s.BETAI(jw), s.GAMMAI(jw)});
}

// One output kind of a waterbody: its control line and, when it is on, its schedule.
struct OutputKind {
    // The references and pointers lead into the arrays of PreState and nothing is copied, so an
    // OutputKind must not outlive the state it was made from.
    const KArr1& control;
    const IArr1& count;
    // Null for kinds without stations. stations and segments must be set or left null together,
    // because output_kind tests stations alone before it uses both.
    const IArr1* stations;    // station count, for profile and spreadsheet output
    const IArr2* segments;    // station segments
    const RArr2& dates;
    const RArr2& frequencies;
    // Layouts passed to report() as they stand; the station ones are empty for kinds without
    // stations and are then not used.
    std::string_view control_line, count_line, stations_line, segments_line, dates_line, frequencies_line;
};

// The date and frequency lines of a schedule with n entries.
void dated_lines(PreState& s, int n, std::string_view dates_line, std::string_view frequencies_line, auto date,
                 auto frequency) {
    // The accessors hide whether a schedule is stored per waterbody or once for the run. n must
    // already be cut to the arrays' size; for n = 0 the labels are written without values.
    ReportItems d, f;
    for (int j = 1; j <= n; ++j) {
        d.emplace_back(date(j));
        f.emplace_back(frequency(j));
    }
    report(s, dates_line, d);
    report(s, frequencies_line, f);
}

void output_kind(PreState& s, int jw, const OutputKind& k) {
    report(s, k.control_line, {last3(k.control(jw))});
    // last3 keeps the blank before ON, so the comparison needs it too; anything else counts as off
    // and ends the block after its control line.
    if (last3(k.control(jw)) != " ON") return;
    report(s, k.count_line, {k.count(jw)});
    if (k.stations) {
        report(s, k.stations_line, {(*k.stations)(jw)});
        ReportItems segs;
        for (int j = 1; j <= held((*k.stations)(jw), k.segments->extent1()); ++j) segs.emplace_back((*k.segments)(j, jw));
        report(s, k.segments_line, segs);
    }
    dated_lines(s, held(k.count(jw), s.NDAY), k.dates_line, k.frequencies_line,
                [&](int j) { return k.dates(j, jw); }, [&](int j) { return k.frequencies(j, jw); });
}

void output_control(PreState& s) {
    report(s, "(/1X,'Output Control')", {});
    for (int jw = 1; jw <= s.NWB; ++jw) {
        ReportItems hyd{jw};
        for (int j = 1; j <= PreDims::NHY; ++j) {
            append(hyd, {s.HNAME(j), last3(s.HPRWBC(j, jw))});
        }
        report(s, "(3X,'Waterbody ',I0/(5X,A41,' = ',A))", hyd);
    }
    // Row order is print order, and the fields are filled by position: each count, date and
    // frequency array must belong to the control beside it. A further kind of the same shape takes
    // one row here, with no change to output_kind.
    const OutputKind kinds[] = {
        {s.SNPC, s.NSNP, nullptr, nullptr, s.SNPD, s.SNPF, "(5X,'Snapshot         [SNPC] = ',A)",
         "(7X,'Number of time intervals [NSNP] =',I7)", "", "", "(7X,'Date  (Julian day)       [SNPD] =',11F7.2)",
         "(7X,'Frequency  (days)        [SNPF] =',11F7.2)"},
        {s.SCRC, s.NSCR, nullptr, nullptr, s.SCRD, s.SCRF, "(5X,'Screen           [SCRC] = ',A)",
         "(7X,'Number of time intervals [NSCR] =',I7)", "", "", "(7X,'Date  (Julian day)       [SCRD] =',11F7.2)",
         "(7X,'Frequency  (days)        [SCRF] =',11F7.2)"},
        {s.FLXC, s.NFLX, nullptr, nullptr, s.FLXD, s.FLXF, "(5X,'Fluxes           [FLXC] = ',A)",
         "(7X,'Number of time intervals [NFLX] =',I7)", "", "", "(7X,'Date  (Julian day)       [FLXD] =',11F7.2)",
         "(7X,'Frequency  (days)        [FLXF] =',11F7.2)"},
        {s.VPLC, s.NVPL, nullptr, nullptr, s.VPLD, s.VPLF, "(5X,'Vector plot      [VPLC] = ',A)",
         "(7X,'Number of time intervals [NVPL] =',I7)", "", "", "(7X,'Date  (Julian day)       [VPLD] =',11F7.2)",
         "(7X,'Frequency  (days)        [VPLF] =',11F7.2)"},
        {s.PRFC, s.NPRF, &s.NIPRF, &s.IPRF, s.PRFD, s.PRFF, "(5X,'Profile plot     [PRFC] = ',A)",
         "(7X,'Number of time intervals [NPRF] =',I7)", "(7X,'Number of stations      [NIPRF] =',I7)",
         "(7X,'Segment location         [IPRF] =',11I7)", "(7X,'Date  (Julian day)       [PRFD] =',11F7.2)",
         "(7X,'Frequency  (days)        [PRFF] =',11F7.2)"},
        {s.SPRC, s.NSPR, &s.NISPR, &s.ISPR, s.SPRD, s.SPRF, "(5X,'Spreadsheet plot [SPRC] = ',A)",
         "(7X,'Number of time intervals [NSPR] =',I7)", "(7X,'Number of stations      [NISPR] =',I7)",
         "(7X,'Segment location         [ISPR] =',11I7)", "(7X,'Date  (Julian day)       [SPRD] =',11F7.2)",
         "(7X,'Frequency  (days)        [SPRF] =',11F7.2)"},
        {s.CPLC, s.NCPL, nullptr, nullptr, s.CPLD, s.CPLF, "(5X,'Contour plot     [CPLC] = ',A)",
         "(7X,'Number of time intervals [NCPL] =',I7)", "", "", "(7X,'Date (Julian day)        [CPLD] =',11F7.2)",
         "(7X,'Frequency  (days)        [CPLF] =',11F7.2)"},
    };
    // A separate loop, so the HPRWBC switches of all waterbodies come before the first schedule.
    for (int jw = 1; jw <= s.NWB; ++jw) {
        report(s, "(3X,'Waterbody ',I0)", {jw});
        for (const OutputKind& k : kinds) output_kind(s, jw, k);
    }

    report(s, "(5X,'Time series      [TSRC] = ',A)", {last3(s.TSRC)});
    // Time series output has one switch and one schedule for the run, with no waterbody index, so
    // it stays outside the table and uses accessors with one index.
    if (last3(s.TSRC) == " ON") {
        report(s, "(7X,'Number of time intervals [NTSR] =',I7)", {s.NTSR});
        dated_lines(s, held(s.NTSR, s.NDAY),
                    "(7X,'Date  (Julian day)       [TSRD] =',11F7.2)", "(7X,'Frequency  (days)        [TSRF] =',11F7.2)",
                    [&](int j) { return s.TSRD(j); }, [&](int j) { return s.TSRF(j); });
    }
    report(s, "(5X,'Restart out      [RSOC] = ',A/5X,'Restart in       [RSIC] = ',A)", {last3(s.RSOC), last3(s.RSIC)});
    // Both restart switches are printed, but a schedule follows for restart output alone.
    if (last3(s.RSOC) == " ON") {
        report(s, "(7X,'Number of time intervals [NRSO] =',I7)", {s.NRSO});
        dated_lines(s, held(s.NRSO, s.NDAY),
                    "(7X,'Date (Julian day)        [RSOD] =',11F7.2)", "(7X,'Frequency  (days)        [RSOF] =',11F7.2)",
                    [&](int j) { return s.RSOD(j); }, [&](int j) { return s.RSOF(j); });
    }
}

}  // namespace

// The calls fix the section order. title_and_time has to stay first because it writes the printer
// codes, which lead the report.
void report_settings(PreState& s) {
    title_and_time(s);
    initial_conditions(s);
    calculations(s);
    interpolations(s);
    meteorology(s);
    transport_hydraulics_ice(s);
    output_control(s);
}

}  // namespace pre
