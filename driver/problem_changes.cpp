// Objective, bound and coefficient changes between solves.
#include <cstdio>

#include "cplex_wrapper.h"
#include "fatal.h"
#include "solver_calls.h"

// values[i] is the new objective coefficient of column cols[i]. run_objectives passes every
// column, so its call replaces the whole objective.
void set_objective(solver_env env, solver_problem problem, int count, const int* cols, const double* values) {
    if (solver_change_objective(env, problem, count, cols, values) != 0) {
        std::printf("ERROR: failed changing objective functions\n");
        fail_exit();
    }
}

// All lower bounds in one call, then all upper bounds in another.
void change_column_bounds(solver_env env, solver_problem problem, int count, const int* cols,
                          const double* lower, const double* upper) {
    static char letters[max_cols];
    static double values[max_cols];
    // The static buffers hold max_cols entries, so a larger count must stop here, before the loops
    // write.
    if (count > max_cols) {
        std::printf("Failed to update LP.\n");
        fail_exit();
    }
    for (int i = 0; i < count; ++i) {
        letters[i] = 'L';
        values[i] = lower[i];
    }
    if (solver_change_bounds(env, problem, count, cols, letters, values) != 0) {
        std::printf("Failed to update LP.\n");
        fail_exit();
    }
    // The buffers are filled again only after the first call has returned. cols is the same in
    // both calls, and entry i still stands for column cols[i].
    for (int i = 0; i < count; ++i) {
        letters[i] = 'U';
        values[i] = upper[i];
    }
    if (solver_change_bounds(env, problem, count, cols, letters, values) != 0) {
        std::printf("Failed to update LP.\n");
        fail_exit();
    }
}

// The three arrays run in parallel: values[i] goes to row rows[i] and column cols[i].
void change_matrix_coefficients(solver_env env, solver_problem problem, int count, const int* rows,
                                const int* cols, const double* values) {
    if (solver_change_coefficients(env, problem, count, rows, cols, values) != 0) {
        std::printf("ERROR: failed chaning matrix coefficients\n");
        fail_exit();
    }
}
