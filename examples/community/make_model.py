#!/usr/bin/python3
"""Writes the community model into this directory: problems 1 and 2 (prob_1_*.txt,
prob_2_*.txt), the same linear program with its rows in two orders.

Three copies of the genome-scale E. coli model iJO1366 as Debian's COBRApy
data package ships it (python-cobra-data), sharing one extracellular pool:

- columns: the 2,583 reactions of copy 1, then those of copy 2 and copy 3, each
  in the model's order and with the model's bounds;
- rows: the 1,805 metabolites of copy 1 (its 324 extracellular ones are the
  shared pool), the cytosolic and periplasmic metabolites of copy 2, then those
  of copy 3, all with bounds 0 0, and last the growth row: the sum of the three
  copies' biomass reactions (BIOMASS_Ec_iJO1366_core_53p95M, the model's
  objective) >= 99.9 % of its optimum, with an infinite upper bound;
- every copy's transport reactions end in the shared pool, and every copy keeps
  its exchange reactions, so the pool trades with the environment through
  three parallel copies of each original exchange reaction;
- objective vectors: 2j-1 maximises flux j, 2j maximises -flux j, for the
  first 1,100 columns (copy 1's reactions): 2,200 vectors.

Problem 1 keeps the metabolites in the model's order (copy 1's rows are the
model's rows); problem 2 orders them as they are first named, column by
column, which is the order COBRApy gives a model assembled reaction by
reaction.  GLPK's path through the sweep depends on the row order: in
problem 2 two vectors stall its primal simplex for tens of seconds each.

The growth optimum is that of problem 1's files as the program reads them:
they are read back by reference_values.py's rules and solved with HiGHS; both
problems get the same bound.  Run once by hand with Debian's /usr/bin/python3;
the output is committed.
"""
import os
import sys

import cobra
from cobra.io import read_sbml_model

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import reference_values  # noqa: E402

COPIES = 3
SWEPT_FLUXES = 1100
GROWTH_FRACTION = 0.999
BIOMASS_ID = "BIOMASS_Ec_iJO1366_core_53p95M"


def number_text(value):
    """A value as the sample files write it: integers without a fraction,
    others in Python's shortest round-trip form."""
    value = float(value)
    if value == int(value):
        return str(int(value))
    return repr(value)


def bound_text(value):
    # 1000 and -1000 alone mean infinity in bound files; the model's finite
    # flux limits of magnitude 1000 must stay finite.
    if abs(value) == 1000:
        return "1000.0" if value > 0 else "-1000.0"
    return number_text(value)


def build(model):
    """Returns (matrix entries per column, column bounds, row count without
    the growth row, biomass columns), 0-based."""
    metabolites = model.metabolites
    shared = [m.compartment == "e" for m in metabolites]
    # Row of metabolite i in copy k: copy 1 keeps the model's rows, the other
    # copies add rows for their own compartments only.
    row_of = [list(range(len(metabolites)))]
    next_row = len(metabolites)
    for _ in range(1, COPIES):
        rows = []
        for i in range(len(metabolites)):
            if shared[i]:
                rows.append(i)
            else:
                rows.append(next_row)
                next_row += 1
        row_of.append(rows)
    index = {m.id: i for i, m in enumerate(metabolites)}
    biomass = model.reactions.index(BIOMASS_ID)

    columns, bounds, biomass_columns = [], [], []
    for copy in range(COPIES):
        for j, reaction in enumerate(model.reactions):
            # In the reaction's own order, which problem 2's row order follows.
            entries = [(row_of[copy][index[m.id]], coefficient)
                       for m, coefficient in reaction.metabolites.items()]
            columns.append(entries)
            bounds.append(reaction.bounds)
            if j == biomass:
                biomass_columns.append(len(columns) - 1)
    return columns, bounds, next_row, biomass_columns


def first_named_order(columns, row_count):
    """New row numbers: rows in the order the columns first name them, each
    column's entries in the reaction's order."""
    new_row = {}
    for entries in columns:
        for row, _ in entries:
            new_row.setdefault(row, len(new_row))
    assert len(new_row) == row_count
    return [new_row[row] for row in range(row_count)]


def write_lines(name, lines):
    with open(os.path.join(HERE, name), "w") as f:
        f.writelines(line + "\n" for line in lines)


def write_problem(problem, columns, bounds, row_bounds):
    """columns: per column its (row, value) entries in any row order."""
    mat = [f"{row + 1} {col + 1} {number_text(value)}"
           for col, entries in enumerate(columns) for row, value in sorted(entries)]
    write_lines(f"prob_{problem}_mat.txt", mat)
    write_lines(f"prob_{problem}_col_bound.txt", [f"{bound_text(lo)} {bound_text(up)}" for lo, up in bounds])
    write_lines(f"prob_{problem}_row_bound.txt", row_bounds)
    write_lines(f"prob_{problem}_int.txt", ["0"] * len(columns))
    opt = []
    for j in range(1, SWEPT_FLUXES + 1):
        opt += [f"{j} {2 * j - 1} 1", f"{j} {2 * j} -1"]
    write_lines(f"prob_{problem}_opt.txt", opt)
    write_lines(f"prob_{problem}_batch_lb.txt", [])
    write_lines(f"prob_{problem}_batch_ub.txt", [])
    return len(mat)


def main():
    model = read_sbml_model(os.path.join(os.path.dirname(cobra.__file__), "data", "iJO1366.xml.gz"))
    columns, bounds, metabolite_rows, biomass_columns = build(model)
    new_row = first_named_order(columns, metabolite_rows)
    growth_row = metabolite_rows  # 0-based, the last row in both problems
    new_row.append(growth_row)
    for column in biomass_columns:
        columns[column].append((growth_row, 1))
    rows = metabolite_rows + 1

    # First with a free growth row, to find its optimum as the program reads the files.
    write_problem(1, columns, bounds, ["0 0"] * metabolite_rows + ["-1000 1000"])
    growth = reference_values.maximise_row(reference_values.read_problem(HERE, 1, rows, len(columns)), growth_row)
    lower = GROWTH_FRACTION * growth
    row_bounds = ["0 0"] * metabolite_rows + [f"{lower!r} 1000"]
    entry_count = write_problem(1, columns, bounds, row_bounds)

    reordered = [[(new_row[row], value) for row, value in entries] for entries in columns]
    reordered_bounds = [None] * rows
    for row, text in enumerate(row_bounds):
        reordered_bounds[new_row[row]] = text
    write_problem(2, reordered, bounds, reordered_bounds)
    print(f"{rows} rows, {len(columns)} columns, {entry_count} matrix entries; "
          f"growth optimum {growth!r}, row lower bound {lower!r}")


if __name__ == "__main__":
    main()
