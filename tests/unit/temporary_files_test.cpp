// The signal handlers of the temporary files take over only signals at
// their default action.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "temporary_files.h"

namespace {

void harness_handler(int) {}

// In a child process, so that the handlers it installs stay there (and each
// test runs in a process of its own, where no earlier test installed them).
// Returns what the child found: 0 when every signal kept its handler.
int child_exit_status(void (*body)()) {
    pid_t child = fork();
    if (child == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

}  // namespace

// A fuzzing or profiling harness in the same process times its runs with
// SIGALRM or SIGPROF; had the run's handler replaced the harness's, its
// first timer would have ended the process.
TEST(TemporaryFiles, SignalsWithAHandlerOrIgnoredKeepIt) {
    int found = child_exit_status([] {
        std::signal(SIGALRM, harness_handler);
        std::signal(SIGPROF, harness_handler);
        std::signal(SIGHUP, SIG_IGN);
        temporary_files::release(temporary_files::reserve());
        if (std::signal(SIGALRM, SIG_DFL) != harness_handler) _exit(1);
        if (std::signal(SIGPROF, SIG_DFL) != harness_handler) _exit(2);
        if (std::signal(SIGHUP, SIG_DFL) != SIG_IGN) _exit(3);
        // A signal at its default is taken over.
        if (std::signal(SIGTERM, SIG_DFL) == SIG_DFL) _exit(4);
        _exit(0);
    });
    EXPECT_EQ(found, 0);
}
