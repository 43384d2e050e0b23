// The objective sweep: one solve per objective vector, the result, status
// and vector files, and the sample models against the independent solver.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "run_program.h"

using namespace fba_test;

namespace {

// The tabs, the status number and the wording are part of what the tests compare, since several of
// them match the program's whole output as one string. The number printed here is not always the
// number recorded: 101 reaches the status file as 1.
const char* const lp_optimal = "\tCPXgetstat return 1 (optimal)\n";
const char* const mip_optimal = "\tCPXgetstat return 101 (integer optimal solution)\n";

// Arguments go to the program as text, in its command-line order: model directory, problem number,
// rows, columns, vector mode. The final "0" selects the run that ends with FINISHED NON BATCH OPT.
// The scratch directory is also the working directory, so whatever the program writes there goes
// with it.
RunResult sweep(const ScratchDir& dir, const char* rows, const char* cols, const char* mode) {
    return run_program({dir.arg(), "1", rows, cols, mode, "0"}, dir.path());
}

}  // namespace

TEST(Sweep, LpWritesEveryFileByteForByte) {
    ScratchDir dir;
    copy_fixture("lp3", dir.path());
    RunResult run = sweep(dir, "2", "3", "1");
    EXPECT_EQ(run.exit_status, 0);
    // The complete output is compared, so an extra, missing or reordered line fails the test. An
    // LP's objective line has no leading tab, while a MIP's has one; startup_lines gets 1 for this
    // LP and 0 for the MIP fixtures.
    EXPECT_EQ(run.out, startup_lines(dir.arg(), 1) + lp_optimal + "Objective value = 2.000000e+01\nFINISHED RUN OPT\n" +
                           lp_optimal + "Objective value = 6.000000e+00\nFINISHED RUN OPT\n" +
                           "FINISHED APPEND\nFINISHED NON BATCH OPT\n");
    EXPECT_EQ(read_file(dir.file("prob_1_result_1.txt")), "2.000000e+01\n6.000000e+00\n");
    EXPECT_EQ(read_file(dir.file("prob_1_status_1.txt")), "1.000000e+00\n1.000000e+00\n");
    // Each value is followed by a space, the last one too, so a line for three columns has 3 * 13
    // + 1 = 40 bytes with its newline.
    EXPECT_EQ(read_file(dir.file("prob_1_vector_1.txt")),
              "4.000000e+00 4.000000e+00 0.000000e+00 \n0.000000e+00 0.000000e+00 6.000000e+00 \n");
    expect_no_temporary_files(dir.path());
}

// Mode 1 writes the value of each column, mode 2 only integer and binary columns as whole numbers,
// and 0, 3 and -1 leave the vector file alone. Mode 2 on a pure LP still writes one line per
// vector, which is why that row expects two bare newlines and not the stale text.
TEST(Sweep, VectorModes) {
    struct Case {
        const char* fixture;
        const char* rows;
        const char* mode;
        const char* vector_file;  // after a run that found "stale\n" there
    };
    const Case cases[] = {
        {"lp3", "2", "0", "stale\n"},
        {"lp3", "2", "3", "stale\n"},
        {"lp3", "2", "-1", "stale\n"},
        {"lp3", "2", "1", "4.000000e+00 4.000000e+00 0.000000e+00 \n0.000000e+00 0.000000e+00 6.000000e+00 \n"},
        {"lp3", "2", "2", "\n\n"},  // no integer or binary column: empty lines
        {"mip", "1", "1", "3.000000e+00 1.000000e+00 5.000000e-01 \n0.000000e+00 0.000000e+00 7.000000e-01 \n"},
        {"mip", "1", "2", "1 1 \n0 0 \n"},  // the integer and the binary column only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " in vector mode " + c.mode);
        ScratchDir dir;
        copy_fixture(c.fixture, dir.path());
        // The seeded text tells three outcomes apart: left untouched, replaced, or appended to.
        // Without it an ignored file and an unwritten one would look alike.
        write_file(dir.file("prob_1_vector_1.txt"), "stale\n");
        RunResult run = sweep(dir, c.rows, "3", c.mode);
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(read_file(dir.file("prob_1_vector_1.txt")), c.vector_file);
        EXPECT_EQ(read_file(dir.file("prob_1_status_1.txt")), "1.000000e+00\n1.000000e+00\n");
    }
    // The loop shows that mode 0 does not change an existing vector file; this run, without a
    // seeded one, shows that it does not create one either.
    ScratchDir dir;
    copy_fixture("lp3", dir.path());
    sweep(dir, "2", "3", "0");
    EXPECT_FALSE(std::filesystem::exists(dir.file("prob_1_vector_1.txt")));
}

