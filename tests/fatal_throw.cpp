// Lets a test see a fatal failure as an exception instead of the process end.
#include <cstdio>

#include "fatal.h"

void fail_exit() {
    std::fflush(stdout);
    throw fatal_error{};
}
