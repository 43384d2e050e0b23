// Malformed input on the real program, one table row per case: truncated,
// blank and carriage-return lines, non-numbers, NaN and infinity, numbers
// beyond 32 bits, indices 0, negative and past every capacity, empty,
// missing and unreadable files, directories in place of files, a working
// directory without its trailing slash, lines over 100,000 bytes and paths
// at the 1,023-character limit.
//
// Every row gives the exit status (0 only for a finished run) and the exact
// last line of standard output; a failed run prints nothing but the start-up
// lines before that line unless its row says otherwise.  A finished run must
// have rewritten the result and status files with the given lines, a failed
// one must have left the stale result, status and vector files found before
// the run untouched; no run leaves a temporary ".part" file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "run_program.h"

namespace fs = std::filesystem;
using namespace fba_test;

namespace {

// The model files by their part of the name: "mat" for prob_1_mat.txt.
using Model = std::map<std::string, std::string>;

// max x3 subject to x1 + x2 - x3 = 0, x1 + x2 <= 10, 0 <= x1 <= 4,
// x2, x3 >= 0: optimum 10.  Batch item 1 raises x1's lower bound by 1,
// item 2 lowers its upper bound by 2; both keep the optimum.
Model tiny_lp() {
    return {
        {"mat", "1 1 1\n2 1 1\n1 2 1\n2 2 1\n1 3 -1\n"},
        {"col_bound", "0 4\n0 1000\n0 1000\n"},
        {"opt", "3 1 1\n"},
        {"row_bound", "0 0\n-1000 10\n"},
        {"int", "0\n0\n0\n"},
        {"batch_lb", "1 1 1\n"},
        {"batch_ub", "1 2 -2\n"},
    };
}

std::string repeat(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

std::string to_crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Vector mode 1: a run writes a vector file, which a failed run must leave as it was.
const std::vector<std::string> sweep = {"{dir}", "1", "2", "3", "1", "0"};
const std::vector<std::string> batch = {"{dir}", "1", "2", "3", "1", "1", "1", "2", "0"};

const std::string ten = "1.000000e+01\n";
const std::string one = "1.000000e+00\n";

struct Case {
    std::string name;
    std::function<void(Model&)> edit;  // changes to the files' text
    std::vector<std::string> args;     // "{dir}": the working directory with its slash, "{dir-}": without
    int exit_status = 0;
    std::string last_line;  // exact; "{dir}" as in args
    std::optional<std::string> result = std::nullopt;  // a finished run's files
    std::optional<std::string> status = std::nullopt;
    // Changes on disk after the files are written, in the model's directory.
    std::function<void(const fs::path&)> prepare = nullptr;
    std::string start = "1";   // the batch start in the output names
    std::string prefix;        // put before every file name (and after "{dir}" in args)
    std::size_t work_dir_length = 0;  // > 0: the model lies in a directory whose path has this length
    bool before_first_solve = false;  // the run must end before it solves anything
    bool needs_non_root = false;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

Case failing(std::string name, std::function<void(Model&)> edit, std::vector<std::string> args,
             std::string message) {
    Case c;
    c.name = std::move(name);
    c.edit = std::move(edit);
    c.args = std::move(args);
    c.exit_status = 1;
    c.last_line = std::move(message);
    return c;
}

Case finished(std::string name, std::function<void(Model&)> edit, std::vector<std::string> args, std::string result,
              std::string status) {
    bool is_batch = args.size() > 5 && args[5] == "1";
    Case c = failing(std::move(name), std::move(edit), std::move(args),
                     is_batch ? "END: BATCH 1" : "FINISHED NON BATCH OPT");
    c.exit_status = 0;
    c.result = std::move(result);
    c.status = std::move(status);
    return c;
}

void set(Model& m, const std::string& file, const std::string& text) { m[file] = text; }

std::function<void(Model&)> with(const std::string& file, const std::string& text) {
    return [=](Model& m) { set(m, file, text); };
}

const std::function<void(Model&)> unchanged = [](Model&) {};

std::function<void(const fs::path&)> remove_file(const std::string& name) {
    return [=](const fs::path& dir) { fs::remove(dir / name); };
}

std::function<void(const fs::path&)> directory_instead_of(const std::string& name) {
    return [=](const fs::path& dir) {
        fs::remove(dir / name);
        fs::create_directory(dir / name);
    };
}

std::function<void(const fs::path&)> unreadable(const std::string& name) {
    return [=](const fs::path& dir) { fs::permissions(dir / name, fs::perms::none); };
}

std::string matrix_error(int line, const std::string& what) {
    return "Error reading matrix file {dir}prob_1_mat.txt line " + std::to_string(line) + ": " + what;
}

const std::string no_triple = "row, column and value expected";
const std::string numbers_from_1 = "row and column numbers start at 1";

std::vector<Case> cases() {
    std::vector<Case> rows;
    auto add = [&](Case c) { rows.push_back(std::move(c)); };

    // Truncated lines.
    add(failing("MatrixLineWithoutValue", with("mat", "1 1 1\n2 1 1\n1 2 1\n2 2 1\n1 3\n"), sweep,
                matrix_error(5, no_triple)));
    add(failing("ObjectiveLineWithoutValue", with("opt", "3 1\n"), sweep,
                "Error reading objective file {dir}prob_1_opt.txt line 1: column, objective number and value "
                "expected"));
    add(failing("ColumnBoundLineWithoutUpperBound", with("col_bound", "0 4\n0\n0 1000\n"), sweep,
                "Error in column bound file {dir}prob_1_col_bound.txt line 2: a lower bound without its upper bound"));
    add(failing("RowBoundLineWithoutUpperBound", with("row_bound", "0\n-1000 10\n"), sweep,
                "Error in row bound file {dir}prob_1_row_bound.txt line 1: a lower bound without its upper bound"));
    add(failing("ColumnBoundLineOfThreeTokens", with("col_bound", "0 4\n0 1000\n0 1000 7\n"), sweep,
                "Error in column bound file {dir}prob_1_col_bound.txt line 3: a lower bound without its upper bound"));
    add(failing("ColumnBoundsSeparatedByATab", with("col_bound", "0 4\n0\t1000\n0 1000\n"), sweep,
                "Error in column bound file {dir}prob_1_col_bound.txt line 2: a lower bound without its upper bound"));
    add(failing("ColumnBoundFileOneLineShort", with("col_bound", "0 4\n0 1000\n"), sweep,
                "Error in column bound file {dir}prob_1_col_bound.txt: no bounds for column 3"));
    add(failing("RowBoundFileOneLineShort", with("row_bound", "0 0\n"), sweep,
                "Error in row bound file {dir}prob_1_row_bound.txt: no bounds for row 2"));
    add(failing("BatchLineWithoutIncrement", with("batch_lb", "1 1\n"), batch,
                "Error in batch file {dir}prob_1_batch_lb.txt line 1: column, item and increment expected"));
    add(failing("TypeFileCutShort", with("int", "0\n0\n"), sweep, "Error in variable type file"));
    add(finished(
        "LastLinesWithoutNewline",
        [](Model& m) {
            for (auto& [name, text] : m) text.pop_back();
        },
        batch, ten + ten, one + one));

    // Blank and white-space lines.
    add(finished("BlankAndWhiteSpaceLinesInMatrix", with("mat", "1 1 1\n\n2 1 1\n \t \n1 2 1\n2 2 1\n1 3 -1\n\n"),
                 sweep, ten, one));
    add(failing("BlankLineInColumnBounds", with("col_bound", "0 4\n\n0 1000\n"), sweep,
                "Error in column bound file {dir}prob_1_col_bound.txt: no bounds for column 2"));
    add(failing("BoundLineOfOnlyACarriageReturn", with("col_bound", "0 4\n\r\n0 1000\n0 1000\n"), sweep,
                "Error in column bound file {dir}prob_1_col_bound.txt line 2: a lower bound without its upper bound"));
    add(finished("BlankLinesAfterTheLastRowBound", with("row_bound", "0 0\n-1000 10\n\n\n"), sweep, ten, one));
    add(finished("BlankLineInTypeFileIsCodeZero", with("int", "0\n\n0\n"), sweep, ten, one));
    add(finished("BlankLinesInBatchFile", with("batch_lb", "\n1 1 1\n  \n"), batch, ten + ten, one + one));

    // Carriage-return line ends.
    add(finished(
        "CarriageReturnLineEndsEverywhere",
        [](Model& m) {
            for (auto& [name, text] : m) text = to_crlf(text);
        },
        batch, ten + ten, one + one));
    // "1000\r" is no infinity token: the row's upper bound is the number 1000.
    add(finished("CarriageReturnMakesTheInfinityTokenFinite", with("row_bound", "0 0\n-1000 1000\r\n"), sweep,
                 "1.000000e+03\n", one));

    // Non-numbers.
    add(failing("MatrixValueNotANumber", with("mat", "1 1 abc\n"), sweep, matrix_error(1, no_triple)));
    add(finished("BoundTokenNotANumberIsZero", with("col_bound", "abc 4\n0 1000\n0 1000\n"), sweep, ten, one));
    add(finished("TypeCodeNotANumberIsZero", with("int", "x\n0\n0\n"), sweep, ten, one));
    add(failing("BatchItemNotANumber", with("batch_lb", "1 one 1\n"), batch,
                "Error in batch file {dir}prob_1_batch_lb.txt line 1: column, item and increment expected"));
    add(failing("RowCountArgumentNotANumber", unchanged, {"{dir}", "1", "abc", "3", "0", "0"},
                "Error reading matrix file"));
    add(finished("ColumnCountArgumentWithTrailingText", unchanged, {"{dir}", "1", "2", "3abc", "0", "0"}, ten, one));

    // NaN and infinity.
    const std::string bad_matrix_value =
        "Could not populate LP. status = 1018, error = Matrix value is not a finite number ";
    add(failing("MatrixValueNaN", with("mat", "1 1 nan\n2 1 1\n1 2 1\n2 2 1\n1 3 -1\n"), sweep, bad_matrix_value));
    add(failing("MatrixValueInfinite", with("mat", "1 1 inf\n2 1 1\n1 2 1\n2 2 1\n1 3 -1\n"), sweep,
                bad_matrix_value));
    add(failing("MatrixValueBeyondSinglePrecision", with("mat", "1 1 1e39\n2 1 1\n1 2 1\n2 2 1\n1 3 -1\n"), sweep,
                bad_matrix_value));
    add(failing("ColumnBoundNaN", with("col_bound", "nan 4\n0 1000\n0 1000\n"), sweep,
                "Could not populate LP. status = 1019, error = Bound is not a number "));
    add(finished("ColumnBoundsInfiniteTokens", with("col_bound", "-inf inf\n0 1000\n0 1000\n"), sweep, ten, one));
    add(failing("RowBoundNaN", with("row_bound", "nan nan\n-1000 10\n"), sweep,
                "Could not populate LP. status = 1016, error = Right-hand side is not a number "));
    // -inf is not the token -1000: a range row from -inf, whose far end is
    // -inf + inf.  GLPK used to abort on it.
    add(failing("RowBoundMinusInfinityToken", with("row_bound", "0 0\n-inf 10\n"), sweep,
                "Could not populate LP. status = 1025, error = Range row with an infinite right-hand side and an "
                "infinite range "));
    add(failing("ObjectiveValueNaN", with("opt", "3 1 nan\n"), sweep, "ERROR: failed changing objective functions"));
    {
        // Refused when the batch file is read, not at the item's solve.
        Case c = failing("BatchIncrementNaN", with("batch_ub", "1 2 nan\n"), batch,
                         "Error in batch file {dir}prob_1_batch_ub.txt line 1: the increment is not a number");
        c.before_first_solve = true;
        add(c);
        Case sum = failing("BatchIncrementMeetingAnInfiniteBaseBound",
                           [](Model& m) {
                               set(m, "col_bound", "0 4\n0 inf\n0 1000\n");
                               set(m, "batch_ub", "2 2 -inf\n");
                           },
                           batch,
                           "Error in batch file {dir}prob_1_batch_ub.txt line 1: item 2's upper bound of column 2 "
                           "adds up to infinity minus infinity");
        sum.before_first_solve = true;
        add(sum);
    }

    // Numbers beyond the 32-bit range.
    add(failing("MatrixRowBeyond32Bits", with("mat", "2147483648 1 1\n"), sweep, matrix_error(1, no_triple)));
    add(failing("BatchItemBeyond32Bits", with("batch_lb", "1 2147483648 1\n"), batch,
                "Error in batch file {dir}prob_1_batch_lb.txt line 1: column, item and increment expected"));
    add(failing("RowCountArgumentBeyond32Bits", unchanged, {"{dir}", "1", "99999999999", "3", "0", "0"},
                "Error in parameters: row count 2147483647 lies outside 0 to 10000"));
    add(failing("ColumnCountArgumentBelow32Bits", unchanged, {"{dir}", "1", "2", "-99999999999", "0", "0"},
                "Error in parameters: column count -2147483648 lies outside 0 to 10000"));
    add(failing("ItemCountArgumentBeyond32Bits", unchanged, {"{dir}", "1", "2", "3", "0", "1", "1", "99999999999", "0"},
                "Error in batch range: items 1 to 2147483647 lie outside 1 to 35000"));
    {
        // No items: the start is not checked, and no index is formed from it.
        Case c = finished("BatchStartBelow32BitsWithoutItems", unchanged,
                          {"{dir}", "1", "2", "3", "0", "1", "-99999999999", "0", "0"}, "", "");
        c.last_line = "END: BATCH -2147483648";
        c.start = "-2147483648";
        add(c);
    }
    add(finished("ItemCountArgumentBelow32Bits", unchanged, {"{dir}", "1", "2", "3", "0", "1", "1", "-99999999999", "0"},
                 "", ""));
    add(finished("TypeCodeBeyond32BitsIsBinary", with("int", "99999999999\n0\n0\n"), sweep, ten, one));

    // Indices 0 and negative.
    add(failing("MatrixRowZero", with("mat", "0 1 1\n"), sweep, matrix_error(1, numbers_from_1)));
    add(failing("MatrixColumnNegative", with("mat", "1 -1 1\n"), sweep, matrix_error(1, numbers_from_1)));
    add(failing("ObjectiveColumnZero", with("opt", "0 1 1\n"), sweep,
                "Error reading objective file {dir}prob_1_opt.txt line 1: column 0 lies outside 1 to 3"));
    add(failing("ObjectiveNumberNegative", with("opt", "3 -2 1\n"), sweep,
                "Error reading objective file {dir}prob_1_opt.txt line 1: objective number -2 lies outside 1 to 2200"));
    add(failing("BatchItemZero", with("batch_lb", "1 0 1\n"), batch,
                "Error in batch file {dir}prob_1_batch_lb.txt line 1: column and item numbers start at 1"));
    add(failing("BatchColumnNegative", with("batch_ub", "-3 1 1\n"), batch,
                "Error in batch file {dir}prob_1_batch_ub.txt line 1: column and item numbers start at 1"));
    add(failing("RowCountArgumentNegative", unchanged, {"{dir}", "1", "-1", "3", "0", "0"},
                "Error in parameters: row count -1 lies outside 0 to 10000"));

    // Indices past every capacity.
    add(failing("MatrixRowPastRows", with("mat", "3 1 1\n"), sweep, "Error reading matrix file"));
    add(failing("MatrixColumnPastColumns", with("mat", "1 4 1\n"), sweep, "Error reading matrix file"));
    add(failing("MoreMatrixEntriesThanCapacity", with("mat", repeat("1 1 1\n", 200001)), sweep,
                matrix_error(200001, "more than 200000 matrix entries")));
    add(failing("ObjectiveNumberPastCapacity", with("opt", "3 2201 1\n"), sweep,
                "Error reading objective file {dir}prob_1_opt.txt line 1: objective number 2201 lies outside 1 to "
                "2200"));
    add(failing("ObjectiveColumnPastColumns", with("opt", "4 1 1\n"), sweep,
                "Error reading objective file {dir}prob_1_opt.txt line 1: column 4 lies outside 1 to 3"));
    add(failing("BatchItemPastCapacity", with("batch_lb", "1 35001 1\n"), batch,
                "Error in batch load, batch size in mode=0"));
    add(failing("UpperItemPastCapacity", with("batch_ub", "1 2 -2\n1 35001 1\n"), batch,
                "Error in batch load, batch size in mode=1"));
    add(failing("BatchColumnPastColumns", with("batch_ub", "4 1 1\n"), batch,
                "Error in batch load, y val=4 exceeds m_cols in mode =1"));
    add(failing("LowerIncrementsPastCapacity", with("batch_lb", repeat("1 1 0\n", 101)), batch,
                "Error in batch load, exceeds batch_update_size in mode =0"));
    add(failing("UpperIncrementsPastCapacity", with("batch_ub", repeat("1 1 0\n", 101)), batch,
                "Error in batch load, exceeds batch_update_size mode=1"));
    add(failing("ColumnCountArgumentPastCapacity", unchanged, {"{dir}", "1", "2", "10001", "0", "0"},
                "Error in parameters: column count 10001 lies outside 0 to 10000"));
    add(failing("MoreBoundLinesThanColumns", with("col_bound", "0 4\n0 1000\n0 1000\n0 1\n"), sweep,
                "Error in column bound file {dir}prob_1_col_bound.txt line 4: bounds beyond the 3 columns"));
    add(failing("MoreBoundLinesThanRows", with("row_bound", "0 0\n-1000 10\n0 1\n"), sweep,
                "Error in row bound file {dir}prob_1_row_bound.txt line 3: bounds beyond the 2 rows"));
    add(failing("MoreTypeLinesThanColumns", with("int", "0\n0\n0\n0\n"), sweep, "Error in variable type file"));

    // Empty, missing and unreadable files; directories in place of files.
    add(failing("EmptyMatrixFile", with("mat", ""), sweep,
                "Could not populate LP. status = 1010, error = Column start is negative: column without matrix "
                "entries "));
    add(failing("EmptyColumnBoundFile", with("col_bound", ""), sweep,
                "Error in column bound file {dir}prob_1_col_bound.txt: no bounds for column 1"));
    add(finished("EmptyObjectiveFileSolvesNothing", with("opt", ""), sweep, "", ""));
    add(failing("EmptyTypeFile", with("int", ""), sweep, "Error in variable type file"));
    add(finished(
        "EmptyBatchFiles",
        [](Model& m) {
            set(m, "batch_lb", "");
            set(m, "batch_ub", "");
        },
        batch, ten + ten, one + one));
    const std::map<std::string, std::string> missing = {
        {"mat", "file not found - matrix: {dir}prob_1_mat.txt"},
        {"col_bound", "file not found {dir}prob_1_col_bound.txt"},
        {"opt", "file not found - optimization"},
        {"row_bound", "file not found - row constraints"},
        {"int", "5.file not found {dir}prob_1_int.txt"},
        {"batch_lb", "file not found - batch_constraints"},
        {"batch_ub", "file not found - batch_constraints"},
    };
    for (const auto& [file, message] : missing) {
        std::string camel;
        bool upper = true;
        for (char ch : file) {
            if (ch == '_') {
                upper = true;
            } else {
                camel += upper ? static_cast<char>(ch - 'a' + 'A') : ch;
                upper = false;
            }
        }
        bool is_batch_file = file.rfind("batch", 0) == 0;
        std::string name = "prob_1_" + file + ".txt";
        Case gone = failing("Missing" + camel + "File", unchanged, is_batch_file ? batch : sweep, message);
        gone.prepare = remove_file(name);
        add(gone);
        Case locked = failing("Unreadable" + camel + "File", unchanged, is_batch_file ? batch : sweep, message);
        locked.prepare = unreadable(name);
        locked.needs_non_root = true;
        add(locked);
        Case directory = failing("DirectoryInPlaceOf" + camel + "File", unchanged, is_batch_file ? batch : sweep,
                                 "Error reading file {dir}" + name + ": Is a directory");
        directory.prepare = directory_instead_of(name);
        add(directory);
    }

    // The working directory is a plain prefix of every name.
    add(failing("WorkingDirectoryWithoutTrailingSlash", unchanged, {"{dir-}", "1", "2", "3", "0", "0"},
                "file not found - matrix: {dir-}prob_1_mat.txt"));
    {
        Case glued = finished("WorkingDirectoryGluedToTheNames", unchanged, {"{dir}run", "1", "2", "3", "0", "0"}, ten,
                              one);
        glued.prefix = "run";
        add(glued);
        // Names of 255 characters, the most a directory entry may have: the
        // column bound file and, with the start 10, the result and status
        // files.  Their temporary files must fit as well.
        Case longest = finished("OutputNamesOf255Characters", unchanged,
                                {"{dir}" + std::string(235, 'n'), "1", "2", "3", "0", "1", "10", "2", "0"}, ten + ten,
                                one + one);
        longest.last_line = "END: BATCH 10";
        longest.prefix = std::string(235, 'n');
        longest.start = "10";
        add(longest);
    }

    // Lines over 100,000 bytes are read in chunks of 99,999, each a line.
    add(failing("MatrixLineCutBeforeItsValue", with("mat", "1 1" + std::string(99996, ' ') + "1\n"), sweep,
                matrix_error(1, no_triple)));
    add(finished("LongMatrixLineReadAsTwoEntries",
                 with("mat", "1 1 1" + std::string(99994, ' ') + "2 1 1\n1 2 1\n2 2 1\n1 3 -1\n"), sweep, ten, one));
    add(failing("LongBoundLineCutBeforeItsUpperBound",
                with("col_bound", "0" + std::string(100000, ' ') + "4\n0 1000\n0 1000\n"), sweep,
                "Error in column bound file {dir}prob_1_col_bound.txt line 1: a lower bound without its upper bound"));
    add(finished("LongObjectiveLineOfLeadingBlanks", with("opt", std::string(100000, ' ') + "3 1 1\n"), sweep, ten,
                 one));
    add(failing("LongBatchLineCutBeforeItsIncrement", with("batch_lb", "1 1" + std::string(99996, ' ') + "1\n"), batch,
                "Error in batch file {dir}prob_1_batch_lb.txt line 1: column, item and increment expected"));
    // The type file's buffer is 1,000 bytes: one long line counts twice.
    add(failing("LongTypeLineCountsTwice", with("int", "0" + std::string(1000, ' ') + "\n0\n0\n"), sweep,
                "Error in variable type file"));

    // Paths at the 1,023-character limit.
    add(failing("WorkingDirectoryOver1023Characters", unchanged, {std::string(1024, 'w'), "1", "2", "3", "0", "0"},
                "Error: working directory is longer than 1023 characters"));
    {
        // prob_1_col_bound.txt is the longest name read: 1,003 + 20 = 1,023.
        Case longest = finished("LongestPathThatFits", unchanged, sweep, ten, one);
        longest.work_dir_length = 1003;
        add(longest);
        Case too_long = failing("PathOneCharacterTooLong", unchanged, sweep,
                                "Error: path of prob_1_col_bound.txt in the working directory is longer than 1023 "
                                "characters");
        too_long.work_dir_length = 1004;
        add(too_long);
        // The first file read: 1,010 + 14 = 1,024.
        Case matrix = failing("MatrixPathOneCharacterTooLong", unchanged, sweep,
                              "Error: path of prob_1_mat.txt in the working directory is longer than 1023 characters");
        matrix.work_dir_length = 1010;
        add(matrix);
        // Output names grow with the batch start: prob_1_result_100.txt has
        // 21 characters, one too many, and is found before the first solve.
        Case output = failing("OutputPathOneCharacterTooLong", unchanged,
                              {"{dir}", "1", "2", "3", "0", "1", "100", "1", "0"},
                              "Error: path of prob_1_result_100.txt in the working directory is longer than 1023 "
                              "characters");
        output.work_dir_length = 1003;
        output.start = "100";
        output.before_first_solve = true;
        add(output);
    }
    return rows;
}

// A directory below base whose path, with its trailing slash, has exactly
// length characters.
std::string nested_directory(const std::string& base, std::size_t length) {
    std::string path = base;
    while (path.size() < length) {
        std::size_t left = length - path.size();
        std::size_t take = std::min<std::size_t>(left, 200);
        if (left - take == 1) --take;  // a component needs a character and its slash
        path += std::string(take - 1, 'd') + "/";
        fs::create_directory(path);
    }
    return path;
}

std::string substitute(std::string text, const std::string& dir) {
    std::string without_slash = dir.substr(0, dir.size() - 1);
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{dir-}", without_slash}, {"{dir}", dir}}) {
        for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
            text.replace(at, key.size(), value);
        }
    }
    return text;
}

class MalformedInput : public ::testing::TestWithParam<Case> {};

TEST_P(MalformedInput, ExitStatusMessageAndOutputFiles) {
    const Case& c = GetParam();
    // Permission bits do not stop root: as root such a row runs the program
    // as an unprivileged user that owns the files.
    if (c.needs_non_root && running_as_root() && !unprivileged_runs_possible()) {
        GTEST_SKIP() << "the unprivileged user cannot start the program";
    }
    ScratchDir scratch;
    std::string dir = c.work_dir_length > 0 ? nested_directory(scratch.arg(), c.work_dir_length) : scratch.arg();
    Model model = tiny_lp();
    c.edit(model);
    for (const auto& [part, text] : model) write_file(fs::path(dir) / (c.prefix + "prob_1_" + part + ".txt"), text);
    const fs::path result = fs::path(dir) / (c.prefix + "prob_1_result_" + c.start + ".txt");
    const fs::path status = fs::path(dir) / (c.prefix + "prob_1_status_" + c.start + ".txt");
    const fs::path vector = fs::path(dir) / (c.prefix + "prob_1_vector_" + c.start + ".txt");
    write_file(result, "stale result\n");
    write_file(status, "stale status\n");
    write_file(vector, "stale vector\n");
    if (c.needs_non_root) hand_to_unprivileged_user(scratch.path());
    if (c.prepare) c.prepare(dir);

    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(substitute(arg, dir));
    RunResult run = c.needs_non_root ? run_unprivileged(args, scratch.path()) : run_program(args, scratch.path());

    EXPECT_EQ(run.exit_status, c.exit_status) << run.out.substr(run.out.size() > 2000 ? run.out.size() - 2000 : 0);
    EXPECT_EQ(last_line(run.out), substitute(c.last_line, dir));
    if (c.exit_status != 0) {
        // The start-up lines print the vector mode given (no row runs in skip mode).
        EXPECT_EQ(run.out, startup_lines(args[0], std::atoi(args[4].c_str())) + substitute(c.last_line, dir) + "\n");
    }
    if (c.before_first_solve) {
        EXPECT_EQ(run.out.find("CPXgetstat"), std::string::npos);
    }
    if (c.exit_status == 0) {
        ASSERT_TRUE(c.result.has_value() && c.status.has_value());
        EXPECT_EQ(read_file(result), *c.result);
        EXPECT_EQ(read_file(status), *c.status);
    } else {
        EXPECT_EQ(read_file(result), "stale result\n");
        EXPECT_EQ(read_file(status), "stale status\n");
        EXPECT_EQ(read_file(vector), "stale vector\n");
    }
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedInput, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace

namespace {

// A run on the files of a model fuzz input (fuzz/model.cpp): a header line
// of arguments after the working directory, then the seven files separated
// by '#'.
RunResult run_fuzz_input(const std::string& name, const ScratchDir& dir) {
    fs::path source = fs::path(FBA_FIXTURES).parent_path().parent_path();
    std::string input = read_file(source / "fuzz" / "corpus" / "model" / name);
    std::size_t newline = input.find('\n');
    std::string header = input.substr(0, newline);
    std::string body = input.substr(newline + 1);
    std::vector<std::string> args{dir.arg()};
    std::string token;
    for (char c : header + " ") {
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!token.empty()) args.push_back(token.substr(0, token.find('\0')));
            token.clear();
        } else {
            token += c;
        }
    }
    const char* files[] = {"mat", "col_bound", "opt", "row_bound", "int", "batch_lb", "batch_ub"};
    for (const char* file : files) {
        std::size_t end = body.find('#');
        write_file(dir.file(std::string("prob_") + args[1] + "_" + file + ".txt"), body.substr(0, end));
        if (end == std::string::npos) break;
        body.erase(0, end + 1);
    }
    return run_program(args, dir.path());
}

// One coefficient of 1.2e10 in e_coli_core (its matrix then spans eleven
// orders of magnitude): without scaling, GLPK's branch and bound aborted the
// process on a failed internal assertion once a column was integer, and its
// primal simplex never finished the first LP of the run.
TEST(BadlyScaledModel, BatchFinishes) {
    for (const char* input : {"badly_scaled_mip", "badly_scaled_coefficient"}) {
        SCOPED_TRACE(input);
        ScratchDir dir;
        RunResult run = run_fuzz_input(input, dir);
        EXPECT_EQ(run.exit_status, 0) << run.out.substr(run.out.size() > 2000 ? run.out.size() - 2000 : 0);
        EXPECT_EQ(last_line(run.out), "END: BATCH 1");
        EXPECT_EQ(read_values(dir.file("prob_1_status_1.txt")).size(), 8u);
    }
}

// A matrix that spans more than 1e10 is scaled, and GLPK's scaling of one
// tiny coefficient made an LP with optimum 10 look unbounded (1e-15) or
// optimal at 0 (1e-30).  Outcomes that are right stay as they are.
TEST(BadlyScaledModel, TinyCoefficientKeepsEveryOutcome) {
    struct Case {
        const char* name;
        const char* matrix;  // replaces the fixture's, when given
        const char* row_bounds;
        const char* objective;
        const char* status;
        const char* vector;  // the vector line of an optimal outcome
    };
    const Case cases[] = {
        {"coefficient 1e-15", nullptr, nullptr, nullptr, "1.000000e+00", "1.000000e+01 0.000000e+00 "},
        {"coefficient 1e-30", "1 1 1\n2 1 -1\n1 2 1\n2 2 1e-30\n", nullptr, nullptr, "1.000000e+00",
         "1.000000e+01 0.000000e+00 "},
        // x1 + 1e-15 x2 >= 20 beside x1 + x2 <= 10
        {"infeasible", "1 1 1\n2 1 1\n1 2 1\n2 2 1e-15\n", "-1000 10\n20 1000\n", nullptr, "2.000000e+00", nullptr},
        // max x1 + x2 with x1 - x2 <= 1, -1e-15 x2 <= 10
        {"unbounded", "1 1 1\n1 2 -1\n2 2 -1e-15\n", "-1000 1\n-1000 10\n", "1 1 1\n2 1 1\n", "3.000000e+00",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        copy_fixture("tiny_coefficient", dir.path());
        if (c.matrix != nullptr) write_file(dir.file("prob_1_mat.txt"), c.matrix);
        if (c.row_bounds != nullptr) write_file(dir.file("prob_1_row_bound.txt"), c.row_bounds);
        if (c.objective != nullptr) write_file(dir.file("prob_1_opt.txt"), c.objective);
        RunResult run = run_program({dir.arg(), "1", "2", "2", "1", "0"}, dir.path());
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(read_file(dir.file("prob_1_status_1.txt")), std::string(c.status) + "\n");
        if (c.vector != nullptr) {
            EXPECT_EQ(read_file(dir.file("prob_1_result_1.txt")), "1.000000e+01\n");
            EXPECT_EQ(read_file(dir.file("prob_1_vector_1.txt")), std::string(c.vector) + "\n");
        }
    }
}

}  // namespace
