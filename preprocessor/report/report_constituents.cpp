// The pre.opt report's constituent settings (per waterbody, branch and tributary) and kinetic
// coefficients, written only when constituents are computed; every value as the control file
// gave it.
#include "preprocessor/report/report.hpp"

namespace pre {

namespace {

// Shared by the constituent rows and the sediment row, so both keep the same columns. The T
// positions are absolute: an empty flux text leaves blanks at column 59, and the printout switch
// still starts at column 69.
constexpr std::string_view kConstituentRow = "(7X,A19,T33,A3,T42,F10.3,T59,A3,T69,A3)";

void waterbody_constituents(PreState& s, int jw) {
    report(s, "(/3X,'Waterbody ',I0)", {jw});
    report(s, "(5X,'State Variables'/7X,'Constituent',T29,'Computation',T42,'Initial Conc',T57,'Fluxes',T67,'Printout'/9X,'[CNAME]',T32,'[CAC]',T42,'[C2IWB,g/m^3]',T57,'[CFWBC]',T67,'[CPRWBC]')", {});
    for (int jc = 1; jc <= s.NCT; ++jc) {
        // The flux switches are numbered by kinetic flux, not by constituent: a constituent
        // number past the last flux has no switch to show.
        const std::string_view flux = jc <= PreDims::NFL ? last3(s.CFWBC(jc, jw)) : std::string_view();
        report(s, kConstituentRow, {s.CNAMEL(jc), last3(s.CAC(jc)), s.C2IWB(jc, jw), flux, last3(s.CPRWBC(jc, jw))});
    }
    // Sediment goes through the same five-column layout. Its name carries trailing blanks because
    // A19 right-justifies a shorter text, and its flux column is the fixed text OFF rather than a
    // switch read from the state.
    report(s, kConstituentRow, {"Sediments          ", last3(s.SEDC(jw)), s.SEDCI(jw), "OFF", last3(s.PRNSC(jw))});
    for (int jb = first_branch(s, jw); jb <= last_branch(s, jw); ++jb) {
        // The record is one flat list: the branch number, then four items per constituent in
        // heading order. Once the layout is used up it resumes at its last parenthesised group, so
        // NCT = 3 gives 1 + 12 items, the headings once and three rows.
        ReportItems rows{jb};
        for (int jc = 1; jc <= s.NCT; ++jc)
            append(rows, {s.CNAMEL(jc), last3(s.CINBRC(jc, jb)), last3(s.CDTBRC(jc, jb)), last3(s.CPRBRC(jc, jb))});
        report(s, "(/3X,'Branch ',I0/5X,'State Variables'/7X,'Constituent',T32,'Inflow',T42,'Distributed trib',T62,'Precipitation'/9X,'[CNAME]',T31,'[CINBRC]',T46,'[CDTBRC]',T64,'[CPRBRC]'/(7X,A19,T33,A3,T48,A3,T67,A3))",
               rows);
    }
    report(s, "(/5X,'Derived Variables')", {});
    report(s, "(19X,'Constituent',T46,'Computation'/20X,'[CDNAME]',T48,'[CDWBC]')", {});
    // The loop runs over the fixed count NDC, not over NCT, because the derived variables have
    // their own numbering. The repeated field 1000A3 takes the single switch passed here and
    // stops.
    for (int jd = 1; jd <= PreDims::NDC; ++jd) report(s, "(7X,A,T50,1000A3)", {s.CDNAMEL(jd), last3(s.CDWBC(jd, jw))});
}

void tributary_constituents(PreState& s) {
    for (int jt = 1; jt <= s.NTR; ++jt) {
        ReportItems rows{jt};
        for (int jc = 1; jc <= s.NCT; ++jc) {
            append(rows, {s.CNAMEL(jc), last3(s.CINTRC(jc, jt))});
        }
        report(s, "(/3X,'Tributary ',I0/5X,'State Variables'/7X,'Constituent',T32,'Inflow'/9X,'[CNAME]',T31,'[CINTRC]'/(7X,A19,T33,A3))", rows);
    }
}

void rates(PreState& s, int jw) {
    report(s, "(/3X,'Waterbody ',I0)", {jw});
    report(s, "(5X,A/7X,'Constituent',13X,'Rate/Coefficient')", {"Constituent Rates"});
    // The rate arrays are numbered from 1 for these constituents, but their names sit one place
    // later in the list of all constituents: jg = 1 prints CNAMEL(2) beside CGQ10(1).
    for (int jg = 1; jg <= s.NGC; ++jg)
        report(s, "(7X,A21,T27,'Temperature mult',T48,'[CGQ10] =',F6.3/T27,'0-Order Decay        [CG0DK] =',F6.3,'/day'/T27,'1-Order Decay        [CG1DK] =',F6.3,'/day'/T27,'Settling               [CGS] =',F6.3,' m/day')",
               {s.CNAMEL(jg + 1), s.CGQ10(jg), s.CG0DK(jg), s.CG1DK(jg), s.CGS(jg)});
    // This layout has no inner group, so it restarts from its beginning for each value: NSS = 3
    // writes three lines, each with the full label. values() cuts the count to the size of SSS.
    report(s, "(7X,'Suspended solids',T27,'Settling',T50,'[SSS] =',F6.3,' m/day')", values(s.SSS, s.NSS));
    report(s, "(7X,'Labile DOM',T27,'Decay',T47,'[LDOMDK] =',F6.3,' /day'/T27,'to refractory        [LRDDK] =',F6.3,' /day')",
           {s.LDOMDK(jw), s.LRDDK(jw)});
    report(s, "(7X,'Refractory DOM',T27,'Decay',T47,'[RDOMDK] =',F6.3,' /day')", {s.RDOMDK(jw)});
    report(s, "(7X,'Labile POM',T27,'Decay',T47,'[LPOMDK] =',F6.3,' /day'/T27,'to refractory        [LRPDK] =',F6.3,' /day'/T27,'Settling',T49,'[POMS] =',F6.3,' m/day')",
           {s.LPOMDK(jw), s.LRPDK(jw), s.POMS(jw)});
    report(s, "(7X,'Refractory POM',T27,'Decay',T47,'[RPOMDK] =',F6.3,' /day')", {s.RPOMDK(jw)});
    // The twelve items must match the layout's twelve fields in order. These arrays have no
    // waterbody index, so the same block repeats under each waterbody; the closing slash leaves a
    // blank line after it.
    for (int ja = 1; ja <= s.NAL; ++ja)
        report(s, "(7X,'Algal group',I3,T27,'Growth',T51,'[AG] =',F6.3,' /day'/T27,'Mortality               [AM] =',F6.3,' /day'/T27,'Excretion               [AE] =',F6.3,' /day'/T27,'Respiration             [AR] =',F6.3,' /day'/T27,'Settling                [AS] =',F6.3,' m/day'/T27,'Org-P                 [ALGP] =',F6.3/T27,'Org-N                 [ALGN] =',F6.3/T27,'Org-C                 [ALGC] =',F6.3/T27,'Org-Si               [ALGSI] =',F6.3/T27,'Chl a/algae ratio    [ACHLA] =',F6.3,' ug/mg'/T27,'Fraction algae to POM [APOM] =',F6.2/)",
               {ja, s.AG(ja), s.AM(ja), s.AE(ja), s.AR(ja), s.AS(ja), s.ALGP(ja), s.ALGN(ja), s.ALGC(ja), s.ALGSI(ja),
                s.ACHLA(ja), s.APOM(ja)});
    report(s, "(7X,'Phosphorous',T27,'Release',T46,'[PO4R] =',F6.3,' g/m^2/day')", {s.PO4R(jw)});
    report(s, "(7X,'Ammonium',T27,'Decay',T45,'[NH4DK] =',F6.3,' /day'/T27,'Release',T46,'[NH4R] =',F6.3,' g/m^2/day')",
           {s.NH4DK(jw), s.NH4R(jw)});
    report(s, "(7X,'Nitrate-Nitrite',T27,'Decay',T45,'[NO3DK] =',F6.3,' /day')", {s.NO3DK(jw)});
    report(s, "(7X,'Silica',T27,'Decay',T45,'[PSIDK] =',F6.3,' /day'/T27,'Release',T46,'[DSIR] =',F6.3,' g/m^2/day'/T27,'Settling',T46,'[PSIS] =',F6.3,' m/day')",
           {s.PSIDK(jw), s.DSIR(jw), s.PSIS(jw)});
    report(s, "(7X,'Sediment',T27,'Decay',T45,'[SEDDK] =',F6.3,' /day')", {s.SEDDK(jw)});
    report(s, "(7X,'Iron',T27,'Settling',T47,'[FES] =',F6.3,' m/day'/T27,'Release',T47,'[FER] =',F6.3,' g/m^2/day')", {s.FES(jw), s.FER(jw)});
    // US and DS are read through BS and BE, so the segments are gathered only when the waterbody
    // lies inside the grid. Otherwise the list stays empty and the label is printed without
    // values.
    ReportItems sod;
    if (waterbody_in_grid(s, jw))
        for (int i = s.US(s.BS(jw)); i <= s.DS(s.BE(jw)); ++i) sod.emplace_back(s.SOD(i));
    // Thirteen values fit beside the label and the rest continue at column 55, under the first
    // value: 30 segments give lines of 13, 13 and 4. The colon ends the record when exactly 13
    // were given, which avoids an extra empty line.
    report(s, "(7X,'Oxygen',T27,'Sediment demand     [SOD] = ',13F5.1:/(T55,13F5.1))", sod);
    report(s, "(T27,'SOD fraction',T46,'[FSOD] = ',F5.1/T27,'Sediment fraction',T46,'[FSED] = ',F5.1)", {s.FSOD(jw), s.FSED(jw)});
}

void temperature_bounds(PreState& s) {
    report(s, "(5X,A/9X,'Constituent',T24,'Rate',T37,'Upper',T50,'Max Upper')", {"Upper Temperature Bounds"});
    // The rows carry no waterbody number, so the reader relies on their order: four rows for
    // waterbody 1, then four for waterbody 2. The algal rows follow once, since AT1 to AT4 depend
    // on the group alone.
    for (int jw = 1; jw <= s.NWB; ++jw) {
        report(s, "(7X,'Ammonium',T23,'Decay',T32,'[NH4T1] =',F5.1,T47,'[NH4T2] =',F5.1)", {s.NH4T1(jw), s.NH4T2(jw)});
        report(s, "(7X,'Nitrate',T23,'Decay',T32,'[NO3T1] =',F5.1,T47,'[NO3T2] =',F5.1)", {s.NO3T1(jw), s.NO3T2(jw)});
        report(s, "(7X,'Organic',T23,'Decay',T33,'[OMT1] =',F5.1,T48,'[OMT2] =',F5.1)", {s.OMT1(jw), s.OMT2(jw)});
        report(s, "(7X,'Sediment',T23,'Decay',T32,'[SEDT1] =',F5.1,T47,'[SEDT2] =',F5.1)", {s.SODT1(jw), s.SODT2(jw)});
    }
    for (int ja = 1; ja <= s.NAL; ++ja)
        report(s, "(7X,'Algal group ',I0,T23,'Growth',T34,'[AT1] =',F5.1,T49,'[AT2] =',F5.1)", {ja, s.AT1(ja), s.AT2(ja)});
    report(s, "(5X,A/9X,'Constituent',T24,'Rate',T37,'Lower',T50,'Max Lower')", {"Lower Temperature Bounds"});
    for (int ja = 1; ja <= s.NAL; ++ja)
        report(s, "(7X,'Algal group ',I0,T23,'Growth',T34,'[AT3] =',F5.1,T49,'[AT4] =',F5.1)", {ja, s.AT3(ja), s.AT4(ja)});
}

void stoichiometry_and_light(PreState& s, int jw) {
    report(s, "(5X,A/7X,'Oxygen'/9X,'Ammonium       [O2NH4] =',F5.2/9X,'Organic matter  [O2OM] =',F5.2/)",
           {"Stoichiometric Equivalence", s.O2NH4(jw), s.O2OM(jw)});
    ReportItems o2;
    for (int ja = 1; ja <= s.NAL; ++ja) {
        append(o2, {s.O2AR(ja), s.O2AG(ja)});
    }
    report(s, "(9X,'Respiration     [O2AR] =',F5.2/9X,'Algal growth    [O2AG] =',F5.2)", o2);
    report(s, "(7X,'Organic Matter'/9X,'Carbon      [BIOC] =',F6.3/9X,'Phosphorous [BIOP] =',F6.3/9X,'Nitrogen    [BION] =',F6.3/9X,'Silica     [BIOSI] =',F6.3)",
           {s.ORGC(jw), s.ORGP(jw), s.ORGN(jw), s.ORGSI(jw)});
    // The heading is the first item and fills A15 exactly; the group after it then repeats for
    // each algal group, taking its number and three constants.
    ReportItems half{"Half Saturation"};
    for (int ja = 1; ja <= s.NAL; ++ja)
        append(half, {ja, s.AHSP(ja), s.AHSN(ja), s.AHSSI(ja)});
    report(s, "(5X,A15/(7X,'Algal group ',I0/9X,'Phosphorous [AHSP] =',F6.3,' g/m^3'/9X,'Nitrogen    [AHSN] =',F6.3,' g/m^3'/9X,'Silica     [AHSSI] =',F6.3,' g/m^3'))", half);
    report(s, "(5X,A/7X,'Attenuation'/9X,'Surface layer      [BETA] =',F5.2/9X,'Water             [EXH2O] =',F5.2,' /m'/9X,'Inorganic solids   [EXSS] =',F5.2,' /m'/9X,'Organic solids     [EXOM] =',F5.2,' /m')",
           {"Light", s.BETA(jw), s.EXH2O(jw), s.EXSS(jw), s.EXOM(jw)});
    for (int ja = 1; ja <= s.NAL; ++ja) report(s, "(9X,'Algal group ',I0,'       [EXA] =',F5.2,' /m')", {ja, s.EXA(ja)});
    ReportItems saturation;
    for (int ja = 1; ja <= s.NAL; ++ja) {
        append(saturation, {ja, s.ASAT(ja)});
    }
    report(s, "(7X,'Saturation Intensity'/(9X,'Algal group ',I0,' [ASAT] =',F6.1,' W/m^2'))", saturation);
    // Both values are constants in this call and do not vary by waterbody. The 1P scale factor
    // puts one digit before the point: 2.04E-9 prints as 2.040E-09 instead of 0.204E-08.
    report(s, "(5X,A/7X,'Oxygen          [DMO2] =',1P,E10.3,' m^2/g'/7X,'Carbon dioxide [DMCO2] =',1P,E10.3,' m^2/g')",
           {"Diffusion", 2.04E-9f, 1.63E-9f});
    report(s, "(5X,A/7X,'Phosphorous [PARTP] =',F6.3,' m^3/g'/7X,'Silica     [PARTSI] =',F6.3,' m^3/g')",
           {"Partitioning Coefficients", s.PARTP(jw), s.PARTSI(jw)});
    report(s, "(5X,A/7X,'Aerobic oxygen limit      [O2LIM] =',F6.2,' g/m^3'/7X,'CO2 sediment release       [CO2R] =',F6.2,' g/m^2/day')",
           {"Miscellaneous Constants", s.O2LIM, s.CO2R(jw)});
}

}  // namespace

// The waterbody loops stay separate because the report groups by topic: settings of all
// waterbodies, tributaries, rates, temperature bounds, then stoichiometry and light. Merging them
// would interleave the sections.
void report_constituents(PreState& s) {
    report(s, "(/1X,'Constituents [CCC] = ',A3/3X,'Algal limiting nutrient  [LIMC] = ',A3/3X,'Kinetics update frequency [CUF] = ',I3)",
           {last3(s.CCC), last3(s.LIMC), s.CUF});
    for (int jw = 1; jw <= s.NWB; ++jw) waterbody_constituents(s, jw);
    tributary_constituents(s);
    for (int jw = 1; jw <= s.NWB; ++jw) rates(s, jw);
    temperature_bounds(s);
    for (int jw = 1; jw <= s.NWB; ++jw) stoichiometry_and_light(s, jw);
    // Four items per CBOD group go into one call, and the layout restarts for each group. Without
    // groups nothing is written.
    if (s.NBOD >= 1) {
        ReportItems groups;
        for (int j = 1; j <= s.NBOD; ++j)
            append(groups, {j, s.KBOD(j), s.TBOD(j), s.RBOD(j)});
        report(s, "(:5X,'CBOD ',I0/7X,'Decay rate                   [KBOD] =',F6.3,' /day'/7X,'Temperature adjustment       [TBOD] =',F6.3/7X,'Ultimate CBOD to CBOD5 ratio [RBOD] =',F6.3)", groups);
    }
}

}  // namespace pre
