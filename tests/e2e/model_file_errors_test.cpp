// Every failure of the model-file readers: its message, exit status 1, and
// result, status and vector files left exactly as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "run_program.h"

using namespace fba_test;

namespace {

// One row of the failure table: change spoils a new copy of the model, and message builds the text
// that must follow the start-up lines. Entries are filled in by position, so the order of the
// fields matters. Those that stop after message keep the default rows and cols, and only the
// parameter cases at the end of the table override them.
struct ModelFailure {
    // Put into the trace of each check, so that a failed expectation tells which row of the table
    // it belongs to.
    const char* name;
    // Changes the copied lp3 model (3 columns, 2 rows) in dir.
    std::function<void(const ScratchDir& dir)> change;
    // The message, given the working directory argument.
    std::function<std::string(const std::string& work_dir)> message;
    // Kept as text because both counts go to the program as command-line arguments. The defaults
    // match the model, so a case that changes only a file fails because of that file and not
    // because of its counts.
    const char* rows = "2";
    const char* cols = "3";
};

// The line must bring its own newline, since nothing is put between the copies. A count of 0 gives
// an empty string.
std::string repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
}

// Cases with too few lines, such as the short bound files, count on the new content replacing the
// old file as a whole.
void set(const ScratchDir& dir, const char* file, const std::string& content) {
    write_file(dir.file(file), content);
}

// std::filesystem::remove returns false for a file that does not exist and does not throw. A
// misspelt name therefore shows up only later, as a run that lacks the expected message.
void remove(const ScratchDir& dir, const char* file) { std::filesystem::remove(dir.file(file)); }

// For messages that do not depend on the working directory. Returning std::string gives these
// lambdas the same result type as those that join the path into the text.
std::string fixed(const char* message) { return message; }

