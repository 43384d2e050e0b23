// Turning the model files into the solver problem: what the solver's data
// check refuses, the type codes, and the row senses.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "e2e_support.h"
#include "run_program.h"

using namespace fba_test;

TEST(ProblemBuild, DataTheSolverRefusesEndsTheRunAtTheLoad) {
    struct Case {
        const char* name;
        const char* file;
        const char* content;
    };
    // Changes of the lp3 model (3 columns, 2 rows; column 1 in rows 1 and 2,
    // column 2 in row 1, column 3 in rows 1 and 2).
    const Case cases[] = {
        {"column without entries", "prob_1_mat.txt", "1 1 1\n2 1 1\n1 3 1\n2 3 1\n"},
        {"columns out of order", "prob_1_mat.txt", "1 2 1\n1 1 1\n2 1 1\n1 3 1\n2 3 1\n"},
        {"one column split in two runs", "prob_1_mat.txt", "1 1 1\n1 2 1\n2 1 1\n1 3 1\n2 3 1\n"},
        {"row twice in one column", "prob_1_mat.txt", "1 1 1\n1 1 2\n1 2 1\n1 3 1\n2 3 1\n"},
        {"matrix value not a number", "prob_1_mat.txt", "1 1 1\n2 1 nan\n1 2 1\n1 3 1\n2 3 1\n"},
        {"column bound not a number", "prob_1_col_bound.txt", "0 4\nnan 5\n0 1000\n"},
        {"row bound not a number", "prob_1_row_bound.txt", "-1000 8\n1 nan\n"},
    };
    const std::regex populate_failure(R"(Could not populate LP\. status = (-?\d+), error = [^\n]* \n)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        copy_fixture("lp3", dir.path());
        write_file(dir.file(c.file), c.content);
        RunResult run = run_program({dir.arg(), "1", "2", "3", "0", "0"}, dir.path());
        EXPECT_EQ(run.exit_status, 1);
        std::string startup = startup_lines(dir.arg(), 0);
        ASSERT_EQ(run.out.substr(0, startup.size()), startup);
        std::string message = run.out.substr(startup.size());
        std::smatch match;
        ASSERT_TRUE(std::regex_match(message, match, populate_failure)) << message;
        EXPECT_NE(std::stoi(match[1].str()), 0);
        EXPECT_FALSE(std::filesystem::exists(dir.file("prob_1_result_1.txt")));
        EXPECT_FALSE(std::filesystem::exists(dir.file("prob_1_status_1.txt")));
    }
}

TEST(ProblemBuild, NegativeTypeCodeIsRefusedWithItsColumnIndex) {
    struct Case {
        const char* fixture;
        const char* types;
        const char* message;
    };
    const Case cases[] = {
        {"lp3", "0\n-1\n0\n", "Variable type index 1 arrived from the variable file is not C or I or B\n"},
        {"mip", "1\n2\n-3\n", "Variable type index 2 arrived from the variable file is not C or I or B\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.types);
        ScratchDir dir;
        copy_fixture(c.fixture, dir.path());
        write_file(dir.file("prob_1_int.txt"), c.types);
        std::string rows = c.fixture == std::string("lp3") ? "2" : "1";
        RunResult run = run_program({dir.arg(), "1", rows, "3", "0", "0"}, dir.path());
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.out, startup_lines(dir.arg(), 0) + c.message);
        EXPECT_FALSE(std::filesystem::exists(dir.file("prob_1_result_1.txt")));
    }
}

