#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "cplex_wrapper.h"
#include "lp_data.h"
#include "solver_calls.h"
#include "unit_support.h"

namespace {

using unit::fatal_output;
using unit::quiet_output;

class ProblemBuild : public unit::SolverFixture {
protected:
    unit::Record record = unit::new_record();

    // Fills the record as the loader would: dense[i][j] is the coefficient
    // of column j in row i.
    void fill(const std::vector<std::vector<double>>& dense, const std::vector<double>& col_lb,
              const std::vector<double>& col_ub, const std::vector<double>& row_lb,
              const std::vector<double>& row_ub, const std::vector<int>& types) {
        CplexWrapper& r = *record;
        r.m_env = env;
        r.m_rows = static_cast<int>(row_lb.size());
        r.m_cols = static_cast<int>(col_lb.size());
        r.m_entry_count = 0;
        for (int j = 0; j < r.m_cols; ++j) {
            r.m_col_start[j] = -1;
            r.m_col_count[j] = 0;
            for (int i = 0; i < r.m_rows; ++i) {
                if (dense[i][j] == 0.0) continue;
                if (r.m_col_start[j] == -1) r.m_col_start[j] = r.m_entry_count;
                ++r.m_col_count[j];
                r.m_row_index[r.m_entry_count] = i;
                r.m_coef[r.m_entry_count] = dense[i][j];
                ++r.m_entry_count;
            }
            r.m_col_lb[j] = col_lb[j];
            r.m_col_ub[j] = col_ub[j];
            r.m_col_type[j] = types[j];
        }
        for (int i = 0; i < r.m_rows; ++i) {
            r.m_row_lb[i] = row_lb[i];
            r.m_row_ub[i] = row_ub[i];
        }
    }

    void build() {
        std::string out = quiet_output([&] { record->build_problem(); });
        EXPECT_EQ(out, "");
        ASSERT_NE(record->m_lp, nullptr);
        problems.push_back(record->m_lp);
    }

    std::string build_fails() {
        std::string out = fatal_output([&] { record->build_problem(); });
        if (record->m_lp != nullptr) problems.push_back(record->m_lp);
        return out;
    }