const std::vector<ModelFailure>& model_failures() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The type file cases turn on the number of lines: three columns need three, so two or
    // four fail. A line of 999 zeros plus its newline is 1,000 characters and counts as two, which
    // turns three lines into four.
    static const std::vector<ModelFailure> cases = {
        {"matrix file missing", [](const ScratchDir& d) { remove(d, "prob_1_mat.txt"); },
         [](const std::string& w) { return "file not found - matrix: " + w + "prob_1_mat.txt\n"; }},
        {"column bound file missing", [](const ScratchDir& d) { remove(d, "prob_1_col_bound.txt"); },
         [](const std::string& w) { return "file not found " + w + "prob_1_col_bound.txt\n"; }},
        {"objective file missing", [](const ScratchDir& d) { remove(d, "prob_1_opt.txt"); },
         [](const std::string&) { return fixed("file not found - optimization\n"); }},
        {"row bound file missing", [](const ScratchDir& d) { remove(d, "prob_1_row_bound.txt"); },
         [](const std::string&) { return fixed("file not found - row constraints\n"); }},
        {"type file missing", [](const ScratchDir& d) { remove(d, "prob_1_int.txt"); },
         [](const std::string& w) { return "5.file not found " + w + "prob_1_int.txt\n"; }},

        {"matrix row beyond the row count",
         [](const ScratchDir& d) { set(d, "prob_1_mat.txt", "1 1 1\n2 1 1\n1 2 1\n3 3 1\n"); },
         [](const std::string&) { return fixed("Error reading matrix file\n"); }},
        {"matrix column beyond the column count",
         [](const ScratchDir& d) { set(d, "prob_1_mat.txt", "1 1 1\n2 1 1\n1 2 1\n1 3 1\n1 4 1\n"); },
         [](const std::string&) { return fixed("Error reading matrix file\n"); }},
        {"matrix row 0", [](const ScratchDir& d) { set(d, "prob_1_mat.txt", "1 1 1\n0 2 1\n"); },
         [](const std::string& w) {
             // The message for a number below 1 names the file and line, while the two cases
             // above, with numbers past the counts, expect only the short general message.
             return "Error reading matrix file " + w + "prob_1_mat.txt line 2: row and column numbers start at 1\n";
         }},
        {"matrix line without its value",
         [](const ScratchDir& d) { set(d, "prob_1_mat.txt", "1 1 1\n\n2 1\n1 2 1\n"); },
         [](const std::string& w) {
             return "Error reading matrix file " + w + "prob_1_mat.txt line 3: row, column and value expected\n";
         }},
        {"more matrix entries than the record holds",
         [](const ScratchDir& d) { set(d, "prob_1_mat.txt", repeated("1 1 1\n", 200001)); },
         [](const std::string& w) {
             // All 200001 lines name row 1, column 1. The limit therefore applies to the lines
             // read, not to distinct entries, and no range check can stop the run earlier.
             return "Error reading matrix file " + w +
                    "prob_1_mat.txt line 200001: more than 200000 matrix entries\n";
         }},

        {"column bound line with one token",
         [](const ScratchDir& d) { set(d, "prob_1_col_bound.txt", "0 4\n0\n0 1000\n"); },
         [](const std::string& w) {
             return "Error in column bound file " + w +
                    "prob_1_col_bound.txt line 2: a lower bound without its upper bound\n";
         }},
        {"column bound line with three tokens",
         [](const ScratchDir& d) { set(d, "prob_1_col_bound.txt", "0 4\n0 5\n0 1000 7\n"); },
         [](const std::string& w) {
             // Tokens are taken in pairs: 0 and 1000 form one, and the 7 is left as a lower bound
             // without a partner. An odd number of tokens is the error, since a line of four is
             // accepted.
             return "Error in column bound file " + w +
                    "prob_1_col_bound.txt line 3: a lower bound without its upper bound\n";
         }},
        {"bounds separated by a tab form one token",
         [](const ScratchDir& d) { set(d, "prob_1_col_bound.txt", "0 4\n0\t5\n0 1000\n"); },
         [](const std::string& w) {
             // Only the tab stands between 0 and 5, and it does not separate bounds, so the line
             // fails just like one holding a single token.
             return "Error in column bound file " + w +
                    "prob_1_col_bound.txt line 2: a lower bound without its upper bound\n";
         }},
        {"column bound file one line short",
         [](const ScratchDir& d) { set(d, "prob_1_col_bound.txt", "0 4\n0 5\n"); },
         [](const std::string& w) {
             // The gap shows only once the whole file has been read, so the message names the
             // column and no line.
             return "Error in column bound file " + w + "prob_1_col_bound.txt: no bounds for column 3\n";
         }},
        {"blank column bound line leaves its column without bounds",
         [](const ScratchDir& d) { set(d, "prob_1_col_bound.txt", "0 4\n\n0 5\n"); },
         [](const std::string& w) {
             // Unlike in the matrix file, an empty line here uses up its position. "0 5" goes to
             // column 3, and column 2 is the one left without bounds.
             return "Error in column bound file " + w + "prob_1_col_bound.txt: no bounds for column 2\n";
         }},
        {"column bounds beyond the column count",
         [](const ScratchDir& d) { set(d, "prob_1_col_bound.txt", "0 4\n0 5\n0 1000\n0 1\n"); },
         [](const std::string& w) {
             // The 3 in the message is the column count from the command line, not a number found
             // in a file.
             return "Error in column bound file " + w + "prob_1_col_bound.txt line 4: bounds beyond the 3 columns\n";
         }},
        {"row bounds beyond the row count",
         [](const ScratchDir& d) { set(d, "prob_1_row_bound.txt", "-1000 8\n1 6\n0 1\n"); },
         [](const std::string& w) {
             return "Error in row bound file " + w + "prob_1_row_bound.txt line 3: bounds beyond the 2 rows\n";
         }},
        {"row bound file one line short", [](const ScratchDir& d) { set(d, "prob_1_row_bound.txt", "-1000 8\n"); },
         [](const std::string& w) {
             return "Error in row bound file " + w + "prob_1_row_bound.txt: no bounds for row 2\n";
         }},
        {"row bound line with carriage return only", [](const ScratchDir& d) {
             set(d, "prob_1_row_bound.txt", "-1000 8\n\r\n1 6\n");
         },
         [](const std::string& w) {
             // A line holding just a carriage return is not empty to the bound reader: it counts
             // as one token. The matrix reader skips the same line.
             return "Error in row bound file " + w +
                    "prob_1_row_bound.txt line 2: a lower bound without its upper bound\n";
         }},

        {"objective line without its value", [](const ScratchDir& d) { set(d, "prob_1_opt.txt", "1 1 3\n2 1\n"); },
         [](const std::string& w) {
             return "Error reading objective file " + w +
                    "prob_1_opt.txt line 2: column, objective number and value expected\n";
         }},
        {"objective column beyond the column count",
         [](const ScratchDir& d) { set(d, "prob_1_opt.txt", "1 1 3\n4 1 1\n"); },
         [](const std::string& w) {
             return "Error reading objective file " + w + "prob_1_opt.txt line 2: column 4 lies outside 1 to 3\n";
         }},
        {"objective column 0", [](const ScratchDir& d) { set(d, "prob_1_opt.txt", "0 1 3\n"); },
         [](const std::string& w) {
             return "Error reading objective file " + w + "prob_1_opt.txt line 1: column 0 lies outside 1 to 3\n";
         }},
        {"objective number beyond the capacity", [](const ScratchDir& d) { set(d, "prob_1_opt.txt", "1 2201 3\n"); },
         [](const std::string& w) {
             // The upper limit for objective numbers is a fixed 2200, whereas the column limit
             // follows the column count argument. 2201 is the first number past it.
             return "Error reading objective file " + w +
                    "prob_1_opt.txt line 1: objective number 2201 lies outside 1 to 2200\n";
         }},
        {"objective number 0", [](const ScratchDir& d) { set(d, "prob_1_opt.txt", "1 1 3\n1 0 3\n"); },
         [](const std::string& w) {
             return "Error reading objective file " + w +
                    "prob_1_opt.txt line 2: objective number 0 lies outside 1 to 2200\n";
         }},

        {"type file one line short", [](const ScratchDir& d) { set(d, "prob_1_int.txt", "0\n0\n"); },
         [](const std::string&) { return fixed("Error in variable type file\n"); }},
        {"type file one line long", [](const ScratchDir& d) { set(d, "prob_1_int.txt", "0\n0\n0\n0\n"); },
         [](const std::string&) { return fixed("Error in variable type file\n"); }},
        {"type line of 1,000 characters counts twice",
         [](const ScratchDir& d) { set(d, "prob_1_int.txt", "0\n" + std::string(999, '0') + "\n0\n"); },
         [](const std::string&) { return fixed("Error in variable type file\n"); }},

        {"row count beyond the capacity", [](const ScratchDir&) {},
         [](const std::string&) { return fixed("Error in parameters: row count 10001 lies outside 0 to 10000\n"); },
         "10001", "3"},
        {"negative column count", [](const ScratchDir&) {},
         [](const std::string&) { return fixed("Error in parameters: column count -1 lies outside 0 to 10000\n"); },
         "2", "-1"},
    };
    return cases;
}

}  // namespace

