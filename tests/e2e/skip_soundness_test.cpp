// Skip mode saves solves and never changes an answer: a batch run in skip
// mode gives the statuses and optimal values of the same run without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"
#include "run_program.h"

using namespace fba_test;

namespace {

struct BatchRun {
    int exit_status;
    std::string last_line;
    int skipped;  // items that printed "\tSkipping.."
    bool wrote_results;
    std::string result;  // the result and status files as written
    std::string status;
};

BatchRun run_batch(const ScratchDir& dir, const char* rows, const char* cols, int start, int count, int skip) {
    RunResult run = run_program({dir.arg(), "1", rows, cols, "0", "1", std::to_string(start), std::to_string(count),
                                 std::to_string(skip)},
                                dir.path());
    std::vector<std::string> out = split_lines(run.out);
    BatchRun batch{run.exit_status, last_line(run.out),
                   static_cast<int>(std::count(out.begin(), out.end(), "\tSkipping..")), false, "", ""};
    std::filesystem::path result = dir.file("prob_1_result_" + std::to_string(start) + ".txt");
    batch.wrote_results = std::filesystem::exists(result);
    if (batch.wrote_results) {
        batch.result = read_file(result);
        batch.status = read_file(dir.file("prob_1_status_" + std::to_string(start) + ".txt"));
    }
    return batch;
}

}  // namespace

TEST(SkipSoundness, EveryCaseGivesWhatTheRunWithoutSkipGives) {
    struct Case {
        const char* what;
        const char* fixture;
        const char* rows;
        const char* cols;
        int start;
        int count;
        std::vector<std::pair<const char*, const char*>> files;  // replaced in the copy
        std::vector<double> statuses;  // of both runs; empty when the run fails
        // The objective line of every item whose value is defined (the point
        // where an LP solve without optimum stopped is not); null otherwise.
        std::vector<const char*> objectives;
        const char* failure;  // the last line of a failed run
    };
    const Case cases[] = {
        {"an infeasible item whose solve stops at the base objective on a point within its bounds",
         "skip_infeasible_item", "1", "2", 1, 1, {}, {2}, {nullptr}, nullptr},
        {"zero objective: an item with crossed bounds gets objective 0 without a solve",
         "skip_zero_objective", "1", "2", 1, 2, {}, {2, 2}, {nullptr, nullptr}, nullptr},
        {"an infeasible base", "skip_infeasible_base", "1", "2", 1, 2, {}, {2, 2}, {nullptr, nullptr}, nullptr},
        {"an item that loosens an upper bound the base solution meets", "skip_loosened", "1", "2", 1, 1, {}, {1},
         {"1.200000e+01"}, nullptr},
        {"two upper-bound increments on one column, each alone met by the base solution", "skip_loosened", "1",
         "2", 2, 1, {}, {1}, {"8.800000e+00"}, nullptr},
        {"a loosening item whose optimum equals the base objective, ahead of an item its point meets",
         "skip_loosened", "1", "2", 3, 2, {}, {1, 1}, {"9.000000e+00", "5.000000e+00"}, nullptr},
        {"a MIP base without an integer solution", "mip_noint", "2", "3", 1, 6, {}, {0, 0, 1, 0, 1, 1},
         {"-1.000000e+00", "-1.000000e+00", "5.000000e+00", "-1.000000e+00", "4.000000e+00", "5.000000e+00"}, nullptr},
        {"an unbounded base", "unbounded", "1", "2", 1, 2,
         {{"prob_1_batch_lb.txt", "1 2 1\n"}, {"prob_1_batch_ub.txt", ""}}, {3, 3}, {nullptr, nullptr}, nullptr},
        {"an item whose summed lower bound is not a number (-inf plus inf)", "skip_loosened", "1", "2", 1, 1,
         {{"prob_1_col_bound.txt", "-inf 10\n0 2\n"},
          {"prob_1_batch_lb.txt", "1 1 inf\n"},
          {"prob_1_batch_ub.txt", ""}},
         {}, {}, "Error in batch file {dir}prob_1_batch_lb.txt line 1: item 1's lower bound of column 1 adds up to "
                 "infinity minus infinity"},
    };
    for (const Case& c : cases) {
        for (int skip : {0, 1}) {
            SCOPED_TRACE(std::string(c.what) + (skip != 0 ? ", skip mode" : ", without skip"));
            ScratchDir dir;
            copy_fixture(c.fixture, dir.path());
            for (const auto& [name, content] : c.files) write_file(dir.file(name), content);
            BatchRun run = run_batch(dir, c.rows, c.cols, c.start, c.count, skip);
            EXPECT_EQ(run.skipped, 0) << "every item here needs its own solve";
            if (c.failure != nullptr) {
                EXPECT_EQ(run.exit_status, 1);
                std::string failure = c.failure;
                failure.replace(failure.find("{dir}"), 5, dir.arg());
                EXPECT_EQ(run.last_line, failure);
                EXPECT_FALSE(run.wrote_results);
                continue;
            }
            EXPECT_EQ(run.exit_status, 0);
            ASSERT_TRUE(run.wrote_results);
            EXPECT_EQ(run.status, value_lines(c.statuses));
            std::vector<std::string> results = split_lines(run.result);
            ASSERT_EQ(results.size(), c.objectives.size());
            for (std::size_t i = 0; i < results.size(); ++i) {
                if (c.objectives[i] != nullptr) {
                    EXPECT_EQ(results[i], c.objectives[i]) << "item " << c.start + i;
                }
            }
        }
    }
}

