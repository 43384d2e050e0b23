// Reading input lines and scanning the numbers on them.
#pragma once

#include <cstdio>

// Input lines are read through a buffer of this size; a longer line is read
// in pieces, each counting as a line.
constexpr int line_buffer_size = 100000;
constexpr int type_line_buffer_size = 1000;

// The one line buffer (line_buffer_size bytes) of the input readers.
char* input_line_buffer();

// True when the text holds only white space (blanks, tabs, carriage returns,
// newlines).
bool is_blank_line(const char* text);

// Scans one decimal integer after optional white space, as "%d" does, and
// moves text past it.  False when no integer stands there or it lies outside
// the 32-bit range.
bool scan_int(const char*& text, int& value);

// Scans one single-precision number after optional white space, as "%f"
// does, widens it and moves text past it.  False when no number stands there.
bool scan_float(const char*& text, double& value);

// Scans the "%d %d %f" line of the matrix, objective and batch files.
bool scan_int_int_float(const char* text, int& first, int& second, double& value);

// The integer conversion of the command line and the type file: strtol with
// base 10 (a text without digits gives 0), clamped to the 32-bit range.
int to_int(const char* text);
