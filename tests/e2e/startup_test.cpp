// The command line and what a run prints before and after its mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "run_program.h"

using namespace fba_test;

namespace {

// The three-column LP of tests/fixtures/lp3 (2 rows), its sweep in full.
const char* const lp3_sweep_output =
    "\tCPXgetstat return 1 (optimal)\nObjective value = 2.000000e+01\nFINISHED RUN OPT\n"
    "\tCPXgetstat return 1 (optimal)\nObjective value = 6.000000e+00\nFINISHED RUN OPT\n"
    "FINISHED APPEND\nFINISHED NON BATCH OPT\n";

}  // namespace

TEST(CommandLine, TooFewArgumentsPrintOnlyTheParameterError) {
    ScratchDir dir;
    copy_fixture("lp3", dir.path());
    std::string d = dir.arg();
    const std::vector<std::vector<std::string>> cases = {
        {},
        {d},
        {d, "1", "2", "3", "0"},                 // five: the batch flag is missing
        {d, "1", "2", "3", "0", "1", "1", "9"},  // batch flag 1 without the skip flag
        {d, "1", "2", "3", "0", "2", "1"},       // any non-zero flag needs all nine
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(std::to_string(args.size()) + " arguments");
        RunResult run = run_program(args, dir.path());
        EXPECT_EQ(run.out, "\nError in parameters\n");
        EXPECT_EQ(run.exit_status, 1);
    }
    // The check comes before the solver is opened and before any file is read.
    EXPECT_FALSE(std::filesystem::exists(dir.file("MyCplexLog.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("prob_1_result_1.txt")));
}

TEST(CommandLine, CompleteSweepPrintsExactlyItsLines) {
    ScratchDir dir;
    copy_fixture("lp3", dir.path());
    RunResult run = run_program({dir.arg(), "1", "2", "3", "0", "0"}, dir.path());
    EXPECT_EQ(run.exit_status, 0);
    // Anything the solver library printed on its own would show up here.
    EXPECT_EQ(run.out, startup_lines(dir.arg(), 0) + lp3_sweep_output);
}

TEST(CommandLine, SkipFlagForcesVectorModeOne) {
    for (const char* mode : {"0", "2"}) {
        SCOPED_TRACE(std::string("vector mode ") + mode);
        ScratchDir dir;
        copy_fixture("lp3", dir.path());
        // Item 1 knocks out column 1; the lp3 columns are all continuous, so
        // mode 2 would write a lone newline instead of the values.
        RunResult run = run_program({dir.arg(), "1", "2", "3", mode, "1", "1", "1", "1"}, dir.path());
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.out.substr(0, startup_lines(dir.arg(), 1).size()), startup_lines(dir.arg(), 1));
        EXPECT_EQ(read_file(dir.file("prob_1_vector_1.txt")), "0.000000e+00 5.000000e+00 3.000000e+00 \n");
    }
}

// Only batch flag 1 runs the batch: any other flag runs the sweep, and the
// batch files are not read (here there are none).
TEST(CommandLine, BatchFlagOtherThanOneRunsTheSweep) {
    struct Case {
        const char* flag;
        const char* vector_mode;
        int printed_mode;
        const char* start;  // in the output names
        const char* other_start;
        const char* vectors;
    };
    const Case cases[] = {
        // Flag 0 ignores the batch arguments, the skip flag too: the vector
        // mode stays as given, and mode 2 on continuous columns writes empty lines.
        {"0", "2", 2, "1", "5", "\n\n"},
        // Any other flag runs the sweep under the batch start, its skip flag
        // forcing vector mode 1.
        {"2", "0", 1, "5", "1", "4.000000e+00 4.000000e+00 0.000000e+00 \n0.000000e+00 0.000000e+00 6.000000e+00 \n"},
        {"-1", "0", 1, "5", "1", "4.000000e+00 4.000000e+00 0.000000e+00 \n0.000000e+00 0.000000e+00 6.000000e+00 \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("batch flag ") + c.flag);
        ScratchDir dir;
        copy_fixture("lp3", dir.path());
        std::filesystem::remove(dir.file("prob_1_batch_lb.txt"));
        std::filesystem::remove(dir.file("prob_1_batch_ub.txt"));
        RunResult run = run_program({dir.arg(), "1", "2", "3", c.vector_mode, c.flag, "5", "3", "1"}, dir.path());
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.out, startup_lines(dir.arg(), c.printed_mode) + lp3_sweep_output);
        auto name = [](const char* kind, const char* start) {
            return std::string("prob_1_") + kind + "_" + start + ".txt";
        };
        EXPECT_EQ(read_file(dir.file(name("result", c.start))), "2.000000e+01\n6.000000e+00\n");
        EXPECT_EQ(read_file(dir.file(name("status", c.start))), "1.000000e+00\n1.000000e+00\n");
        EXPECT_EQ(read_file(dir.file(name("vector", c.start))), c.vectors);
        EXPECT_FALSE(std::filesystem::exists(dir.file(name("result", c.other_start))));
    }
}

TEST(CommandLine, NumbersAreReadAsStrtolReadsThem) {
    ScratchDir dir;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(FBA_FIXTURES) / "lp3")) {
        std::string name = entry.path().filename().string();
        std::filesystem::copy_file(entry.path(), dir.file("prob_-5_" + name.substr(std::string("prob_1_").size())));
    }
    RunResult run = run_program({dir.arg(), " -5", "2rows", "+3", "0x", "0"}, dir.path());
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, startup_lines(dir.arg(), 0) + lp3_sweep_output);
    EXPECT_EQ(read_file(dir.file("prob_-5_result_1.txt")), "2.000000e+01\n6.000000e+00\n");
}

