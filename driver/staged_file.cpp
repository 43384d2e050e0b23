#include "staged_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "temporary_files.h"

namespace {

namespace temporaries = temporary_files;

// The permissions fopen gives a new file: 0666 less the umask.
mode_t new_file_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The length of the directory part of a path, its last slash included: 0
// for a name without directory.
std::size_t directory_length(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash == nullptr ? 0 : static_cast<std::size_t>(slash - path) + 1;
}

// The directory part of path in directory, its last slash included; "."
// for a name without directory.
void directory_of(const char* path, char (&directory)[path_size]) {
    std::size_t length = directory_length(path);
    if (length == 0) {
        std::strcpy(directory, ".");
    } else {
        std::memcpy(directory, path, length);
        directory[length] = '\0';
    }
}

// Whether the kernel's fs.protected_symlinks would refuse to follow the
// link at path, of owner link_owner: a link in a sticky directory that all
// may write (like /tmp) is followed only by its owner or where it belongs
// to the directory's owner.  Anyone may plant a link there; followed, it
// would make the run replace whatever file it leads to.
bool planted_link(const char* path, uid_t link_owner) {
    char directory[path_size];
    directory_of(path, directory);
    struct stat status;
    if (stat(directory, &status) != 0) return true;
    bool shared_sticky = (status.st_mode & S_ISVTX) != 0 && (status.st_mode & S_IWOTH) != 0;
    return shared_sticky && link_owner != geteuid() && link_owner != status.st_uid;
}

// The file that path names once the symbolic links of its last component
// are followed (those of its directories do not matter: the rename replaces
// the entry at the end).  A link that leads nowhere yet gives the name that
// it leads to, where the new file is created.  False for a loop of links, a
// name longer than the buffer, or a link that the kernel would not follow
// for an open (see planted_link), whatever fs.protected_symlinks is set to.
bool follow_links(const char* path, char (&target)[path_size]) {
    if (std::strlen(path) >= path_size) return false;
    std::strcpy(target, path);
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status;
        if (lstat(target, &status) != 0) return errno == ENOENT;
        if (!S_ISLNK(status.st_mode)) return true;
        if (planted_link(target, status.st_uid)) return false;
        char link[path_size];
        ssize_t length = readlink(target, link, sizeof link);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof link) return false;
        link[length] = '\0';
        // A relative link leads from the link's own directory.
        std::size_t keep = link[0] == '/' ? 0 : directory_length(target);
        if (keep + static_cast<std::size_t>(length) >= path_size) return false;
        std::memcpy(target + keep, link, static_cast<std::size_t>(length) + 1);
    }
    return false;
}

// FS_APPEND_FL or FS_IMMUTABLE_FL on the file or directory (chattr +a, +i):
// such an entry can be neither replaced nor removed, and an append-only
// directory lets no entry be renamed away.  False where the flags cannot be
// read (a filesystem without them, a file the user may not open): the
// rename then finds out.
bool append_only_or_immutable(const char* path) {
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool fixed = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
    close(fd);
    return fixed;
}

// Whether target is a mount point (a file bind-mounted there, as a
// container is given single files): no rename replaces a mount point.  The
// mount of the file against that of its directory; false where the system
// does not tell mounts apart (before Linux 5.8): the devices cannot stand
// in, as an overlay filesystem gives its files the devices of its layers.
bool mount_point(const char* target, const char* directory) {
    struct statx file_mount;
    struct statx directory_mount;
    return statx(AT_FDCWD, target, 0, STATX_MNT_ID, &file_mount) == 0 &&
           statx(AT_FDCWD, directory, 0, STATX_MNT_ID, &directory_mount) == 0 &&
           (file_mount.stx_mask & directory_mount.stx_mask & STATX_MNT_ID) != 0 &&
           file_mount.stx_mnt_id != directory_mount.stx_mnt_id;
}

// Whether the temporary file can be renamed over target, as far as the
// program can know before it writes: a destination that exists must be a
// regular file that the user may write (the rename would replace a
// write-protected file, or take the name of a FIFO, as readily as that of
// any other file), that is neither append-only nor immutable, and that, in
// a sticky directory (like /tmp), belongs to the user unless the directory
// does (only they, and root, may replace it there), and that is not a
// mount point; the directory must not be append-only or immutable.
bool destination_replaceable(const char* target) {
    char directory[path_size];
    directory_of(target, directory);
    struct stat directory_status;
    if (stat(directory, &directory_status) != 0 || append_only_or_immutable(directory)) return false;
    struct stat status;
    if (stat(target, &status) != 0) return errno == ENOENT;
    if (!S_ISREG(status.st_mode) || access(target, W_OK) != 0 || append_only_or_immutable(target) ||
        mount_point(target, directory)) {
        return false;
    }
    uid_t user = geteuid();
    bool sticky_elsewhere = (directory_status.st_mode & S_ISVTX) != 0 && user != 0 && status.st_uid != user &&
                            directory_status.st_uid != user;
    return !sticky_elsewhere;
}

