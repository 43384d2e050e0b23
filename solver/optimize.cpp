// LP and MIP optimisers with their warm starts.
//
// Warm starts: a solve after objective changes, at the loaded bounds, starts
// from the current basis with the primal simplex (the basis stays primal
// feasible).  A solve whose bounds differ from the loaded ones starts from
// the optimal basis of the loaded bounds for its objective (the reference
// basis) with the dual simplex: that basis stays dual feasible, and a
// knockout is usually a few dual pivots away from it, where the previous
// item's basis may be thousands of pivots away.  The reference basis is
// solved for once per objective, on demand, and restored with a fresh
// factorization, so that a batch item's result never depends on the items
// solved before it.
#include <climits>
#include <cmath>
#include <cstdio>

#include "problem_state.h"

namespace {

// The optimisers run under the GLPK guard and so allocate nothing: the
// arrays they fill are sized before (make_room).
void make_room(SolverProblem& p) {
    p.reference.make_room(p);
    if (p.scale_flags != 0) {
        p.scaled_row_stat.resize(static_cast<std::size_t>(p.rows));
        p.scaled_col_stat.resize(static_cast<std::size_t>(p.cols));
    }
    p.check_col_value.resize(static_cast<std::size_t>(p.cols) + 1);
    p.check_row_activity.resize(static_cast<std::size_t>(p.rows) + 1);
    p.recomputed_x.resize(static_cast<std::size_t>(p.cols));
}

glp_smcp simplex_settings(const SolverEnvironment& env, int method, bool warm) {
    glp_smcp settings;
    glp_init_smcp(&settings);
    settings.msg_lev = env.log != nullptr ? GLP_MSG_ERR : GLP_MSG_OFF;
    settings.meth = method;
    settings.pricing = env.pricing == 1 || env.pricing == -1 ? GLP_PT_STD : GLP_PT_PSE;
    settings.presolve = GLP_OFF;
    // With GLPK's default dual tolerance of 1e-7, warm starts stopped short
    // of optima whose reduced costs are tiny: the maximum of a flux that can
    // reach 5.9e-6 came out as 3.5e-8.  1e-8 finds them; 1e-9 did too, but
    // sent a community sweep into 9 stalls where 1e-8 meets one (41 % more
    // time against 9 %).
    if (warm) settings.tol_dj = 1e-8;
    return settings;
}

bool basis_failure(int result) {
    return result == GLP_EBADB || result == GLP_ESING || result == GLP_ECOND || result == GLP_EFAIL;
}

// Iterations that one simplex call may take: far more than a solve needs,
// so that only a method that stalls reaches the limit (without scaling, one
// badly scaled coefficient can keep the primal method from ever finishing).
int iteration_limit(const SolverProblem& p) {
    long long limit = 20LL * (static_cast<long long>(p.rows) + p.cols) + 10000;
    return limit > INT_MAX ? INT_MAX : static_cast<int>(limit);
}

// Iterations after which a warm-started method counts as stalled.  Warm
// starts from the previous solve's basis need at most some 1,100 iterations
// on a 12,500-variable community model (120 on the salmonella model); on a
// degenerate vertex GLPK's primal and dual methods can cycle for the whole
// iteration limit without progress, where the other method, or a fresh
// basis, finishes the solve in a few hundred or thousand iterations.
int stall_limit(const SolverProblem& p) {
    if (p.stall_limit_override > 0) return p.stall_limit_override;
    long long limit = 1000 + (static_cast<long long>(p.rows) + p.cols) / 10;
    return limit > INT_MAX ? INT_MAX : static_cast<int>(limit);
}

// Test seam: an invalid GLPK call where it was asked for.
void inject_requested_error(SolverProblem& p, SolverProblem::Injection where) {
    if (p.injection != where) return;
    p.injection = SolverProblem::Injection::none;
    glp_set_col_bnds(p.glp, p.cols + 1, GLP_FX, 0.0, 0.0);
}

// Test seam: fixes row 1 out of reach while lost is true, and hands it its
// own bounds back after.
void lose_warm_start(SolverProblem& p, bool lost) {
    p.lose_next_warm_start = false;
    if (lost) {
        glp_set_row_bnds(p.glp, 1, GLP_FX, 1e10, 1e10);
    } else {
        glp_set_row_bnds(p.glp, 1, p.row_type[0], p.row_lb[0], p.row_ub[0]);
    }
}

int other_method(int method) { return method == GLP_PRIMAL ? GLP_DUALP : GLP_PRIMAL; }

// Runs the simplex method.  A warm start that reaches the stall limit is
// left cheaply: the other method goes on from where it stopped, under the
// same limit, and if that stalls too, the first method starts again from a
// fresh basis under the full limit.  A method that reaches the full limit is
// followed by the other one from where it stopped; a start basis that GLPK
// cannot use (singular or ill-conditioned) is replaced once by a fresh one.
// The stall limit holds for the warm start and the other method's run after
// it only: a later run that reached it would report an iteration limit
// where the solve has an answer.
int run_simplex(SolverProblem& p, int method, bool warm) {
    glp_smcp settings = simplex_settings(*p.env, method, warm);
    settings.it_lim = warm ? stall_limit(p) : iteration_limit(p);
    inject_requested_error(p, SolverProblem::Injection::simplex);
    int result = glp_simplex(p.glp, &settings);
    if (result == GLP_EITLIM && warm) {
        ++p.warm_start_counts.stalled;
        settings.meth = other_method(method);
        result = glp_simplex(p.glp, &settings);
        if (result == GLP_EITLIM) {
            ++p.warm_start_counts.restarted_after_stall;
            glp_cpx_basis(p.glp);
            settings.meth = method;
            settings.it_lim = iteration_limit(p);
            result = glp_simplex(p.glp, &settings);
        }
    }
    settings.it_lim = iteration_limit(p);
    if (result == GLP_EITLIM) {
        settings.meth = other_method(settings.meth);
        result = glp_simplex(p.glp, &settings);
    }
    if (basis_failure(result)) {
        glp_adv_basis(p.glp, 0);
        settings.meth = GLP_PRIMAL;
        result = glp_simplex(p.glp, &settings);
    }
    if (basis_failure(result)) {
        glp_std_basis(p.glp);
        result = glp_simplex(p.glp, &settings);
    }
    // From a start that is not dual feasible the dual method can stop on a
    // dual infeasible problem without deciding it (primal status undefined
    // or feasible: unbounded, or infeasible on both sides); the primal
    // method decides it from there.
    if (result == 0 && settings.meth != GLP_PRIMAL &&
        (glp_get_status(p.glp) == GLP_INFEAS || glp_get_status(p.glp) == GLP_FEAS)) {
        settings.meth = GLP_PRIMAL;
        result = glp_simplex(p.glp, &settings);
    }
    return result;
}

bool decided(const SolverProblem& p, int result) {
    if (result != 0) return false;
    int status = glp_get_status(p.glp);
    return status == GLP_OPT || status == GLP_NOFEAS || status == GLP_UNBND;
}

// Scaling can hide a problem's optimum: a matrix whose entries span more
// than 1e10 is scaled whatever the setting, and GLPK's scaling of one entry
// of 1e-15 among entries of 1 left an LP with optimum 10 unbounded (with
// 1e-30: optimal at 0).  Every outcome of a scaled solve, optimal ones too,
// is therefore confirmed by an unscaled solve from the basis where it ended
// (usually without an iteration); when that decides nothing (a basis that
// is singular without scaling), the scaled outcome stands.
int confirm_unscaled(SolverProblem& p, int result) {
    if (p.scale_flags == 0 || !decided(p, result)) return result;
    solver_save_basis(p, p.scaled_row_stat, p.scaled_col_stat);
    glp_unscale_prob(p.glp);
    int unscaled = run_simplex(p, GLP_PRIMAL, true);
    solver_apply_scale_factors(p);
    if (decided(p, unscaled)) return unscaled;
    solver_set_basis(p, p.scaled_row_stat, p.scaled_col_stat);
    return run_simplex(p, GLP_PRIMAL, true);
}

// Runs the simplex method and confirms a scaled outcome.
int solve_simplex(SolverProblem& p, int method, bool warm) { return confirm_unscaled(p, run_simplex(p, method, warm)); }

bool primal_feasible(const SolverProblem& p) { return glp_get_prim_stat(p.glp) == GLP_FEAS; }

int lp_status(const SolverProblem& p, int result) {
    switch (result) {
        case 0:
            switch (glp_get_status(p.glp)) {
                case GLP_OPT: return solver_stat_optimal;
                case GLP_NOFEAS: return solver_stat_infeasible;
                case GLP_UNBND: return solver_stat_unbounded;
                case GLP_FEAS: return solver_stat_non_optimal_feasible;
                case GLP_INFEAS: return solver_stat_non_optimal_infeasible;
                default: return solver_stat_numerical_errors;
            }
        case GLP_EITLIM:
            return primal_feasible(p) ? solver_stat_iteration_limit_feasible : solver_stat_iteration_limit_infeasible;
        case GLP_ETMLIM:
            return primal_feasible(p) ? solver_stat_time_limit_feasible : solver_stat_time_limit_infeasible;
        case GLP_EOBJLL:
        case GLP_EOBJUL:
            return solver_stat_objective_limit;
        default:
            return solver_stat_numerical_errors;
    }
}

bool has_basic_solution(int result) {
    return result == 0 || result == GLP_EITLIM || result == GLP_ETMLIM || result == GLP_EOBJLL ||
           result == GLP_EOBJUL;
}

// The simplex method computes the basic variables from its factorization
// of the basis, and a sweep's factorization carries the updates of many
// vectors' pivots: in a shuffled salmonella sweep one optimal basis came out
// with column values whose row activities, recomputed from the matrix,
// missed the activities reported by up to 4.8e-6, and its optimum 1.3e-5
// short; factorized afresh, the same basis gave the optimum within 1e-9
// without an iteration.  Returns true when the basic solution in GLPK has no
// row whose activity from the matrix differs from the reported one by more
// than 1e-9, or when it was computed from a fresh factorization (factorizing
// again would give the same values).  Sound solutions differ by some 1e-11;
// 1e-7 was not enough: a community sweep had an optimum 1.4e-6 above the
// true one at a difference of 7e-8.
bool matches_matrix(SolverProblem& p) {
    if (glp_bf_exists(p.glp) == 0 || glp_bf_updated(p.glp) == 0) return true;
    double* x = p.check_col_value.data();
    double* activity = p.check_row_activity.data();
    for (int j = 1; j <= p.cols; ++j) x[j] = glp_get_col_prim(p.glp, j);
    for (int i = 1; i <= p.rows; ++i) activity[i] = 0.0;
    for (std::size_t e = 1; e < p.mat_value.size(); ++e) activity[p.mat_row[e]] += p.mat_value[e] * x[p.mat_col[e]];
    for (int i = 1; i <= p.rows; ++i) {
        if (std::fabs(activity[i] - glp_get_row_prim(p.glp, i)) > 1e-9) return false;
    }
    return true;
}

// Recomputes the optimum in GLPK from a fresh factorization of its basis, in
// a copy of the problem (the simplex goes on there if the basis is not
// optimal after all), and keeps the copy's solution to report when it is
// optimal.  GLPK's basis stays as it is, so that the next vector starts
// where this one's own path ended.
void recompute_optimum(SolverProblem& p) {
    glp_prob* copy = glp_create_prob();
    glp_copy_prob(copy, p.glp, GLP_OFF);
    glp_smcp settings = simplex_settings(*p.env, GLP_PRIMAL, true);
    settings.it_lim = stall_limit(p);
    if (glp_simplex(copy, &settings) == 0 && glp_get_status(copy) == GLP_OPT) {
        p.recomputed = true;
        p.recomputed_objective = glp_get_obj_val(copy);
        for (int j = 0; j < p.cols; ++j) p.recomputed_x[j] = glp_get_col_prim(copy, j + 1);
    }
    glp_delete_prob(copy);
}

// A sweep keeps one basis factorization from vector to vector, updated at
// every pivot; GLPK factorizes afresh after its default of 100 updates.  The
// error of an updated factorization does not grow steadily with the updates:
// it jumps at one pivot and stays, so that in a salmonella sweep one step's
// row activities missed the matrix by 1.6e-8 and so did those of the 17
// steps after it.  A step whose solution misses the matrix therefore has its
// optimum recomputed and leaves a fresh factorization of its basis in GLPK
// for the vectors after it: the salmonella sweep recomputes 4 of its 2,200
// optima.  Factorizing afresh after every 20 updates instead took 10 % more
// time and recomputed 48; the default limit alone recomputed 61, and a
// community sweep had a vector end at the iteration limit.
void recompute_drifted_optimum(SolverProblem& p) {
    recompute_optimum(p);
    glp_factorize(p.glp);
}

// Where a solve starts: the basis in GLPK when choose_start returns, the
// simplex method, and whether the basis comes from an earlier solve (a warm
// start: it runs under the stall limit and the warm dual tolerance).  A
// warm start with the primal method is a sweep step (check_optimum).
struct Start {
    int method;
    bool warm;
    bool sweep_step() const { return warm && method == GLP_PRIMAL; }
};

// The start of a solve without history: GLPK's crash basis rather than the
// all-slack one (a third of the simplex iterations on genome-scale models),
// as the problem's first solve takes it, with the primal method once an
// objective has been set (the dual method otherwise).
Start fresh_start(SolverProblem& p) {
    glp_cpx_basis(p.glp);
    p.basis_started = true;
    return {p.objective_set ? GLP_PRIMAL : GLP_DUALP, false};
}

// Solves the loaded bounds for the reference basis: from the problem's
// first start, or the basis in place, with the primal simplex, then once
// more from a fresh factorization, as the base solve of a batch does
// (check_optimum), so that every process of a batch split into ranges finds
// the same reference basis.
void solve_reference_basis(SolverProblem& p) {
    for (int j = 0; j < p.cols; ++j) {
        if (p.is_off_loaded[j]) solver_set_glpk_column_bounds(p, j, p.loaded_lb[j], p.loaded_ub[j]);
    }
    bool warm = p.basis_started;
    if (!warm) fresh_start(p);
    int result = solve_simplex(p, GLP_PRIMAL, warm);
    if (result == 0 && glp_get_status(p.glp) == GLP_OPT && glp_factorize(p.glp) == 0) {
        result = run_simplex(p, GLP_PRIMAL, true);
    }
    if (result == 0 && glp_get_status(p.glp) == GLP_OPT) {
        p.reference.take_glpk_basis();
        p.reference.copy_out(p);
    } else {
        p.reference.mark_none();
    }
    for (int j = 0; j < p.cols; ++j) {
        if (p.is_off_loaded[j]) solver_set_glpk_column_bounds(p, j, p.lb[j], p.ub[j]);
    }
}

// Chooses the start of a solve and hands GLPK the pending bound changes.
// The rules, by what changed since the last solve:
// - the objective, at the loaded bounds (a sweep step): the basis in place,
//   still primal feasible, with the primal method;
// - nothing, after a solve that ended on an optimum: the basis in place,
//   optimal again;
// - anything else: bounds off the loaded ones, also right after an
//   objective change (the first item of a batch), or back at them, or
//   nothing after a solve without optimum: a start without history, so that
//   a batch item's result is the same whichever items its process solved
//   before it.  That is the reference basis with the dual method (it stays
//   dual feasible, and a knockout is usually a few dual pivots away from it,
//   where the previous item's basis may be thousands of pivots away); where
//   the loaded bounds have none, GLPK's crash basis for the solve's own
//   bounds: off the loaded bounds with the primal method as a warm start, at
//   them as the problem's first solve starts.
Start choose_start(SolverProblem& p) {
    // Handing over bounds changes the statuses of non-basic columns.
    if (!p.objective_changed) p.reference.copy_out(p);
    solver_flush_bounds(p);
    bool objective_changed = p.objective_changed;
    bool bounds_changed = p.bounds_changed;
    p.objective_changed = false;
    p.bounds_changed = false;
    if (bounds_changed) p.known_feasible = false;
    if (objective_changed) p.reference.forget(p.loaded_bounds_conflict);
    if (!p.basis_started && p.off_loaded == 0) return fresh_start(p);
    if (objective_changed && p.off_loaded == 0) return {GLP_PRIMAL, true};
    if (!objective_changed && !bounds_changed && p.ended_optimal) return {GLP_DUALP, true};
    if (p.off_loaded > 0 && p.reference.state() == ReferenceBasis::State::unsolved) solve_reference_basis(p);
    if (p.reference.exists()) {
        p.reference.restore(p);
        return {GLP_DUALP, true};
    }
    if (p.off_loaded == 0) return fresh_start(p);
    glp_cpx_basis(p.glp);
    p.basis_started = true;
    return {GLP_PRIMAL, true};
}

// Runs the simplex method from the start, and confirms a scaled outcome.
int solve_from(SolverProblem& p, Start start) {
    bool lose_way = start.warm && p.known_feasible && p.lose_next_warm_start;
    if (lose_way) lose_warm_start(p, true);
    int result = solve_simplex(p, start.method, start.warm);
    if (lose_way) lose_warm_start(p, false);
    if (start.warm && p.known_feasible && result == 0 && glp_get_status(p.glp) == GLP_NOFEAS) {
        // Since a solve found a feasible point only the objective has
        // changed: a warm start that finds none has lost its way numerically
        // (seen in shuffled sweeps, where every later vector then came out
        // infeasible from its basis too).  Solve afresh.
        ++p.warm_start_counts.restarted_after_lost_feasibility;
        glp_cpx_basis(p.glp);
        result = solve_simplex(p, GLP_PRIMAL, false);
    }
    return result;
}

// Checks the optimum that a solve found and records its outcome: a sweep
// step's optimum is checked against the matrix, and an optimum at the loaded
// bounds becomes the reference basis while there is none (the first such
// optimum recomputed from a fresh factorization).  Returns GLPK's result,
// which the recomputation may change.
int check_optimum(SolverProblem& p, Start start, int result) {
    bool optimal = result == 0 && glp_get_status(p.glp) == GLP_OPT;
    if (start.sweep_step() && optimal && !matches_matrix(p)) recompute_drifted_optimum(p);
    if (result == 0 && glp_get_prim_stat(p.glp) == GLP_FEAS) p.known_feasible = true;
    p.lp_solution = has_basic_solution(result) ? SolutionKind::basic : SolutionKind::none;
    if (optimal && p.off_loaded == 0 && !p.reference.exists()) {
        // Later solves restore this basis and factorize it afresh; recompute
        // this solution from a fresh factorization too, so that a later solve
        // ending on an optimum of equal value reports the same objective to
        // the last bit, not one that differs by the rounding of the updates.
        // Only the first such solve pays for it: that is the base solve of a
        // batch, while a sweep's solves (a new objective each) would pay a
        // factorization each for nothing.
        if (!p.loaded_optimum_refactorized && glp_factorize(p.glp) == 0) result = run_simplex(p, GLP_PRIMAL, true);
        p.loaded_optimum_refactorized = true;
        optimal = result == 0 && glp_get_status(p.glp) == GLP_OPT;
        if (optimal) p.reference.take_glpk_basis();
    }
    p.ended_optimal = optimal;
    return result;
}

// Solves the LP (the relaxation of a MIP).  Returns GLPK's result, or -1
// when a bound conflict made every optimiser pointless.
int solve_relaxation(SolverProblem& p) {
    p.has_integer_solution = false;
    p.recomputed = false;
    if (p.conflicts > 0) {
        p.lp_solution = SolutionKind::conflict;
        p.ended_optimal = false;
        return -1;
    }
    Start start = choose_start(p);
    return check_optimum(p, start, solve_from(p, start));
}

int mip_time_limit_ms(const SolverEnvironment& env) {
    double ms = env.mip_time_limit * 1000.0;
    return ms >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(ms);
}

int mip_status(const SolverProblem& p, int result) {
    bool feasible = glp_mip_status(p.glp) == GLP_OPT || glp_mip_status(p.glp) == GLP_FEAS;
    switch (result) {
        case 0:
            if (glp_mip_status(p.glp) == GLP_OPT) return solver_stat_mip_optimal;
            return glp_mip_status(p.glp) == GLP_NOFEAS ? solver_stat_mip_infeasible
                                                        : solver_stat_mip_error_infeasible;
        case GLP_EMIPGAP:
            return solver_stat_mip_optimal_tolerance;
        case GLP_ETMLIM:
            return feasible ? solver_stat_mip_time_limit_feasible : solver_stat_mip_time_limit_infeasible;
        case GLP_ESTOP:
            return feasible ? solver_stat_mip_aborted_feasible : solver_stat_mip_aborted_infeasible;
        default:
            return feasible ? solver_stat_mip_error_feasible : solver_stat_mip_error_infeasible;
    }
}

// Status and result of an LP optimisation; runs under the guard.
int optimize_lp_body(SolverProblem& p) {
    int result = solve_relaxation(p);
    if (result == -1) {
        p.status = solver_stat_infeasible;
        return 0;
    }
    p.status = lp_status(p, result);
    return p.lp_solution == SolutionKind::basic ? 0 : solver_err_optimizer;
}

// Status and result of a MIP optimisation with integer columns; runs under the guard.
int optimize_mip_body(SolverProblem& p) {
    int relaxation = solve_relaxation(p);
    if (relaxation == -1) {
        p.status = solver_stat_mip_infeasible;
        return 0;
    }
    if (relaxation != 0 || glp_get_status(p.glp) != GLP_OPT) {
        int lp = lp_status(p, relaxation);
        p.status = lp == solver_stat_infeasible ? solver_stat_mip_infeasible
                   : lp == solver_stat_unbounded ? solver_stat_unbounded
                                                 : solver_stat_mip_error_infeasible;
        return p.status == solver_stat_mip_error_infeasible ? solver_err_optimizer : 0;
    }
    glp_iocp settings;
    glp_init_iocp(&settings);
    settings.msg_lev = p.env->log != nullptr ? GLP_MSG_ERR : GLP_MSG_OFF;
    settings.presolve = GLP_OFF;
    settings.tm_lim = mip_time_limit_ms(*p.env);
    p.last_mip_time_limit_ms = settings.tm_lim;
    // Branch and bound leaves another basis in GLPK.
    p.reference.copy_out(p);
    inject_requested_error(p, SolverProblem::Injection::branch_and_bound);
    int result = glp_intopt(p.glp, &settings);
    p.status = mip_status(p, result);
    int kind = glp_mip_status(p.glp);
    p.has_integer_solution = kind == GLP_OPT || kind == GLP_FEAS;
    bool reported = result == 0 || result == GLP_EMIPGAP || result == GLP_ETMLIM || result == GLP_ESTOP;
    return reported ? 0 : solver_err_optimizer;
}

// Runs an optimisation body under the guard.  After an internal GLPK error
// the problem holds no solution (its GLPK object is built again at the next
// use) and the log says so; returns false then.
bool run_guarded(SolverProblem& p, int (*body)(SolverProblem&), int& code) {
    bool done = false;
    if (solver_glpk_ready(p)) {
        make_room(p);
        auto call = [&p, body, &code] { code = body(p); };
        done = solver_glpk_guarded(call);
    }
    if (done) return true;
    solver_forget_lost_glpk(p);
    p.lp_solution = SolutionKind::none;
    p.has_integer_solution = false;
    p.reference.lose();
    code = solver_err_optimizer;
    if (p.env->log != nullptr) {
        std::fputs("Solve failed inside GLPK (internal error); the problem is rebuilt for the next solve\n",
                   p.env->log);
    }
    return false;
}

}  // namespace

int solver_optimize_lp(solver_env env, solver_problem problem) {
    if (int error = solver_check_handles(env, problem); error != 0) return error;
    SolverProblem& p = *problem;
    int code = 0;
    if (!run_guarded(p, optimize_lp_body, code)) p.status = solver_stat_numerical_errors;
    return code;
}

int solver_optimize_mip(solver_env env, solver_problem problem) {
    if (int error = solver_check_handles(env, problem); error != 0) return error;
    SolverProblem& p = *problem;
    int code = 0;
    if (!p.is_mip) {
        // No integer columns: the MIP is its LP.
        if (!run_guarded(p, optimize_lp_body, code)) {
            p.status = solver_stat_mip_error_infeasible;
            return code;
        }
        p.has_integer_solution = p.status == solver_stat_optimal;
        if (p.status == solver_stat_optimal) p.status = solver_stat_mip_optimal;
        if (p.status == solver_stat_infeasible) p.status = solver_stat_mip_infeasible;
        return code;
    }
    if (!run_guarded(p, optimize_mip_body, code)) p.status = solver_stat_mip_error_infeasible;
    return code;
}