TEST(Sweep, ObjectiveNumberWithoutEntriesIsAZeroVector) {
    ScratchDir dir;
    copy_fixture("lp3", dir.path());
    // Each line is column, vector, coefficient. Vector 1 is 3 x1 + 2 x2, worth 3 * 4 + 2 * 4 = 20
    // at the optimum checked below. The highest vector number sets the count, so the gap at 2 is
    // still solved and takes its own line in each file.
    write_file(dir.file("prob_1_opt.txt"), "1 1 3\n2 1 2\n3 1 1\n3 3 1\n");  // vectors 1 and 3
    RunResult run = sweep(dir, "2", "3", "1");
    EXPECT_EQ(run.exit_status, 0);
    // Vector 3 is "max x3" with x1 + x3 <= 6: 6 at x1 = 0.
    EXPECT_EQ(read_file(dir.file("prob_1_result_1.txt")), "2.000000e+01\n0.000000e+00\n6.000000e+00\n");
    EXPECT_EQ(read_file(dir.file("prob_1_status_1.txt")), "1.000000e+00\n1.000000e+00\n1.000000e+00\n");
    std::vector<std::string> lines = split_lines(read_file(dir.file("prob_1_vector_1.txt")));
    // An assertion that stops the test, because the lines are indexed next.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "4.000000e+00 4.000000e+00 0.000000e+00 ");
    // With a zero objective each feasible point is optimal, so only the width is compared: three
    // values of 12 characters and a space each, 39 in all.
    EXPECT_EQ(lines[1].size(), lines[0].size());  // any optimum of the zero vector
    std::vector<std::string> out = split_lines(run.out);
    EXPECT_EQ(std::count(out.begin(), out.end(), "FINISHED RUN OPT"), 3);
}

TEST(Sweep, NoObjectiveVectorWritesEmptyFiles) {
    ScratchDir dir;
    copy_fixture("lp3", dir.path());
    write_file(dir.file("prob_1_opt.txt"), "");
    // Earlier content in all three files makes the empty strings below meaningful: a run with
    // nothing to solve must still clear old results, or they would pass for its own.
    write_file(dir.file("prob_1_result_1.txt"), "earlier\n");
    write_file(dir.file("prob_1_status_1.txt"), "earlier\n");
    write_file(dir.file("prob_1_vector_1.txt"), "earlier\n");
    RunResult run = sweep(dir, "2", "3", "1");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, startup_lines(dir.arg(), 1) + "FINISHED APPEND\nFINISHED NON BATCH OPT\n");
    EXPECT_EQ(read_file(dir.file("prob_1_result_1.txt")), "");
    EXPECT_EQ(read_file(dir.file("prob_1_status_1.txt")), "");
    EXPECT_EQ(read_file(dir.file("prob_1_vector_1.txt")), "");  // no line, emptied all the same
}

TEST(Sweep, MipRecordsIntegerOptimalAsOne) {
    ScratchDir dir;
    copy_fixture("mip", dir.path());
    RunResult run = sweep(dir, "1", "3", "0");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, startup_lines(dir.arg(), 0) + mip_optimal + "\tObjective value = 9.500000e+00\nFINISHED RUN OPT\n" +
                           mip_optimal + "\tObjective value = 7.000000e-01\nFINISHED RUN OPT\n" +
                           "FINISHED APPEND\nFINISHED NON BATCH OPT\n");
    EXPECT_EQ(read_file(dir.file("prob_1_result_1.txt")), "9.500000e+00\n7.000000e-01\n");
    // The solver's 101 is stored as 1, so a reader of the status file sees the same value for an
    // optimal LP and an optimal MIP.
    EXPECT_EQ(read_file(dir.file("prob_1_status_1.txt")), "1.000000e+00\n1.000000e+00\n");
}

// The equation needs y = 1/2, so it is the integrality of y that rules out a solution.
TEST(Sweep, MipWithoutIntegerSolution) {
    ScratchDir dir;
    copy_fixture("mip_noint", dir.path());  // 2y - s = 1 with s fixed at 0
    RunResult run = sweep(dir, "2", "3", "0");
    EXPECT_EQ(run.exit_status, 0);
    // The number in the failure message is masked before the comparison, so the test does not
    // depend on the solver's error code.
    EXPECT_EQ(mask_error_codes(run.out), startup_lines(dir.arg(), 0) +
                                             "\tCPXgetstat return 103 (integer infeasible)\n"
                                             "\t CPXgetmipobjval failed: status = <code>\n"
                                             "FINISHED RUN OPT\nFINISHED APPEND\nFINISHED NON BATCH OPT\n");
    // A vector without a solution still gets its line, -1 as result and 0 as status, which keeps
    // line n of both files on vector n. The exit status stays 0.
    EXPECT_EQ(read_file(dir.file("prob_1_result_1.txt")), "-1.000000e+00\n");
    EXPECT_EQ(read_file(dir.file("prob_1_status_1.txt")), "0.000000e+00\n");
}

