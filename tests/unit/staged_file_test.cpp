#include "staged_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "unit_support.h"

namespace {

namespace fs = std::filesystem;
using unit::read_file;

std::vector<std::string> names_in(const unit::ScratchDir& scratch) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch.file(""))) names.push_back(entry.path().filename().string());
    return names;
}

TEST(StagedFile, WrittenBesideItsDestinationAndRenamedWhole) {
    unit::ScratchDir scratch;
    unit::write_file(scratch.file("result.txt"), "earlier\n");
    StagedFile staged;
    ASSERT_TRUE(staged.create(scratch.file("result.txt").c_str()));
    std::fputs("new\n", staged.stream());
    std::vector<std::string> names = names_in(scratch);
    ASSERT_EQ(names.size(), 2u);
    std::string temporary = names[0] == "result.txt" ? names[1] : names[0];
    EXPECT_EQ(temporary.rfind("result.txt.", 0), 0u) << temporary;
    EXPECT_EQ(fs::path(temporary).extension(), ".part");
    EXPECT_EQ(read_file(scratch.file("result.txt")), "earlier\n");
    ASSERT_TRUE(staged.commit());
    EXPECT_EQ(names_in(scratch), std::vector<std::string>{"result.txt"});
    EXPECT_EQ(read_file(scratch.file("result.txt")), "new\n");
    // A new file's permissions, as fopen gives them, not mkstemp's 0600.
    mode_t mask = umask(0);
    umask(mask);
    struct stat status;
    ASSERT_EQ(stat(scratch.file("result.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

TEST(StagedFile, TwoWritersOfOneDestinationNeverShareATemporaryFile) {
    unit::ScratchDir scratch;
    std::string destination = scratch.file("status.txt");
    StagedFile first;
    StagedFile second;
    ASSERT_TRUE(first.create(destination.c_str()));
    ASSERT_TRUE(second.create(destination.c_str()));
    std::fputs("first\n", first.stream());
    std::fputs("second\n", second.stream());
    EXPECT_EQ(names_in(scratch).size(), 2u);
    ASSERT_TRUE(first.commit());
    EXPECT_EQ(read_file(destination), "first\n");
    ASSERT_TRUE(second.commit());
    EXPECT_EQ(read_file(destination), "second\n");
    EXPECT_EQ(names_in(scratch), std::vector<std::string>{"status.txt"});
}

TEST(StagedFile, TemporaryFileNotCommittedIsRemoved) {
    unit::ScratchDir scratch;
    {
        StagedFile staged;
        ASSERT_TRUE(staged.create(scratch.file("result.txt").c_str()));
        std::fputs("half", staged.stream());
    }
    EXPECT_TRUE(names_in(scratch).empty());
    StagedFile discarded;
    ASSERT_TRUE(discarded.create(scratch.file("result.txt").c_str()));
    discarded.discard();
    EXPECT_TRUE(names_in(scratch).empty());
    EXPECT_FALSE(discarded.commit());
}

TEST(StagedFile, RefusesDestinationsItMayNotReplace) {
    unit::ScratchDir scratch;
    fs::create_directory(scratch.file("directory"));
    ASSERT_EQ(mkfifo(scratch.file("fifo").c_str(), 0600), 0);
    unit::write_file(scratch.file("read_only"), "kept\n");
    fs::permissions(scratch.file("read_only"), fs::perms::owner_read);
    std::vector<std::string> refused = {"directory", "fifo", "missing/result.txt"};
    // Permission bits do not stop root.
    if (geteuid() != 0) refused.push_back("read_only");
    for (const std::string& name : refused) {
        StagedFile staged;
        EXPECT_FALSE(staged.create(scratch.file(name).c_str())) << name;
    }
    EXPECT_EQ(names_in(scratch).size(), 3u);  // no temporary file
    EXPECT_EQ(read_file(scratch.file("read_only")), "kept\n");
}

}  // namespace
