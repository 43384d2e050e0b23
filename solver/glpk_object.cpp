// The problem's GLPK object: built from the layer's own copy of the data, at
// the load and again after an internal GLPK error has freed it.
#include <algorithm>
#include <limits>

#include "problem_state.h"

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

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

}  // namespace

void solver_set_row_bounds(SolverProblem& p, int i, char sense, double rhs, double range) {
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

namespace {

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
        solver_apply_scale_factors(p);
    }
}

}  // namespace

void solver_apply_scale_factors(SolverProblem& p) {
    for (int i = 0; i < p.rows; ++i) glp_set_rii(p.glp, i + 1, p.row_scale[i]);
    for (int j = 0; j < p.cols; ++j) glp_set_sjj(p.glp, j + 1, p.col_scale[j]);
}

void solver_forget_lost_glpk(SolverProblem& p) {
    if (p.glp == nullptr || solver_glpk_live(p)) return;
    p.glp = nullptr;
    p.reference.lose();
    p.basis_started = false;
    // The next optimum at the loaded bounds is the first of the new GLPK
    // object: it is recomputed from a fresh factorization, as in a process
    // that met no error (check_optimum in optimize.cpp).
    p.loaded_optimum_refactorized = false;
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

void solver_set_stall_limit(SolverProblem& p, int iterations) { p.stall_limit_override = iterations; }

void solver_inject_lost_warm_start(SolverProblem& p) { p.lose_next_warm_start = true; }
