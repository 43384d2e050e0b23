// The batch runner: item solves on the base bounds plus each item's
// increments, skip mode with its markings, the batch files and the limits.
// The batch readers' failures are in tests/unit/batch_files_test.cpp (each
// message) and tests/e2e/malformed_input_test.cpp (each whole run).
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"
#include "run_program.h"

using namespace fba_test;

namespace {

// lp3 maximises 3 x1 + 2 x2 + x3 under x1 + x2 + x3 <= 8 and 1 <= x1 + x3 <= 6
// with x1 in [0, 4], x2 in [0, 5], x3 >= 0: 20 at (4, 4, 0).  Its items:
//   1  upper x1 -4 (knockout)                  13 at (0, 5, 3)
//   2  upper x2 -2 and -3 (they add up)        14 at (4, 0, 2)
//   3  lower x3 +1                             19 at (4, 3, 1)
//   4  lower x2 +1                             met by the base solution
//   5  no increments                           met by every solution
//   6  lower x3 +7                             infeasible
//   7  lower x2 +2.5 twice, upper x2 -0.5      each alone met, together lb 5 > ub 4.5
//   8  upper x2 -1.0000001                     misses x2 = 4 by 1.2e-7: solved
//   9  upper x2 -1                             met exactly at x2 = 4
//  10  lower x1 +4                             met exactly at x1 = 4
const char* const lp_optimal = "\tCPXgetstat return 1 (optimal)\n";

std::string lp_solve(const char* objective) {
    return std::string(lp_optimal) + "Objective value = " + objective + "\n";
}

RunResult batch(const ScratchDir& dir, const char* rows, int start, int count, int skip, const char* mode = "0") {
    return run_program({dir.arg(), "1", rows, "3", mode, "1", std::to_string(start), std::to_string(count),
                        std::to_string(skip)},
                       dir.path());
}

std::vector<std::string> lines_of(const std::filesystem::path& file) { return split_lines(read_file(file)); }

// The lp3 results of items 1 to 10 where the solver's value is defined (the
// infeasible items 6 and 7 are checked by status only).
void expect_lp3_items(const ScratchDir& dir) {
    std::vector<std::string> results = lines_of(dir.file("prob_1_result_1.txt"));
    ASSERT_EQ(results.size(), 10u);
    const char* expected[] = {"1.300000e+01", "1.400000e+01", "1.900000e+01", "2.000000e+01", "2.000000e+01",
                              nullptr,        nullptr,        "2.000000e+01", "2.000000e+01", "2.000000e+01"};
    for (std::size_t i = 0; i < 10; ++i) {
        if (expected[i] != nullptr) {
            EXPECT_EQ(results[i], expected[i]) << "item " << i + 1;
        }
    }
    EXPECT_EQ(read_file(dir.file("prob_1_status_1.txt")), value_lines({1, 1, 1, 1, 1, 2, 2, 1, 1, 1}));
}

}  // namespace

TEST(Batch, OutputOrderOfASkipRun) {
    ScratchDir dir;
    copy_fixture("lp3", dir.path());
    RunResult run = batch(dir, "2", 3, 2, 1);  // item 3 is not met by the base solution, item 4 is
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, startup_lines(dir.arg(), 1) + "START: BATCH 3\nBatch Skip Mode..\n" + lp_solve("2.000000e+01") +
                           "MILP 1/2:\n" + lp_solve("1.900000e+01") + "MILP 2/2:\n\tSkipping..\nEND: BATCH 3\n");
    EXPECT_EQ(read_file(dir.file("prob_1_result_3.txt")), "1.900000e+01\n2.000000e+01\n");
    EXPECT_EQ(read_file(dir.file("prob_1_status_3.txt")), "1.000000e+00\n1.000000e+00\n");
    // One line for the one solved item; the base solve writes none.
    EXPECT_EQ(read_file(dir.file("prob_1_vector_3.txt")), "4.000000e+00 3.000000e+00 1.000000e+00 \n");
}

