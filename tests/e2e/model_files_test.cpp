// What the model-file readers accept, as a whole run sees it.  Their
// failures are in tests/unit/model_files_test.cpp (each message) and
// tests/e2e/malformed_input_test.cpp (each whole run).
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"
#include "run_program.h"

using namespace fba_test;

TEST(ModelFiles, BlankLinesAndRepeatedBoundPairsAreAccepted) {
    ScratchDir dir;
    copy_fixture("lp3", dir.path());
    // Blank and white-space lines in the matrix and objective files are
    // skipped; a bound line of four tokens keeps its last pair; a later
    // objective line for the same entry replaces the earlier one.
    write_file(dir.file("prob_1_mat.txt"), "\n1 1 1\n  \t\n2 1 1\n1 2 1\n\r\n1 3 1\n2 3 1\n\n");
    write_file(dir.file("prob_1_opt.txt"), "1 1 3\n\n2 1 5\n2 1 2\n3 1 1\n   \n1 2 -1\n2 2 -1\n3 2 1\n");
    write_file(dir.file("prob_1_col_bound.txt"), "7 9 0 4\n0 5\n0 1000\n");
    RunResult run = run_program({dir.arg(), "1", "2", "3", "1", "0"}, dir.path());
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(dir.file("prob_1_result_1.txt")), "2.000000e+01\n6.000000e+00\n");
    EXPECT_EQ(read_file(dir.file("prob_1_vector_1.txt")),
              "4.000000e+00 4.000000e+00 0.000000e+00 \n0.000000e+00 0.000000e+00 6.000000e+00 \n");
}

TEST(ModelFiles, OnlyTheBareTokensAreInfiniteBounds) {
    // With both rows lifted to the infinite tokens, column 3's bounds alone
    // decide how far "max x3" (or "max -x3") goes.
    struct Case {
        const char* bounds;
        const char* coefficient;
        const char* result;  // empty: unbounded, the value is the solver's
        const char* status;
    };
    const Case cases[] = {
        {"0 1000.0", "1", "1.000000e+03\n", "1.000000e+00\n"},  // a finite 1000
        {"0 1e3", "1", "1.000000e+03\n", "1.000000e+00\n"},
        {"0 2.5", "1", "2.500000e+00\n", "1.000000e+00\n"},
        {"0 1000", "1", "", "3.000000e+00\n"},  // plus infinity
        {"0 1e20", "1", "", "3.000000e+00\n"},  // the same value as the token
        {"-1000.0 5", "-1", "1.000000e+03\n", "1.000000e+00\n"},
        {"-1000 5", "-1", "", "3.000000e+00\n"},  // minus infinity
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bounds) + ", coefficient " + c.coefficient);
        ScratchDir dir;
        copy_fixture("lp3", dir.path());
        write_file(dir.file("prob_1_col_bound.txt"), std::string("0 4\n0 5\n") + c.bounds + "\n");
        write_file(dir.file("prob_1_row_bound.txt"), "-1000 1000\n-1000 1000\n");
        write_file(dir.file("prob_1_opt.txt"), std::string("3 1 ") + c.coefficient + "\n");
        RunResult run = run_program({dir.arg(), "1", "2", "3", "0", "0"}, dir.path());
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(read_file(dir.file("prob_1_status_1.txt")), c.status);
        if (*c.result != '\0') {
            EXPECT_EQ(read_file(dir.file("prob_1_result_1.txt")), c.result);
        }
    }
}
