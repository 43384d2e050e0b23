"""One COBRApy measurement in its own process (run with Debian's python3).

    cobra_case.py deletion   single_reaction_deletion of every reaction of the salmonella model
    cobra_case.py fva        flux_variability_analysis of its first 1,100 reactions at 99.9 %
    cobra_case.py textbook   a plain model.optimize() of the E. coli core ("textbook") model

Prints one JSON line.  For deletion and fva, analysis_s times the analysis
call alone; load_s is the import and model load before it.  textbook is
meant to be timed as a whole process by the caller.
"""
import json
import os
import sys
import time

start = time.perf_counter()
import cobra  # noqa: E402
from cobra.io import read_sbml_model  # noqa: E402

DATA = os.path.join(os.path.dirname(cobra.__file__), "data")


def main() -> None:
    mode = sys.argv[1]
    if mode == "textbook":
        model = read_sbml_model(os.path.join(DATA, "textbook.xml.gz"))
        solution = model.optimize()
        print(json.dumps({"solves": 1, "optimal": int(solution.status == "optimal"),
                          "objsum": solution.objective_value}))
        return
    # The salmonella model whose 3,357 reactions are the columns of the
    # sample model files (same order, same bounds).
    model = read_sbml_model(os.path.join(DATA, "salmonella.xml.gz"))
    model.solver.configuration.verbosity = 0
    loaded = time.perf_counter()
    if mode == "deletion":
        from cobra.flux_analysis import single_reaction_deletion

        t0 = time.perf_counter()
        result = single_reaction_deletion(model, processes=1)
        t1 = time.perf_counter()
        optimal = result["status"] == "optimal"
        out = {"solves": len(result), "optimal": int(optimal.sum()),
               "objsum": float(result["growth"][optimal].sum())}
    elif mode == "fva":
        from cobra.flux_analysis import flux_variability_analysis

        t0 = time.perf_counter()
        result = flux_variability_analysis(model, model.reactions[:1100], fraction_of_optimum=0.999,
                                           processes=1)
        t1 = time.perf_counter()
        # fba_batch's sweep maximises flux j and -flux j: its sum is sum(max) - sum(min).
        out = {"solves": 2 * len(result), "optimal": int(2 * result.notna().all(axis=1).sum()),
               "objsum": float(result["maximum"].sum() - result["minimum"].sum())}
    else:
        raise SystemExit(f"unknown mode {mode}")
    out["load_s"] = loaded - start
    out["analysis_s"] = t1 - t0
    print(json.dumps(out))


if __name__ == "__main__":
    main()
