// Small LPs for the tests of the solver layer and the solver calls: the data
// of one column-major load, built row by row from dense coefficients.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solver.h"

namespace unit {

// Three groups of parallel arrays: objective, lb, ub, col_start and col_count have one element per
// column, rhs, range and sense one per row, row_index and value one per stored coefficient. The
// sizes of objective and rhs fix the dimensions, so the other arrays must match them.
struct LpData {
    int objective_sense = -1;  // maximise
    std::vector<double> objective, lb, ub;
    std::vector<double> rhs, range;
    std::string sense;
    std::vector<int> col_start, col_count, row_index;
    std::vector<double> value;

    int cols() const { return static_cast<int>(objective.size()); }
    int rows() const { return static_cast<int>(rhs.size()); }

    // dense[i][j] is the coefficient of column j in row i; zeros are left out.
    static LpData from_dense(const std::vector<std::vector<double>>& dense, std::vector<double> objective,
                             std::vector<double> lb, std::vector<double> ub, std::string sense,
                             std::vector<double> rhs, std::vector<double> range = {}) {
        LpData lp;
        lp.objective = std::move(objective);
        lp.lb = std::move(lb);
        lp.ub = std::move(ub);
        lp.sense = std::move(sense);
        lp.rhs = std::move(rhs);
        // The row count comes from lp.rhs, since the parameter rhs has already been moved from. An
        // omitted range becomes one zero per row.
        lp.range = range.empty() ? std::vector<double>(lp.rhs.size(), 0.0) : std::move(range);
        // The dense rows {1, 0} and {2, 3} give row_index 0, 1, 1, value 1, 2, 3, col_start 0, 2
        // and col_count 2, 1. A column of zeros gets count 0 and the same start as the column
        // after it.
        for (int j = 0; j < lp.cols(); ++j) {
            lp.col_start.push_back(static_cast<int>(lp.row_index.size()));
            for (int i = 0; i < lp.rows(); ++i) {
                if (dense[i][j] != 0.0) {
                    lp.row_index.push_back(i);
                    lp.value.push_back(dense[i][j]);
                }
            }
            lp.col_count.push_back(static_cast<int>(lp.row_index.size()) - lp.col_start.back());
        }
        return lp;
    }

    int load(solver_env env, solver_problem problem) const {
        return solver_load_lp(env, problem, cols(), rows(), objective_sense, objective.data(), rhs.data(),
                              sense.data(), col_start.data(), col_count.data(), row_index.data(), value.data(),
                              lb.data(), ub.data(), range.data());
    }
};

// An open environment, and problems that are freed with it.
class SolverFixture : public testing::Test {
protected:
    solver_env env = nullptr;
    std::vector<solver_problem> problems;

    void SetUp() override {
        // Starts nonzero, so the check for 0 below also shows that the call wrote the status.
        int status = -1;
        env = solver_open_env(&status);
        ASSERT_NE(env, nullptr);
        ASSERT_EQ(status, 0);
    }

    void TearDown() override {
        // Problems go before the environment, because freeing one needs env. A test must not free
        // a handle itself: the copy kept here would be passed to the solver again.
        for (solver_problem& p : problems) solver_free_problem(env, &p);
        solver_close_env(&env);
    }

    solver_problem new_problem() {
        int status = -1;
        solver_problem p = solver_create_problem(env, &status, "FbaProblem");
        // EXPECT rather than ASSERT, as googletest's ASSERT macros only work in functions that
        // return void.
        EXPECT_NE(p, nullptr);
        EXPECT_EQ(status, 0);
        problems.push_back(p);
        return p;
    }

    solver_problem loaded(const LpData& lp) {
        solver_problem p = new_problem();
        EXPECT_EQ(lp.load(env, p), 0);
        return p;
    }

    // LP solve: the status, and the objective when the solution query works.
    int solve_lp(solver_problem p, double* objective = nullptr, double* x = nullptr) {
        // The return code is not looked at; the outcome is read from the status, which the
        // solution query must report identically.
        solver_optimize_lp(env, p);
        int status = solver_get_status(env, p);
        int reported = -1;
        double value = 0.0;
        EXPECT_EQ(solver_get_lp_solution(env, p, &reported, &value, x), 0);
        EXPECT_EQ(reported, status);
        if (objective != nullptr) *objective = value;
        return status;
    }

    // MIP solve: the status; the objective is -1 and x untouched without an
    // integer solution.
    int solve_mip(solver_problem p, int cols, double* objective = nullptr, double* x = nullptr) {
        solver_optimize_mip(env, p);
        int status = solver_get_status(env, p);
        double value = -1.0;
        // The values are fetched only when an objective exists and the caller passed x, which must
        // hold cols elements: the range 0 to cols - 1 includes both ends.
        if (solver_get_mip_objective(env, p, &value) == 0 && x != nullptr) {
            EXPECT_EQ(solver_get_mip_values(env, p, x, 0, cols - 1), 0);
        }
        if (objective != nullptr) *objective = value;
        return status;
    }

    std::vector<int> all_columns(int cols) const {
        std::vector<int> index(static_cast<std::size_t>(cols));
        for (int j = 0; j < cols; ++j) index[j] = j;
        return index;
    }

    int set_bounds(solver_problem p, const std::vector<double>& lb, const std::vector<double>& ub) {
        int cols = static_cast<int>(lb.size());
        std::vector<int> index = all_columns(cols);
        std::string lower(static_cast<std::size_t>(cols), 'L');
        std::string upper(static_cast<std::size_t>(cols), 'U');
        // Lower bounds go first, and an error there leaves the upper bounds as they were. In
        // between, new lower bounds stand beside old upper ones: going from [0, 1] to [5, 6]
        // passes through [5, 1].
        int error = solver_change_bounds(env, p, cols, index.data(), lower.data(), lb.data());
        if (error != 0) return error;
        return solver_change_bounds(env, p, cols, index.data(), upper.data(), ub.data());
    }

    int set_objective(solver_problem p, const std::vector<double>& objective) {
        // Only columns 0 to size - 1 are named, so a shorter vector leaves the later columns out
        // of the change.
        std::vector<int> index = all_columns(static_cast<int>(objective.size()));
        return solver_change_objective(env, p, static_cast<int>(objective.size()), index.data(), objective.data());
    }
};

}  // namespace unit
