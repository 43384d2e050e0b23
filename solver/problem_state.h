// Internal state of the solver layer's handles.
#pragma once

#include <glpk.h>

#include <cstdio>
#include <string>
#include <vector>

#include "solver.h"

struct SolverEnvironment {
    FILE* log = nullptr;
    int pricing = 0;
    int scaling = 0;
    int data_check = 0;
    double mip_time_limit = 1e75;
    int mip_strategy = 0;
};

// What the last optimisation left behind.
enum class SolutionKind {
    none,      // no solution at all
    basic,     // a basic solution from the simplex method
    conflict,  // a column's lower bound exceeds its upper bound: no optimiser ran
};

// The optimal basis at the loaded bounds for the current objective: the
// warm start of every solve whose bounds differ from the loaded ones.  It is
// solved for once per objective, on demand.  A sweep's solves each end on a
// reference basis that none of them uses: it stays in GLPK and is copied
// out only when a solve needs it, before anything changes GLPK's basis.
class ReferenceBasis {
public:
    enum class State {
        unsolved,      // not solved for the current objective and matrix
        held_by_glpk,  // GLPK's current basis is the reference basis
        copied_out,    // copied out of GLPK into the basis statuses kept here
        none,          // the loaded bounds have no optimal basis for the current
                       // objective (infeasible, unbounded or crossing bounds)
    };

    State state() const { return state_; }
    bool exists() const { return state_ == State::held_by_glpk || state_ == State::copied_out; }

    // A new objective, matrix or column types: the reference basis is solved
    // for again when needed, unless the loaded bounds cross.
    void forget(bool loaded_bounds_conflict) { state_ = loaded_bounds_conflict ? State::none : State::unsolved; }
    // GLPK's basis was lost: a reference basis is solved for again when needed.
    void lose() {
        if (exists()) state_ = State::unsolved;
    }
    // GLPK's current basis is the reference basis.
    void take_glpk_basis() { state_ = State::held_by_glpk; }
    // Solving the loaded bounds found no optimum: do not solve for it again.
    void mark_none() { state_ = State::none; }
    // Copies the reference basis out of GLPK (p.glp) while GLPK holds it.
    void copy_out(const SolverProblem& p);
    // Hands the copied reference basis to GLPK, with a fresh factorization.
    void restore(SolverProblem& p) const;
    // Sizes the copy for p (the optimisers allocate nothing).
    void make_room(const SolverProblem& p);

private:
    State state_ = State::unsolved;
    std::vector<int> row_stat_, col_stat_;
};

struct SolverProblem {
    SolverEnvironment* env = nullptr;
    // GLPK's copy of the problem, valid only while glp_generation equals
    // solver_glpk_generation(): an internal GLPK error frees all of GLPK's
    // memory, and the problem is then built again from the state below.
    glp_prob* glp = nullptr;
    unsigned long long glp_generation = 0;
    std::string name;
    int rows = 0;
    int cols = 0;
    bool loaded = false;

    // Everything GLPK was given at the load: the objective direction, the
    // row bounds (GLPK's type, lower and upper bound per row), the matrix as
    // 1-based triplets (entry 0 unused; each column's loaded entries from
    // col_entries[j] to col_entries[j + 1] - 1, added entries after
    // loaded_entries), and the scaling (0: unscaled) with its factors.
    int objective_dir = GLP_MIN;
    std::vector<int> row_type;
    std::vector<double> row_lb, row_ub;
    std::vector<int> mat_row, mat_col;
    std::vector<double> mat_value;
    std::vector<int> col_entries;
    int loaded_entries = 0;
    int scale_flags = 0;
    bool scale_factors_kept = false;
    std::vector<double> row_scale, col_scale;

    // Column bounds and objective as the caller set them (bounds not clipped
    // for binary columns, +-1e20 still standing for infinity).
    std::vector<double> lb, ub, objective;
    std::vector<double> loaded_lb, loaded_ub;
    std::vector<char> types;  // 'C', 'I', 'B'
    bool is_mip = false;

