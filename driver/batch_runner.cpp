// The batch mode: one solve per batch item of a range, each with the base
// column bounds plus the item's increments; in skip mode items that an
// optimal solution reaching the base objective already solves are not solved.
#include <cstdio>

#include "cplex_wrapper.h"
#include "fatal.h"
#include "solver_calls.h"
#include "staged_file.h"

namespace {

constexpr double pending = -1.0;

}  // namespace

void CplexWrapper::run_batch(int start, int count, int skip) {
    long long last = static_cast<long long>(start) + count - 1;
    if (count > 0 && (start < 1 || last > max_batch_items)) {
        std::printf("Error in batch range: items %d to %lld lie outside 1 to %d\n", start, last, max_batch_items);
        fail_exit();
    }
    StagedFile result_file;
    StagedFile status_file;
    prepare_output_files(result_file, status_file);
    std::printf("START: BATCH %d\n", start);
    std::fflush(stdout);
    static double item_objective[max_batch_items];
    static double item_status[max_batch_items];
    static int column_index[max_cols];
    static double coefficients[max_cols];
    static double item_lb[max_cols];
    static double item_ub[max_cols];
    for (int e = 0; e < max_batch_items; ++e) {
        item_objective[e] = pending;
        item_status[e] = pending;
    }
    for (int j = 0; j < m_cols; ++j) column_index[j] = j;
    copy_objective(0, m_cols, coefficients);
    set_objective(m_env, m_lp, m_cols, column_index, coefficients);

    double base_objective = 0.0;
    // Only an optimal base solution marks: after any other outcome its values
    // and objective say nothing about the items, and every item is solved.
    bool marking = false;
    if (skip != 0) {
        std::printf("Batch Skip Mode..\n");
        base_objective = solve(1);
        // m_status is the recorded status: 1 also for a MIP solved to
        // optimality (101 or 102).
        marking = m_status == solver_stat_optimal;
        if (marking && count > 0) {
            mark_satisfied_items(*this, start, count, item_objective, item_status, base_objective);
        }
    }

    bool vector_file_started = false;
    // Without items the range is not checked, so start may be any int:
    // only a checked range takes part in index arithmetic.
    int end = count > 0 ? start - 1 + count : 0;
    for (int e = count > 0 ? start - 1 : 0; e < end; ++e) {
        std::printf("MILP %d/%d:\n", e - start + 2, count);
        std::fflush(stdout);
        if (item_status[e] != pending) {
            std::printf("\tSkipping..\n");
            std::fflush(stdout);
            continue;
        }
        for (int j = 0; j < m_cols; ++j) {
            item_lb[j] = m_col_lb[j];
            item_ub[j] = m_col_ub[j];
        }
        for (int n = 0; n < m_lb_count[e]; ++n) item_lb[m_lb_col[e][n]] += m_lb_inc[e][n];
        for (int n = 0; n < m_ub_count[e]; ++n) item_ub[m_ub_col[e][n]] += m_ub_inc[e][n];
        change_column_bounds(m_env, m_lp, m_cols, column_index, item_lb, item_ub);
        double objective = solve(m_output_result_vector);
        item_objective[e] = objective;
        item_status[e] = m_status;
        // An optimal point of an item inside the base bounds that reaches the
        // base objective is optimal for the base model too.
        if (marking && m_status == solver_stat_optimal && objective == base_objective &&
            item_only_tightens(*this, e + 1)) {
            mark_satisfied_items(*this, start, count, item_objective, item_status, base_objective);
        }
        // The first line of the run empties the file, so a repeated run never
        // appends to an earlier run's lines.
        write_vector(vector_file_started ? 0 : 1);
        vector_file_started = true;
    }

    int first = count > 0 ? start - 1 : 0;
    finish_output_files(result_file, status_file, item_objective + first, item_status + first, count > 0 ? count : 0,
                        vector_file_started);
    std::printf("END: BATCH %d\n", start);
    std::fflush(stdout);
}
