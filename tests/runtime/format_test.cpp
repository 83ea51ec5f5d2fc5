// The edit-descriptor engine: writing and reading records with format texts, the errors it
// reports, and the parse of every format text the programs use.
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <variant>

#include <gtest/gtest.h>

#include "runtime/format/format.hpp"

namespace {

using rt::Format;
using rt::InItem;
using rt::LineSource;
using rt::OutItem;

struct WriteCase {
    const char* format;
    std::vector<OutItem> items;
    std::vector<std::string> expected;
};

TEST(FormatWrite, Descriptors) {
    const double inf = std::numeric_limits<double>::infinity();
    const rt::Keyword on("ON");  // items refer to their text, which must outlive the write
    const std::vector<WriteCase> cases = {
        // Integers: width, minimum digits, I0, overflow, Iw.0 of zero.
        {"(I5,I5.3,I0,I3,I3)", {42, -7, -123, 1000, 0}, {"   42 -007-123***  0"}},
        {"(I3.0,I2,I0)", {0, 5, 0}, {"    50"}},
        // Fixed point: leading zero, minus zero, optional zero dropped when tight, d = 0.
        {"(F8.3,1X,F0.3,1X,F0.3)", {3.14159, 0.5, -0.5}, {"   3.142 0.500 -0.500"}},
        {"(F6.2,F0.1,F5.1,F4.3,F8.0,F3.1)", {-0.0001, -0.04, -0.0, 0.5, 12.6, 12.5},
         {"  0.000.0  0.0.500     13.***"}},
        {"(F0.2,F5.1)", {1234567.891, 1e10}, {"1234567.89*****"}},
        // Round half to even on the exact binary value; a float is written as the float it is.
        {"(3F4.1,F5.2,F13.10)", {0.25, 0.35, 0.45, 2.675, 0.1f}, {" 0.2 0.3 0.5 2.67 0.1000000015"}},
        // Exponent forms.
        {"(E12.4,E15.8,E10.3,E10.3)", {123.45, 1.0, 0.0, -0.0},
         {"  0.1235E+03 0.10000000E+01 0.000E+00 0.000E+00"}},
        {"(ES12.4,D12.4,E12.4E3)", {123.45, -0.00123, 123.45}, {"  1.2345E+02 -0.1230D-02 0.1235E+003"}},
        {"(E15.8,E15.8)", {1e300, 1e-300}, {" 0.10000000+301 0.10000000-299"}},
        {"(E8.1,E7.1,E8.4)", {-123.45, -123.45, 123.45}, {"-0.1E+03-.1E+03********"}},
        // Scale factor: persists until changed, shifts F, moves digits before the point in E.
        {"(1P,E10.3,E9.2)", {1.234e-5, -5.0}, {" 1.234E-05-5.00E+00"}},
        {"(F8.2,2PF8.2,-1PF8.2)", {1.2345, 1.2345, 1.2345}, {"    1.23  123.45    0.12"}},
        // G: fixed form with d significant digits and four blanks when the exponent fits.
        {"(G10.3,G10.3,G10.3,G10.3)", {0.1, 1234.5, 0.0, 999.5}, {" 0.100     0.123E+04  0.00     0.100E+04"}},
        {"(G10.3,G10.3,G8.3,G8.3)", {99.95, 12.345, 0.00001, 1.5}, {"  100.      12.3    .100E-041.50    "}},
        // Text and logicals.
        {"(A,A5,A2,A)", {"ab", "ab", "abcdef", on}, {"ab   ababON      "}},
        {"(L3,L1,L)", {true, false, true}, {"  TF T"}},
        {"(F5.1,F8.2)", {std::nan(""), inf}, {"  NaN     Inf"}},
        // Positioning: T, TL, TR, X; skipped columns are blanks, the record ends at its last
        // written character.
        {"(T6,I3,T21,F8.3)", {5, 1.5}, {"       5               1.500"}},
        {"('abcdef',TL3,'X',TR1,'Y',T10,'Z',T1,'_')", {}, {"_bcXeY   Z"}},
        {"(I1,3X,I1,3X)", {1, 2}, {"1   2"}},
        // Literals with doubled quotes, repeated groups of literals.
        {"('it''s',\"q\"\"q\",3('*'))", {}, {"it's" "q\"q***"}},
        // Slash and colon; literals after the last item up to the next data descriptor.
        {"(A,F0.3/A,I0)", {"x=", 1.25, "n=", 3}, {"x=1.250", "n=3"}},
        {"(I1,'x',I1,'y')", {1}, {"1x"}},
        {"(I1,:,'x')", {1}, {"1"}},
        {"(I1,2/,I1)", {1, 2}, {"1", "", "2"}},
        {"(//A)", {"t"}, {"", "", "t"}},
        {"('1',3(A/1X))", {"a", "b", "c"}, {"1a", " b", " c", ""}},
        // Groups, nesting, reversion to the last top-level group with its repeat count.
        {"(2(I1,2('-',I1)),'|')", {1, 2, 3, 4, 5, 6}, {"1-2-34-5-6|"}},
        {"(I1,2(I2))", {1, 2, 3, 4, 5, 6}, {"1 2 3", " 4 5", " 6"}},
        {"((I1),'a',(I1,'b'))", {1, 2, 3, 4}, {"1a2b", "3b", "4b"}},
        {"(2I2)", {1, 2, 3}, {" 1 2", " 3"}},
        {"(A8,(:8X,3F8.0))", {"HEAD", 1.0f, 2.0f, 3.0f, 4.0f, 5.0f},
         {"    HEAD              1.      2.      3.", "              4.      5."}},
        {"(A8,(:8X,3F8.0))", {"HEAD"}, {"    HEAD"}},
        {"(/1X,13('*'),2(A,I0,A,F0.3),1X,13('*'))",
         {"Subtract layer ", 3, " at Julian day = ", 12.5, " NIT = ", 7},
         {"", " *************Subtract layer 3 at Julian day = 12.500 NIT = 7"}},
        {"(/1X,13('*'),A,I0,A,F0.3,A,I0,13('*'))",
         {"   Add layer ", 3, " at Julian day = ", 12.5, "    NIT = ", 7},
         {"", " *************   Add layer 3 at Julian day = 12.500    NIT = 7*************"}},
        // Enclosing parentheses are optional; blanks in the format text are insignificant.
        {"I3, 2 F6.1", {7, 1.0, 2.0}, {"  7   1.0   2.0"}},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(Format(c.format).write(c.items), c.expected);
    }
}

// Expected values of a read, one alternative per item kind.
using Value = std::variant<int, float, double, bool, std::string, rt::Keyword>;

struct ReadCase {
    const char* format;
    std::vector<std::string> records;
    std::vector<Value> expected;
};

TEST(FormatRead, Fields) {
    using rt::Keyword;
    using S = std::string;
    const std::vector<ReadCase> cases = {
        // Implied decimals only without a point; blank and short fields are 0.
        {"(8X,F8.0,F8.3,F8.3,F8.2)", {"LABEL   " "     125" "   12345" "   0.125" "     125"},
         {125.0f, 12.345f, 0.125f, 1.25f}},
        {"(F8.0,I8,F8.3)", {""}, {0.0f, 0, 0.0f}},
        {"(F8.0,I8)", {" 1 2 . 5  1 2"}, {12.5f, 12}},
        {"(BZ,I4,BN,I4)", {" 1 2 1 2"}, {102, 12}},
        {"(I4,F6.1,I3)", {"  -7  -2.5 +5"}, {-7, -2.5f, 5}},
        // Exponents: E and D in either case, a sign alone, implied decimals with an exponent.
        {"(F8.0,F8.0,E8.0)", {"   1.5-3" "   1.5+3" "     1e2"}, {1.5e-3f, 1500.0f, 100.0f}},
        {"(F10.0,F10.0,F8.2)", {"   1.25D02" "    2.5d-1" "   125E1"}, {125.0, 0.25, 12.5}},
        // Scale factor applies only without an exponent.
        {"(2P,F8.0,F8.0)", {"     125   125E0"}, {1.25f, 125.0f}},
        // Reals keep the exact value of their type.
        {"(F12.0,F12.0)", {"         0.1         0.1"}, {0.1f, 0.1}},
        // Text: Aw shorter than the item left-adjusted, longer gives the rightmost characters;
        // A alone reads the item's length, or the rest of the record into a string.
        {"(A4,A10,A,A)", {"ABCD0123456789ON      rest of it "},
         {Keyword("ABCD"), Keyword("23456789"), Keyword("ON"), S("rest of it ")}},
        {"(A5,A3)", {"ab"}, {S("ab   "), S("   ")}},
        {"(L2,L7,L3)", {" T.FALSE.  t"}, {true, false, true}},
        // Positioning, CR at the end, no cut at column 80.
        {"(T6,I3,T21,F8.3,TL8,F2.0)", {"     123" + S(12, ' ') + "12.5"}, {123, 12.5f, 12.0f}},
        {"(A)", {"abc\r"}, {S("abc")}},
        {"(80X,F8.0)", {std::string(80, 'x') + "    12.5"}, {12.5f}},
        // "/" and reversion move to the next record.
        {"(I2/I2)", {" 1", " 2"}, {1, 2}},
        {"(//(8X,3F8.0))",
         {"title", "heading", "LBL     " "      1." "      2." "      3.", "LBL     " "       4"},
         {1.0f, 2.0f, 3.0f, 4.0f}},
        {"(2I2)", {" 1 2 3", " 4"}, {1, 2, 4}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.format);
        std::vector<Value> got = c.expected;
        std::vector<InItem> items;
        for (Value& v : got) {
            std::visit(
                [&](auto& x) {
                    using T = std::decay_t<decltype(x)>;
                    if constexpr (std::is_same_v<T, std::string>) x = "junk";
                    else if constexpr (std::is_same_v<T, Keyword>) x = Keyword("junk");
                    else x = T(99);
                    items.emplace_back(&x);
                },
                v);
        }
        LineSource src(c.records);
        Format(c.format).read(src, items);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(FormatRead, ReadsOnlyTheRecordsItNeeds) {
    LineSource src({"1", "2", "3", "4", "5"});
    int a = 0, b = 0;
    Format f("(I1)");
    f.read(src, {&a});
    f.read(src, {&b});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    Format("(//(8X,9F8.0))").read(src, {});  // no items: only the slashes' records are read
    EXPECT_THROW(f.read(src, {&a}), rt::InputError);
}

TEST(FormatRead, MalformedFieldNamesFileLineAndColumns) {
    struct Case {
        const char* format;
        const char* record;
        const char* report;
    };
    const Case cases[] = {
        {"(8X,F8.0)", "LABEL       12a4",
         "y4_con.npt:2:9: expected a real number in columns 9-16, found \"12a4\""},
        {"(I4)", "12.5", "y4_con.npt:2:1: expected an integer in columns 1-4, found \"12.5\""},
        {"(2X,L3)", "   x", "y4_con.npt:2:3: expected a logical value (T or F) in columns 3-5, found \"x\""},
        {"(F8.0)", "   1e999",
         "y4_con.npt:2:1: expected a real number in range in columns 1-8, found \"1e999\""},
        {"(F8.0)", "1.5E", "y4_con.npt:2:1: expected a real number in columns 1-8, found \"1.5E\""},
        {"(F8.0)", "-", "y4_con.npt:2:1: expected a real number in columns 1-8, found \"-\""},
        // Not-a-number and infinity are no values; control bytes are shown escaped.
        {"(F8.0)", "     NaN", "y4_con.npt:2:1: expected a real number in columns 1-8, found \"NaN\""},
        {"(F8.0)", "    -inf", "y4_con.npt:2:1: expected a real number in columns 1-8, found \"-inf\""},
        {"(F8.0)", "1.5\x01\x1b[2J",
         "y4_con.npt:2:1: expected a real number in columns 1-8, found \"1.5\\x01\\x1B[2J\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        LineSource src({"first", c.record}, "y4_con.npt", 10);
        std::string skip;
        Format("(A)").read(src, {&skip});
        int i = 0;
        float x = 0;
        bool b = false;
        Format f(c.format);
        try {
            if (std::strchr(c.format, 'I')) f.read(src, {&i});
            else if (std::strchr(c.format, 'L')) f.read(src, {&b});
            else f.read(src, {&x});
            ADD_FAILURE() << "no error";
        } catch (const rt::InputError& e) {
            EXPECT_EQ(std::string(e.what()), c.report);
            EXPECT_EQ(e.where().line, 2);
            EXPECT_EQ(e.where().unit, 10);
        }
    }
}

TEST(FormatRead, MissingRecordNamesTheLastLine) {
    LineSource src({"a", "b"}, "met.npt", 41);
    std::string x, y, z;
    try {
        Format("(A/A/A)").read(src, {&x, &y, &z});
        FAIL() << "no error";
    } catch (const rt::InputError& e) {
        EXPECT_STREQ(e.what(),
                     "met.npt:2: missing record: the file ends after line 2 (expected another record "
                     "for the format \"(A/A/A)\")");
        EXPECT_EQ(e.where().file, "met.npt");
    }
    LineSource empty({}, "empty.npt");
    try {
        Format("(A)").read(empty, {&x});
        FAIL() << "no error";
    } catch (const rt::InputError& e) {
        EXPECT_STREQ(e.what(), "empty.npt: missing record: the file has no records (expected another "
                               "record for the format \"(A)\")");
    }
}

TEST(FormatErrors, MalformedFormatsAndProgramFaults) {
    for (const char* bad : {"(I3", "(I3))", "(E10)", "(Q5)", "(3'ab')", "(0I3)", "('abc)", "(A0)", "(T0)",
                            "(I3,,I3)", "(,I3)", "(-2X)", "(3T5)"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Format{bad}, rt::FormatError);
    }
    // Items that do not match their descriptor, and formats that cannot take the items.
    EXPECT_THROW(Format("(I3)").write({1.5}), rt::FormatError);
    EXPECT_THROW(Format("(F8.2)").write({3}), rt::FormatError);
    EXPECT_THROW(Format("(A)").write({true}), rt::FormatError);
    EXPECT_THROW(Format("('abc')").write({1}), rt::FormatError);
    EXPECT_THROW(Format("(I1,('x'))").write({1, 2}), rt::FormatError);
    LineSource src({"12345678", "12345678", "12345678", "12345678"});
    int i = 0;
    float x = 0;
    EXPECT_THROW(Format("(F8.0)").read(src, {&i}), rt::FormatError);
    EXPECT_THROW(Format("(I8)").read(src, {&x}), rt::FormatError);
    EXPECT_THROW(Format("(I0)").read(src, {&i}), rt::FormatError);
    EXPECT_THROW(Format("('ab',I3)").read(src, {&i}), rt::FormatError);
}

TEST(FormatErrors, ReportLeavesOutUnknownParts) {
    // The report ends with what was wrong; the unit is kept in where() only.
    EXPECT_STREQ(rt::InputError({3, "a.npt", 4, 9}, "bad").what(), "a.npt:4:9: bad");
    EXPECT_EQ(rt::InputError({3, "a.npt", 4, 9}, "bad").where().unit, 3);
    EXPECT_STREQ(rt::InputError({0, "a.npt", 0, 0}, "gone").what(), "a.npt: gone");
    EXPECT_STREQ(rt::InputError({}, "plain").what(), "plain");
    EXPECT_EQ(rt::describe({0, "", 7, 0}), "7");
}

// Every format text the programs use parses.
TEST(FormatParse, AllFormatTextsOfThePrograms) {
    std::ifstream in(std::string(TAVRIN_FIXTURES) + "/format/format_texts.txt");
    ASSERT_TRUE(in) << "fixture missing";
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        ++count;
        SCOPED_TRACE(line);
        EXPECT_NO_THROW(Format{line});
        EXPECT_EQ(Format(line).text(), line);
    }
    EXPECT_GT(count, 0);
}

}  // namespace
