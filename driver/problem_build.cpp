// Turning the loaded record into the solver problem "FbaProblem".
#include <cstdio>
#include <cstring>

#include "cplex_wrapper.h"
#include "fatal.h"
#include "solver_calls.h"

namespace {

char type_letter(int code) {
    if (code == 0) return 'C';
    if (code == 1) return 'I';
    if (code > 1) return 'B';
    return '-';  // a negative code has no letter; build_lp refuses it
}

}  // namespace

void CplexWrapper::build_problem() {
    static double load_objective[max_cols];  // all zero: the modes set their objective
    char var_type[max_cols];
    for (int j = 0; j < m_cols; ++j) var_type[j] = type_letter(m_col_type[j]);
    build_lp(m_env, &m_lp, m_cols, m_rows, load_objective, m_col_start, m_col_count, m_row_index, m_coef,
             m_col_lb, m_col_ub, m_row_lb, m_row_ub, var_type);
}

// Ends the run on any failure, so on return *problem holds a loaded problem. The rows are
// classified first because the load call needs sense, rhs and range for all of them.
void build_lp(solver_env env, solver_problem* problem, int cols, int rows, const double* objective,
              const int* col_start, const int* col_count, const int* row_index, const double* value,
              const double* col_lb, const double* col_ub, const double* row_lb, const double* row_ub,
              const char* var_type) {
    char error_text[1024] = {};
    int status = 0;
    // Row buffers: the solver copies them, so they need not outlive the load.
    static double rhs[max_rows];
    static double range[max_rows];
    static char sense[max_rows];
    for (int i = 0; i < rows; ++i) {
        double lower = row_lb[i];
        double upper = row_ub[i];
        range[i] = 0.0;
        // The order of the tests matters: a row free on both sides, -1e20 to 1e20, matches here
        // first and becomes an 'L' row with right side 1e20. The exact == works because
        // parse_bound returns these same constants.
        if (lower == -1e20) {
            sense[i] = 'L';
            rhs[i] = upper;
        } else if (upper == 1e20) {
            sense[i] = 'G';
            rhs[i] = lower;
        } else if (lower == upper) {
            sense[i] = 'E';
            rhs[i] = lower;
        } else {
            // For a row from 2 to 5, rhs becomes 2 and range 3, and the solver takes the row as
            // lying between rhs and rhs + range.
            sense[i] = 'R';
            rhs[i] = lower;
            range[i] = upper - lower;
        }
    }
    *problem = solver_create_problem(env, &status, "FbaProblem");
    if (*problem == nullptr) {
        std::printf("Failed to create LP.\n");
        fail_exit();
    }
    status = solver_load_lp(env, *problem, cols, rows, -1, objective, rhs, sense, col_start, col_count, row_index,
                            value, col_lb, col_ub, range);
    if (status != 0) {
        solver_error_text(env, status, error_text);
        std::printf("Could not populate LP. status = %d, error = %s \n", status, error_text);
        fail_exit();
    }
    bool has_integer_columns = false;
    // Each letter is checked, even in a model without integer columns, so the '-' that type_letter
    // gives for a negative code ends the run here, before the solver is given the types.
    for (int j = 0; j < cols; ++j) {
        char letter = var_type[j];
        if (letter == 'I' || letter == 'B') {
            has_integer_columns = true;
        } else if (letter != 'C') {
            std::printf("Variable type index %d arrived from the variable file is not C or I or B\n", j);
            fail_exit();
        }
    }
    // The type call is skipped when all columns are 'C', which leaves the problem as the plain LP
    // loaded above.
    if (has_integer_columns && solver_load_column_types(env, *problem, var_type) != 0) {
        std::printf("Failed to copy var_type\n");
        fail_exit();
    }
}
