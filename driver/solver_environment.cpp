// Opening and closing the solver environment.
#include <cstdio>

#include "fatal.h"
#include "solver_calls.h"

// An environment that is already open is kept, but the log is opened afresh with "w", which
// empties it, and the settings are made again. Only a failure to open the environment or to turn
// on data checking goes to fail_exit; trouble with the log, pricing or scaling does not stop the
// start-up.
int open_solver(solver_env* env) {
    if (*env == nullptr) {
        int status = 0;
        *env = solver_open_env(&status);
        if (*env == nullptr) fail_exit();
    }
    if (FILE* log = solver_fopen("MyCplexLog.txt", "w"); log != nullptr) {
        if (int error = solver_set_log_file(*env, log); error != 0) {
            std::printf("Can't set the log file, error %d.\n", error);
        }
    }
    set_pricing_method(*env, 0);
    if (solver_set_int_param(*env, solver_param_scaling, -1) != 0) {
        std::printf("Couldn't set scaling param to 1.\n");
    }
    if (int error = solver_set_int_param(*env, solver_param_data_check, 1); error != 0) {
        std::printf("Failure to turn on data checking, error %d.\n", error);
        fail_exit();
    }
    std::printf("** Cplex initialization completed **\n");
    return 0;
}

void set_pricing_method(solver_env env, int method) {
    if (int error = solver_set_int_param(env, solver_param_pricing, method); error != 0) {
        std::printf("Couldn't set pricing method. error = %d.\n", error);
    }
}

// The problem is freed first, since that call still needs the open env. A null handle is skipped.
// Both are passed by value, so the caller's own copies keep their old values.
void close_solver(solver_env env, solver_problem problem) {
    if (problem != nullptr) {
        if (int error = solver_free_problem(env, &problem); error != 0) {
            std::printf("CPXfreeprob failed, error code %d.\n", error);
            fail_exit();
        }
    }
    if (env != nullptr) {
        if (solver_close_env(&env) != 0) {
            std::printf("Could not close CPLEX environment. ");
            fail_exit();
        }
    }
}
