// The two batch files: bound increments per batch item and column.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cplex_wrapper.h"
#include "fatal.h"
#include "file_handle.h"
#include "number_lines.h"

double item_bound(const int* cols, const double* increments, int count, int j, double base) {
    for (int n = 0; n < count; ++n) {
        if (cols[n] == j) base += increments[n];
    }
    return base;
}

void CplexWrapper::load_batch_files(const char* lb_file, const char* ub_file) {
    load_batch_bounds(lb_file, 0);
    load_batch_bounds(ub_file, 1);
}

// mode 0 reads lower-bound increments, mode 1 upper-bound increments.
void CplexWrapper::load_batch_bounds(const char* file_name, char mode) {
    FileHandle file(std::fopen(make_path(file_name), "rt"));
    if (file == nullptr) {
        std::printf("file not found - batch_constraints\n");
        fail_exit();
    }
    int* counts = mode == 0 ? m_lb_count : m_ub_count;
    int (*cols)[batch_update_size] = mode == 0 ? m_lb_col : m_ub_col;
    double (*increments)[batch_update_size] = mode == 0 ? m_lb_inc : m_ub_inc;
    std::memset(counts, 0, sizeof(int) * max_batch_items);
    int largest_item = 0;
    read_number_lines(file, m_path, "Error in batch file", "column, item and increment",
                      [&](long line_number, int col, int item, double increment) {
        if (item > max_batch_items) {
            std::printf("Error in batch load, batch size in mode=%d\n", mode);
            fail_exit();
        }
        if (col > m_cols) {
            std::printf("Error in batch load, y val=%d exceeds m_cols in mode =%d\n", col, mode);
            fail_exit();
        }
        if (item < 1 || col < 1) {
            std::printf("Error in batch file %s line %ld: column and item numbers start at 1\n", m_path,
                        line_number);
            fail_exit();
        }
        int i = item - 1;
        if (counts[i] >= batch_update_size) {
            if (mode == 0) {
                std::printf("Error in batch load, exceeds batch_update_size in mode =%d\n", mode);
            } else {
                std::printf("Error in batch load, exceeds batch_update_size mode=%d\n", mode);
            }
            fail_exit();
        }
        // A bound that is not a number is refused at the item's bound change
        // and would end the run there, after the solves of every item before
        // it: it is refused here instead, before any solve.  Finite values
        // add up to numbers; only a NaN, or an infinity meeting the
        // opposite one (in the base bound or in another increment of the
        // item on that column), makes one.  The bound tokens 1000 and -1000
        // are finite here (1e20 and -1e20): an infinite increment outweighs
        // them.
        if (std::isnan(increment)) {
            std::printf("Error in batch file %s line %ld: the increment is not a number\n", m_path, line_number);
            fail_exit();
        }
        const double* base = mode == 0 ? m_col_lb : m_col_ub;
        if (std::isinf(increment) &&
            std::isnan(item_bound(cols[i], increments[i], counts[i], col - 1, base[col - 1]) + increment)) {
            std::printf("Error in batch file %s line %ld: item %d's %s bound of column %d adds up to infinity minus "
                        "infinity\n",
                        m_path, line_number, item, mode == 0 ? "lower" : "upper", col);
            fail_exit();
        }
        cols[i][counts[i]] = col - 1;
        increments[i][counts[i]] = increment;
        ++counts[i];
        if (item > largest_item) largest_item = item;
    });
    if (largest_item > m_max_batch_item) m_max_batch_item = largest_item;
}