TEST(Sweep, UnboundedLpIsRecordedAndTheNextVectorStillSolves) {
    ScratchDir dir;
    copy_fixture("unbounded", dir.path());  // max x1 + x2, then max -x1 - x2
    RunResult run = sweep(dir, "1", "2", "1");
    EXPECT_EQ(run.exit_status, 0);
    std::vector<std::string> out = split_lines(run.out);
    // Four startup lines, three lines for each of the two vectors and two closing lines make 12.
    // The indexes below rest on this count.
    ASSERT_EQ(out.size(), 12u);
    EXPECT_EQ(out[4], "\tCPXgetstat return 3 (unbounded)");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(out[5].rfind("Objective value = ", 0), 0u);  // wherever the solver stopped
    EXPECT_EQ(join_lines(out, 6, 6), "FINISHED RUN OPT\n\tCPXgetstat return 1 (optimal)\n"
                                     "Objective value = 0.000000e+00\nFINISHED RUN OPT\n"
                                     "FINISHED APPEND\nFINISHED NON BATCH OPT\n");
    // Unlike 101, the unbounded status 3 is recorded as it is.
    EXPECT_EQ(read_file(dir.file("prob_1_status_1.txt")), "3.000000e+00\n1.000000e+00\n");
    std::vector<std::string> results = split_lines(read_file(dir.file("prob_1_result_1.txt")));
    ASSERT_EQ(results.size(), 2u);
    // The first result is left unchecked, because the value at which an unbounded solve stops is
    // not fixed.
    EXPECT_EQ(results[1], "0.000000e+00");
    std::vector<std::string> vectors = split_lines(read_file(dir.file("prob_1_vector_1.txt")));
    ASSERT_EQ(vectors.size(), 2u);
    EXPECT_EQ(vectors[1], "0.000000e+00 0.000000e+00 ");
}

namespace {

struct SampleSweep {
    const char* model;
    int problem;
    // Row and column counts are text because they are passed on as command-line arguments.
    const char* rows;
    const char* cols;
    const char* expected;
    int vectors;  // the first so many objective vectors only (0: all)
};

// Names the case in test listings (the default prints the bytes).
void PrintTo(const SampleSweep& s, std::ostream* out) { *out << s.model << " problem " << s.problem; }

class SampleModelSweep : public ::testing::TestWithParam<SampleSweep> {};

// Keeps the entries of the first vectors objective vectors of an objective
// file and the first vectors lines of an expected file.
void keep_first_vectors(const std::filesystem::path& objective_file, const std::filesystem::path& expected_file,
                        int vectors) {
    // The whole file is read into memory first, since the same path is overwritten below.
    std::istringstream entries(read_file(objective_file));
    std::string kept;
    std::string column, value;
    // Column and value stay strings, so kept entries are written back with their digits unchanged.
    // With vectors at 7, an entry of vector 8 is dropped wherever it stands in the file.
    for (int vector = 0; entries >> column >> vector >> value;) {
        if (vector <= vectors) kept += column + " " + std::to_string(vector) + " " + value + "\n";
    }
    write_file(objective_file, kept);
    std::vector<std::string> lines = split_lines(read_file(expected_file));
    // Line n of the expected file belongs to vector n, so cutting it to the same count keeps the
    // two files aligned.
    write_file(expected_file, join_lines(lines, 0, static_cast<std::size_t>(vectors)));
}

}  // namespace