    // The line a refused load prints: the code with its one-line text.
    static std::string populate_message(int code) {
        char text[1024] = {};
        EXPECT_NE(solver_error_text(nullptr, code, text), nullptr) << "code " << code;
        EXPECT_NE(text[0], '\0') << "code " << code;
        EXPECT_EQ(std::strchr(text, '\n'), nullptr) << "code " << code;
        return "Could not populate LP. status = " + std::to_string(code) + ", error = " + text + " \n";
    }
};

TEST_F(ProblemBuild, RowBoundsBecomeSenses) {
    struct Case {
        double row_lb;
        double row_ub;
        double low;   // of x, in [-100, 100], in a row of its own
        double high;
    };
    const Case cases[] = {
        {-1e20, 3, -100, 3},      // L
        {2, 1e20, 2, 100},        // G
        {2.5, 2.5, 2.5, 2.5},     // E
        {1, 4, 1, 4},             // R
        {4, 1, 1, 4},             // R with range -3
        {-1e20, 1e20, -100, 100}, // L with right-hand side 1e20: no limit
        {-5, 1e30, -5, 100},      // R reaching past every value of x
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row bounds " << c.row_lb << " " << c.row_ub);
        fill({{1}}, {-100}, {100}, {c.row_lb}, {c.row_ub}, {0});
        build();
        solver_problem p = record->m_lp;
        double objective = 0.0;
        ASSERT_EQ(set_objective(p, {1.0}), 0);
        ASSERT_EQ(solve_lp(p, &objective), solver_stat_optimal);
        EXPECT_NEAR(objective, c.high, 1e-9);
        ASSERT_EQ(set_objective(p, {-1.0}), 0);
        ASSERT_EQ(solve_lp(p, &objective), solver_stat_optimal);
        EXPECT_NEAR(-objective, c.low, 1e-9);
    }
    // Lower bound -1e20 makes an L row whatever the upper bound; equal bounds
    // of 1e20 make a G row, not an E row.  Both admit no activity.
    const double infeasible[][2] = {{-1e20, -1e20}, {1e20, 1e20}};
    for (const auto& bounds : infeasible) {
        SCOPED_TRACE(testing::Message() << "row bounds " << bounds[0] << " " << bounds[1]);
        fill({{1}}, {-100}, {100}, {bounds[0]}, {bounds[1]}, {0});
        build();
        EXPECT_EQ(solve_lp(record->m_lp), solver_stat_infeasible);
    }
}

TEST_F(ProblemBuild, ProblemIsAMaximisationWithZeroObjective) {
    // x0 + x1 <= 4, x0 - x1 == 0, columns in [0, 10]; bounds of 1e20 infinite.
    fill({{1, 1}, {1, -1}}, {0, -1e20}, {10, 1e20}, {-1e20, 0}, {4, 0}, {0, 0});
    record->m_objective[0][0] = 5.0;  // the objective vectors take no part
    build();
    solver_problem p = record->m_lp;
    double objective = -1.0;
    ASSERT_EQ(solve_lp(p, &objective), solver_stat_optimal);
    EXPECT_EQ(objective, 0.0);
    ASSERT_EQ(set_objective(p, {1.0, 0.0}), 0);
    ASSERT_EQ(solve_lp(p, &objective), solver_stat_optimal);
    EXPECT_NEAR(objective, 2.0, 1e-9);  // maximised
    ASSERT_EQ(set_objective(p, {0.0, -1.0}), 0);
    ASSERT_EQ(solve_lp(p, &objective), solver_stat_optimal);
    EXPECT_NEAR(objective, 0.0, 1e-9);  // x1 = x0 >= 0
}

TEST_F(ProblemBuild, TypeCodesBecomeColumnKinds) {
    // Codes 0, 1, 2, 7: C, I, B, B; each column in [-5, 10] with x_j <= 2.5.
    std::vector<std::vector<double>> dense = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    fill(dense, {-5, -5, -5, -5}, {10, 10, 10, 10}, {-1e20, -1e20, -1e20, -1e20}, {2.5, 2.5, 2.5, 2.5},
         {0, 1, 2, 7});
    build();
    solver_problem p = record->m_lp;
    ASSERT_EQ(set_objective(p, {1, 1, 1, 1}), 0);
    double objective = 0.0;
    double x[4] = {};
    ASSERT_EQ(solve_mip(p, 4, &objective, x), solver_stat_mip_optimal);
    EXPECT_NEAR(x[0], 2.5, 1e-9);
    EXPECT_NEAR(x[1], 2.0, 1e-9);
    EXPECT_NEAR(x[2], 1.0, 1e-9);
    EXPECT_NEAR(x[3], 1.0, 1e-9);
    ASSERT_EQ(set_objective(p, {-1, -1, -1, -1}), 0);
    ASSERT_EQ(solve_mip(p, 4, &objective, x), solver_stat_mip_optimal);
    EXPECT_NEAR(x[1], -5.0, 1e-9);
    EXPECT_NEAR(x[2], 0.0, 1e-9);  // binary: 0 or 1 only
    EXPECT_NEAR(x[3], 0.0, 1e-9);
}

TEST_F(ProblemBuild, TypeCodesPastTheColumnsAreNotRead) {
    fill({{1, 1}}, {0, 0}, {10, 10}, {-1e20}, {2.5}, {0, 0});
    record->m_col_type[2] = -1;  // slot past m_cols
    build();
    ASSERT_EQ(set_objective(record->m_lp, {1, 0}), 0);
    double objective = 0.0;
    ASSERT_EQ(solve_mip(record->m_lp, 2, &objective), solver_stat_mip_optimal);
    EXPECT_NEAR(objective, 2.5, 1e-9);  // still an LP: no integer column
}

TEST_F(ProblemBuild, NegativeTypeCodeIsRefused) {
    const std::pair<std::vector<int>, int> cases[] = {
        {{0, 1, -1}, 2},
        {{-3, 0, 0}, 0},
        {{2, INT_MIN, -1}, 1},
    };
    for (const auto& [types, index] : cases) {
        SCOPED_TRACE(testing::PrintToString(types));
        fill({{1, 1, 1}}, {0, 0, 0}, {1, 1, 1}, {0}, {2}, types);
        EXPECT_EQ(build_fails(), "Variable type index " + std::to_string(index) +
                                     " arrived from the variable file is not C or I or B\n");
    }
}

TEST_F(ProblemBuild, InconsistentDataIsRefusedAtTheLoad) {
    struct Case {
        const char* what;
        void (*change)(CplexWrapper&);
        int code;
    };
    const Case cases[] = {
        {"column without entries", [](CplexWrapper& r) { r.m_col_start[1] = -1; r.m_col_count[1] = 0; },
         solver_err_column_start},
        {"columns out of order", [](CplexWrapper& r) { r.m_col_start[0] = 1; r.m_col_start[1] = 0; },
         solver_err_column_order},
        {"row repeated in a column", [](CplexWrapper& r) { r.m_row_index[1] = 0; }, solver_err_duplicate_entry},
        {"NaN column bound", [](CplexWrapper& r) { r.m_col_ub[0] = std::nan(""); }, solver_err_nan_bound},
        {"NaN row bound", [](CplexWrapper& r) { r.m_row_lb[1] = std::nan(""); }, solver_err_nan_rhs},
        {"NaN matrix value", [](CplexWrapper& r) { r.m_coef[0] = std::nan(""); }, solver_err_bad_matrix_value},
        {"infinite matrix value", [](CplexWrapper& r) { r.m_coef[2] = std::numeric_limits<double>::infinity(); },
         solver_err_bad_matrix_value},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Column 1 holds rows 1 and 2, column 2 holds row 1.
        fill({{1, 1}, {1, 0}}, {0, 0}, {1, 1}, {0, 0}, {2, 2}, {0, 0});
        c.change(*record);
        EXPECT_EQ(build_fails(), populate_message(c.code));
    }
}

TEST_F(ProblemBuild, NoProblemWithoutAnEnvironment) {
    fill({{1}}, {0}, {1}, {0}, {1}, {0});
    record->m_env = nullptr;
    EXPECT_EQ(build_fails(), "Failed to create LP.\n");
    EXPECT_EQ(record->m_lp, nullptr);
}

}  // namespace
