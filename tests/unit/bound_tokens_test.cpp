/*
 * Pins down the number parsing behind the input files: parse_bound for bound tokens, the scan
 * functions for the fields of a line, and to_int for whole numbers. The scan functions report
 * failure through their result, while parse_bound and to_int return 0 for text without a number.
 * Values are compared exactly, so a change of precision or rounding fails a test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "cplex_wrapper.h"
#include "line_scan.h"

namespace {

TEST(ParseBound, TokenTable) {
    struct Case {
        const char* token;
        double value;
    };
    // Only the exact spellings "1000" and "-1000" stand for infinity, given as 1e20 and -1e20.
    // Other ways to write the same number, such as "1000.0" or "1e3", stay finite.
    const Case cases[] = {
        {"1000", 1e20},
        {"-1000", -1e20},
        {"1000.0", 1000.0},
        {"+1000", 1000.0},
        {"01000", 1000.0},
        {"1e3", 1000.0},
        {"-1000.0", -1000.0},
        {"-01000", -1000.0},
        {"-1e20", -1e20},
        {"1e20", 1e20},
        {"abc", 0.0},
        {"", 0.0},
        {"1000\r", 1000.0},    // a carriage return is part of the token
        {"\t1000", 1000.0},    // so is a tab
        {"1000abc", 1000.0},   // longest numeric prefix
        {"2.5", 2.5},
        {"-0.1", -0.1},        // double precision, not single
        {"1e-7", 1e-7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("token \"") + c.token + "\"");
        EXPECT_EQ(parse_bound(c.token), c.value);
    }
}

TEST(LineScan, BlankLines) {
    EXPECT_TRUE(is_blank_line(""));
    EXPECT_TRUE(is_blank_line(" \t\r\n"));
    EXPECT_FALSE(is_blank_line("  0\n"));
    EXPECT_FALSE(is_blank_line("\t.\n"));
}

TEST(LineScan, IntegersInRangeAdvanceTheText) {
    struct Case {
        const char* text;
        bool ok;
        int value;
        const char* rest;
    };
    const Case cases[] = {
        {"12 7", true, 12, " 7"},
        {" \t-3x", true, -3, "x"},
        {"+5", true, 5, ""},
        {"2147483647", true, INT_MAX, ""},
        {"-2147483648", true, INT_MIN, ""},
        {"2147483648", false, 0, nullptr},
        {"-2147483649", false, 0, nullptr},
        {"99999999999999999999", false, 0, nullptr},
        {"abc", false, 0, nullptr},
        {"", false, 0, nullptr},
        {"-", false, 0, nullptr},
        {".5", false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        // scan_int moves this pointer past the number it read, so a copy is passed and then
        // compared with rest.
        const char* text = c.text;
        // No case expects -99, so finding it after a refused scan shows that the value was left
        // untouched.
        int value = -99;
        EXPECT_EQ(scan_int(text, value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
            EXPECT_STREQ(text, c.rest);
        } else {
            EXPECT_EQ(value, -99);
        }
    }
}

TEST(LineScan, FloatsAreSinglePrecisionWidened) {
    struct Case {
        const char* text;
        double value;
    };
    // The float nearest to 0.1 is slightly above it, as the long constant shows. 16777217 lies
    // halfway between the floats 16777216 and 16777218 and rounds to the first.
    const Case cases[] = {
        {"0.1", 0.100000001490116119384765625},
        {"-0.1", -0.100000001490116119384765625},
        {"1000", 1000.0},  // no infinity token here
        {"-1000", -1000.0},
        {"16777217", 16777216.0},  // 2^24 + 1 is not a float
        {" 3e2", 300.0},
        {"2.5abc", 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        const char* text = c.text;
        double value = 0.0;
        ASSERT_TRUE(scan_float(text, value));
        EXPECT_EQ(value, c.value);
    }
    const char* text = "x";
    double value = 4.0;
    EXPECT_FALSE(scan_float(text, value));
    EXPECT_EQ(value, 4.0);
}

TEST(LineScan, EntryLinesNeedAllThreeNumbers) {
    struct Case {
        const char* line;
        bool ok;
    };
    // Each accepted line spells 3, 2 and 0.5, which lets the loop check one set of values. In "1.5
    // 2 3" the first integer ends at the point, and ".5" cannot start the second; a comma does not
    // separate fields either.
    const Case cases[] = {
        {"3 2 0.5\n", true},
        {"3\t2\t0.5\r\n", true},
        {"  3 2 0.5 trailing text\n", true},
        {"3 2\n", false},
        {"3\n", false},
        {"\n", false},
        {"3 x 0.5\n", false},
        {"3 2 x\n", false},
        {"1.5 2 3\n", false},
        {"3,2,0.5\n", false},
        {"3 99999999999 0.5\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("line \"") + c.line + "\"");
        int first = 0;
        int second = 0;
        double value = 0.0;
        EXPECT_EQ(scan_int_int_float(c.line, first, second, value), c.ok);
        if (c.ok) {
            EXPECT_EQ(first, 3);
            EXPECT_EQ(second, 2);
            EXPECT_EQ(value, 0.5);
        }
    }
}

TEST(LineScan, ToIntClampsToThirtyTwoBits) {
    EXPECT_EQ(to_int("12abc"), 12);
    EXPECT_EQ(to_int("abc"), 0);
    EXPECT_EQ(to_int(" -3"), -3);
    EXPECT_EQ(to_int("\n"), 0);
    // The number is 2^32 + 1, whose low 32 bits are 1, so plain truncation would give 1 instead of
    // the limit.
    EXPECT_EQ(to_int("4294967297"), INT_MAX);  // no wrap-around to 1
    EXPECT_EQ(to_int("-4294967297"), INT_MIN);
}

}  // namespace
