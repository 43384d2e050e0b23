#include "staged_file.h"

#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <functional>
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
    // The program's own pattern, of a fixed length: it fits wherever the
    // destination's name does.
    EXPECT_EQ(temporary.rfind(".fba_batch.", 0), 0u) << temporary;
    EXPECT_EQ(fs::path(temporary).extension(), ".part");
    EXPECT_EQ(temporary.size(), 22u) << temporary;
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

// A filesystem that keeps no mode of its own per file (FAT on a USB stick,
// mounted with fixed permissions) refuses a chmod to any other mode; the
// file is written all the same, with the mode the filesystem gives it, as
// a file that fopen creates there would be.  The refusal is made here in a
// child process whose fchmod calls all fail with EPERM.
TEST(StagedFile, WrittenWhereTheFilesystemKeepsNoMode) {
    unit::ScratchDir scratch;
    unit::write_file(scratch.file("earlier.txt"), "earlier\n");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sock_filter refuse_fchmod[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fchmod, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program{static_cast<unsigned short>(std::size(refuse_fchmod)), refuse_fchmod};
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
            _exit(2);
        }
        int failed = 0;
        for (const char* name : {"new.txt", "earlier.txt"}) {
            StagedFile staged;
            if (!staged.create(scratch.file(name).c_str())) {
                failed = 1;
                continue;
            }
            std::fputs("new\n", staged.stream());
            if (!staged.commit()) failed = 1;
        }
        _exit(failed);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no seccomp filter here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file(scratch.file("new.txt")), "new\n");
    EXPECT_EQ(read_file(scratch.file("earlier.txt")), "new\n");
    EXPECT_EQ(names_in(scratch).size(), 2u);  // no temporary file
}

// A file mounted at the destination's name (a bind mount, as a container
// is given single files) cannot be renamed over: that is found before the
// file is written, not at the rename after the last solve.
TEST(StagedFile, RefusesAFileMountedAtTheDestination) {
    unit::ScratchDir scratch;
    unit::write_file(scratch.file("outside.txt"), "kept\n");
    unit::write_file(scratch.file("status.txt"), "earlier\n");
    if (mount(scratch.file("outside.txt").c_str(), scratch.file("status.txt").c_str(), nullptr, MS_BIND, nullptr) !=
        0) {
        GTEST_SKIP() << "no bind mount here";
    }
    struct Unmount {
        std::string path;
        ~Unmount() { umount(path.c_str()); }
    } unmount{scratch.file("status.txt")};
    {
        StagedFile staged;
        EXPECT_FALSE(staged.create(scratch.file("status.txt").c_str()));
    }
    EXPECT_EQ(read_file(scratch.file("status.txt")), "kept\n");
    EXPECT_EQ(names_in(scratch).size(), 2u);  // no temporary file
}

// In a directory that all may write and that is sticky (like /tmp), a
// symbolic link of another user (not the directory's owner) is not
// followed, as the kernel's fs.protected_symlinks does not follow it for
// an open: that user could otherwise make the run replace any file the
// runner may write.  The runner's own link there is followed.
TEST(StagedFile, FollowsNoOtherUsersLinkInASharedStickyDirectory) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a link to another user";
    unit::ScratchDir scratch;
    fs::create_directory(scratch.file("shared"));
    fs::permissions(scratch.file("shared"), static_cast<fs::perms>(01777));
    unit::write_file(scratch.file("private.txt"), "kept\n");
    fs::create_symlink("../private.txt", scratch.file("shared/planted.txt"));
    ASSERT_EQ(lchown(scratch.file("shared/planted.txt").c_str(), 65534, 65534), 0);
    fs::create_symlink("../private.txt", scratch.file("shared/own.txt"));
    {
        StagedFile staged;
        EXPECT_FALSE(staged.create(scratch.file("shared/planted.txt").c_str()));
    }
    EXPECT_EQ(read_file(scratch.file("private.txt")), "kept\n");
    {
        StagedFile staged;
        ASSERT_TRUE(staged.create(scratch.file("shared/own.txt").c_str()));
        std::fputs("new\n", staged.stream());
        ASSERT_TRUE(staged.commit());
    }
    EXPECT_EQ(read_file(scratch.file("private.txt")), "new\n");
    EXPECT_EQ(names_in(scratch).size(), 2u);  // no temporary file
}

// A commit whose flush fails (a full disk, here a file-size limit) must
// leave the destination as it was: the rename comes only after the flush,
// the sync and the close.
TEST(StagedFile, CommitWhoseFlushFailsLeavesTheDestination) {
    unit::ScratchDir scratch;
    unit::write_file(scratch.file("result.txt"), "earlier\n");
    StagedFile staged;
    ASSERT_TRUE(staged.create(scratch.file("result.txt").c_str()));
    std::fputs(std::string(100, 'x').c_str(), staged.stream());  // held in the stream's buffer
    bool committed = true;
    {
        unit::FileSizeLimit limit(4);
        committed = staged.commit();
    }
    EXPECT_FALSE(committed);
    EXPECT_EQ(read_file(scratch.file("result.txt")), "earlier\n");
    EXPECT_EQ(names_in(scratch), std::vector<std::string>{"result.txt"});
}

// What the destination is replaced with, and what it stays: a symbolic
// link stays a link and the file it leads to is replaced; an existing
// file's mode and owner carry over; a second hard link keeps the old file.
struct ReplaceCase {
    std::string name;
    std::string destination;  // the name given to create(), in the scratch directory
    std::function<void(const unit::ScratchDir&)> prepare;
    std::string replaced;     // the file that must hold the new content afterwards
    mode_t mode = 0;          // 0: a new file's (0666 less the umask)
    bool owned_by_nobody = false;  // the new file belongs to user and group 65534 (needs root)
    std::vector<std::pair<std::string, std::string>> links;  // symbolic links that must remain, and where to
    std::pair<std::string, std::string> kept;  // a file that must still hold this content
};

