// An internal GLPK error (which would end the process) during an
// optimisation: the process survives, nothing reaches standard output, the
// failing solve reports no solution, and every problem works again after.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "problem_state.h"
#include "solver.h"

namespace {

// max x + y  s.t.  x + 2y <= 4,  3x + y <= 6,  0 <= x, y <= 10.
// Optimum 2.8 at (1.6, 1.2); with y <= 1: 8/3; integer optimum 2.
solver_problem load_small_problem(solver_env env) {
    int status = -1;
    solver_problem problem = solver_create_problem(env, &status, "small");
    EXPECT_EQ(status, 0);
    const double objective[] = {1.0, 1.0};
    const double rhs[] = {4.0, 6.0};
    const char sense[] = {'L', 'L'};
    const int col_start[] = {0, 2};
    const int col_count[] = {2, 2};
    const int row_index[] = {0, 1, 0, 1};
    const double value[] = {1.0, 3.0, 2.0, 1.0};
    const double lb[] = {0.0, 0.0};
    const double ub[] = {10.0, 10.0};
    EXPECT_EQ(solver_load_lp(env, problem, 2, 2, -1, objective, rhs, sense, col_start, col_count, row_index,
                             value, lb, ub, nullptr),
              0);
    return problem;
}

double lp_objective(solver_env env, solver_problem problem) {
    int status = 0;
    double objective = -1.0;
    EXPECT_EQ(solver_get_lp_solution(env, problem, &status, &objective, nullptr), 0);
    EXPECT_EQ(status, solver_stat_optimal);
    return objective;
}

std::string file_text(FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[512];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    return text;
}

TEST(SolverGlpkError, FailedLpSolveThenSameAndOtherProblemsSolveAgain) {
    int status = -1;
    solver_env env = solver_open_env(&status);
    ASSERT_EQ(status, 0);
    FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    ASSERT_EQ(solver_set_log_file(env, log), 0);
    solver_problem first = load_small_problem(env);
    solver_problem second = load_small_problem(env);

    // First: y <= 1 (8/3).  Second: coefficient of y in row 0 becomes 1 (4, at (1, 3)).
    const int col_y[] = {1};
    const char upper[] = {'U'};
    const double one[] = {1.0};
    ASSERT_EQ(solver_change_bounds(env, first, 1, col_y, upper, one), 0);
    ASSERT_EQ(solver_optimize_lp(env, first), 0);
    double first_before = lp_objective(env, first);
    EXPECT_NEAR(first_before, 8.0 / 3.0, 1e-9);
    const int row_0[] = {0};
    ASSERT_EQ(solver_change_coefficients(env, second, 1, row_0, col_y, one), 0);
    ASSERT_EQ(solver_optimize_lp(env, second), 0);
    double second_before = lp_objective(env, second);
    EXPECT_NEAR(second_before, 4.0, 1e-9);

    solver_inject_glpk_error(*first, false);
    testing::internal::CaptureStdout();
    int result = solver_optimize_lp(env, first);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "");
    EXPECT_EQ(result, solver_err_optimizer);
    EXPECT_EQ(solver_get_status(env, first), solver_stat_numerical_errors);
    EXPECT_EQ(solver_get_lp_solution(env, first, &status, nullptr, nullptr), solver_err_no_solution);
    // The other problem's solution went with GLPK's memory.
    EXPECT_EQ(solver_get_lp_solution(env, second, &status, nullptr, nullptr), solver_err_no_solution);
    EXPECT_EQ(solver_get_status(env, second), 0);
    std::string logged = file_text(log);
    EXPECT_NE(logged.find("glp_set_col_bnds"), std::string::npos) << logged;  // GLPK's own message
    EXPECT_NE(logged.find("Solve failed inside GLPK"), std::string::npos) << logged;

