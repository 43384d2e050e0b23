// Creating, loading and freeing a problem.  The load checks all data first,
// so GLPK only ever sees consistent, finite data.
#include <cctype>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include "problem_state.h"

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// Without scaling, GLPK's simplex breaks down on a matrix whose entries span
// more than this many orders of magnitude (bases singular to working
// precision, then a failed internal assertion that aborts the process); such
// a matrix is scaled whatever the setting.  Metabolic models span up to 1e9.
constexpr double max_unscaled_spread = 1e10;

// The largest magnitude of the entries 1 to count over the smallest non-zero
// one; 1 without non-zero entries.
double coefficient_spread(const std::vector<double>& value, int count) {
    double smallest = infinity;
    double largest = 0.0;
    for (int e = 1; e <= count; ++e) {
        double magnitude = std::fabs(value[e]);
        if (magnitude == 0.0) continue;
        smallest = std::min(smallest, magnitude);
        largest = std::max(largest, magnitude);
    }
    return largest > 0.0 ? largest / smallest : 1.0;
}

// GLPK refuses (with an internal error) a name of 256 characters or more
// or one with control characters; such a name is not handed over.
bool acceptable_name(const char* name) {
    std::size_t length = std::strlen(name);
    if (length >= 256) return false;
    for (std::size_t k = 0; k < length; ++k) {
        if (std::iscntrl(static_cast<unsigned char>(name[k]))) return false;
    }
    return true;
}

}  // namespace

solver_problem solver_create_problem(solver_env env, int* status, const char* name) {
    if (env == nullptr) {
        if (status != nullptr) *status = solver_err_no_environment;
        return nullptr;
    }
    auto* problem = new (std::nothrow) SolverProblem;
    if (problem == nullptr) {
        if (status != nullptr) *status = solver_err_no_memory;
        return nullptr;
    }
    problem->env = env;
    if (name != nullptr && acceptable_name(name)) problem->name = name;
    if (!solver_build_glpk(*problem)) {
        delete problem;
        if (status != nullptr) *status = solver_err_no_memory;
        return nullptr;
    }
    if (status != nullptr) *status = 0;
    return problem;
}

int solver_free_problem(solver_env env, solver_problem* problem) {
    if (env == nullptr) return solver_err_no_environment;
    if (problem == nullptr || *problem == nullptr) return solver_err_no_problem;
    // A lost GLPK object was freed with the rest of GLPK's memory.
    if (solver_glpk_live(**problem)) glp_delete_prob((*problem)->glp);
    delete *problem;
    *problem = nullptr;
    return 0;
}

