// write_snapshot: the frame of a snapshot record around the tables of OUTPUT.
#include "model/output/snapshot.hpp"

#include <memory>
#include <string>
#include <vector>

#include "model/state/state.hpp"

namespace y4 {
namespace {

using rt::Format;
using rt::OutItem;
using Items = std::vector<OutItem>;

// The six leading blanks belong to the keyword: the option fields EVC and PRC are compared below
// with all eight characters.
constexpr const char* KW_ON = "      ON";

// Turns the fraction of a day into hours: 125.75 becomes 0.75 * 24 = 18.0. The cast truncates
// toward zero, so it removes the same whole days that write_snapshot prints beside the hours, and
// a negative day gives negative hours.
float hours_of(float day) { return (day - static_cast<float>(static_cast<int>(day))) * 24.0f; }

// The printer codes written before (row 32) and after (row 34) the tables: one record each.
std::vector<std::string> printer_codes(const State& s, bool before) {
    // The lead-in of each code is taken from the state field ESC, so the strings below hold just
    // the part that follows it.
    const std::string e(s.ESC.view());
    // The flags are tested in a fixed order and the first one set decides. With both PRNII and
    // PRNIII set, the PRNII codes are returned. The `before` and `after` strings of one flag must
    // stay a pair, since write_snapshot calls once on each side of the tables.
    if (s.PRNII) {
        if (before) return {e + "&l1o4.8C" + e + "&a8L"};
        return {e + "E" + e + "(s16.66H" + e + "(10U" + e + "&a8L" + e + "&l7E"};
    }
    if (s.PRNIII) {
        if (before) return {e + "&l1o4e4.8C" + e + "&a8L"};
        // Two strings here, so write_codes puts this sequence on the unit as two records. The
        // second starts without ESC because it continues the sequence the first one leaves open.
        return {e + "E" + e + "&l6.0C" + e + "(s0p16.67h8.5v0",
                "s0b0T" + e + "(10U" + e + "&a8L" + e + "&l7E"};
    }
    if (s.PRNIV) {
        if (before) return {e + "&l1o4e4.8C" + e + "&a8L"};
        return {e + "E" + e + "&l6.0c7E" + e + "(s0p16.67h8.5v0s0b0T" + e + "(10U" + e + "&a8L"};
    }
    // With no printer flag set the list is empty, and write_codes then writes no record at all,
    // not even a blank one.
    return {};
}

// Writes each string of printer_codes as its own record with a plain (A) edit, so a code reaches
// the unit with no column shift or padding from the format.
void write_codes(const State& s, rt::Units& units, int unit, bool before) {
    static const Format a("(A)");
    for (const std::string& code : printer_codes(s, before)) units.write(unit, a, {code});
}

}  // namespace

// Writes one complete snapshot record for waterbody s.JW, which the caller must have set. Sections
// follow a fixed order and go to one unit; optional ones are left out by their flags. Besides
// writing, it changes the state: s.snapshot, s.KT and the SNP_ percent errors. Each Format is a
// function-local static, parsed on first use and reused by later calls.
void write_snapshot(State& s) {
    // The Snapshot object is built at the first snapshot and then kept in the state, so later
    // calls, also for other waterbodies, use the same tables object.
    if (!s.snapshot) s.snapshot = std::make_unique<Snapshot>(s);
    Snapshot& snap = *s.snapshot;
    const int jw = s.JW;
    const int unit = s.SNPUNIT(jw);
    // Branches of a waterbody are numbered without gaps from BS to BE, and the branch loops below
    // use these bounds. Tributary and withdrawal loops run over their own counts instead.
    const int bs = s.BS(jw), be = s.BE(jw);
    // KT is shared state, not a local copy: the run-status window prints s.KT too and expects it
    // to be the surface layer of waterbody JW.
    s.KT = s.KTWB(jw);
    Items items;
    // Items are matched to the edit descriptors by position alone, so a change to a format's order
    // or types needs the same change in its item list.
    auto write = [&](const Format& f, const Items& it) { s.units.write(unit, f, it); };

    // 1. Title.
    static const Format title("('TAVRIN-Y4 V3.1'/(1X,A72))");
    // `items` is one buffer reused by the sections; without a clear before each list, values of
    // the previous record would be printed again.
    items.clear();
    // The format has a single (1X,A72) group, which is repeated from a new line for each further
    // item, so the eleven titles take eleven lines under the program name.
    for (int n = 1; n <= 11; ++n) items.emplace_back(s.TITLE(n));
    write(title, items);

    // 2-4. Time parameters.
    static const Format time(
        "(/1X,A/3X,'Gregorian date      [GDAY] =',A19,1X,I0,', ',I0/3X,'Julian date         "
        "[JDAY] =',I10,' days',F6.2,' hours'/3X,'Elapsed time      [ELTMJD] =',I10,' days',F6.2,"
        "' hours'/3X,'Timestep             [DLT] =',I10,' sec'/5X,'at location  [KLOC,ILOC] = "
        "(',I0,',',I0,')'/3X,'Minimum timestep  [MINDLT] =',I10,' sec '/3X,'  at Julian day    "
        "[JDMIN] =',I10,' days',F6.2,' hours'/3X,'  at location  [KMIN,IMIN] = (',I0,',',I0,')')");
    write(time, {"Time Parameters", s.MONTH, s.GDAY, s.YEAR, static_cast<int>(s.JDAY),
                 hours_of(s.JDAY), static_cast<int>(s.ELTMJD), hours_of(s.ELTMJD),
                 static_cast<int>(s.DLTSNP), s.KLOC, s.ILOC, static_cast<int>(s.MINDLT),
                 static_cast<int>(s.JDMIN), hours_of(s.JDMIN), s.KMIN, s.IMIN});
    static const Format limiting(
        "(3X,'Limiting timestep'/3X,'  at location  [KLIM,ILIM] = (',I0,',',I0,')')");
    if (s.LIMITING_DLT(jw)) write(limiting, {s.KLIM, s.ILIM});
    static const Format average(
        "(3X,'Average timestep   [DLTAV] =',I10,' sec'/3X,'Number of iterations [NIT] =',I10/3X,"
        "'Number of violations  [NV] =',I10/)");
    write(average, {static_cast<int>(s.DLTAV), s.NIT, s.NV});

    // 5-6. Meteorological parameters (the calculated terms of the first branch's last segment).
    static const Format a1("(1X,A)");
    write(a1, {"Meteorological Parameters"});
    static const Format met(
        "(3X,'Input'/3X,'  Air temperature          [TAIR] =',F9.2,1X,A/3X,'  Dewpoint "
        "temperature     [TDEW] =',F9.2,1X,A/3X,'  Wind direction            [PHI] =',F9.2,' "
        "rad'/3X,'  Cloud cover             [CLOUD] =',F9.2/3X,'  Calculated'/5X,'  Equilibrium "
        "temperature    [ET] =',F9.2,1X,A/5X,'  Surface heat exchange    [CSHE] =',E9.2,' m/sec'/"
        "5X,'  Net short wave radiation [SRON] =',E9.2,1X,A,' W/m^2'/)");
    // ET and CSHE are indexed by segment, while the other values are indexed by waterbody.
    // SCREEN_UPDATE takes the same segment, so window and snapshot show the same exchange terms.
    const int ids = s.DS(1);
    write(met, {s.TAIR(jw), s.DEG, s.TDEW(jw), s.DEG, s.PHI(jw), s.CLOUD(jw), s.ET(ids), s.DEG,
                s.CSHE(ids), s.SRON(jw), s.DEG});

    // 7-10. Inflows.
    static const Format inflows("(1X,A/3X,A)");
    write(inflows, {"Inflows", "Upstream inflows"});
    static const Format branch_inflow(
        "(5X,'Branch ',I0/5X,'  Layer       [KQIN] = ',I0,'-',I0/5X,'  Inflow       [QIN] =',"
        "F8.2,' m^3/sec'/5X,'  Temperature  [TIN] =',F8.2,1X,A)");
    for (int jb = bs; jb <= be; ++jb) {
        if (s.UP_FLOW(jb))
            write(branch_inflow, {jb, s.KTPB(jb), s.KBPB(jb), s.QIN(jb), s.TIN(jb), s.DEG});
    }
    static const Format dist_head("(/3X,'Distributed Tributaries')");
    static const Format dist(
        "(5X,'Branch ',I0/5X,'  Inflow      [QDTR] =',F8.2,' m^3/sec'/5X,'  Temperature [TDTR] "
        "=',F8.2,1X,A)");
    for (int jb = bs; jb <= be; ++jb) {
        if (!s.DIST_TRIB(jb)) continue;
        // The heading is written inside the loop, so it precedes each branch with a distributed
        // tributary and does not appear when there is none.
        write(dist_head, {});
        write(dist, {jb, s.QDTR(jb), s.TDTR(jb), s.DEG});
    }
    if (s.TRIBUTARIES) {
        // Eleven values fit on a line; the last group is then repeated for the rest, so 25
        // tributaries take lines of 11, 11 and 3. The colon before the slash ends the output once
        // the list is used up, so exactly 11 leave no empty continuation line.
        static const Format tr_seg("(:/3X,'Tributaries'/5X,'Segment     [ITR] =',11I8:/(T25,11I8))");
        static const Format tr_lay(
            "(:5X,'Layer      [KTWB] = ',11(I3,'-',I3,2X):/(T25,11(I0,'-',I0)))");
        static const Format tr_q("(:5X,'Inflow      [QTR] =',11F8.2:/(T25,11F8.1))");
        static const Format tr_t("(:5X,'Temperature [TTR] =',11F8.2:/(T25,11F8.1))");
        items.clear();
        for (int jt = 1; jt <= s.JTT; ++jt) items.emplace_back(s.ITR(jt));
        write(tr_seg, items);
        items.clear();
        // Two items per tributary, top then bottom layer, because the format prints them as a pair
        // such as 3-7. Eleven pairs fill a line, which keeps the line breaks in step with the
        // segment, inflow and temperature lists.
        for (int jt = 1; jt <= s.JTT; ++jt) {
            items.emplace_back(s.KTTR(jt));
            items.emplace_back(s.KBTR(jt));
        }
        write(tr_lay, items);
        items.clear();
        for (int jt = 1; jt <= s.JTT; ++jt) items.emplace_back(s.QTR(jt));
        write(tr_q, items);
        items.clear();
        for (int jt = 1; jt <= s.JTT; ++jt) items.emplace_back(s.TTR(jt));
        write(tr_t, items);
    }

    // 11-13. Outflows.
    static const Format outflows("(/1X,'Outflows')");
    write(outflows, {});
    static const Format str("(3X,'Structure outflows [QSTR]'/3X,'  Branch ',I0,' = ',11F8.2:/(T16,11F8.2))");
    static const Format out_k(
        "(:/3X,'Total outflow [QOUT] =',F8.2,' m^3/s'/5X,'Outlets'/5X,'  Layer             "
        "[KOUT] =',12I7:/(33X,12I7))");
    static const Format out_q("(:7X,'Outflow (m^3/sec) [QOUT] =',12F7.2:/(33X,12F7.2))");
    for (int jb = bs; jb <= be; ++jb) {
        if (!s.DN_FLOW(jb)) continue;
        items.clear();
        items.emplace_back(jb);
        // The branch number must come first, as the format's I0 takes it; the structure flows
        // follow, eleven to a line.
        for (int js = 1; js <= s.NSTR_W(jb); ++js) items.emplace_back(s.QSTR(js, jb));
        write(str, items);
        // The outlet layers run from the waterbody's surface layer down to the bottom layer of the
        // branch's last segment.
        const int kb = s.KB(s.DS(jb));
        items.clear();
        items.emplace_back(s.QSUM(jb));
        for (int k = s.KTWB(jw); k <= kb; ++k) items.emplace_back(k);
        write(out_k, items);
        items.clear();
        // The same layer range as the list above, and both formats hold twelve values of width 7
        // to a line, so each flow stands in the column of its layer. Changing one range or width
        // alone would break that match.
        for (int k = s.KTWB(jw); k <= kb; ++k) items.emplace_back(s.QOUT(k, jb));
        write(out_q, items);
    }
    if (s.WITHDRAWALS) {
        static const Format wd(
            "(:5X,'Withdrawals'/5X,'  Segment            [IWD] =',I7/5X,'  Outflow (m^3/sec)  "
            "[QWD] =',F7.2)");
        static const Format wd_k("(5X,'  Layer              [KWD] =',12I7/(33X,12I7))");
        static const Format wd_q("(:5X,'  Outflow (m^3/sec)  [QSW] =',12F7.2/(33X,12F7.2))");
        for (int jwd = 1; jwd <= s.JWD; ++jwd) {
            // The withdrawal's segment is never shown upstream of its branch's current upstream
            // segment: with IWD = 5 and CUS = 8 the record says 8.
            write(wd, {std::max(s.IWD(jwd), s.CUS(s.JBWD(jwd))), s.QWD(jwd)});
            items.clear();
            // Layers and their flows are listed just for a withdrawal that is running; for a zero
            // flow the KTW to KBW range is not used.
            if (s.QWD(jwd) != 0.0f) {
                for (int k = s.KTW(jwd); k <= s.KBW(jwd); ++k) items.emplace_back(k);
                write(wd_k, items);
                items.clear();
                for (int k = s.KTW(jwd); k <= s.KBW(jwd); ++k) items.emplace_back(s.QSW(k, jwd));
                write(wd_q, items);
            } else {
                // This format has no leading colon, so its label is still printed with an empty
                // list. The flow format starts with a colon and would print nothing, so it is
                // given the zero QWD as its one value.
                write(wd_k, {});
                write(wd_q, {s.QWD(jwd)});
            }
        }
    }

    // 14-17. Inflow concentrations.
    if (s.CONSTITUENTS) {
        static const Format conc_head("(/'1',A)");
        write(conc_head, {"Constituent Inflow Concentrations"});
        static const Format cin("(3X,'Branch ',I0,' [CIN]'/(5X,A,T25,'=',F9.3,1X,A))");
        static const Format ctr("(3X,'Tributary ',I0,' [CTR]'/(5X,A,T25,'=',F9.3,1X,A))");
        static const Format cdt("(3X,'Distributed tributary ',I0,' [CDT]'/(5X,A,T25,'=',F9.3,1X,A))");
        // Eighteen characters after the five blanks end at column 23, just before the equals sign
        // that T25 places at column 25. A longer name would run into it.
        auto name18 = [&](int jc) { return s.CSNAME(jc).view().substr(0, 18); };
        for (int jb = bs; jb <= be; ++jb) {
            // A branch without active inflow constituents is skipped, otherwise its heading would
            // stand alone.
            if (!s.UP_FLOW(jb) || s.NACIN(jb) < 1) continue;
            items.clear();
            items.emplace_back(jb);
            for (int j = 1; j <= s.NACIN(jb); ++j) {
                // INCN turns the position j in the branch's active list into the constituent
                // number jc. Name, concentration and unit are all indexed by jc, never by j; TRCN
                // and DTCN do the same for tributaries and distributed tributaries.
                const int jc = s.INCN(j, jb);
                items.emplace_back(name18(jc));
                items.emplace_back(s.CIN(jc, jb));
                items.emplace_back(s.CMUNIT(jc));
            }
            write(cin, items);
        }
        for (int jt = 1; jt <= s.NTR; ++jt) {
            if (s.NACTR(jt) < 1) continue;
            items.clear();
            items.emplace_back(jt);
            for (int j = 1; j <= s.NACTR(jt); ++j) {
                const int jc = s.TRCN(j, jt);
                items.emplace_back(name18(jc));
                items.emplace_back(s.CTR(jc, jt));
                items.emplace_back(s.CMUNIT(jc));
            }
            write(ctr, items);
        }
        for (int jb = bs; jb <= be; ++jb) {
            if (!s.DIST_TRIB(jb) || s.NACDT(jb) < 1) continue;
            items.clear();
            items.emplace_back(jb);
            for (int j = 1; j <= s.NACDT(jb); ++j) {
                const int jc = s.DTCN(j, jb);
                items.emplace_back(name18(jc));
                items.emplace_back(s.CDTR(jc, jb));
                items.emplace_back(s.CMUNIT(jc));
            }
            write(cdt, items);
        }
    }

    // 18-20. Surface calculations. EV and PRSNP hold the flow of each segment: a branch shows
    // the sum over its active segments CUS..DS (the segment with the branch's number would be
    // some other branch's segment or a boundary column).
    auto branch_sum = [&](const rt::Array1<float>& a, int jb) {
        float sum = 0.0f;
        // When CUS lies beyond DS the loop does not run and the branch shows 0.
        for (int i = s.CUS(jb); i <= s.DS(jb); ++i) sum += a(i);
        return sum;
    };
    const bool evaporation = s.EVC(jw) == KW_ON;
    const bool precipitation = s.PRC(jw) == KW_ON;
    if (evaporation || precipitation) {
        static const Format surface("(/'Surface calculations')");
        write(surface, {});
    }
    if (evaporation) {
        static const Format ev("(3X,'Evaporation rate [EV]'/(:3X,'  Branch ',I0,' =',F0.4,' m/s'))");
        static const Format volev(
            "(3X,'Cumulative evaporation [VOLEV]'/(:3X,'  Branch ',I0,' = ',F0.2,' m^3'))");
        items.clear();
        for (int jb = bs; jb <= be; ++jb) {
            items.emplace_back(jb);
            items.emplace_back(branch_sum(s.EV, jb));
        }
        write(ev, items);
        items.clear();
        for (int jb = bs; jb <= be; ++jb) {
            items.emplace_back(jb);
            // VOLEV is printed with its sign reversed; the stored total is left as it is.
            items.emplace_back(-s.VOLEV(jb));
        }
        write(volev, items);
    }
    if (precipitation) {
        // The slash inside the repeated group ends each branch's line and the repeat starts
        // another, which leaves a blank line between branches.
        static const Format pr("(3X,'Precipitation [PR]'/(3X,'  Branch ',I0,' =',F8.2/))");
        items.clear();
        for (int jb = bs; jb <= be; ++jb) {
            items.emplace_back(jb);
            items.emplace_back(branch_sum(s.PRSNP, jb));
        }
        write(pr, items);
    }

    // 21-23. External head boundaries.
    bool heads = false;
    // The heading is wanted once, and only if at least one branch has an external head at either
    // end, so the flags are gathered before anything is written.
    for (int jb = bs; jb <= be; ++jb) heads = heads || s.UH_EXTERNAL(jb) || s.DH_EXTERNAL(jb);
    if (heads) {
        static const Format head("(/1X,'External head boundary elevations'/)");
        static const Format uh("(3X,'Branch ',I0/5X,'Upstream elevation   [ELUH] =',F8.3,' m')");
        static const Format dh("(3X,'Branch ',I0/5X,'Downstream elevation [ELDH] =',F8.3,' m')");
        write(head, {});
        for (int jb = bs; jb <= be; ++jb)
            if (s.UH_EXTERNAL(jb)) write(uh, {jb, s.ELUH(jb)});
        // A second pass, so that the upstream elevations of the whole waterbody come before the
        // downstream ones. A branch with both appears twice.
        for (int jb = bs; jb <= be; ++jb)
            if (s.DH_EXTERNAL(jb)) write(dh, {jb, s.ELDH(jb)});
    }

    // 24-29. Balances. A percent error whose divisor is 0 repeats the last one of its kind.
    static const Format branch("(3X,'Branch ',I0)");
    // The waterbody's percent error DLVR is taken ready from the state; only the branch
    // percentages are worked out here.
    if (s.VOLUME_BALANCE(jw)) {
        static const Format head("(/'Water Balance')");
        static const Format wb(
            "(3X,'Waterbody ',I0/3X,'  Spatial change  [VOLSR]  = ',E15.8,' m^3'/3X,'  Temporal "
            "change [VOLTR]  = ',E15.8,' m^3'/3X,'  Volume error             = ',E15.8,' m^3'/3X,"
            "'  Percent error            = ',E15.8,' %')");
        static const Format br(
            "(3X,'Branch ',I0/3X,'  Spatial change  [VOLSBR] = ',E15.8,' m^3'/3X,'  Temporal "
            "change [VOLTBR] = ',E15.8,' m^3'/3X,'  Volume error             = ',E15.8,' m^3'/3X,"
            "'  Percent error            = ',E15.8,' %')");
        write(head, {});
        write(wb, {jw, s.VOLSR(jw), s.VOLTR(jw), s.VOLTR(jw) - s.VOLSR(jw), s.DLVR(jw)});
        for (int jb = bs; jb <= be; ++jb) {
            if (s.VOLSBR(jb) != 0.0) {
                // The difference is taken before narrowing to float, since two large volumes that
                // are nearly equal could round to the same float and lose the error. With 200
                // spatial and 201 temporal, dv is 1 and the percent error 0.5.
                const float dv = static_cast<float>(s.VOLTBR(jb) - s.VOLSBR(jb));
                s.SNP_VOLUME_BRANCH_PERCENT = 100.0f * dv / static_cast<float>(s.VOLSBR(jb));
            }
            write(br, {jb, s.VOLSBR(jb), s.VOLTBR(jb), s.VOLTBR(jb) - s.VOLSBR(jb),
                       s.SNP_VOLUME_BRANCH_PERCENT});
        }
    }
    if (s.ENERGY_BALANCE(jw)) {
        static const Format head("(/1X,'Energy Balance'/)");
        static const Format wb(
            "(3X,'Waterbody ',I0/3X,'  Spatially integrated energy   [ESR] = ',E15.8,' kJ'/3X,"
            "'  Temporally integrated energy  [ETR] = ',E15.8,' kJ'/3X,'  Energy error          "
            "              = ',E15.8,' kJ'/3X,'  Percent error                       = ',E15.8,' %')");
        static const Format br(
            "(3X,'  Spatially integrated energy  [ESBR] = ',E15.8,' kJ'/3X,'  Temporally "
            "integrated energy [ETBR] = ',E15.8,' kJ'/3X,'  Energy error                        "
            "= ',E15.8,' kJ'/3X,'  Percent error                       = ',E15.8,' %')");
        write(head, {});
        // Energy errors are spatial minus temporal, the reverse of the volume and mass errors: ESR
        // = 50 and ETR = 49 give +2 %. The percentage uses the stored values, as the factor 4184
        // applied to the printed energies would cancel in the ratio.
        if (s.ESR(jw) != 0.0) s.SNP_ENERGY_PERCENT = 100.0 * (s.ESR(jw) - s.ETR(jw)) / s.ESR(jw);
        write(wb, {jw, s.ESR(jw) * 4184.0, s.ETR(jw) * 4184.0, (s.ESR(jw) - s.ETR(jw)) * 4184.0,
                   s.SNP_ENERGY_PERCENT});
        for (int jb = bs; jb <= be; ++jb) {
            // The energy and mass formats carry no branch number, so this line is written first;
            // the water balance has it in its own format.
            write(branch, {jb});
            if (s.ESBR(jb) != 0.0)
                s.SNP_ENERGY_BRANCH_PERCENT = 100.0 * (s.ESBR(jb) - s.ETBR(jb)) / s.ESBR(jb);
            write(br, {s.ESBR(jb) * 4184.0, s.ETBR(jb) * 4184.0, (s.ESBR(jb) - s.ETBR(jb)) * 4184.0,
                       s.SNP_ENERGY_BRANCH_PERCENT});
        }
    }
    if (s.MASS_BALANCE(jw)) {
        static const Format head("(/1X,'Mass Balance'/)");
        static const Format mass(
            "(5X,A/5X,'  Spatially integrated mass  [CMBRS] = ',E15.8,1X,A/5X,'  Temporally "
            "integrated mass [CMBRT] = ',E15.8,1X,A/5X,'  Mass error                         = ',"
            "E15.8,1X,A/5X,'  Percent error                      = ',E15.8,' %')");
        write(head, {});
        for (int jb = bs; jb <= be; ++jb) {
            write(branch, {jb});
            // Goes through the active constituents alone; CN gives the constituent number for each
            // position.
            for (int j = 1; j <= s.NAC; ++j) {
                const int jc = s.CN(j);
                const double cs = s.CMBRS(jc, jb), ct = s.CMBRT(jc, jb);
                // The test is made in double, but a tiny nonzero mass such as 1E-50 becomes 0 when
                // narrowed to float. The added 1.0E-20 keeps that case from dividing by zero and
                // is lost in rounding for ordinary masses. The result lives in the state, so a
                // zero mass shows the percentage of the constituent written before it.
                if (cs != 0.0)
                    s.SNP_MASS_PERCENT = 100.0f * static_cast<float>(ct - cs) /
                                        (static_cast<float>(cs) + 1.0E-20f);
                write(mass, {s.CSNAME(jc), cs, s.CGUNIT(jc), ct, s.CGUNIT(jc), ct - cs,
                             s.CGUNIT(jc), s.SNP_MASS_PERCENT});
            }
        }
    }

    // 30-31. Geometry.
    static const Format geometry(
        "(/1X,A/3X,'Surface layer [KT] = ',I0/3X,'Elevation   [ELKT] =',F10.3,' m')");
    write(geometry, {"Geometry", s.KTWB(jw), s.ELKT(jw)});
    static const Format cus("(/3X,'Current upstream segment [CUS]'/(3X,'  Branch ',I0,' = ',I0))");
    items.clear();
    for (int jb = bs; jb <= be; ++jb) {
        items.emplace_back(jb);
        items.emplace_back(s.CUS(jb));
    }
    write(cus, items);

    // 32-34. The tables between the printer codes.
    write_codes(s, s.units, unit, true);
    // The tables must come between the two write_codes calls, which set the printer up and then
    // reset it. The inactive list is passed as this waterbody's column together with its length,
    // while ISNP is passed whole.
    snap.tables.OUTPUT(s, s.JDAY, s.SNP_FIRST_ACTIVE(jw), s.NISNP(jw), s.KBMAXSNP(jw), s.ISNP,
                       s.SNP_INACTIVE.column(jw), s.NSNP_INACTIVE(jw));
    write_codes(s, s.units, unit, false);
}

}  // namespace y4
