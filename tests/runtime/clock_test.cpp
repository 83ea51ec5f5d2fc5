// The clocks: the machine's clock gives "ccyymmdd" and "hhmmss.sss"; a fixed clock never moves.
#include <gtest/gtest.h>

#include <ctime>
#include <regex>

#include "runtime/clock.hpp"

TEST(Clock, SystemClockFormats) {
    rt::SystemClock c;
    std::string d = c.date(), t = c.time();
    EXPECT_TRUE(std::regex_match(d, std::regex(R"(20\d\d(0[1-9]|1[0-2])(0[1-9]|[12]\d|3[01]))"))) << d;
    EXPECT_TRUE(std::regex_match(t, std::regex(R"(([01]\d|2[0-3])[0-5]\d[0-5]\d\.\d{3})"))) << t;
    double first = c.cpu_seconds();
    volatile double sink = 0;
    for (int k = 0; k < 200000; ++k) sink = sink + k;
    EXPECT_GE(first, 0.0);
    EXPECT_GE(c.cpu_seconds(), first);

    rt::FixedClock f;
    EXPECT_EQ(f.date(), "20260101");
    EXPECT_EQ(f.time(), "120000.000");
}