    // Bound changes not yet handed to GLPK.
    std::vector<int> dirty_cols;
    std::vector<char> dirty;
    int conflicts = 0;          // columns with lb > ub
    int off_loaded = 0;         // columns whose bounds differ from the loaded ones
    std::vector<char> is_off_loaded;
    bool loaded_bounds_conflict = false;  // a column's loaded bounds cross

    // What changed since the last solve, and what the solves so far found.
    bool objective_changed = false;
    std::vector<int> changed_objective_cols;  // of the last objective change
    bool bounds_changed = false;
    // An objective change since the load: a start without history takes the
    // primal method then (see fresh_start in optimize.cpp).
    bool objective_set = false;
    // A solve under the current bounds and matrix found a feasible point.
    bool known_feasible = false;
    // The last solve ended on an optimal basis (of its LP relaxation).
    bool ended_optimal = false;
    // A simplex run has set up a basis in GLPK: a start from it is a warm start.
    bool basis_started = false;
    // An optimum at the loaded bounds has been recomputed from a fresh
    // factorization (the base solve of a batch; only the first one pays).
    bool loaded_optimum_refactorized = false;

    ReferenceBasis reference;
    // Where a scaled solve ended, while an unscaled one confirms its outcome.
    std::vector<int> scaled_row_stat, scaled_col_stat;
    // Column values and row activities of the matrix times those values:
    // the check of a sweep step's optimum against the matrix.
    std::vector<double> check_col_value, check_row_activity;
    // A sweep step's optimum recomputed from a fresh factorization (in a
    // copy of GLPK's problem): when recomputed is true, the basic solution
    // to report instead of GLPK's.
    bool recomputed = false;
    double recomputed_objective = 0.0;
    std::vector<double> recomputed_x;

    int status = 0;
    SolutionKind lp_solution = SolutionKind::none;
    bool has_integer_solution = false;

    // Test seams (see solver_inject_glpk_error, solver_set_stall_limit and
    // solver_inject_lost_warm_start).
    enum class Injection { none, simplex, branch_and_bound } injection = Injection::none;
    int stall_limit_override = 0;  // 0: the limit of the problem's size
    bool lose_next_warm_start = false;
    // How often the warm-start rules stepped in, counted for the tests: a
    // warm start reached the stall limit (the other method took over), both
    // methods stalled (a fresh basis took over), and a warm start that lost
    // feasibility was solved afresh.
    struct WarmStartCounts {
        int stalled = 0;
        int restarted_after_stall = 0;
        int restarted_after_lost_feasibility = 0;
    } warm_start_counts;
    // Test seam: the time limit in milliseconds that the last branch and
    // bound search was given (glp_iocp.tm_lim).
    int last_mip_time_limit_ms = 0;
};

// Copies GLPK's basis statuses into row_stat and col_stat (sized for p).
void solver_save_basis(const SolverProblem& p, std::vector<int>& row_stat, std::vector<int>& col_stat);
// Hands GLPK the basis statuses of row_stat and col_stat, setting only those
// that differ: when the basic variables stay the same, GLPK keeps its
// factorization.
void solver_set_basis(SolverProblem& p, const std::vector<int>& row_stat, const std::vector<int>& col_stat);

// 0 when both handles are given and the problem is loaded, else the error code.
inline int solver_check_handles(solver_env env, solver_problem problem) {
    if (env == nullptr) return solver_err_no_environment;
    if (problem == nullptr || !problem->loaded) return solver_err_no_problem;
    return 0;
}

// Returns true when value counts as an infinite bound.
inline bool solver_is_minus_infinity(double value) { return value <= -1e20; }
inline bool solver_is_plus_infinity(double value) { return value >= 1e20; }

