// What the last optimisation left: its status, the basic solution and the
// best integer solution.
#include "problem_state.h"

// Answers questions about the last optimisation from the problem's own fields and from GLPK's
// object. The functions first check the handles, then call solver_forget_lost_glpk, and read the
// solution fields only after it, so that a change it makes there is seen.
int solver_get_status(solver_env env, solver_problem problem) {
    // Bad handles give 0 here, not an error code, so a caller cannot tell them from a problem
    // without a solution.
    if (solver_check_handles(env, problem) != 0) return 0;
    solver_forget_lost_glpk(*problem);
    return problem->status;
}

int solver_get_lp_solution(solver_env env, solver_problem problem, int* status, double* objective,
                           double* x) {
    if (int error = solver_check_handles(env, problem); error != 0) return error;
    solver_forget_lost_glpk(*problem);
    const SolverProblem& p = *problem;
    if (p.lp_solution == SolutionKind::none) return solver_err_no_solution;
    if (status != nullptr) *status = p.status;
    if (p.lp_solution == SolutionKind::conflict) {
        // No optimiser ran: report the origin.
        if (objective != nullptr) *objective = 0.0;
        if (x != nullptr) {
            for (int j = 0; j < p.cols; ++j) x[j] = 0.0;
        }
        return 0;
    }
    // The same flag picks the source of the objective and of x, which keeps the two consistent.
    if (objective != nullptr) *objective = p.recomputed ? p.recomputed_objective : glp_get_obj_val(p.glp);
    if (x != nullptr) {
        // GLPK numbers columns from 1: x[0] comes from its column 1.
        for (int j = 0; j < p.cols; ++j) x[j] = p.recomputed ? p.recomputed_x[j] : glp_get_col_prim(p.glp, j + 1);
    }
    return 0;
}

int solver_get_mip_objective(solver_env env, solver_problem problem, double* objective) {
    if (int error = solver_check_handles(env, problem); error != 0) return error;
    solver_forget_lost_glpk(*problem);
    if (!problem->has_integer_solution) return solver_err_no_integer_solution;
    if (objective == nullptr) return solver_err_bad_argument;
    const SolverProblem& p = *problem;
    *objective = p.is_mip ? glp_mip_obj_val(p.glp) : p.recomputed ? p.recomputed_objective : glp_get_obj_val(p.glp);
    return 0;
}

int solver_get_mip_values(solver_env env, solver_problem problem, double* x, int first, int last) {
    if (int error = solver_check_handles(env, problem); error != 0) return error;
    solver_forget_lost_glpk(*problem);
    const SolverProblem& p = *problem;
    if (!p.has_integer_solution) return solver_err_no_integer_solution;
    if (x == nullptr) return solver_err_bad_argument;
    // An empty range passes when first is last + 1: with 3 columns, 3 to 2 writes nothing and
    // returns 0, while 3 to 1 is refused.
    if (first < 0 || last >= p.cols || first > last + 1) return solver_err_column_index;
    for (int j = first; j <= last; ++j) {
        // Output starts at x[0] whatever first is: columns 2 to 4 fill x[0] to x[2].
        x[j - first] = p.is_mip          ? glp_mip_col_val(p.glp, j + 1)
                       : p.recomputed ? p.recomputed_x[j]
                                      : glp_get_col_prim(p.glp, j + 1);
    }
    return 0;
}