TEST(Batch, WithoutSkipEveryItemIsSolvedInOrder) {
    ScratchDir dir;
    copy_fixture("lp3", dir.path());
    RunResult run = batch(dir, "2", 1, 10, 0, "1");
    EXPECT_EQ(run.exit_status, 0);
    std::vector<std::string> out = split_lines(run.out);
    ASSERT_EQ(out.size(), 4u + 1 + 10 * 3 + 1);
    EXPECT_EQ(out[4], "START: BATCH 1");
    for (int item = 1; item <= 10; ++item) {
        EXPECT_EQ(out[static_cast<std::size_t>(2 + 3 * item)], "MILP " + std::to_string(item) + "/10:");
    }
    EXPECT_EQ(out.back(), "END: BATCH 1");
    expect_lp3_items(dir);
    std::vector<std::string> vectors = lines_of(dir.file("prob_1_vector_1.txt"));
    ASSERT_EQ(vectors.size(), 10u);
    EXPECT_EQ(vectors[1], "4.000000e+00 0.000000e+00 2.000000e+00 ");  // both cuts of item 2 applied
    // Every item starts again from the base bounds: item 3 keeps nothing of
    // the cuts of item 2.
    EXPECT_EQ(vectors[2], "4.000000e+00 3.000000e+00 1.000000e+00 ");
}

TEST(Batch, SkipModeSkipsExactlyTheItemsTheBaseSolutionMeets) {
    ScratchDir dir;
    copy_fixture("lp3", dir.path());
    write_file(dir.file("prob_1_vector_1.txt"), "stale\n");
    RunResult run = batch(dir, "2", 1, 10, 1);
    EXPECT_EQ(run.exit_status, 0);
    std::vector<std::string> out = split_lines(run.out);
    std::vector<int> skipped;
    for (std::size_t i = 1; i < out.size(); ++i) {
        if (out[i] == "\tSkipping..") skipped.push_back(std::stoi(out[i - 1].substr(5)));
    }
    // Item 7's summed bounds cross; item 8 misses by 1.2e-7, more than
    // solver noise.
    EXPECT_EQ(skipped, (std::vector<int>{4, 5, 9, 10}));
    // Solved or marked, every item ends as the run without skip leaves it.
    expect_lp3_items(dir);
    std::vector<std::string> vectors = lines_of(dir.file("prob_1_vector_1.txt"));
    ASSERT_EQ(vectors.size(), 6u);  // items 1, 2, 3, 6, 7, 8
    EXPECT_EQ(vectors[0], "0.000000e+00 5.000000e+00 3.000000e+00 ");
}

TEST(Batch, SkipRunOfOneMarkedItem) {
    ScratchDir dir;
    copy_fixture("lp3", dir.path());
    RunResult run = batch(dir, "2", 5, 1, 1);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, startup_lines(dir.arg(), 1) + "START: BATCH 5\nBatch Skip Mode..\n" + lp_solve("2.000000e+01") +
                           "MILP 1/1:\n\tSkipping..\nEND: BATCH 5\n");
    EXPECT_EQ(read_file(dir.file("prob_1_result_5.txt")), "2.000000e+01\n");
    EXPECT_EQ(read_file(dir.file("prob_1_status_5.txt")), "1.000000e+00\n");
    EXPECT_EQ(read_file(dir.file("prob_1_vector_5.txt")), "");  // nothing solved: no line, emptied all the same
}

TEST(Batch, EmptyRangeWritesEmptyFiles) {
    for (int count : {0, -2}) {
        for (int skip : {0, 1}) {
            SCOPED_TRACE("N = " + std::to_string(count) + ", skip " + std::to_string(skip));
            ScratchDir dir;
            copy_fixture("lp3", dir.path());
            write_file(dir.file("prob_1_result_1.txt"), "earlier\n");
            write_file(dir.file("prob_1_status_1.txt"), "earlier\n");
            RunResult run = batch(dir, "2", 1, count, skip);
            EXPECT_EQ(run.exit_status, 0);
            std::string base = skip != 0 ? "Batch Skip Mode..\n" + lp_solve("2.000000e+01") : "";
            EXPECT_EQ(run.out, startup_lines(dir.arg(), skip) + "START: BATCH 1\n" + base + "END: BATCH 1\n");
            EXPECT_EQ(read_file(dir.file("prob_1_result_1.txt")), "");
            EXPECT_EQ(read_file(dir.file("prob_1_status_1.txt")), "");
            // Skip mode writes vector lines: a run without one leaves an empty file.
            EXPECT_EQ(std::filesystem::exists(dir.file("prob_1_vector_1.txt")), skip != 0);
        }
    }
}

