/*
 * Ends the process with status 1 through the normal exit cleanup.
 */
#include <cstdlib>

#include "fatal.h"

void fail_exit() { std::exit(1); }
