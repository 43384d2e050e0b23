// The skip test: which batch items a solution in hand already meets.
#include "cplex_wrapper.h"

namespace {

// Solver noise on a value that sits at a bound; a real flux of 1e-6 (trace
// metabolites of a biomass reaction carry such fluxes) must not count as 0.
constexpr double tolerance = 1e-9;

double item_bound(const int* cols, const double* increments, int count, int j, double base) {
    for (int n = 0; n < count; ++n) {
        if (cols[n] == j) base += increments[n];
    }
    return base;
}

// An item whose increments leave a column with its lower bound above its
// upper bound is infeasible, however close the two are: no solution meets it.
bool item_conflicts(const CplexWrapper& record, int i, int j) {
    double lb = item_bound(record.m_lb_col[i], record.m_lb_inc[i], record.m_lb_count[i], j, record.m_col_lb[j]);
    double ub = item_bound(record.m_ub_col[i], record.m_ub_inc[i], record.m_ub_count[i], j, record.m_col_ub[j]);
    return lb > ub;
}

// Each entry is judged alone, against its column's base bound plus its own
// increment.
bool item_satisfied(const CplexWrapper& record, int i) {
    for (int n = 0; n < record.m_ub_count[i]; ++n) {
        int j = record.m_ub_col[i][n];
        if (record.m_col_ub[j] + record.m_ub_inc[i][n] + tolerance < record.m_x[j]) return false;
        if (item_conflicts(record, i, j)) return false;
    }
    for (int n = 0; n < record.m_lb_count[i]; ++n) {
        int j = record.m_lb_col[i][n];
        if (record.m_col_lb[j] + record.m_lb_inc[i][n] - tolerance > record.m_x[j]) return false;
        if (item_conflicts(record, i, j)) return false;
    }
    return true;
}

}  // namespace

void mark_satisfied_items(CplexWrapper& record, int first_item, int item_count, double* item_objective,
                          double* item_status, double objective) {
    for (int i = first_item - 1; i < first_item - 1 + item_count; ++i) {
        if (item_satisfied(record, i)) {
            item_objective[i] = objective;
            item_status[i] = 1.0;
        }
    }
}
