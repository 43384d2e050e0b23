#!/usr/bin/env python3
"""Runs the benchmark cases and prints one table (see bench/README.md).

Every run is a separate process, started by the small measure program
(bench/measure.c), which times it from fork to exit with the monotonic
clock and takes its peak resident set from wait4() (the child's getrusage).
Runs of all runners are interleaved, repetition by repetition, so that a slow
spell of the machine hits them alike; the table quotes medians.

Per-vector times of a sweep come from the program's own progress lines: its
standard output is a pseudo-terminal, which C's stdio flushes line by line,
and every line that ends a vector is timestamped as it arrives.
"""
import argparse
import json
import os
import pty
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import tty

MEASURE = None  # the measure program, set in main()


def log(text):
    print(text, file=sys.stderr, flush=True)


def measured_figures(cmd, returncode, figures, err_path):
    """The wall seconds and peak RSS (KB) that the measure program wrote to
    figures; ends the benchmark when the measure program or cmd failed."""
    if returncode != 0:
        raise SystemExit(f"measure failed ({returncode}): {' '.join(cmd)}")
    with open(figures) as f:
        wall, rss, code = f.read().split()
    if int(code) != 0:
        with open(err_path, errors="replace") as f:
            raise SystemExit(f"failed ({code}): {' '.join(cmd)}\n{f.read()[-2000:]}")
    return wall, rss


def run(cmd, cwd, stdout_path=None, timeout=None):
    """Runs cmd under the measure program; returns (wall seconds, peak RSS
    in KB, stdout text, or None when it went to stdout_path).  With a timeout,
    a run that takes longer is killed with its children and
    subprocess.TimeoutExpired raised."""
    keep = stdout_path is not None
    if not keep:
        stdout_path = os.path.join(cwd, ".bench_stdout")
    err_path = os.path.join(cwd, ".bench_stderr")
    figures = os.path.join(cwd, ".bench_figures")
    with open(stdout_path, "wb") as out, open(err_path, "wb") as err:
        child = subprocess.Popen([MEASURE, figures] + cmd, cwd=cwd, stdout=out, stderr=err,
                                 start_new_session=True)
        try:
            child.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(child.pid, 9)
            child.wait()
            raise
    wall, rss = measured_figures(cmd, child.returncode, figures, err_path)
    text = None
    if not keep:
        with open(stdout_path, errors="replace") as f:
            text = f.read()
    return float(wall), int(rss), text


def run_timing_lines(cmd, cwd, stdout_path, marker, timeout):
    """Runs cmd under the measure program like run(), its standard output a
    pseudo-terminal copied to stdout_path; returns (wall seconds, peak RSS in
    KB, times): times[i] is the monotonic time from the start to the (i+1)-th
    output line starting with marker.  A run longer than timeout is killed
    and subprocess.TimeoutExpired raised."""
    err_path = os.path.join(cwd, ".bench_stderr")
    figures = os.path.join(cwd, ".bench_figures")
    master, slave = pty.openpty()
    tty.setraw(slave)  # no newline translation
    times, pending = [], b""
    marker = marker.encode()
    with open(stdout_path, "wb") as out, open(err_path, "wb") as err:
        start = time.monotonic()
        child = subprocess.Popen([MEASURE, figures] + cmd, cwd=cwd, stdout=slave, stderr=err,
                                 stdin=subprocess.DEVNULL, start_new_session=True)
        os.close(slave)
        try:
            while True:
                left = start + timeout - time.monotonic()
                if left <= 0 or not select.select([master], [], [], left)[0]:
                    os.killpg(child.pid, 9)
                    child.wait()
                    raise subprocess.TimeoutExpired(cmd, timeout)
                try:
                    data = os.read(master, 1 << 16)
                except OSError:  # EIO: every writer has closed the terminal
                    data = b""
                if not data:
                    break
                now = time.monotonic() - start
                out.write(data)
                *lines, pending = (pending + data).split(b"\n")
                times += [now for line in lines if line.startswith(marker)]
        finally:
            os.close(master)
        child.wait()
    wall, rss = measured_figures(cmd, child.returncode, figures, err_path)
    return float(wall), int(rss), times


def read_values(path):
    with open(path) as f:
        return [float(line) for line in f if line.strip()]