TEST_P(SampleModelSweep, AgreesWithTheIndependentSolver) {
    const SampleSweep& s = GetParam();
    ScratchDir dir;
    copy_sample_model(s.model, s.problem, dir.path());
    std::string p = std::to_string(s.problem);
    std::string expected = expected_path(s.model, s.expected);
    // The expected file is copied into the scratch directory before it is shortened, because
    // keep_first_vectors overwrites the path it is given and the shared sample must stay whole.
    if (s.vectors > 0) {
        write_file(dir.file("expected.txt"), read_file(expected));
        expected = dir.file("expected.txt");
        keep_first_vectors(dir.file("prob_" + p + "_opt.txt"), expected, s.vectors);
    }
    RunResult run = run_program({dir.arg(), p, s.rows, s.cols, "0", "0"}, dir.path());
    EXPECT_EQ(run.exit_status, 0);
    std::string tail = "FINISHED APPEND\nFINISHED NON BATCH OPT\n";
    // Guards the subtraction below, which would wrap around for output shorter than the tail.
    ASSERT_GE(run.out.size(), tail.size());
    EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail);
    expect_matches_expected(dir.file("prob_" + p + "_result_1.txt"), dir.file("prob_" + p + "_status_1.txt"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Models, SampleModelSweep,
    ::testing::Values(SampleSweep{"e_coli_core", 1, "72", "95", "prob_1_sweep.txt", 0},
                      SampleSweep{"e_coli_core", 2, "72", "95", "prob_2_sweep.txt", 0},
                      SampleSweep{"e_coli_core", 3, "72", "95", "prob_3_sweep.txt", 0},
                      SampleSweep{"salmonella", 1, "2435", "3357", "prob_1_sweep.txt", 0},
                      SampleSweep{"salmonella", 2, "2435", "3357", "prob_2_sweep.txt", 0},
                      // The warm dual tolerance: under GLPK's default of 1e-7
                      // vector 7, a flux that reaches 5.9e-6, came out as 1.4e-6.
                      SampleSweep{"community", 1, "4768", "7749", "prob_1_sweep.txt", 7}),
    [](const ::testing::TestParamInfo<SampleSweep>& info) {
        // Test names must be unique within the suite, so a second row with the same model and
        // problem would need a longer name.
        return std::string(info.param.model) + "_" + std::to_string(info.param.problem);
    });

namespace {

// Orders of the salmonella flux-variability vectors (line n of the file: the
// vector solved n-th) in which warm starts once landed short of optima.  A
// sweep's warm starts depend on the order of its vectors.
struct ShuffledOrder {
    const char* file;
    // Used only to name the test.
    const char* fault;
};

void PrintTo(const ShuffledOrder& o, std::ostream* out) { *out << o.file; }

class ShuffledSweep : public ::testing::TestWithParam<ShuffledOrder> {};

}  // namespace

// Renumbers the objective vectors so that the program solves them in the order of the file, and
// rearranges the expected lines in the same way. The optima themselves do not change, so a
// mismatch points to the order of solving.
TEST_P(ShuffledSweep, SalmonellaFluxVariabilityAgreesInAnotherOrder) {
    ScratchDir dir;
    copy_sample_model("salmonella", 2, dir.path());
    std::vector<int> order;
    std::istringstream order_lines(read_file(std::filesystem::path(FBA_FIXTURES) / "salmonella_order" / GetParam().file));
    for (int vector = 0; order_lines >> vector;) order.push_back(vector);
    // Also catches an order file that stops parsing early.
    ASSERT_EQ(order.size(), 2200u);
    // Vector numbers start at 1, so slot 0 stays unused.
    std::vector<int> position(order.size() + 1);
    // Inverts the order: if vector 2078 is solved 911th, order[910] is 2078 and position[2078]
    // becomes 911.
    for (std::size_t n = 0; n < order.size(); ++n) position[order[n]] = static_cast<int>(n) + 1;

    struct Entry {
        int vector;
        std::string column, value;
    };
    std::vector<Entry> entries;
    std::istringstream objective(read_file(dir.file("prob_2_opt.txt")));
    Entry entry;
    for (int vector = 0; objective >> entry.column >> vector >> entry.value;) {
        entry.vector = position[vector];
        entries.push_back(entry);
    }
    // Groups the entries by new vector number; the stable sort keeps the entries of one vector in
    // their original sequence.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.vector < b.vector; });
    std::string reordered;
    for (const Entry& e : entries) reordered += e.column + " " + std::to_string(e.vector) + " " + e.value + "\n";
    write_file(dir.file("prob_2_opt.txt"), reordered);

    std::vector<std::string> expected = split_lines(read_file(expected_path("salmonella", "prob_2_sweep.txt")));
    ASSERT_EQ(expected.size(), order.size());
    std::string expected_in_order;
    for (int vector : order) expected_in_order += expected[vector - 1] + "\n";
    write_file(dir.file("expected_in_order.txt"), expected_in_order);

    RunResult run = run_program({dir.arg(), "2", "2435", "3357", "0", "0"}, dir.path());
    EXPECT_EQ(run.exit_status, 0);
    expect_matches_expected(dir.file("prob_2_result_1.txt"), dir.file("prob_2_status_1.txt"),
                            dir.file("expected_in_order.txt"));
}

// What went wrong in each order before the warm starts were made accurate.
INSTANTIATE_TEST_SUITE_P(
    Orders, ShuffledSweep,
    ::testing::Values(
        // Eight optima up to 1.4e-5 off the independent solver's under GLPK's
        // default dual tolerance and factorization updates.
        ShuffledOrder{"vector_order.txt", "dual tolerance"},
        // Vector 911 (vector 2078 of the model) 1.3e-5 short: an optimal
        // basis whose values came from a factorization carrying 49 updates.
        ShuffledOrder{"vector_order_2.txt", "updated factorization"}),
    [](const ::testing::TestParamInfo<ShuffledOrder>& info) {
        std::string name = info.param.fault;
        // Test names may not contain spaces, so "dual tolerance" becomes dual_tolerance.
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });
