// The solver-call layer: each function wraps one solver operation with its
// own message.  Only this layer calls the solver library.
#pragma once

#include "solver.h"

// Opens the environment into *env (unless already open), attaches the log
// "MyCplexLog.txt" in the current directory and makes the start-up settings.
int open_solver(solver_env* env);
void set_pricing_method(solver_env env, int method);
void close_solver(solver_env env, solver_problem problem);

void build_lp(solver_env env, solver_problem* problem, int cols, int rows, const double* objective,
              const int* col_start, const int* col_count, const int* row_index, const double* value,
              const double* col_lb, const double* col_ub, const double* row_lb, const double* row_ub,
              const char* var_type);

// Both return the objective value (-1 when the solve gave none) and leave the
// solution status in *status; x receives the column values when not null.
double solve_lp(solver_env env, solver_problem problem, double* x, int* status);
double solve_mip(solver_env env, solver_problem problem, double* x, int* status, int cols);
// The part of solve_mip after the optimiser: reads and prints the status;
// then the objective value (-1 and status 0 when there is no integer
// solution) and, when x is not null, the values of columns 0 to cols - 1.
double read_mip_result(solver_env env, solver_problem problem, double* x, int* status, int cols);
// After a MIP solve: 101 and 102 become 1, every other status stays.
int recorded_mip_status(int status);

void set_objective(solver_env env, solver_problem problem, int count, const int* cols, const double* values);
void change_column_bounds(solver_env env, solver_problem problem, int count, const int* cols,
                          const double* lower, const double* upper);
void change_matrix_coefficients(solver_env env, solver_problem problem, int count, const int* rows,
                                const int* cols, const double* values);
