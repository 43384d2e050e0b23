/*
 * Checks how parse_command_line fills a CommandLine from the arguments and how build_file_names
 * derives the ten file names of a run. The arguments are, in order, the working directory,
 * problem, rows, columns, vector mode and batch flag, then start, count and skip, which are read
 * only when the batch flag converts to a non-zero number. The tests go through parse, which puts a
 * program name in front, so their lists begin with the working directory.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "command_line.h"

namespace {

struct Parsed {
    bool ok;
    CommandLine line;
};

// The list is taken by value because the program name is inserted at its front, which makes the
// first argument given argv[1], as in a real call.
Parsed parse(std::vector<const char*> args) {
    args.insert(args.begin(), "fba_batch");
    Parsed parsed{};
    parsed.ok = parse_command_line(static_cast<int>(args.size()), args.data(), parsed.line);
    return parsed;
}

TEST(CommandLine, SweepRunTakesDefaultsAndIgnoresLaterArguments) {
    // The batch flag is 0, so 101, 50 and 1 are present but unread: the start stays at its default
    // of 1, and count and skip stay at 0.
    Parsed p = parse({"out/", "7", "120", "300", "2", "0", "101", "50", "1"});
    ASSERT_TRUE(p.ok);
    EXPECT_STREQ(p.line.work_dir, "out/");
    EXPECT_EQ(p.line.problem, 7);
    EXPECT_EQ(p.line.rows, 120);
    EXPECT_EQ(p.line.cols, 300);
    EXPECT_EQ(p.line.vector_mode, 2);  // the ignored skip flag forces nothing
    EXPECT_EQ(p.line.batch_flag, 0);
    EXPECT_EQ(p.line.batch_start, 1);
    EXPECT_EQ(p.line.item_count, 0);
    EXPECT_EQ(p.line.skip, 0);
}

TEST(CommandLine, NonZeroBatchFlagReadsStartCountAndSkip) {
    struct Case {
        const char* batch_flag;
        const char* skip;
        const char* vector_mode;
        int expected_vector_mode;
    };
    const Case cases[] = {
        {"1", "0", "2", 2},   // batch, no skip: the mode stays
        {"1", "1", "2", 1},   // skip forces mode 1
        {"1", "-4", "0", 1},  // any non-zero skip does
        {"2", "1", "0", 1},   // a sweep run with another flag still reads 7 to 9
        {"-1", "0", "3", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("batch flag ") + c.batch_flag + ", skip " + c.skip);
        Parsed p = parse({"d/", "3", "10", "20", c.vector_mode, c.batch_flag, "101", "50", c.skip});
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(p.line.batch_start, 101);
        EXPECT_EQ(p.line.item_count, 50);
        // Skip keeps the number as given, so -4 is stored as -4 even though its effect on the mode
        // is the same as that of 1.
        EXPECT_EQ(p.line.skip, std::stoi(c.skip));
        EXPECT_EQ(p.line.vector_mode, c.expected_vector_mode);
    }
}

// Six arguments are enough when the batch flag converts to 0, and nine are needed otherwise. The
// refused lists of five and eight arguments each fall one short.
TEST(CommandLine, TooFewArgumentsAreRefused) {
    EXPECT_FALSE(parse({}).ok);
    EXPECT_FALSE(parse({"d/"}).ok);
    EXPECT_FALSE(parse({"d/", "1", "2", "3", "0"}).ok);
    EXPECT_TRUE(parse({"d/", "1", "2", "3", "0", "0"}).ok);
    EXPECT_FALSE(parse({"d/", "1", "2", "3", "0", "1", "1", "5"}).ok);
    EXPECT_TRUE(parse({"d/", "1", "2", "3", "0", "abc1", "1"}).ok);  // flag 0: six suffice
    EXPECT_TRUE(parse({"d/", "1", "2", "3", "0", "1", "1", "5", "0"}).ok);
}

TEST(CommandLine, NumbersConvertAsStrtolWithBaseTen) {
    struct Case {
        const char* text;
        int value;
    };
    // Conversion stops at the first character that does not fit and gives 0 when there are no
    // digits. Numbers outside the range of int are clamped to the nearer limit, so 2147483648
    // becomes INT_MAX.
    const Case cases[] = {
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {" -3", -3},
        {"\t+8", 8},
        {"010", 10},  // base 10: no octal
        {"0x1A", 0},  // base 10: no hexadecimal
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"99999999999999999999999", INT_MAX},
        {"-99999999999999999999999", INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("argument \"") + c.text + "\"");
        // The same text fills the four numeric places, so each case checks problem, rows, columns
        // and mode at once; the flag "0" keeps six arguments sufficient.
        Parsed p = parse({"d/", c.text, c.text, c.text, c.text, "0"});
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(p.line.problem, c.value);
        EXPECT_EQ(p.line.rows, c.value);
        EXPECT_EQ(p.line.cols, c.value);
        EXPECT_EQ(p.line.vector_mode, c.value);
    }
    // The batch arguments convert by the same rule: "1abc" gives flag 1, so all nine are read, and
    // "z" gives skip 0. A negative count is accepted and stored as it is.
    Parsed batch = parse({"d/", "1", "2", "3", "0", "1abc", " 7x", "-2", "z"});
    ASSERT_TRUE(batch.ok);
    EXPECT_EQ(batch.line.batch_flag, 1);
    EXPECT_EQ(batch.line.batch_start, 7);
    EXPECT_EQ(batch.line.item_count, -2);
    EXPECT_EQ(batch.line.skip, 0);
}

TEST(CommandLine, BatchFlagWithoutDigitsIsASweep) {
    Parsed p = parse({"d/", "1", "2", "3", "0", "abc"});
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.line.batch_flag, 0);
    EXPECT_EQ(p.line.batch_start, 1);
}

TEST(FileNames, AllTenFollowTheirPatterns) {
    // Two different numbers show which one goes where: the problem is in all ten names, the batch
    // start only in the result, status and vector names.
    RunFileNames names = build_file_names(7, 101);
    EXPECT_STREQ(names.matrix, "prob_7_mat.txt");
    EXPECT_STREQ(names.row_bound, "prob_7_row_bound.txt");
    EXPECT_STREQ(names.col_bound, "prob_7_col_bound.txt");
    EXPECT_STREQ(names.objective, "prob_7_opt.txt");
    EXPECT_STREQ(names.types, "prob_7_int.txt");
    EXPECT_STREQ(names.batch_lb, "prob_7_batch_lb.txt");
    EXPECT_STREQ(names.batch_ub, "prob_7_batch_ub.txt");
    EXPECT_STREQ(names.result, "prob_7_result_101.txt");
    EXPECT_STREQ(names.status, "prob_7_status_101.txt");
    EXPECT_STREQ(names.vector, "prob_7_vector_101.txt");
}

TEST(FileNames, NegativeAndExtremeNumbersPrintInDecimal) {
    RunFileNames names = build_file_names(-5, 1);
    EXPECT_STREQ(names.matrix, "prob_-5_mat.txt");
    EXPECT_STREQ(names.result, "prob_-5_result_1.txt");
    // INT_MIN prints to 11 characters, the most an int can take, so the vector name reaches 39
    // characters and needs room for 40 with its terminator.
    RunFileNames extreme = build_file_names(INT_MIN, INT_MIN);
    EXPECT_STREQ(extreme.vector, "prob_-2147483648_vector_-2147483648.txt");
    EXPECT_STREQ(extreme.batch_ub, "prob_-2147483648_batch_ub.txt");
}

}  // namespace
