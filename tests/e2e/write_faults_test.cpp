// Faults of the output files: a full disk (a file-size limit that makes writes
// fail with EFBIG), an output path taken by a FIFO (a directory:
// output_write_test.cpp), a vector file in a missing directory, a read-only
// working directory, output files the user may not write or replace
// (write-protected, append-only, immutable, another user's in a sticky
// directory).  A fault must end the run with exit status 1 and a message, and
// leave no result or status file that looks complete: the file is either
// absent or as it was before the run, and no temporary file remains.  A file
// that cannot be opened is found before the first solve.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "file_flags.h"
#include "run_program.h"

namespace fs = std::filesystem;
using namespace fba_test;

namespace {

// max of three objectives over x1 + x2 - x3 = 0, x1 + x2 <= 10,
// 0 <= x1 <= 4, x2, x3 >= 0: 10, 4 and 10.  Batch items 1 to 3 have no
// increments.  Each result or status line has 13 bytes, a vector line 40.
void write_model(const fs::path& dir) {
    write_file(dir / "prob_1_mat.txt", "1 1 1\n2 1 1\n1 2 1\n2 2 1\n1 3 -1\n");
    write_file(dir / "prob_1_col_bound.txt", "0 4\n0 1000\n0 1000\n");
    write_file(dir / "prob_1_opt.txt", "3 1 1\n1 2 1\n2 3 1\n");
    write_file(dir / "prob_1_row_bound.txt", "0 0\n-1000 10\n");
    write_file(dir / "prob_1_int.txt", "0\n0\n0\n");
    write_file(dir / "prob_1_batch_lb.txt", "");
    write_file(dir / "prob_1_batch_ub.txt", "");
}

const std::string sweep_results = "1.000000e+01\n4.000000e+00\n1.000000e+01\n";
const std::string batch_results = "1.000000e+01\n1.000000e+01\n1.000000e+01\n";
const std::string all_optimal = "1.000000e+00\n1.000000e+00\n1.000000e+00\n";

constexpr rlim_t no_limit = RLIM_INFINITY;

struct Case {
    std::string name;
    std::vector<std::string> args;  // "{dir}": the working directory
    rlim_t file_size_limit = no_limit;
    std::function<void(const fs::path&)> prepare;  // in the working directory, before the run
    int exit_status = 1;
    std::string last_line;  // exact; "{dir}" as in args
    // After the run: the content of each file, or nullopt for a file that
    // must not exist (a directory put in its place counts as absent).
    std::optional<std::string> result;
    std::optional<std::string> status;
    std::optional<std::string> vector;  // checked when set
    bool before_first_solve = false;    // the run ends before it solves anything
    bool needs_non_root = false;
    bool needs_root = false;  // to give files to another user than the program's
    // Attribute flags (chattr +a, +i) set after prepare on these entries of
    // the working directory ("" is the directory itself); the row is
    // skipped where the filesystem refuses them.
    std::vector<std::pair<std::string, int>> file_flags;
    unsigned watchdog_seconds = 0;  // > 0: a run that hangs is killed after so long
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

Case make(std::string name, std::vector<std::string> args, rlim_t file_size_limit = no_limit) {
    Case c;
    c.name = std::move(name);
    c.args = std::move(args);
    c.file_size_limit = file_size_limit;
    return c;
}

const std::vector<std::string> sweep = {"{dir}", "1", "2", "3", "0", "0"};
const std::vector<std::string> sweep_with_vectors = {"{dir}", "1", "2", "3", "1", "0"};
const std::vector<std::string> batch = {"{dir}", "1", "2", "3", "0", "1", "1", "3", "0"};
const std::vector<std::string> batch_in_skip_mode = {"{dir}", "1", "2", "3", "0", "1", "1", "3", "1"};

std::function<void(const fs::path&)> directory_at(const std::string& name) {
    return [=](const fs::path& dir) { fs::create_directory(dir / name); };
}

// An output file that cannot be opened: "file not found" before any solve.
Case found_before_first_solve(std::string name, std::vector<std::string> args,
                              std::function<void(const fs::path&)> prepare, bool needs_non_root = false) {
    Case c = make(std::move(name), std::move(args));
    c.prepare = std::move(prepare);
    c.last_line = "file not found";
    c.before_first_solve = true;
    c.needs_non_root = needs_non_root;
    return c;
}

void read_only_directory(const fs::path& dir) { fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec); }

void earlier_files(const fs::path& dir) {
    write_file(dir / "prob_1_result_1.txt", "earlier\n");
    write_file(dir / "prob_1_status_1.txt", "earlier\n");
}

std::vector<Case> cases() {
    std::vector<Case> rows;
    {
        Case c = make("GenerousLimitFinishes", sweep, 1 << 20);
        c.exit_status = 0;
        c.last_line = "FINISHED NON BATCH OPT";
        c.result = sweep_results;
        c.status = all_optimal;
        rows.push_back(c);
    }
    {
        // 39 bytes of results against a limit of 20.
        Case c = make("SweepResultFileBeyondTheSizeLimit", sweep, 20);
        c.last_line = "Error writing file {dir}prob_1_result_1.txt";
        rows.push_back(c);
    }
    {
        Case c = make("BatchResultFileBeyondTheSizeLimit", batch, 20);
        c.last_line = "Error writing file {dir}prob_1_result_1.txt";
        rows.push_back(c);
    }
    {
        // An earlier run's complete files stay as they were.
        Case c = make("EarlierFilesKeptWhenTheResultFileFails", sweep, 20);
        c.prepare = [](const fs::path& dir) {
            write_file(dir / "prob_1_result_1.txt", "earlier\n");
            write_file(dir / "prob_1_status_1.txt", "earlier\n");
        };
        c.last_line = "Error writing file {dir}prob_1_result_1.txt";
        c.result = "earlier\n";
        c.status = "earlier\n";
        rows.push_back(c);
    }
    {
        // The first vector line (40 bytes) fits in 60, the second does not.
        Case c = make("VectorFileBeyondTheSizeLimit", sweep_with_vectors, 60);
        c.last_line = "Error writing file {dir}prob_1_vector_1.txt";
        rows.push_back(c);
    }
    // A directory at an output file's name: tests/e2e/output_write_test.cpp.
    rows.push_back(found_before_first_solve("ResultFileNameTakenByAFifo", batch, [](const fs::path& dir) {
        mkfifo((dir / "prob_1_result_1.txt").c_str(), 0600);
    }));
    {
        // Every run's temporary file has a name of its own: a leftover one
        // of that name (here a directory) is in nobody's way.
        Case c = make("LeftoverTemporaryFileName", sweep);
        c.prepare = directory_at(".fba_batch.AAAAAA.part");
        c.exit_status = 0;
        c.last_line = "FINISHED NON BATCH OPT";
        c.result = sweep_results;
        c.status = all_optimal;
        rows.push_back(c);
    }
    // The vector file's name leads into a directory that does not exist.
    rows.push_back(found_before_first_solve("VectorFileInAMissingDirectory", sweep_with_vectors,
                                            [](const fs::path& dir) {
                                                fs::create_symlink(dir / "missing" / "vectors.txt",
                                                                   dir / "prob_1_vector_1.txt");
                                            }));
    {
        // The probe of the vector file must not wait for a reader.
        Case c = found_before_first_solve("VectorFileNameTakenByAFifo", sweep_with_vectors, [](const fs::path& dir) {
            mkfifo((dir / "prob_1_vector_1.txt").c_str(), 0600);
        });
        c.watchdog_seconds = 60;
        rows.push_back(c);
    }
    // Files that the user may write but that no rename can replace: found
    // before the first solve, not after the last one.
    for (const auto& [name, entry, flag] : {std::tuple{"AppendOnlyStatusFile", "prob_1_status_1.txt", FS_APPEND_FL},
                                           std::tuple{"ImmutableResultFile", "prob_1_result_1.txt", FS_IMMUTABLE_FL},
                                           std::tuple{"AppendOnlyWorkingDirectory", "", FS_APPEND_FL}}) {
        Case c = found_before_first_solve(name, batch, earlier_files);
        c.file_flags = {{entry, flag}};
        c.result = "earlier\n";
        c.status = "earlier\n";
        rows.push_back(c);
    }
    {
        // Another user's files, writable by all, in a sticky directory (like
        // /tmp) of that user's: only they may replace them.
        Case c = found_before_first_solve(
            "StickyDirectoryEntriesOfAnotherUser", batch,
            [](const fs::path& dir) {
                earlier_files(dir);
                for (const fs::path& path : {dir, dir / "prob_1_result_1.txt", dir / "prob_1_status_1.txt"}) {
                    if (chown(path.c_str(), 0, 0) != 0) throw std::runtime_error("chown failed");
                }
                fs::permissions(dir / "prob_1_result_1.txt", static_cast<fs::perms>(0666));
                fs::permissions(dir / "prob_1_status_1.txt", static_cast<fs::perms>(0666));
                fs::permissions(dir, static_cast<fs::perms>(01777));
            },
            true);
        c.needs_root = true;
        c.result = "earlier\n";
        c.status = "earlier\n";
        rows.push_back(c);
    }
    rows.push_back(found_before_first_solve("ReadOnlyWorkingDirectory", sweep, read_only_directory, true));
    rows.push_back(found_before_first_solve("ReadOnlyWorkingDirectoryBatchInSkipMode", batch_in_skip_mode,
                                            read_only_directory, true));
    // Files the user may not write are neither replaced nor appended to.
    for (const char* name : {"prob_1_result_1.txt", "prob_1_status_1.txt", "prob_1_vector_1.txt"}) {
        std::string kind = std::string(name).substr(7, 6);
        kind[0] = static_cast<char>(kind[0] - 'a' + 'A');
        Case c = found_before_first_solve(
            "WriteProtected" + kind + "File", sweep_with_vectors,
            [name = std::string(name)](const fs::path& dir) {
                for (const char* file : {"prob_1_result_1.txt", "prob_1_status_1.txt", "prob_1_vector_1.txt"}) {
                    write_file(dir / file, "earlier\n");
                }
                hand_to_unprivileged_user(dir);
                fs::permissions(dir / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            },
            true);
        c.result = "earlier\n";
        c.status = "earlier\n";
        c.vector = "earlier\n";
        rows.push_back(c);
    }
    return rows;
}

std::string substitute(std::string text, const std::string& dir) {
    for (std::size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at + dir.size())) {
        text.replace(at, 5, dir);
    }
    return text;
}

void expect_file(const fs::path& path, const std::optional<std::string>& content) {
    if (content.has_value()) {
        ASSERT_TRUE(fs::is_regular_file(path)) << path;
        EXPECT_EQ(read_file(path), *content) << path;
    } else {
        EXPECT_FALSE(fs::is_regular_file(path)) << path << " holds: " << read_file(path);
    }
}

class WriteFaults : public ::testing::TestWithParam<Case> {};

TEST_P(WriteFaults, MessageExitStatusAndNoCompleteLookingFile) {
    const Case& c = GetParam();
    // Permission bits do not stop root: as root such a row runs the program
    // as an unprivileged user that owns the files.
    if (c.needs_non_root && running_as_root() && !unprivileged_runs_possible()) {
        GTEST_SKIP() << "the unprivileged user cannot start the program";
    }
    if (c.needs_root && !running_as_root()) GTEST_SKIP() << "only root may give files to another user";
    ScratchDir scratch;
    // The program runs in its own directory, so that its solver log is not
    // among the files checked.
    fs::path dir = scratch.path() / "run";
    fs::path cwd = scratch.path() / "cwd";
    fs::create_directory(dir);
    fs::create_directory(cwd);
    write_model(dir);
    if (c.needs_non_root) hand_to_unprivileged_user(scratch.path());
    if (c.prepare) c.prepare(dir);
    for (const auto& [entry, flags] : c.file_flags) {
        if (!set_file_flags(dir / entry, flags)) GTEST_SKIP() << "the filesystem refuses chattr here";
    }

    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(substitute(arg, dir.string() + "/"));
    RunResult run = c.watchdog_seconds > 0 ? run_with_watchdog(args, cwd, c.watchdog_seconds)
                    : c.needs_non_root     ? run_unprivileged(args, cwd, c.file_size_limit)
                                           : run_with_file_size_limit(args, cwd, c.file_size_limit);
    for (const auto& [entry, flags] : c.file_flags) set_file_flags(dir / entry, 0);
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);

