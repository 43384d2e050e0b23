// Running the real program in a scratch directory, for end-to-end tests.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fba_test {

struct RunResult {
    int exit_status = -1;  // -1 when the process did not exit normally
    int signal = 0;        // the signal that ended the process, 0 when it exited
    std::string out;       // everything written to standard output
};

// Runs build/fba_batch with the given arguments (not including the program
// name) in the directory cwd, with standard input from /dev/null.
RunResult run_program(const std::vector<std::string>& args, const std::filesystem::path& cwd);

// A program started in the background: its process and the read end of a
// pipe from its standard output.
struct StartedProgram {
    pid_t pid = -1;
    int out_fd = -1;
};
// The signals that end a process by default and reach a run from outside
// it; the program removes its temporary files on each.
inline const std::vector<int> terminating_signals = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE,   SIGXCPU,
                                                     SIGXFSZ, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF};

// Starts build/fba_batch as run_program does and returns at once.  Its
// output must stay within a pipe's buffer (64 KB) until finish_program
// reads it, or the program waits.
// The program starts with the signals that end a process at their default
// action (and no core file), but for those in ignored_signals, which it starts with ignored
// (as nohup starts a program with SIGHUP ignored).
StartedProgram start_program(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                             const std::vector<int>& ignored_signals = {});
// Reads the program's output to its end and waits for the process.
RunResult finish_program(StartedProgram& program);

// As run_program, but the child process may write no regular file beyond
// file_size_limit bytes (RLIMIT_FSIZE), with SIGXFSZ ignored: a write past
// the limit fails with EFBIG, as on a full disk, instead of killing it.
RunResult run_with_file_size_limit(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                                   rlim_t file_size_limit);

// As run_program, but the program is killed by SIGALRM after the given
// seconds: a run that would hang (on a FIFO, say) fails instead of
// stopping the suite.  The seconds bound a hang, they time nothing.
RunResult run_with_watchdog(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                            unsigned seconds);

// True when the tests run as root, for whom permission bits do not stop a
// read or a write.
bool running_as_root();

// As run_with_file_size_limit, but when the tests run as root the program
// runs as the unprivileged user and group 65534 (nobody), so that permission
// bits bind it as they bind any user.  Exit status 126 when it could not
// become that user, 127 when that user cannot start the program.
RunResult run_unprivileged(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                           rlim_t file_size_limit = RLIM_INFINITY);
// When the tests run as root: gives the tree to user and group 65534, so that
// its files belong to the user that run_unprivileged runs the program as.
void hand_to_unprivileged_user(const std::filesystem::path& tree);
// False when run_unprivileged cannot start the program (the build lies in a
// directory that user 65534 may not enter).
bool unprivileged_runs_possible();

// The last line of a program's output, without its newline; output that
// does not end with a newline is returned whole, marked as such.
std::string last_line(const std::string& out);

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // The directory as a working-directory argument: with its trailing slash.
    std::string arg() const { return path_.string() + "/"; }
    std::filesystem::path file(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& content);

// Copies the files prob_<problem>_* of a sample model in examples/ (e_coli_core,
// salmonella) into dir.
void copy_sample_model(const std::string& model, int problem, const std::filesystem::path& dir);

// The directory of the sample models (examples/), with their expected/ values.
std::filesystem::path sample_models_dir();

// One line of an expected file: the independent solver's objective value
// (NaN for "None") and status.
struct ExpectedLine {
    double objective;
    int status;
};
std::vector<ExpectedLine> read_expected(const std::filesystem::path& path);

// The lines of a result or status file as numbers.
std::vector<double> read_values(const std::filesystem::path& path);

}  // namespace fba_test
