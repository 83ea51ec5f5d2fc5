// The calendar date of a day count: month boundaries, leap years (every fourth year, centuries
// included) and the fold of a count past the year's end.
#include <gtest/gtest.h>

#include <string>

#include "model/state/state.hpp"
#include "model/output/gregorian_date.hpp"

namespace {

struct DateCase {
    int jdayg, year;              // in
    int folded, new_year, gday;   // out
    const char* month;
};

TEST(GregorianDate, TableOfDayCounts) {
    const DateCase cases[] = {
        {1, 2001, 1, 2001, 1, "  January"},
        {31, 2001, 31, 2001, 31, "  January"},
        {32, 2001, 32, 2001, 1, " February"},
        {59, 2001, 59, 2001, 28, " February"},
        {60, 2001, 60, 2001, 1, "    March"},
        {60, 2000, 60, 2000, 29, " February"},
        {61, 2000, 61, 2000, 1, "    March"},
        {60, 1900, 60, 1900, 29, " February"},  // no century exception
        {244, 2001, 244, 2001, 1, "September"},
        {335, 2000, 335, 2000, 30, " November"},
        {336, 2000, 336, 2000, 1, " December"},
        {365, 2001, 365, 2001, 31, " December"},
        {366, 2001, 1, 2002, 1, "  January"},   // year end of a common year
        {366, 2000, 366, 2000, 31, " December"}, // last day of a leap year
        {367, 2000, 1, 2001, 1, "  January"},
        {800, 2001, 70, 2003, 11, "    March"},  // folded twice: 2002 and 2003 are common
        {730, 2003, 365, 2004, 30, " December"}, // folded into the leap year 2004
    };
    for (const DateCase& c : cases) {
        y4::State s;
        s.JDAYG = c.jdayg;
        s.YEAR = c.year;
        s.LEAP_YEAR = c.year % 4 == 0;
        y4::GREGORIAN_DATE(s);
        const std::string at = std::to_string(c.jdayg) + "/" + std::to_string(c.year);
        EXPECT_EQ(s.JDAYG, c.folded) << at;
        EXPECT_EQ(s.YEAR, c.new_year) << at;
        EXPECT_EQ(s.LEAP_YEAR, c.new_year % 4 == 0) << at;
        EXPECT_EQ(s.GDAY, c.gday) << at;
        EXPECT_EQ(s.MONTH.str(), c.month) << at;
    }
}

TEST(GregorianDate, DayCountBelowOneLeavesTheDateAsItWas) {
    y4::State s;
    s.YEAR = 2001;
    s.JDAYG = 45;
    y4::GREGORIAN_DATE(s);
    s.JDAYG = 0;
    y4::GREGORIAN_DATE(s);
    EXPECT_EQ(s.GDAY, 14);
    EXPECT_EQ(s.MONTH.str(), " February");
    EXPECT_EQ(s.YEAR, 2001);
    EXPECT_EQ(s.JDAYG, 0);
}

}  // namespace