// Records new bounds for column j (caller's values, at least one of them
// differing from the stored ones); hands nothing to GLPK yet.
void solver_store_column_bounds(SolverProblem& problem, int j, double lb, double ub);
// The data checks of a load: each gives 0 or the error code of the first
// fault it finds.
int solver_check_rows(int rows, const double* rhs, const char* sense, const double* range);
int solver_check_columns(int cols, const double* objective, const double* lb, const double* ub);
int solver_check_matrix(int cols, int rows, const int* col_start, const int* col_count, const int* row_index,
                        const double* value);
// Row i's GLPK bounds (type, lb, ub) from its sense, right-hand side and range.
void solver_set_row_bounds(SolverProblem& problem, int i, char sense, double rhs, double range);

// True when column j can take no value: lb > ub, after clipping a binary
// column's bounds to [0, 1] and rounding an integer column's inwards.
bool solver_column_in_conflict(const SolverProblem& problem, int j, double lb, double ub);
// Hands the pending bound changes to GLPK.
void solver_flush_bounds(SolverProblem& problem);
// Sets column j's bounds in GLPK to lb and ub, clipped to [0, 1] for a
// binary column and rounded inwards for an integer or binary one; the column
// must not be in conflict.
void solver_set_glpk_column_bounds(SolverProblem& problem, int j, double lb, double ub);

// GLPK's internal errors.  GLPK ends the process on one unless its error
// hook jumps back out; every GLPK call that can fail runs under
// solver_glpk_guard.  After a jump all of GLPK's memory is freed (every
// problem's GLPK object is lost), the hooks are installed again and the
// generation counter moves on.

// Routes GLPK's terminal output to the current log and installs the error hook.
void solver_install_glpk_hooks();
// GLPK's error hook: jumps to the innermost running guard.
void solver_glpk_error_hook(void*);
// Runs call(data).  Returns false when GLPK met an internal error in it.
// call must hold no object with a non-trivial destructor while it calls
// GLPK (the error skips its frames), and the caller must not use a GLPK
// object afterwards without checking its generation.  A guard inside a
// guarded call runs its call directly: the outer one catches the error.
bool solver_glpk_guard(void (*call)(void*), void* data);
// Runs body() under solver_glpk_guard; body is a lambda that captures by reference.
template <typename Body>
bool solver_glpk_guarded(Body& body) {
    return solver_glpk_guard([](void* data) { (*static_cast<Body*>(data))(); }, &body);
}
// Increases with each internal GLPK error.
unsigned long long solver_glpk_generation();

// True when problem's GLPK object is valid.
inline bool solver_glpk_live(const SolverProblem& problem) {
    return problem.glp != nullptr && problem.glp_generation == solver_glpk_generation();
}
// When problem's GLPK object was lost: drops the pointer and everything that
// lived in it (solutions, basis, reference basis).
void solver_forget_lost_glpk(SolverProblem& problem);
// (Re)creates problem.glp from the problem's state.  Returns false when
// GLPK met an internal error (problem.glp is then lost).
bool solver_build_glpk(SolverProblem& problem);
// Hands problem.glp the kept scale factors (after the first build).
void solver_apply_scale_factors(SolverProblem& problem);
// Makes problem.glp valid, building it again if it was lost.  Returns false
// when that failed.
bool solver_glpk_ready(SolverProblem& problem);

// Test seam: the next optimisation of problem makes an invalid GLPK call
// (a column index out of range) under the guard, just before its first
// simplex run or just before branch and bound, as an internal GLPK error
// there would.
void solver_inject_glpk_error(SolverProblem& problem, bool in_branch_and_bound);

// Test seam: warm starts of problem count as stalled after iterations
// simplex iterations (0: the limit of the problem's size).
void solver_set_stall_limit(SolverProblem& problem, int iterations);
// Test seam: the next warm start of problem whose bounds a feasible solve
// has met loses its way: it runs with row 1 fixed at 1e10 (out of reach of a
// model whose columns are all bounded), so GLPK finds it infeasible; row 1
// gets its own bounds back before its outcome is judged.
void solver_inject_lost_warm_start(SolverProblem& problem);
