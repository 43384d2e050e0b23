#include <gtest/gtest.h>
#include <linux/fs.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "cplex_wrapper.h"
#include "staged_file.h"
#include "file_flags.h"
#include "unit_support.h"

namespace {

using unit::fatal_output;
using unit::read_file;

class OutputFiles : public testing::Test {
protected:
    unit::ScratchDir scratch;
    unit::Record record = unit::new_record();

    void SetUp() override {
        record->set_work_dir(scratch.dir().c_str());
        std::strcpy(record->m_vector_file, "vector.txt");
        std::strcpy(record->m_result_file, "result.txt");
        std::strcpy(record->m_status_file, "status.txt");
    }

    std::string vector_file() const { return read_file(scratch.file("vector.txt")); }

    bool only_expected_files(std::initializer_list<std::string> names) const {
        std::size_t found = 0;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.file(""))) {
            ++found;
            if (std::find(names.begin(), names.end(), entry.path().filename().string()) == names.end()) return false;
        }
        return found == names.size();
    }
};

TEST_F(OutputFiles, ValueListFormats) {
    const double values[] = {1.5, 0.0, -2.25e-7, 123456789.0};
    struct Case {
        const char* separator;
        int digits;
        int count;
        const char* content;
    };
    const Case cases[] = {
        {"\n", 0, 4, "1.500000e+00\n0.000000e+00\n-2.250000e-07\n1.234568e+08\n"},
        {" ", 0, 2, "1.500000e+00 0.000000e+00 \n"},
        {", ", 0, 2, "1.500000e+00, 0.000000e+00, \n"},
        {"\n\t", 0, 1, "1.500000e+00\n\t\n"},  // a separator only beginning with a newline
        {"", 0, 2, "1.500000e+000.000000e+00\n"},
        {" ", 1, 4, "1 0 0 1 \n"},
        {"\n", 1, 2, "1\n0\n"},
        {"\n", 0, 0, ""},
        {" ", 0, 0, "\n"},
        {"\n\n", 1, 0, "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "separator \"" << c.separator << "\", digits " << c.digits << ", count "
                                        << c.count);
        record->write_values("list.txt", values, c.count, c.separator, c.digits, 1);
        EXPECT_EQ(read_file(scratch.file("list.txt")), c.content);
    }
}

TEST_F(OutputFiles, DigitFormIsOneOnlyStrictlyAboveOneHalf) {
    const double values[] = {0.5,  std::nextafter(0.5, 1.0), 1.0, 0.4999, -3.0, std::nan(""),
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 2.0};
    record->write_values("digits.txt", values, 9, " ", 1, 1);
    EXPECT_EQ(read_file(scratch.file("digits.txt")), "0 1 1 0 0 0 1 0 1 \n");
}

TEST_F(OutputFiles, CreateFlagEmptiesAppendModeAppends) {
    unit::write_file(scratch.file("list.txt"), "old line\n");
    const double one = 1.0;
    record->write_values("list.txt", &one, 1, " ", 0, 0);
    EXPECT_EQ(read_file(scratch.file("list.txt")), "old line\n1.000000e+00 \n");
    record->write_values("list.txt", &one, 1, " ", 1, 1);
    EXPECT_EQ(read_file(scratch.file("list.txt")), "1 \n");
    record->write_values("new.txt", &one, 1, "\n", 0, 0);  // append mode creates a missing file
    EXPECT_EQ(read_file(scratch.file("new.txt")), "1.000000e+00\n");
}

TEST_F(OutputFiles, VectorModeOneWritesEveryColumn) {
    record->m_output_result_vector = 1;
    record->m_cols = 3;
    record->m_x[0] = 0.25;
    record->m_x[1] = -1.0;
    record->m_x[2] = 8.0;
    record->m_x[3] = 99.0;  // past m_cols
    unit::write_file(scratch.file("vector.txt"), "from an earlier run\n");
    record->write_vector(1);
    record->m_x[1] = 2.0;
    record->write_vector(0);
    EXPECT_EQ(vector_file(), "2.500000e-01 -1.000000e+00 8.000000e+00 \n2.500000e-01 2.000000e+00 8.000000e+00 \n");
    record->m_cols = 0;
    record->write_vector(1);
    EXPECT_EQ(vector_file(), "\n");
}

TEST_F(OutputFiles, VectorModeTwoWritesDigitsOfTypedColumns) {
    record->m_output_result_vector = 2;
    record->m_cols = 5;
    const int types[] = {0, 1, 2, 7, 0};
    const double x[] = {0.9, 0.5, 0.51, 1.0, 1.0};
    for (int j = 0; j < 5; ++j) {
        record->m_col_type[j] = types[j];
        record->m_x[j] = x[j];
    }
    record->write_vector(0);
    EXPECT_EQ(vector_file(), "0 1 1 \n");  // the integer column 1, the binary columns 2 and 3
    for (int j = 0; j < 5; ++j) record->m_col_type[j] = 0;
    record->write_vector(0);
    EXPECT_EQ(vector_file(), "0 1 1 \n\n");  // no typed column: a lone newline
}