TEST(Batch, RangeStartingAboveOne) {
    ScratchDir dir;
    copy_fixture("lp3", dir.path());
    RunResult run = batch(dir, "2", 2, 3, 0, "1");
    EXPECT_EQ(run.exit_status, 0);
    std::vector<std::string> out = split_lines(run.out);
    EXPECT_EQ(std::count(out.begin(), out.end(), "MILP 3/3:"), 1);
    EXPECT_EQ(out.back(), "END: BATCH 2");
    EXPECT_EQ(read_file(dir.file("prob_1_result_2.txt")), "1.400000e+01\n1.900000e+01\n2.000000e+01\n");
    EXPECT_EQ(read_file(dir.file("prob_1_status_2.txt")), "1.000000e+00\n1.000000e+00\n1.000000e+00\n");
    EXPECT_EQ(lines_of(dir.file("prob_1_vector_2.txt")).size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("prob_1_result_1.txt")));
}

TEST(Batch, VectorFileHoldsOnlyTheLinesOfTheLatestRun) {
    struct Case {
        int start;
        int count;
        int skip;
        std::size_t lines;
    };
    const Case cases[] = {
        {1, 3, 0, 3},
        {2, 3, 0, 3},  // a range after item 1
        {4, 3, 1, 1},  // items 4 and 5 marked, item 6 solved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("S = " + std::to_string(c.start) + ", skip " + std::to_string(c.skip));
        ScratchDir dir;
        copy_fixture("lp3", dir.path());
        std::string vector_file = "prob_1_vector_" + std::to_string(c.start) + ".txt";
        write_file(dir.file(vector_file), "from an earlier run\n");
        EXPECT_EQ(batch(dir, "2", c.start, c.count, c.skip, "1").exit_status, 0);
        std::string first = read_file(dir.file(vector_file));
        EXPECT_EQ(split_lines(first).size(), c.lines);
        EXPECT_EQ(batch(dir, "2", c.start, c.count, c.skip, "1").exit_status, 0);
        EXPECT_EQ(read_file(dir.file(vector_file)), first);
    }
}

TEST(Batch, VectorLineOfAMipItemWithoutIntegerSolutionRepeatsTheLastValues) {
    // mip_noint: 2y - s = 1 with s fixed at 0 has no integer solution.  Items:
    //   1  no increments                         no integer solution
    //   2  x in [1, 2]                           no integer solution
    //   3  s in [1, 3]                           5 at (2, 3, 3)
    //   4  s in [3.5, 4.5] (lower +1.75 twice)   no integer solution
    //   5  s in [1, 1]                           4 at (1, 1, 3)
    //   6  s in [2.5, 3.5]                       5 at (2, 3, 3)
    ScratchDir dir;
    copy_fixture("mip_noint", dir.path());
    RunResult run = batch(dir, "2", 1, 6, 0, "1");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(dir.file("prob_1_result_1.txt")), value_lines({-1, -1, 5, -1, 4, 5}));
    EXPECT_EQ(read_file(dir.file("prob_1_status_1.txt")), value_lines({0, 0, 1, 0, 1, 1}));
    // Items 1 and 2 show the values before any solve, item 4 those of item 3.
    const std::string none = "0.000000e+00 0.000000e+00 0.000000e+00 \n";
    const std::string item3 = "2.000000e+00 3.000000e+00 3.000000e+00 \n";
    EXPECT_EQ(read_file(dir.file("prob_1_vector_1.txt")),
              none + none + item3 + item3 + "1.000000e+00 1.000000e+00 3.000000e+00 \n" + item3);
}

