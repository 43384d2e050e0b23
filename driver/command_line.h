// The positional command line and the ten file names of a run.
#pragma once

constexpr int file_name_size = 256;

struct CommandLine {
    const char* work_dir = nullptr;
    int problem = 0;
    int rows = 0;
    int cols = 0;
    int vector_mode = 0;
    int batch_flag = 0;
    int batch_start = 1;
    int item_count = 0;
    int skip = 0;
};

// Converts the arguments as strtol does with base 10.  False when the
// command line is too short: fewer than six arguments, or fewer than nine
// with a non-zero batch flag.
bool parse_command_line(int argc, const char* const* argv, CommandLine& line);

struct RunFileNames {
    char matrix[file_name_size];
    char row_bound[file_name_size];
    char col_bound[file_name_size];
    char objective[file_name_size];
    char types[file_name_size];
    char batch_lb[file_name_size];
    char batch_ub[file_name_size];
    char result[file_name_size];
    char status[file_name_size];
    char vector[file_name_size];
};

RunFileNames build_file_names(int problem, int batch_start);
