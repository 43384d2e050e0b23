// The skip test: which batch items a solution in hand already solves.
//
// A solution that is optimal for the base model (or for an item whose bounds
// lie inside the base bounds) and reaches the base objective is optimal for
// every item whose bounds also lie inside the base bounds and hold that
// solution.  Only such items are marked; an item that loosens a bound may
// have a better optimum and is always solved.
#include <cmath>

#include "cplex_wrapper.h"

namespace {

// Solver noise on a value that sits at a bound; a real flux of 1e-6 (trace
// metabolites of a biomass reaction carry such fluxes) must not count as 0.
constexpr double tolerance = 1e-9;

struct Bounds {
    double lb;
    double ub;
};

Bounds item_bounds(const CplexWrapper& record, int i, int j) {
    return {item_bound(record.m_lb_col[i], record.m_lb_inc[i], record.m_lb_count[i], j, record.m_col_lb[j]),
            item_bound(record.m_ub_col[i], record.m_ub_inc[i], record.m_ub_count[i], j, record.m_col_ub[j])};
}

// The item's bounds on column j lie inside the base bounds, are numbers and
// do not cross (crossed bounds are infeasible, however close the two are).
bool column_tightened(const CplexWrapper& record, int i, int j) {
    Bounds b = item_bounds(record, i, j);
    if (std::isnan(b.lb) || std::isnan(b.ub)) return false;
    return b.lb >= record.m_col_lb[j] && b.ub <= record.m_col_ub[j] && b.lb <= b.ub;
}

// A NaN value meets no bound.
bool column_met(const CplexWrapper& record, int i, int j) {
    Bounds b = item_bounds(record, i, j);
    double x = record.m_x[j];
    return x >= b.lb - tolerance && x <= b.ub + tolerance;
}

// Applies test to every column that the item's entries name, on both sides.
template <typename Test>
bool every_named_column(const CplexWrapper& record, int i, Test test) {
    for (int n = 0; n < record.m_lb_count[i]; ++n) {
        if (!test(record, i, record.m_lb_col[i][n])) return false;
    }
    for (int n = 0; n < record.m_ub_count[i]; ++n) {
        if (!test(record, i, record.m_ub_col[i][n])) return false;
    }
    return true;
}

}  // namespace

bool item_only_tightens(const CplexWrapper& record, int item) {
    return every_named_column(record, item - 1, column_tightened);
}

void mark_satisfied_items(CplexWrapper& record, int first_item, int item_count, double* item_objective,
                          double* item_status, double objective) {
    for (int i = first_item - 1; i < first_item - 1 + item_count; ++i) {
        if (every_named_column(record, i, column_tightened) && every_named_column(record, i, column_met)) {
            item_objective[i] = objective;
            item_status[i] = 1.0;
        }
    }
}