class Series:
    """Repeated measurements of one runner on one case."""

    def __init__(self, name):
        self.name = name
        self.reset()

    def reset(self):
        self.wall = []
        self.rss = []
        self.solves = None
        self.optimal = None
        self.objsum = None
        self.extra = {}

    def add(self, wall, rss_kb, solves, optimal, objsum, **extra):
        if self.solves is not None and (self.solves, self.optimal) != (solves, optimal):
            log(f"warning: {self.name}: the work differs between repetitions")
        self.wall.append(wall)
        self.rss.append(rss_kb / 1024.0)
        self.solves, self.optimal, self.objsum = solves, optimal, objsum
        for key, value in extra.items():
            self.extra.setdefault(key, []).append(value)

    def median(self):
        return statistics.median(self.wall) if self.wall else float("nan")

    def spread(self):
        """(max - min) / median of the wall times, in per cent."""
        if len(self.wall) < 2:
            return float("nan")
        return 100.0 * (max(self.wall) - min(self.wall)) / self.median()

    def rss_median(self):
        return statistics.median(self.rss) if self.rss else float("nan")


def program_run(series, program, work, args, result_name, status_name):
    stdout = os.path.join(work, "stdout.txt")
    wall, rss, _ = run([program, work + "/"] + args, cwd=work, stdout_path=stdout)
    with open(stdout, errors="replace") as f:
        solves = sum(1 for line in f if "CPXgetstat" in line)  # one status line per solve
    values = read_values(os.path.join(work, result_name))
    statuses = read_values(os.path.join(work, status_name))
    optimal = [v for v, s in zip(values, statuses) if s == 1.0]
    series.add(wall, rss, solves, len(optimal), sum(optimal))


# The community sweep runs for minutes while a vector stalls, and its
# per-vector figures come from within each run: three runs suffice.
VECTOR_CASE_REPEAT = 3

# A vector costing more than this many medians counts as stalled: without a
# stall the slowest community vectors cost up to about 150 medians.
STALL_MEDIANS = 1000

# A sweep whose primal simplex stalls may take minutes; one that runs into
# this limit fails the benchmark instead of hanging it.
SWEEP_TIMEOUT_S = 1200


def sweep_vector_run(series, program, work, args, result_name, status_name):
    """A sweep run with the time of every vector: the interval between the
    ends of consecutive vectors (the first one's includes the start-up and
    model load)."""
    stdout = os.path.join(work, "stdout.txt")
    try:
        wall, rss, ends = run_timing_lines([program, work + "/"] + args, work, stdout, "FINISHED RUN OPT",
                                           SWEEP_TIMEOUT_S)
    except subprocess.TimeoutExpired:
        raise SystemExit(f"{series.name}: a sweep took over {SWEEP_TIMEOUT_S} s")
    with open(stdout, errors="replace") as f:
        solves = sum(1 for line in f if "CPXgetstat" in line)
    values = read_values(os.path.join(work, result_name))
    statuses = read_values(os.path.join(work, status_name))
    optimal = [v for v, s in zip(values, statuses) if s == 1.0]
    if len(ends) != len(values):
        raise SystemExit(f"{series.name}: {len(ends)} vector ends seen for {len(values)} vectors")
    vector_s = [b - a for a, b in zip([0.0] + ends, ends)]
    rest = vector_s[1:]
    slowest = max(range(len(rest)), key=rest.__getitem__) if rest else None
    median = statistics.median(rest) if rest else float("nan")
    series.add(wall, rss, solves, len(optimal), sum(optimal),
               vectors=len(values), first_s=vector_s[0], median_ms=1000.0 * median,
               stalled=[(i + 2, t) for i, t in enumerate(rest) if t > STALL_MEDIANS * median],
               slowest=None if slowest is None else slowest + 2,
               slowest_ms=1000.0 * rest[slowest] if rest else float("nan"))


def limit_run(series, limit, work, args):
    wall, rss, text = run([limit, work + "/"] + args, cwd=work)
    fields = dict(item.split("=") for item in text.split())
    series.add(wall, rss, int(fields["solves"]), int(fields["optimal"]), float(fields["objsum"]),
               iterations=int(fields["iterations"]), loop_s=float(fields["loop_s"]))


# COBRApy's GLPK loop now and then stalls on this model (seen once: more than
# ten minutes for a run that takes 4 s); such a run is dropped and counted.
COBRA_TIMEOUT_S = 120


