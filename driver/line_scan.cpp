// Number scanning with the semantics of the scanf and strtol conversions,
// but with a defined result for every input (scanf's "%d" has none for a
// number out of range).
#include "line_scan.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

void skip_space(const char*& text) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
}

}  // namespace

char* input_line_buffer() {
    static char buffer[line_buffer_size];
    return buffer;
}

bool is_blank_line(const char* text) {
    skip_space(text);
    return *text == '\0';
}

bool scan_int(const char*& text, int& value) {
    skip_space(text);
    char* end = nullptr;
    errno = 0;
    long number = std::strtol(text, &end, 10);
    if (end == text) return false;
    if (errno == ERANGE || number < INT_MIN || number > INT_MAX) return false;
    value = static_cast<int>(number);
    text = end;
    return true;
}

bool scan_float(const char*& text, double& value) {
    skip_space(text);
    char* end = nullptr;
    float number = std::strtof(text, &end);
    if (end == text) return false;
    value = static_cast<double>(number);
    text = end;
    return true;
}

bool scan_int_int_float(const char* text, int& first, int& second, double& value) {
    return scan_int(text, first) && scan_int(text, second) && scan_float(text, value);
}

int to_int(const char* text) {
    long number = std::strtol(text, nullptr, 10);
    if (number < INT_MIN) return INT_MIN;
    if (number > INT_MAX) return INT_MAX;
    return static_cast<int>(number);
}
