/*
 * Checks how load_batch_files turns a lower and an upper bound file into the record's per-item
 * counts, columns and increments, and which message each bad input ends in. The fixture writes
 * both files into a scratch directory and loads them into a record; the tests then read the
 * record's arrays directly or compare the text from fatal_output. The files number columns and
 * items from 1, while the arrays are indexed from 0, so an expected index is one below the number
 * in the text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cplex_wrapper.h"
#include "unit_support.h"

namespace {

using unit::fatal_output;

// GoogleTest builds a new fixture for each test, so counts and the largest item carry over between
// loads within a test but not from one test to another.
class BatchFiles : public testing::Test {
protected:
    unit::ScratchDir scratch;
    unit::Record record = unit::new_record();

    void SetUp() override {
        record->set_work_dir(scratch.dir().c_str());
        // With four columns, 4 is the largest column number the files may hold and 5 the first one
        // refused.
        record->m_cols = 4;
    }

    void write(const char* name, const std::string& text) { unit::write_file(scratch.file(name), text); }

    // Rewrites both files before loading, so a second call in the same test is a reload into the
    // same record.
    void load(const std::string& lower, const std::string& upper) {
        write("lb.txt", lower);
        write("ub.txt", upper);
        record->load_batch_files("lb.txt", "ub.txt");
    }
};

TEST_F(BatchFiles, EntriesKeepFileOrderPerItemAndSide) {
    // A line holds column, item and increment: "2 3 -1.5" is column 2 of item 3 and lands in
    // m_lb_col[2][0] as 1. The two entries for column 2 stay separate instead of being added up,
    // and blank lines are skipped.
    load("2 3 -1.5\n1 1 0.5\n\n2 3 4\n4 3 0.1\n",  // item 3 spread over the file, column 2 twice
         "3 2 1000\n  \t\r\n3 3 -1000\n");
    const CplexWrapper& r = *record;
    EXPECT_EQ(r.m_lb_count[0], 1);
    EXPECT_EQ(r.m_lb_col[0][0], 0);
    EXPECT_EQ(r.m_lb_inc[0][0], 0.5);
    EXPECT_EQ(r.m_lb_count[1], 0);
    ASSERT_EQ(r.m_lb_count[2], 3);
    const int cols[] = {1, 1, 3};
    // The increment is read in single precision and then widened, so 0.1 arrives as the float
    // nearest to it.
    const double increments[] = {-1.5, 4.0, 0.100000001490116119384765625};
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(r.m_lb_col[2][n], cols[n]) << "entry " << n;
        EXPECT_EQ(r.m_lb_inc[2][n], increments[n]) << "entry " << n;
    }
    EXPECT_EQ(r.m_ub_count[0], 0);
    ASSERT_EQ(r.m_ub_count[1], 1);
    EXPECT_EQ(r.m_ub_col[1][0], 2);
    EXPECT_EQ(r.m_ub_inc[1][0], 1000.0);  // no infinity token here
    ASSERT_EQ(r.m_ub_count[2], 1);
    EXPECT_EQ(r.m_ub_inc[2][0], -1000.0);
    EXPECT_EQ(r.m_max_batch_item, 3);
}

TEST_F(BatchFiles, EmptyFilesGiveNoEntries) {
    load("1 5 1\n", "");
    EXPECT_EQ(record->m_lb_count[4], 1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(record->m_ub_count[i], 0);
    load("", "");  // a reload clears the counts
    EXPECT_EQ(record->m_lb_count[4], 0);
}

// The largest item is taken over both files and over successive loads: 9 comes from the lower
// file, 12 from the upper one, and a later load that reaches only item 1 leaves 12 in place.
TEST_F(BatchFiles, LargestItemIsRaisedNeverLowered) {
    load("1 9 1\n1 2 1\n", "1 4 1\n");
    EXPECT_EQ(record->m_max_batch_item, 9);
    load("1 3 1\n", "1 12 1\n");
    EXPECT_EQ(record->m_max_batch_item, 12);
    load("1 1 1\n", "");
    EXPECT_EQ(record->m_max_batch_item, 12);
}

TEST_F(BatchFiles, LimitsAreInclusive) {
    std::string hundred;
    // This fills item 7 to its limit. The same text goes into both files because the two sides are
    // counted separately.
    for (int n = 0; n < batch_update_size; ++n) hundred += "1 7 1\n";
    load(hundred + "4 35000 2\n", hundred);  // column m_cols and item 35,000 too
    EXPECT_EQ(record->m_lb_count[6], 100);
    EXPECT_EQ(record->m_ub_count[6], 100);
    EXPECT_EQ(record->m_lb_count[34999], 1);
    EXPECT_EQ(record->m_lb_col[34999][0], 3);
    EXPECT_EQ(record->m_max_batch_item, 35000);
}

TEST_F(BatchFiles, EveryFailureHasItsMessage) {
    std::string hundred;
    for (int n = 0; n < batch_update_size; ++n) hundred += "2 7 1\n";
    struct Case {
        const char* what;
        std::string lower;
        std::string upper;
        std::string message;
    };
    const Case cases[] = {
        {"101st lower entry of an item", hundred + "3 7 1\n", "", "Error in batch load, exceeds batch_update_size in mode =0\n"},
        {"101st upper entry of an item", "", hundred + "3 7 1\n", "Error in batch load, exceeds batch_update_size mode=1\n"},
        {"lower item above the capacity", "1 35001 1\n", "", "Error in batch load, batch size in mode=0\n"},
        {"upper item above the capacity", "", "1 1 1\n1 35001 1\n", "Error in batch load, batch size in mode=1\n"},
        {"item and column both too large: the item is named", "5 35001 1\n", "",
         "Error in batch load, batch size in mode=0\n"},
        {"lower column above m_cols", "5 1 1\n", "", "Error in batch load, y val=5 exceeds m_cols in mode =0\n"},
        {"upper column above m_cols", "", "5 1 1\n", "Error in batch load, y val=5 exceeds m_cols in mode =1\n"},
        {"item 0", "1 0 1\n", "", "Error in batch file @lb.txt line 1: column and item numbers start at 1\n"},
        {"column 0", "", "1 1 1\n0 2 1\n", "Error in batch file @ub.txt line 2: column and item numbers start at 1\n"},
        {"negative column", "", "-3 1 1\n", "Error in batch file @ub.txt line 1: column and item numbers start at 1\n"},
        {"line without increment", "1 1 1\n\n1 2\n", "",
         "Error in batch file @lb.txt line 3: column, item and increment expected\n"},
        {"line of text", "", "column item increment\n",
         "Error in batch file @ub.txt line 1: column, item and increment expected\n"},
        {"increment not a number", "1 1 1\n2 2 nan\n", "", "Error in batch file @lb.txt line 2: the increment is not a number\n"},
        {"infinite increments of an item on one column that cancel", "", "2 3 inf\n1 3 -inf\n2 4 -inf\n2 3 -inf\n",
         "Error in batch file @ub.txt line 4: item 3's upper bound of column 2 adds up to infinity minus infinity\n"},
        {"item not a number", "1 one 1\n", "", "Error in batch file @lb.txt line 1: column, item and increment expected\n"},
        {"item beyond 32 bits", "1 2147483648 1\n", "",
         "Error in batch file @lb.txt line 1: column, item and increment expected\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string expected = c.message;
        // The @ stands for the scratch directory, which is known only at run time; messages
        // without a path have none and stay as they are.
        if (std::size_t at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, scratch.dir());
        EXPECT_EQ(fatal_output([&] { load(c.lower, c.upper); }), expected);
    }
}

// On Linux a directory can be opened for reading and only the read fails, so this error differs
// from that of a missing file.
TEST_F(BatchFiles, DirectoryInPlaceOfAFileIsAReadError) {
    for (const char* name : {"lb.txt", "ub.txt"}) {
        SCOPED_TRACE(name);
        // Both files are written anew in each round, so that only the one named by the loop is at
        // fault.
        write("lb.txt", "1 1 2\n");
        write("ub.txt", "1 1 3\n");
        std::remove(scratch.file(name).c_str());
        ASSERT_TRUE(std::filesystem::create_directory(scratch.file(name)));
        EXPECT_EQ(fatal_output([&] { record->load_batch_files("lb.txt", "ub.txt"); }),
                  "Error reading file " + scratch.file(name) + ": Is a directory\n");
        // The directory has to go, or the next round could not write a file under that name.
        std::filesystem::remove(scratch.file(name));
    }
}

TEST_F(BatchFiles, MissingFilesAreReportedWithoutAPath) {
    write("lb.txt", "1 1 2\n");
    std::remove(scratch.file("ub.txt").c_str());
    EXPECT_EQ(fatal_output([&] { record->load_batch_files("lb.txt", "ub.txt"); }),
              "file not found - batch_constraints\n");
    EXPECT_EQ(record->m_lb_count[0], 1);  // the lower file was read in full first
    // Here lb.txt serves as the upper file, so the lower one is the only file absent.
    EXPECT_EQ(fatal_output([&] { record->load_batch_files("absent.txt", "lb.txt"); }),
              "file not found - batch_constraints\n");
}

}  // namespace