def cobra_run(series, python, script, mode, work, whole_process):
    try:
        wall, rss, text = run([python, script, mode], cwd=work, timeout=COBRA_TIMEOUT_S)
    except subprocess.TimeoutExpired:
        series.extra.setdefault("timeouts", []).append(1)
        log(f"warning: {series.name}: a run took over {COBRA_TIMEOUT_S} s and was dropped")
        return
    data = json.loads([line for line in text.splitlines() if line.startswith("{")][-1])
    timed = wall if whole_process else data["analysis_s"]
    series.add(timed, rss, data["solves"], data["optimal"], data["objsum"], load_s=data.get("load_s", 0.0))


def find_cobra_python():
    for python in ("/usr/bin/python3", shutil.which("python3") or ""):
        if python and os.path.exists(python):
            ok = subprocess.run([python, "-c", "import cobra, cobra.flux_analysis"], capture_output=True)
            if ok.returncode == 0:
                return python
    return None


def source_state(root):
    try:
        head = subprocess.run(["git", "-C", root, "rev-parse", "--short", "HEAD"], capture_output=True,
                              text=True).stdout.strip()
        dirty = subprocess.run(["git", "-C", root, "status", "--porcelain", "--", "driver", "solver",
                                "CMakeLists.txt"], capture_output=True, text=True).stdout.strip()
        if not head:
            return "unknown"
        return head + (" with uncommitted changes in driver/, solver/ or CMakeLists.txt" if dirty else "")
    except OSError:
        return "unknown"


def fmt(value, digits):
    if value is None or value != value:
        return "n/a"
    return f"{value:.{digits}f}"


