// The batch lower- and upper-bound file reader.  Input: a header line
// "COLS MODE" (MODE 0: lower-bound file, otherwise upper-bound file), then
// the file.  The read must succeed exactly when every non-blank line holds a
// column within 1 to COLS, an item within 1 to 35,000 and an increment, with
// at most 100 entries per item, and every item's bound on every column (the
// base bound plus its increments in file order) stays a number; the entries
// then stand per item in file order, and the other side's tables are
// untouched.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "fatal.h"
#include "fuzz_support.h"
#include "line_scan.h"

namespace {

struct Entry {
    int col;
    int item;
    double increment;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto [header, body] = fuzz::split_header(input);
    std::vector<int> numbers = fuzz::header_numbers(header, 2, 2);
    // The load of the model files keeps the column count within 0 to max_cols.
    int cols = numbers[0] < 0 ? 0 : numbers[0] > max_cols ? max_cols : numbers[0];
    char mode = numbers[1] == 0 ? 0 : 1;
    fuzz::write_input("batch.txt", body);
    CplexWrapper& record = fuzz::record();
    const double* base = mode == 0 ? record.m_col_lb : record.m_col_ub;

    bool file_ok = true;
    std::vector<Entry> entries;
    std::map<int, int> per_item;
    std::map<std::pair<int, int>, double> bound;  // by item and column
    for (std::string_view chunk : fuzz::fgets_lines(body, line_buffer_size)) {
        if (fuzz::blank(chunk)) continue;
        std::string text = fuzz::c_text(chunk);
        Entry entry{};
        if (!scan_int_int_float(text.c_str(), entry.col, entry.item, entry.increment) || entry.col < 1 ||
            entry.col > cols || entry.item < 1 || entry.item > max_batch_items ||
            ++per_item[entry.item] > batch_update_size) {
            file_ok = false;
            break;
        }
        auto at = bound.try_emplace({entry.item, entry.col}, base[entry.col - 1]).first;
        at->second += entry.increment;
        if (std::isnan(at->second)) {
            file_ok = false;
            break;
        }
        entries.push_back(entry);
    }

    record.m_cols = cols;
    // The other side, to see that the read leaves it alone.
    int* other_counts = mode == 0 ? record.m_ub_count : record.m_lb_count;
    static std::vector<int> other_before;
    other_before.assign(other_counts, other_counts + max_batch_items);
    bool loaded = true;
    try {
        record.load_batch_bounds("batch.txt", mode);
    } catch (const fatal_error&) {
        loaded = false;
    }
    FUZZ_CHECK(loaded == file_ok);
    FUZZ_CHECK(std::memcmp(other_before.data(), other_counts, sizeof(int) * max_batch_items) == 0);
    if (!loaded) return 0;

    const int* counts = mode == 0 ? record.m_lb_count : record.m_ub_count;
    const int(*entry_cols)[batch_update_size] = mode == 0 ? record.m_lb_col : record.m_ub_col;
    const double(*increments)[batch_update_size] = mode == 0 ? record.m_lb_inc : record.m_ub_inc;
    long long total = 0;
    for (int i = 0; i < max_batch_items; ++i) {
        FUZZ_CHECK(counts[i] >= 0 && counts[i] <= batch_update_size);
        total += counts[i];
    }
    FUZZ_CHECK(total == static_cast<long long>(entries.size()));
    std::map<int, int> position;
    int largest = 0;
    for (const Entry& entry : entries) {
        int i = entry.item - 1;
        int n = position[i]++;
        FUZZ_CHECK(n < counts[i]);
        FUZZ_CHECK(entry_cols[i][n] == entry.col - 1);
        FUZZ_CHECK(increments[i][n] == entry.increment);
        if (entry.item > largest) largest = entry.item;
    }
    FUZZ_CHECK(record.m_max_batch_item >= largest);
    return 0;
}
