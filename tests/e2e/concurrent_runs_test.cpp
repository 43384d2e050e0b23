// Runs that share a model directory: two runs of one range at once, and a
// run killed at a random moment or ended by a signal.  A result or status
// file found under its final name must always be whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "run_program.h"

using namespace fba_test;

namespace {

// The 95 knockouts of e_coli_core: some tens of milliseconds a run.
std::vector<std::string> knockout_batch(const ScratchDir& dir) {
    return {dir.arg(), "1", "72", "95", "0", "1", "1", "95", "0"};
}

struct Files {
    std::string result;
    std::string status;
};

Files files_of(const ScratchDir& dir) {
    return {read_file(dir.file("prob_1_result_1.txt")), read_file(dir.file("prob_1_status_1.txt"))};
}

// The files of one run alone, for comparison.
Files whole_files() {
    ScratchDir dir;
    copy_sample_model("e_coli_core", 1, dir.path());
    RunResult run = run_program(knockout_batch(dir), dir.path());
    EXPECT_EQ(run.exit_status, 0);
    return files_of(dir);
}

}  // namespace

TEST(ConcurrentRuns, PairsOfOneRangeBothFinishWithWholeFiles) {
    const Files whole = whole_files();
    ASSERT_EQ(split_lines(whole.result).size(), 95u);
    ScratchDir dir;
    copy_sample_model("e_coli_core", 1, dir.path());
    for (int pair = 0; pair < 20; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair + 1));
        StartedProgram first = start_program(knockout_batch(dir), dir.path());
        StartedProgram second = start_program(knockout_batch(dir), dir.path());
        RunResult first_run = finish_program(first);
        RunResult second_run = finish_program(second);
        EXPECT_EQ(first_run.exit_status, 0) << last_line(first_run.out);
        EXPECT_EQ(second_run.exit_status, 0) << last_line(second_run.out);
        Files found = files_of(dir);
        EXPECT_EQ(found.result, whole.result);
        EXPECT_EQ(found.status, whole.status);
    }
    expect_no_temporary_files(dir.path());
}

// SIGKILL leaves no chance to clean up: a temporary file may remain, but
// the final names hold nothing or a whole file.
TEST(KilledRun, NeverLeavesAPartialFileUnderItsFinalName) {
    const Files whole = whole_files();
    // Kill moments spread over about one run's length; the length is taken
    // from a run here, and only spreads the moments.
    ScratchDir timing;
    copy_sample_model("e_coli_core", 1, timing.path());
    auto begin = std::chrono::steady_clock::now();
    run_program(knockout_batch(timing), timing.path());
    auto run_length = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);

    std::random_device seed_source;
    unsigned seed = seed_source();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long long> moment(0, run_length.count() * 6 / 5);
    ScratchDir dir;
    copy_sample_model("e_coli_core", 1, dir.path());
    for (int kill_number = 0; kill_number < 30; ++kill_number) {
        std::filesystem::remove(dir.file("prob_1_result_1.txt"));
        std::filesystem::remove(dir.file("prob_1_status_1.txt"));
        long long delay = moment(random);
        SCOPED_TRACE("killed after " + std::to_string(delay) + " us");
        StartedProgram program = start_program(knockout_batch(dir), dir.path());
        timespec pause{static_cast<time_t>(delay / 1000000), static_cast<long>(delay % 1000000) * 1000};
        nanosleep(&pause, nullptr);
        kill(program.pid, SIGKILL);
        finish_program(program);
        for (const auto& [name, content] : {std::pair{"prob_1_result_1.txt", whole.result},
                                            std::pair{"prob_1_status_1.txt", whole.status}}) {
            if (std::filesystem::exists(dir.file(name))) {
                EXPECT_EQ(read_file(dir.file(name)), content) << name;
            }
        }
    }
}

namespace {

int temporary_files_in(const ScratchDir& dir) {
    int found = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        if (entry.path().extension() == ".part") ++found;
    }
    return found;
}

bool still_running(pid_t pid) {
    siginfo_t info{};
    // WNOWAIT: the process is left for finish_program to collect.
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

}  // namespace

// What a batch scheduler sends at a time limit or a cancellation (SIGTERM;
// SIGXCPU at a CPU-time limit, SIGUSR1 or SIGUSR2 as a notice), a hang-up, a
// Ctrl-C or Ctrl-\, a reader of the output that went away (SIGPIPE), a
// file-size limit (SIGXFSZ) and an alarm: the run removes its temporary
// files, then ends as the signal ends a process, so that its exit status
// names the signal.
class SignalledRun : public testing::TestWithParam<int> {};

// Starts the 3,357 knockouts of the salmonella model, which are still being
// solved when the run's two temporary files have appeared, and returns then.
StartedProgram start_long_batch(const ScratchDir& dir, const std::vector<int>& ignored_signals = {}) {
    copy_sample_model("salmonella", 1, dir.path());
    write_file(dir.file("prob_1_result_1.txt"), "earlier\n");
    write_file(dir.file("prob_1_status_1.txt"), "earlier\n");
    StartedProgram program = start_program({dir.arg(), "1", "2435", "3357", "0", "1", "1", "3357", "0"}, dir.path(),
                                           ignored_signals);
    while (temporary_files_in(dir) < 2 && still_running(program.pid)) {
        timespec pause{0, 200000};
        nanosleep(&pause, nullptr);
    }
    EXPECT_EQ(temporary_files_in(dir), 2) << "the run ended before its temporary files were seen";
    return program;
}

TEST_P(SignalledRun, RemovesItsTemporaryFilesAndEndsByTheSignal) {
    const int signal_number = GetParam();
    ScratchDir dir;
    StartedProgram program = start_long_batch(dir);
    kill(program.pid, signal_number);
    RunResult run = finish_program(program);
    EXPECT_EQ(run.signal, signal_number) << "exit status " << run.exit_status << "; " << last_line(run.out);
    expect_no_temporary_files(dir.path());
    EXPECT_EQ(read_file(dir.file("prob_1_result_1.txt")), "earlier\n");
    EXPECT_EQ(read_file(dir.file("prob_1_status_1.txt")), "earlier\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalledRun, testing::ValuesIn(terminating_signals),
                         [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

// A run started with SIGHUP ignored, as nohup starts it, keeps it ignored:
// the hang-up, sent first and so delivered first, does not end it; the
// SIGTERM after it does.
TEST(IgnoredSignal, StaysIgnoredWhenTheRunStartsSo) {
    ScratchDir dir;
    StartedProgram program = start_long_batch(dir, {SIGHUP});
    kill(program.pid, SIGHUP);
    kill(program.pid, SIGTERM);
    RunResult run = finish_program(program);
    EXPECT_EQ(run.signal, SIGTERM) << "exit status " << run.exit_status;
    expect_no_temporary_files(dir.path());
}
