// The end of the process on a failure.  The program links fatal_exit.cpp,
// which exits with status 1 (messages already written to standard output are
// flushed by exit(), and a caller can tell the run failed); tests and fuzz
// targets link a version that throws fatal_error instead.
#pragma once

struct fatal_error {};

[[noreturn]] void fail_exit();
