// The MIP time limit.  A search that reaches the limit of parameter 1039 is
// reported as 107 when it holds an integer solution and 108 when it holds
// none; the driver records 107 with the solution's objective and values, and
// 108 as status 0 with objective -1 (no integer solution to report).  The
// program's limit is 180 s, set before every MIP solve; the searches here
// run under a limit of a tenth of a second on MIPs that GLPK cannot finish
// in that time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "problem_state.h"
#include "solver.h"
#include "solver_calls.h"

namespace {

constexpr double short_limit = 0.1;  // seconds

// A MIP of binary columns, in the solver layer's column-major form.
struct Mip {
    int rows = 0;
    int cols = 0;
    std::vector<double> objective;
    std::vector<std::vector<double>> weight;  // weight[i][j] of row i, column j
    std::vector<char> sense;
    std::vector<double> rhs;
};

// A deterministic generator (the standard distributions differ between
// libraries; this does not).
class Numbers {
public:
    explicit Numbers(std::uint64_t seed) : state_(seed) {}
    int below(int bound) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(bound));
    }

private:
    std::uint64_t state_;
};

// A multi-dimensional knapsack with correlated values: rounding the LP
// optimum down gives an integer solution at once, and proving an optimum
// takes a search far longer than the short limit.
Mip knapsack() {
    Mip mip;
    mip.rows = 5;
    mip.cols = 120;
    Numbers numbers(20240601);
    mip.weight.assign(mip.rows, std::vector<double>(mip.cols));
    for (int i = 0; i < mip.rows; ++i) {
        double total = 0;
        for (int j = 0; j < mip.cols; ++j) {
            mip.weight[i][j] = 1 + numbers.below(1000);
            total += mip.weight[i][j];
        }
        mip.sense.push_back('L');
        mip.rhs.push_back(std::floor(total / 2));
    }
    for (int j = 0; j < mip.cols; ++j) {
        double sum = 0;
        for (int i = 0; i < mip.rows; ++i) sum += mip.weight[i][j];
        mip.objective.push_back(std::floor(sum / mip.rows) + numbers.below(100));
    }
    return mip;
}

// 2 x1 + 2 x2 + ... + 2 x41 = 41: the LP relaxation is feasible (every x at
// 0.5), no integer solution exists, and a branch-and-bound search without
// cuts needs of the order of C(41, 20) nodes to find that out.
Mip parity() {
    Mip mip;
    mip.rows = 1;
    mip.cols = 41;
    mip.weight.assign(1, std::vector<double>(mip.cols, 2.0));
    mip.sense.push_back('E');
    mip.rhs.push_back(41);
    mip.objective.assign(mip.cols, 1.0);
    return mip;
}

// A MIP that the search solves at once: max x1 + x2 with x1 + x2 <= 1.5.
Mip easy() {
    Mip mip;
    mip.rows = 1;
    mip.cols = 2;
    mip.weight.assign(1, std::vector<double>(mip.cols, 1.0));
    mip.sense.push_back('L');
    mip.rhs.push_back(1.5);
    mip.objective.assign(mip.cols, 1.0);
    return mip;
}

class MipTimeLimit : public ::testing::Test {
protected:
    void SetUp() override {
        int status = 0;
        env_ = solver_open_env(&status);
        ASSERT_NE(env_, nullptr);
        // The program's start-up settings (without a log file).
        ASSERT_EQ(solver_set_int_param(env_, solver_param_scaling, -1), 0);
        ASSERT_EQ(solver_set_int_param(env_, solver_param_data_check, 1), 0);
    }

    void TearDown() override {
        if (problem_ != nullptr) solver_free_problem(env_, &problem_);
        solver_close_env(&env_);
    }

    void load(const Mip& mip) {
        mip_ = mip;
        int status = 0;
        problem_ = solver_create_problem(env_, &status, "FbaProblem");
        ASSERT_NE(problem_, nullptr);
        std::vector<int> start, count, row_index;
        std::vector<double> value;
        for (int j = 0; j < mip.cols; ++j) {
            start.push_back(static_cast<int>(row_index.size()));
            for (int i = 0; i < mip.rows; ++i) {
                row_index.push_back(i);
                value.push_back(mip.weight[i][j]);
            }
            count.push_back(mip.rows);
        }
        std::vector<double> lb(mip.cols, 0.0), ub(mip.cols, 1.0), range(mip.rows, 0.0);
        ASSERT_EQ(solver_load_lp(env_, problem_, mip.cols, mip.rows, -1, mip.objective.data(), mip.rhs.data(),
                                 mip.sense.data(), start.data(), count.data(), row_index.data(), value.data(),
                                 lb.data(), ub.data(), range.data()),
                  0);
        std::vector<char> types(mip.cols, 'B');
        ASSERT_EQ(solver_load_column_types(env_, problem_, types.data()), 0);
    }