    // Same handle, bound change still in force.
    testing::internal::CaptureStdout();
    EXPECT_EQ(solver_optimize_lp(env, first), 0);
    EXPECT_EQ(solver_get_status(env, first), solver_stat_optimal);
    EXPECT_DOUBLE_EQ(lp_objective(env, first), first_before);
    // The other handle, coefficient change still in force.
    EXPECT_EQ(solver_optimize_lp(env, second), 0);
    EXPECT_DOUBLE_EQ(lp_objective(env, second), second_before);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // A second failure is caught as well (the hooks were installed again),
    // and a bound change made after the failure reaches GLPK.
    solver_inject_glpk_error(*second, false);
    testing::internal::CaptureStdout();
    EXPECT_EQ(solver_optimize_lp(env, second), solver_err_optimizer);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(solver_get_status(env, second), solver_stat_numerical_errors);
    const double ten[] = {10.0};
    ASSERT_EQ(solver_change_bounds(env, first, 1, col_y, upper, ten), 0);
    EXPECT_EQ(solver_optimize_lp(env, first), 0);
    EXPECT_NEAR(lp_objective(env, first), 2.8, 1e-9);
    EXPECT_EQ(solver_optimize_lp(env, second), 0);
    EXPECT_DOUBLE_EQ(lp_objective(env, second), second_before);

    // A problem created after the failures works too.
    solver_problem third = load_small_problem(env);
    EXPECT_EQ(solver_optimize_lp(env, third), 0);
    EXPECT_NEAR(lp_objective(env, third), 2.8, 1e-9);

    EXPECT_EQ(solver_free_problem(env, &first), 0);
    EXPECT_EQ(solver_free_problem(env, &second), 0);
    EXPECT_EQ(solver_free_problem(env, &third), 0);
    EXPECT_EQ(solver_set_log_file(env, nullptr), 0);
    EXPECT_EQ(solver_close_env(&env), 0);
    std::fclose(log);
}

// A dense LP whose optimum takes the primal simplex some dozens of pivots
// from GLPK's crash basis, so that values computed from the updated
// factorization differ from a fresh one's in the last bits: max the sum of
// the columns (costs 1 to 2) under 20 rows of positive coefficients.
solver_problem load_pivoting_problem(solver_env env) {
    constexpr int rows = 20;
    constexpr int cols = 40;
    std::vector<double> objective(cols), lb(cols, 0.0), ub(cols), rhs(rows), value;
    std::vector<int> col_start(cols), col_count(cols, rows), row_index;
    std::vector<char> sense(rows, 'L');
    for (int j = 0; j < cols; ++j) {
        objective[j] = 1.0 + (j * 7 % 11) / 10.0;
        ub[j] = 1.0 + (j * 5 % 13) / 3.0;
        col_start[j] = j * rows;
        for (int i = 0; i < rows; ++i) {
            row_index.push_back(i);
            value.push_back(0.1 + ((i * 31 + j * 17) % 23) / 7.0);
        }
    }
    for (int i = 0; i < rows; ++i) rhs[i] = 5.0 + (i * 13 % 17) / 3.0;
    int status = -1;
    solver_problem problem = solver_create_problem(env, &status, "pivoting");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(solver_load_lp(env, problem, cols, rows, -1, objective.data(), rhs.data(), sense.data(),
                             col_start.data(), col_count.data(), row_index.data(), value.data(), lb.data(), ub.data(),
                             nullptr),
              0);
    std::vector<int> all(cols);
    for (int j = 0; j < cols; ++j) all[j] = j;
    EXPECT_EQ(solver_change_objective(env, problem, cols, all.data(), objective.data()), 0);
    return problem;
}

