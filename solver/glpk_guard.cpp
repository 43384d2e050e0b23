// The guard around calls into GLPK.  GLPK ends the process with abort() on
// an internal error unless its error hook jumps away; the guard is where it
// jumps to, and after such a jump all of GLPK's memory is freed and every
// problem's GLPK object counts as lost (built again at its next use).
#include <csetjmp>

#include "problem_state.h"

namespace {

// Where an internal GLPK error jumps to: the innermost running guard.
std::jmp_buf* error_target = nullptr;
unsigned long long glpk_generation = 0;

// After an internal error: GLPK's state is inconsistent; free all of it.
void recover_from_glpk_error() {
    glp_free_env();
    ++glpk_generation;
    solver_install_glpk_hooks();
}

}  // namespace

void solver_glpk_error_hook(void*) {
    // Returning would let GLPK end the process.
    if (error_target != nullptr) std::longjmp(*error_target, 1);
}

unsigned long long solver_glpk_generation() { return glpk_generation; }

bool solver_glpk_guard(void (*call)(void*), void* data) {
    if (error_target != nullptr) {
        call(data);
        return true;
    }
    std::jmp_buf target;
    if (setjmp(target) != 0) {
        error_target = nullptr;
        recover_from_glpk_error();
        return false;
    }
    error_target = &target;
    call(data);
    error_target = nullptr;
    return true;
}
