/*
 * Runs LP and MIP solves and checks three results together: the exact text printed, the status
 * stored and the objective returned. The fixture's helpers call the free solve functions, capture
 * their output as a string and leave status, objective and values in fixture members for the test
 * to inspect. The later tests repeat this through a record's own methods, where a MIP status is
 * also mapped before it is stored. Those members outlive a solve, so a test that solves twice puts
 * the sentinels back in between.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "cplex_wrapper.h"
#include "lp_data.h"
#include "problem_state.h"
#include "solver_calls.h"
#include "unit_support.h"

namespace {

using unit::LpData;
using unit::quiet_output;

class Solves : public unit::SolverFixture {
protected:
    // Lies outside the [0, 10] column bounds used here, so no feasible value can be mistaken for
    // it: finding it after a solve means the element was not written.
    static constexpr double untouched = 123.0;
    // One element more than the largest problem has columns, so a write past the second column
    // shows up in x[2].
    double x[3] = {untouched, untouched, untouched};
    int status = -99;
    double objective = 0.0;

    // max x0 + x1 with x0 + x1 <= 4 and -1 <= x0 - x1 <= 1, in [0, 10].
    static LpData small_lp() {
        // The 'R' row starts at its right-hand side and spans its range: -1 to -1 + 2 = 1. The
        // objective is parallel to the first row, so every point from (1.5, 2.5) to (2.5, 1.5) is
        // optimal; tests must check the sum 4, not single values.
        return LpData::from_dense({{1, 1}, {1, -1}}, {1, 1}, {0, 0}, {10, 10}, "LR", {4, -1}, {0, 2});
    }

    // max x0 + x1 with 2 x0 + 2 x1 <= 5 on integer columns: 2.
    solver_problem integer_problem() {
        // Without integrality the optimum would be 2.5, so an objective of 2 shows that the column
        // types were honoured.
        solver_problem p = loaded(LpData::from_dense({{2, 2}}, {1, 1}, {0, 0}, {10, 10}, "L", {5}));
        // EXPECT rather than ASSERT, because a fatal assertion returns void and cannot be used in
        // a function that returns a value. The 'B' limits the second column to 1 although its
        // bound is 10.
        EXPECT_EQ(solver_load_column_types(env, p, "IB"), 0);
        return p;
    }

    std::string lp(solver_env e, solver_problem p, double* values) {
        return quiet_output([&] { objective = ::solve_lp(e, p, values, &status); });
    }
    // The column count is passed separately from the problem, which lets a test ask for more
    // values than the problem has.
    std::string mip(solver_env e, solver_problem p, double* values, int cols) {
        return quiet_output([&] { objective = ::solve_mip(e, p, values, &status, cols); });
    }
};

TEST_F(Solves, OptimalLp) {
    solver_problem p = loaded(small_lp());
    EXPECT_EQ(lp(env, p, x), "\tCPXgetstat return 1 (optimal)\nObjective value = 4.000000e+00\n");
    EXPECT_EQ(status, 1);
    EXPECT_NEAR(objective, 4.0, 1e-9);
    EXPECT_NEAR(x[0] + x[1], 4.0, 1e-9);
    EXPECT_EQ(x[2], untouched);  // only the problem's columns
    x[0] = untouched;
    EXPECT_EQ(lp(env, p, nullptr), "\tCPXgetstat return 1 (optimal)\nObjective value = 4.000000e+00\n");
    EXPECT_EQ(x[0], untouched);
}

TEST_F(Solves, InfeasibleLpKeepsItsStatusAndValues) {
    LpData data = small_lp();
    data.lb[0] = 5.0;  // x0 >= 5 breaks x0 + x1 <= 4
    solver_problem p = loaded(data);
    std::string out = lp(env, p, x);
    // Only the status line is compared in full. The objective where an infeasible solve stops is
    // not fixed by the problem, so the second line is checked by its prefix alone.
    EXPECT_EQ(out.substr(0, out.find('\n') + 1), "\tCPXgetstat return 2 (infeasible)\n");
    EXPECT_EQ(out.rfind("Objective value = ", out.find('\n') + 1), out.find('\n') + 1);
    EXPECT_EQ(status, 2);
    EXPECT_NE(x[0], untouched);  // the point where the optimiser stopped
}

// A failure inside GLPK is one of these: status 42 is printed, but the
// query after it fails, so the solve is recorded as -1 with objective -1.
TEST_F(Solves, LpWhoseSolutionQueryFails) {
    solver_problem empty = new_problem();  // created, never loaded
    solver_problem failing = loaded(small_lp());
    solver_inject_glpk_error(*failing, false);
    struct Case {
        solver_env env;
        solver_problem problem;
        std::string out;
    };
    const Case cases[] = {
        {env, empty,
         "\tCPXlpopt : Failed to run optimization status = 1002\n"
         "\tCPXgetstat return 0 (Unknown status value)\n"
         "\tCPXsolution : Failed to obtain solution status = 1002\n"
         "Objective value = -1.000000e+00\n"},
        {nullptr, nullptr,
         "\tCPXlpopt : Failed to run optimization status = 1001\n"
         "\tCPXgetstat return 0 (Unknown status value)\n"
         "\tCPXsolution : Failed to obtain solution status = 1001\n"
         "Objective value = -1.000000e+00\n"},
        {env, failing,
         "\tCPXlpopt : Failed to run optimization status = 1032\n"
         "\tCPXgetstat return 42 (numerical errors encountered)\n"
         "\tCPXsolution : Failed to obtain solution status = 1030\n"
         "Objective value = -1.000000e+00\n"},
    };
    for (const Case& c : cases) {
        // Reset for each case, otherwise the -1 left by the case before could satisfy the check.
        status = -99;
        EXPECT_EQ(lp(c.env, c.problem, x), c.out);
        EXPECT_EQ(status, -1);
        EXPECT_EQ(objective, -1.0);
        EXPECT_EQ(x[0], untouched);
    }
}

TEST_F(Solves, OptimalMip) {
    solver_problem p = integer_problem();
    EXPECT_EQ(mip(env, p, x, 2), "\tCPXgetstat return 101 (integer optimal solution)\n\tObjective value = 2.000000e+00\n");
    EXPECT_EQ(status, 101);  // the free function does not map it
    EXPECT_NEAR(objective, 2.0, 1e-9);
    EXPECT_NEAR(x[0] + x[1], 2.0, 1e-9);
    // Both (2, 0) and (1, 1) reach the objective 2, but (0, 2) would break the binary column.
    EXPECT_LE(x[1], 1.0);
    EXPECT_EQ(x[2], untouched);
    x[0] = untouched;
    EXPECT_EQ(mip(env, p, nullptr, 2), "\tCPXgetstat return 101 (integer optimal solution)\n\tObjective value = 2.000000e+00\n");
    EXPECT_EQ(x[0], untouched);
}

// The objective survives a refused values query, and the refusal leaves even the first element
// unwritten rather than filling the two columns that exist.
TEST_F(Solves, FailedMipValuesQueryKeepsObjectiveAndStatus) {
    solver_problem p = integer_problem();
    // Three columns asked of a two-column problem: the values query refuses.
    EXPECT_EQ(mip(env, p, x, 3), "\tCPXgetstat return 101 (integer optimal solution)\n"
                                 "\tCPXgetmipx failed: status = 1023\n\tObjective value = 2.000000e+00\n");
    EXPECT_EQ(status, 101);
    EXPECT_NEAR(objective, 2.0, 1e-9);
    EXPECT_EQ(x[0], untouched);
}

// A failure inside GLPK is one of these: status 110 is printed, but the
// objective query after it fails, so the solve is recorded as 0.
TEST_F(Solves, MipWithoutIntegerSolution) {
    // The interval [0.2, 0.8] contains no integer, while the row x <= 4 is slack, so only the
    // integer type makes this infeasible.
    solver_problem infeasible = loaded(LpData::from_dense({{1}}, {1}, {0.2}, {0.8}, "L", {4}));
    ASSERT_EQ(solver_load_column_types(env, infeasible, "I"), 0);
    solver_problem failing = integer_problem();
    solver_inject_glpk_error(*failing, true);
    const std::pair<solver_problem, std::string> cases[] = {
        {infeasible, "\tCPXgetstat return 103 (integer infeasible)\n\t CPXgetmipobjval failed: status = 1031\n"},
        {failing,
         "\tCPXmipopt failed 1032\n\tCPXgetstat return 110 (error termination, no integer solution)\n"
         "\t CPXgetmipobjval failed: status = 1031\n"},
    };
    for (const auto& [problem, out] : cases) {
        status = -99;
        // Asking for one column also suits the two-column failing problem, since the solve ends at
        // the objective query and prints nothing about values.
        EXPECT_EQ(mip(env, problem, x, 1), out);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(objective, -1.0);
        EXPECT_EQ(x[0], untouched);
    }
}

// Unlike status 103 or 110, status 0 ends the solve before the objective query, so no
// CPXgetmipobjval line is printed.
TEST_F(Solves, MipWithStatusZeroStopsAfterTheStatusLine) {
    solver_problem empty = new_problem();
    EXPECT_EQ(mip(env, empty, x, 1), "\tCPXmipopt failed 1002\n\tCPXgetstat return 0 (Unknown status value)\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(objective, -1.0);
    EXPECT_EQ(x[0], untouched);
    // Without an environment the time limit cannot be set either; the solve goes on.
    EXPECT_EQ(mip(nullptr, nullptr, x, 1),
              "Failed to set time limit MIP - status = 1001.\n"
              "\tCPXmipopt failed 1001\n"
              "\tCPXgetstat return 0 (Unknown status value)\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(objective, -1.0);
}

// Statuses other than 101 and 102 pass through unchanged, including 0 and -1, which stand for
// failed solves.
TEST(RecordedStatus, OnlyTheTwoOptimalMipStatusesBecomeOne) {
    const std::pair<int, int> cases[] = {{101, 1},   {102, 1},   {0, 0},     {1, 1},   {103, 103},
                                         {107, 107}, {108, 108}, {110, 110}, {-1, -1}, {3, 3}};
    for (auto [status, recorded] : cases) EXPECT_EQ(recorded_mip_status(status), recorded) << "status " << status;
}

class RecordSolves : public Solves {
protected:
    unit::Record record = unit::new_record();

    // May be called again to point the same record at another problem. Only the first value gets
    // the sentinel back, so that is the element to test for an unwritten result.
    void use(solver_problem p, int cols, int is_mip) {
        record->m_env = env;
        record->m_lp = p;
        record->m_cols = cols;
        record->m_is_mip = is_mip;
        record->m_x[0] = untouched;
    }
};

// Both paths end in status 1, the MIP by mapping 101 and the LP directly, so the printed text is
// what tells them apart: 101 and a tabbed objective line against 1 and an untabbed one.
TEST_F(RecordSolves, SolveChoosesByTheMipFlagAndRecordsTheStatus) {
    use(integer_problem(), 2, 1);
    std::string out = quiet_output([&] { objective = record->solve(0); });
    EXPECT_EQ(out, "\tCPXgetstat return 101 (integer optimal solution)\n\tObjective value = 2.000000e+00\n");
    EXPECT_EQ(record->m_status, 1);
    EXPECT_EQ(record->m_x[0], untouched);  // no values asked for
    quiet_output([&] { objective = record->solve(1); });
    EXPECT_NEAR(record->m_x[0] + record->m_x[1], 2.0, 1e-9);

    use(loaded(small_lp()), 2, 0);
    out = quiet_output([&] { objective = record->solve(1); });
    EXPECT_EQ(out, "\tCPXgetstat return 1 (optimal)\nObjective value = 4.000000e+00\n");
    EXPECT_EQ(record->m_status, 1);
    EXPECT_NEAR(record->m_x[0] + record->m_x[1], 4.0, 1e-9);
}

// The mapping alone would leave 103 as it is; the 0 comes from the objective query that fails
// before it.
TEST_F(RecordSolves, MipWithoutIntegerSolutionIsRecordedAsZero) {
    solver_problem p = loaded(LpData::from_dense({{1}}, {1}, {0.2}, {0.8}, "L", {4}));
    ASSERT_EQ(solver_load_column_types(env, p, "I"), 0);
    use(p, 1, 1);
    quiet_output([&] { objective = record->solve_mip(1); });
    EXPECT_EQ(objective, -1.0);
    EXPECT_EQ(record->m_status, 0);
    EXPECT_EQ(record->m_x[0], untouched);
}

TEST_F(RecordSolves, LpStatusesStayUnmapped) {
    LpData data = small_lp();
    data.lb[0] = 5.0;
    use(loaded(data), 2, 0);
    quiet_output([&] { record->solve_lp(0); });
    EXPECT_EQ(record->m_status, 2);
    // The same record now gets a problem with nothing loaded: the failed solution query yields -1,
    // and no value is written although values are asked for.
    use(new_problem(), 2, 0);
    quiet_output([&] { objective = record->solve_lp(1); });
    EXPECT_EQ(record->m_status, -1);
    EXPECT_EQ(objective, -1.0);
    EXPECT_EQ(record->m_x[0], untouched);
}

}  // namespace