    // The search under the short limit, as the driver runs it but without its
    // 180 s setting.
    void search_with_short_limit() {
        ASSERT_EQ(solver_set_real_param(env_, solver_param_mip_time_limit, short_limit), 0);
        ASSERT_EQ(solver_optimize_mip(env_, problem_), 0);
        // GLPK counts its limit in milliseconds.
        ASSERT_EQ(problem_->last_mip_time_limit_ms, 100);
    }

    // Fails unless x is a binary vector that meets every row.
    void expect_integer_feasible(const std::vector<double>& x) {
        for (int j = 0; j < mip_.cols; ++j) {
            EXPECT_TRUE(x[j] == 0.0 || x[j] == 1.0) << "column " << j << " = " << x[j];
        }
        for (int i = 0; i < mip_.rows; ++i) {
            double activity = 0;
            for (int j = 0; j < mip_.cols; ++j) activity += mip_.weight[i][j] * x[j];
            EXPECT_LE(activity, mip_.rhs[i]) << "row " << i;
        }
    }

    double objective_of(const std::vector<double>& x) const {
        double total = 0;
        for (int j = 0; j < mip_.cols; ++j) total += mip_.objective[j] * x[j];
        return total;
    }

    solver_env env_ = nullptr;
    solver_problem problem_ = nullptr;
    Mip mip_;
};

std::string objective_line(double value) {
    char line[64];
    std::snprintf(line, sizeof line, "\tObjective value = %e\n", value);
    return line;
}

TEST_F(MipTimeLimit, SearchWithAnIntegerSolutionReports107) {
    load(knapsack());
    search_with_short_limit();
    EXPECT_EQ(solver_get_status(env_, problem_), solver_stat_mip_time_limit_feasible);
    double objective = 0;
    ASSERT_EQ(solver_get_mip_objective(env_, problem_, &objective), 0);
    std::vector<double> x(mip_.cols, -1.0);
    ASSERT_EQ(solver_get_mip_values(env_, problem_, x.data(), 0, mip_.cols - 1), 0);
    expect_integer_feasible(x);
    EXPECT_DOUBLE_EQ(objective, objective_of(x));
    EXPECT_GT(objective, 0.0);
}

TEST_F(MipTimeLimit, SearchWithoutAnIntegerSolutionReports108) {
    load(parity());
    search_with_short_limit();
    EXPECT_EQ(solver_get_status(env_, problem_), solver_stat_mip_time_limit_infeasible);
    double objective = 12345.0;
    EXPECT_EQ(solver_get_mip_objective(env_, problem_, &objective), solver_err_no_integer_solution);
    EXPECT_EQ(objective, 12345.0);
    std::vector<double> x(mip_.cols, 42.0);
    EXPECT_NE(solver_get_mip_values(env_, problem_, x.data(), 0, mip_.cols - 1), 0);
    EXPECT_EQ(x, std::vector<double>(mip_.cols, 42.0));
}

// The driver's reading of the outcome, as solve_mip does it after the search.
TEST_F(MipTimeLimit, DriverRecords107WithTheSolutionInHand) {
    load(knapsack());
    search_with_short_limit();
    std::vector<double> x(mip_.cols + 1, -1.0);
    int status = -5;
    ::testing::internal::CaptureStdout();
    double objective = read_mip_result(env_, problem_, x.data(), &status, mip_.cols);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 107);
    EXPECT_EQ(recorded_mip_status(status), 107);
    EXPECT_EQ(out, "\tCPXgetstat return 107 (time limit exceeded, integer feasible)\n" + objective_line(objective));
    x.resize(mip_.cols);
    expect_integer_feasible(x);
    EXPECT_DOUBLE_EQ(objective, objective_of(x));
}

TEST_F(MipTimeLimit, DriverRecords108AsNoSolution) {
    load(parity());
    search_with_short_limit();
    std::vector<double> x(mip_.cols, 42.0);
    int status = -5;
    ::testing::internal::CaptureStdout();
    double objective = read_mip_result(env_, problem_, x.data(), &status, mip_.cols);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(objective, -1.0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(recorded_mip_status(status), 0);
    EXPECT_EQ(out,
              "\tCPXgetstat return 108 (time limit exceeded, no integer solution)\n"
              "\t CPXgetmipobjval failed: status = 1031\n");
    EXPECT_EQ(x, std::vector<double>(mip_.cols, 42.0));
}

// The program's own setting replaces whatever limit stood before, at every
// MIP solve: GLPK's search runs for at most 180,000 ms.
TEST_F(MipTimeLimit, DriverSolveSetsTheLimitTo180SecondsFirst) {
    load(easy());
    ASSERT_EQ(solver_set_real_param(env_, solver_param_mip_time_limit, short_limit), 0);
    std::vector<double> x(mip_.cols, -1.0);
    int status = 0;
    ::testing::internal::CaptureStdout();
    double objective = solve_mip(env_, problem_, x.data(), &status, mip_.cols);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(problem_->last_mip_time_limit_ms, 180000);
    EXPECT_EQ(status, solver_stat_mip_optimal);
    EXPECT_EQ(objective, 1.0);
}

}  // namespace
