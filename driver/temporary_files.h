// The temporary files of the process (staged result and status files, the
// link that keeps an old result file until its pair is in place), held by
// path in fixed buffers so that they can be removed when the process ends:
// by exit(), or by a signal that would end it (SIGTERM, SIGHUP, SIGINT,
// SIGPIPE, SIGXFSZ and the others in the source), whose handler may only
// use what is ready before it runs.
#pragma once

#include <signal.h>

#include <cstddef>

#include "cplex_wrapper.h"

namespace temporary_files {

constexpr int capacity = 8;
constexpr std::size_t path_capacity = path_size + 32;

// The one name pattern of the program's temporaries, beside their
// destination: hidden, of a fixed short length, so that it fits wherever
// the destination's name does.  The six X stand for letters and digits.
constexpr char name_pattern[] = ".fba_batch.XXXXXX.part";
constexpr int name_suffix_length = 5;  // ".part"

// Holds back the handled signals while it lives: a file is created
// or renamed and its slot updated as one step, as the handler sees it.  A
// signal that arrives meanwhile is delivered when the last holder goes.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t m_previous;
};

// A free slot, or -1 when all are taken.  The first call installs the
// handlers of the signals that are at their default action (one that the
// process ignores, or that already has a handler, keeps it) and the removal
// at exit.
int reserve();
// The slot's path buffer, path_capacity bytes.
char* path(int slot);
// The file at path(slot) exists from now on: it is removed at a signal or
// at exit unless the slot is freed first.
void created(int slot);
// Removes the file, if it was created, and frees the slot.
void remove(int slot);
// Frees the slot and leaves the file alone (it has been renamed).
void release(int slot);

}  // namespace temporary_files