namespace {

// Random bound changes around the base solution of e_coli_core problem 1:
// knockouts, lower bounds raised and upper bounds lowered to just short of,
// at or past the base flux, the same changes split into several increments
// on one column, and bounds loosened; one to three changes per item.
class RandomItems {
public:
    RandomItems(std::vector<double> lb, std::vector<double> ub, std::vector<double> x)
        : lb_(std::move(lb)), ub_(std::move(ub)), x_(std::move(x)) {}

    void add_item(int item) {
        int changes = 1 + pick(3);
        for (int n = 0; n < changes; ++n) {
            int j = pick(static_cast<int>(x_.size()));
            bool lower_side = pick(2) == 0;
            std::string& lines = lower_side ? lower_lines_ : upper_lines_;
            switch (pick(5)) {
            case 0:  // knockout
                entry(lower_lines_, j, item, -lb_[j]);
                entry(upper_lines_, j, item, -ub_[j]);
                break;
            case 1:  // towards the base flux, in one increment
                entry(lines, j, item, towards_flux(j, lower_side));
                break;
            case 2: {  // the same, split into two halves
                double increment = towards_flux(j, lower_side);
                entry(lines, j, item, increment / 2);
                entry(lines, j, item, increment / 2);
                break;
            }
            case 3: {  // the same, past the bound and back
                double increment = towards_flux(j, lower_side);
                double detour = lower_side ? -5.0 : 5.0;
                entry(lines, j, item, detour);
                entry(lines, j, item, increment - detour);
                break;
            }
            default: {  // loosening
                double amount = pick(2) == 0 ? 0.5 : 5.0;
                entry(lines, j, item, lower_side ? -amount : amount);
                break;
            }
            }
        }
    }

    const std::string& lower_lines() const { return lower_lines_; }
    const std::string& upper_lines() const { return upper_lines_; }

private:
    int pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

    // The increment that moves the bound to the base flux plus an offset:
    // inside (the base solution meets it), on it, or past it.
    double towards_flux(int j, bool lower_side) {
        const double offsets[] = {-1.0, -1e-3, 0.0, 1e-3, 1.0};
        double offset = offsets[pick(5)];
        return lower_side ? x_[j] - offset - lb_[j] : x_[j] + offset - ub_[j];
    }

    static void entry(std::string& lines, int j, int item, double increment) {
        char line[96];
        std::snprintf(line, sizeof line, "%d %d %.9g\n", j + 1, item, increment);
        lines += line;
    }

    std::mt19937 random_{9};
    std::vector<double> lb_, ub_, x_;
    std::string lower_lines_, upper_lines_;
};

std::vector<double> read_numbers(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<double> numbers;
    for (double value; in >> value;) numbers.push_back(value);
    return numbers;
}

}  // namespace

TEST(SkipSoundness, RandomBoundChangesOfASampleModelAgreeWithTheRunWithoutSkip) {
    ScratchDir dir;
    copy_sample_model("e_coli_core", 1, dir.path());
    // The base solution: the sweep of the one objective vector, with values.
    ASSERT_EQ(run_program({dir.arg(), "1", "72", "95", "1", "0"}, dir.path()).exit_status, 0);
    std::vector<double> x = read_numbers(dir.file("prob_1_vector_1.txt"));
    std::vector<double> bounds = read_numbers(dir.file("prob_1_col_bound.txt"));  // finite: "1000.0" is a number
    ASSERT_EQ(x.size(), 95u);
    ASSERT_EQ(bounds.size(), 2 * x.size());
    std::vector<double> lb, ub;
    for (std::size_t j = 0; j < x.size(); ++j) {
        lb.push_back(bounds[2 * j]);
        ub.push_back(bounds[2 * j + 1]);
    }
    constexpr int items = 600;
    RandomItems random_items(lb, ub, x);
    for (int item = 1; item <= items; ++item) random_items.add_item(item);
    write_file(dir.file("prob_1_batch_lb.txt"), random_items.lower_lines());
    write_file(dir.file("prob_1_batch_ub.txt"), random_items.upper_lines());

    BatchRun without_skip = run_batch(dir, "72", "95", 1, items, 0);
    BatchRun with_skip = run_batch(dir, "72", "95", 1, items, 1);
    ASSERT_EQ(without_skip.exit_status, 0);
    ASSERT_EQ(with_skip.exit_status, 0);
    EXPECT_EQ(with_skip.status, without_skip.status);
    std::vector<std::string> statuses = split_lines(without_skip.status);
    std::vector<std::string> with_results = split_lines(with_skip.result);
    std::vector<std::string> without_results = split_lines(without_skip.result);
    ASSERT_EQ(statuses.size(), static_cast<std::size_t>(items));
    ASSERT_EQ(with_results.size(), statuses.size());
    ASSERT_EQ(without_results.size(), statuses.size());
    int mismatches = 0;
    for (std::size_t i = 0; i < statuses.size() && mismatches < 10; ++i) {
        // A value without an optimum is wherever the simplex stopped.
        if (statuses[i] != "1.000000e+00") continue;
        if (!agrees(std::stod(with_results[i]), std::stod(without_results[i]))) {
            ++mismatches;
            ADD_FAILURE() << "item " << i + 1 << ": skip mode " << with_results[i] << ", without skip "
                          << without_results[i];
        }
    }
    // The check means something only when skip mode both skips and solves.
    EXPECT_GT(with_skip.skipped, items / 10);
    EXPECT_LT(with_skip.skipped, items - items / 10);
}
