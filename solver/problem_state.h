// Internal state of the solver layer's handles.
#pragma once

#include <glpk.h>

#include <cstdio>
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

struct SolverProblem {
    SolverEnvironment* env = nullptr;
    glp_prob* glp = nullptr;
    int rows = 0;
    int cols = 0;
    bool loaded = false;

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
    bool objective_changed = false;
    bool bounds_changed = false;

    // Optimal basis at the loaded bounds for the current objective: the warm
    // start of every solve that differs from the loaded problem by bounds only.
    std::vector<int> reference_row_stat, reference_col_stat;
    bool reference_valid = false;
    // The loaded bounds have no optimal basis for the current objective
    // (infeasible, unbounded or conflicting bounds): do not solve for it again.
    bool reference_unavailable = false;
    bool loaded_bounds_conflict = false;  // a column's loaded bounds cross
    bool basis_started = false;           // a simplex run has set up a basis

    int status = 0;
    SolutionKind lp_solution = SolutionKind::none;
    bool has_integer_solution = false;
};

// Returns true when value counts as an infinite bound.
inline bool solver_is_minus_infinity(double value) { return value <= -1e20; }
inline bool solver_is_plus_infinity(double value) { return value >= 1e20; }

// Records new bounds for column j (caller's values); hands nothing to GLPK yet.
void solver_store_column_bounds(SolverProblem& problem, int j, double lb, double ub);
// True when column j can take no value: lb > ub, after clipping a binary
// column's bounds to [0, 1] and rounding an integer column's inwards.
bool solver_column_in_conflict(const SolverProblem& problem, int j, double lb, double ub);
// Hands the pending bound changes to GLPK.
void solver_flush_bounds(SolverProblem& problem);
// Sets column j's bounds in GLPK to lb and ub, clipped to [0, 1] for a
// binary column and rounded inwards for an integer or binary one; the column
// must not be in conflict.
void solver_set_glpk_column_bounds(SolverProblem& problem, int j, double lb, double ub);
