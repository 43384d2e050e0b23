// The checks of a problem's data before any of it reaches GLPK: GLPK
// aborts the process on indices out of range or repeated, and takes a NaN
// for a number.
#include <cmath>
#include <vector>

#include "problem_state.h"

int solver_check_matrix(int cols, int rows, const int* col_start, const int* col_count, const int* row_index,
                 const double* value) {
    std::vector<int> seen_in_column(static_cast<std::size_t>(rows), -1);
    for (int j = 0; j < cols; ++j) {
        int start = col_start[j];
        int count = col_count[j];
        if (start < 0) return solver_err_column_start;
        if (count < 0 || count > rows) return solver_err_column_count;
        if (j > 0 && (start < col_start[j - 1] ||
                      static_cast<long long>(col_start[j - 1]) + col_count[j - 1] > start)) {
            return solver_err_column_order;
        }
        for (int k = start; k < start + count; ++k) {
            int row = row_index[k];
            if (row < 0 || row >= rows) return solver_err_row_index;
            if (seen_in_column[row] == j) return solver_err_duplicate_entry;
            seen_in_column[row] = j;
            if (!std::isfinite(value[k])) return solver_err_bad_matrix_value;
        }
    }
    return 0;
}

int solver_check_rows(int rows, const double* rhs, const char* sense, const double* range) {
    for (int i = 0; i < rows; ++i) {
        char s = sense[i];
        if (s != 'L' && s != 'G' && s != 'E' && s != 'R') return solver_err_row_sense;
        if (std::isnan(rhs[i])) return solver_err_nan_rhs;
        if (s == 'R' && (range == nullptr || std::isnan(range[i]))) return solver_err_nan_range;
        // The far end of a range row: an infinite right-hand side with an
        // infinite range of the other sign has none (GLPK aborts on a NaN).
        if (s == 'R' && std::isnan(rhs[i] + range[i])) return solver_err_range_without_end;
    }
    return 0;
}

int solver_check_columns(int cols, const double* objective, const double* lb, const double* ub) {
    for (int j = 0; j < cols; ++j) {
        if (!std::isfinite(objective[j])) return solver_err_nan_objective;
        if (std::isnan(lb[j]) || std::isnan(ub[j])) return solver_err_nan_bound;
    }
    return 0;
}
