// The objective file reader.  Input: a header line "ROWS COLS", then the
// objective file; the other model files are generated to fit.  The load must
// succeed exactly when every non-blank line holds a column within 1 to COLS,
// an objective number within 1 to 2,200 and a value; the vector count is
// then the largest objective number, the last line for a coefficient holds,
// and every coefficient that no line names is 0 (also those that an earlier
// input of the same process had set).
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "line_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto [header, body] = fuzz::split_header(input);
    std::vector<int> dims = fuzz::header_numbers(header, 2, 2);
    int rows = dims[0];
    int cols = dims[1];
    bool dims_ok = rows >= 0 && rows <= max_rows && cols >= 0 && cols <= max_cols;
    if (dims_ok) {
        fuzz::write_input("mat.txt", "");
        fuzz::write_input("col_bound.txt", fuzz::repeat_line("0 1\n", cols));
        fuzz::write_input("row_bound.txt", fuzz::repeat_line("0 0\n", rows));
        fuzz::write_input("int.txt", fuzz::repeat_line("0\n", cols));
    }
    fuzz::write_input("opt.txt", body);

    bool file_ok = true;
    int largest = 0;
    std::map<std::pair<int, int>, double> coefficients;  // (objective, column) to value
    for (std::string_view chunk : fuzz::fgets_lines(body, line_buffer_size)) {
        if (fuzz::blank(chunk)) continue;
        std::string text = fuzz::c_text(chunk);
        int col = 0;
        int objective = 0;
        double value = 0.0;
        if (!scan_int_int_float(text.c_str(), col, objective, value) || col < 1 || col > cols || objective < 1 ||
            objective > max_objectives) {
            file_ok = false;
            break;
        }
        coefficients[{objective - 1, col - 1}] = value;
        if (objective > largest) largest = objective;
    }

    CplexWrapper& record = fuzz::record();
    bool loaded = fuzz::load_model_files(rows, cols);
    FUZZ_CHECK(loaded == (dims_ok && file_ok));
    if (!loaded) return 0;

    FUZZ_CHECK(record.m_objective_count == largest);
    for (const auto& [key, value] : coefficients) {
        double stored = record.m_objective[key.first][key.second];
        FUZZ_CHECK(std::isnan(value) ? std::isnan(stored) : stored == value);
    }
    // Every other coefficient of the model's vectors is 0 (checked where
    // that is cheap).
    if (static_cast<long long>(largest) * cols <= 1000000) {
        std::size_t named = 0;
        for (int k = 0; k < largest; ++k) {
            for (int j = 0; j < cols; ++j) {
                if (coefficients.count({k, j}) != 0) {
                    ++named;
                } else {
                    FUZZ_CHECK(record.m_objective[k][j] == 0.0);
                }
            }
        }
        FUZZ_CHECK(named == coefficients.size());
    }
    return 0;
}
