// Writers of the result, status and vector files.  Every write is checked:
// a full disk ends the run with a message instead of a silently short file.
#include <charconv>
#include <cstdio>
#include <cstring>

#include "cplex_wrapper.h"
#include "fatal.h"

namespace {

[[noreturn]] void write_failed(const char* path) {
    std::printf("Error writing file %s\n", path);
    fail_exit();
}

FILE* open_or_exit(const char* path, int create) {
    FILE* file = std::fopen(path, create != 0 ? "wt" : "at");
    if (file == nullptr) {
        std::printf("file not found\n");
        fail_exit();
    }
    // A vector line of a genome-scale model is some 40 KB: one write for it
    // instead of ten.
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
    return file;
}

// Writes the value list: each value in the "%e" form (or, with digits set,
// the digit 1 when the value exceeds 0.5 and 0 otherwise), the separator
// after every value, and a final "\n" unless the separator is exactly "\n".
// False when a write failed.
bool print_values(FILE* file, const double* values, int count, const char* separator, int digits) {
    std::size_t separator_length = std::strlen(separator);
    for (int i = 0; i < count; ++i) {
        // to_chars in scientific form with 6 digits writes exactly what
        // printf's "%e" writes (infinities and NaNs included), several times
        // faster: vector files of skip mode run to millions of values.
        char text[64];
        std::size_t length = 1;
        if (digits != 0) {
            text[0] = values[i] > 0.5 ? '1' : '0';
        } else {
            length = static_cast<std::size_t>(
                std::to_chars(text, text + sizeof text, values[i], std::chars_format::scientific, 6).ptr - text);
        }
        if (std::fwrite(text, 1, length, file) != length) return false;
        if (std::fwrite(separator, 1, separator_length, file) != separator_length) return false;
    }
    if (std::strcmp(separator, "\n") != 0 && std::fputs("\n", file) < 0) return false;
    return true;
}

void close_or_exit(FILE* file, bool written, const char* path) {
    bool failed = !written || std::fflush(file) != 0 || std::ferror(file) != 0;
    if (std::fclose(file) != 0 || failed) write_failed(path);
}

}  // namespace

void CplexWrapper::write_values(const char* file_name, const double* values, int count, const char* separator,
                                int digits, int create) {
    make_path(file_name);
    FILE* file = open_or_exit(m_path, create);
    close_or_exit(file, print_values(file, values, count, separator, digits), m_path);
}

void CplexWrapper::write_vector(int create) {
    if (m_output_result_vector != 1 && m_output_result_vector != 2) return;
    if (m_output_result_vector == 1) {
        write_values(m_vector_file, m_x, m_cols, " ", 0, create);
        return;
    }
    static double selected[max_cols];
    int count = 0;
    for (int j = 0; j < m_cols; ++j) {
        if (m_col_type[j] != 0) selected[count++] = m_x[j];
    }
    write_values(m_vector_file, selected, count, " ", 1, create);
}

void CplexWrapper::write_value_file(const char* file_name, const double* values, int count) {
    make_path(file_name);
    char temporary[path_size + 8];
    std::snprintf(temporary, sizeof temporary, "%s.part", m_path);
    FILE* file = open_or_exit(temporary, 1);
    bool written = print_values(file, values, count, "\n", 0);
    bool failed = !written || std::fflush(file) != 0 || std::ferror(file) != 0;
    if (std::fclose(file) != 0 || failed || std::rename(temporary, m_path) != 0) {
        std::remove(temporary);
        write_failed(m_path);
    }
}
