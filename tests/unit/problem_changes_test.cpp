#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cplex_wrapper.h"
#include "lp_data.h"
#include "solver_calls.h"
#include "unit_support.h"

namespace {

using unit::fatal_output;
using unit::LpData;
using unit::quiet_output;

class ProblemChanges : public unit::SolverFixture {
protected:
    // max x0 + x1 with x0 + x1 <= 4, columns in [0, 10].
    solver_problem problem() {
        return loaded(LpData::from_dense({{1, 1}}, {1, 1}, {0, 0}, {10, 10}, "L", {4}));
    }
    const int cols[2] = {0, 1};
};

// New bounds replace the old ones in full, also where the new interval lies
// wholly above or below the old one: each step's corners are the optima of
// max x0 - x1 and max x1 - x0.
TEST_F(ProblemChanges, NewBoundsTakeHoldWhereverTheOldOnesLay) {
    solver_problem p = problem();
    struct Step {
        double lower[2];
        double upper[2];
    };
    const Step steps[] = {
        {{0, 0}, {1, 1}},
        {{2, 1}, {3, 1}},        // x0 from [0, 1] up to [2, 3]
        {{0, 0.25}, {1, 0.5}},  // x0 back below its old lower bound, x1 below its old one
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "x0 in [" << step.lower[0] << ", " << step.upper[0] << "]");
        ASSERT_EQ(quiet_output([&] { change_column_bounds(env, p, 2, cols, step.lower, step.upper); }), "");
        double objective = 0.0;
        double x[2] = {};
        ASSERT_EQ(set_objective(p, {1, -1}), 0);
        ASSERT_EQ(solve_lp(p, &objective, x), solver_stat_optimal);
        EXPECT_NEAR(x[0], step.upper[0], 1e-9);
        EXPECT_NEAR(x[1], step.lower[1], 1e-9);
        ASSERT_EQ(set_objective(p, {-1, 1}), 0);
        ASSERT_EQ(solve_lp(p, &objective, x), solver_stat_optimal);
        EXPECT_NEAR(x[0], step.lower[0], 1e-9);
        EXPECT_NEAR(x[1], step.upper[1], 1e-9);
    }
    // An empty change is no failure.
    const double lower[] = {0, 0};
    const double upper[] = {1, 1};
    EXPECT_EQ(quiet_output([&] { change_column_bounds(env, p, 0, cols, lower, upper); }), "");
    // Neither is every column of the record's capacity.
    std::vector<int> many(max_cols, 0);
    std::vector<double> bound(max_cols, 1.0);
    EXPECT_EQ(quiet_output([&] { change_column_bounds(env, p, max_cols, many.data(), bound.data(), bound.data()); }),
              "");
}

TEST_F(ProblemChanges, RefusedChangesEndTheRun) {
    solver_problem p = problem();
    const double good[] = {1, 2};
    const double bad[] = {1, std::nan("")};
    const int rows[] = {0, 0};
    EXPECT_EQ(fatal_output([&] { change_column_bounds(env, p, 2, cols, bad, good); }), "Failed to update LP.\n");
    EXPECT_EQ(fatal_output([&] { change_column_bounds(env, p, 2, cols, good, bad); }), "Failed to update LP.\n");
    std::vector<int> many(max_cols + 1, 0);
    std::vector<double> bound(max_cols + 1, 1.0);
    EXPECT_EQ(fatal_output([&] { change_column_bounds(env, p, max_cols + 1, many.data(), bound.data(), bound.data()); }),
              "Failed to update LP.\n");
    EXPECT_EQ(fatal_output([&] { ::set_objective(env, p, 2, cols, bad); }),
              "ERROR: failed changing objective functions\n");
    EXPECT_EQ(fatal_output([&] { change_matrix_coefficients(env, p, 2, rows, cols, bad); }),
              "ERROR: failed chaning matrix coefficients\n");
}

TEST_F(ProblemChanges, ObjectiveAndCoefficientChangesHold) {
    solver_problem p = problem();
    const double objective_values[] = {1, 3};
    const int rows[] = {0};
    const int col1[] = {1};
    const double two[] = {2};
    EXPECT_EQ(quiet_output([&] {
                  ::set_objective(env, p, 2, cols, objective_values);
                  change_matrix_coefficients(env, p, 1, rows, col1, two);  // x0 + 2 x1 <= 4
              }),
              "");
    double objective = 0.0;
    ASSERT_EQ(solve_lp(p, &objective), solver_stat_optimal);
    EXPECT_NEAR(objective, 6.0, 1e-9);  // x1 = 2
}

}  // namespace
