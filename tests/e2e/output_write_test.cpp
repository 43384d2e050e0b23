// Output files: one that cannot be opened is found before the first solve
// ("file not found", exit status 1, every file as it was), and a run that
// would write vector lines but solves nothing empties its vector file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "run_program.h"

using namespace fba_test;

namespace {

const std::string earlier = "earlier\n";

// The arguments of lp3 runs after the working directory.
const std::vector<std::string> sweep_mode_1 = {"1", "2", "3", "1", "0"};
const std::vector<std::string> batch_in_skip_mode = {"1", "2", "3", "0", "1", "4", "3", "1"};

RunResult run_in(const ScratchDir& dir, std::vector<std::string> args) {
    args.insert(args.begin(), dir.arg());
    return run_program(args, dir.path());
}

}  // namespace

TEST(OutputFiles, FileThatCannotBeOpenedIsFoundBeforeTheFirstSolve) {
    struct Case {
        const std::vector<std::string>* args;
        const char* start;  // in the output names
        const char* blocked;
    };
    const Case cases[] = {
        {&sweep_mode_1, "1", "vector"},
        {&sweep_mode_1, "1", "result"},
        {&sweep_mode_1, "1", "status"},
        // Skip mode: items 4 and 5 are marked, so the first vector line
        // would come only with item 6.
        {&batch_in_skip_mode, "4", "vector"},
        {&batch_in_skip_mode, "4", "result"},
        {&batch_in_skip_mode, "4", "status"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.blocked) + " file of " + ((*c.args)[4] == "1" ? "a batch" : "a sweep"));
        ScratchDir dir;
        copy_fixture("lp3", dir.path());
        std::vector<std::string> names;
        for (const char* kind : {"result", "status", "vector"}) {
            std::string name = std::string("prob_1_") + kind + "_" + c.start + ".txt";
            // A directory in the place of a file makes every open of it fail,
            // whoever runs the tests.
            if (std::string(kind) == c.blocked) {
                std::filesystem::create_directory(dir.file(name));
            } else {
                write_file(dir.file(name), earlier);
                names.push_back(name);
            }
        }
        RunResult run = run_in(dir, *c.args);
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.out, startup_lines(dir.arg(), 1) + "file not found\n");
        for (const std::string& name : names) EXPECT_EQ(read_file(dir.file(name)), earlier) << name;
        expect_no_temporary_files(dir.path());
    }
}

TEST(OutputFiles, VectorFileIsNotNeededWithoutVectorLines) {
    ScratchDir dir;
    copy_fixture("lp3", dir.path());
    std::filesystem::create_directory(dir.file("prob_1_vector_1.txt"));
    RunResult run = run_in(dir, {"1", "2", "3", "0", "0"});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(dir.file("prob_1_result_1.txt")), "2.000000e+01\n6.000000e+00\n");
}

// The first vector line of a run empties the file; a run without one must
// too, or an earlier run's lines would stand beside the new results.
TEST(OutputFiles, RunWithoutSolvesEmptiesTheVectorFileItWouldWrite) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool no_objective;  // an empty objective file
        const char* vector_file;
        bool existed;
        std::string vector_after;
    };
    const Case cases[] = {
        {"SweepWithoutObjectivesMode1", {"1", "2", "3", "1", "0"}, true, "prob_1_vector_1.txt", true, ""},
        {"SweepWithoutObjectivesMode2", {"1", "2", "3", "2", "0"}, true, "prob_1_vector_1.txt", true, ""},
        {"SweepWithoutObjectivesCreatesIt", {"1", "2", "3", "1", "0"}, true, "prob_1_vector_1.txt", false, ""},
        {"SweepWithoutObjectivesMode0", {"1", "2", "3", "0", "0"}, true, "prob_1_vector_1.txt", true, earlier},
        {"SweepWithoutObjectivesMode3", {"1", "2", "3", "3", "0"}, true, "prob_1_vector_1.txt", true, earlier},
        {"BatchOfNoItemsMode1", {"1", "2", "3", "1", "1", "1", "0", "0"}, false, "prob_1_vector_1.txt", true, ""},
        {"BatchOfNoItemsInSkipMode", {"1", "2", "3", "0", "1", "1", "0", "1"}, false, "prob_1_vector_1.txt", true, ""},
        {"BatchOfNoItemsMode0", {"1", "2", "3", "0", "1", "1", "0", "0"}, false, "prob_1_vector_1.txt", true, earlier},
        // Items 4 and 5 are met by the base solution.
        {"BatchWithEveryItemMarked", {"1", "2", "3", "0", "1", "4", "2", "1"}, false, "prob_1_vector_4.txt", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        copy_fixture("lp3", dir.path());
        if (c.no_objective) write_file(dir.file("prob_1_opt.txt"), "");
        if (c.existed) write_file(dir.file(c.vector_file), earlier);
        RunResult run = run_in(dir, c.args);
        EXPECT_EQ(run.exit_status, 0) << run.out;
        ASSERT_TRUE(std::filesystem::exists(dir.file(c.vector_file)));
        EXPECT_EQ(read_file(dir.file(c.vector_file)), c.vector_after);
    }
}
