#!/usr/bin/python3
"""Reference optima of a model's files from an independent solver (HiGHS,
through scipy.optimize.linprog), in the format of the expected/ files:
one line per objective vector or batch item, `value status` (1 optimal,
2 infeasible, 3 unbounded; the value of a non-optimal one is None).

    reference_values.py DIR P ROWS COLS [--batch START COUNT] [--out FILE]
                        [--compare FILE] [--jobs N]

DIR holds prob_P_*.txt.  Without --batch, every objective vector is solved
(the program's sweep); with it, items START to START+COUNT-1 of the batch
files with objective vector 1.  Every solve starts afresh, so the values do
not depend on any solve order.  --out writes the values (default: standard
output), --compare reports the largest difference to an expected file.  The
largest constraint violation of all optimal points is printed at the end.

The files are read as the program reads them: matrix, objective and batch
values in single precision; bound tokens as doubles, `1000` and `-1000` alone
being plus and minus infinity; a bound line keeps its last pair; lines
holding only white space in the number files are skipped.
"""
import argparse
import multiprocessing
import os
import sys
from fractions import Fraction

import numpy as np
import scipy.sparse as sparse
from scipy.optimize import linprog

# Tight enough that a point's violations stay far below the 1e-7 to which
# values are compared (1e-10 is the least HiGHS accepts).
HIGHS_OPTIONS = {"primal_feasibility_tolerance": 1e-10, "dual_feasibility_tolerance": 1e-10}
# HiGHS now and then ends a solve with an unknown model status, or with a
# point that its unscaling leaves 1e-9 outside a bound; the same LP is then
# solved again another way, and the point with the least violation kept.
ATTEMPTS = (("highs", {"presolve": True}), ("highs", {"presolve": False}), ("highs-ipm", {"presolve": True}))
VIOLATION_GOAL = 1e-10
INFINITE = 1e20  # what the program hands the solver for the infinite tokens


class Problem:
    def __init__(self, matrix, col_lower, col_upper, row_lower, row_upper, objectives,
                 batch_lower, batch_upper):
        self.matrix = matrix  # CSR, rows x cols
        self.col_lower, self.col_upper = col_lower, col_upper
        self.row_lower, self.row_upper = row_lower, row_upper
        self.objectives = objectives  # list of {column: coefficient}, 0-based
        self.batch_lower, self.batch_upper = batch_lower, batch_upper  # {item: {column: increment}}


def single_precision(text):
    """The float nearest to the decimal text, as strtof() rounds it: rounding
    through a double first can land on the wrong float next to a halfway point."""
    near = np.float32(float(text))
    if not np.isfinite(near):
        return float(near)
    exact = Fraction(text)
    candidates = (np.nextafter(near, np.float32(-np.inf)), near, np.nextafter(near, np.float32(np.inf)))
    # Nearest first, then the even significand on a tie.
    best = min(candidates, key=lambda c: (abs(Fraction(float(c)) - exact), int(c.view(np.uint32)) & 1))
    return float(best)


def number_lines(path):
    """The `int int float` lines of a matrix, objective or batch file, the
    value rounded to single precision as the program stores it."""
    with open(path) as f:
        for line in f:
            if not line.strip():
                continue
            first, second, value = line.split()[:3]
            yield int(first), int(second), single_precision(value)


def bound_value(token):
    if token == "-1000":
        return -INFINITE
    if token == "1000":
        return INFINITE
    return float(token)


def bound_lines(path, count):
    lower, upper = np.zeros(count), np.zeros(count)
    with open(path) as f:
        lines = f.read().split("\n")
    for i in range(count):
        tokens = lines[i].split(" ")
        tokens = [t for t in tokens if t]
        if len(tokens) < 2 or len(tokens) % 2:
            raise SystemExit(f"{path} line {i + 1}: no bound pair")
        lower[i], upper[i] = bound_value(tokens[-2]), bound_value(tokens[-1])
    return lower, upper


def read_increments(path):
    items = {}
    if not os.path.exists(path):
        return items
    for column, item, increment in number_lines(path):
        changes = items.setdefault(item, {})
        changes[column - 1] = changes.get(column - 1, 0.0) + increment
    return items


def read_problem(directory, problem, rows, cols):
    prefix = os.path.join(directory, f"prob_{problem}_")
    row_index, col_index, values = [], [], []
    for row, col, value in number_lines(prefix + "mat.txt"):
        row_index.append(row - 1)
        col_index.append(col - 1)
        values.append(value)
    matrix = sparse.csr_matrix((values, (row_index, col_index)), shape=(rows, cols))
    col_lower, col_upper = bound_lines(prefix + "col_bound.txt", cols)
    row_lower, row_upper = bound_lines(prefix + "row_bound.txt", rows)
    objectives = []
    for col, number, value in number_lines(prefix + "opt.txt"):
        while len(objectives) < number:
            objectives.append({})
        objectives[number - 1][col - 1] = value
    with open(prefix + "int.txt") as f:
        if any(line.strip() not in ("", "0") for line in f):
            raise SystemExit("integer columns: a MIP, which this script does not solve")
    return Problem(matrix, col_lower, col_upper, row_lower, row_upper, objectives,
                   read_increments(prefix + "batch_lb.txt"), read_increments(prefix + "batch_ub.txt"))


def finite_or_none(value):
    return None if abs(value) >= INFINITE else value


