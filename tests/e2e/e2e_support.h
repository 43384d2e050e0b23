// Helpers shared by the end-to-end tests: fixture models, the start-up lines
// every run prints, and comparisons against the independent solver.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "run_program.h"

namespace fba_test {

// Copies the model files of tests/fixtures/<name> into dir.
inline void copy_fixture(const std::string& name, const std::filesystem::path& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(FBA_FIXTURES) / name)) {
        std::filesystem::copy_file(entry.path(), dir / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

// What every run that gets past the command line prints first.
inline std::string startup_lines(const std::string& work_dir, int vector_mode) {
    return "work_dir: " + work_dir + "\n NEW CPLEX WRAPPER \nPARAMS: output_result_vector = " +
           std::to_string(vector_mode) + "\n** Cplex initialization completed **\n";
}

// A run leaves no temporary file (.fba_batch.XXXXXX.part) behind, whatever its end.
inline void expect_no_temporary_files(const std::filesystem::path& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    }
}

inline std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

inline std::string join_lines(const std::vector<std::string>& lines, std::size_t first, std::size_t count) {
    std::string text;
    for (std::size_t i = first; i < first + count && i < lines.size(); ++i) text += lines[i] + "\n";
    return text;
}

// The solver's error codes are its own; the texts around them are the
// driver's.  Replaces each code after "status = " in the solver failure
// lines by "<code>" once it has been checked to be a non-zero number.
inline std::string mask_error_codes(const std::string& out) {
    static const std::regex code(R"((CPXgetmipobjval failed: status = |Could not populate LP\. status = )(-?\d+))");
    std::string masked;
    auto begin = std::sregex_iterator(out.begin(), out.end(), code);
    std::size_t copied = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        const std::smatch& match = *it;
        EXPECT_NE(std::stoi(match[2].str()), 0) << "a failure reported with code 0";
        masked += out.substr(copied, static_cast<std::size_t>(match.position(0)) - copied);
        masked += match[1].str() + "<code>";
        copied = static_cast<std::size_t>(match.position(0) + match.length(0));
    }
    return masked + out.substr(copied);
}

// Optimal values of this solver and of the independent one differ by the
// tolerances of the two simplex codes; relative for large values, absolute
// near zero (flux variability gives optima of 1e-7 and exact zeros).
inline bool agrees(double got, double expected) {
    return std::abs(got - expected) <= 1e-6 * std::max(1.0, std::abs(expected));
}

// Compares a run's result and status files with an expected/ file: the status
// of every line, and the value of every optimal line.
inline void expect_matches_expected(const std::filesystem::path& result_file, const std::filesystem::path& status_file,
                                    const std::filesystem::path& expected_file) {
    std::vector<ExpectedLine> expected = read_expected(expected_file);
    std::vector<double> values = read_values(result_file);
    std::vector<double> statuses = read_values(status_file);
    ASSERT_EQ(values.size(), expected.size());
    ASSERT_EQ(statuses.size(), expected.size());
    int mismatches = 0;
    for (std::size_t i = 0; i < expected.size() && mismatches < 10; ++i) {
        bool ok = statuses[i] == expected[i].status && (expected[i].status != 1 || agrees(values[i], expected[i].objective));
        if (!ok) {
            ++mismatches;
            ADD_FAILURE() << "line " << i + 1 << ": got " << values[i] << " status " << statuses[i] << ", expected "
                          << expected[i].objective << " status " << expected[i].status;
        }
    }
}

inline std::string expected_path(const std::string& model, const std::string& name) {
    return (sample_models_dir() / model / "expected" / name).string();
}

inline std::string line_of(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%e\n", value);
    return text;
}

// A value file as the driver writes it: one "%e" line per value.
inline std::string value_lines(const std::vector<double>& values) {
    std::string text;
    for (double value : values) text += line_of(value);
    return text;
}

}  // namespace fba_test
