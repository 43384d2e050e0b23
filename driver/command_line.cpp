/*
 * Turns the positional arguments into a filled CommandLine, and a problem number with a batch
 * start into the input and output file names, without opening any file.
 */
#include "command_line.h"

#include <cstdio>

#include "line_scan.h"

bool parse_command_line(int argc, const char* const* argv, CommandLine& line) {
    // Leaves out the program name, so the count equals the highest valid argv index.
    int arguments = argc - 1;
    if (arguments < 6) return false;
    line.work_dir = argv[1];
    line.problem = to_int(argv[2]);
    line.rows = to_int(argv[3]);
    line.cols = to_int(argv[4]);
    line.vector_mode = to_int(argv[5]);
    line.batch_flag = to_int(argv[6]);
    line.batch_start = 1;
    line.item_count = 0;
    line.skip = 0;
    if (line.batch_flag != 0) {
        // A false return here leaves the first six fields already overwritten.
        if (arguments < 9) return false;
        line.batch_start = to_int(argv[7]);
        line.item_count = to_int(argv[8]);
        line.skip = to_int(argv[9]);
    }
    // Skip mode overrides the vector mode given; without a batch flag skip is still 0, so the
    // argument stands.
    if (line.skip != 0) line.vector_mode = 1;
    return true;
}

RunFileNames build_file_names(int problem, int batch_start) {
    RunFileNames names;
    std::snprintf(names.matrix, file_name_size, "prob_%d_mat.txt", problem);
    std::snprintf(names.row_bound, file_name_size, "prob_%d_row_bound.txt", problem);
    std::snprintf(names.col_bound, file_name_size, "prob_%d_col_bound.txt", problem);
    std::snprintf(names.objective, file_name_size, "prob_%d_opt.txt", problem);
    std::snprintf(names.types, file_name_size, "prob_%d_int.txt", problem);
    std::snprintf(names.batch_lb, file_name_size, "prob_%d_batch_lb.txt", problem);
    std::snprintf(names.batch_ub, file_name_size, "prob_%d_batch_ub.txt", problem);
    // Output names carry the batch start, so ranges of one problem starting at 1 and 101 get
    // separate files, such as prob_3_result_101.txt.
    std::snprintf(names.result, file_name_size, "prob_%d_result_%d.txt", problem, batch_start);
    std::snprintf(names.status, file_name_size, "prob_%d_status_%d.txt", problem, batch_start);
    std::snprintf(names.vector, file_name_size, "prob_%d_vector_%d.txt", problem, batch_start);
    return names;
}
