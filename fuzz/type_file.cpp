// The type file reader.  Input: a header line "COLS", then the type file;
// the other model files are generated to fit (no rows).  The load must
// succeed exactly when the file has COLS lines as fgets reads them through
// a 1,000-byte buffer; each column then holds its line's leading integer and
// the model is a MIP exactly when one code is above 0.
#include <cstdint>
#include <string>
#include <vector>

#include "fatal.h"
#include "fuzz_support.h"
#include "line_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto [header, body] = fuzz::split_header(input);
    int cols = fuzz::header_numbers(header, 1, 2)[0];
    bool dims_ok = cols >= 0 && cols <= max_cols;
    if (dims_ok) {
        fuzz::write_input("mat.txt", "");
        fuzz::write_input("col_bound.txt", fuzz::repeat_line("0 1\n", cols));
        fuzz::write_input("opt.txt", "");
        fuzz::write_input("row_bound.txt", "");
    }
    fuzz::write_input("int.txt", body);

    std::vector<std::string_view> lines = fuzz::fgets_lines(body, type_line_buffer_size);
    bool file_ok = static_cast<int>(lines.size()) == cols;

    CplexWrapper& record = fuzz::record();
    bool loaded = true;
    try {
        record.load_problem(0, cols, "mat.txt", "col_bound.txt", "opt.txt", "row_bound.txt", "int.txt",
                            "result.txt", "status.txt", "vector.txt", 0);
    } catch (const fatal_error&) {
        loaded = false;
    }
    FUZZ_CHECK(loaded == (dims_ok && file_ok));
    if (!loaded) return 0;

    bool mip = false;
    for (int j = 0; j < cols; ++j) {
        int code = to_int(fuzz::c_text(lines[j]).c_str());
        FUZZ_CHECK(record.m_col_type[j] == code);
        mip = mip || code > 0;
    }
    FUZZ_CHECK(record.m_is_mip == (mip ? 1 : 0));
    return 0;
}