void PrintTo(const ReplaceCase& c, std::ostream* out) { *out << c.name; }

// A row whose destination is result.txt.
ReplaceCase replace_row(std::string name, std::string replaced) {
    ReplaceCase c;
    c.name = std::move(name);
    c.destination = "result.txt";
    c.replaced = std::move(replaced);
    return c;
}

std::vector<ReplaceCase> replace_cases() {
    auto earlier_at = [](std::string name) {
        return [=](const unit::ScratchDir& s) {
            fs::create_directories(fs::path(s.file(name)).parent_path());
            unit::write_file(s.file(name), "earlier\n");
        };
    };
    std::vector<ReplaceCase> rows;
    {
        ReplaceCase c = replace_row("ModeOfTheOldFileKept", "result.txt");
        c.prepare = [=](const unit::ScratchDir& s) {
            earlier_at("result.txt")(s);
            fs::permissions(s.file("result.txt"), static_cast<fs::perms>(0604));
        };
        c.mode = 0604;
        rows.push_back(c);
    }
    {
        ReplaceCase c = replace_row("OwnerAndGroupOfTheOldFileKept", "result.txt");
        c.prepare = [=](const unit::ScratchDir& s) {
            earlier_at("result.txt")(s);
            fs::permissions(s.file("result.txt"), static_cast<fs::perms>(0600));
            if (lchown(s.file("result.txt").c_str(), 65534, 65534) != 0) throw std::runtime_error("lchown failed");
        };
        c.mode = 0600;
        c.owned_by_nobody = true;
        rows.push_back(c);
    }
    {
        ReplaceCase c = replace_row("RelativeSymbolicLink", "results/run1.txt");
        c.prepare = [=](const unit::ScratchDir& s) {
            earlier_at("results/run1.txt")(s);
            fs::create_symlink("results/run1.txt", s.file("result.txt"));
        };
        c.links = {{"result.txt", "results/run1.txt"}};
        rows.push_back(c);
    }
    {
        // An absolute link into another directory, then a relative one from
        // there: each leads from its own directory.
        ReplaceCase c = replace_row("ChainOfSymbolicLinks", "b/target.txt");
        c.prepare = [=](const unit::ScratchDir& s) {
            earlier_at("b/target.txt")(s);
            fs::create_directory(s.file("a"));
            fs::create_symlink("../b/target.txt", s.file("a/link.txt"));
            fs::create_symlink(s.file("a/link.txt"), s.file("result.txt"));
        };
        c.links = {{"result.txt", ""}, {"a/link.txt", "../b/target.txt"}};
        rows.push_back(c);
    }
    {
        ReplaceCase c = replace_row("SymbolicLinkToAFileNotThereYet", "results/new.txt");
        c.prepare = [](const unit::ScratchDir& s) {
            fs::create_directory(s.file("results"));
            fs::create_symlink("results/new.txt", s.file("result.txt"));
        };
        c.links = {{"result.txt", "results/new.txt"}};
        rows.push_back(c);
    }
    {
        ReplaceCase c = replace_row("SymbolicLinkKeepsTheModeOfItsTarget", "results/run1.txt");
        c.prepare = [=](const unit::ScratchDir& s) {
            earlier_at("results/run1.txt")(s);
            fs::permissions(s.file("results/run1.txt"), static_cast<fs::perms>(0640));
            fs::create_symlink("results/run1.txt", s.file("result.txt"));
        };
        c.mode = 0640;
        c.links = {{"result.txt", "results/run1.txt"}};
        rows.push_back(c);
    }
    {
        // A rename gives the name a new file: a hard link cannot follow.
        ReplaceCase c = replace_row("HardLinkKeepsTheOldFile", "result.txt");
        c.prepare = [=](const unit::ScratchDir& s) {
            earlier_at("result.txt")(s);
            fs::create_hard_link(s.file("result.txt"), s.file("other_name.txt"));
        };
        c.kept = {"other_name.txt", "earlier\n"};
        rows.push_back(c);
    }
    return rows;
}

class ReplacedDestination : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplacedDestination, NewContentWhereTheDestinationLeads) {
    const ReplaceCase& c = GetParam();
    if (c.owned_by_nobody && geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    unit::ScratchDir scratch;
    c.prepare(scratch);
    {
        StagedFile staged;
        ASSERT_TRUE(staged.create(scratch.file(c.destination).c_str()));
        std::fputs("new\n", staged.stream());
        ASSERT_TRUE(staged.commit());
    }
    EXPECT_EQ(read_file(scratch.file(c.replaced)), "new\n");
    struct stat status;
    ASSERT_EQ(lstat(scratch.file(c.replaced).c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(status.st_mode & 07777, c.mode != 0 ? c.mode : 0666 & ~mask);
    if (c.owned_by_nobody) {
        EXPECT_EQ(status.st_uid, 65534u);
        EXPECT_EQ(status.st_gid, 65534u);
    }
    for (const auto& [link, to] : c.links) {
        ASSERT_TRUE(fs::is_symlink(scratch.file(link))) << link;
        if (!to.empty()) {
            EXPECT_EQ(fs::read_symlink(scratch.file(link)), to) << link;
        }
    }
    if (!c.kept.first.empty()) {
        EXPECT_EQ(read_file(scratch.file(c.kept.first)), c.kept.second);
    }
    for (const auto& entry : fs::recursive_directory_iterator(scratch.file(""))) {
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ReplacedDestination, testing::ValuesIn(replace_cases()),
                         [](const testing::TestParamInfo<ReplaceCase>& info) { return info.param.name; });

}  // namespace
