// The entry point: command line, start-up, and one of the two modes.
#include <cstdio>
#include <new>

#include "command_line.h"
#include "cplex_wrapper.h"
#include "fatal.h"
#include "solver_calls.h"

namespace {

// The one model record of the process.  It lives until the process ends and
// is never released; holding it here keeps it reachable for leak checkers.
CplexWrapper* record = nullptr;

}  // namespace

int main(int argc, char** argv) {
    CommandLine line;
    if (!parse_command_line(argc, argv, line)) {
        std::printf("\nError in parameters\n");
        fail_exit();
    }
    std::printf("work_dir: %s\n", line.work_dir);
    std::printf(" NEW CPLEX WRAPPER \nPARAMS: output_result_vector = %d\n", line.vector_mode);
    RunFileNames names = build_file_names(line.problem, line.batch_start);

    solver_env env = nullptr;
    open_solver(&env);
    record = new (std::nothrow) CplexWrapper(env);
    if (record == nullptr) {
        std::printf("Out of memory: the model record cannot be allocated\n");
        fail_exit();
    }
    record->set_work_dir(line.work_dir);
    record->load_problem(line.rows, line.cols, names.matrix, names.col_bound, names.objective, names.row_bound,
                         names.types, names.result, names.status, names.vector, line.vector_mode);
    record->build_problem();
    if (line.batch_flag == 1) {
        record->load_batch_files(names.batch_lb, names.batch_ub);
        record->run_batch(line.batch_start, line.item_count, line.skip);
    } else {
        record->run_objectives();
        std::printf("FINISHED NON BATCH OPT\n");
    }
    return 0;
}