// Increments are read in single precision: ten increments of 0.1 on an
// integer column's bound sum to 1.0000000149, which counts as 1 and is not
// rounded inwards to the next integer.  mip: a integer in [0, 10], b binary,
// c in [0, 0.7], a + b + c <= 4.5, max 2a + 3b + c.
TEST(Batch, IntegerBoundsCarryingSinglePrecisionNoiseCountAsTheirIntegers) {
    ScratchDir dir;
    copy_fixture("mip", dir.path());
    std::string tenth_up;
    std::string tenth_down;
    for (int i = 0; i < 10; ++i) {
        tenth_up += "1 1 0.1\n";
        tenth_down += "1 2 -0.1\n";
    }
    // Item 1: a in [1.0000000149, 1]; item 2: a in [0, 0.9999999851].
    write_file(dir.file("prob_1_batch_lb.txt"), tenth_up);
    write_file(dir.file("prob_1_batch_ub.txt"), "1 1 -9\n1 2 -8\n" + tenth_down);
    RunResult run = run_program({dir.arg(), "1", "1", "3", "1", "1", "1", "2", "0"}, dir.path());
    EXPECT_EQ(run.exit_status, 0);
    // Both items at a = 1: 5.7 at (1, 1, 0.7).
    EXPECT_EQ(read_file(dir.file("prob_1_result_1.txt")), value_lines({5.7, 5.7}));
    EXPECT_EQ(read_file(dir.file("prob_1_status_1.txt")), value_lines({1, 1}));
    EXPECT_EQ(read_file(dir.file("prob_1_vector_1.txt")),
              "1.000000e+00 1.000000e+00 7.000000e-01 \n1.000000e+00 1.000000e+00 7.000000e-01 \n");
}

TEST(Batch, ObjectiveIsTheFirstVector) {
    ScratchDir dir;
    copy_fixture("lp3", dir.path());
    // Vector 1 names nothing: every item is solved with a zero objective.
    write_file(dir.file("prob_1_opt.txt"), "3 2 1\n");
    RunResult run = batch(dir, "2", 1, 3, 0);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(dir.file("prob_1_result_1.txt")), value_lines({0, 0, 0}));
}

namespace {

// Bases without an optimum, where no reference basis exists to start the
// items from.
struct BaseWithoutOptimum {
    const char* fixture;
    const char* rows;
    const char* cols;
    const char* batch_lb;  // the lower-bound batch file (the upper one is empty)
    int items;
    const char* results;   // of the whole range, where pinned (else null)
};

void PrintTo(const BaseWithoutOptimum& c, std::ostream* out) {
    *out << c.fixture << (c.batch_lb[0] == '\0' ? ", no increments" : ", item 2 changed");
}

class BatchOverABaseWithoutOptimum : public ::testing::TestWithParam<BaseWithoutOptimum> {};

}  // namespace

