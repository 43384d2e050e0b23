// What the fuzz targets share: a private scratch directory, the one model
// record of the process, input files, and checks that crash on a broken
// invariant so that libFuzzer reports it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cplex_wrapper.h"

namespace fuzz {

// The process's own directory under $TMPDIR (or /tmp), with its trailing
// slash: made on first use, removed with its files when the process exits
// normally (a crash leaves it behind, with the files of the crashing input).
const std::string& work_dir();

// Writes the bytes to work_dir() + name, replacing the file.
void write_input(const std::string& name, std::string_view data);
// Removes work_dir() + name when it exists.
void remove_input(const std::string& name);
// Removes every file of work_dir() but the solver log.
void clear_work_dir();
// True when work_dir() + name exists.
bool input_exists(const std::string& name);
// True when work_dir() holds a temporary output file (.fba_batch.XXXXXX.part).
bool temporary_files_left();
// The lines of work_dir() + name (without their newlines).
std::vector<std::string> read_lines(const std::string& name);

// The one model record of the process, allocated on first use (it is
// ~260 MB of untouched, zeroed memory) with an open solver environment whose
// log goes to a file in work_dir(); its working directory is work_dir().
// Standard output goes to /dev/null from then on, unless FBA_FUZZ_STDOUT is
// set in the environment (to see the driver's messages when reproducing).
CplexWrapper& record();
// Loads the five model files mat.txt, col_bound.txt, opt.txt, row_bound.txt
// and int.txt of work_dir() into record(); false when the load ended in a
// fatal failure.
bool load_model_files(int rows, int cols);
// Empties the solver log (it would otherwise grow with every input).
void truncate_solver_log();

// The input split at its first newline: the header line, and the rest.
struct Split {
    std::string_view header;
    std::string_view body;
};
Split split_header(std::string_view data);

// The integers of a header line, read as the driver reads numbers; missing
// ones are fallback.
std::vector<int> header_numbers(std::string_view header, std::size_t count, int fallback);

// The lines that fgets reads from text through a buffer of buffer_size
// bytes: each up to and including its newline, a longer one in chunks of
// buffer_size - 1 bytes.  None for a buffer_size below 2.
std::vector<std::string_view> fgets_lines(std::string_view text, std::size_t buffer_size);

// A line as the readers see it: up to its first NUL byte.
std::string c_text(std::string_view line);

// True when the C text of the line holds only white space.
bool blank(std::string_view line);

// count lines, each the given text.
std::string repeat_line(const char* line, int count);

[[noreturn]] void check_failed(const char* condition, const char* file, int line);

}  // namespace fuzz

// Ends the process through abort() when the condition is false: a broken
// invariant is a finding like a crash.
#define FUZZ_CHECK(condition)                                                    \
    do {                                                                         \
        if (!(condition)) ::fuzz::check_failed(#condition, __FILE__, __LINE__); \
    } while (0)
