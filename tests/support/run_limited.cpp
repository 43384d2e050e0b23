/*
 * Runs the program at FBA_BATCH_PATH in a forked child under a lowered file size limit, and
 * returns its standard output and exit status. The child sets up its descriptors, directory and
 * limit before exec, while the parent drains the pipe to its end and then reaps the child.
 */
#include "run_limited.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace fba_test {

RunResult run_with_file_size_limit(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                                   rlim_t file_size_limit) {
    // Everything the child needs is prepared before fork.
    std::string program = FBA_BATCH_PATH;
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
        if (chdir(directory.c_str()) != 0) _exit(127);
        // An ignored signal stays ignored across exec.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{file_size_limit, file_size_limit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The parent's copy of the write end has to go before the reading starts: read returns 0 only
    // once no write end is open, so the loop would otherwise never finish.
    close(pipe_fds[1]);
    RunResult result;
    char buffer[65536];
    ssize_t n;
    while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) result.out.append(buffer, static_cast<size_t>(n));
    close(pipe_fds[0]);
    int status = 0;
    // Waiting follows the reading, since a child with more output than the pipe holds would block
    // and never exit.
    waitpid(pid, &status, 0);
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool running_as_root() { return geteuid() == 0; }

}  // namespace fba_test
