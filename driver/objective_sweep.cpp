// The mode without batch: one solve per objective vector.
#include <cstdio>

#include "cplex_wrapper.h"
#include "solver_calls.h"
#include "staged_file.h"

void CplexWrapper::run_objectives() {
    static double objective_values[max_objectives];
    static double recorded_statuses[max_objectives];
    static int column_index[max_cols];
    static double coefficients[max_cols];
    StagedFile result_file;
    StagedFile status_file;
    // Runs before the first solve, so that an output file that cannot be opened ends the run
    // before any solving time is spent.
    prepare_output_files(result_file, status_file);
    for (int i = 0; i < m_cols; ++i) column_index[i] = i;
    for (int k = 0; k < m_objective_count; ++k) {
        // All m_cols coefficients are set each time, zeros included, so nothing of the previous
        // objective remains.
        copy_objective(k, m_cols, coefficients);
        set_objective(m_env, m_lp, m_cols, column_index, coefficients);
        double objective = solve(m_output_result_vector);
        std::printf("FINISHED RUN OPT\n");
        objective_values[k] = objective;
        recorded_statuses[k] = m_status;
        // The first line starts the vector file anew and later ones append.
        write_vector(k == 0 ? 1 : 0);
    }
    finish_output_files(result_file, status_file, objective_values, recorded_statuses, m_objective_count,
                        m_objective_count > 0);
    std::printf("FINISHED APPEND\n");
}
