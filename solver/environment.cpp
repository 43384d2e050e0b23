// Environment, log file and parameters of the solver layer.
#include <malloc.h>

#include <cmath>
#include <cstring>
#include <new>

#include "problem_state.h"

namespace {

// GLPK's terminal output is process-wide; route it to the log of the
// environment that was opened last, and never to standard output.
FILE* current_log = nullptr;

int terminal_hook(void*, const char* text) {
    if (current_log != nullptr) {
        std::fputs(text, current_log);
    }
    return 1;  // non-zero: GLPK prints nothing itself
}

}  // namespace

void solver_install_glpk_hooks() {
    glp_term_hook(terminal_hook, nullptr);
    glp_term_out(GLP_ON);
    glp_error_hook(solver_glpk_error_hook, nullptr);
}

solver_env solver_open_env(int* status) {
    auto* env = new (std::nothrow) SolverEnvironment;
    if (env == nullptr) {
        if (status != nullptr) *status = solver_err_no_memory;
        return nullptr;
    }
    // GLPK allocates and frees its working arrays in every simplex call.
    // Keep freed memory in the process rather than handing it back to the
    // kernel, which made every solve fault its arrays in anew (a third of a
    // knockout batch's time).  Blocks of 32 MB and more still map and unmap.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    solver_install_glpk_hooks();
    if (status != nullptr) *status = 0;
    return env;
}

int solver_close_env(solver_env* env) {
    if (env == nullptr || *env == nullptr) return solver_err_no_environment;
    if (current_log == (*env)->log) current_log = nullptr;
    delete *env;
    *env = nullptr;
    return 0;
}

FILE* solver_fopen(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    return std::fopen(path, mode);
}

int solver_set_log_file(solver_env env, FILE* log) {
    if (env == nullptr) return solver_err_no_environment;
    env->log = log;
    current_log = log;
    return 0;
}

int solver_set_int_param(solver_env env, int number, int value) {
    if (env == nullptr) return solver_err_no_environment;
    switch (number) {
        case solver_param_pricing:
            if (value < -1 || value > 4) return solver_err_parameter_value;
            env->pricing = value;
            return 0;
        case solver_param_scaling:
            if (value < -1 || value > 1) return solver_err_parameter_value;
            env->scaling = value;
            return 0;
        case solver_param_data_check:
            if (value < 0 || value > 1) return solver_err_parameter_value;
            env->data_check = value;
            return 0;
        case solver_param_mip_strategy:
            env->mip_strategy = value;
            return 0;
        default:
            return solver_err_unknown_parameter;
    }
}

int solver_set_real_param(solver_env env, int number, double value) {
    if (env == nullptr) return solver_err_no_environment;
    if (number != solver_param_mip_time_limit) return solver_err_unknown_parameter;
    if (!(value >= 0.0)) return solver_err_parameter_value;
    env->mip_time_limit = value;
    return 0;
}