// Every item's result, status and vector line are those of a run of that
// item alone, also where an item's bounds equal the base's (no increments,
// or beyond the batch files' last item) and the previous solve left a basis
// of its own.
TEST_P(BatchOverABaseWithoutOptimum, EveryItemAsInARunOfItsOwn) {
    const BaseWithoutOptimum& c = GetParam();
    ScratchDir dir;
    copy_fixture(c.fixture, dir.path());
    write_file(dir.file("prob_1_batch_lb.txt"), c.batch_lb);
    write_file(dir.file("prob_1_batch_ub.txt"), "");
    auto run = [&](int start, int count) {
        return run_program({dir.arg(), "1", c.rows, c.cols, "1", "1", std::to_string(start), std::to_string(count), "0"},
                           dir.path());
    };
    ASSERT_EQ(run(1, c.items).exit_status, 0);
    std::vector<std::string> results = lines_of(dir.file("prob_1_result_1.txt"));
    std::vector<std::string> statuses = lines_of(dir.file("prob_1_status_1.txt"));
    std::vector<std::string> vectors = lines_of(dir.file("prob_1_vector_1.txt"));
    ASSERT_EQ(results.size(), static_cast<std::size_t>(c.items));
    ASSERT_EQ(vectors.size(), static_cast<std::size_t>(c.items));
    if (c.results != nullptr) {
        EXPECT_EQ(read_file(dir.file("prob_1_result_1.txt")), c.results);
        EXPECT_EQ(read_file(dir.file("prob_1_status_1.txt")), value_lines(std::vector<double>(c.items, 2.0)));
    }
    for (int item = 1; item <= c.items; ++item) {
        SCOPED_TRACE("item " + std::to_string(item));
        std::string n = std::to_string(item);
        ASSERT_EQ(run(item, 1).exit_status, 0);
        EXPECT_EQ(read_file(dir.file("prob_1_result_" + n + ".txt")), results[item - 1] + "\n");
        EXPECT_EQ(read_file(dir.file("prob_1_status_" + n + ".txt")), statuses[item - 1] + "\n");
        EXPECT_EQ(read_file(dir.file("prob_1_vector_" + n + ".txt")), vectors[item - 1] + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bases, BatchOverABaseWithoutOptimum,
    ::testing::Values(
        // Infeasible: three items without increments; the second and third
        // once started where the first stopped and reported -0.5.
        BaseWithoutOptimum{"infeasible_base_repeat", "2", "3", "", 3,
                           "-4.000000e+00\n-4.000000e+00\n-4.000000e+00\n"},
        // Item 2 raises x2's lower bound; item 4 lies beyond the batch files.
        BaseWithoutOptimum{"infeasible_base_repeat", "2", "3", "2 2 1\n", 4, nullptr},
        BaseWithoutOptimum{"skip_infeasible_base", "1", "2", "", 3, nullptr}),
    [](const ::testing::TestParamInfo<BaseWithoutOptimum>& info) {
        return std::string(info.param.fixture) + (info.param.batch_lb[0] == '\0' ? "_no_increments" : "_item_2_changed");
    });

namespace {

// MIP items with equal bounds in a row, where the relaxation has
// alternative optima: an item whose bounds equal the previous item's starts
// from the basis that the previous solve left, which is the basis of its
// relaxation only as long as branch and bound leaves that basis behind.
struct MipItemsInARow {
    const char* vector_mode;
};

void PrintTo(const MipItemsInARow& c, std::ostream* out) { *out << "vector mode " << c.vector_mode; }

class BatchOfMipItemsInARow : public ::testing::TestWithParam<MipItemsInARow> {};

}  // namespace

// Items 2 to 4 have the same increments, item 5 others, items 6 and 7 lie
// beyond the batch files (the base bounds); the binary x1 costs nothing, so
// every item has optima with x1 at 0 and at 1.
TEST_P(BatchOfMipItemsInARow, EveryItemAsInARunOfItsOwn) {
    const char* vector_mode = GetParam().vector_mode;
    ScratchDir dir;
    copy_fixture("mip_alternative_optima", dir.path());
    constexpr int items = 7;
    auto run = [&](int start, int count) {
        return run_program({dir.arg(), "1", "2", "3", vector_mode, "1", std::to_string(start), std::to_string(count), "0"},
                           dir.path());
    };
    ASSERT_EQ(run(1, items).exit_status, 0);
    EXPECT_EQ(read_file(dir.file("prob_1_result_1.txt")), value_lines({2, 2, 2, 2, 3, 2, 2}));
    EXPECT_EQ(read_file(dir.file("prob_1_status_1.txt")), value_lines(std::vector<double>(items, 1.0)));
    std::vector<std::string> results = lines_of(dir.file("prob_1_result_1.txt"));
    std::vector<std::string> vectors = lines_of(dir.file("prob_1_vector_1.txt"));
    ASSERT_EQ(vectors.size(), static_cast<std::size_t>(items));
    for (int item = 1; item <= items; ++item) {
        SCOPED_TRACE("item " + std::to_string(item));
        std::string n = std::to_string(item);
        ASSERT_EQ(run(item, 1).exit_status, 0);
        EXPECT_EQ(read_file(dir.file("prob_1_result_" + n + ".txt")), results[item - 1] + "\n");
        EXPECT_EQ(read_file(dir.file("prob_1_status_" + n + ".txt")), "1.000000e+00\n");
        EXPECT_EQ(read_file(dir.file("prob_1_vector_" + n + ".txt")), vectors[item - 1] + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(VectorModes, BatchOfMipItemsInARow,
                         ::testing::Values(MipItemsInARow{"1"}, MipItemsInARow{"2"}),
                         [](const ::testing::TestParamInfo<MipItemsInARow>& info) {
                             return std::string("vector_mode_") + info.param.vector_mode;
                         });

TEST(BatchFiles, BlankLinesAreSkipped) {
    ScratchDir dir;
    copy_fixture("lp3", dir.path());
    // A blank line that repeated the entry before it would make item 3 lower
    // x3 by 2 and give 18.
    write_file(dir.file("prob_1_batch_lb.txt"), "3 3 1\n\n  \n");
    write_file(dir.file("prob_1_batch_ub.txt"), "\n1 1 -4\n\n");
    RunResult run = batch(dir, "2", 1, 3, 0);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(dir.file("prob_1_result_1.txt")), value_lines({13, 20, 19}));
}

TEST(BatchFiles, OneHundredIncrementsPerItemAndSide) {
    ScratchDir dir;
    copy_fixture("lp3", dir.path());
    std::string lower;
    std::string upper;
    for (int i = 0; i < 100; ++i) {
        lower += "3 1 0.015625\n";  // x3 >= 1.5625
        upper += "1 1 -0.015625\n";  // x1 <= 2.4375
    }
    write_file(dir.file("prob_1_batch_lb.txt"), lower);
    write_file(dir.file("prob_1_batch_ub.txt"), upper);
    RunResult run = batch(dir, "2", 1, 1, 0);
    EXPECT_EQ(run.exit_status, 0);
    // (2.4375, 4, 1.5625): every one of the 200 increments counts.
    EXPECT_EQ(read_file(dir.file("prob_1_result_1.txt")), "1.687500e+01\n");
}

TEST(BatchFiles, LastItemIsAccepted) {
    ScratchDir dir;
    copy_fixture("lp3", dir.path());
    write_file(dir.file("prob_1_batch_lb.txt"), "3 35000 1\n");
    write_file(dir.file("prob_1_batch_ub.txt"), "");
    RunResult run = batch(dir, "2", 34999, 2, 0);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(dir.file("prob_1_result_34999.txt")), "2.000000e+01\n1.900000e+01\n");
}

TEST(Batch, RangeOutsideTheItemsIsRefusedBeforeAnySolve) {
    struct Case {
        int start;
        int count;
        const char* message;
    };
    const Case cases[] = {
        {0, 1, "Error in batch range: items 0 to 0 lie outside 1 to 35000\n"},
        {-3, 5, "Error in batch range: items -3 to 1 lie outside 1 to 35000\n"},
        {35000, 2, "Error in batch range: items 35000 to 35001 lie outside 1 to 35000\n"},
        {2, 2147483647, "Error in batch range: items 2 to 2147483648 lie outside 1 to 35000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("S = " + std::to_string(c.start) + ", N = " + std::to_string(c.count));
        for (int skip : {0, 1}) {
            ScratchDir dir;
            copy_fixture("lp3", dir.path());
            const std::vector<std::string> outputs = {"prob_1_result_" + std::to_string(c.start) + ".txt",
                                                      "prob_1_status_" + std::to_string(c.start) + ".txt",
                                                      "prob_1_vector_" + std::to_string(c.start) + ".txt"};
            for (const std::string& name : outputs) write_file(dir.file(name), "earlier\n");
            RunResult run = batch(dir, "2", c.start, c.count, skip, "1");
            EXPECT_EQ(run.exit_status, 1);
            EXPECT_EQ(run.out, startup_lines(dir.arg(), 1) + c.message);
            for (const std::string& name : outputs) EXPECT_EQ(read_file(dir.file(name)), "earlier\n") << name;
            expect_no_temporary_files(dir.path());
        }
    }
}

TEST(SampleBatch, EColiCoreKnockoutsAgreeWithTheIndependentSolver) {
    for (int skip : {0, 1}) {
        SCOPED_TRACE("skip " + std::to_string(skip));
        ScratchDir dir;
        copy_sample_model("e_coli_core", 1, dir.path());
        RunResult run = run_program({dir.arg(), "1", "72", "95", "0", "1", "1", "95", std::to_string(skip)}, dir.path());
        EXPECT_EQ(run.exit_status, 0);
        expect_matches_expected(dir.file("prob_1_result_1.txt"), dir.file("prob_1_status_1.txt"),
                                expected_path("e_coli_core", "prob_1_batch_1_95.txt"));
        // Knockouts only tighten: the base solution meets 47 of them.
        std::vector<std::string> out = split_lines(run.out);
        EXPECT_EQ(std::count(out.begin(), out.end(), "\tSkipping.."), skip != 0 ? 47 : 0);
    }
}

namespace {

// The salmonella knockout batch (3,357 items) takes seconds per run, ten
// times as long under the sanitizers: each run is made once per process, on
// first use.
class SalmonellaBatch : public ::testing::Test {
protected:
    struct Run {
        std::string result;
        std::string status;
        std::string out;
    };

    static Run run_range(int start, int count, int skip) {
        static ScratchDir dir;
        static bool copied = false;
        if (!copied) {
            copy_sample_model("salmonella", 1, dir.path());
            copied = true;
        }
        RunResult run = run_program({dir.arg(), "1", "2435", "3357", "0", "1", std::to_string(start),
                                     std::to_string(count), std::to_string(skip)},
                                    dir.path());
        EXPECT_EQ(run.exit_status, 0);
        std::string suffix = std::to_string(start) + ".txt";
        return {read_file(dir.file("prob_1_result_" + suffix)), read_file(dir.file("prob_1_status_" + suffix)),
                run.out};
    }

    static const Run& whole(int skip) {
        static const Run without_skip = run_range(1, 3357, 0);
        if (skip == 0) return without_skip;
        static const Run with_skip = run_range(1, 3357, 1);
        return with_skip;
    }

    static void expect_agrees(const Run& run) {
        ScratchDir dir;
        write_file(dir.file("result"), run.result);
        write_file(dir.file("status"), run.status);
        expect_matches_expected(dir.file("result"), dir.file("status"),
                                expected_path("salmonella", "prob_1_batch_1_3357.txt"));
    }
};

}  // namespace

TEST_F(SalmonellaBatch, KnockoutsAgreeWithTheIndependentSolver) { expect_agrees(whole(0)); }

TEST_F(SalmonellaBatch, KnockoutsInSkipModeAgreeAsWell) {
    const Run& run = whole(1);
    expect_agrees(run);
    // Most knockouts leave the base solution feasible and are not solved.
    std::vector<std::string> out = split_lines(run.out);
    EXPECT_EQ(std::count(out.begin(), out.end(), "\tSkipping.."), 2934);
}

// Job arrays rely on it: every item is solved from the same start whatever
// came before it in its process, so ranges of any sizes, one of a single
// item, concatenate to the whole range's files byte for byte.
TEST_F(SalmonellaBatch, SplitRangesConcatenateToTheWholeRange) {
    const std::pair<int, int> ranges[] = {{1, 287}, {288, 1}, {289, 1211}, {1500, 1300}, {2800, 558}};
    Run joined;
    for (const auto& [start, count] : ranges) {
        Run part = run_range(start, count, 0);
        joined.result += part.result;
        joined.status += part.status;
    }
    const Run& all = whole(0);
    EXPECT_EQ(joined.status, all.status);
    std::vector<std::string> split_results = split_lines(joined.result);
    std::vector<std::string> whole_results = split_lines(all.result);
    ASSERT_EQ(split_results.size(), 3357u);
    ASSERT_EQ(whole_results.size(), 3357u);
    int differing = 0;
    for (std::size_t i = 0; i < whole_results.size() && differing < 10; ++i) {
        if (split_results[i] == whole_results[i]) continue;
        ++differing;
        ADD_FAILURE() << "item " << i + 1 << ": " << split_results[i] << " against " << whole_results[i];
    }
}
