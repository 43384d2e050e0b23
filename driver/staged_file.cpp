#include "staged_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

StagedFile* StagedFile::s_pending = nullptr;

namespace {

// The permissions fopen gives a new file: 0666 less the umask.
mode_t new_file_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A destination that exists must be a regular file that the user may
// write: the rename would replace a write-protected file, or take the name
// of a FIFO, as readily as that of any other file.
bool destination_writable(const char* destination) {
    struct stat status;
    if (stat(destination, &status) != 0) return errno == ENOENT;
    return S_ISREG(status.st_mode) && access(destination, W_OK) == 0;
}

}  // namespace

StagedFile::~StagedFile() { discard(); }

bool StagedFile::create(const char* destination) {
    discard();
    m_synced = false;
    if (std::strlen(destination) >= sizeof m_destination || !destination_writable(destination)) return false;
    std::strcpy(m_destination, destination);
    // mkstemps creates the name exclusively: two runs of one range at once
    // each get their own temporary file and never write into the other's.
    std::snprintf(m_temporary, sizeof m_temporary, "%s.XXXXXX.part", destination);
    int fd = mkstemps(m_temporary, 5);
    if (fd < 0) {
        m_temporary[0] = '\0';
        return false;
    }
    add_to_pending();
    if (fchmod(fd, new_file_mode()) != 0 || (m_stream = fdopen(fd, "w")) == nullptr) {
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

bool StagedFile::commit() {
    bool synced = sync();
    bool closed = m_stream != nullptr && std::fclose(m_stream) == 0;
    m_stream = nullptr;
    if (!synced || !closed || std::rename(m_temporary, m_destination) != 0) {
        discard();
        return false;
    }
    remove_from_pending();
    return true;
}

void StagedFile::discard() {
    if (m_stream != nullptr) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    if (m_temporary[0] != '\0') {
        std::remove(m_temporary);
        remove_from_pending();
    }
}

void StagedFile::add_to_pending() {
    static bool cleanup_registered = false;
    if (!cleanup_registered) {
        std::atexit(remove_all_pending);
        cleanup_registered = true;
    }
    m_next_pending = s_pending;
    s_pending = this;
}

void StagedFile::remove_from_pending() {
    m_temporary[0] = '\0';
    for (StagedFile** link = &s_pending; *link != nullptr; link = &(*link)->m_next_pending) {
        if (*link == this) {
            *link = m_next_pending;
            break;
        }
    }
    m_next_pending = nullptr;
}

void StagedFile::remove_all_pending() {
    while (s_pending != nullptr) s_pending->discard();
}
