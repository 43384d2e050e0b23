// Objective, bound and coefficient changes.  Each checks all its entries
// before it changes anything, so a refused change leaves the problem as it was.
#include <cmath>

#include "problem_state.h"

namespace {

// Sets the stored matrix entry of row i and column j (0-based) to value.
void set_stored_coefficient(SolverProblem& p, int i, int j, double value) {
    for (int e = p.col_entries[j]; e < p.col_entries[j + 1]; ++e) {
        if (p.mat_row[e] == i + 1) {
            p.mat_value[e] = value;
            return;
        }
    }
    for (std::size_t e = static_cast<std::size_t>(p.loaded_entries) + 1; e < p.mat_value.size(); ++e) {
        if (p.mat_row[e] == i + 1 && p.mat_col[e] == j + 1) {
            p.mat_value[e] = value;
            return;
        }
    }
    p.mat_row.push_back(i + 1);
    p.mat_col.push_back(j + 1);
    p.mat_value.push_back(value);
}

}  // namespace

int solver_change_objective(solver_env env, solver_problem problem, int count, const int* cols,
                            const double* values) {
    if (int error = solver_check_handles(env, problem); error != 0) return error;
    if (count < 0) return solver_err_count;
    if (count > 0 && (cols == nullptr || values == nullptr)) return solver_err_bad_argument;
    SolverProblem& p = *problem;
    for (int k = 0; k < count; ++k) {
        if (cols[k] < 0 || cols[k] >= p.cols) return solver_err_column_index;
        if (!std::isfinite(values[k])) return solver_err_nan_objective;
    }
    // A sweep hands over every column's coefficient, and only a few differ
    // from the previous vector's: only those go to GLPK.
    p.changed_objective_cols.clear();
    for (int k = 0; k < count; ++k) {
        int j = cols[k];
        if (p.objective[j] != values[k]) {
            p.objective[j] = values[k];
            p.objective_changed = true;
            p.objective_set = true;
            p.changed_objective_cols.push_back(j);
        }
    }
    if (!p.changed_objective_cols.empty() && solver_glpk_ready(p)) {
        auto hand_over = [&p] {
            for (int j : p.changed_objective_cols) glp_set_obj_coef(p.glp, j + 1, p.objective[j]);
        };
        // A failure leaves the GLPK object lost; the next use builds it with this objective.
        solver_glpk_guarded(hand_over);
    }
    return 0;
}

int solver_change_bounds(solver_env env, solver_problem problem, int count, const int* cols,
                         const char* letters, const double* values) {
    if (int error = solver_check_handles(env, problem); error != 0) return error;
    if (count < 0) return solver_err_count;
    if (count > 0 && (cols == nullptr || letters == nullptr || values == nullptr)) return solver_err_bad_argument;
    SolverProblem& p = *problem;
    for (int k = 0; k < count; ++k) {
        if (cols[k] < 0 || cols[k] >= p.cols) return solver_err_column_index;
        if (letters[k] != 'L' && letters[k] != 'U' && letters[k] != 'B') return solver_err_bound_letter;
        if (std::isnan(values[k])) return solver_err_nan_bound;
    }
    for (int k = 0; k < count; ++k) {
        int j = cols[k];
        double lb = letters[k] == 'U' ? p.lb[j] : values[k];
        double ub = letters[k] == 'L' ? p.ub[j] : values[k];
        // Callers hand over every column's bounds; most stay as they are.
        if (lb != p.lb[j] || ub != p.ub[j]) solver_store_column_bounds(p, j, lb, ub);
    }
    return 0;
}

int solver_change_coefficients(solver_env env, solver_problem problem, int count, const int* rows,
                               const int* cols, const double* values) {
    if (int error = solver_check_handles(env, problem); error != 0) return error;
    if (count < 0) return solver_err_count;
    if (count > 0 && (rows == nullptr || cols == nullptr || values == nullptr)) return solver_err_bad_argument;
    SolverProblem& p = *problem;
    for (int k = 0; k < count; ++k) {
        if (rows[k] < 0 || rows[k] >= p.rows) return solver_err_row_index;
        if (cols[k] < 0 || cols[k] >= p.cols) return solver_err_column_index;
        if (!std::isfinite(values[k])) return solver_err_bad_matrix_value;
    }
    for (int k = 0; k < count; ++k) set_stored_coefficient(p, rows[k], cols[k], values[k]);
    if (count > 0 && solver_glpk_ready(p)) {
        std::vector<int> index(static_cast<std::size_t>(p.rows) + 1);
        std::vector<double> value(index.size());
        auto hand_over = [&] {
            for (int k = 0; k < count; ++k) {
                int column = cols[k] + 1;
                int length = glp_get_mat_col(p.glp, column, index.data(), value.data());
                int found = 0;
                for (int e = 1; e <= length && found == 0; ++e) {
                    if (index[e] == rows[k] + 1) found = e;
                }
                if (found == 0) {
                    ++length;
                    index[length] = rows[k] + 1;
                    found = length;
                }
                value[found] = values[k];
                glp_set_mat_col(p.glp, column, length, index.data(), value.data());
            }
        };
        // A failure leaves the GLPK object lost; the next use builds it with these coefficients.
        solver_glpk_guarded(hand_over);
    }
    if (count > 0) {
        p.reference.forget(p.loaded_bounds_conflict);
        p.known_feasible = false;
    }
    return 0;
}
