// The loader of the five model files: matrix, column bounds, objective, row
// bounds and column types, read in that order into the record.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cplex_wrapper.h"
#include "fatal.h"
#include "file_handle.h"
#include "line_scan.h"
#include "number_lines.h"

// The comparison is by text, so only the exact tokens -1000 and 1000 become the infinite bounds
// -1e20 and 1e20; a token such as -1000.0 goes through strtod and stays -1000. build_lp tests row
// bounds for these two values with ==, so both places must keep the same constants.
double parse_bound(const char* token) {
    if (std::strcmp(token, "-1000") == 0) return -1e20;
    if (std::strcmp(token, "1000") == 0) return 1e20;
    return std::strtod(token, nullptr);
}

namespace {

// The array reference carries the size of the target, so the length test and the copy agree on it.
// A name may fill all but one character, which strcpy needs for the terminating zero.
void copy_output_name(char (&target)[output_name_size], const char* name) {
    if (std::strlen(name) >= output_name_size) {
        std::printf("Error: output file name %s is longer than %d characters\n", name, output_name_size - 1);
        fail_exit();
    }
    std::strcpy(target, name);
}

void check_count(const char* what, int count, int capacity) {
    if (count < 0 || count > capacity) {
        std::printf("Error in parameters: %s count %d lies outside 0 to %d\n", what, count, capacity);
        fail_exit();
    }
}

}  // namespace

// Call set_work_dir first, because each reader builds its path from the directory stored there. A
// bad count or file ends the run, so a return means that all five files were read.
void CplexWrapper::load_problem(int rows, int cols, const char* matrix_file, const char* col_bound_file,
                                const char* objective_file, const char* row_bound_file, const char* type_file,
                                const char* result_file, const char* status_file, const char* vector_file,
                                int vector_mode) {
    // The counts are checked before they are stored, since the readers below use them as limits
    // when they index the record's fixed arrays. Zero passes for both.
    check_count("row", rows, max_rows);
    check_count("column", cols, max_cols);
    m_rows = rows;
    m_cols = cols;
    m_output_result_vector = vector_mode;
    copy_output_name(m_result_file, result_file);
    copy_output_name(m_status_file, status_file);
    copy_output_name(m_vector_file, vector_file);
    read_matrix_file(matrix_file);
    read_bound_file(col_bound_file, true);
    read_objective_file(objective_file);
    read_bound_file(row_bound_file, false);
    read_type_file(type_file);
}

// Stores the matrix by column: the entries of column j are the m_col_count[j] entries from
// m_col_start[j] on. The file must therefore keep the lines of one column together, though the
// columns may come in any order. For example, the lines "1 1 2", "3 1 4" and "2 2 5" give starts 0
// and 2, counts 2 and 1, and row indexes 0, 2 and 1.
void CplexWrapper::read_matrix_file(const char* file_name) {
    FileHandle file(std::fopen(make_path(file_name), "rt"));
    if (file == nullptr) {
        std::printf("file not found - matrix: %s\n", m_path);
        fail_exit();
    }
    m_entry_count = 0;
    for (int j = 0; j < m_cols; ++j) {
        // -1 stands for no entry seen yet, because 0 is the real start of the column that comes
        // first in the file.
        m_col_start[j] = -1;
        m_col_count[j] = 0;
    }
    read_number_lines(file, m_path, "Error reading matrix file", "row, column and value",
                      [&](long line_number, int row, int col, double value) {
        if (row > m_rows || col > m_cols) {
            std::printf("Error reading matrix file\n");
            fail_exit();
        }
        if (row < 1 || col < 1) {
            std::printf("Error reading matrix file %s line %ld: row and column numbers start at 1\n", m_path,
                        line_number);
            fail_exit();
        }
        if (m_entry_count >= max_entries) {
            std::printf("Error reading matrix file %s line %ld: more than %d matrix entries\n", m_path,
                        line_number, max_entries);
            fail_exit();
        }
        int j = col - 1;
        if (m_col_start[j] == -1) m_col_start[j] = m_entry_count;
        ++m_col_count[j];
        m_row_index[m_entry_count] = row - 1;
        m_coef[m_entry_count] = value;
        ++m_entry_count;
    });
}

