// The pre.opt report's inflow constituent statistics and water balance summary: the numbers the
// input-file checks gathered, printed as they stand.
#include "preprocessor/report/report.hpp"

namespace pre {

namespace {

constexpr std::string_view kColumns = "       Constituent name        Average     Maximum     Minimum";

// The constituent's name in the statistics: its graph.npt name up to the first comma (CNAME2),
// or the whole name when it holds no comma (where CNAME2 is blank), cut to 19 characters.
std::string_view statistics_name(const PreState& s, int c) {
    const std::string_view name = s.CNAMEL(c).view();
    const std::size_t comma = name.find(',');
    return (comma == std::string_view::npos ? name : s.CNAME2(c).view()).substr(0, 19);
}

// The header and one row per listed constituent of column col of the statistics.
void statistics_block(PreState& s, std::string_view label, int col, const IArr2& list, int n, const RArr2& avg,
                      const RArr2& max, const RArr2& min) {
    report(s, "(4(A,I0))", {label, col});
    report(s, "(A)", {kColumns});
    for (int j = 1; j <= held(n, list.extent1()); ++j) {
        const int c = list(j, col);
        report(s, "(7X,A,3(2X,F10.3))", {statistics_name(s, c), avg(c, col), max(c, col), min(c, col)});
    }
}

}  // namespace

void report_statistics(PreState& s) {
    report(s, "(/A)", {"  Inflow Constituent Statistics"});
    for (int jw = 1; jw <= s.NWB; ++jw) {
        for (int jb = first_branch(s, jw); jb <= last_branch(s, jw); ++jb)
            if (s.UP_FLOW(jb))
                statistics_block(s, "    Branch ", jb, s.INCN, s.NACIN(jb), s.CIN_AVG, s.CIN_MAX, s.CIN_MIN);
    }
    for (int jt = 1; jt <= s.NTR; ++jt)
        statistics_block(s, "     Tributary ", jt, s.TRCN, s.NACTR(jt), s.CTR_AVG, s.CTR_MAX, s.CTR_MIN);
}

void report_water_balance(PreState& s) {
    report(s, "(/1X,A)", {"Water Balance Summary"});
    if (s.FLOW_AVERAGES_UNDEFINED)
        report(s, "(3X,A,F0.3,A)",
               {"Simulation period [TMEND-TMSTRT=", s.TMEND - s.TMSTRT,
                "] = 0 days: the inflow and outflow averages are not defined and are left at 0"});
    for (int jw = 1; jw <= s.NWB; ++jw) {
        report(s, "(3X,'Waterbody ',I0/T7,'total inflows',T25,'total outflows'/T5,'average  maximum',T24,'average  maximum'/T4,F8.2,T13,F8.2,T23,F8.2,T32,F8.2/)",
               {jw, s.QINW_AVG(jw), s.QINW_MAX(jw), s.QOUTW_AVG(jw), s.QOUTW_MAX(jw)});
        for (int jb = first_branch(s, jw); jb <= last_branch(s, jw); ++jb)
            report(s, "(5X,'Branch ',I0/7X,'Inflows'/14X,'total'/9X,'average  maximum'/9X,F8.2,1X,F8.2/13X,'upstream',9X,'tributaries',5X,'distributed tributaries',5X,'precipitation'/9X,'average  maximum',3X,'average  maximum',6X,'average  maximum',6X,'average  maximum'/8X,F8.2,1X,F8.2,2X,F8.2,1X,F8.2,5X,F8.2,1X,F8.2,5X,F8.2,1X,F8.2/7X,'Outflows'/14X,'outlets',9X,'withdrawals'/9X,'average  maximum',3X,'average  maximum'/8X,F8.2,1X,F8.2,2X,F8.2,1X,F8.2)",
                   {jb, s.QINB_AVG(jb), s.QINB_MAX(jb), s.QIN_AVG(jb), s.QIN_MAX(jb), s.QTRB_AVG(jb), s.QTRB_MAX(jb),
                    s.QDT_AVG(jb), s.QDT_MAX(jb), s.PRE_AVG(jb), s.PRE_MAX(jb), s.QOT_AVG(jb), s.QOT_MAX(jb),
                    s.QWDB_AVG(jb), s.QWDB_MAX(jb)});
    }
}

}  // namespace pre
