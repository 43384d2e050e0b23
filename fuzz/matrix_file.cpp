// The matrix file reader.  Input: a header line "ROWS COLS", then the matrix
// file.  The other four model files are generated to fit the dimensions, so
// the load fails exactly when the matrix file (or a dimension) is bad; after
// a load the record's column ranges must describe the file's entries.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "line_scan.h"

namespace {

void write_companions(int rows, int cols) {
    static int last_rows = -1;
    static int last_cols = -1;
    if (rows == last_rows && cols == last_cols) return;
    fuzz::write_input("col_bound.txt", fuzz::repeat_line("0 10\n", cols));
    fuzz::write_input("opt.txt", "");
    fuzz::write_input("row_bound.txt", fuzz::repeat_line("0 0\n", rows));
    fuzz::write_input("int.txt", fuzz::repeat_line("0\n", cols));
    last_rows = rows;
    last_cols = cols;
}

struct Entry {
    int row;
    int col;
    double value;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto [header, body] = fuzz::split_header(input);
    std::vector<int> dims = fuzz::header_numbers(header, 2, 2);
    int rows = dims[0];
    int cols = dims[1];
    bool dims_ok = rows >= 0 && rows <= max_rows && cols >= 0 && cols <= max_cols;
    if (dims_ok) write_companions(rows, cols);
    fuzz::write_input("mat.txt", body);

    // What the reader must make of the file.
    bool file_ok = true;
    std::vector<Entry> entries;
    for (std::string_view chunk : fuzz::fgets_lines(body, line_buffer_size)) {
        if (fuzz::blank(chunk)) continue;
        Entry entry{};
        std::string text = fuzz::c_text(chunk);
        if (!scan_int_int_float(text.c_str(), entry.row, entry.col, entry.value) || entry.row < 1 ||
            entry.row > rows || entry.col < 1 || entry.col > cols || entries.size() >= max_entries) {
            file_ok = false;
            break;
        }
        entries.push_back(entry);
    }

    CplexWrapper& record = fuzz::record();
    bool loaded = fuzz::load_model_files(rows, cols);
    FUZZ_CHECK(loaded == (dims_ok && file_ok));
    if (!loaded) return 0;

    FUZZ_CHECK(record.m_entry_count == static_cast<int>(entries.size()));
    int total = 0;
    for (int j = 0; j < cols; ++j) {
        int start = record.m_col_start[j];
        int count = record.m_col_count[j];
        FUZZ_CHECK((start == -1) == (count == 0));
        FUZZ_CHECK(count >= 0);
        total += count;
    }
    FUZZ_CHECK(total == record.m_entry_count);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const Entry& entry = entries[k];
        FUZZ_CHECK(record.m_row_index[k] == entry.row - 1);
        FUZZ_CHECK(std::isnan(entry.value) ? std::isnan(record.m_coef[k]) : record.m_coef[k] == entry.value);
        // The entry lies in its column's range only when the file keeps the
        // column's lines together; then the range starts at its first entry.
        int start = record.m_col_start[entry.col - 1];
        FUZZ_CHECK(start >= 0 && start <= static_cast<int>(k));
        FUZZ_CHECK(entries[start].col == entry.col);
    }
    return 0;
}
