// Column bounds: kept as the caller set them, handed to GLPK lazily so that
// a change of all columns' bounds costs GLPK calls only where a bound moved.
#include <algorithm>
#include <cmath>
#include <limits>

#include "problem_state.h"

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// A bound this close to an integer counts as that integer on an integer
// column (single-precision increments carry noise of this order).
constexpr double integrality_tolerance = 1e-6;

// The bounds that an integer or binary column can really take: a binary
// column's clipped to [0, 1], and an integer column's rounded inwards to the
// nearest integers.  GLPK's MIP search refuses fractional bounds on integer
// columns, and [0.2, 0.8] holds no integer at all.
void integer_column_bounds(const SolverProblem& problem, int j, double& lb, double& ub) {
    if (problem.types[j] == 'C') return;
    if (problem.types[j] == 'B') {
        lb = std::max(lb, 0.0);
        ub = std::min(ub, 1.0);
    }
    if (!solver_is_minus_infinity(lb)) lb = std::ceil(lb - integrality_tolerance);
    if (!solver_is_plus_infinity(ub)) ub = std::floor(ub + integrality_tolerance);
}

}  // namespace

bool solver_column_in_conflict(const SolverProblem& problem, int j, double lb, double ub) {
    integer_column_bounds(problem, j, lb, ub);
    return lb > ub;
}

void solver_set_glpk_column_bounds(SolverProblem& problem, int j, double lb, double ub) {
    integer_column_bounds(problem, j, lb, ub);
    double low = solver_is_minus_infinity(lb) ? -infinity : lb;
    double high = solver_is_plus_infinity(ub) ? infinity : ub;
    // A lower bound at +infinity (or an upper one at -infinity) stays a huge
    // finite value: GLPK must never see an infinite number.
    low = std::min(low, 1e20);
    high = std::max(high, -1e20);
    int type;
    if (low == -infinity && high == infinity) {
        type = GLP_FR;
    } else if (high == infinity) {
        type = GLP_LO;
    } else if (low == -infinity) {
        type = GLP_UP;
    } else if (low == high) {
        type = GLP_FX;
    } else {
        type = GLP_DB;
    }
    glp_set_col_bnds(problem.glp, j + 1, type, low == -infinity ? 0.0 : low, high == infinity ? 0.0 : high);
}

void solver_store_column_bounds(SolverProblem& problem, int j, double lb, double ub) {
    double old_lb = problem.lb[j];
    double old_ub = problem.ub[j];
    problem.conflicts += static_cast<int>(solver_column_in_conflict(problem, j, lb, ub)) -
                         static_cast<int>(solver_column_in_conflict(problem, j, old_lb, old_ub));
    problem.lb[j] = lb;
    problem.ub[j] = ub;
    bool off = lb != problem.loaded_lb[j] || ub != problem.loaded_ub[j];
    if (off != static_cast<bool>(problem.is_off_loaded[j])) {
        problem.off_loaded += off ? 1 : -1;
        problem.is_off_loaded[j] = off;
    }
    if (!problem.dirty[j]) {
        problem.dirty[j] = 1;
        problem.dirty_cols.push_back(j);
    }
}

void solver_flush_bounds(SolverProblem& problem) {
    if (problem.dirty_cols.empty()) return;
    for (int j : problem.dirty_cols) {
        problem.dirty[j] = 0;
        if (!solver_column_in_conflict(problem, j, problem.lb[j], problem.ub[j])) {
            solver_set_glpk_column_bounds(problem, j, problem.lb[j], problem.ub[j]);
        }
    }
    problem.dirty_cols.clear();
    problem.bounds_changed = true;
}
