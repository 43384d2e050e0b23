// The solver layer: a small LP/MIP library on top of GLPK.
//
// Handles are opaque; every operation returns 0 on success or an error code
// whose one-line text solver_error_text() gives.  All data is checked here
// before it reaches GLPK, and an internal GLPK error (which GLPK would end
// the process on) is caught: the optimisation reports a failure, and every
// problem is handed to GLPK anew at its next use.  GLPK never prints to
// standard output: its messages go only to the log file attached with
// solver_set_log_file().
#pragma once

#include <cstdio>

struct SolverEnvironment;
struct SolverProblem;
using solver_env = SolverEnvironment*;
using solver_problem = SolverProblem*;

// Parameter numbers.
enum : int {
    solver_param_pricing = 1009,        // int, 0 automatic
    solver_param_scaling = 1034,        // int, -1 none, 0 or 1 equilibration
    solver_param_data_check = 1056,     // int, 0 off, 1 on
    solver_param_mip_time_limit = 1039, // real, seconds
    solver_param_mip_strategy = 2042,   // int, accepted, no effect on GLPK
};

// Error codes (0 is success).
enum : int {
    solver_err_no_environment = 1001,
    solver_err_no_problem = 1002,
    solver_err_bad_argument = 1003,
    solver_err_unknown_parameter = 1004,
    solver_err_parameter_value = 1005,
    solver_err_no_memory = 1006,
    solver_err_count = 1007,
    solver_err_column_start = 1010,
    solver_err_column_order = 1011,
    solver_err_column_count = 1012,
    solver_err_row_index = 1013,
    solver_err_duplicate_entry = 1014,
    solver_err_nan_objective = 1015,
    solver_err_nan_rhs = 1016,
    solver_err_nan_range = 1017,
    solver_err_bad_matrix_value = 1018,
    solver_err_nan_bound = 1019,
    solver_err_row_sense = 1020,
    solver_err_column_type = 1021,
    solver_err_bound_letter = 1022,
    solver_err_column_index = 1023,
    solver_err_range_without_end = 1025,
    solver_err_no_solution = 1030,
    solver_err_no_integer_solution = 1031,
    solver_err_optimizer = 1032,
};

// Solution status numbers (0: the problem holds no solution).
enum : int {
    solver_stat_optimal = 1,
    solver_stat_infeasible = 2,
    solver_stat_unbounded = 3,
    solver_stat_objective_limit = 4,
    solver_stat_iteration_limit_feasible = 5,
    solver_stat_iteration_limit_infeasible = 6,
    solver_stat_time_limit_feasible = 7,
    solver_stat_time_limit_infeasible = 8,
    solver_stat_non_optimal_feasible = 9,
    solver_stat_non_optimal_infeasible = 10,
    solver_stat_numerical_errors = 42,
    solver_stat_mip_optimal = 101,
    solver_stat_mip_optimal_tolerance = 102,
    solver_stat_mip_infeasible = 103,
    solver_stat_mip_time_limit_feasible = 107,
    solver_stat_mip_time_limit_infeasible = 108,
    solver_stat_mip_error_feasible = 109,
    solver_stat_mip_error_infeasible = 110,
    solver_stat_mip_aborted_feasible = 113,
    solver_stat_mip_aborted_infeasible = 114,
};

// Environment.
solver_env solver_open_env(int* status);
int solver_close_env(solver_env* env);
FILE* solver_fopen(const char* path, const char* mode);
int solver_set_log_file(solver_env env, FILE* log);
int solver_set_int_param(solver_env env, int number, int value);
int solver_set_real_param(solver_env env, int number, double value);
// Writes the text of an error code into text (1,024 bytes); returns text, or
// null for a code without text (text is then left as it was).
const char* solver_error_text(solver_env env, int code, char* text);
// Writes the text of a solution status into text (1,024 bytes): the status
// list's text, or "Unknown status value".  Returns text.
const char* solver_status_text(solver_env env, int status, char* text);

// Problem.
solver_problem solver_create_problem(solver_env env, int* status, const char* name);
int solver_free_problem(solver_env env, solver_problem* problem);
// Column-major load.  objective_sense -1 maximises, 1 minimises.  sense holds
// one of 'L', 'G', 'E', 'R' per row; an 'R' row spans rhs to rhs + range (a
// negative range: rhs + range to rhs).  Bounds at or beyond +-1e20 are infinite.
int solver_load_lp(solver_env env, solver_problem problem, int cols, int rows, int objective_sense,
                   const double* objective, const double* rhs, const char* sense, const int* col_start,
                   const int* col_count, const int* row_index, const double* value, const double* lb,
                   const double* ub, const double* range);
// One letter per column: 'C' continuous, 'I' integer, 'B' binary.
int solver_load_column_types(solver_env env, solver_problem problem, const char* types);

// Changes.
int solver_change_objective(solver_env env, solver_problem problem, int count, const int* cols,
                            const double* values);
// letters: 'L' lower bound, 'U' upper bound, 'B' both.
int solver_change_bounds(solver_env env, solver_problem problem, int count, const int* cols,
                         const char* letters, const double* values);
int solver_change_coefficients(solver_env env, solver_problem problem, int count, const int* rows,
                               const int* cols, const double* values);

// Optimisers and queries.
int solver_optimize_lp(solver_env env, solver_problem problem);
int solver_optimize_mip(solver_env env, solver_problem problem);
// Status of the last optimisation; 0 when the problem holds no solution.
int solver_get_status(solver_env env, solver_problem problem);
// Basic solution of the last LP optimisation (also after an infeasible or
// unbounded outcome: the point where the optimiser stopped).  Any output may
// be null.  Fails when there is no basic solution.
int solver_get_lp_solution(solver_env env, solver_problem problem, int* status, double* objective,
                           double* x);
int solver_get_mip_objective(solver_env env, solver_problem problem, double* objective);
// Values of columns first to last of the best integer solution.
int solver_get_mip_values(solver_env env, solver_problem problem, double* x, int first, int last);
