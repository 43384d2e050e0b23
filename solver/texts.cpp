// One-line texts of the layer's error codes and solution statuses.
#include <cstring>

#include "problem_state.h"

namespace {

// Turns numeric codes into one-line texts. Two constant tables pair numbers with string literals;
// find_text searches one of them and copy_text writes the match into the caller's buffer. The two
// public functions differ when a number has no entry: the error lookup returns null, the status
// lookup falls back to a fixed text.
struct CodeText {
    int code;
    const char* text;
};

// Success, 0, has no entry, so asking for its text gives null. A new error code in solver.h needs
// a line here, or its lookup gives null too.
constexpr CodeText error_texts[] = {
    {solver_err_no_environment, "No solver environment"},
    {solver_err_no_problem, "No problem"},
    {solver_err_bad_argument, "Invalid argument"},
    {solver_err_unknown_parameter, "Unknown parameter number"},
    {solver_err_parameter_value, "Parameter value out of range"},
    {solver_err_no_memory, "Out of memory"},
    {solver_err_count, "Count out of range"},
    {solver_err_column_start, "Column start is negative: column without matrix entries"},
    {solver_err_column_order, "Column starts out of order or column entries overlapping"},
    {solver_err_column_count, "Column entry count negative or above the row count"},
    {solver_err_row_index, "Row index out of range"},
    {solver_err_duplicate_entry, "Row index repeated within a column"},
    {solver_err_nan_objective, "Objective coefficient is not a finite number"},
    {solver_err_nan_rhs, "Right-hand side is not a number"},
    {solver_err_nan_range, "Range is not a number"},
    {solver_err_bad_matrix_value, "Matrix value is not a finite number"},
    {solver_err_nan_bound, "Bound is not a number"},
    {solver_err_row_sense, "Row sense is not L, G, E or R"},
    {solver_err_column_type, "Column type is not C, I or B"},
    {solver_err_bound_letter, "Bound letter is not L, U or B"},
    {solver_err_column_index, "Column index out of range"},
    {solver_err_range_without_end, "Range row with an infinite right-hand side and an infinite range"},
    {solver_err_no_solution, "No solution exists"},
    {solver_err_no_integer_solution, "No integer solution exists"},
    {solver_err_optimizer, "Optimizer failed"},
};

// Holds more numbers than solver.h names, 11 to 20 for example, and leaves gaps such as 21 to 31.
// Status 0 is absent as well and gets the fallback text.
constexpr CodeText status_texts[] = {
    {1, "optimal"},
    {2, "infeasible"},
    {3, "unbounded"},
    {4, "objective limit exceeded"},
    {5, "iteration limit exceeded, feasible"},
    {6, "iteration limit exceeded, infeasible"},
    {7, "time limit exceeded, feasible"},
    {8, "time limit exceeded, infeasible"},
    {9, "non-optimal, feasible"},
    {10, "non-optimal, infeasible"},
    {11, "optimal with unscaled infeasibilities"},
    {12, "aborted, feasible"},
    {13, "aborted, infeasible"},
    {14, "aborted, dual infeasible"},
    {15, "aborted, primal infeasible"},
    {16, "aborted, primal-dual infeasible"},
    {17, "aborted, primal and dual feasible"},
    {18, "aborted crossover"},
    {19, "unbounded or infeasible"},
    {20, "user pivot used"},
    {32, "primal infeasible"},
    {33, "dual infeasible"},
    {34, "primal-dual infeasible"},
    {35, "primal objective limit exceeded"},
    {36, "dual objective limit exceeded"},
    {37, "optimal face unbounded"},
    {38, "nonoptimal, feasible"},
    {39, "nonoptimal, primal infeasible"},
    {40, "nonoptimal, dual infeasible"},
    {41, "nonoptimal, primal-dual infeasible"},
    {42, "numerical errors encountered"},
    {43, "inconsistent constraints"},
    {101, "integer optimal solution"},
    {102, "integer optimal, tolerance"},
    {103, "integer infeasible"},
    {104, "solution limit exceeded, integer feasible"},
    {105, "node limit exceeded, integer feasible"},
    {106, "node limit exceeded, no integer solution"},
    {107, "time limit exceeded, integer feasible"},
    {108, "time limit exceeded, no integer solution"},
    {109, "error termination, integer feasible"},
    {110, "error termination, no integer solution"},
    {111, "memory limit exceeded, integer feasible"},
    {112, "memory limit exceeded, no integer solution"},
    {113, "aborted, integer feasible"},
    {114, "aborted, no integer solution"},
    {115, "integer optimal with unscaled infeasibilities"},
    {116, "error termination, integer feasible, no tree"},
    {117, "error termination, no integer solution, no tree"},
};

// Taking the table by reference to an array lets the compiler deduce N, so a table can grow
// without a count to update. The result points to a string literal, which lives as long as the
// program.
template <std::size_t N>
const char* find_text(const CodeText (&table)[N], int code) {
    for (const CodeText& entry : table) {
        // The first match wins, so the entries need no sorting, but a repeated code would hide the
        // later text.
        if (entry.code == code) return entry.text;
    }
    return nullptr;
}

// Copies text into a 1,024-byte buffer, always terminated.
void copy_text(char* buffer, const char* text) {
    // strncpy fills the rest with zeros, so 1,023 bytes are written even for a short text:
    // "optimal" takes 7 and 1,016 zeros follow. A caller's smaller buffer would be overrun.
    std::strncpy(buffer, text, 1023);
    // strncpy adds no terminator when the text has 1,023 characters or more; this byte ends the
    // string in that case.
    buffer[1023] = '\0';
}

}  // namespace

// The environment is not used, so an error text can be had even when there is no environment, as
// for solver_err_no_environment itself.
const char* solver_error_text(solver_env, int code, char* text) {
    const char* found = find_text(error_texts, code);
    // Null has two meanings here: the code has no text, or the caller passed no buffer.
    if (found == nullptr || text == nullptr) return nullptr;
    copy_text(text, found);
    return text;
}

const char* solver_status_text(solver_env, int status, char* text) {
    const char* found = find_text(status_texts, status);
    // Null comes back only for a missing buffer, never for an unlisted status.
    if (text == nullptr) return nullptr;
    copy_text(text, found != nullptr ? found : "Unknown status value");
    return text;
}