// After an internal error the first optimum at the loaded bounds is the
// first of a new GLPK object: it is recomputed from a fresh factorization,
// to the last bit the solution of a problem that met no error (the base
// solve of a batch, whose process met the error in an earlier range).
TEST(SolverGlpkError, LoadedBoundsOptimumAfterARebuildAsWithoutTheError) {
    int status = -1;
    solver_env env = solver_open_env(&status);
    ASSERT_EQ(status, 0);
    solver_problem failing = load_pivoting_problem(env);
    ASSERT_EQ(solver_optimize_lp(env, failing), 0);
    solver_inject_glpk_error(*failing, false);
    EXPECT_EQ(solver_optimize_lp(env, failing), solver_err_optimizer);
    ASSERT_EQ(solver_optimize_lp(env, failing), 0);
    solver_problem fresh = load_pivoting_problem(env);
    ASSERT_EQ(solver_optimize_lp(env, fresh), 0);

    double after_error[40];
    double without_error[40];
    double objective_after_error = 0.0;
    double objective_without_error = 0.0;
    ASSERT_EQ(solver_get_lp_solution(env, failing, &status, &objective_after_error, after_error), 0);
    EXPECT_EQ(status, solver_stat_optimal);
    ASSERT_EQ(solver_get_lp_solution(env, fresh, &status, &objective_without_error, without_error), 0);
    EXPECT_EQ(std::memcmp(&objective_after_error, &objective_without_error, sizeof(double)), 0)
        << objective_after_error << " against " << objective_without_error;
    EXPECT_EQ(std::memcmp(after_error, without_error, sizeof after_error), 0);
    EXPECT_EQ(solver_free_problem(env, &failing), 0);
    EXPECT_EQ(solver_free_problem(env, &fresh), 0);
    EXPECT_EQ(solver_close_env(&env), 0);
}

TEST(SolverGlpkError, FailedMipSolveInRelaxationOrBranchAndBound) {
    int status = -1;
    solver_env env = solver_open_env(&status);
    ASSERT_EQ(status, 0);
    solver_problem problem = load_small_problem(env);
    const char types[] = {'I', 'I'};
    ASSERT_EQ(solver_load_column_types(env, problem, types), 0);
    ASSERT_EQ(solver_optimize_mip(env, problem), 0);
    ASSERT_EQ(solver_get_status(env, problem), solver_stat_mip_optimal);
    double before = -1.0;
    ASSERT_EQ(solver_get_mip_objective(env, problem, &before), 0);
    EXPECT_NEAR(before, 2.0, 1e-9);

    for (bool in_branch_and_bound : {true, false}) {
        SCOPED_TRACE(in_branch_and_bound ? "branch and bound" : "relaxation");
        solver_inject_glpk_error(*problem, in_branch_and_bound);
        testing::internal::CaptureStdout();
        int result = solver_optimize_mip(env, problem);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(result, solver_err_optimizer);
        EXPECT_EQ(solver_get_status(env, problem), solver_stat_mip_error_infeasible);
        double objective = 0.0;
        EXPECT_EQ(solver_get_mip_objective(env, problem, &objective), solver_err_no_integer_solution);
        double x[2];
        EXPECT_EQ(solver_get_mip_values(env, problem, x, 0, 1), solver_err_no_integer_solution);

        // Still a MIP: the column types survived the rebuild.
        ASSERT_EQ(solver_optimize_mip(env, problem), 0);
        EXPECT_EQ(solver_get_status(env, problem), solver_stat_mip_optimal);
        double after = -1.0;
        ASSERT_EQ(solver_get_mip_objective(env, problem, &after), 0);
        EXPECT_DOUBLE_EQ(after, before);
        ASSERT_EQ(solver_get_mip_values(env, problem, x, 0, 1), 0);
        EXPECT_DOUBLE_EQ(x[0], static_cast<double>(static_cast<long long>(x[0])));
        EXPECT_DOUBLE_EQ(x[1], static_cast<double>(static_cast<long long>(x[1])));
    }
    EXPECT_EQ(solver_free_problem(env, &problem), 0);
    EXPECT_EQ(solver_close_env(&env), 0);
}

}  // namespace

namespace {

// GLPK refuses a problem name with control characters (an internal error):
// the layer does not hand it over.
TEST(SolverGlpkError, ProblemNameWithControlCharacters) {
    int status = -1;
    solver_env env = solver_open_env(&status);
    ASSERT_EQ(status, 0);
    solver_problem named = solver_create_problem(env, &status, "tab\tname");
    ASSERT_EQ(status, 0);
    ASSERT_NE(named, nullptr);
    solver_problem problem = load_small_problem(env);
    ASSERT_EQ(solver_optimize_lp(env, problem), 0);
    EXPECT_NEAR(lp_objective(env, problem), 2.8, 1e-9);
    EXPECT_EQ(solver_free_problem(env, &named), 0);
    EXPECT_EQ(solver_free_problem(env, &problem), 0);
    EXPECT_EQ(solver_close_env(&env), 0);
}

}  // namespace