def add_vector_case(add, series):
    """The rows of a sweep timed vector by vector: the usual figures, then
    the median vector, the slowest one and how many medians it costs, and
    the vectors that stalled."""
    for x in series.values():
        med = x.median()
        per = 1000.0 * med / x.solves if x.solves else float("nan")
        add(f"  {x.name:<38} {x.solves:>6} {x.optimal:>7} {x.objsum:>14.4f} {med:>8.3f} {x.spread():>6.0f}% "
            f"{per:>9.3f} {x.rss_median():>8.1f}")
        median_ms = statistics.median(x.extra["median_ms"])
        slowest_ms = statistics.median(x.extra["slowest_ms"])
        numbers = sorted(set(x.extra["slowest"]))
        add(f"    per vector: median {median_ms:.2f} ms; slowest: vector {', '.join(map(str, numbers))} "
            f"{slowest_ms:.1f} ms, {slowest_ms / median_ms:.0f} x the median, {0.1 * slowest_ms / med:.0f} % of "
            f"the sweep; vector 1, start-up and load included, {statistics.median(x.extra['first_s']):.2f} s")
        # The stalls of the run with the median wall time.
        runs = sorted(range(len(x.wall)), key=x.wall.__getitem__)
        stalled = x.extra["stalled"][runs[len(runs) // 2]]
        add(f"    vectors over {STALL_MEDIANS} medians: {len(stalled)}"
            + (": " + ", ".join(f"{n} ({t:.1f} s)" for n, t in stalled) + f", {sum(t for _, t in stalled):.1f} s "
               f"in all" if stalled else ""))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--limit", required=True)
    parser.add_argument("--measure", required=True)
    parser.add_argument("--models", required=True)
    parser.add_argument("--repeat", type=int, default=int(os.environ.get("BENCH_REPEAT", "5")))
    parser.add_argument("--table", help="also write the table to this file")
    opts = parser.parse_args()
    global MEASURE
    MEASURE = opts.measure
    repeat = max(3, opts.repeat)
    here = os.path.dirname(os.path.abspath(__file__))
    cobra_script = os.path.join(here, "cobra_case.py")
    python = find_cobra_python()
    if python is None:
        log("COBRApy not found (Debian: apt-get install python3-cobra python-cobra-data): its rows stay empty")

    tmp = tempfile.mkdtemp(prefix="fba-bench-")
    try:
        # Private copies of the models: fba_batch writes its outputs beside them.
        for model in ("salmonella", "e_coli_core", "community"):
            source = os.path.join(opts.models, model)
            for tag in (("prog",) if model == "community" else ("prog", "limit")):
                target = os.path.join(tmp, f"{model}-{tag}")
                os.makedirs(target)
                for name in os.listdir(source):
                    if name.startswith("prob_"):
                        shutil.copyfile(os.path.join(source, name), os.path.join(target, name))
                        os.chmod(os.path.join(target, name), 0o644)

        cases = []

        def case(title, prog_args, results, limit_args, cobra_mode, model, small=False):
            s = {
                "prog": Series("fba_batch"),
                "limit": Series("limit (GLPK loop, crash start)"),
                "slack": Series("GLPK loop, all-slack start"),
                "cobra": Series({"deletion": "COBRApy single_reaction_deletion",
                                 "fva": "COBRApy flux_variability_analysis",
                                 "textbook": "COBRApy model.optimize()"}[cobra_mode]),
            }
            cases.append({"title": title, "series": s, "small": small})
            prog_dir = os.path.join(tmp, f"{model}-prog")
            limit_dir = os.path.join(tmp, f"{model}-limit")
            steps = [
                ("prog", lambda: program_run(s["prog"], opts.program, prog_dir, prog_args, *results)),
                ("limit", lambda: limit_run(s["limit"], opts.limit, limit_dir, limit_args + ["cpx"])),
                ("slack", lambda: limit_run(s["slack"], opts.limit, limit_dir, limit_args)),
            ]
            if python:
                steps.append(("cobra", lambda: cobra_run(s["cobra"], python, cobra_script, cobra_mode, limit_dir,
                                                         whole_process=cobra_mode == "textbook")))
            return steps

        sal, eco = "salmonella", "e_coli_core"
        plan = [
            case("1 knockout batch, skip off  (salmonella P1, items 1-3357)",
                 ["1", "2435", "3357", "0", "1", "1", "3357", "0"], ("prob_1_result_1.txt", "prob_1_status_1.txt"),
                 ["1", "2435", "3357", "batch", "1", "3357", "0"], "deletion", sal),
            case("2 knockout batch, skip on   (salmonella P1, items 1-3357)",
                 ["1", "2435", "3357", "0", "1", "1", "3357", "1"], ("prob_1_result_1.txt", "prob_1_status_1.txt"),
                 ["1", "2435", "3357", "batch", "1", "3357", "1"], "deletion", sal),
            case("3 objective sweep           (salmonella P2, 2200 vectors)",
                 ["2", "2435", "3357", "0", "0"], ("prob_2_result_1.txt", "prob_2_status_1.txt"),
                 ["2", "2435", "3357", "sweep"], "fva", sal),
            case("4 one solve, whole process  (e_coli_core P1)",
                 ["1", "72", "95", "0", "0"], ("prob_1_result_1.txt", "prob_1_status_1.txt"),
                 ["1", "72", "95", "sweep"], "textbook", eco, small=True),
        ]
        # The community sweep: the program alone (the limit's loop has no
        # iteration limit and may never finish where the primal simplex
        # stalls), on both row orders of the same LP.
        community_dir = os.path.join(tmp, "community-prog")
        sweep = {"p1": Series("fba_batch, rows in model order (P1)"),
                 "p2": Series("fba_batch, rows first-named (P2)")}
        cases.append({"title": "5 community sweep           (community P1 and P2, 2200 vectors)", "series": sweep,
                      "small": False, "vectors": True})
        plan.append([(key, lambda p=problem, x=sweep[key]: sweep_vector_run(
                         x, opts.program, community_dir, [p, "4768", "7749", "0", "0"],
                         f"prob_{p}_result_1.txt", f"prob_{p}_status_1.txt"))
                     for key, problem in (("p1", "1"), ("p2", "2"))])
        # COBRApy's single_reaction_deletion is the peer of cases 1 and 2: one set of runs serves both.
        cases[1]["series"]["cobra"] = cases[0]["series"]["cobra"]
        plan[1] = [step for step in plan[1] if step[0] != "cobra"]

        # One untimed round first: page cache, Python's compiled modules.
        log("warm-up round ...")
        for c, steps in zip(cases, plan):
            if c.get("vectors"):
                continue  # minutes long, and its files are small
            for tag, step in steps:
                if tag != "cobra":
                    step()
        if python:
            run([python, cobra_script, "textbook"], cwd=tmp)
        for c in cases:
            for s in c["series"].values():
                s.reset()

        for r in range(repeat):
            for c, steps in zip(cases, plan):
                if c.get("vectors") and r >= VECTOR_CASE_REPEAT:
                    continue
                # The one-solve case takes milliseconds and is noisy: run it three times as often.
                inner = 3 if c["small"] else 1
                for tag, step in steps:
                    for _ in range(1 if tag == "cobra" else inner):
                        step()
                log(f"repetition {r + 1}/{repeat}: {c['title'].split('(')[0].strip()}: "
                    + ", ".join(f"{k} {v.wall[-1]:.3f}s" for k, v in c["series"].items() if v.wall))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)

    lines = []
    add = lines.append
    add(f"fba_batch benchmark: median of {repeat} runs per figure ({3 * repeat} for fba_batch and the limit in "
        f"case 4, {min(repeat, VECTOR_CASE_REPEAT)} in case 5); {os.cpu_count()} CPUs; "
        f"source {source_state(os.path.dirname(here))}")
    header = (f"{'case / runner':<40} {'solves':>6} {'optimal':>7} {'objective sum':>14} {'wall s':>8} "
              f"{'spread':>7} {'ms/solve':>9} {'peak MB':>8}  note")
    add(header)
    add("-" * (len(header) + 30))
    results = []
    for c in cases:
        s = c["series"]
        add(c["title"])
        if c.get("vectors"):
            add_vector_case(add, s)
            continue
        for key in ("prog", "limit", "slack", "cobra"):
            x = s[key]
            if not x.wall:
                add(f"  {x.name:<38} {'n/a':>6}")
                continue
            med = x.median()
            per = 1000.0 * med / x.solves if x.solves else float("nan")
            note = ""
            if key in ("limit", "slack"):
                note = f"{x.extra['iterations'][0]} simplex iterations"
            elif key == "cobra" and c["small"]:
                note = "whole python process"
            elif key == "cobra" and c is cases[1]:
                note = "the runs of case 1"
            elif key == "cobra":
                note = f"analysis call only (load {statistics.median(x.extra['load_s']):.1f} s excluded)"
            if x.extra.get("timeouts"):
                note += f"; {len(x.extra['timeouts'])} run(s) over {COBRA_TIMEOUT_S} s dropped"
            add(f"  {x.name:<38} {x.solves:>6} {x.optimal:>7} {x.objsum:>14.4f} {med:>8.3f} {x.spread():>6.0f}% "
                f"{per:>9.3f} {x.rss_median():>8.1f}  {note}")
        prog, limit, slack, cobra = (s[k].median() for k in ("prog", "limit", "slack", "cobra"))
        ratio_pl = prog / limit
        ratio_cp = cobra / prog if s["cobra"].wall else float("nan")
        # The same results: skip mode may solve a few items fewer or more
        # than the limit's loop, whose re-marking differs in the last bit.
        same = (s["prog"].optimal == s["limit"].optimal
                and abs(s["prog"].objsum - s["limit"].objsum) <= 1e-6 * max(1.0, abs(s["limit"].objsum)))
        rss = s["prog"].rss_median()
        if c is cases[0]:
            checks = [("fba_batch/limit <= 1.15", ratio_pl <= 1.15), ("COBRApy/fba_batch >= 1.2", ratio_cp >= 1.2)]
        elif c is cases[1]:
            # The limit solves the same items but writes nothing, where skip
            # mode writes every solve's column values (20 MB here).
            checks = [("fba_batch/limit <= 1.25", ratio_pl <= 1.25)]
        elif c is cases[2]:
            checks = [("fba_batch/limit <= 1.08", ratio_pl <= 1.08), ("COBRApy/fba_batch > 1", ratio_cp > 1.0)]
        else:
            checks = [("fba_batch wall < 25 ms", prog < 0.025)]
        if not c["small"]:
            checks.append(("fba_batch peak RSS < 40 MB", rss < 40.0))
        add(f"  ratios: fba_batch/limit {ratio_pl:.2f}   COBRApy/fba_batch {fmt(ratio_cp, 2)}   "
            f"COBRApy/limit {fmt(cobra / limit, 2)}   all-slack loop/limit {slack / limit:.2f}   "
            f"same results as the limit: {'yes' if same else 'NO'}")
        add("  targets: " + "   ".join(f"{name} {'PASS' if ok else 'FAIL'}" for name, ok in checks))
        results += checks
    add("-" * (len(header) + 30))
    add(f"{sum(1 for _, ok in results if ok)} of {len(results)} targets met")
    table = "\n".join(lines)
    print(table)
    if opts.table:
        with open(opts.table, "w") as f:
            f.write(table + "\n")


if __name__ == "__main__":
    main()