int solver_load_lp(solver_env env, solver_problem problem, int cols, int rows, int objective_sense,
                   const double* objective, const double* rhs, const char* sense, const int* col_start,
                   const int* col_count, const int* row_index, const double* value, const double* lb,
                   const double* ub, const double* range) {
    if (env == nullptr) return solver_err_no_environment;
    if (problem == nullptr) return solver_err_no_problem;
    if (cols < 0 || rows < 0) return solver_err_count;
    if (objective_sense != 1 && objective_sense != -1) return solver_err_bad_argument;
    if (cols > 0 && (objective == nullptr || col_start == nullptr || col_count == nullptr || lb == nullptr ||
                     ub == nullptr)) {
        return solver_err_bad_argument;
    }
    if (rows > 0 && (rhs == nullptr || sense == nullptr)) return solver_err_bad_argument;
    if (int error = solver_check_rows(rows, rhs, sense, range); error != 0) return error;
    if (int error = solver_check_columns(cols, objective, lb, ub); error != 0) return error;
    if (cols > 0 && rows > 0 && (row_index == nullptr || value == nullptr)) {
        // Without rows every count must be 0; with rows the entries are needed.
        return solver_err_bad_argument;
    }
    if (int error = solver_check_matrix(cols, rows, col_start, col_count, row_index, value); error != 0) return error;

    SolverProblem& p = *problem;
    SolverProblem fresh;
    fresh.env = p.env;
    fresh.name = std::move(p.name);
    if (solver_glpk_live(p)) {
        fresh.glp = p.glp;
        fresh.glp_generation = p.glp_generation;
    }
    p = std::move(fresh);
    p.rows = rows;
    p.cols = cols;
    p.objective_dir = objective_sense == -1 ? GLP_MAX : GLP_MIN;
    p.row_type.resize(static_cast<std::size_t>(rows));
    p.row_lb.resize(static_cast<std::size_t>(rows));
    p.row_ub.resize(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        solver_set_row_bounds(p, i, sense[i], rhs[i], sense[i] == 'R' ? range[i] : 0.0);
    }
    p.lb.assign(lb, lb + cols);
    p.ub.assign(ub, ub + cols);
    p.loaded_lb = p.lb;
    p.loaded_ub = p.ub;
    p.objective.assign(objective, objective + cols);
    p.types.assign(static_cast<std::size_t>(cols), 'C');
    p.dirty.assign(static_cast<std::size_t>(cols), 0);
    p.is_off_loaded.assign(static_cast<std::size_t>(cols), 0);
    long long entries = 0;
    for (int j = 0; j < cols; ++j) {
        if (solver_column_in_conflict(p, j, lb[j], ub[j])) ++p.conflicts;
        entries += col_count[j];
    }
    p.mat_row.resize(static_cast<std::size_t>(entries) + 1);
    p.mat_col.resize(p.mat_row.size());
    p.mat_value.resize(p.mat_row.size());
    p.col_entries.resize(static_cast<std::size_t>(cols) + 1);
    int k = 0;
    for (int j = 0; j < cols; ++j) {
        p.col_entries[j] = k + 1;
        for (int e = col_start[j]; e < col_start[j] + col_count[j]; ++e) {
            ++k;
            p.mat_row[k] = row_index[e] + 1;
            p.mat_col[k] = j + 1;
            p.mat_value[k] = value[e];
        }
    }
    p.col_entries[cols] = k + 1;
    p.loaded_entries = k;
    p.loaded_bounds_conflict = p.conflicts > 0;
    p.reference.forget(p.loaded_bounds_conflict);
    if (env->scaling >= 0 || coefficient_spread(p.mat_value, k) > max_unscaled_spread) {
        p.scale_flags = env->scaling == 0 ? GLP_SF_EQ : GLP_SF_AUTO;
    }
    p.loaded = true;
    // A failed build leaves the GLPK object lost: the next use builds it again.
    solver_build_glpk(p);
    return 0;
}

int solver_load_column_types(solver_env env, solver_problem problem, const char* types) {
    if (env == nullptr) return solver_err_no_environment;
    if (problem == nullptr) return solver_err_no_problem;
    if (types == nullptr && problem->cols > 0) return solver_err_bad_argument;
    SolverProblem& p = *problem;
    for (int j = 0; j < p.cols; ++j) {
        if (types[j] != 'C' && types[j] != 'I' && types[j] != 'B') return solver_err_column_type;
    }
    p.is_mip = false;
    p.conflicts = 0;
    for (int j = 0; j < p.cols; ++j) {
        p.types[j] = types[j];
        p.is_mip = p.is_mip || types[j] != 'C';
        if (solver_column_in_conflict(p, j, p.lb[j], p.ub[j])) ++p.conflicts;
    }
    if (solver_glpk_ready(p)) {
        auto hand_over = [&p] {
            for (int j = 0; j < p.cols; ++j) {
                glp_set_col_kind(p.glp, j + 1, p.types[j] == 'C' ? GLP_CV : GLP_IV);
                if (!solver_column_in_conflict(p, j, p.lb[j], p.ub[j])) {
                    solver_set_glpk_column_bounds(p, j, p.lb[j], p.ub[j]);
                }
            }
        };
        // A failure leaves the GLPK object lost; the next use builds it with these types.
        solver_glpk_guarded(hand_over);
    }
    p.known_feasible = false;
    p.loaded_bounds_conflict = false;
    for (int j = 0; j < p.cols; ++j) {
        if (solver_column_in_conflict(p, j, p.loaded_lb[j], p.loaded_ub[j])) p.loaded_bounds_conflict = true;
    }
    p.reference.forget(p.loaded_bounds_conflict);
    p.status = 0;
    p.lp_solution = SolutionKind::none;
    p.has_integer_solution = false;
    return 0;
}

