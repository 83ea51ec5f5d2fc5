// GREGORIAN_DATE: the calendar date of the day count JDAYG. A year is a leap year exactly when
// MOD(YEAR,4) = 0; there is no century rule.
#include "model/output/gregorian_date.hpp"

#include <array>

#include "model/state/state.hpp"

namespace y4 {
namespace {

struct MonthEntry {
    const char* name;  // right-adjusted in 9 characters
    int last;          // last day count of the month in a common year
    bool shifted;      // the month lies after February: its counts move by one in a leap year
};

constexpr std::array<MonthEntry, 12> MONTHS = {{
    {"  January", 31, false},  {" February", 59, true},   {"    March", 90, true},
    {"    April", 120, true},  {"      May", 151, true},  {"     June", 181, true},
    {"     July", 212, true},  {"   August", 243, true},  {"September", 273, true},
    {"  October", 304, true},  {" November", 334, true},  {" December", 365, true},
}};

}  // namespace

void GREGORIAN_DATE(State& s) {
    while (s.JDAYG >= 366) {
        if (s.LEAP_YEAR) {
            if (s.JDAYG < 367) break;  // day 366 is 31 December of a leap year
            s.JDAYG -= 366;
        } else {
            s.JDAYG -= 365;
        }
        s.YEAR += 1;
        s.LEAP_YEAR = s.YEAR % 4 == 0;
    }

    const int n = s.JDAYG;
    const int l = s.LEAP_YEAR ? 1 : 0;
    int first = 1;
    for (const MonthEntry& m : MONTHS) {
        const int last = m.last + (m.shifted ? l : 0);
        if (n >= first && n <= last) {
            s.MONTH.assign(m.name);
            s.GDAY = n - first + 1;
            return;
        }
        first = last + 1;
    }
}

}  // namespace y4
