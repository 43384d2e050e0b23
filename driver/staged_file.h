// A result or status file written beside its destination under a temporary
// name of its own and renamed into place once whole, so that a file found
// under the destination's name is always complete, whoever else writes
// there.  A destination that is a symbolic link stays one: the file it
// leads to is replaced.
#pragma once

#include <cstdio>

#include "cplex_wrapper.h"

class StagedFile {
public:
    StagedFile() = default;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    // Removes the temporary file unless it was committed.
    ~StagedFile();

    // Checks that the destination can be replaced (see destination_replaceable
    // in the source) and creates the temporary file beside the file that it
    // names after symbolic links, exclusively, with the mode, owner and group
    // of an existing destination (owner and group where the user may set
    // them, the mode where the filesystem keeps one per file), or the
    // permissions a new file gets.  False when either fails;
    // nothing is changed then.
    bool create(const char* destination);
    // The temporary file, open for writing, after create().
    FILE* stream() const { return m_stream; }
    // The destination as create() was given it.
    const char* destination() const { return m_destination; }
    // Flushes the temporary file to the disk.  False when that fails.
    bool sync();
    // Syncs the temporary file (unless done), closes it and renames it over
    // the destination.  False when a step fails; the temporary file is then
    // removed and the destination left as it was.
    bool commit();
    // Commits two files as one: both are synced and closed before either is
    // renamed, and when the second rename fails the first destination is put
    // back as it was (an old file through a link kept to it until then, a
    // new one removed).  0 when both are in place; otherwise 1 or 2, the
    // file that failed: every temporary is removed and both destinations
    // hold what they held before (unless no link to the old first file could
    // be made, or it could not be put back).
    static int commit_pair(StagedFile& first, StagedFile& second);
    // Closes and removes the temporary file, if any.
    void discard();

private:
    // Syncs and closes the temporary file.  False when that fails.
    bool close_whole();
    // Renames the closed temporary file over the destination.
    bool install();

    char m_destination[path_size] = {};
    // The file that the destination names after symbolic links.
    char m_target[path_size] = {};
    int m_slot = -1;  // of temporary_files: the temporary file's path
    FILE* m_stream = nullptr;
    bool m_synced = false;
};
