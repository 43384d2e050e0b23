// A result or status file written beside its destination under a name of
// its own and renamed into place once whole, so that a file found under the
// destination's name is always complete, whoever else writes there.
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

    // Checks the destination (a regular file the user may write, or none
    // yet) and creates the temporary file beside it, exclusively, with the
    // permissions a new file gets.  False when either fails; nothing is
    // changed then.
    bool create(const char* destination);
    // The temporary file, open for writing, after create().
    FILE* stream() const { return m_stream; }
    const char* destination() const { return m_destination; }
    // Flushes the temporary file to the disk.  False when that fails.
    bool sync();
    // Syncs the temporary file (unless done), closes it and renames it over
    // the destination.  False when a step fails; the temporary file is then
    // removed and the destination left as it was.
    bool commit();
    // Closes and removes the temporary file, if any.
    void discard();

private:
    char m_destination[path_size] = {};
    char m_temporary[path_size + 16] = {};
    FILE* m_stream = nullptr;
    bool m_synced = false;
    // Staged files not yet committed or discarded, removed when the process
    // exits before (exit() destroys no local object).
    StagedFile* m_next_pending = nullptr;
    void add_to_pending();
    void remove_from_pending();
    static void remove_all_pending();
    static StagedFile* s_pending;
};
