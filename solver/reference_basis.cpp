// The reference basis's moves in and out of GLPK, and the basis copies they
// share with the unscaled confirmation of a solve.
#include "problem_state.h"

namespace {

// True when GLPK holds the factorization of the current basis that
// glp_factorize computes for it: not updated since, its basic variables in
// index order.
bool fresh_factorization(const SolverProblem& p) {
    if (glp_bf_exists(p.glp) == 0 || glp_bf_updated(p.glp) != 0) return false;
    int previous = 0;
    for (int k = 1; k <= p.rows; ++k) {
        int head = glp_get_bhead(p.glp, k);
        if (head <= previous) return false;
        previous = head;
    }
    return true;
}

}  // namespace

void solver_save_basis(const SolverProblem& p, std::vector<int>& row_stat, std::vector<int>& col_stat) {
    for (int i = 0; i < p.rows; ++i) row_stat[i] = glp_get_row_stat(p.glp, i + 1);
    for (int j = 0; j < p.cols; ++j) col_stat[j] = glp_get_col_stat(p.glp, j + 1);
}

void solver_set_basis(SolverProblem& p, const std::vector<int>& row_stat, const std::vector<int>& col_stat) {
    for (int i = 0; i < p.rows; ++i) {
        if (glp_get_row_stat(p.glp, i + 1) != row_stat[i]) glp_set_row_stat(p.glp, i + 1, row_stat[i]);
    }
    for (int j = 0; j < p.cols; ++j) {
        if (glp_get_col_stat(p.glp, j + 1) != col_stat[j]) glp_set_col_stat(p.glp, j + 1, col_stat[j]);
    }
}

void ReferenceBasis::make_room(const SolverProblem& p) {
    row_stat_.resize(static_cast<std::size_t>(p.rows));
    col_stat_.resize(static_cast<std::size_t>(p.cols));
}

void ReferenceBasis::copy_out(const SolverProblem& p) {
    if (state_ != State::held_by_glpk) return;
    solver_save_basis(p, row_stat_, col_stat_);
    state_ = State::copied_out;
}

// Keeps GLPK's factorization when the last solve ended on the reference
// basis, and factorizes afresh unless the one kept is what a fresh
// factorization gives: a factorization carrying updates, or with its basic
// variables in another order, would make an item's values depend on the
// items solved before it in the process.
void ReferenceBasis::restore(SolverProblem& p) const {
    solver_set_basis(p, row_stat_, col_stat_);
    if (!fresh_factorization(p)) glp_factorize(p.glp);
}
