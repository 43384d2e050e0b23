// The column and row bound file reader.  Input: a header line
// "ROWS COLS WHICH" (WHICH 0: the column bound file is fuzzed, otherwise the
// row bound file), then that file; the other model files are generated to
// fit.  The load must succeed exactly when every line has an even number of
// tokens, every column (or row) has a line with tokens and no tokens stand
// past the last one (white space alone there may be refused or skipped);
// each then holds the last pair of its line.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "line_scan.h"

namespace {

// The tokens of a line: cut at blanks and newlines only.
std::vector<std::string> tokens_of(const std::string& line) {
    std::vector<std::string> tokens;
    std::string token;
    for (char c : line) {
        if (c == ' ' || c == '\n') {
            if (!token.empty()) tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty()) tokens.push_back(token);
    return tokens;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Pair {
    double lower;
    double upper;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto [header, body] = fuzz::split_header(input);
    std::vector<int> numbers = fuzz::header_numbers(header, 3, 2);
    int rows = numbers[0];
    int cols = numbers[1];
    bool columns = numbers[2] == 0;
    bool dims_ok = rows >= 0 && rows <= max_rows && cols >= 0 && cols <= max_cols;
    int count = columns ? cols : rows;
    if (dims_ok) {
        fuzz::write_input("mat.txt", "");
        fuzz::write_input("opt.txt", "");
        fuzz::write_input("int.txt", fuzz::repeat_line("0\n", cols));
        if (columns) {
            fuzz::write_input("row_bound.txt", fuzz::repeat_line("-1000 1000\n", rows));
        } else {
            fuzz::write_input("col_bound.txt", fuzz::repeat_line("-1000 1000\n", cols));
        }
    }
    fuzz::write_input(columns ? "col_bound.txt" : "row_bound.txt", body);

    bool file_ok = dims_ok;  // out-of-range dimensions are refused before any file is read
    // A line past the last one that holds only white space but cuts into
    // tokens (a tab, a carriage return) may be refused or skipped.
    bool either = false;
    std::vector<Pair> expected;
    std::vector<bool> set;
    for (std::string_view chunk : fuzz::fgets_lines(body, file_ok ? line_buffer_size : 0)) {
        std::vector<std::string> tokens = tokens_of(fuzz::c_text(chunk));
        if (static_cast<int>(expected.size()) >= count && !tokens.empty() && fuzz::blank(chunk)) {
            either = true;
            continue;
        }
        if (tokens.size() % 2 != 0 || (!tokens.empty() && static_cast<int>(expected.size()) >= count)) {
            file_ok = false;
            break;
        }
        Pair pair{};
        if (!tokens.empty()) {
            pair.lower = parse_bound(tokens[tokens.size() - 2].c_str());
            pair.upper = parse_bound(tokens.back().c_str());
        }
        expected.push_back(pair);
        set.push_back(!tokens.empty());
    }
    if (file_ok) {
        for (int i = 0; i < count; ++i) {
            if (i >= static_cast<int>(set.size()) || !set[i]) file_ok = false;
        }
    }

    CplexWrapper& record = fuzz::record();
    bool loaded = fuzz::load_model_files(rows, cols);
    FUZZ_CHECK(loaded == (dims_ok && file_ok) || (either && !loaded));
    if (!loaded) return 0;

    const double* lower = columns ? record.m_col_lb : record.m_row_lb;
    const double* upper = columns ? record.m_col_ub : record.m_row_ub;
    for (int i = 0; i < count; ++i) {
        FUZZ_CHECK(same_bits(lower[i], expected[i].lower));
        FUZZ_CHECK(same_bits(upper[i], expected[i].upper));
    }
    return 0;
}