// Line i of a bound file holds the lower and upper bound of column (or row)
// i.  Tokens are cut at blanks and newlines only; a line of several pairs
// keeps its last pair; a line without tokens sets nothing.
void CplexWrapper::read_bound_file(const char* file_name, bool columns) {
    FileHandle file(std::fopen(make_path(file_name), "rt"));
    if (file == nullptr) {
        if (columns) {
            std::printf("file not found %s\n", m_path);
        } else {
            std::printf("file not found - row constraints\n");
        }
        fail_exit();
    }
    const char* kind = columns ? "column" : "row";
    int count = columns ? m_cols : m_rows;
    double* lower = columns ? m_col_lb : m_row_lb;
    double* upper = columns ? m_col_ub : m_row_ub;
    int first_unset = -1;
    int index = 0;
    char* line = input_line_buffer();
    long line_number = 0;
    while (std::fgets(line, line_buffer_size, file.get()) != nullptr) {
        ++line_number;
        // Lines past the last column (or row) may only be blank; a blank
        // line with a carriage-return end counts as blank there too.
        if (index >= count && is_blank_line(line)) continue;
        char* tokens[2] = {nullptr, nullptr};
        int token_count = 0;
        for (char* token = std::strtok(line, " \n"); token != nullptr; token = std::strtok(nullptr, " \n")) {
            // The test stands at the first token, ahead of any store, so index is below count
            // whenever lower and upper are written.
            if (token_count == 0 && index >= count) {
                std::printf("Error in %s bound file %s line %ld: bounds beyond the %d %ss\n", kind, m_path,
                            line_number, count, kind);
                fail_exit();
            }
            tokens[token_count % 2] = token;
            ++token_count;
            if (token_count % 2 == 0) {
                lower[index] = parse_bound(tokens[0]);
                upper[index] = parse_bound(tokens[1]);
            }
        }
        if (token_count % 2 != 0) {
            std::printf("Error in %s bound file %s line %ld: a lower bound without its upper bound\n", kind,
                        m_path, line_number);
            fail_exit();
        }
        // A blank line uses up its index, so the lines after it do not move up. The first gap is
        // remembered here and reported after the loop.
        if (token_count == 0 && index < count && first_unset == -1) first_unset = index;
        ++index;
    }
    fail_on_read_error(file, m_path);
    // Covers a file that ends early: two lines for three columns leave index at 2, and the message
    // names column 3.
    if (first_unset == -1 && index < count) first_unset = index;
    if (first_unset != -1) {
        std::printf("Error in %s bound file %s: no bounds for %s %d\n", kind, m_path, kind, first_unset + 1);
        fail_exit();
    }
}

void CplexWrapper::read_objective_file(const char* file_name) {
    FileHandle file(std::fopen(make_path(file_name), "rt"));
    if (file == nullptr) {
        std::printf("file not found - optimization\n");
        fail_exit();
    }
    // The old coefficients must go first, since the lines name only some cells and the others have
    // to read as zero.
    clear_objectives();
    m_objective_count = 0;
    read_number_lines(file, m_path, "Error reading objective file", "column, objective number and value",
                      [&](long line_number, int col, int objective, double value) {
        if (col < 1 || col > m_cols) {
            std::printf("Error reading objective file %s line %ld: column %d lies outside 1 to %d\n", m_path,
                        line_number, col, m_cols);
            fail_exit();
        }
        if (objective < 1 || objective > max_objectives) {
            std::printf("Error reading objective file %s line %ld: objective number %d lies outside 1 to %d\n",
                        m_path, line_number, objective, max_objectives);
            fail_exit();
        }
        store_objective(objective - 1, col - 1, value);
        // The count is the highest number seen, not the number of distinct ones: with objectives 1
        // and 3 it is 3, and objective 2 is solved as an all-zero vector.
        if (objective > m_objective_count) m_objective_count = objective;
    });
}

void CplexWrapper::read_type_file(const char* file_name) {
    FileHandle file(std::fopen(make_path(file_name), "rt"));
    if (file == nullptr) {
        std::printf("5.file not found %s\n", m_path);
        fail_exit();
    }
    m_is_mip = 0;
    int line_count = 0;
    char line[type_line_buffer_size];
    while (std::fgets(line, sizeof line, file.get()) != nullptr) {
        // A line without digits, a blank one included, gives code 0 and still counts as a column's
        // line.
        int code = to_int(line);
        if (line_count < m_cols) m_col_type[line_count] = code;
        if (code > 0) m_is_mip = 1;
        if (line_count < max_cols + 1) ++line_count;  // past m_cols the count only has to differ
    }
    fail_on_read_error(file, m_path);
    if (line_count != m_cols) {
        std::printf("Error in variable type file\n");
        fail_exit();
    }
}
