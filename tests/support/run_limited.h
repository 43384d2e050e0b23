// Running the real program with a limit on the size of the files it writes,
// for tests of write faults.
#pragma once

#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"

namespace fba_test {

// As run_program, but the child process may write no regular file beyond
// file_size_limit bytes (RLIMIT_FSIZE), with SIGXFSZ ignored: a write past
// the limit fails with EFBIG, as on a full disk, instead of killing it.
RunResult run_with_file_size_limit(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                                   rlim_t file_size_limit);

// True when the tests run as root, for whom permission bits do not stop a
// read or a write.
bool running_as_root();

}  // namespace fba_test