// Sets the temporary file's mode, owner and group to the destination's, or
// to a new file's mode when there is none.  The owner and group are kept
// where the user may set them (root; a group of the user's own) and left as
// they are otherwise; they are set before the mode, which a change of owner
// may clear bits of.  A filesystem that keeps no mode per file (FAT, with
// the permissions of its mount) refuses the mode: the file then has the
// one that the filesystem gives every file, as one that fopen creates.
void take_destination_attributes(int fd, const char* target) {
    struct stat status;
    if (stat(target, &status) != 0) {
        if (fchmod(fd, new_file_mode()) != 0) {
            // The filesystem's mode, see above.
        }
        return;
    }
    if (fchown(fd, status.st_uid, status.st_gid) != 0) {
        if (fchown(fd, static_cast<uid_t>(-1), status.st_gid) != 0) {
            // Neither may be set: the runner's own, as for a new file.
        }
    }
    if (fchmod(fd, status.st_mode & 07777) != 0) {
        // The filesystem's mode, see above.
    }
}

// A name of the temporary pattern beside target, in the slot's buffer,
// without its six letters filled in.  False when it does not fit.
bool temporary_name_beside(const char* target, int slot) {
    std::size_t length = directory_length(target);
    if (length + sizeof temporaries::name_pattern > temporaries::path_capacity) return false;
    char* name = temporaries::path(slot);
    std::memcpy(name, target, length);
    std::memcpy(name + length, temporaries::name_pattern, sizeof temporaries::name_pattern);
    return true;
}

// A second link to target under a free temporary name, in the slot's
// buffer: it keeps the old file while a new one takes its name.
bool link_beside(const char* target, int slot) {
    if (!temporary_name_beside(target, slot)) return false;
    char* name = temporaries::path(slot);
    char* letters = name + std::strlen(name) - temporaries::name_suffix_length - 6;
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long state = static_cast<unsigned long long>(now.tv_nsec) ^
                               (static_cast<unsigned long long>(getpid()) << 32);
    // As mkstemp does: names drawn until one is free; link() takes a name
    // only when no entry has it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (int k = 0; k < 6; ++k) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            letters[k] = alphabet[(state >> 33) % (sizeof alphabet - 1)];
        }
        if (link(target, name) == 0) {
            temporaries::created(slot);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

}  // namespace

StagedFile::~StagedFile() { discard(); }

bool StagedFile::create(const char* destination) {
    discard();
    m_synced = false;
    if (std::strlen(destination) >= sizeof m_destination) return false;
    std::strcpy(m_destination, destination);
    if (!follow_links(destination, m_target) || !destination_replaceable(m_target)) return false;
    m_slot = temporaries::reserve();
    if (m_slot < 0) return false;
    int fd = -1;
    {
        // The file exists exactly when its slot says so.
        temporaries::SignalsHeld held;
        // mkstemps creates the name exclusively: two runs of one range at
        // once each get their own temporary file and never write into the
        // other's.
        if (temporary_name_beside(m_target, m_slot)) {
            fd = mkstemps(temporaries::path(m_slot), temporaries::name_suffix_length);
        }
        if (fd >= 0) temporaries::created(m_slot);
    }
    if (fd < 0) {
        temporaries::release(m_slot);
        m_slot = -1;
        return false;
    }
    take_destination_attributes(fd, m_target);
    if ((m_stream = fdopen(fd, "w")) == nullptr) {
        close(fd);
        discard();
        return false;
    }
    return true;
}

bool StagedFile::sync() {
    if (m_stream == nullptr) return false;
    // On the disk before the rename: after a crash of the machine the
    // destination holds either the old file or the whole new one.
    m_synced = m_synced || (std::fflush(m_stream) == 0 && std::ferror(m_stream) == 0 && fsync(fileno(m_stream)) == 0);
    return m_synced;
}

bool StagedFile::close_whole() {
    bool synced = sync();
    bool closed = m_stream != nullptr && std::fclose(m_stream) == 0;
    m_stream = nullptr;
    return synced && closed;
}

bool StagedFile::install() {
    if (std::rename(temporaries::path(m_slot), m_target) != 0) return false;
    temporaries::release(m_slot);
    m_slot = -1;
    return true;
}

bool StagedFile::commit() {
    bool installed = false;
    if (close_whole()) {
        temporaries::SignalsHeld held;
        installed = install();
    }
    if (!installed) discard();
    return installed;
}

int StagedFile::commit_pair(StagedFile& first, StagedFile& second) {
    int failed = 0;
    if (!first.close_whole()) {
        failed = 1;
    } else if (!second.close_whole()) {
        failed = 2;
    }
    if (failed != 0) {
        first.discard();
        second.discard();
        return failed;
    }
    // The renames, the link that keeps the old first file and its removal
    // are one step for the signal handler too.
    temporaries::SignalsHeld held;
    int backup = temporaries::reserve();
    bool kept_old = backup >= 0 && link_beside(first.m_target, backup);
    bool first_existed = kept_old || (access(first.m_target, F_OK) == 0 || errno != ENOENT);
    if (!first.install()) {
        failed = 1;
    } else if (!second.install()) {
        failed = 2;
        // The old first file comes back (the rename replaces the new one in
        // one step); a first file that did not exist goes again.
        if (kept_old) {
            if (std::rename(temporaries::path(backup), first.m_target) == 0) temporaries::release(backup);
        } else if (!first_existed) {
            unlink(first.m_target);
        }
    }
    if (backup >= 0) temporaries::remove(backup);
    first.discard();
    second.discard();
    return failed;
}

void StagedFile::discard() {
    if (m_stream != nullptr) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    if (m_slot >= 0) {
        temporaries::remove(m_slot);
        m_slot = -1;
    }
}
