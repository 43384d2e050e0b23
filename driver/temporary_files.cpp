#include "temporary_files.h"

#include <unistd.h>

#include <cstdlib>

namespace temporary_files {

namespace {

enum SlotState : int { slot_free = 0, slot_reserved = 1, slot_created = 2 };

// Written by the program with the signals held, read by the handler.
char paths[capacity][path_capacity];
volatile sig_atomic_t states[capacity];

// The signals that end a process by default and that reach a run from
// outside it: a scheduler's SIGTERM, its notices (SIGUSR1, SIGUSR2) and
// limits (SIGXCPU for CPU time, SIGXFSZ for a file's size), a hang-up, a
// Ctrl-C or Ctrl-\, a reader of standard output that went away (SIGPIPE)
// and the timers.  Only SIGKILL, which cannot be handled, and the program's
// own faults (SIGSEGV, SIGABRT, ...) are left at their default.
constexpr int handled_signals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE,   SIGXCPU,
                                   SIGXFSZ, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF};

void remove_created() {
    for (int slot = 0; slot < capacity; ++slot) {
        if (states[slot] == slot_created) {
            unlink(paths[slot]);
            states[slot] = slot_free;
        }
    }
}

// Removes the temporaries, then ends the process as the signal ends it
// when not handled, so that the exit status still names the signal.
// Only async-signal-safe calls.
void on_signal(int signal_number) {
    remove_created();
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal_number, &default_action, nullptr);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(signal_number);
}

void install_once() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    std::atexit(remove_created);
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    for (int signal_number : handled_signals) sigaddset(&action.sa_mask, signal_number);
    for (int signal_number : handled_signals) {
        struct sigaction previous {};
        // Only a signal that would end the process as it stands is taken
        // over.  nohup and a shell's background jobs start the program with
        // some of these ignored: they stay so.  One that already has a
        // handler (a fuzzing or profiling harness in the same process, which
        // times its runs with SIGALRM or SIGPROF) keeps it.
        if (sigaction(signal_number, nullptr, &previous) != 0) continue;
        if ((previous.sa_flags & SA_SIGINFO) != 0 || previous.sa_handler != SIG_DFL) continue;
        sigaction(signal_number, &action, nullptr);
    }
}

}  // namespace

SignalsHeld::SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal_number : handled_signals) sigaddset(&held, signal_number);
    sigprocmask(SIG_BLOCK, &held, &m_previous);
}

SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &m_previous, nullptr); }

int reserve() {
    SignalsHeld held;
    install_once();
    for (int slot = 0; slot < capacity; ++slot) {
        if (states[slot] == slot_free) {
            states[slot] = slot_reserved;
            paths[slot][0] = '\0';
            return slot;
        }
    }
    return -1;
}

char* path(int slot) { return paths[slot]; }

void created(int slot) {
    SignalsHeld held;
    states[slot] = slot_created;
}

void remove(int slot) {
    SignalsHeld held;
    if (states[slot] == slot_created) unlink(paths[slot]);
    states[slot] = slot_free;
}

void release(int slot) {
    SignalsHeld held;
    states[slot] = slot_free;
}

}  // namespace temporary_files
