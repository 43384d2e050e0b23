/*
 * Holds the state that fuzz targets share across inputs: a scratch directory, one model record and
 * the solver's log, each made on first use. The first call of record() also creates the directory,
 * because the log is opened inside it. The file helpers work in that directory, and
 * load_model_files() reads from it as long as the record's working directory has not been changed.
 * The text helpers cut input as the file readers would, so that a target can predict the outcome
 * of a load. A failure during set-up aborts the process.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include "fatal.h"
#include "line_scan.h"
#include "solver.h"

namespace fuzz {

namespace {

constexpr const char* log_name = "solver.log";

// Null until the directory exists. The string is never deleted, so the exit handler can still read
// it.
std::string* directory = nullptr;
FILE* solver_log = nullptr;

void remove_directory() {
    if (directory == nullptr) return;
    // With an error code, a failed removal does not throw out of the exit handler, which would
    // terminate the process.
    std::error_code ignored;
    std::filesystem::remove_all(*directory, ignored);
}

}  // namespace

const std::string& work_dir() {
    if (directory == nullptr) {
        const char* tmp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. mkdtemp replaces the X characters in place, so it needs
        // this writable string.
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/fba_fuzz_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        directory = new std::string(pattern + "/");
        std::atexit(remove_directory);
    }
    return *directory;
}

void write_input(const std::string& name, std::string_view data) {
    std::string path = work_dir() + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        std::abort();
    }
    // An empty view may have a null data pointer, so fwrite is skipped for it.
    if (!data.empty() && std::fwrite(data.data(), 1, data.size(), file) != data.size()) std::abort();
    // Buffered bytes may reach the file only here, so a failed close counts as a failed write.
    if (std::fclose(file) != 0) std::abort();
}

void remove_input(const std::string& name) { std::remove((work_dir() + name).c_str()); }

bool temporary_files_left() {
    for (const auto& entry : std::filesystem::directory_iterator(work_dir())) {
        if (entry.path().extension() == ".part") return true;
    }
    return false;
}

void clear_work_dir() {
    for (const auto& entry : std::filesystem::directory_iterator(work_dir())) {
        // The log stays because solver_log holds it open; once unlinked, later output would go to
        // a file without a name.
        if (entry.path().filename() != log_name) {
            std::error_code ignored;
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
}

bool input_exists(const std::string& name) { return std::filesystem::exists(work_dir() + name); }

std::vector<std::string> read_lines(const std::string& name) {
    // A missing file gives no lines, just like an empty one. Binary mode keeps carriage returns.
    std::ifstream in(work_dir() + name, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

CplexWrapper& record() {
    static CplexWrapper* the_record = nullptr;
    // Later calls return the record as the previous input left it, including its loaded model.
    if (the_record != nullptr) return *the_record;
    // The same settings as the program's start-up, without its messages and
    // with the log in the private directory instead of the current one.
    int status = 0;
    solver_env env = solver_open_env(&status);
    if (env == nullptr) std::abort();
    solver_log = std::fopen((work_dir() + log_name).c_str(), "w");
    if (solver_log == nullptr || solver_set_log_file(env, solver_log) != 0) std::abort();
    if (solver_set_int_param(env, solver_param_pricing, 0) != 0 ||
        solver_set_int_param(env, solver_param_scaling, -1) != 0 ||
        solver_set_int_param(env, solver_param_data_check, 1) != 0) {
        std::abort();
    }
    the_record = new (std::nothrow) CplexWrapper(env);
    if (the_record == nullptr) {
        std::fprintf(stderr, "the model record cannot be allocated\n");
        std::abort();
    }
    the_record->set_work_dir(work_dir().c_str());
    // This redirects only stdout, so failure messages on stderr remain visible.
    if (std::getenv("FBA_FUZZ_STDOUT") == nullptr && std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::abort();
    }
    return *the_record;
}

void truncate_solver_log() {
    if (solver_log == nullptr) return;
    // Flushing first keeps buffered text from landing in the emptied file. The rewind then matters
    // because the next write would otherwise start at the old offset and leave a gap of zero
    // bytes.
    std::fflush(solver_log);
    if (ftruncate(fileno(solver_log), 0) != 0) std::abort();
    std::rewind(solver_log);
}

Split split_header(std::string_view data) {
    std::size_t newline = data.find('\n');
    // The body's data pointer is null here, whereas a header ending in a newline gives an empty
    // body with a non-null pointer. The model target relies on this to tell a missing file from an
    // empty one.
    if (newline == std::string_view::npos) return {data, {}};
    return {data.substr(0, newline), data.substr(newline + 1)};
}

std::vector<int> header_numbers(std::string_view header, std::size_t count, int fallback) {
    std::vector<int> numbers(count, fallback);
    std::string text(header);  // terminated, and without embedded NUL bytes past the first
    const char* cursor = text.c_str();
    for (std::size_t i = 0; i < count; ++i) {
        int value = 0;
        // The first failed read ends the loop: "5 x 7" with count 3 and fallback 2 gives 5, 2, 2.
        if (!scan_int(cursor, value)) break;
        numbers[i] = value;
    }
    return numbers;
}

std::vector<std::string_view> fgets_lines(std::string_view text, std::size_t buffer_size) {
    std::vector<std::string_view> lines;
    // A size of 1 would give chunks of length 0 and an endless loop, and 0 would wrap around in
    // the subtraction below.
    if (buffer_size < 2) return lines;
    while (!text.empty()) {
        std::size_t length = std::min(text.size(), buffer_size - 1);
        // The newline is sought only within the chunk. With a buffer of 4, "abc\n" becomes "abc"
        // and then "\n", two lines. The views point into the caller's text.
        std::size_t newline = text.substr(0, length).find('\n');
        if (newline != std::string_view::npos) length = newline + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

std::string c_text(std::string_view line) { return std::string(line.substr(0, line.find('\0'))); }

bool blank(std::string_view line) { return is_blank_line(c_text(line).c_str()); }

std::string repeat_line(const char* line, int count) {
    std::string text;
    // A zero or negative count gives an empty string.
    for (int i = 0; i < count; ++i) text += line;
    return text;
}

void check_failed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    std::abort();
}

bool load_model_files(int rows, int cols) {
    try {
        record().load_problem(rows, cols, "mat.txt", "col_bound.txt", "opt.txt", "row_bound.txt", "int.txt",
                              "result.txt", "status.txt", "vector.txt", 0);
    } catch (const fatal_error&) {
        return false;
    }
    return true;
}

}  // namespace fuzz