TEST(WorkingDirectory, IsAPlainPrefixOfEveryFileName) {
    ScratchDir dir;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(FBA_FIXTURES) / "lp3")) {
        std::filesystem::copy_file(entry.path(), dir.file("run_" + entry.path().filename().string()));
    }
    std::string work_dir = dir.arg() + "run_";  // no separator is inserted
    RunResult run = run_program({work_dir, "1", "2", "3", "0", "0"}, dir.path());
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, startup_lines(work_dir, 0) + lp3_sweep_output);
    EXPECT_EQ(read_file(dir.file("run_prob_1_result_1.txt")), "2.000000e+01\n6.000000e+00\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("prob_1_result_1.txt")));
}

TEST(WorkingDirectory, EmptyMeansTheCurrentDirectory) {
    ScratchDir dir;
    copy_fixture("lp3", dir.path());
    RunResult run = run_program({"", "1", "2", "3", "0", "0"}, dir.path());
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, startup_lines("", 0) + lp3_sweep_output);
    EXPECT_EQ(read_file(dir.file("prob_1_status_1.txt")), "1.000000e+00\n1.000000e+00\n");
}

TEST(SolverLog, IsCreatedAfreshInTheCurrentDirectory) {
    ScratchDir models;
    ScratchDir current;
    copy_fixture("lp3", models.path());
    write_file(current.file("MyCplexLog.txt"), "a log of an earlier run\n");
    RunResult run = run_program({models.arg(), "1", "2", "3", "0", "0"}, current.path());
    EXPECT_EQ(run.exit_status, 0);
    ASSERT_TRUE(std::filesystem::exists(current.file("MyCplexLog.txt")));
    EXPECT_EQ(read_file(current.file("MyCplexLog.txt")).find("earlier run"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(models.file("MyCplexLog.txt")));
    EXPECT_TRUE(std::filesystem::exists(models.file("prob_1_result_1.txt")));
    EXPECT_FALSE(std::filesystem::exists(current.file("prob_1_result_1.txt")));
}

TEST(SolverLog, ThatCannotBeCreatedIsNoError) {
    ScratchDir dir;
    copy_fixture("lp3", dir.path());
    std::filesystem::create_directory(dir.file("MyCplexLog.txt"));
    RunResult run = run_program({dir.arg(), "1", "2", "3", "0", "0"}, dir.path());
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, startup_lines(dir.arg(), 0) + lp3_sweep_output);
}
