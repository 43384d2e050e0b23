/*
 * Drives the solver layer through loading, changing, solving and querying, and compares the
 * results with answers worked out by hand. A typical test builds an LpData, passes it to loaded()
 * for a problem handle, and calls solve_lp or solve_mip, which return the status and can fill in
 * the objective and the column values. Many tests then change bounds, costs or coefficients on the
 * same handle and solve again, so they also cover what a problem keeps between solves. The
 * WarmStart suite has no expected numbers: it compares one long-lived problem with a freshly
 * loaded one after each random change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "lp_data.h"
#include "problem_state.h"
#include "solver.h"
#include "unit_support.h"

namespace {

using unit::LpData;

// Two kinds of bad number are needed because the layer treats them differently: infinity is
// refused as a cost or matrix value but accepted as a bound or right-hand side, where NaN is
// refused.
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double inf_value = std::numeric_limits<double>::infinity();

// The status lines of a run print these texts, one for each status the
// layer reports; any other number has the fallback text.
TEST(SolverTexts, StatusesTheLayerReports) {
    struct Case {
        int status;
        const char* text;
    };
    // Status 0 is also what a problem reports before its first solve, so it belongs with the
    // numbers that have only the fallback text.
    const Case cases[] = {
        {solver_stat_optimal, "optimal"},
        {solver_stat_infeasible, "infeasible"},
        {solver_stat_unbounded, "unbounded"},
        {solver_stat_iteration_limit_feasible, "iteration limit exceeded, feasible"},
        {solver_stat_iteration_limit_infeasible, "iteration limit exceeded, infeasible"},
        {solver_stat_time_limit_feasible, "time limit exceeded, feasible"},
        {solver_stat_time_limit_infeasible, "time limit exceeded, infeasible"},
        {solver_stat_numerical_errors, "numerical errors encountered"},
        {solver_stat_mip_optimal, "integer optimal solution"},
        {solver_stat_mip_optimal_tolerance, "integer optimal, tolerance"},
        {solver_stat_mip_infeasible, "integer infeasible"},
        {solver_stat_mip_time_limit_feasible, "time limit exceeded, integer feasible"},
        {solver_stat_mip_time_limit_infeasible, "time limit exceeded, no integer solution"},
        {solver_stat_mip_error_feasible, "error termination, integer feasible"},
        {solver_stat_mip_error_infeasible, "error termination, no integer solution"},
        {0, "Unknown status value"},
        {-1, "Unknown status value"},
        {21, "Unknown status value"},
        {100, "Unknown status value"},
        {118, "Unknown status value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << c.status);
        char text[1024];
        // The buffer starts without a terminator, so the comparison below depends on the call
        // writing its own end of string.
        std::memset(text, 'x', sizeof text);
        // The text needs no environment, and the returned pointer is the caller's own buffer
        // rather than a string held by the layer.
        EXPECT_EQ(solver_status_text(nullptr, c.status, text), text);
        EXPECT_STREQ(text, c.text);
    }
}

// A number that is no error code has no text, and the buffer stays as it was.
TEST(SolverTexts, UnknownErrorCodeHasNoText) {
    char text[1024] = "untouched";
    EXPECT_EQ(solver_error_text(nullptr, 0, text), nullptr);
    EXPECT_EQ(solver_error_text(nullptr, 9999, text), nullptr);
    EXPECT_STREQ(text, "untouched");
}

// Adds two small models to the environment and helpers of the shared fixture. Both are built anew
// on each call, so a test may alter its copy freely.
class SolverLayer : public unit::SolverFixture {
protected:
    // Two columns in [0, 10]; x0 + x1 <= 4 and -1 <= x0 - x1 <= 1.  The
    // maximum of x0 + x1 is 4.
    static LpData small_lp() {
        // The matrix is written row by row. Row 1 is a range row: right-hand side -1 and range 2
        // give [-1, 1]. The maximum 4 is reached all along x0 + x1 = 4 from (1.5, 2.5) to (2.5,
        // 1.5), so tests on this model compare the objective and not the columns.
        return LpData::from_dense({{1, 1}, {1, -1}}, {1, 1}, {0, 0}, {10, 10}, "LR", {4, -1}, {0, 2});
    }

    // One column x in [-100, 100] and one row holding x alone.
    static LpData one_row(char sense, double rhs, double range) {
        // With x as the whole objective, the optimum is the row's own limit, or the column bound
        // of 100 where the row sets none.
        return LpData::from_dense({{1}}, {1}, {-100}, {100}, std::string(1, sense), {rhs}, {range});
    }
};

TEST_F(SolverLayer, ParametersOfTheRun) {
    EXPECT_EQ(solver_set_int_param(env, solver_param_pricing, 0), 0);
    EXPECT_EQ(solver_set_int_param(env, solver_param_scaling, -1), 0);
    EXPECT_EQ(solver_set_int_param(env, solver_param_data_check, 1), 0);
    EXPECT_EQ(solver_set_int_param(env, solver_param_mip_strategy, 2), 0);
    EXPECT_EQ(solver_set_real_param(env, solver_param_mip_time_limit, 180.0), 0);
    // These refusals are checked only as non-zero, so the test fixes that the call fails and not
    // which code it returns.
    EXPECT_NE(solver_set_int_param(env, 1000, 0), 0);
    EXPECT_NE(solver_set_int_param(env, solver_param_mip_time_limit, 180), 0);  // a real parameter
    EXPECT_NE(solver_set_real_param(env, solver_param_pricing, 0.0), 0);        // an int parameter
    EXPECT_NE(solver_set_real_param(env, solver_param_mip_time_limit, nan_value), 0);
    EXPECT_NE(solver_set_int_param(nullptr, solver_param_pricing, 0), 0);
    EXPECT_NE(solver_set_real_param(nullptr, solver_param_mip_time_limit, 180.0), 0);
    EXPECT_NE(solver_set_log_file(nullptr, stdout), 0);
}

TEST_F(SolverLayer, LoadRefusesInconsistentData) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing; each
        // receives the model to damage as its argument.
        void (*change)(LpData&);
        int code;
    };
    // Both columns of small_lp are full, so entries 0 and 1 belong to column 0 and entries 2 and 3
    // to column 1. Moving col_start[1] from 2 to 1 therefore puts column 1 on an entry that column
    // 0 still counts, and row_index[1] = 0 repeats the row of entry 0.
    const Case cases[] = {
        {"column without entries", [](LpData& lp) { lp.col_start[1] = -1; }, solver_err_column_start},
        {"starts out of order", [](LpData& lp) { lp.col_start = {2, 0}; }, solver_err_column_order},
        {"entries overlapping the next column", [](LpData& lp) { lp.col_start[1] = 1; }, solver_err_column_order},
        {"negative count", [](LpData& lp) { lp.col_count[0] = -1; }, solver_err_column_count},
        {"count above the rows", [](LpData& lp) { lp.col_count[1] = 3; }, solver_err_column_count},
        {"row index above the rows", [](LpData& lp) { lp.row_index[3] = 2; }, solver_err_row_index},
        {"negative row index", [](LpData& lp) { lp.row_index[0] = -1; }, solver_err_row_index},
        {"row twice in a column", [](LpData& lp) { lp.row_index[1] = 0; }, solver_err_duplicate_entry},
        {"NaN objective", [](LpData& lp) { lp.objective[1] = nan_value; }, solver_err_nan_objective},
        {"infinite objective", [](LpData& lp) { lp.objective[0] = -inf_value; }, solver_err_nan_objective},
        {"NaN right-hand side", [](LpData& lp) { lp.rhs[0] = nan_value; }, solver_err_nan_rhs},
        {"NaN range of an R row", [](LpData& lp) { lp.range[1] = nan_value; }, solver_err_nan_range},
        {"NaN matrix value", [](LpData& lp) { lp.value[2] = nan_value; }, solver_err_bad_matrix_value},
        {"infinite matrix value", [](LpData& lp) { lp.value[0] = inf_value; }, solver_err_bad_matrix_value},
        {"NaN lower bound", [](LpData& lp) { lp.lb[0] = nan_value; }, solver_err_nan_bound},
        {"NaN upper bound", [](LpData& lp) { lp.ub[1] = nan_value; }, solver_err_nan_bound},
        {"unknown sense", [](LpData& lp) { lp.sense[0] = 'X'; }, solver_err_row_sense},
        {"objective sense 0", [](LpData& lp) { lp.objective_sense = 0; }, solver_err_bad_argument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh model, so the code returned can come from that one change
        // only.
        LpData lp = small_lp();
        c.change(lp);
        solver_problem p = new_problem();
        EXPECT_EQ(lp.load(env, p), c.code);
        EXPECT_NE(solver_optimize_lp(env, p), 0);  // nothing loaded
    }
    // A range that is not a number matters only on an R row.
    LpData lp = small_lp();
    lp.range[0] = nan_value;
    EXPECT_EQ(lp.load(env, new_problem()), 0);
    // Infinite bounds and right-hand sides are numbers.
    lp = small_lp();
    lp.lb[0] = -inf_value;
    lp.rhs[0] = inf_value;
    EXPECT_EQ(lp.load(env, new_problem()), 0);
    EXPECT_EQ(lp.load(nullptr, new_problem()), solver_err_no_environment);
    EXPECT_EQ(lp.load(env, nullptr), solver_err_no_problem);
}

TEST_F(SolverLayer, ChangesRefuseBadDataAndChangeNothing) {
    solver_problem p = loaded(small_lp());
    double objective = 0.0;
    ASSERT_EQ(solve_lp(p, &objective), solver_stat_optimal);
    ASSERT_NEAR(objective, 4.0, 1e-9);

    const int cols[] = {0, 1};
    const int rows[] = {0, 0};
    const double good_bad[] = {1.0, nan_value};
    // Infinity is a legal bound, so where this array goes with a bad letter, column or count in a
    // bound change, the code returned is about that other argument.
    const double good_inf[] = {1.0, inf_value};
    const char lower[] = {'L', 'L'};
    const char bad_letter[] = {'L', 'X'};
    const int bad_cols[] = {0, 2};
    EXPECT_EQ(solver_change_bounds(env, p, 2, cols, lower, good_bad), solver_err_nan_bound);
    EXPECT_EQ(solver_change_bounds(env, p, 2, cols, bad_letter, good_inf), solver_err_bound_letter);
    EXPECT_EQ(solver_change_bounds(env, p, 2, bad_cols, lower, good_inf), solver_err_column_index);
    EXPECT_EQ(solver_change_bounds(env, p, -1, cols, lower, good_inf), solver_err_count);
    EXPECT_EQ(solver_change_objective(env, p, 2, cols, good_bad), solver_err_nan_objective);
    EXPECT_EQ(solver_change_objective(env, p, 2, cols, good_inf), solver_err_nan_objective);
    // The second entry has both a column out of range and a NaN value. The column is what gets
    // reported, so a caller sees the index error first; the coefficient change with bad_cols below
    // behaves the same way.
    EXPECT_EQ(solver_change_objective(env, p, 2, bad_cols, good_bad + 0), solver_err_column_index);
    EXPECT_EQ(solver_change_coefficients(env, p, 2, rows, cols, good_bad), solver_err_bad_matrix_value);
    EXPECT_EQ(solver_change_coefficients(env, p, 2, rows, cols, good_inf), solver_err_bad_matrix_value);
    EXPECT_EQ(solver_change_coefficients(env, p, 2, rows, bad_cols, good_inf), solver_err_column_index);
    // A count of 0 does not excuse a null handle: the handles are checked even when there is
    // nothing to change.
    EXPECT_EQ(solver_change_bounds(env, nullptr, 0, cols, lower, good_inf), solver_err_no_problem);
    EXPECT_EQ(solver_change_bounds(nullptr, p, 0, cols, lower, good_inf), solver_err_no_environment);

    // The first entries of the refused changes were valid; none of them took hold.
    ASSERT_EQ(solve_lp(p, &objective), solver_stat_optimal);
    EXPECT_NEAR(objective, 4.0, 1e-9);
    // Empty changes succeed.
    EXPECT_EQ(solver_change_bounds(env, p, 0, cols, lower, good_inf), 0);
    EXPECT_EQ(solver_change_objective(env, p, 0, cols, good_inf), 0);
    EXPECT_EQ(solver_change_coefficients(env, p, 0, rows, cols, good_inf), 0);
}

TEST_F(SolverLayer, CoefficientChangeReplacesOrAddsAnEntry) {
    // max x0 + x1, x0 + x1 <= 4, -1 <= x0 - x1 <= 1: optimum 4.
    solver_problem p = loaded(small_lp());
    const int rows[] = {0};
    const int cols[] = {1};
    const double two[] = {2.0};
    // The new optimum lies where x0 + 2 x1 = 4 meets x0 - x1 = 1, which gives 3 x1 = 3.
    ASSERT_EQ(solver_change_coefficients(env, p, 1, rows, cols, two), 0);  // x0 + 2 x1 <= 4
    double objective = 0.0;
    ASSERT_EQ(solve_lp(p, &objective), solver_stat_optimal);
    EXPECT_NEAR(objective, 3.0, 1e-9);  // x0 = 2, x1 = 1

    // Here the rows are x0 <= 3 and x1 <= 5, with an optimum of 8. Only the entry added to row 1
    // can bring it down to 5.
    LpData lp = LpData::from_dense({{1, 0}, {0, 1}}, {1, 1}, {0, 0}, {10, 10}, "LL", {3, 5});
    solver_problem q = loaded(lp);
    const int row1[] = {1};
    const int col0[] = {0};
    const double one[] = {1.0};
    ASSERT_EQ(solver_change_coefficients(env, q, 1, row1, col0, one), 0);  // a new entry: x0 + x1 <= 5
    ASSERT_EQ(solve_lp(q, &objective), solver_stat_optimal);
    EXPECT_NEAR(objective, 5.0, 1e-9);
}

TEST_F(SolverLayer, RowSenses) {
    struct Case {
        char sense;
        double rhs;
        double range;
        double low;
        double high;
    };
    // Columns are sense, right-hand side, range, then the smallest and largest x admitted. A side
    // that the row leaves open shows the column bound, -100 or 100.
    const Case cases[] = {
        {'L', 3, 0, -100, 3},
        {'G', 3, 0, 3, 100},
        {'E', 3, 0, 3, 3},
        {'R', 1, 3, 1, 4},
        {'R', 4, -3, 1, 4},  // a negative range reaches below the right-hand side
        {'R', 2, 0, 2, 2},
        {'L', 1e20, 0, -100, 100},   // 1e20 is no limit
        {'G', -1e20, 0, -100, 100},
        {'L', 1e30, 0, -100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sense << " rhs " << c.rhs << " range " << c.range);
        solver_problem p = loaded(one_row(c.sense, c.rhs, c.range));
        double objective = 0.0;
        ASSERT_EQ(solve_lp(p, &objective), solver_stat_optimal);
        EXPECT_NEAR(objective, c.high, 1e-9);
        // With the cost turned to -1, the maximum of -x is minus the smallest x. For the R row
        // with right-hand side 4 and range -3 the two solves give 4 and -1, hence [1, 4].
        ASSERT_EQ(set_objective(p, {-1.0}), 0);
        ASSERT_EQ(solve_lp(p, &objective), solver_stat_optimal);
        EXPECT_NEAR(-objective, c.low, 1e-9);
    }
    // An infinite limit on the closed side of a row cannot be met: x >= 1e20 is impossible with x
    // at most 100. The last two numbers of these cases are not read.
    const Case infeasible[] = {{'G', 1e20, 0, 0, 0}, {'L', -1e20, 0, 0, 0}, {'E', 1e20, 0, 0, 0}};
    for (const Case& c : infeasible) {
        SCOPED_TRACE(testing::Message() << c.sense << " rhs " << c.rhs);
        EXPECT_EQ(solve_lp(loaded(one_row(c.sense, c.rhs, c.range))), solver_stat_infeasible);
    }
}

TEST_F(SolverLayer, InfiniteBoundsAndUnboundedness) {
    // x free, y in [0, 1e20); x - y <= 5.
    LpData lp = LpData::from_dense({{1, -1}}, {1, 0}, {-1e20, 0}, {1e20, 1e20}, "L", {5});
    // The costs now match the row, so x - y is held at 5 although neither x nor y is limited by
    // itself. Many points reach that value, which is why the difference is checked and not x or y
    // alone.
    lp.objective = {1, -1};
    double objective = 0.0;
    double x[2] = {};
    solver_problem p = loaded(lp);
    ASSERT_EQ(solve_lp(p, &objective, x), solver_stat_optimal);
    EXPECT_NEAR(objective, 5.0, 1e-9);
    EXPECT_NEAR(x[0] - x[1], 5.0, 1e-9);
    ASSERT_EQ(set_objective(p, {-1, 0}), 0);  // min x: unbounded below
    EXPECT_EQ(solve_lp(p), solver_stat_unbounded);
    ASSERT_EQ(set_objective(p, {1, 0}), 0);  // max x: x grows with y, which has no upper bound
    EXPECT_EQ(solve_lp(p), solver_stat_unbounded);
    // With y at most 7, the row x - y <= 5 limits x to 12, and the problem that was unbounded a
    // moment ago has an optimum again.
    ASSERT_EQ(set_bounds(p, {-1e20, 0}, {1e20, 7}), 0);
    ASSERT_EQ(solve_lp(p, &objective), solver_stat_optimal);
    EXPECT_NEAR(objective, 12.0, 1e-9);
    ASSERT_EQ(set_bounds(p, {-1e25, 0}, {1e25, 1e25}), 0);  // beyond 1e20: infinite as well
    EXPECT_EQ(solve_lp(p), solver_stat_unbounded);
}

TEST_F(SolverLayer, CrossedColumnBoundsAreInfeasibleWithASolution) {
    LpData lp = small_lp();
    // The bounds cross by only 1e-12, far below the tolerances a simplex solver usually works
    // with, so an exact comparison of the two bounds is what reveals it.
    lp.lb[1] = 1.5 + 1e-12;
    lp.ub[1] = 1.5;
    solver_problem p = loaded(lp);
    int reported = -1;
    double objective = -5.0;
    ASSERT_EQ(solver_optimize_lp(env, p), 0);
    EXPECT_EQ(solver_get_status(env, p), solver_stat_infeasible);
    // Infeasible is a result that can be queried: the call returns 0 and reports the status,
    // unlike a problem that was never solved, which answers solver_err_no_solution.
    EXPECT_EQ(solver_get_lp_solution(env, p, &reported, &objective, nullptr), 0);
    EXPECT_EQ(reported, solver_stat_infeasible);

    // With x1 fixed at 1.5, x0 - x1 <= 1 allows x0 up to 2.5, so the objective is still 4.
    ASSERT_EQ(set_bounds(p, {0, 1.5}, {10, 1.5}), 0);  // bounds that meet are fine
    ASSERT_EQ(solve_lp(p, &objective), solver_stat_optimal);
    EXPECT_NEAR(objective, 4.0, 1e-9);
    ASSERT_EQ(set_bounds(p, {0, 0}, {-1e-12, 10}), 0);  // crossed by a change
    EXPECT_EQ(solve_lp(p), solver_stat_infeasible);
    EXPECT_EQ(solve_mip(p, 2), solver_stat_mip_infeasible);
    // Going back to valid bounds must bring back the old optimum, which shows that an infeasible
    // outcome leaves nothing behind in the problem.
    ASSERT_EQ(set_bounds(p, {0, 0}, {10, 10}), 0);
    ASSERT_EQ(solve_lp(p, &objective), solver_stat_optimal);
    EXPECT_NEAR(objective, 4.0, 1e-9);
}

TEST_F(SolverLayer, QueriesBeforeAnySolve) {
    solver_problem p = loaded(small_lp());
    double objective = 0.0;
    double x[2] = {};
    EXPECT_EQ(solver_get_status(env, p), 0);
    // The status pointer may be null when the caller does not want it; the answer is the same
    // error code.
    EXPECT_EQ(solver_get_lp_solution(env, p, nullptr, &objective, x), solver_err_no_solution);
    EXPECT_EQ(solver_get_mip_objective(env, p, &objective), solver_err_no_integer_solution);
    EXPECT_EQ(solver_get_mip_values(env, p, x, 0, 1), solver_err_no_integer_solution);
    // A problem that was created but not loaded also reports status 0, yet it refuses both kinds
    // of solve, while a loaded one merely has no solution so far.
    solver_problem empty = new_problem();
    EXPECT_EQ(solver_get_status(env, empty), 0);
    EXPECT_NE(solver_optimize_lp(env, empty), 0);
    EXPECT_NE(solver_optimize_mip(env, empty), 0);
}

TEST_F(SolverLayer, ColumnTypesMakeAMip) {
    // Four columns in [-5, 10], each with its own row x_j <= 2.5.
    LpData lp = LpData::from_dense({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, {1, 1, 1, 1},
                                   {-5, -5, -5, -5}, {10, 10, 10, 10}, "LLLL", {2.5, 2.5, 2.5, 2.5});
    solver_problem p = loaded(lp);
    // One unknown letter, even in the last place, refuses the whole string. The valid string that
    // follows is then accepted on the same problem.
    EXPECT_EQ(solver_load_column_types(env, p, "CIBX"), solver_err_column_type);
    ASSERT_EQ(solver_load_column_types(env, p, "CIBB"), 0);
    double objective = 0.0;
    double x[4] = {};
    ASSERT_EQ(solve_mip(p, 4, &objective, x), solver_stat_mip_optimal);
    // The rows cap each column at 2.5: the continuous one takes 2.5, the integer one 2, and the
    // two binary ones 1 each because their type narrows [-5, 10] to [0, 1]. The sum is 6.5.
    EXPECT_NEAR(objective, 6.5, 1e-9);
    EXPECT_NEAR(x[0], 2.5, 1e-9);
    EXPECT_NEAR(x[1], 2.0, 1e-9);
    EXPECT_NEAR(x[2], 1.0, 1e-9);
    EXPECT_NEAR(x[3], 1.0, 1e-9);
    ASSERT_EQ(set_objective(p, {-1, -1, -1, -1}), 0);  // binary columns cannot go below 0
    ASSERT_EQ(solve_mip(p, 4, &objective, x), solver_stat_mip_optimal);
    // Turned round, the first two columns fall to -5 each and the binary ones stop at 0, so the
    // objective is 10.
    EXPECT_NEAR(objective, 10.0, 1e-9);
    EXPECT_NEAR(x[2], 0.0, 1e-9);
    EXPECT_NEAR(x[3], 0.0, 1e-9);
    // Both ends of the column range are inclusive: 1 to 2 fills two values, x1 = -5 and x2 = 0.
    // The range 0 to 4 is refused because the last column is 3.
    double part[2] = {7, 7};
    EXPECT_EQ(solver_get_mip_values(env, p, part, 1, 2), 0);
    EXPECT_NEAR(part[0], -5.0, 1e-9);
    EXPECT_NEAR(part[1], 0.0, 1e-9);
    EXPECT_NE(solver_get_mip_values(env, p, part, 0, 4), 0);
}

TEST_F(SolverLayer, MipWithoutIntegerSolution) {
    struct Case {
        const char* what;
        double lb;
        double ub;
        const char* types;
    };
    // An integer column keeps only the whole numbers between its bounds, and 0.2 to 0.8 holds
    // none. A binary column also has to lie in [0, 1], which [2, 3] does not touch. In the last
    // case the row x <= 4 already rules out the lower bound 5.
    const Case cases[] = {
        {"integer column between two integers", 0.2, 0.8, "I"},
        {"binary column confined between 0 and 1", 0.3, 0.6, "B"},
        {"binary column above 1", 2.0, 3.0, "B"},
        {"infeasible relaxation", 5.0, 6.0, "I"},  // x <= 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        solver_problem p = loaded(LpData::from_dense({{1}}, {1}, {c.lb}, {c.ub}, "L", {4}));
        ASSERT_EQ(solver_load_column_types(env, p, c.types), 0);
        // Finding no integer solution is an outcome and not a failure: the solve returns 0 and the
        // status carries the news, so callers have to look at both.
        EXPECT_EQ(solver_optimize_mip(env, p), 0);
        EXPECT_EQ(solver_get_status(env, p), solver_stat_mip_infeasible);
        double objective = 0.0;
        double x = 7.0;
        EXPECT_EQ(solver_get_mip_objective(env, p, &objective), solver_err_no_integer_solution);
        EXPECT_EQ(solver_get_mip_values(env, p, &x, 0, 0), solver_err_no_integer_solution);
        // A refused query leaves the caller's buffer as it was.
        EXPECT_EQ(x, 7.0);
    }
}

TEST_F(SolverLayer, IntegerColumnsWithFractionalBounds) {
    struct Case {
        const char* what;
        double lb;
        double ub;
        const char* types;
        double maximum;
        double minimum;
    };
    // Fractional bounds act as if rounded inwards: 0.5 to 3.7 leaves 1 to 3, and -3.7 to -0.5
    // leaves -3 to -1. For binary columns, 0 to 0.5 leaves only 0, and 0.25 to 1 leaves only 1.
    // The row x <= 4 does not cut into any of these ranges.
    const Case cases[] = {
        {"integer column", 0.5, 3.7, "I", 3.0, 1.0},
        {"negative integer column", -3.7, -0.5, "I", -1.0, -3.0},
        {"binary column below 1", 0.0, 0.5, "B", 0.0, 0.0},
        {"binary column above 0", 0.25, 1.0, "B", 1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        solver_problem p = loaded(LpData::from_dense({{1}}, {1}, {c.lb}, {c.ub}, "L", {4}));
        ASSERT_EQ(solver_load_column_types(env, p, c.types), 0);
        double objective = 0.0;
        EXPECT_EQ(solve_mip(p, 1, &objective), solver_stat_mip_optimal);
        EXPECT_NEAR(objective, c.maximum, 1e-9);
        ASSERT_EQ(set_objective(p, {-1.0}), 0);
        EXPECT_EQ(solve_mip(p, 1, &objective), solver_stat_mip_optimal);
        EXPECT_NEAR(-objective, c.minimum, 1e-9);
        // The same bounds reached by a change, as a batch item reaches them.
        solver_problem q = loaded(LpData::from_dense({{1}}, {1}, {-4}, {4}, "L", {4}));
        ASSERT_EQ(solver_load_column_types(env, q, c.types), 0);
        // Solving first at the wide bounds gives the problem an earlier solution, so the changed
        // bounds are rounded on a problem already in use and not at the first solve.
        EXPECT_EQ(solve_mip(q, 1), solver_stat_mip_optimal);
        ASSERT_EQ(set_bounds(q, {c.lb}, {c.ub}), 0);
        EXPECT_EQ(solve_mip(q, 1, &objective), solver_stat_mip_optimal);
        EXPECT_NEAR(objective, c.maximum, 1e-9);
    }
}

TEST_F(SolverLayer, FirstSolveOfAnUnboundedProblem) {
    // max x + y with x - y <= 1 and both columns without upper bound.
    LpData lp = LpData::from_dense({{1, -1}}, {1, 1}, {0, 0}, {1e20, 1e20}, "L", {1});
    // Raising x and y together keeps x - y unchanged, so the objective grows without end.
    EXPECT_EQ(solve_lp(loaded(lp)), solver_stat_unbounded);
    // A second handle is loaded so that the MIP solve is also the first one of its problem. It
    // reports the same unbounded status as the LP, not one of the MIP statuses.
    solver_problem p = loaded(lp);
    ASSERT_EQ(solver_load_column_types(env, p, "IC"), 0);
    EXPECT_EQ(solve_mip(p, 2), solver_stat_unbounded);
}

TEST_F(SolverLayer, MipOfAModelWithoutIntegerColumnsIsItsLp) {
    // No column types are loaded, and the MIP call still works; it reports the MIP status codes
    // for what is an LP result.
    solver_problem p = loaded(small_lp());
    double objective = 0.0;
    EXPECT_EQ(solve_mip(p, 2, &objective), solver_stat_mip_optimal);
    EXPECT_NEAR(objective, 4.0, 1e-9);
    ASSERT_EQ(set_bounds(p, {5, 0}, {10, 10}), 0);  // x0 >= 5 breaks x0 + x1 <= 4
    EXPECT_EQ(solve_mip(p, 2, &objective), solver_stat_mip_infeasible);
    // The variable held 4 from the solve above, so the -1 is what solve_mip itself leaves when
    // there is no integer solution.
    EXPECT_EQ(objective, -1.0);
}

// A small flux network: uptake -> A; A -> B; A -> C (at most 4); C -> B;
// B -> biomass.  Each reaction is a column, each metabolite a balanced row.
TEST_F(SolverLayer, KnockoutsOfAFluxNetwork) {
    LpData lp = LpData::from_dense({{1, -1, -1, 0, 0},   // A
                                    {0, 1, 0, 1, -1},    // B
                                    {0, 0, 1, -1, 0}},   // C
                                   {0, 0, 0, 0, 1}, {0, 0, 0, 0, 0}, {10, 1e20, 4, 1e20, 1e20}, "EEE", {0, 0, 0});
    solver_problem p = loaded(lp);
    const std::vector<double> base_lb = lp.lb;
    const std::vector<double> base_ub = lp.ub;
    struct Step {
        std::vector<int> knockouts;
        double biomass;
    };
    // Without A -> B (column 1) all flux goes through C, which takes at most 4. Without column 2
    // or 3 the direct route still carries the full uptake of 10. The empty set and {1} come back
    // later in the list, since a result must not depend on the steps before it.
    const Step steps[] = {
        {{}, 10.0}, {{1}, 4.0}, {{}, 10.0}, {{2}, 10.0}, {{1, 2}, 0.0}, {{3}, 10.0}, {{1, 3}, 0.0}, {{0}, 0.0},
        {{1}, 4.0}, {{}, 10.0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "knockouts " << testing::PrintToString(step.knockouts));
        // Each step starts again from the base bounds, so knockouts do not pile up. The lower
        // bounds are 0, so an upper bound of 0 fixes the flux at 0.
        std::vector<double> ub = base_ub;
        for (int j : step.knockouts) ub[j] = 0.0;
        ASSERT_EQ(set_bounds(p, base_lb, ub), 0);
        double objective = -1.0;
        ASSERT_EQ(solve_lp(p, &objective), solver_stat_optimal);
        EXPECT_NEAR(objective, step.biomass, 1e-9);
    }
}

// Warm starts must never change an outcome: after every change, the solve
// must agree with a cold solve of a fresh problem holding the same data.
// With a stall limit of one iteration almost every warm start stalls, and
// the answers must come out the same through the other method or a fresh
// basis.
struct WarmStartCase {
    bool mip;
    int stall_limit;  // 0: the limit of the problem's size
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// the struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const WarmStartCase& c, std::ostream* out) {
    *out << (c.mip ? "MIP" : "LP") << ", stall limit " << c.stall_limit;
}

// The parameter comes in through WithParamInterface because the class already has its fixture base
// from SolverLayer; this way it shares the environment and helpers of the other tests.
class WarmStart : public SolverLayer, public testing::WithParamInterface<WarmStartCase> {};

// Builds a sparse random model whose origin is always feasible. About a third of the places are
// drawn, with values from -1.5 to 1.5 in steps of 0.5, and a draw of 0 leaves the place empty.
LpData random_lp(std::mt19937& random, int rows, int cols) {
    std::uniform_int_distribution<int> coefficient(-3, 3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::vector<double>> dense(rows, std::vector<double>(cols, 0.0));
    for (int j = 0; j < cols; ++j) {
        for (int i = 0; i < rows; ++i) {
            if (unit(random) < 0.35) dense[i][j] = coefficient(random) * 0.5;
        }
        // A column that came out all zero gets a single 1 in a random row, so that every column
        // takes part in some row.
        if (std::all_of(dense.begin(), dense.end(), [j](const auto& row) { return row[j] == 0.0; })) {
            dense[random() % rows][j] = 1.0;
        }
    }
    std::vector<double> objective(cols), lb(cols), ub(cols);
    for (int j = 0; j < cols; ++j) {
        // Costs are multiples of 0.25 from -2 to 2: a draw of 0.7 gives 0.4, then 3.2, rounded to
        // 3, and so 0.75.
        objective[j] = std::round((unit(random) * 2.0 - 1.0) * 8.0) / 4.0;
        // All these ranges contain 0, which the feasible origin needs as much as the rows do. Some
        // sides are open, so a model may still be unbounded.
        lb[j] = unit(random) < 0.5 ? 0.0 : (unit(random) < 0.5 ? -10.0 : -1e20);
        ub[j] = unit(random) < 0.7 ? 10.0 : 1e20;
    }
    std::string sense;
    std::vector<double> rhs, range;
    for (int i = 0; i < rows; ++i) {
        double u = unit(random);
        // Every row admits the origin, so the base problem is feasible.
        if (u < 0.5) {
            sense += 'E';
            rhs.push_back(0.0);
            range.push_back(0.0);
        } else if (u < 0.7) {
            sense += 'R';
            rhs.push_back(3.0);
            range.push_back(-5.0);  // [-2, 3]
        } else if (u < 0.85) {
            sense += 'L';
            rhs.push_back(6.0);
            range.push_back(0.0);
        } else {
            sense += 'G';
            rhs.push_back(-6.0);
            range.push_back(0.0);
        }
    }
    return LpData::from_dense(dense, objective, lb, ub, sense, rhs, range);
}

// One warm problem per trial lives through all the steps, while a cold problem with the same data
// is loaded and dropped in each step. Any difference in status or objective then comes from what
// the warm problem kept.
TEST_P(WarmStart, EverySolveAgreesWithAColdSolve) {
    const bool mip = GetParam().mip;
    const int stall_limit = GetParam().stall_limit;
    int stalled = 0;
    int restarted_after_stall = 0;
    // Fixed seeds make a failing trial and step repeatable. Adding or removing a single draw
    // shifts everything after it, and the distributions may give other values under another
    // standard library.
    std::mt19937 random(mip ? 20240611u : 1234567u);
    std::uniform_real_distribution<double> unit_value(0.0, 1.0);
    const int problems_to_try = mip ? 30 : 80;
    const int steps = mip ? 30 : 80;
    // The checks at the end use these counts: the LP runs make 80 * 80 = 6400 solves and need more
    // than 2133 optimal ones, the MIP runs make 30 * 30 = 900 and need more than 300.
    int optimal = 0;
    int not_optimal = 0;
    for (int trial = 0; trial < problems_to_try; ++trial) {
        const int rows = 4 + static_cast<int>(random() % 12);
        const int cols = 6 + static_cast<int>(random() % (mip ? 12 : 25));
        LpData base = random_lp(random, rows, cols);
        std::string types(static_cast<std::size_t>(cols), 'C');
        if (mip) {
            // About 60 percent of the columns stay continuous, and the rest split evenly between
            // integer and binary.
            for (char& t : types) t = unit_value(random) < 0.4 ? (unit_value(random) < 0.5 ? 'I' : 'B') : 'C';
        }
        solver_problem warm = loaded(base);
        // Only the warm problem gets the stall limit. The cold one keeps its default, so the
        // reference does not move with the parameter under test.
        solver_set_stall_limit(*warm, stall_limit);
        if (mip) {
            ASSERT_EQ(solver_load_column_types(env, warm, types.data()), 0);
        }
        // This copy mirrors what the warm problem should hold. Every change below goes to both;
        // one made on a single side would show up as a disagreement that the solver did not cause.
        LpData current = base;
        for (int step = 0; step < steps; ++step) {
            SCOPED_TRACE(testing::Message() << "trial " << trial << ", step " << step);
            double u = unit_value(random);
            // Of the steps, 15 percent change the costs, 5 percent a coefficient, 10 percent go
            // back to the base bounds and 70 percent act as batch items. New costs and
            // coefficients last for the rest of the trial, whereas bounds are rebuilt from the
            // base.
            if (u < 0.15) {
                // A new objective, as the sweep sets one.
                for (double& c : current.objective) c = std::round((unit_value(random) * 2.0 - 1.0) * 8.0) / 4.0;
                ASSERT_EQ(set_objective(warm, current.objective), 0);
            } else if (u < 0.2) {
                // A new value of one matrix entry.
                int k = static_cast<int>(random() % current.value.size());
                // Entry k belongs to the first column whose entries end after it: with starts 0
                // and 2 and two entries each, entry 2 moves j on to column 1.
                int j = 0;
                while (current.col_start[j] + current.col_count[j] <= k) ++j;
                // The new value lies between 0.5 and 2 in size with either sign, and is never 0.
                current.value[k] = (1 + static_cast<int>(random() % 4)) * (unit_value(random) < 0.5 ? -0.5 : 0.5);
                ASSERT_EQ(solver_change_coefficients(env, warm, 1, &current.row_index[k], &j, &current.value[k]), 0);
            } else if (u < 0.3) {
                // An item without increments: the base bounds again.
                current.lb = base.lb;
                current.ub = base.ub;
                ASSERT_EQ(set_bounds(warm, current.lb, current.ub), 0);
            } else {
                // A batch item: the base bounds with one to three columns changed.
                current.lb = base.lb;
                current.ub = base.ub;
                int changes = 1 + static_cast<int>(random() % 3);
                for (int k = 0; k < changes; ++k) {
                    // The same column can be drawn twice, and the changes then add up. A knockout
                    // followed by a raised lower bound gives [1, 0], which is one more way to
                    // reach crossed bounds.
                    int j = static_cast<int>(random() % cols);
                    double v = unit_value(random);
                    if (v < 0.5) {
                        current.lb[j] = 0.0;  // knockout
                        current.ub[j] = 0.0;
                    } else if (v < 0.7) {
                        // An open bound is first replaced by a finite one, because adding 1 to
                        // -1e20 would change nothing in a double. So -1e20 becomes 1 and -10
                        // becomes -9; above, both 1e20 and 10 become 7.
                        current.lb[j] = (current.lb[j] <= -1e20 ? 0.0 : current.lb[j]) + 1.0;
                    } else if (v < 0.9) {
                        current.ub[j] = (current.ub[j] >= 1e20 ? 10.0 : current.ub[j]) - 3.0;
                    } else {
                        current.lb[j] = 2.0;  // crossed bounds
                        current.ub[j] = 2.0 - 1e-12;
                    }
                }
                ASSERT_EQ(set_bounds(warm, current.lb, current.ub), 0);
            }
            // The cold solve loads the objective, or, every other step, loads
            // zeros and sets the objective afterwards, as the build and the
            // modes do.
            LpData load = current;
            if (step % 2 == 1) std::fill(load.objective.begin(), load.objective.end(), 0.0);
            solver_problem cold = loaded(load);
            if (step % 2 == 1) {
                ASSERT_EQ(set_objective(cold, current.objective), 0);
            }
            if (mip) {
            ASSERT_EQ(solver_load_column_types(env, cold, types.data()), 0);
        }
            double warm_objective = 0.0;
            double cold_objective = 0.0;
            int warm_status = mip ? solve_mip(warm, cols, &warm_objective) : solve_lp(warm, &warm_objective);
            int cold_status = mip ? solve_mip(cold, cols, &cold_objective) : solve_lp(cold, &cold_objective);
            // The cold problem is released at once, so its entry, the last one that loaded()
            // added, has to leave the fixture's list too. Otherwise the fixture would still hold a
            // freed handle; pop_back is right only while no other problem is created in between.
            solver_free_problem(env, &cold);
            problems.pop_back();
            stalled += warm->warm_start_counts.stalled;
            restarted_after_stall += warm->warm_start_counts.restarted_after_stall;
            // The counters are cleared after being added up, so each step contributes its own
            // events once.
            warm->warm_start_counts = {};
            ASSERT_EQ(warm_status, cold_status);
            int optimal_status = mip ? solver_stat_mip_optimal : solver_stat_optimal;
            if (warm_status == optimal_status) {
                ++optimal;
                // The tolerance grows with the objective: 1e-7 near 0, about 1e-5 at 100. Column
                // values are not compared, since two solves may stop at different points with the
                // same optimum.
                ASSERT_NEAR(warm_objective, cold_objective, 1e-7 * (1.0 + std::fabs(cold_objective)));
            } else {
                ++not_optimal;
            }
        }
    }
    // The sequence must reach both kinds of outcome to mean anything.
    EXPECT_GT(optimal, problems_to_try * steps / 3);
    EXPECT_GT(not_optimal, 0);
    // A tiny stall limit must send warm starts down both ways out of a stall.
    if (stall_limit > 0) {
        // On average more than one stall per trial is required, and the same number of fresh
        // restarts; otherwise the run would say little about the ways out of a stall.
        EXPECT_GT(stalled, problems_to_try);
        EXPECT_GT(restarted_after_stall, problems_to_try);
    }
}

INSTANTIATE_TEST_SUITE_P(LpAndMip, WarmStart,
                         testing::Values(WarmStartCase{false, 0}, WarmStartCase{true, 0}, WarmStartCase{false, 1},
                                         WarmStartCase{true, 1}),
                         [](const testing::TestParamInfo<WarmStartCase>& info) {
                             // Test names must be unique and made of letters and digits, so both
                             // fields go into the name. This gives Lp, Mip,
                             // LpStallingAfterOneIteration and MipStallingAfterOneIteration.
                             return std::string(info.param.mip ? "Mip" : "Lp") +
                                    (info.param.stall_limit > 0 ? "StallingAfterOneIteration" : "");
                         });

// A warm start that finds no feasible point where a solve under the same
// bounds found one has lost its way: the solve starts afresh and finds the
// optimum (here, the second vector of a sweep).
TEST_F(SolverLayer, WarmStartThatLosesFeasibilityIsSolvedAfresh) {
    // max 3 x1 + 2 x2 + x3, then max -x1 - x2 + x3, under x1 + x2 + x3 <= 8,
    // 1 <= x1 + x3 <= 6, x1 in [0, 4], x2 in [0, 5], x3 in [0, 10].
    LpData lp = LpData::from_dense({{1, 1, 1}, {1, 0, 1}}, {3, 2, 1}, {0, 0, 0}, {4, 5, 10}, "LR", {8, 1}, {0, 5});
    // The first optimum is x1 = 4, x2 = 4, x3 = 0, worth 12 + 8 = 20. It uses the first row fully
    // and keeps x1 + x3 = 4 inside [1, 6].
    solver_problem p = loaded(lp);
    double objective = -1.0;
    ASSERT_EQ(solve_lp(p, &objective), solver_stat_optimal);
    EXPECT_NEAR(objective, 20.0, 1e-9);
    ASSERT_EQ(set_objective(p, {-1, -1, 1}), 0);
    // Only the costs have changed, so the point just found is still feasible and a report of no
    // feasible point has to be wrong. The injection comes after the first solve because it needs a
    // warm start to act on.
    solver_inject_lost_warm_start(*p);
    ASSERT_EQ(solve_lp(p, &objective), solver_stat_optimal);
    // The best point is x3 = 6 with the others at 0, where the range row stops x3.
    EXPECT_NEAR(objective, 6.0, 1e-9);
    // The right optimum alone would not show how it was reached; the counter confirms that the
    // solve went through the restart.
    EXPECT_EQ(p->warm_start_counts.restarted_after_lost_feasibility, 1);
}

TEST_F(SolverLayer, NothingReachesStandardOutput) {
    unit::ScratchDir scratch;
    // Solver messages have a place to go only in the second pass. Standard output has to stay
    // empty in both.
    for (bool with_log : {false, true}) {
        SCOPED_TRACE(with_log ? "with a log file" : "without a log file");
        FILE* log = nullptr;
        if (with_log) {
            log = solver_fopen(scratch.file("log.txt").c_str(), "w");
            ASSERT_NE(log, nullptr);
            ASSERT_EQ(solver_set_log_file(env, log), 0);
        }
        // The results are ignored here: the calls only need to pass through many outcomes, among
        // them optimal, infeasible, no integer solution and a refused load.
        std::string out = unit::quiet_output([&] {
            LpData lp = small_lp();
            solver_problem p = loaded(lp);
            solve_lp(p);
            set_bounds(p, {5, 0}, {10, 10});  // infeasible
            solve_lp(p);
            set_bounds(p, {0, 0}, {1e20, 1e20});
            set_objective(p, {1, -1});
            solve_lp(p);
            solver_problem q = loaded(LpData::from_dense({{1}}, {1}, {0.2}, {0.8}, "L", {4}));
            solver_load_column_types(env, q, "I");
            solve_mip(q, 1);
            // The relaxation ends at 3.75 with x alone, which is not whole, so the integer search
            // has work to do before it reaches 3.
            solver_problem r = loaded(LpData::from_dense({{2, 3}}, {1, 1}, {0, 0}, {10, 10}, "L", {7.5}));
            solver_load_column_types(env, r, "II");
            solve_mip(r, 2);
            LpData bad = lp;
            bad.col_start[0] = -1;
            bad.load(env, new_problem());
        });
        EXPECT_EQ(out, "");
        if (with_log) {
            // The log is detached before it is closed, so the environment does not keep a closed
            // stream for later messages.
            ASSERT_EQ(solver_set_log_file(env, nullptr), 0);
            std::fclose(log);
        }
    }
}

}  // namespace
