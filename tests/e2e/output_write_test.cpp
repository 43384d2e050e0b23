// Output files that cannot be opened: "file not found", exit status 1, and
// whatever was complete before stays in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "run_program.h"

using namespace fba_test;

namespace {

// A directory in the place of a file makes every open of it fail, whoever
// runs the tests.
void block(const ScratchDir& dir, const std::string& name) { std::filesystem::create_directory(dir.file(name)); }

const char* const first_solve = "\tCPXgetstat return 1 (optimal)\nObjective value = 2.000000e+01\nFINISHED RUN OPT\n";
const char* const second_solve = "\tCPXgetstat return 1 (optimal)\nObjective value = 6.000000e+00\nFINISHED RUN OPT\n";

}  // namespace

TEST(OutputFiles, SweepEndsAtTheFirstFileItCannotOpen) {
    struct Case {
        const char* blocked;
        std::string output;  // after the start-up lines
        const char* result;  // null: left as it was
    };
    const Case cases[] = {
        {"prob_1_vector_1.txt", std::string(first_solve) + "file not found\n", nullptr},
        {"prob_1_result_1.txt.part", std::string(first_solve) + second_solve + "file not found\n", nullptr},
        // The result file is complete before the status file is opened.
        {"prob_1_status_1.txt.part", std::string(first_solve) + second_solve + "file not found\n",
         "2.000000e+01\n6.000000e+00\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocked);
        ScratchDir dir;
        copy_fixture("lp3", dir.path());
        write_file(dir.file("prob_1_result_1.txt"), "earlier\n");
        write_file(dir.file("prob_1_status_1.txt"), "earlier\n");
        block(dir, c.blocked);
        RunResult run = run_program({dir.arg(), "1", "2", "3", "1", "0"}, dir.path());
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.out, startup_lines(dir.arg(), 1) + c.output);
        EXPECT_EQ(read_file(dir.file("prob_1_result_1.txt")), c.result != nullptr ? c.result : "earlier\n");
        EXPECT_EQ(read_file(dir.file("prob_1_status_1.txt")), "earlier\n");
    }
}

TEST(OutputFiles, BatchWithoutItsResultFileEndsBeforeItsLastLine) {
    ScratchDir dir;
    copy_fixture("lp3", dir.path());
    block(dir, "prob_1_result_1.txt.part");
    RunResult run = run_program({dir.arg(), "1", "2", "3", "0", "1", "1", "1", "0"}, dir.path());
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.out, startup_lines(dir.arg(), 0) +
                           "START: BATCH 1\nMILP 1/1:\n\tCPXgetstat return 1 (optimal)\n"
                           "Objective value = 1.300000e+01\nfile not found\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("prob_1_status_1.txt")));
}

TEST(OutputFiles, BatchVectorFileThatCannotBeOpenedStopsAtTheFirstSolvedItem) {
    ScratchDir dir;
    copy_fixture("lp3", dir.path());
    block(dir, "prob_1_vector_4.txt");
    // Skip mode: items 4 and 5 are marked without a line, item 6 is solved.
    RunResult run = run_program({dir.arg(), "1", "2", "3", "0", "1", "4", "3", "1"}, dir.path());
    EXPECT_EQ(run.exit_status, 1);
    std::string startup = startup_lines(dir.arg(), 1);
    std::string before_solve = "START: BATCH 4\nBatch Skip Mode..\n\tCPXgetstat return 1 (optimal)\n"
                               "Objective value = 2.000000e+01\nMILP 1/3:\n\tSkipping..\nMILP 2/3:\n\tSkipping..\n"
                               "MILP 3/3:\n\tCPXgetstat return 2 (infeasible)\nObjective value = ";
    ASSERT_EQ(run.out.substr(0, startup.size() + before_solve.size()), startup + before_solve);
    std::vector<std::string> out = split_lines(run.out);
    EXPECT_EQ(out.back(), "file not found");
    EXPECT_EQ(out.size(), split_lines(startup + before_solve).size() + 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("prob_1_result_4.txt")));
}
