// The objective table is read and cleared only on the pages that hold a
// stored coefficient; every other coefficient must still read as 0.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "unit_support.h"

namespace {

using Coefficients = std::map<std::pair<int, int>, double>;

// Coefficients at the corners of the table and next to page boundaries (a
// page holds 512 coefficients, and a vector of 10,000 does not start on one).
Coefficients scattered_coefficients() {
    Coefficients stored;
    int vectors[] = {0, 1, 7, 1099, max_objectives - 1};
    int columns[] = {0, 1, 511, 512, 513, 4095, 4096, 5000, max_cols - 2, max_cols - 1};
    double value = 1.0;
    for (int k : vectors) {
        for (int j : columns) stored[{k, (j + 37 * k) % max_cols}] = value++;
    }
    return stored;
}

void expect_vectors(const CplexWrapper& record, const Coefficients& stored, const std::vector<int>& vectors) {
    std::vector<double> out(max_cols, -1.0);
    for (int k : vectors) {
        record.copy_objective(k, max_cols, out.data());
        for (int j = 0; j < max_cols; ++j) {
            auto found = stored.find({k, j});
            double expected = found == stored.end() ? 0.0 : found->second;
            ASSERT_EQ(out[j], expected) << "vector " << k << " column " << j;
        }
    }
}

TEST(ObjectiveTable, CopiesStoredCoefficientsAndZerosElsewhere) {
    auto record = unit::new_record();
    Coefficients stored = scattered_coefficients();
    for (const auto& [slot, value] : stored) record->store_objective(slot.first, slot.second, value);
    expect_vectors(*record, stored, {0, 1, 2, 7, 8, 1099, max_objectives - 2, max_objectives - 1});

    // A copy of fewer columns stops at the count.
    std::vector<double> out(max_cols, -1.0);
    record->copy_objective(0, 600, out.data());
    EXPECT_EQ(out[600], -1.0);
    double stored_511 = stored.at({0, 511});
    EXPECT_EQ(out[511], stored_511);
}

TEST(ObjectiveTable, ClearLeavesEveryCoefficientZero) {
    auto record = unit::new_record();
    Coefficients stored = scattered_coefficients();
    for (const auto& [slot, value] : stored) record->store_objective(slot.first, slot.second, value);
    record->clear_objectives();
    expect_vectors(*record, {}, {0, 1, 7, 1099, max_objectives - 1});

    // Stored again after the clear, only the new coefficient is there.
    record->store_objective(7, 100, 2.5);
    expect_vectors(*record, {{{7, 100}, 2.5}}, {7});
}

}  // namespace
