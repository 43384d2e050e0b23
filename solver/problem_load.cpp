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
        if (s == 'R' && std::isnan(rhs[i] + range[i])) return solver_err_range_without_end;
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

void set_row(SolverProblem& p, int i, double low, double high) {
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
    p.row_type[i] = type;
    p.row_lb[i] = no_low ? 0.0 : low;
    p.row_ub[i] = no_high ? 0.0 : high;
}

void set_row_bounds(SolverProblem& p, int i, char sense, double rhs, double range) {
    switch (sense) {
        case 'L':
            set_row(p, i, -infinity, rhs);
            break;
        case 'G':
            set_row(p, i, rhs, infinity);
            break;
        case 'E':
            set_row(p, i, rhs, rhs);
            break;
        default:  // 'R'
            set_row(p, i, range < 0 ? rhs + range : rhs, range < 0 ? rhs : rhs + range);
            break;
    }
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

// Hands the whole state to p.glp, created or erased.  Runs under the guard,
// so it allocates nothing itself (an exception must not leave the guard).
void build_glpk_object(SolverProblem& p) {
    p.glp_generation = solver_glpk_generation();
    if (p.glp == nullptr) {
        p.glp = glp_create_prob();
    } else {
        glp_erase_prob(p.glp);
    }
    if (!p.name.empty()) glp_set_prob_name(p.glp, p.name.c_str());
    if (!p.loaded) return;
    glp_set_obj_dir(p.glp, p.objective_dir);
    if (p.rows > 0) glp_add_rows(p.glp, p.rows);
    if (p.cols > 0) glp_add_cols(p.glp, p.cols);
    for (int i = 0; i < p.rows; ++i) glp_set_row_bnds(p.glp, i + 1, p.row_type[i], p.row_lb[i], p.row_ub[i]);
    for (int j = 0; j < p.cols; ++j) {
        glp_set_obj_coef(p.glp, j + 1, p.objective[j]);
        if (p.types[j] != 'C') glp_set_col_kind(p.glp, j + 1, GLP_IV);
        if (!solver_column_in_conflict(p, j, p.lb[j], p.ub[j])) {
            solver_set_glpk_column_bounds(p, j, p.lb[j], p.ub[j]);
        }
    }
    int entries = static_cast<int>(p.mat_value.size()) - 1;
    if (entries > 0) glp_load_matrix(p.glp, entries, p.mat_row.data(), p.mat_col.data(), p.mat_value.data());
    if (p.scale_flags == 0) return;
    if (!p.scale_factors_kept) {
        // First build: scale, and keep the factors so that a rebuild after
        // coefficient changes hands GLPK the very same problem.
        glp_scale_prob(p.glp, p.scale_flags);
        for (int i = 0; i < p.rows; ++i) p.row_scale[i] = glp_get_rii(p.glp, i + 1);
        for (int j = 0; j < p.cols; ++j) p.col_scale[j] = glp_get_sjj(p.glp, j + 1);
        p.scale_factors_kept = true;
    } else {
        for (int i = 0; i < p.rows; ++i) glp_set_rii(p.glp, i + 1, p.row_scale[i]);
        for (int j = 0; j < p.cols; ++j) glp_set_sjj(p.glp, j + 1, p.col_scale[j]);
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
    if (int error = check_rows(rows, rhs, sense, range); error != 0) return error;
    if (int error = check_columns(cols, objective, lb, ub); error != 0) return error;
    if (cols > 0 && rows > 0 && (row_index == nullptr || value == nullptr)) {
        // Without rows every count must be 0; with rows the entries are needed.
        return solver_err_bad_argument;
    }
    if (int error = check_matrix(cols, rows, col_start, col_count, row_index, value); error != 0) return error;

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
        set_row_bounds(p, i, sense[i], rhs[i], sense[i] == 'R' ? range[i] : 0.0);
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
    p.reference_unavailable = p.loaded_bounds_conflict;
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

void solver_forget_lost_glpk(SolverProblem& p) {
    if (p.glp == nullptr || solver_glpk_live(p)) return;
    p.glp = nullptr;
    p.reference_valid = false;
    p.basis_started = false;
    // Solve the reference basis again if the bounds differ from the loaded ones.
    p.bounds_changed = true;
    if (p.lp_solution == SolutionKind::basic) {
        p.lp_solution = SolutionKind::none;
        p.status = 0;
    }
    if (p.has_integer_solution) {
        p.has_integer_solution = false;
        p.status = 0;
    }
}

bool solver_build_glpk(SolverProblem& p) {
    solver_forget_lost_glpk(p);
    if (p.scale_flags != 0 && !p.scale_factors_kept) {
        p.row_scale.resize(static_cast<std::size_t>(p.rows));
        p.col_scale.resize(static_cast<std::size_t>(p.cols));
    }
    auto build = [&p] { build_glpk_object(p); };
    if (solver_glpk_guarded(build)) return true;
    solver_forget_lost_glpk(p);
    return false;
}

bool solver_glpk_ready(SolverProblem& p) {
    solver_forget_lost_glpk(p);
    return p.glp != nullptr || solver_build_glpk(p);
}

void solver_inject_glpk_error(SolverProblem& p, bool in_branch_and_bound) {
    p.injection = in_branch_and_bound ? SolverProblem::Injection::branch_and_bound
                                      : SolverProblem::Injection::simplex;
}