TEST_F(OutputFiles, OtherVectorModesTouchNoFile) {
    record->m_cols = 2;
    for (int mode : {0, 3, -1}) {
        SCOPED_TRACE(testing::Message() << "vector mode " << mode);
        record->m_output_result_vector = mode;
        record->write_vector(1);
        EXPECT_FALSE(unit::file_exists(scratch.file("vector.txt")));
    }
    unit::write_file(scratch.file("vector.txt"), "kept\n");
    record->write_vector(1);
    EXPECT_EQ(vector_file(), "kept\n");
}

TEST_F(OutputFiles, ValueFilesReplaceTheOldFilesWhole) {
    unit::write_file(scratch.file("result.txt"), "an earlier, longer result file\n\n\n");
    const double values[] = {8.739215e-01, -1.0, 1.0};
    {
        StagedFile result, status;
        record->prepare_output_files(result, status);
        record->finish_output_files(result, status, values, values, 3, false);
    }
    EXPECT_EQ(read_file(scratch.file("result.txt")), "8.739215e-01\n-1.000000e+00\n1.000000e+00\n");
    {
        StagedFile result, status;
        record->prepare_output_files(result, status);
        record->finish_output_files(result, status, values, values, 0, false);
    }
    EXPECT_EQ(read_file(scratch.file("status.txt")), "");
    EXPECT_TRUE(only_expected_files({"result.txt", "status.txt"}));  // no temporary file left
}

TEST_F(OutputFiles, UnopenablePathEndsTheRun) {
    const double one = 1.0;
    record->set_work_dir((scratch.dir() + "missing/").c_str());
    EXPECT_EQ(fatal_output([&] { record->write_values("list.txt", &one, 1, "\n", 0, 1); }), "file not found\n");
    EXPECT_EQ(fatal_output([&] { record->write_values("list.txt", &one, 1, "\n", 0, 0); }), "file not found\n");
    EXPECT_EQ(fatal_output([&] {
                  StagedFile result, status;
                  record->prepare_output_files(result, status);
              }),
              "file not found\n");
    record->m_output_result_vector = 2;
    EXPECT_EQ(fatal_output([&] { record->write_vector(0); }), "file not found\n");
}

TEST_F(OutputFiles, ValueFileCannotReplaceADirectory) {
    std::filesystem::create_directory(scratch.file("result.txt"));
    EXPECT_EQ(fatal_output([&] {
                  StagedFile result, status;
                  record->prepare_output_files(result, status);
              }),
              "file not found\n");
    EXPECT_TRUE(only_expected_files({"result.txt"}));  // no temporary file left
}

// A failure after the last solve, once the pre-check has passed: the
// status file cannot be written or renamed.  The result file, complete and
// synced by then, must not be left in place beside the old status file:
// the run ends with the message and both files as they were.
TEST_F(OutputFiles, LateFailureOfTheStatusFileLeavesTheEarlierPair) {
    // 13 bytes a result line, 15 a status line: a limit of 1,400 bytes lets
    // the 100 result lines through and stops the status lines (and leaves
    // room for the captured message).
    constexpr int count = 100;
    std::vector<double> objectives(count, 1.0);
    std::vector<double> statuses(count, -1e100);
    struct Case {
        const char* what;
        bool earlier_files;
        rlim_t file_size_limit;  // 0: none
        // After the pre-check, before the files are written; false: the
        // filesystem refuses it, and the row is skipped.
        std::function<bool()> after_pre_check;
    };
    const std::string status_path = scratch.file("status.txt");
    auto status_made_a_directory = [&] {
        std::filesystem::remove(status_path);
        std::filesystem::create_directory(status_path);
        unit::write_file(status_path + "/inside", "");  // the rename cannot take a non-empty directory's name
        return true;
    };
    const Case cases[] = {
        {"status file beyond the disk's space", true, 1400, [] { return true; }},
        {"status file replaced by a directory", true, 0, status_made_a_directory},
        {"status file replaced by a directory, no earlier files", false, 0, status_made_a_directory},
        {"status file made append-only", true, 0, [&] { return fba_test::set_file_flags(status_path, FS_APPEND_FL); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(status_path);
        std::filesystem::remove(scratch.file("result.txt"));
        if (c.earlier_files) {
            unit::write_file(scratch.file("result.txt"), "earlier result\n");
            unit::write_file(status_path, "earlier status\n");
        }
        std::string out;
        {
            StagedFile result, status;
            record->prepare_output_files(result, status);
            if (!c.after_pre_check()) {
                std::printf("skipped: %s (the filesystem refuses it)\n", c.what);
                continue;
            }
            std::optional<unit::FileSizeLimit> limit;
            if (c.file_size_limit != 0) limit.emplace(c.file_size_limit);
            out = fatal_output([&] { record->finish_output_files(result, status, objectives.data(), statuses.data(), count, true); });
        }
        fba_test::set_file_flags(status_path, 0);
        EXPECT_EQ(out, "Error writing file " + status_path + "\n");
        if (c.earlier_files) {
            EXPECT_EQ(read_file(scratch.file("result.txt")), "earlier result\n");
        } else {
            EXPECT_FALSE(unit::file_exists(scratch.file("result.txt")));
        }
        if (std::filesystem::is_regular_file(status_path)) {
            EXPECT_EQ(read_file(status_path), "earlier status\n");
        }
        for (const auto& entry : std::filesystem::directory_iterator(scratch.file(""))) {
            EXPECT_NE(entry.path().extension(), ".part") << entry.path();
        }
    }
}

}  // namespace
