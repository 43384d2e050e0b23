#!/usr/bin/python3
"""Writes the community model, problem 1, into this directory (prob_1_*.txt).

Three copies of the genome-scale E. coli model iJO1366 as Debian's COBRApy
data package ships it (python-cobra-data), sharing one extracellular pool:

- columns: the 2,583 reactions of copy 1, then those of copy 2 and copy 3, each
  in the model's order and with the model's bounds;
- rows: the 1,805 metabolites of copy 1 in the model's order (its 324
  extracellular ones are the shared pool), then the cytosolic and periplasmic
  metabolites of copy 2, then those of copy 3, all with bounds 0 0, and last
  the growth row: the sum of the three copies' biomass reactions
  (BIOMASS_Ec_iJO1366_core_53p95M, the model's objective) >= 99.9 % of its
  optimum, with an infinite upper bound;
- every copy's transport reactions end in the shared pool, and every copy keeps
  its exchange reactions, so the pool trades with the environment through
  three parallel copies of each original exchange reaction;
- objective vectors: 2j-1 maximises flux j, 2j maximises -flux j, for the
  first 1,100 columns (copy 1's reactions): 2,200 vectors.

The growth optimum is that of the files as the program reads them: the
written files are read back by reference_values.py's rules and solved with
HiGHS.  Run once by hand with Debian's /usr/bin/python3; the output is
committed.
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
PROBLEM = 1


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
            entries = sorted((row_of[copy][index[m.id]], coefficient)
                             for m, coefficient in reaction.metabolites.items())
            columns.append(entries)
            bounds.append(reaction.bounds)
            if j == biomass:
                biomass_columns.append(len(columns) - 1)
    return columns, bounds, next_row, biomass_columns


def write_lines(name, lines):
    with open(os.path.join(HERE, name), "w") as f:
        f.writelines(line + "\n" for line in lines)


def write_row_bounds(metabolite_rows, growth_lower):
    lines = ["0 0"] * metabolite_rows
    lines.append(f"{growth_lower} 1000")
    write_lines(f"prob_{PROBLEM}_row_bound.txt", lines)


def main():
    model = read_sbml_model(os.path.join(os.path.dirname(cobra.__file__), "data", "iJO1366.xml.gz"))
    columns, bounds, metabolite_rows, biomass_columns = build(model)
    growth_row = metabolite_rows  # 0-based, the last row
    for column in biomass_columns:
        columns[column].append((growth_row, 1))

    mat = [f"{row + 1} {col + 1} {number_text(value)}"
           for col, entries in enumerate(columns) for row, value in entries]
    write_lines(f"prob_{PROBLEM}_mat.txt", mat)
    write_lines(f"prob_{PROBLEM}_col_bound.txt", [f"{bound_text(lo)} {bound_text(up)}" for lo, up in bounds])
    write_lines(f"prob_{PROBLEM}_int.txt", ["0"] * len(columns))
    opt = []
    for j in range(1, SWEPT_FLUXES + 1):
        opt += [f"{j} {2 * j - 1} 1", f"{j} {2 * j} -1"]
    write_lines(f"prob_{PROBLEM}_opt.txt", opt)
    write_lines(f"prob_{PROBLEM}_batch_lb.txt", [])
    write_lines(f"prob_{PROBLEM}_batch_ub.txt", [])

    # First a free growth row, to find its optimum as the program reads the files.
    write_row_bounds(metabolite_rows, "-1000")
    problem = reference_values.read_problem(HERE, PROBLEM, metabolite_rows + 1, len(columns))
    growth = reference_values.maximise_row(problem, growth_row)
    lower = GROWTH_FRACTION * growth
    write_row_bounds(metabolite_rows, repr(lower))
    print(f"{metabolite_rows + 1} rows, {len(columns)} columns, {len(mat)} matrix entries; "
          f"growth optimum {growth!r}, row lower bound {lower!r}")


if __name__ == "__main__":
    main()
