// A whole run on fuzzed files: load the model, build the solver problem,
// then the objective sweep or the batch run, as the program does.  Input: a
// header line with the arguments after the working directory ("P ROWS COLS
// VECTOR_MODE BATCH_FLAG [START COUNT SKIP]"), then up to seven files
// separated by '#': matrix, column bounds, objective, row bounds, types,
// batch lower bounds, batch upper bounds (a file not given is missing).
//
// Whatever the data, the solver layer must refuse it with an error code
// before GLPK sees it (GLPK would abort the process), every failure must end
// in fatal_error, and a run that fails leaves no status file and no
// temporary file; a finished run leaves a result and a status file with one
// line per objective vector or batch item.
#include <cstdint>
#include <string>
#include <vector>

#include "command_line.h"
#include "fatal.h"
#include "fuzz_support.h"
#include "solver.h"

namespace {

// Inputs beyond these run long without reaching new code; they are skipped
// once the files are read.
constexpr int max_items = 64;
constexpr int max_solves = 64;
constexpr int max_integer_columns = 16;

std::vector<std::string> header_tokens(std::string_view header) {
    std::vector<std::string> tokens;
    std::string token;
    for (char c : header) {
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!token.empty()) tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty()) tokens.push_back(token);
    return tokens;
}

void free_problem(CplexWrapper& record) {
    if (record.m_lp != nullptr) {
        FUZZ_CHECK(solver_free_problem(record.m_env, &record.m_lp) == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto [header, body] = fuzz::split_header(input);
    CplexWrapper& record = fuzz::record();
    fuzz::clear_work_dir();
    fuzz::truncate_solver_log();

    std::vector<std::string> args{"fba_batch", fuzz::work_dir()};
    for (std::string& token : header_tokens(header)) args.push_back(std::move(token));
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    CommandLine line;
    if (!parse_command_line(static_cast<int>(args.size()), argv.data(), line)) return 0;
    bool batch = line.batch_flag == 1;
    if (batch && line.item_count > max_items) return 0;
    RunFileNames names = build_file_names(line.problem, line.batch_start);

    const char* files[] = {names.matrix, names.col_bound, names.objective, names.row_bound,
                           names.types,  names.batch_lb,  names.batch_ub};
    for (const char* name : files) {
        if (body.data() == nullptr) break;
        std::size_t end = body.find('#');
        fuzz::write_input(name, body.substr(0, end));
        if (end == std::string_view::npos) break;
        body.remove_prefix(end + 1);
    }

    std::string result = names.result;
    std::string status = names.status;
    free_problem(record);
    try {
        record.load_problem(line.rows, line.cols, names.matrix, names.col_bound, names.objective, names.row_bound,
                            names.types, names.result, names.status, names.vector, line.vector_mode);
        int integer_columns = 0;
        for (int j = 0; j < record.m_cols; ++j) integer_columns += record.m_col_type[j] != 0 ? 1 : 0;
        if (integer_columns > max_integer_columns) return 0;
        if (!batch && record.m_objective_count > max_solves) return 0;
        record.build_problem();
        FUZZ_CHECK(record.m_lp != nullptr);
        if (batch) {
            record.load_batch_files(names.batch_lb, names.batch_ub);
            record.run_batch(line.batch_start, line.item_count, line.skip);
        } else {
            record.run_objectives();
        }
        std::size_t lines = batch ? (line.item_count > 0 ? line.item_count : 0) : record.m_objective_count;
        FUZZ_CHECK(fuzz::read_lines(result).size() == lines);
        FUZZ_CHECK(fuzz::read_lines(status).size() == lines);
    } catch (const fatal_error&) {
        FUZZ_CHECK(!fuzz::input_exists(status));
    }
    FUZZ_CHECK(!fuzz::temporary_files_left());
    free_problem(record);
    return 0;
}
