/*
 * Runs the program at FBA_BATCH_PATH as a child process and supplies the fixtures around it:
 * scratch directories, sample models and readers for the files. The blocking run functions pass
 * their variations through spawn to start, which forks and sets up the child, and then to
 * finish_program, which drains the pipe and reaps it. start_program returns between these two
 * halves, so its result must go to finish_program once, or the descriptor and the child are left
 * behind. A failing pipe or fork throws in the parent, while a failed setup step that is checked
 * in the child shows as exit status 126 or 127.
 */
#include "run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fba_test {

namespace {

constexpr uid_t unprivileged_id = 65534;  // nobody

// A file_size_limit of RLIM_INFINITY leaves the limit and SIGXFSZ as they are, and a watchdog of 0
// seconds sets no alarm.
StartedProgram start(const std::vector<std::string>& args, const std::filesystem::path& cwd, rlim_t file_size_limit,
                     bool unprivileged, unsigned watchdog_seconds = 0, const std::vector<int>& ignored_signals = {}) {
    // Everything the child needs is prepared before fork.
    std::string program = FBA_BATCH_PATH;
    // execv wants writable char pointers, so argv points into program and copies, which must stay
    // unchanged until exec. Arguments {"a", "b"} become {program, "a", "b", nullptr}.
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    argv.push_back(program.data());
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::string directory = cwd.string();

    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        close(pipe_fds[0]);
        dup2(pipe_fds[1], STDOUT_FILENO);
        close(pipe_fds[1]);
        int null_fd = open("/dev/null", O_RDONLY);
        if (null_fd >= 0) dup2(null_fd, STDIN_FILENO);
        // The program starts with the signals that end it at their default,
        // whatever the test runner ignores.
        for (int signal_number : terminating_signals) std::signal(signal_number, SIG_DFL);
        // A signal whose default action dumps core (SIGQUIT, SIGXCPU,
        // SIGXFSZ) leaves no core file in the test's directories.
        rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        // This follows the reset to SIG_DFL, which would otherwise undo it for a signal that is in
        // both lists.
        for (int signal_number : ignored_signals) std::signal(signal_number, SIG_IGN);
        if (unprivileged && geteuid() == 0) {
            // The user id goes last: once setuid has given up root, setgroups and setgid would be
            // refused.
            if (setgroups(0, nullptr) != 0 || setgid(unprivileged_id) != 0 || setuid(unprivileged_id) != 0) {
                _exit(126);
            }
        }
        // The directory is entered after the change of user, so one that the unprivileged user may
        // not enter ends here with 127.
        if (chdir(directory.c_str()) != 0) _exit(127);
        if (file_size_limit != RLIM_INFINITY) {
            // An ignored signal stays ignored across exec.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{file_size_limit, file_size_limit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        // A pending alarm survives exec.
        if (watchdog_seconds > 0) alarm(watchdog_seconds);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // While the parent held this write end, finish_program would never see the end of the output.
    close(pipe_fds[1]);
    return {pid, pipe_fds[0]};
}

RunResult spawn(const std::vector<std::string>& args, const std::filesystem::path& cwd, rlim_t file_size_limit,
                bool unprivileged, unsigned watchdog_seconds = 0) {
    StartedProgram program = start(args, cwd, file_size_limit, unprivileged, watchdog_seconds);
    return finish_program(program);
}

}  // namespace

StartedProgram start_program(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                             const std::vector<int>& ignored_signals) {
    return start(args, cwd, RLIM_INFINITY, false, 0, ignored_signals);
}

// The output is read to its end before waitpid, because a child blocked on a full pipe cannot
// exit. The descriptor is closed and the process reaped here, so a second call on the same program
// would work on stale values.
RunResult finish_program(StartedProgram& program) {
    RunResult result;
    char buffer[65536];
    ssize_t n;
    while ((n = read(program.out_fd, buffer, sizeof buffer)) > 0) result.out.append(buffer, static_cast<size_t>(n));
    close(program.out_fd);
    int status = 0;
    waitpid(program.pid, &status, 0);
    // A program that exits with 3 gives exit_status 3 and signal 0; one killed by the watchdog
    // gives -1 and SIGALRM.
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

RunResult run_with_file_size_limit(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                                   rlim_t file_size_limit) {
    return spawn(args, cwd, file_size_limit, false);
}

RunResult run_program(const std::vector<std::string>& args, const std::filesystem::path& cwd) {
    return spawn(args, cwd, RLIM_INFINITY, false);
}

RunResult run_with_watchdog(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                            unsigned seconds) {
    return spawn(args, cwd, RLIM_INFINITY, false, seconds);
}

RunResult run_unprivileged(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                           rlim_t file_size_limit) {
    return spawn(args, cwd, file_size_limit, true);
}

// Does nothing unless the tests run as root. lchown changes a symbolic link itself, not the file
// it points to, so nothing outside the tree changes hands through a link.
void hand_to_unprivileged_user(const std::filesystem::path& tree) {
    if (geteuid() != 0) return;
    auto give = [](const std::filesystem::path& path) {
        if (lchown(path.c_str(), unprivileged_id, unprivileged_id) != 0) {
            throw std::runtime_error("cannot hand over " + path.string());
        }
    };
    give(tree);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) give(entry.path());
}

bool unprivileged_runs_possible() {
    // The probe runs once, at the first call, and its answer is kept for the rest of the process.
    static const bool possible = [] {
        // The program, run without arguments, prints its parameter error
        // unless the unprivileged user cannot reach it.
        RunResult probe = spawn({}, "/", RLIM_INFINITY, true);
        return probe.exit_status == 1 && probe.out == "\nError in parameters\n";
    }();
    return possible;
}

bool running_as_root() { return geteuid() == 0; }

// The last line of the output, without its newline.
std::string last_line(const std::string& out) {
    if (out.empty() || out.back() != '\n') return "(no final newline) " + out;
    std::size_t end = out.size() - 1;
    // For "a\nb\n" end is 3, the search from 2 finds the newline at 1, and the result is "b". For
    // "\n" alone end is 0 and end - 1 wraps round to npos; the end == 0 test below then sets begin
    // to 0 and the line is empty.
    std::size_t begin = out.rfind('\n', end - 1);
    begin = begin == std::string::npos || end == 0 ? 0 : begin + 1;
    return out.substr(begin, end - begin);
}

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fba_test_XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in place, so pattern holds the real
    // path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // A test may have taken away the owner's rights to the directory, and without them its entries
    // could not be removed. Errors are dropped, as a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void write_file(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::filesystem::path sample_models_dir() { return FBA_SAMPLE_MODELS; }

void copy_sample_model(const std::string& model, int problem, const std::filesystem::path& dir) {
    // The closing underscore keeps problem 1 from matching the files of problem 12.
    std::string prefix = "prob_" + std::to_string(problem) + "_";
    for (const auto& entry : std::filesystem::directory_iterator(sample_models_dir() / model)) {
        std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.rfind(prefix, 0) == 0) {
            std::filesystem::copy_file(entry.path(), dir / name, std::filesystem::copy_options::overwrite_existing);
            // The mode is replaced, not extended, so the copy of a read-only sample can still be
            // rewritten by a test.
            std::filesystem::permissions(dir / name, std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_write);
        }
    }
}

std::vector<ExpectedLine> read_expected(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::vector<ExpectedLine> lines;
    std::string value;
    int status;
    while (in >> value >> status) {
        // A line "None 3" gives {NaN, 3}. NaN equals nothing, itself included, so callers have to
        // test for it with std::isnan.
        lines.push_back({value == "None" ? std::nan("") : std::stod(value), status});
    }
    return lines;
}

// Each line must begin with a number: std::stod throws on a blank line. The newline that ends the
// file adds no further line.
std::vector<double> read_values(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::vector<double> values;
    std::string line;
    while (std::getline(in, line)) values.push_back(std::stod(line));
    return values;
}

}  // namespace fba_test
