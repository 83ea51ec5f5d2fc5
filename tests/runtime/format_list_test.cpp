// List-directed reading and writing: the restart file's round trip must give back the same bits.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "runtime/format/format.hpp"

namespace {

using rt::InItem;
using rt::LineSource;
using rt::OutItem;

// Compares the stored bytes, since == would take 0.0f and -0.0f as equal and let a lost sign pass
// the round trip.
template <class T>
bool same_bits(T a, T b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(ListDirected, RealsReadBackBitEqual) {
    // 1e-40f lies below FLT_MIN and is a subnormal. 16777217 is 2^24 + 1, which a float cannot
    // hold, so the literal is already 16777216 before it is written.
    const std::vector<float> floats = {0.1f,    1.0f,    -1.0f,  1.0f / 3.0f, FLT_MAX, -FLT_MAX, FLT_MIN,
                                       std::numeric_limits<float>::denorm_min(), 1e-40f, 0.0f, -0.0f,
                                       123456.789f, 16777217.0f, 1e10f, -2.5e-20f};
    // 9007199254740993 is 2^53 + 1 and becomes 9007199254740992 in a double. The comparison is
    // with the stored value, not with the digits spelled here.
    const std::vector<double> doubles = {0.1,     1.0 / 3.0, -2.0 / 3.0, DBL_MAX, DBL_MIN,
                                         std::numeric_limits<double>::denorm_min(), -1e-310, 0.0, -0.0,
                                         1e22,    9007199254740993.0, 123456789.0, 2451545.0625};
    // Floats and doubles share one record, so each item must be written with the digits its own
    // type needs and read back by the type of its target.
    std::vector<OutItem> out;
    for (float f : floats) out.emplace_back(f);
    for (double d : doubles) out.emplace_back(d);
    std::string record = rt::list_write(out);

    // 7 occurs in neither list, so an item the read leaves untouched fails the comparison. The
    // items point into these vectors, which therefore must not grow after this.
    std::vector<float> f2(floats.size(), 7.0f);
    std::vector<double> d2(doubles.size(), 7.0);
    std::vector<InItem> in;
    for (float& f : f2) in.emplace_back(&f);
    for (double& d : d2) in.emplace_back(&d);
    LineSource src({record});
    rt::list_read(src, in);
    for (std::size_t k = 0; k < floats.size(); ++k)
        EXPECT_TRUE(same_bits(f2[k], floats[k])) << "float " << k << " in " << record;
    for (std::size_t k = 0; k < doubles.size(); ++k)
        EXPECT_TRUE(same_bits(d2[k], doubles[k])) << "double " << k << " in " << record;
}

TEST(ListDirected, WriteForm) {
    const std::string title = "TAVRIN-Y4 run";
    EXPECT_EQ(rt::list_write({1, 2.5f, "ON", true, false, -3}), " 1 2.5 ON T F -3");
    // One blank goes before each item. 1e10f takes the exponent form with a digit kept after the
    // point, and text is written without quotes.
    EXPECT_EQ(rt::list_write({1.0f, 1e10f, 1.5e-7, 0.1, title}), " 1.0 1.0E+10 1.5E-07 0.1 TAVRIN-Y4 run");
    // Eight digits identify FLT_MAX among floats; widened to a double first, it would need more.
    EXPECT_EQ(rt::list_write({FLT_MAX, 100.0}), " 3.4028235E+38 100.0");
}

TEST(ListDirected, ReadFeatures) {
    // Repeats, nulls (which keep the item's value), commas and blanks, "/" ending the read.
    {
        // Traced by index: 3*1.5 fills 0 to 2, 2 goes to 3, the empty place between commas skips
        // 4, 4 goes to 5, ",," skips 6, "2*" skips 7 and 8, and 9 goes to 9. The slash then ends
        // the read, so 10 and 11 keep -1 and the text "10" is not used.
        LineSource src({"3*1.5 2, ,4 ,, 2* 9 / 10"});
        std::vector<float> v(12, -1.0f);
        std::vector<InItem> in;
        for (float& x : v) in.emplace_back(&x);
        rt::list_read(src, in);
        EXPECT_EQ(v, (std::vector<float>{1.5f, 1.5f, 1.5f, 2.0f, -1.0f, 4.0f, -1.0f, -1.0f, -1.0f, 9.0f, -1.0f, -1.0f}));
    }
    {
        // The leading comma is a null for a. The comma after 5 and the line end together make one
        // separator, so c gets 6 from the next record.
        LineSource src({",5,", "  6"});
        int a = -1, b = -1, c = -1;
        rt::list_read(src, {&a, &b, &c});
        EXPECT_EQ(a, -1);
        EXPECT_EQ(b, 5);
        EXPECT_EQ(c, 6);  // a line end is a separator, never a null
    }
    // Text quoted or bare, logicals in their forms, exponents as in fixed fields.
    {
        // The repeat 2*'x' feeds two items of different types, n1 and k1. Each logical starts as
        // the opposite of what it should become, so a skipped one shows.
        LineSource src({"'it''s' \"a, b\" bare,2*'x' T .FALSE. f .true. 1.5-3 2D2 -4e1"});
        std::string s1, s2, s3;
        rt::Name n1;
        rt::Keyword k1;
        bool l1 = false, l2 = true, l3 = true, l4 = false;
        float r1 = 0;
        double r2 = 0, r3 = 0;
        rt::list_read(src, {&s1, &s2, &s3, &n1, &k1, &l1, &l2, &l3, &l4, &r1, &r2, &r3});
        EXPECT_EQ(s1, "it's");
        EXPECT_EQ(s2, "a, b");
        EXPECT_EQ(s3, "bare");
        EXPECT_TRUE(n1 == "x");
        EXPECT_TRUE(k1 == "x");
        EXPECT_TRUE(l1 && !l2 && !l3 && l4);
        EXPECT_EQ(r1, 1.5e-3f);
        EXPECT_EQ(r2, 200.0);
        EXPECT_EQ(r3, -40.0);
    }
    // Each read starts on a new record and passes over the rest of its last one; a read with
    // no items passes over one record.
    {
        // The first read takes 1 and 2, goes on to the next record for 3 and drops "4 5". The sum
        // 1 + 20 + 300 = 321 checks the three values and their order at once.
        LineSource src({"1 2", "3 4 5", "skipped", "6"});
        int a = 0, b = 0, c = 0, d = 0;
        rt::list_read(src, {&a, &b, &c});
        rt::list_read(src, {});
        rt::list_read(src, {&d});
        EXPECT_EQ(a + b * 10 + c * 100, 321);
        EXPECT_EQ(d, 6);
    }
}

TEST(ListDirected, Errors) {
    struct Case {
        std::vector<std::string> lines;
        const char* report;
    };
    // In each case a takes the leading 1 and the fault comes at a later item. Values have no fixed
    // width here, so the report names the starting column alone.
    const Case cases[] = {
        {{"1 1.5"}, "rst.opt:1:3: expected an integer in column 3, found \"1.5\""},
        {{"1 'x'"}, "rst.opt:1:3: expected an integer in column 3, found \"'x'\""},
        {{"1", "2"}, "rst.opt:2: missing record: the file ends after line 2 (expected 1 more value)"},
        {{"1 'open"}, "rst.opt:1:3: expected a closing quote in column 3, found \"'open\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        LineSource src(c.lines, "rst.opt", 11);
        int a = 0, b = 0, d = 0;
        try {
            rt::list_read(src, {&a, &b, &d});
            // ADD_FAILURE lets the loop go on to the other cases, where FAIL would leave the test.
            ADD_FAILURE() << "no error";
        } catch (const rt::InputError& e) {
            EXPECT_STREQ(e.what(), c.report);
        }
    }
    // A real that spells not-a-number or infinity is refused like any malformed value.
    for (const char* v : {"NaN", "-Infinity", "inf"}) {
        SCOPED_TRACE(v);
        // The valid 1.5 goes to x, so it is the word after it, read into y, that must throw.
        LineSource src({std::string("1.5 ") + v}, "rst.opt", 11);
        float x = 0.0f, y = 0.0f;
        EXPECT_THROW(rt::list_read(src, {&x, &y}), rt::InputError);
    }
}

}  // namespace