def maximise(problem, objective, col_lower, col_upper):
    """Returns (value, status, largest constraint violation of the point)."""
    if np.any(col_lower > col_upper):
        return None, 2, 0.0
    rows = problem.matrix
    fixed = problem.row_lower == problem.row_upper
    lower_rows = ~fixed & (problem.row_lower > -INFINITE)
    upper_rows = ~fixed & (problem.row_upper < INFINITE)
    a_ub = sparse.vstack([rows[upper_rows], -rows[lower_rows]]).tocsr()
    b_ub = np.concatenate([problem.row_upper[upper_rows], -problem.row_lower[lower_rows]])
    cost = np.zeros(rows.shape[1])
    for column, value in objective.items():
        cost[column] = -value
    bounds = [(finite_or_none(lo), finite_or_none(up)) for lo, up in zip(col_lower, col_upper)]
    best = None
    for method, options in ATTEMPTS:
        result = linprog(cost, A_ub=a_ub if a_ub.shape[0] else None, b_ub=b_ub if a_ub.shape[0] else None,
                         A_eq=rows[fixed], b_eq=problem.row_lower[fixed], bounds=bounds, method=method,
                         options={**HIGHS_OPTIONS, **options})
        if result.status in (2, 3):
            return None, result.status, 0.0
        if result.status != 0:
            print(f"HiGHS ({method}, {options}): {result.message}; solving again", file=sys.stderr)
            continue
        found = (-result.fun, 1, violation(problem, result.x, col_lower, col_upper))
        if best is None or found[2] < best[2]:
            best = found
        if best[2] <= VIOLATION_GOAL:
            break
    if best is None:
        raise SystemExit(f"HiGHS: {result.message}")
    return best


def violation(problem, x, col_lower, col_upper):
    """The largest amount by which x violates a row or column bound."""
    activity = problem.matrix @ x
    return max(0.0,
               float(np.max(problem.row_lower - activity, initial=0.0)),
               float(np.max(activity - problem.row_upper, initial=0.0)),
               float(np.max(col_lower - x, initial=0.0)),
               float(np.max(x - col_upper, initial=0.0)))


def maximise_row(problem, row):
    """The largest activity of one row (0-based) within all constraints."""
    start, end = problem.matrix.indptr[row], problem.matrix.indptr[row + 1]
    objective = dict(zip(problem.matrix.indices[start:end].tolist(), problem.matrix.data[start:end].tolist()))
    value, status, _ = maximise(problem, objective, problem.col_lower, problem.col_upper)
    if status != 1:
        raise SystemExit(f"row {row + 1}: no optimum (status {status})")
    return value


PROBLEM = None  # set before the worker processes fork


def solve_vector(number):
    return maximise(PROBLEM, PROBLEM.objectives[number - 1], PROBLEM.col_lower, PROBLEM.col_upper)


def solve_item(item):
    lower, upper = PROBLEM.col_lower.copy(), PROBLEM.col_upper.copy()
    for column, increment in PROBLEM.batch_lower.get(item, {}).items():
        lower[column] += increment
    for column, increment in PROBLEM.batch_upper.get(item, {}).items():
        upper[column] += increment
    objective = PROBLEM.objectives[0] if PROBLEM.objectives else {}
    return maximise(PROBLEM, objective, lower, upper)


def value_text(value, status):
    return f"{'None' if value is None else repr(value)} {status}"


def read_expected(path):
    values = []
    with open(path) as f:
        for line in f:
            value, status = line.split()
            values.append((None if value == "None" else float(value), int(status)))
    return values


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("directory")
    parser.add_argument("problem", type=int)
    parser.add_argument("rows", type=int)
    parser.add_argument("cols", type=int)
    parser.add_argument("--batch", nargs=2, type=int, metavar=("START", "COUNT"))
    parser.add_argument("--out")
    parser.add_argument("--compare")
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args()

    global PROBLEM
    PROBLEM = read_problem(args.directory, args.problem, args.rows, args.cols)
    if args.batch:
        tasks, work = list(range(args.batch[0], args.batch[0] + args.batch[1])), solve_item
    else:
        tasks, work = list(range(1, len(PROBLEM.objectives) + 1)), solve_vector
    with multiprocessing.get_context("fork").Pool(args.jobs) as pool:
        results = pool.map(work, tasks, chunksize=max(1, len(tasks) // (8 * args.jobs)))

    text = "".join(value_text(value, status) + "\n" for value, status, _ in results)
    if args.out:
        with open(args.out, "w") as f:
            f.write(text)
    elif not args.compare:
        sys.stdout.write(text)
    worst = max(range(len(results)), key=lambda i: results[i][2])
    print(f"{len(results)} solves, {sum(r[1] == 1 for r in results)} optimal; largest constraint violation "
          f"{results[worst][2]:.3g} (solve {tasks[worst]})", file=sys.stderr)

    if args.compare:
        expected = read_expected(args.compare)
        if len(expected) != len(results):
            raise SystemExit(f"{args.compare}: {len(expected)} lines, {len(results)} solves")
        status_differs = [tasks[i] for i, (r, e) in enumerate(zip(results, expected)) if r[1] != e[1]]
        differences = [(abs(r[0] - e[0]), abs(r[0] - e[0]) / max(1.0, abs(e[0])), tasks[i])
                       for i, (r, e) in enumerate(zip(results, expected))
                       if r[1] == 1 and e[1] == 1]
        largest = max(differences, default=(0.0, 0.0, None))
        relative = max(differences, key=lambda d: d[1], default=(0.0, 0.0, None))
        print(f"against {args.compare}: statuses differ at {status_differs or 'none'}; largest difference "
              f"{largest[0]:.3g} (solve {largest[2]}), largest relative {relative[1]:.3g} (solve {relative[2]})",
              file=sys.stderr)


if __name__ == "__main__":
    main()
