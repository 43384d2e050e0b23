#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "cplex_wrapper.h"
#include "staged_file.h"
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
    EXPECT_STREQ(record->m_path, scratch.file("new.txt").c_str());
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
    const int types[] = {0, 1, 2, -1, 0};
    const double x[] = {0.9, 0.5, 0.51, 1.0, 1.0};
    for (int j = 0; j < 5; ++j) {
        record->m_col_type[j] = types[j];
        record->m_x[j] = x[j];
    }
    record->write_vector(0);
    EXPECT_EQ(vector_file(), "0 1 1 \n");  // columns 1, 2 and the negative code 3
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
        EXPECT_STREQ(record->m_path, scratch.file("status.txt").c_str());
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

}  // namespace