TEST(ProblemBuild, TypeCodesGiveContinuousIntegerAndBinaryColumns) {
    // The mip fixture maximises 2a + 3b + c over a + b + c <= 4.5 with a
    // integer in [0, 10], c in [0, 0.7]; b's bounds here are 0 and 5, so
    // only a binary b stops at 1.
    struct Case {
        const char* code_of_b;
        const char* result;
        const char* status;
    };
    const Case cases[] = {
        {"0", "1.350000e+01\n", "1.000000e+00\n"},  // b = 4.5, a = 0
        {"1", "1.250000e+01\n", "1.000000e+00\n"},  // b = 4, c = 0.5
        {"2", "9.500000e+00\n", "1.000000e+00\n"},  // b = 1, a = 3, c = 0.5
        {"7", "9.500000e+00\n", "1.000000e+00\n"},  // any code above 1 is binary
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("type code ") + c.code_of_b);
        ScratchDir dir;
        copy_fixture("mip", dir.path());
        write_file(dir.file("prob_1_col_bound.txt"), "0 10\n0 5\n0 0.7\n");
        write_file(dir.file("prob_1_int.txt"), std::string("1\n") + c.code_of_b + "\n0\n");
        write_file(dir.file("prob_1_opt.txt"), "1 1 2\n2 1 3\n3 1 1\n");
        RunResult run = run_program({dir.arg(), "1", "1", "3", "0", "0"}, dir.path());
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(read_file(dir.file("prob_1_result_1.txt")), c.result);
        EXPECT_EQ(read_file(dir.file("prob_1_status_1.txt")), c.status);
    }
}

TEST(ProblemBuild, AllContinuousModelIsSolvedAsAnLp) {
    ScratchDir dir;
    copy_fixture("mip", dir.path());
    write_file(dir.file("prob_1_int.txt"), "0\n\n0\n");  // a blank type line is code 0
    write_file(dir.file("prob_1_opt.txt"), "1 1 2\n2 1 3\n3 1 1\n");
    RunResult run = run_program({dir.arg(), "1", "1", "3", "0", "0"}, dir.path());
    EXPECT_EQ(run.exit_status, 0);
    // b = 1, a = 3.5: the LP status line and objective line, no MIP ones.
    EXPECT_EQ(run.out, startup_lines(dir.arg(), 0) +
                           "\tCPXgetstat return 1 (optimal)\nObjective value = 1.000000e+01\nFINISHED RUN OPT\n"
                           "FINISHED APPEND\nFINISHED NON BATCH OPT\n");
}

TEST(ProblemBuild, RowBoundsBecomeSensesRightHandSidesAndRanges) {
    // Row 2 of lp3 holds x1 + x3; the objective 3 x1 + 2 x2 + x3 under
    // x1 + x2 + x3 <= 8, x1 <= 4, x2 <= 5 reaches 20 at (4, 4, 0).
    struct Case {
        const char* row2;
        const char* result;  // empty: infeasible, the value is the solver's
        const char* status;
    };
    const Case cases[] = {
        {"1 6", "2.000000e+01\n", "1.000000e+00\n"},         // range, not binding
        {"-1000 3", "1.900000e+01\n", "1.000000e+00\n"},     // at most 3: (3, 5, 0)
        {"6 1000", "1.800000e+01\n", "1.000000e+00\n"},      // at least 6: (4, 2, 2)
        {"2 2", "1.600000e+01\n", "1.000000e+00\n"},         // equal to 2: (2, 5, 0)
        {"5 5.5", "1.900000e+01\n", "1.000000e+00\n"},       // range, lower end binding: (4, 3, 1)
        {"1 3", "1.900000e+01\n", "1.000000e+00\n"},         // range, upper end binding: (3, 5, 0)
        {"-1000 1000", "2.000000e+01\n", "1.000000e+00\n"},  // no bound at all
        {"1000 1000", "", "2.000000e+00\n"},                 // at least 1e20
        {"-1000 -1000", "", "2.000000e+00\n"},               // at most -1e20
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row2);
        ScratchDir dir;
        copy_fixture("lp3", dir.path());
        write_file(dir.file("prob_1_row_bound.txt"), std::string("-1000 8\n") + c.row2 + "\n");
        write_file(dir.file("prob_1_opt.txt"), "1 1 3\n2 1 2\n3 1 1\n");
        RunResult run = run_program({dir.arg(), "1", "2", "3", "0", "0"}, dir.path());
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(read_file(dir.file("prob_1_status_1.txt")), c.status);
        if (*c.result != '\0') {
            EXPECT_EQ(read_file(dir.file("prob_1_result_1.txt")), c.result);
        }
    }
}
