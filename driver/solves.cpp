// One LP or MIP solve with its status line and objective line.
#include <cstdio>

#include "cplex_wrapper.h"
#include "solver_calls.h"

namespace {

// Both solve paths print the status as soon as it is read, before a failed query can replace it
// with -1 (LP) or 0 (MIP).
void print_status_line(solver_env env, int status) {
    char text[1024];
    solver_status_text(env, status, text);
    std::printf("\tCPXgetstat return %d (%s)\n", status, text);
}

}  // namespace

int recorded_mip_status(int status) {
    return status == solver_stat_mip_optimal || status == solver_stat_mip_optimal_tolerance ? 1 : status;
}

double solve_lp(solver_env env, solver_problem problem, double* x, int* status) {
    // A failed optimiser call does not end the function: the queries below still run and decide
    // the status and the value returned.
    if (int error = solver_optimize_lp(env, problem); error != 0) {
        std::printf("\tCPXlpopt : Failed to run optimization status = %d\n", error);
    }
    *status = solver_get_status(env, problem);
    print_status_line(env, *status);
    double objective = 0.0;
    // This call is handed status too, so it may set it a second time. On failure both status and
    // objective become -1, and the objective line still prints.
    if (int error = solver_get_lp_solution(env, problem, status, &objective, x); error != 0) {
        *status = -1;
        std::printf("\tCPXsolution : Failed to obtain solution status = %d\n", error);
        objective = -1.0;
    }
    std::printf("Objective value = %e\n", objective);
    return objective;
}

double solve_mip(solver_env env, solver_problem problem, double* x, int* status, int cols) {
    solver_set_int_param(env, solver_param_mip_strategy, 2);
    if (int error = solver_set_real_param(env, solver_param_mip_time_limit, 180.0); error != 0) {
        std::printf("Failed to set time limit MIP - status = %d.\n", error);
    }
    if (int error = solver_optimize_mip(env, problem); error != 0) {
        std::printf("\tCPXmipopt failed %d\n", error);
    }
    return read_mip_result(env, problem, x, status, cols);
}

double read_mip_result(solver_env env, solver_problem problem, double* x, int* status, int cols) {
    *status = solver_get_status(env, problem);
    print_status_line(env, *status);
    // Status 0 counts as no result: x stays untouched and no objective line is printed.
    if (*status == 0) return -1.0;
    double objective = 0.0;
    if (int error = solver_get_mip_objective(env, problem, &objective); error != 0) {
        std::printf("\t CPXgetmipobjval failed: status = %d\n", error);
        *status = 0;
        return -1.0;
    }
    if (x != nullptr) {
        // The range includes both ends: with cols = 5 it asks for columns 0 to 4. A failure is
        // only printed; the objective and status stand.
        if (int error = solver_get_mip_values(env, problem, x, 0, cols - 1); error != 0) {
            std::printf("\tCPXgetmipx failed: status = %d\n", error);
        }
    }
    std::printf("\tObjective value = %e\n", objective);
    return objective;
}

// The :: picks the free function, which the member of the same name hides. With want_values 0, m_x
// is not passed and keeps its earlier contents.
double CplexWrapper::solve_lp(int want_values) {
    return ::solve_lp(m_env, m_lp, want_values != 0 ? m_x : nullptr, &m_status);
}

// The free function leaves the raw status in m_status; it is folded afterwards, so the printed
// line shows 101 where m_status ends as 1.
double CplexWrapper::solve_mip(int want_values) {
    double objective = ::solve_mip(m_env, m_lp, want_values != 0 ? m_x : nullptr, &m_status, m_cols);
    m_status = recorded_mip_status(m_status);
    return objective;
}

double CplexWrapper::solve(int want_values) { return m_is_mip != 0 ? solve_mip(want_values) : solve_lp(want_values); }
