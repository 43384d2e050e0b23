// Creating, loading and freeing a problem.  The load checks all data first,
// so GLPK only ever sees consistent, finite data.
#include <cmath>
#include <cstring>
#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include "problem_state.h"

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

int check_matrix(int cols, int rows, const int* col_start, const int* col_count, const int* row_index,
                 const double* value) {
    std::vector<int> seen_in_column(static_cast<std::size_t>(rows), -1);
    for (int j = 0; j < cols; ++j) {
        int start = col_start[j];
        int count = col_count[j];
        if (start < 0) return solver_err_column_start;
        if (count < 0 || count > rows) return solver_err_column_count;
        if (j > 0 && (start < col_start[j - 1] ||
                      static_cast<long long>(col_start[j - 1]) + col_count[j - 1] > start)) {
            return solver_err_column_order;
        }
        for (int k = start; k < start + count; ++k) {
            int row = row_index[k];
            if (row < 0 || row >= rows) return solver_err_row_index;
            if (seen_in_column[row] == j) return solver_err_duplicate_entry;
            seen_in_column[row] = j;
            if (!std::isfinite(value[k])) return solver_err_bad_matrix_value;
        }
    }
    return 0;
}

int check_rows(int rows, const double* rhs, const char* sense, const double* range) {
    for (int i = 0; i < rows; ++i) {
        char s = sense[i];
        if (s != 'L' && s != 'G' && s != 'E' && s != 'R') return solver_err_row_sense;
        if (std::isnan(rhs[i])) return solver_err_nan_rhs;
        if (s == 'R' && (range == nullptr || std::isnan(range[i]))) return solver_err_nan_range;
        // The far end of a range row: an infinite right-hand side with an
        // infinite range of the other sign has none (GLPK aborts on a NaN).
        if (s == 'R' && std::isnan(rhs[i] + range[i])) return solver_err_nan_range;
    }
    return 0;
}

int check_columns(int cols, const double* objective, const double* lb, const double* ub) {
    for (int j = 0; j < cols; ++j) {
        if (!std::isfinite(objective[j])) return solver_err_nan_objective;
        if (std::isnan(lb[j]) || std::isnan(ub[j])) return solver_err_nan_bound;
    }
    return 0;
}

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

void set_row(glp_prob* glp, int i, double low, double high) {
    // A lower limit at +infinity (or an upper one at -infinity) stays a huge
    // finite value that no activity meets.
    low = std::min(low, 1e20);
    high = std::max(high, -1e20);
    bool no_low = solver_is_minus_infinity(low);
    bool no_high = solver_is_plus_infinity(high);
    int type;
    if (no_low && no_high) {
        type = GLP_FR;
    } else if (no_high) {
        type = GLP_LO;
    } else if (no_low) {
        type = GLP_UP;
    } else if (low == high) {
        type = GLP_FX;
    } else if (low < high) {
        type = GLP_DB;
    } else {
        // Cannot happen for the four senses; keep GLPK's data consistent anyway.
        type = GLP_FX;
        high = low;
    }
    glp_set_row_bnds(glp, i + 1, type, no_low ? 0.0 : low, no_high ? 0.0 : high);
}

void set_row_bounds(glp_prob* glp, int i, char sense, double rhs, double range) {
    switch (sense) {
        case 'L':
            set_row(glp, i, -infinity, rhs);
            break;
        case 'G':
            set_row(glp, i, rhs, infinity);
            break;
        case 'E':
            set_row(glp, i, rhs, rhs);
            break;
        default:  // 'R'
            set_row(glp, i, range < 0 ? rhs + range : rhs, range < 0 ? rhs : rhs + range);
            break;
    }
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
    problem->glp = glp_create_prob();
    if (name != nullptr && std::strlen(name) < 256) glp_set_prob_name(problem->glp, name);
    if (status != nullptr) *status = 0;
    return problem;
}

int solver_free_problem(solver_env env, solver_problem* problem) {
    if (env == nullptr) return solver_err_no_environment;
    if (problem == nullptr || *problem == nullptr) return solver_err_no_problem;
    glp_delete_prob((*problem)->glp);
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
    if (int error = check_rows(rows, rhs, sense, range); error != 0) return error;
    if (int error = check_columns(cols, objective, lb, ub); error != 0) return error;
    if (cols > 0 && rows > 0 && (row_index == nullptr || value == nullptr)) {
        // Without rows every count must be 0; with rows the entries are needed.
        return solver_err_bad_argument;
    }
    if (int error = check_matrix(cols, rows, col_start, col_count, row_index, value); error != 0) return error;

    SolverProblem& p = *problem;
    glp_erase_prob(p.glp);
    SolverProblem fresh;
    fresh.env = p.env;
    fresh.glp = p.glp;
    p = std::move(fresh);
    p.rows = rows;
    p.cols = cols;
    glp_set_obj_dir(p.glp, objective_sense == -1 ? GLP_MAX : GLP_MIN);
    if (rows > 0) glp_add_rows(p.glp, rows);
    if (cols > 0) glp_add_cols(p.glp, cols);
    for (int i = 0; i < rows; ++i) {
        set_row_bounds(p.glp, i, sense[i], rhs[i], sense[i] == 'R' ? range[i] : 0.0);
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
        glp_set_obj_coef(p.glp, j + 1, objective[j]);
        if (solver_column_in_conflict(p, j, lb[j], ub[j])) {
            ++p.conflicts;
        } else {
            solver_set_glpk_column_bounds(p, j, lb[j], ub[j]);
        }
        entries += col_count[j];
    }
    std::vector<int> ia(static_cast<std::size_t>(entries) + 1), ja(ia.size());
    std::vector<double> ar(ia.size());
    int k = 0;
    for (int j = 0; j < cols; ++j) {
        for (int e = col_start[j]; e < col_start[j] + col_count[j]; ++e) {
            ++k;
            ia[k] = row_index[e] + 1;
            ja[k] = j + 1;
            ar[k] = value[e];
        }
    }
    if (k > 0) glp_load_matrix(p.glp, k, ia.data(), ja.data(), ar.data());
    p.loaded_bounds_conflict = p.conflicts > 0;
    p.reference_unavailable = p.loaded_bounds_conflict;
    if (env->scaling >= 0 || coefficient_spread(ar, k) > max_unscaled_spread) {
        glp_scale_prob(p.glp, env->scaling == 0 ? GLP_SF_EQ : GLP_SF_AUTO);
    }
    p.loaded = true;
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
        glp_set_col_kind(p.glp, j + 1, types[j] == 'C' ? GLP_CV : GLP_IV);
        if (solver_column_in_conflict(p, j, p.lb[j], p.ub[j])) {
            ++p.conflicts;
        } else {
            solver_set_glpk_column_bounds(p, j, p.lb[j], p.ub[j]);
        }
    }
    p.reference_valid = false;
    p.loaded_bounds_conflict = false;
    for (int j = 0; j < p.cols; ++j) {
        if (solver_column_in_conflict(p, j, p.loaded_lb[j], p.loaded_ub[j])) p.loaded_bounds_conflict = true;
    }
    p.reference_unavailable = p.loaded_bounds_conflict;
    p.status = 0;
    p.lp_solution = SolutionKind::none;
    p.has_integer_solution = false;
    return 0;
}
