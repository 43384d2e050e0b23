// The lines of the matrix, objective and batch files: three numbers each,
// read as "%d %d %f"; lines holding only white space are skipped.
#pragma once

#include <cstdio>

#include "fatal.h"
#include "file_handle.h"
#include "line_scan.h"

// Calls on_line(line_number, first, second, value) for every line with
// numbers.  A line that does not give all three ends the run with
// "<error_start> <path> line <n>: <fields> expected".
template <typename OnLine>
void read_number_lines(const FileHandle& file, const char* path, const char* error_start, const char* fields,
                       OnLine on_line) {
    char* line = input_line_buffer();
    long line_number = 0;
    while (std::fgets(line, line_buffer_size, file.get()) != nullptr) {
        ++line_number;
        if (is_blank_line(line)) continue;
        int first = 0;
        int second = 0;
        double value = 0.0;
        if (!scan_int_int_float(line, first, second, value)) {
            std::printf("%s %s line %ld: %s expected\n", error_start, path, line_number, fields);
            fail_exit();
        }
        on_line(line_number, first, second, value);
    }
    fail_on_read_error(file, path);
}
