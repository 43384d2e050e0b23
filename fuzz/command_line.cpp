// The command line and the file names.  Input: the arguments after the
// program name, separated by NUL bytes.  parse_command_line must accept
// exactly the long enough command lines and convert every argument as
// to_int does; the ten names must follow their patterns; the working
// directory and each path must be taken when they fit their buffers and
// refused (fatal_error) when they do not.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "command_line.h"
#include "fatal.h"
#include "fuzz_support.h"
#include "line_scan.h"

// Expected values come from argv through to_int alone and are compared with what
// parse_command_line stored. The file names are then joined by the process-wide record, whose
// working directory stays changed until the next set_work_dir.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args{"fba_batch"};
    // The cap leaves at most 15 arguments after the program name, and bytes beyond them are
    // ignored. Empty input still gives one empty argument, as does a trailing NUL.
    while (args.size() < 16) {
        std::size_t end = input.find('\0');
        args.emplace_back(input.substr(0, end));
        if (end == std::string_view::npos) break;
        input.remove_prefix(end + 1);
    }
    std::vector<const char*> argv;
    // The pointers are taken only once args is complete, because growing it could move the
    // strings.
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());

    CommandLine line;
    bool parsed = parse_command_line(argc, argv.data(), line);
    int given = argc - 1;
    // The count is tested first so that argv[6] is read only when it exists. Six arguments are
    // enough with a batch flag of 0; a flag of 1 needs nine.
    bool long_enough = given >= 6 && (to_int(argv[6]) == 0 || given >= 9);
    FUZZ_CHECK(parsed == long_enough);
    if (!parsed) return 0;

    // This compares pointers, not text: the parsed line refers to the caller's argument, so args
    // must outlive it.
    FUZZ_CHECK(line.work_dir == argv[1]);
    FUZZ_CHECK(line.problem == to_int(argv[2]));
    FUZZ_CHECK(line.rows == to_int(argv[3]));
    FUZZ_CHECK(line.cols == to_int(argv[4]));
    FUZZ_CHECK(line.batch_flag == to_int(argv[6]));
    bool batch_args = line.batch_flag != 0;
    // Without a batch flag arguments 7 to 9 may be absent, so they are not read and fixed defaults
    // apply.
    FUZZ_CHECK(line.batch_start == (batch_args ? to_int(argv[7]) : 1));
    FUZZ_CHECK(line.item_count == (batch_args ? to_int(argv[8]) : 0));
    FUZZ_CHECK(line.skip == (batch_args ? to_int(argv[9]) : 0));
    // A nonzero skip overrides argument 5.
    FUZZ_CHECK(line.vector_mode == (line.skip != 0 ? 1 : to_int(argv[5])));

    RunFileNames names = build_file_names(line.problem, line.batch_start);
    std::string p = "prob_" + std::to_string(line.problem) + "_";
    std::string s = "_" + std::to_string(line.batch_start) + ".txt";
    // The order must match expected, since the two are compared by index. Problem 3 with start 5
    // gives prob_3_mat.txt and prob_3_result_5.txt.
    const char* all[] = {names.matrix,   names.row_bound, names.col_bound, names.objective, names.types,
                         names.batch_lb, names.batch_ub,  names.result,    names.status,    names.vector};
    const std::string expected[] = {p + "mat.txt",      p + "row_bound.txt", p + "col_bound.txt", p + "opt.txt",
                                    p + "int.txt",      p + "batch_lb.txt",  p + "batch_ub.txt",  p + "result" + s,
                                    p + "status" + s,   p + "vector" + s};
    for (int i = 0; i < 10; ++i) FUZZ_CHECK(all[i] == expected[i]);

    CplexWrapper& record = fuzz::record();
    std::size_t dir_length = std::strlen(line.work_dir);
    bool dir_taken = true;
    try {
        record.set_work_dir(line.work_dir);
    } catch (const fatal_error&) {
        dir_taken = false;
    }
    // The strict comparison leaves one byte for the terminating NUL.
    FUZZ_CHECK(dir_taken == (dir_length < path_size));
    if (!dir_taken) return 0;
    FUZZ_CHECK(std::strcmp(record.m_work_dir, line.work_dir) == 0);
    for (int i = 0; i < 10; ++i) {
        bool joined = true;
        char* path = nullptr;
        try {
            path = record.make_path(all[i]);
        } catch (const fatal_error&) {
            joined = false;
        }
        // No separator is added: "out" and "prob_3_mat.txt" join as "outprob_3_mat.txt".
        FUZZ_CHECK(joined == (dir_length + expected[i].size() < path_size));
        if (joined) {
            // All paths share this one buffer, so each is checked before the next call overwrites
            // it.
            FUZZ_CHECK(path == record.m_path);
            FUZZ_CHECK(std::string(path) == std::string(line.work_dir) + expected[i]);
        }
    }
    return 0;
}