    EXPECT_EQ(run.exit_status, c.exit_status) << run.out;
    EXPECT_EQ(last_line(run.out), substitute(c.last_line, dir.string() + "/"));
    expect_file(dir / "prob_1_result_1.txt", c.result);
    expect_file(dir / "prob_1_status_1.txt", c.status);
    if (c.vector.has_value()) expect_file(dir / "prob_1_vector_1.txt", c.vector);
    if (c.before_first_solve) {
        EXPECT_EQ(run.out.find("CPXgetstat"), std::string::npos) << run.out;
    }
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            EXPECT_NE(entry.path().extension(), ".part") << entry.path();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WriteFaults, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// The limit itself: a write past it fails instead of killing the program,
// so the cases above test the program's handling and not the harness.
TEST(FileSizeLimit, LimitsTheChildAndNotTheTest) {
    ScratchDir scratch;
    write_model(scratch.path());
    RunResult run = run_with_file_size_limit({scratch.arg(), "1", "2", "3", "1", "0"}, scratch.path(), 60);
    EXPECT_EQ(run.exit_status, 1) << "a signal would give -1";
    EXPECT_EQ(fs::file_size(scratch.file("prob_1_vector_1.txt")), 60u);
    write_file(scratch.file("big.txt"), std::string(1000, 'x'));
    EXPECT_EQ(fs::file_size(scratch.file("big.txt")), 1000u);
}

}  // namespace
