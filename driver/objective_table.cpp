// The objective table: 2,200 vectors of 10,000 coefficients, nearly all
// zero.  Only the memory pages that hold a stored coefficient are ever
// touched, so a sweep over thousands of sparse vectors stays small and fast.
#include <cstdint>
#include <cstring>

#include "cplex_wrapper.h"

namespace {

constexpr std::size_t page_size = 4096;

std::size_t page_of(const CplexWrapper& record, const double* slot) {
    auto base = reinterpret_cast<std::uintptr_t>(&record.m_objective[0][0]) / page_size;
    return reinterpret_cast<std::uintptr_t>(slot) / page_size - base;
}

}  // namespace

void CplexWrapper::store_objective(int k, int j, double value) {
    m_objective[k][j] = value;
    m_objective_page_written[page_of(*this, &m_objective[k][j])] = 1;
}

void CplexWrapper::copy_objective(int k, int count, double* out) const {
    int j = 0;
    while (j < count) {
        // Columns j .. end - 1 lie on one page.
        std::size_t page = page_of(*this, &m_objective[k][j]);
        int end = j + 1;
        while (end < count && page_of(*this, &m_objective[k][end]) == page) ++end;
        if (m_objective_page_written[page]) {
            std::memcpy(out + j, &m_objective[k][j], sizeof(double) * static_cast<std::size_t>(end - j));
        } else {
            std::memset(out + j, 0, sizeof(double) * static_cast<std::size_t>(end - j));
        }
        j = end;
    }
}

void CplexWrapper::clear_objectives() {
    auto* table = reinterpret_cast<unsigned char*>(&m_objective[0][0]);
    unsigned char* table_end = table + sizeof m_objective;
    std::uintptr_t base = reinterpret_cast<std::uintptr_t>(table) / page_size;
    for (std::size_t page = 0; page < sizeof m_objective_page_written; ++page) {
        if (!m_objective_page_written[page]) continue;
        // The part of the page that lies inside the table.
        auto* start = reinterpret_cast<unsigned char*>((base + page) * page_size);
        unsigned char* end = start + page_size;
        if (start < table) start = table;
        if (end > table_end) end = table_end;
        std::memset(start, 0, static_cast<std::size_t>(end - start));
        m_objective_page_written[page] = 0;
    }
}
