// Helpers shared by the unit tests: scratch directories, whole-file reads
// and writes, the model record on the heap, and fatal failures seen as
// exceptions together with what they printed.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

#include "cplex_wrapper.h"
#include "fatal.h"

namespace unit {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "fba_unit_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // The directory as a working directory: with its trailing slash.
    std::string dir() const { return path_.string() + "/"; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline void write_file(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

// While it lives, no regular file may grow beyond the given size
// (RLIMIT_FSIZE, with SIGXFSZ ignored): a write past it fails with EFBIG, as
// on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{bytes, previous_.rlim_max};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previous_handler_)(int) = SIG_DFL;
};

// The model record, released through its own operator delete.
using Record = std::unique_ptr<CplexWrapper>;

inline Record new_record(solver_env env = nullptr) {
    Record record(new (std::nothrow) CplexWrapper(env));
    if (record == nullptr) throw std::runtime_error("model record allocation failed");
    return record;
}

// Runs action, which must end in a fatal failure; returns what it printed.
inline std::string fatal_output(const std::function<void()>& action) {
    testing::internal::CaptureStdout();
    bool failed = false;
    try {
        action();
    } catch (const fatal_error&) {
        failed = true;
    } catch (...) {
        testing::internal::GetCapturedStdout();
        throw;
    }
    std::string out = testing::internal::GetCapturedStdout();
    if (!failed) ADD_FAILURE() << "expected a fatal failure; output was: " << out;
    return out;
}

// Runs action, which must not fail; returns what it printed.
inline std::string quiet_output(const std::function<void()>& action) {
    testing::internal::CaptureStdout();
    try {
        action();
    } catch (const fatal_error&) {
        std::string out = testing::internal::GetCapturedStdout();
        ADD_FAILURE() << "unexpected fatal failure; output was: " << out;
        return out;
    } catch (...) {
        testing::internal::GetCapturedStdout();
        throw;
    }
    return testing::internal::GetCapturedStdout();
}

}  // namespace unit
