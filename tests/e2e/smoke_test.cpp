/*
 * Runs the program once as a plain sweep on a scratch copy of a model and compares exit status,
 * printed text and status file with fixed values.
 */
#include <gtest/gtest.h>

#include "run_program.h"

using namespace fba_test;

TEST(Smoke, SweepOfEColiCoreMatchesIndependentSolver) {
    ScratchDir dir;
    copy_shared_model("e_coli_core", 1, dir.path());
    RunResult run = run_program({dir.arg(), "1", "72", "95", "0", "0"}, dir.path());
    EXPECT_EQ(run.exit_status, 0);
    // The whole output is compared, so even one extra line printed by the solver library fails
    // here.
    EXPECT_EQ(run.out, "work_dir: " + dir.arg() +
                           "\n NEW CPLEX WRAPPER \nPARAMS: output_result_vector = 0\n"
                           "** Cplex initialization completed **\n"
                           "\tCPXgetstat return 1 (optimal)\nObjective value = 8.739215e-01\n"
                           "FINISHED RUN OPT\nFINISHED APPEND\nFINISHED NON BATCH OPT\n");
    EXPECT_EQ(read_file(dir.file("prob_1_status_1.txt")), "1.000000e+00\n");
}