TEST(ModelFiles, EveryReaderFailureEndsTheRunWithItsMessage) {
    for (const ModelFailure& failure : model_failures()) {
        SCOPED_TRACE(failure.name);
        ScratchDir dir;
        copy_fixture("lp3", dir.path());
        // Must come after the copy, which would otherwise put the removed or altered file back.
        failure.change(dir);
        // Output files of an earlier run must survive a run that fails.
        write_file(dir.file("prob_1_result_1.txt"), "earlier result\n");
        write_file(dir.file("prob_1_status_1.txt"), "earlier status\n");
        write_file(dir.file("prob_1_vector_1.txt"), "earlier vector\n");
        // The fifth argument is the number also given to startup_lines below, so the two must be
        // changed together.
        RunResult run = run_program({dir.arg(), "1", failure.rows, failure.cols, "1", "0"}, dir.path());
        EXPECT_EQ(run.exit_status, 1);
        // The whole output is compared, so a second message or any text after the expected one
        // fails the case too.
        EXPECT_EQ(run.out, startup_lines(dir.arg(), 1) + failure.message(dir.arg()));
        EXPECT_EQ(read_file(dir.file("prob_1_result_1.txt")), "earlier result\n");
        EXPECT_EQ(read_file(dir.file("prob_1_status_1.txt")), "earlier status\n");
        EXPECT_EQ(read_file(dir.file("prob_1_vector_1.txt")), "earlier vector\n");
        expect_no_temporary_files(dir.path());
    }
}

