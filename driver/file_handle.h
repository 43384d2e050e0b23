// A FILE that is closed however its scope ends.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "fatal.h"

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

using FileHandle = std::unique_ptr<FILE, FileCloser>;

// fgets reports a failed read (a directory in place of the file, an I/O
// error) as the end of the file.  A reader calls this after its last line,
// so that a read that failed ends the run instead of cutting the file short.
inline void fail_on_read_error(const FileHandle& file, const char* path) {
    if (std::ferror(file.get()) == 0) return;
    int error = errno;
    std::printf("Error reading file %s: %s\n", path, std::strerror(error));
    fail_exit();
}
