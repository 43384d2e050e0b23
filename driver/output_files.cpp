// Writers of the result, status and vector files.  Every write is checked:
// a full disk ends the run with a message instead of a silently short file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "cplex_wrapper.h"
#include "fatal.h"
#include "staged_file.h"

namespace {

[[noreturn]] void write_failed(const char* path) {
    std::printf("Error writing file %s\n", path);
    fail_exit();
}

[[noreturn]] void cannot_open() {
    std::printf("file not found\n");
    fail_exit();
}

FILE* open_or_exit(const char* path, int create) {
    FILE* file = std::fopen(path, create != 0 ? "wt" : "at");
    if (file == nullptr) cannot_open();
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

// True when the vector file could be opened as its lines will open it,
// tested without changing it: an existing file is opened without being
// emptied, a missing one needs a directory the user may write.
bool vector_file_openable(const char* path) {
    // Non-blocking, so that a FIFO without a reader fails here instead of
    // stopping the run.
    int fd = open(path, O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        close(fd);
        return true;
    }
    if (errno != ENOENT) return false;
    struct stat link;
    if (lstat(path, &link) == 0) {
        // A symbolic link to a file not there yet: the first line would
        // create it, and so does this test.
        fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd < 0) return false;
        close(fd);
        return true;
    }
    char directory[path_size];
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        std::strcpy(directory, ".");
    } else {
        std::size_t length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
        std::memcpy(directory, path, length);
        directory[length] = '\0';
    }
    return access(directory, W_OK | X_OK) == 0;
}

// Vector modes 1 and 2 write a vector line per solve; the others none.
bool writes_vector_lines(int vector_mode) { return vector_mode == 1 || vector_mode == 2; }

void write_staged(StagedFile& staged, const double* values, int count) {
    if (!print_values(staged.stream(), values, count, "\n", 0)) write_failed(staged.destination());
}

void sync_staged(StagedFile& staged) {
    if (!staged.sync()) write_failed(staged.destination());
}

}  // namespace

void CplexWrapper::write_values(const char* file_name, const double* values, int count, const char* separator,
                                int digits, int create) {
    make_path(file_name);
    FILE* file = open_or_exit(m_path, create);
    close_or_exit(file, print_values(file, values, count, separator, digits), m_path);
}

void CplexWrapper::write_vector(int create) {
    if (!writes_vector_lines(m_output_result_vector)) return;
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

void CplexWrapper::prepare_output_files(StagedFile& result, StagedFile& status) {
    if (!result.create(make_path(m_result_file))) cannot_open();
    if (!status.create(make_path(m_status_file))) cannot_open();
    if (writes_vector_lines(m_output_result_vector) && !vector_file_openable(make_path(m_vector_file))) cannot_open();
}

void CplexWrapper::finish_output_files(StagedFile& result, StagedFile& status, const double* objectives,
                                       const double* statuses, int count, bool vector_lines_written) {
    if (!vector_lines_written && writes_vector_lines(m_output_result_vector)) {
        FILE* file = open_or_exit(make_path(m_vector_file), 1);
        close_or_exit(file, true, m_path);
    }
    // Both files are complete on the disk before either is renamed, and a
    // status file that cannot be renamed puts the old result file back (or
    // removes the new one where there was none): a run that fails to write
    // either leaves both as they were.  Only a second link to the old
    // result file that cannot be made (no hard links on the filesystem,
    // another user's file that the runner may not read) or renamed back,
    // and then a failed rename of the status file, leaves the new result
    // file beside the old status file; that run ends with the status file's
    // message all the same.
    write_staged(result, objectives, count);
    write_staged(status, statuses, count);
    sync_staged(result);
    sync_staged(status);
    switch (StagedFile::commit_pair(result, status)) {
    case 1:
        write_failed(result.destination());
    case 2:
        write_failed(status.destination());
    default:
        break;
    }
}
