/*
 * Writes small model files into a scratch directory, lets the record's load_problem read them, and
 * checks either the fields of the record or the exact text of the fatal error. The ModelFiles
 * tests start from a valid default model of 2 rows and 3 columns and change the part they are
 * about. The fixture's load() writes the files and then reads them, so one test can load several
 * times into the same record and directory. Loads that must fail run inside fatal_output, which
 * returns the message for comparison. The WorkDir tests need no model files: they check how the
 * working directory and a file name are joined and how long they may be.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "cplex_wrapper.h"
#include "unit_support.h"

namespace {

using unit::fatal_output;

// The text of the five model files; nullopt leaves a file out.
struct ModelText {
    // The counts are passed to load_problem as arguments and are not derived from the texts below,
    // so a test that changes one must adapt the bound and type files, unless the mismatch is what
    // it tests.
    int rows = 2;
    int cols = 3;
    // Each line holds row, column and value, numbered from 1. Here the lines are already grouped
    // by column, with two entries for column 1 and one each for columns 2 and 3.
    std::optional<std::string> matrix = "1 1 1.0\n2 1 -1.0\n1 2 0.5\n2 3 2.0\n";
    // One line per column, lower then upper bound. The tokens -1000 and 1000 mean infinity and are
    // stored as -1e20 and 1e20, so column 2 is free and column 3 has no upper limit.
    std::optional<std::string> col_bound = "0 10\n-1000 1000\n0 1000\n";
    // The order is column, objective number, value, so the vector's number comes second.
    std::optional<std::string> objective = "1 1 1.0\n";
    std::optional<std::string> row_bound = "0 0\n-1000 5\n";
    std::optional<std::string> types = "0\n0\n0\n";
};

class ModelFiles : public testing::Test {
protected:
    unit::ScratchDir scratch;
    // One record serves all loads of a test, so a later load must clear what an earlier one
    // stored. googletest builds a new fixture, and with it a new record, for each test.
    unit::Record record = unit::new_record();

    // Joins without a separator, as the record's make_path does, so the test and the loader name
    // the same file.
    std::string path(const char* name) const { return scratch.dir() + name; }

    void write(const ModelText& m) {
        // Pairs each text with its file name through a pointer, which avoids copying the texts.
        // The names must stay the same as those passed in read().
        const std::pair<const std::optional<std::string>*, const char*> files[] = {
            {&m.matrix, "prob_1_mat.txt"},       {&m.col_bound, "prob_1_col_bound.txt"},
            {&m.objective, "prob_1_opt.txt"},    {&m.row_bound, "prob_1_row_bound.txt"},
            {&m.types, "prob_1_int.txt"},
        };
        for (const auto& [text, name] : files) {
            if (text->has_value()) {
                unit::write_file(path(name), **text);
            } else {
                // An earlier load in the same test may have written this file; without the removal
                // the loader would find the old text instead of a missing file.
                std::remove(path(name).c_str());
            }
        }
    }

    // Reads what is on disk without writing first, so a test can call write(), alter the directory
    // and then read().
    void read(const ModelText& m, int vector_mode = 0) {
        record->set_work_dir(scratch.dir().c_str());
        record->load_problem(m.rows, m.cols, "prob_1_mat.txt", "prob_1_col_bound.txt", "prob_1_opt.txt",
                             "prob_1_row_bound.txt", "prob_1_int.txt", "prob_1_result_4.txt", "prob_1_status_4.txt",
                             "prob_1_vector_4.txt", vector_mode);
    }

    void load(const ModelText& m, int vector_mode = 0) {
        write(m);
        read(m, vector_mode);
    }

    std::string load_fails(const ModelText& m) {
        return fatal_output([&] { load(m); });
    }
};

TEST_F(ModelFiles, LoadFillsTheRecord) {
    load(ModelText{}, 2);
    const CplexWrapper& r = *record;
    EXPECT_EQ(r.m_rows, 2);
    EXPECT_EQ(r.m_cols, 3);
    EXPECT_EQ(r.m_output_result_vector, 2);
    EXPECT_STREQ(r.m_result_file, "prob_1_result_4.txt");
    EXPECT_STREQ(r.m_status_file, "prob_1_status_4.txt");
    EXPECT_STREQ(r.m_vector_file, "prob_1_vector_4.txt");
    EXPECT_EQ(r.m_entry_count, 4);
    // The file counts from 1 and the record from 0: column 1 owns entries 0 and 1, column 2 entry
    // 2, column 3 entry 3.
    const int starts[] = {0, 2, 3};
    const int counts[] = {2, 1, 1};
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(r.m_col_start[j], starts[j]) << "column " << j;
        EXPECT_EQ(r.m_col_count[j], counts[j]) << "column " << j;
    }
    const int rows[] = {0, 1, 0, 1};
    const double values[] = {1.0, -1.0, 0.5, 2.0};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(r.m_row_index[k], rows[k]) << "entry " << k;
        EXPECT_EQ(r.m_coef[k], values[k]) << "entry " << k;
    }
    EXPECT_EQ(r.m_col_lb[0], 0.0);
    EXPECT_EQ(r.m_col_ub[0], 10.0);
    EXPECT_EQ(r.m_col_lb[1], -1e20);
    EXPECT_EQ(r.m_col_ub[1], 1e20);
    EXPECT_EQ(r.m_col_ub[2], 1e20);
    EXPECT_EQ(r.m_row_lb[0], 0.0);
    EXPECT_EQ(r.m_row_ub[0], 0.0);
    EXPECT_EQ(r.m_row_lb[1], -1e20);
    EXPECT_EQ(r.m_row_ub[1], 5.0);
    // The count is the highest objective number in the file, not the number of its lines. The
    // first index of m_objective is the vector, the second the column.
    EXPECT_EQ(r.m_objective_count, 1);
    EXPECT_EQ(r.m_objective[0][0], 1.0);
    EXPECT_EQ(r.m_objective[0][1], 0.0);
    EXPECT_EQ(r.m_is_mip, 0);
}

// Entries keep the order of the file and are not sorted by column. A column starts where its first
// line landed, so column 2 takes entries 0 and 1 and column 1 starts at entry 2; code that walks
// the columns cannot assume rising starts.
TEST_F(ModelFiles, MatrixColumnsTakeStartAndCountFromFileOrder) {
    ModelText m;
    m.cols = 2;
    m.col_bound = "0 1\n0 1\n";
    m.types = "0\n0\n";
    m.matrix = "1 2 1\n2 2 1\n1 1 1\n";  // column 2 before column 1
    load(m);
    EXPECT_EQ(record->m_col_start[1], 0);
    EXPECT_EQ(record->m_col_count[1], 2);
    EXPECT_EQ(record->m_col_start[0], 2);
    EXPECT_EQ(record->m_col_count[0], 1);
    EXPECT_EQ(record->m_entry_count, 3);
}

TEST_F(ModelFiles, MatrixValuesAreSinglePrecisionAndBlankLinesSkipped) {
    ModelText m;
    m.matrix = "\n1 1 0.1\n  \t\r\n2 3\t1000\r\n2 2 -1000\n\n";
    load(m);
    EXPECT_EQ(record->m_entry_count, 3);
    // This is the double value of the float nearest to 0.1; comparing with the double literal 0.1
    // would fail.
    EXPECT_EQ(record->m_coef[0], 0.100000001490116119384765625);
    EXPECT_EQ(record->m_coef[1], 1000.0);  // no infinity in the matrix
    EXPECT_EQ(record->m_coef[2], -1000.0);
    EXPECT_EQ(record->m_row_index[1], 1);  // row m_rows, column m_cols: accepted
    EXPECT_EQ(record->m_col_start[2], 1);
}

// A start of -1 marks a column without entries, so the start is usable as an index only when the
// count is above 0.
TEST_F(ModelFiles, EmptyMatrixLeavesEveryColumnWithoutEntries) {
    ModelText m;
    m.matrix = "";
    load(m);
    EXPECT_EQ(record->m_entry_count, 0);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(record->m_col_start[j], -1);
        EXPECT_EQ(record->m_col_count[j], 0);
    }
}

// The infinity rule goes by the text of a token, not by its number. "\t1000", "1000\r" and
// "-1000.0" differ from the plain spellings, so they stay finite at 1000 and -1000. In a file with
// carriage returns, an upper bound of 1000 at the end of a line is therefore a real limit.
TEST_F(ModelFiles, BoundTokensAreCutAtBlanksAndNewlinesOnly) {
    ModelText m;
    m.col_bound =
        "0 10 5 20\n"     // four tokens: the last pair holds
        "\t1000 1000\r\n"  // tab and carriage return stay in the tokens
        "-1000.0  -1e20 \n";
    load(m);
    EXPECT_EQ(record->m_col_lb[0], 5.0);
    EXPECT_EQ(record->m_col_ub[0], 20.0);
    EXPECT_EQ(record->m_col_lb[1], 1000.0);
    EXPECT_EQ(record->m_col_ub[1], 1000.0);
    EXPECT_EQ(record->m_col_lb[2], -1000.0);
    EXPECT_EQ(record->m_col_ub[2], -1e20);
}

// Blank lines are harmless only after the last bounds. Further up, a blank line uses up the place
// of its row or column, which then counts as having no bounds.
TEST_F(ModelFiles, TrailingBlankLinesOfABoundFileAreAccepted) {
    ModelText m;
    m.row_bound = "1 2\n3 4\n\n  \n";
    load(m);
    EXPECT_EQ(record->m_row_lb[1], 3.0);
    EXPECT_EQ(record->m_row_ub[1], 4.0);
}

TEST_F(ModelFiles, ObjectiveVectorsByNumber) {
    ModelText m;
    // The first line is column 2 of vector 1, the second column 1 of vector 3. The count is
    // therefore 3, and vector 2, which no line names, must be all zeros. The value for (2, 1) ends
    // as 7, not as the sum 7.1.
    m.objective = "2 1 0.1\n1 3 4\n2 1 7\n\n";  // the later line for (2, 1) replaces the first
    load(m);
    EXPECT_EQ(record->m_objective_count, 3);
    EXPECT_EQ(record->m_objective[0][1], 7.0);
    EXPECT_EQ(record->m_objective[0][0], 0.0);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(record->m_objective[1][j], 0.0) << "vector 2, column " << j;
    EXPECT_EQ(record->m_objective[2][0], 4.0);

    m.objective = "3 2 0.1\n";  // a second load clears what the first left
    load(m);
    EXPECT_EQ(record->m_objective_count, 2);
    EXPECT_EQ(record->m_objective[0][1], 0.0);
    EXPECT_EQ(record->m_objective[1][2], 0.100000001490116119384765625);
    // Vector 3 lies beyond the new count of 2, yet its old value 4 must be gone as well.
    EXPECT_EQ(record->m_objective[2][0], 0.0);

    m.objective = "";
    load(m);
    EXPECT_EQ(record->m_objective_count, 0);
}

// Number 2200 is stored at index 2199, and one line naming it is enough to raise the count to
// 2200. The failure table below has 2201 refused.
TEST_F(ModelFiles, ObjectiveNumberAtTheCapacityIsAccepted) {
    ModelText m;
    m.objective = "3 2200 1.5\n";
    load(m);
    EXPECT_EQ(record->m_objective_count, 2200);
    EXPECT_EQ(record->m_objective[2199][2], 1.5);
}

// One positive code makes the model a MIP: 0, 12, -2 gives 1, while -1, 0, -5 gives 0. That second
// case runs right after a MIP on the same record, so it also shows that the flag is reset by a
// load. Unlike in the matrix, a blank line counts here and gives its column code 0.
TEST_F(ModelFiles, TypeCodes) {
    struct Case {
        const char* types;
        int codes[3];
        int is_mip;
    };
    const Case cases[] = {
        {"0\n0\n0\n", {0, 0, 0}, 0},
        {"0\n2\n0\n", {0, 2, 0}, 1},
        {"1\n\n7", {1, 0, 7}, 1},               // blank line is code 0; last line without newline
        {" +3x\nabc\n\t-0\n", {3, 0, 0}, 1},    // leading integer as strtol reads it
        {"-1\n0\n-5\n", {-1, 0, -5}, 0},         // negative codes are stored, no MIP
        {"0\n12abc\n-2\n", {0, 12, -2}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("type file \"") + c.types + "\"");
        ModelText m;
        m.types = c.types;
        load(m);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(record->m_col_type[j], c.codes[j]) << "column " << j;
        EXPECT_EQ(record->m_is_mip, c.is_mip);
    }
}

TEST_F(ModelFiles, TypeLinesAreReadInPiecesOfAThousandBytes) {
    ModelText m;
    // fgets fills a buffer of 1,000 bytes with at most 999 and a terminating zero. The digit, 997
    // blanks and the newline make exactly 999, so the line arrives in one piece.
    m.types = "0\n1" + std::string(997, ' ') + "\n0\n";  // 999 bytes with its newline: one line
    load(m);
    EXPECT_EQ(record->m_col_type[1], 1);

    // With one blank more, the newline no longer fits and arrives as a piece of its own, which
    // reads as a blank line with code 0. The file then yields four codes for three columns.
    m.types = "0\n1" + std::string(998, ' ') + "\n0\n";  // 1,000 bytes: two lines
    EXPECT_EQ(load_fails(m), "Error in variable type file\n");
    // The pieces are "0", the padded "1" and the lone newline, which give the codes 0, 1, 0 and
    // match the three columns.
    m.types = "0\n1" + std::string(998, ' ') + "\n";  // so three lines in all
    load(m);
    EXPECT_EQ(record->m_col_type[1], 1);
    EXPECT_EQ(record->m_col_type[2], 0);
}

TEST_F(ModelFiles, EveryFailureHasItsMessage) {
    struct Case {
        const char* what;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*change)(ModelText&);
        const char* message;  // "@" stands for the path of the file in the scratch directory
        const char* file;
    };
    const Case cases[] = {
        {"matrix missing", [](ModelText& m) { m.matrix.reset(); }, "file not found - matrix: @\n", "prob_1_mat.txt"},
        {"matrix row above m_rows", [](ModelText& m) { m.matrix = "1 1 1\n3 1 1\n"; }, "Error reading matrix file\n",
         ""},
        {"matrix column above m_cols", [](ModelText& m) { m.matrix = "1 4 1\n"; }, "Error reading matrix file\n", ""},
        {"matrix row 0 with column above m_cols", [](ModelText& m) { m.matrix = "0 4 1\n"; },
         "Error reading matrix file\n", ""},
        {"matrix row 0", [](ModelText& m) { m.matrix = "1 1 1\n0 1 1\n"; },
         "Error reading matrix file @ line 2: row and column numbers start at 1\n", "prob_1_mat.txt"},
        {"matrix column -1", [](ModelText& m) { m.matrix = "1 -1 1\n"; },
         "Error reading matrix file @ line 1: row and column numbers start at 1\n", "prob_1_mat.txt"},
        {"matrix line without value", [](ModelText& m) { m.matrix = "1 1 1\n\n2 1\n"; },
         "Error reading matrix file @ line 3: row, column and value expected\n", "prob_1_mat.txt"},
        {"matrix line of text", [](ModelText& m) { m.matrix = "row col value\n"; },
         "Error reading matrix file @ line 1: row, column and value expected\n", "prob_1_mat.txt"},
        {"matrix value not a number", [](ModelText& m) { m.matrix = "1 1 abc\n"; },
         "Error reading matrix file @ line 1: row, column and value expected\n", "prob_1_mat.txt"},
        {"matrix row beyond 32 bits", [](ModelText& m) { m.matrix = "1 1 1\n2147483648 1 1\n"; },
         "Error reading matrix file @ line 2: row, column and value expected\n", "prob_1_mat.txt"},
        {"column bounds missing", [](ModelText& m) { m.col_bound.reset(); }, "file not found @\n",
         "prob_1_col_bound.txt"},
        {"column bound line of one token", [](ModelText& m) { m.col_bound = "0 1\n5\n0 1\n"; },
         "Error in column bound file @ line 2: a lower bound without its upper bound\n", "prob_1_col_bound.txt"},
        {"column bounds separated by a tab", [](ModelText& m) { m.col_bound = "0\t1\n0 1\n0 1\n"; },
         "Error in column bound file @ line 1: a lower bound without its upper bound\n", "prob_1_col_bound.txt"},
        {"column bound line of three tokens", [](ModelText& m) { m.col_bound = "0 1\n0 1\n0 1 2\n"; },
         "Error in column bound file @ line 3: a lower bound without its upper bound\n", "prob_1_col_bound.txt"},
        {"column bound line of only a carriage return", [](ModelText& m) { m.col_bound = "0 1\n\r\n0 1\n0 1\n"; },
         "Error in column bound file @ line 2: a lower bound without its upper bound\n", "prob_1_col_bound.txt"},
        {"blank column bound line", [](ModelText& m) { m.col_bound = "0 1\n\n0 1\n"; },
         "Error in column bound file @: no bounds for column 2\n", "prob_1_col_bound.txt"},
        {"too few column bound lines", [](ModelText& m) { m.col_bound = "0 1\n0 1\n"; },
         "Error in column bound file @: no bounds for column 3\n", "prob_1_col_bound.txt"},
        {"empty column bound file", [](ModelText& m) { m.col_bound = ""; },
         "Error in column bound file @: no bounds for column 1\n", "prob_1_col_bound.txt"},
        {"too many column bound lines", [](ModelText& m) { m.col_bound = "0 1\n0 1\n0 1\n\n0 1\n"; },
         "Error in column bound file @ line 5: bounds beyond the 3 columns\n", "prob_1_col_bound.txt"},
        {"objective missing", [](ModelText& m) { m.objective.reset(); }, "file not found - optimization\n", ""},
        {"objective line without value", [](ModelText& m) { m.objective = "1 1\n"; },
         "Error reading objective file @ line 1: column, objective number and value expected\n", "prob_1_opt.txt"},
        {"objective column above m_cols", [](ModelText& m) { m.objective = "1 1 1\n4 1 1\n"; },
         "Error reading objective file @ line 2: column 4 lies outside 1 to 3\n", "prob_1_opt.txt"},
        {"objective column 0", [](ModelText& m) { m.objective = "0 1 1\n"; },
         "Error reading objective file @ line 1: column 0 lies outside 1 to 3\n", "prob_1_opt.txt"},
        {"objective number above the capacity", [](ModelText& m) { m.objective = "1 2201 1\n"; },
         "Error reading objective file @ line 1: objective number 2201 lies outside 1 to 2200\n", "prob_1_opt.txt"},
        {"objective number 0", [](ModelText& m) { m.objective = "1 0 1\n"; },
         "Error reading objective file @ line 1: objective number 0 lies outside 1 to 2200\n", "prob_1_opt.txt"},
        {"negative objective number", [](ModelText& m) { m.objective = "3 -2 1\n"; },
         "Error reading objective file @ line 1: objective number -2 lies outside 1 to 2200\n", "prob_1_opt.txt"},
        {"row bounds missing", [](ModelText& m) { m.row_bound.reset(); }, "file not found - row constraints\n", ""},
        {"row bound line of one token", [](ModelText& m) { m.row_bound = "0\n0 1\n"; },
         "Error in row bound file @ line 1: a lower bound without its upper bound\n", "prob_1_row_bound.txt"},
        {"row bound line of only a carriage return", [](ModelText& m) { m.row_bound = "0 1\n\r\n0 1\n"; },
         "Error in row bound file @ line 2: a lower bound without its upper bound\n", "prob_1_row_bound.txt"},
        {"too few row bound lines", [](ModelText& m) { m.row_bound = "0 1\n"; },
         "Error in row bound file @: no bounds for row 2\n", "prob_1_row_bound.txt"},
        {"too many row bound lines", [](ModelText& m) { m.row_bound = "0 1\n0 1\n0 1\n"; },
         "Error in row bound file @ line 3: bounds beyond the 2 rows\n", "prob_1_row_bound.txt"},
        {"types missing", [](ModelText& m) { m.types.reset(); }, "5.file not found @\n", "prob_1_int.txt"},
        {"one type line too few", [](ModelText& m) { m.types = "0\n0\n"; }, "Error in variable type file\n", ""},
        {"one type line too many", [](ModelText& m) { m.types = "0\n0\n0\n0\n"; }, "Error in variable type file\n",
         ""},
        {"empty type file", [](ModelText& m) { m.types = ""; }, "Error in variable type file\n", ""},
        {"row count above the capacity", [](ModelText& m) { m.rows = 10001; },
         "Error in parameters: row count 10001 lies outside 0 to 10000\n", ""},
        {"negative row count", [](ModelText& m) { m.rows = -1; },
         "Error in parameters: row count -1 lies outside 0 to 10000\n", ""},
        {"column count above the capacity", [](ModelText& m) { m.cols = 10001; },
         "Error in parameters: column count 10001 lies outside 0 to 10000\n", ""},
        {"negative column count", [](ModelText& m) { m.cols = -1; },
         "Error in parameters: column count -1 lies outside 0 to 10000\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case changes a fresh default model, and load() rewrites or removes all five files,
        // so nothing carries over from the case before.
        ModelText m;
        c.change(m);
        std::string expected = c.message;
        // The scratch path is known only at run time, so it is put in here. Messages that name no
        // file have no "@" and stay as they are.
        if (std::size_t at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, path(c.file));
        EXPECT_EQ(load_fails(m), expected);
    }
}

// fgets reports a failed read as the end of the file: each reader checks
// for it after its last line.
TEST_F(ModelFiles, DirectoryInPlaceOfAFileIsAReadError) {
    for (const char* name : {"prob_1_mat.txt", "prob_1_col_bound.txt", "prob_1_opt.txt", "prob_1_row_bound.txt",
                             "prob_1_int.txt"}) {
        SCOPED_TRACE(name);
        ModelText m;
        // Writes and reads separately, because load() would try to write the file again in the
        // place where the directory now stands.
        write(m);
        std::remove(path(name).c_str());
        // On Linux a directory can be opened for reading and only the read itself fails, so this
        // reaches the check after the last line and not the message for a missing file.
        ASSERT_TRUE(std::filesystem::create_directory(path(name)));
        EXPECT_EQ(fatal_output([&] { read(m); }), "Error reading file " + path(name) + ": Is a directory\n");
        // Clears the name, so that the next round can write a regular file there again.
        std::filesystem::remove(path(name));
    }
}

TEST_F(ModelFiles, RowAndColumnCountsAtTheCapacityAreAccepted) {
    // Repeats one line count times, since the bound and type files need exactly one line per row
    // or column.
    auto lines = [](const char* line, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += line;
        return text;
    };
    // Only the row bounds must grow with the row count. The default matrix still fits, as its row
    // numbers 1 and 2 lie within the larger range.
    ModelText rows;
    rows.rows = max_rows;
    rows.row_bound = lines("0 1\n", max_rows);
    load(rows);
    EXPECT_EQ(record->m_rows, 10000);
    EXPECT_EQ(record->m_row_ub[max_rows - 1], 1.0);

    ModelText cols;
    cols.cols = max_cols;
    cols.col_bound = lines("0 1\n", max_cols);
    cols.types = lines("0\n", max_cols);
    load(cols);
    EXPECT_EQ(record->m_cols, 10000);
    EXPECT_EQ(record->m_col_ub[max_cols - 1], 1.0);
}

TEST_F(ModelFiles, MoreMatrixEntriesThanTheCapacityAreRefused) {
    ModelText m;
    m.rows = 1;
    m.cols = 1;
    m.col_bound = "0 1\n";
    m.row_bound = "0 1\n";
    m.objective = "";
    m.types = "0\n";
    std::string lines;
    // Every line names the same position (1, 1). Repeated positions are not merged, so each line
    // takes up one entry, and a model of one row and one column can fill the whole capacity.
    for (int k = 0; k < max_entries; ++k) lines += "1 1 1\n";
    m.matrix = lines;
    load(m);
    EXPECT_EQ(record->m_entry_count, max_entries);
    m.matrix = lines + "1 1 1\n";
    EXPECT_EQ(load_fails(m), "Error reading matrix file " + path("prob_1_mat.txt") +
                                 " line 200001: more than 200000 matrix entries\n");
}

TEST_F(ModelFiles, OverlongOutputNameIsRefused) {
    ModelText m;
    unit::write_file(path("prob_1_mat.txt"), *m.matrix);
    record->set_work_dir(scratch.dir().c_str());
    std::string name(200, 'r');
    std::string out = fatal_output([&] {
        // No file named "c" was written, yet the message is about the output name: the length is
        // checked before the column bounds are opened.
        record->load_problem(2, 3, "prob_1_mat.txt", "c", "o", "r", "t", name.c_str(), "s", "v", 0);
    });
    EXPECT_EQ(out, "Error: output file name " + name + " is longer than 199 characters\n");
    // Names of 199 characters pass the check, so this load gets as far as the absent matrix and
    // stops there.
    std::string fits(199, 's');
    out = fatal_output([&] { record->load_problem(2, 3, "absent", "c", "o", "r", "t", fits.c_str(), fits.c_str(),
                                                  fits.c_str(), 0); });
    EXPECT_EQ(out, "file not found - matrix: " + path("absent") + "\n");
    // The names are stored before the matrix is opened, and what a failed load has stored stays in
    // the record.
    EXPECT_EQ(std::string(record->m_vector_file), fits);
}

// The directory is put before the name as it stands, so the caller must supply the final slash:
// "data/run" gives a file in data whose name begins with "run". An empty directory leaves the name
// relative to the current one.
TEST(WorkDir, PathsJoinWithoutASeparator) {
    unit::Record record = unit::new_record();
    record->set_work_dir("data/run");
    EXPECT_STREQ(record->make_path("prob_3_mat.txt"), "data/runprob_3_mat.txt");
    record->set_work_dir("");
    EXPECT_STREQ(record->make_path("prob_3_mat.txt"), "prob_3_mat.txt");
    record->set_work_dir("out/");
    EXPECT_STREQ(record->make_path("prob_3_mat.txt"), "out/prob_3_mat.txt");
}

TEST(WorkDir, LengthLimits) {
    unit::Record record = unit::new_record();
    // path_size counts the terminating zero, so the longest directory that fits has 1,023
    // characters.
    std::string longest(path_size - 1, 'd');
    record->set_work_dir(longest.c_str());
    EXPECT_STREQ(record->m_work_dir, longest.c_str());
    std::string too_long(path_size, 'd');
    EXPECT_EQ(fatal_output([&] { record->set_work_dir(too_long.c_str()); }),
              "Error: working directory is longer than 1023 characters\n");

    // The joined path has the same limit as the directory alone: 1,000 and 23 characters just fit,
    // and the 24th character of the name makes 1,024 and is refused. A directory that set_work_dir
    // accepts can therefore still be too long for a given file name.
    std::string dir(1000, 'd');
    record->set_work_dir(dir.c_str());
    std::string name(23, 'n');
    EXPECT_EQ(std::string(record->make_path(name.c_str())), dir + name);  // 1,023 characters fit
    name += 'n';
    EXPECT_EQ(fatal_output([&] { record->make_path(name.c_str()); }),
              "Error: path of " + name + " in the working directory is longer than 1023 characters\n");
}

}  // namespace
