// The attribute flags of a test's files (chattr +a, +i), for the unit and
// the end-to-end tests alike.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

namespace fba_test {

// Sets the entry's append-only and immutable flags (FS_APPEND_FL,
// FS_IMMUTABLE_FL) to exactly these.  False where the filesystem or the
// user's rights refuse it.
inline bool set_file_flags(const std::string& path, int flags) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int current = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &current) == 0;
    current = (current & ~(FS_APPEND_FL | FS_IMMUTABLE_FL)) | flags;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &current) == 0;
    close(fd);
    return done;
}

}  // namespace fba_test