TEST(ModelFiles, WorkingDirectoryTooLongForThePathBuffer) {
    ScratchDir dir;
    // The record holds 1,023 characters of working directory, and as many
    // of working directory and file name together.
    std::string too_long = dir.arg() + std::string(1100, 'd') + "/";
    // The padding alone exceeds 1023 characters, however short the scratch path is. No model is
    // copied, so the expected message also shows that the length is checked before a missing file
    // is reported.
    RunResult run = run_program({too_long, "1", "2", "3", "0", "0"}, dir.path());
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.out, startup_lines(too_long, 0) + "Error: working directory is longer than 1023 characters\n");

    // Pads the scratch path to 1010 characters and adds the slash, so the directory fits by itself
    // and fails only with a file name behind it. The subtraction is unsigned, so dir.arg() must
    // not be longer than 1010 characters.
    std::string no_room = dir.arg() + std::string(1010 - dir.arg().size(), 'd') + "/";
    ASSERT_EQ(no_room.size(), 1011u);  // 1011 + "prob_1_mat.txt" is 1025 characters
    run = run_program({no_room, "1", "2", "3", "0", "0"}, dir.path());
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.out, startup_lines(no_room, 0) +
                           "Error: path of prob_1_mat.txt in the working directory is longer than 1023 characters\n");
}

TEST(ModelFiles, BlankLinesAndRepeatedBoundPairsAreAccepted) {
    ScratchDir dir;
    copy_fixture("lp3", dir.path());
    // Blank and white-space lines in the matrix and objective files are
    // skipped; a bound line of four tokens keeps its last pair; a later
    // objective line for the same entry replaces the earlier one.
    write_file(dir.file("prob_1_mat.txt"), "\n1 1 1\n  \t\n2 1 1\n1 2 1\n\r\n1 3 1\n2 3 1\n\n");
    // Column 2 of objective 1 is given as 5 and then as 2. The expected 20 is 3*4 + 2*4; with 5
    // the same point would give 32.
    write_file(dir.file("prob_1_opt.txt"), "1 1 3\n\n2 1 5\n2 1 2\n3 1 1\n   \n1 2 -1\n2 2 -1\n3 2 1\n");
    // Column 1 ends up with 0 to 4. Had the first pair, 7 to 9, been kept, the expected value of 4
    // for that column would be out of bounds.
    write_file(dir.file("prob_1_col_bound.txt"), "7 9 0 4\n0 5\n0 1000\n");
    RunResult run = run_program({dir.arg(), "1", "2", "3", "1", "0"}, dir.path());
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(dir.file("prob_1_result_1.txt")), "2.000000e+01\n6.000000e+00\n");
    // One line for each objective, in the order of the result lines, with a space after every
    // value including the last. The second line gives 6 through column 3 alone.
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
    // 1000, 1000.0 and 1e3 are the same number, yet only the spelling 1000 means infinity, so the
    // token is recognised by its text. In the rows with coefficient -1 the lower bound decides: x3
    // = -1000 gives -x3 = 1000.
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
        // A single line, for column 3 of objective 1, so the other two columns add nothing to the
        // result.
        write_file(dir.file("prob_1_opt.txt"), std::string("3 1 ") + c.coefficient + "\n");
        RunResult run = run_program({dir.arg(), "1", "2", "3", "0", "0"}, dir.path());
        // An unbounded problem still exits with 0: it is reported through the status file and is
        // not treated as a failed run.
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(read_file(dir.file("prob_1_status_1.txt")), c.status);
        if (*c.result != '\0') {
            EXPECT_EQ(read_file(dir.file("prob_1_result_1.txt")), c.result);
        }
    }
}
