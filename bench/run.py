#!/usr/bin/env python3
"""Runs the benchmark workloads on three sides and prints Markdown tables.

    run.py [--build DIR] [--circuits DIR] [--timeout S] [--only FAMILY,...]
           [--queens-max N] [--queens13] [--rounds N] [--large-rounds N]
           [--reorder-timeout S] [--peers DIR] [--mem-limit GIB] [--output FILE]

Sides: the calculator (build-bench/boolcalc/boolcalc) on a generated command
file; the GBdd package through its API (bench_gbdd); BuDDy, the reference
package (bench_buddy). Families: N-queens (N from 4 until every side has run
out of time; --queens13 adds N = 13 without the time limit), 4x4x4 tic-tac-toe
with 19 and 20 crosses, the netlists of the circuit folder, random 3-CNF
formulas, and the reordering rows. Each side's peak memory is in the table, and
the share of the API side's time spent collecting. The large rows get a table
of their own besides: the median and spread of their times over at least
--large-rounds rounds, and the calculator's peak of live nodes.

The node counts are the check: the calculator and bench_gbdd must report the
same size and unsigned_size for every output, and BuDDy's node count (a diagram
without complement edges) must equal unsigned_size. Any difference, a program
that fails, or calculator output other than the size lines makes the run exit
with status 1 after the tables. Running out of time or memory does not.

The reordering rows (family "reorder") build netlists in their declared input
order with automatic sifting on the calculator, on BuDDy and, when the peer
runner is in --peers, on CUDD. Their orders differ, so their node counts do;
the check there is that every output of the calculator has BuDDy's number of
satisfying assignments and BuDDy's values under random input assignments.
"""

import argparse
import os
import platform
import random
import re
import resource
import subprocess
import sys
import tempfile
import time

import circuit
import cnf3
import queens
import tictactoe

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# Placements of N queens, a check of the construction itself (BuDDy counts them).
QUEENS_SOLUTIONS = {1: 1, 2: 0, 3: 0, 4: 2, 5: 10, 6: 4, 7: 40, 8: 92, 9: 352, 10: 724,
                    11: 2680, 12: 14200, 13: 73712, 14: 365596, 15: 2279184,
                    16: 14772512, 17: 95815104, 18: 666090624}

# (netlist, variable order). Left out: c6288 (a multiplier, exponential in every order)
# and c7552 (large in every order), c2670 and c5315 in declaration order.
CIRCUITS = [
    ("c17.bench", "decl"), ("c432.bench", "decl"), ("c499.bench", "decl"),
    ("c880.bench", "decl"), ("c1355.bench", "decl"), ("c1908.bench", "decl"),
    ("c3540.bench", "decl"),
    ("c432.bench", "df_level"), ("c499.bench", "df_level"), ("c880.bench", "df_level"),
    ("c1355.bench", "df_level"), ("c1908.bench", "df_level"), ("c2670.bench", "df_level"),
    ("c3540.bench", "df_level"), ("c5315.bench", "df_level"),
    ("ctrl.blif", "df_level"), ("int2float.blif", "df_level"), ("dec.blif", "df_level"),
    ("router.blif", "df_level"), ("cavlc.blif", "df_level"), ("priority.blif", "df_level"),
    ("i2c.blif", "df_level"), ("adder.blif", "df_level"), ("bar.blif", "df_level"),
]

# The large rows: their boolcalc side ends in `:stats;`, for the peak of live nodes,
# and they run at least --large-rounds rounds, for the median and spread of their times.
LARGE_QUEENS = 11
LARGE_ROWS = {"tic-tac-toe 20", "c3540.bench decl", "c2670.bench df_level"}
STATS = ":stats;\n"

# The reordering rows: netlists in their declared input order, built with automatic
# reordering and sifted once more at the end.
REORDER_CIRCUITS = ["c499.bench", "c880.bench", "c2670.bench", "c3540.bench", "c5315.bench",
                    "c7552.bench", "adder.blif"]
REORDER_SIDES = ("boolcalc", "buddy", "cudd")
REORDER_TITLES = ("boolcalc", "BuDDy", "CUDD")
# The same netlist read by `:circuit` itself, beside the command file of the row.
CIRCUIT_SIDE = "circuit"
# Random input assignments under which the calculator's outputs and BuDDy's must agree.
CHECK_ASSIGNMENTS = 300
CHECK_SEED = 1

# Crosses of the 4x4x4 tic-tac-toe rows.
TICTACTOE = (19, 20)

# (variables, clauses, seed)
CNF = [(n, 3 * n, seed) for n in (30, 35, 40, 45) for seed in (1, 2)]

SIDES = ("boolcalc", "api", "buddy")
TITLES = ("boolcalc", "GBdd API", "BuDDy")

SIZE_LINE = re.compile(r"\((\d+) bdd nodes\)$")
REORDER_LINE = re.compile(r"reorder: (\d+) nodes -> (\d+) nodes$")
# A line of `:stats`: "name: value", the name in lower case words.
STATS_LINE = re.compile(r"([a-z][a-z -]*): (.*)$")
UNSIGNED_LINE = re.compile(r"\((\d+) Shannon DAG nodes\)$")


class Outcome:
    """One side of one row: status "ok", "timeout", "memory" or "error"."""

    def __init__(self, status, counts=None, cpu=None, extra=None, message=""):
        self.status = status
        self.counts = counts or []  # per output: (size, unsigned) or (nodes,)
        self.cpu = cpu
        self.extra = extra or {}
        self.message = message
        self.rss = None  # peak resident memory in MiB
        self.times = []  # the time of each round, in the order run


class Runner:
    def __init__(self, args):
        self.timeout = args.timeout
        self.rounds = args.rounds
        self.mem_bytes = int(args.mem_limit * 2**30)
        self.build = args.build
        self.boolcalc = os.path.join(args.build, "boolcalc", "boolcalc")
        self.api = os.path.join(args.build, "bench_gbdd")
        self.buddy = os.path.join(args.build, "bench_buddy")
        for exe in (self.boolcalc, self.api, self.buddy):
            if not os.access(exe, os.X_OK):
                sys.exit(f"run.py: {exe} is missing; build with: make bench")
        # The CUDD column of the reordering rows, when the peer runner is there.
        self.cudd = os.path.join(args.peers, "cudd_calc")
        self.calcgen = os.path.join(args.peers, "calcgen.py")
        if not (os.access(self.cudd, os.X_OK) and os.path.isfile(self.calcgen)):
            self.cudd = None

    def _limit(self):
        resource.setrlimit(resource.RLIMIT_AS, (self.mem_bytes, self.mem_bytes))

    @staticmethod
    def _cpu_of(pid):
        """CPU seconds used so far by a running process, all its threads included."""
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            return 0.0
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def _once(self, cmd):
        """(status, stdout, stderr, CPU seconds of the process, wall seconds, peak RSS
        in MiB).

        The time limit is on CPU time, so that other work on the machine does not
        shorten it; a generous wall-clock limit only guards against a hang. (The
        limit is watched from here: an RLIMIT_CPU would coarsen the process's own
        CPU clock on some kernels.) The process is reaped with wait4, whose usage
        figures are the process's own: CPU time and peak resident memory."""
        start = time.perf_counter()
        with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
            proc = subprocess.Popen(cmd, stdout=out, stderr=err, stdin=subprocess.DEVNULL,
                                    text=True, preexec_fn=self._limit)
            while True:
                pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
                if pid == proc.pid:
                    proc.returncode = os.waitstatus_to_exitcode(status)
                    break
                if (self._cpu_of(proc.pid) > self.timeout
                        or time.perf_counter() - start > 3 * self.timeout + 10):
                    proc.kill()
                    os.wait4(proc.pid, 0)
                    proc.returncode = -9
                    return "timeout", "", "", None, None, None
                time.sleep(0.05)
            wall = time.perf_counter() - start
            out.seek(0)
            err.seek(0)
            out, err = out.read(), err.read()
        cpu = usage.ru_utime + usage.ru_stime
        rss = usage.ru_maxrss / 1024.0
        if proc.returncode != 0:
            text = (out + err).strip()
            if re.search(r"memory|bad_alloc", text, re.I):
                return "memory", out, err, None, None, None
            last = text.splitlines()[-1] if text else ""
            return "error", out, err, f"exit status {proc.returncode}: {last}", None, None
        return "ok", out, err, cpu, wall, rss

    def measure(self, cmd, parse):
        """Runs cmd, again while the runs are short (at most 5 runs, about 2 s in all),
        and keeps the smallest CPU time. parse(stdout, process CPU, stderr) gives
        (counts, CPU seconds, extra) or raises ValueError."""
        best, spent, peak = None, 0.0, 0.0
        for _ in range(5):
            status, out, err, cpu, wall, rss = self._once(cmd)
            if status == "error":
                return Outcome("error", message=cpu)
            if status != "ok":
                return Outcome(status)
            try:
                counts, seconds, extra = parse(out, cpu, err)
            except ValueError as e:
                return Outcome("error", message=f"{e}; stderr: {err.strip()[:200]}")
            peak = max(peak, rss)
            if best is None or seconds < best.cpu:
                best = Outcome("ok", counts, seconds, extra)
            best.rss = peak
            spent += wall
            if spent > 2.0:
                break
        best.times = [best.cpu]
        return best

    def run_boolcalc(self, command_file, n_outputs, stats=False):
        """With stats, the file ends in `:stats;`: its lines are set apart from the
        size lines and give extra["peak_live"] when the calculator reports it."""
        def parse(out, cpu, _err):
            lines = out.splitlines()
            extra = {}
            if stats:
                lines, extra = split_stats(lines)
            counts = []
            for k in range(0, len(lines), 2):
                a = SIZE_LINE.match(lines[k])
                b = UNSIGNED_LINE.match(lines[k + 1]) if k + 1 < len(lines) else None
                if not a or not b:
                    raise ValueError(f"unexpected output line {k + 1}: {lines[k]!r}")
                counts.append((int(a.group(1)), int(b.group(1))))
            if len(counts) != n_outputs:
                raise ValueError(f"{len(counts)} outputs reported, {n_outputs} expected")
            return counts, cpu, extra

        return self.measure([self.boolcalc, command_file], parse)

    def run_program(self, exe, args, n_outputs):
        def parse(out, _cpu, _err):
            counts, cpu, extra = [], None, {}
            for line in out.splitlines():
                words = line.split()
                if words and words[0] == "out":
                    counts.append(tuple(int(w) for w in words[2:]))
                elif words and words[0] == "cpu":
                    cpu = float(words[1])
                elif words and words[0] == "gc" and len(words) >= 3:
                    extra["gc_seconds"] = float(words[2])
                elif len(words) == 2:
                    extra[words[0]] = words[1]
            if cpu is None or len(counts) != n_outputs:
                raise ValueError(f"unexpected output: {out[-200:]!r}")
            return counts, cpu, extra

        return self.measure([exe] + args, parse)

    def run_boolcalc_reorder(self, command_file):
        """A command file that builds with automatic reordering and ends in
        `:reorder;` and `:stats;`: extra["nodes"] (after the final sifting),
        extra["reorderings"] (automatic ones), extra["peak_live"] when reported."""
        def parse(out, cpu, _err):
            return [], cpu, parse_reorder_output(out)

        return self.measure([self.boolcalc, command_file], parse)

    def run_boolcalc_circuit(self, command_file):
        """A command file that reads a netlist with `:circuit` under automatic
        reordering and ends in `:reorder;` and `:stats;`: the figures of
        run_boolcalc_reorder."""
        def parse(out, cpu, _err):
            kept = [line for line in out.splitlines()
                    if not line.startswith(('read "', 'renamed "'))]
            return [], cpu, parse_reorder_output("\n".join(kept) + "\n")

        return self.measure([self.boolcalc, command_file], parse)

    def run_boolcalc_check(self, check_file, n_outputs, n_assignments):
        """One run of a reordering row's command file with check_commands appended:
        extra["reorder_line"], extra["sat"] and extra["eval"] (lists in output order)."""
        status, out, err, cpu, _wall, _rss = self._once([self.boolcalc, check_file])
        if status == "error":
            return Outcome("error", message=f"check run: {cpu}")
        if status != "ok":
            return Outcome(status)
        lines, _ = split_stats(out.splitlines())
        try:
            if not lines or not REORDER_LINE.match(lines[0]):
                raise ValueError(f"unexpected first line {lines[:1]!r}")
            sat, values = parse_check_output("\n".join(lines[1:]), n_outputs, n_assignments)
        except ValueError as e:
            return Outcome("error", message=f"check run: {e}; stderr: {err.strip()[:200]}")
        return Outcome("ok", cpu=cpu,
                       extra={"reorder_line": lines[0], "sat": sat, "eval": values})

    def run_buddy_reorder(self, gates, assignments):
        """bench_buddy's reordering mode: extra["nodes"], extra["reorderings"],
        extra["sat"] and extra["eval"] (output net -> count, values)."""
        def parse(out, _cpu, _err):
            return [], *parse_buddy_reorder(out)

        return self.measure([self.buddy, "reorder", "sift", gates, assignments], parse)

    def run_cudd_reorder(self, calc_file):
        """The CUDD runner with automatic sifting and a final one: the process's
        CPU time, extra["nodes"] and extra["reorderings"]."""
        def parse(out, cpu, err):
            return [], cpu, parse_cudd_output(out, err)

        return self.measure([self.cudd, "--reorder", "sift", calc_file], parse)


def split_stats(lines):
    """(the lines that are not `:stats` lines, extra) where extra holds
    "peak_live" and "reorderings" when `:stats` reports them."""
    kept, extra = [], {}
    for line in lines:
        m = STATS_LINE.match(line)
        if not m or REORDER_LINE.match(line):
            kept.append(line)
            continue
        key, value = m.group(1), m.group(2)
        if key == "peak live nodes":
            extra["peak_live"] = int(value.split()[0])
        elif key == "reorderings":
            extra["reorderings"] = int(value.split()[0])
    return kept, extra


def parse_reorder_output(out):
    """The extra figures of a reordering row's calculator output (see
    run_boolcalc_reorder); raises ValueError on anything else."""
    lines, extra = split_stats(out.splitlines())
    if len(lines) != 1 or not REORDER_LINE.match(lines[0]):
        raise ValueError(f"unexpected output: {out[-200:]!r}")
    if "reorderings" not in extra:
        raise ValueError("no reorderings line in the :stats output")
    extra["reorder_line"] = lines[0]
    extra["nodes"] = int(REORDER_LINE.match(lines[0]).group(2))
    extra["reorderings"] -= 1  # the final :reorder is counted too
    return extra


def parse_buddy_reorder(out):
    """(CPU seconds, extra) of bench_buddy's reordering mode."""
    cpu, extra = None, {"sat": {}, "eval": {}, "order": []}
    for line in out.splitlines():
        words = line.split()
        if len(words) == 2 and words[0] == "reorderings":
            extra["reorderings"] = int(words[1])
        elif len(words) == 3 and words[0] == "nodes":
            extra["nodes"] = int(words[1])
        elif len(words) == 2 and words[0] == "cpu":
            cpu = float(words[1])
        elif len(words) == 3 and words[0] == "sat":
            extra["sat"][words[1]] = float(words[2])
            extra["order"].append(words[1])
        elif len(words) in (2, 3) and words[0] == "eval":
            extra["eval"][words[1]] = words[2] if len(words) == 3 else ""
        else:
            raise ValueError(f"unexpected output line: {line!r}")
    if cpu is None or "nodes" not in extra or "reorderings" not in extra:
        raise ValueError(f"unexpected output: {out[-200:]!r}")
    return cpu, extra


def parse_cudd_output(out, err):
    """extra["nodes"] from the runner's "shared nodes: M" line, extra["reorderings"]
    from its summary on standard error."""
    nodes = re.search(r"^shared nodes: (\d+)$", out, re.M)
    count = re.search(r"\breorderings=(\d+)", err)
    if not nodes or not count:
        raise ValueError(f"no shared nodes or reorderings reported: {err[-200:]!r}")
    return {"nodes": int(nodes.group(1)), "reorderings": int(count.group(1))}


def check_commands(outputs, inputs, assignments):
    """Lines to append to a reordering row's command file: automatic reordering off,
    then the satisfying count of each output, then each output's value under each
    assignment (a string of 0/1, one per input), one "0" or "1" line each."""
    out = [":reorder off;"] + [f":satcount {name};" for name in outputs]
    for a in assignments:
        cube = " . ".join(("" if v == "1" else "-") + f"x{k}" for k, v in zip(range(inputs), a))
        out += ["noecho", f"check_cube := {cube};", "echo"]
        out += [f"cuts({name}, check_cube);" for name in outputs]
    out.append("noecho")
    return "\n".join(out) + "\n"


def parse_check_output(out, n_outputs, n_assignments):
    """(satisfying counts, values) of the lines check_commands adds, in output
    order; values[k] is output k's string of 0/1 over the assignments."""
    lines = out.splitlines()
    if len(lines) != n_outputs * (1 + n_assignments):
        raise ValueError(f"{len(lines)} check lines, "
                         f"{n_outputs * (1 + n_assignments)} expected")
    counts = [int(l) for l in lines[:n_outputs]]
    bits = lines[n_outputs:]
    if any(b not in ("0", "1") for b in bits):
        raise ValueError("a value other than 0 or 1 in the check lines")
    values = ["".join(bits[a * n_outputs + k] for a in range(n_assignments))
              for k in range(n_outputs)]
    return counts, values


def same_count(exact, approx):
    """Whether BuDDy's satisfying count, a double, is the exact count: equal below
    2^53, within a double's rounding above (BuDDy sums rounded powers of two)."""
    if exact < 2**53:
        return float(exact) == approx
    return abs(exact - approx) <= 1e-12 * exact


def check_reorder(row):
    """Problems of a reordering row, as text lines: the calculator's functions
    against BuDDy's (satisfying counts and values), failed sides, and a check run
    that did not reach the order of the measured run."""
    problems = []
    sides = row["sides"]
    calc, buddy = sides.get("boolcalc"), sides.get("buddy")
    checked = row.get("checked")
    for o in list(sides.values()) + [checked]:
        if o and o.status == "error":
            problems.append(o.message)
    if not (checked and checked.status == "ok" and buddy and buddy.status == "ok"):
        return problems
    if calc and calc.status == "ok" and \
            calc.extra["reorder_line"] != checked.extra["reorder_line"]:
        problems.append(f"the check run printed {checked.extra['reorder_line']!r}, "
                        f"the measured run {calc.extra['reorder_line']!r}")
    names = row["outputs"]
    if buddy.extra["order"] != names:
        problems.append(f"BuDDy reports outputs {buddy.extra['order'][:5]}..., "
                        f"expected {names[:5]}...")
        return problems
    for name, count, values in zip(names, checked.extra["sat"], checked.extra["eval"]):
        if not same_count(count, buddy.extra["sat"][name]):
            problems.append(f"output {name}: {count} satisfying assignments, "
                            f"BuDDy {buddy.extra['sat'][name]:.17g}")
        if values != buddy.extra["eval"][name]:
            k = next(i for i, (a, b) in enumerate(zip(values, buddy.extra["eval"][name]))
                     if a != b)
            problems.append(f"output {name}: value {values[k]} under assignment {k + 1}, "
                            f"BuDDy {buddy.extra['eval'][name][k]}")
    return problems


def random_assignments(n_inputs, count, seed):
    rng = random.Random(seed)
    return ["".join(rng.choice("01") for _ in range(n_inputs)) for _ in range(count)]


def run_reorder_row(runner, circuits, name, work):
    """Measures one reordering row on its three sides and checks it."""
    path = os.path.join(circuits, name)
    row = {"label": name, "outputs": [], "sides": {}, "problems": []}
    try:
        gl = circuit.convert(path, "decl")
    except (OSError, ValueError) as e:
        row["problems"] = [f"cannot convert: {e}"]
        return row
    stem = os.path.join(work, name.replace(".", "_") + "_reorder")
    gates, measured, checks = stem + ".gates", stem + ".cmd", stem + "_check.cmd"
    assignments = stem + ".assign"
    gl.write_gate_list(gates)
    text, names = gl.commands(keep_outputs=True, first=[":reorder auto;"])
    text += ":reorder;\n" + STATS
    values = random_assignments(len(gl.inputs), CHECK_ASSIGNMENTS, CHECK_SEED)
    with open(measured, "w") as f:
        f.write(text)
    with open(checks, "w") as f:
        f.write(text + check_commands(names, len(gl.inputs), values))
    with open(assignments, "w") as f:
        f.write("".join(v + "\n" for v in values))
    circuit_file = stem + "_circuit.cmd"
    with open(circuit_file, "w") as f:
        f.write('noecho\n:reorder auto;\n:circuit "%s";\n:reorder;\n%s'
                % (os.path.abspath(path), STATS))
    jobs = [("boolcalc", lambda: runner.run_boolcalc_reorder(measured)),
            (CIRCUIT_SIDE, lambda: runner.run_boolcalc_circuit(circuit_file)),
            ("buddy", lambda: runner.run_buddy_reorder(gates, assignments))]
    if runner.cudd:
        calc_file = stem + ".calc"
        made = subprocess.run([sys.executable, runner.calcgen, "circuit", path, "-o", calc_file],
                              capture_output=True, text=True)
        if made.returncode == 0:
            jobs.append(("cudd", lambda: runner.run_cudd_reorder(calc_file)))
        else:
            row["sides"]["cudd"] = Outcome("error", message="calcgen.py: "
                                           + made.stderr.strip()[-200:])
    row["outputs"] = gl.outputs()
    row["inputs"] = len(gl.inputs)
    row["sides"].update(measure_sides(jobs, runner.rounds))
    if row["sides"]["boolcalc"].status == "ok":
        row["checked"] = runner.run_boolcalc_check(checks, len(names), len(values))
    row["problems"] = check_reorder(row)
    return row


def median(values):
    v = sorted(values)
    mid = len(v) // 2
    return v[mid] if len(v) % 2 else (v[mid - 1] + v[mid]) / 2


def measure_sides(jobs, rounds):
    """Runs each (side, job) of a row, in `rounds` rounds that take the sides in
    turn, so that a slow spell of a shared machine falls on every side alike.
    Keeps each side's smallest CPU time, largest peak memory and the time of
    every round; a side that fails is not run again, and an error in any round
    is the side's outcome."""
    results = {}
    for _ in range(rounds):
        for side, job in jobs:
            prev = results.get(side)
            if prev is not None and prev.status != "ok":
                continue
            o = job()
            if prev is None or o.status == "error":
                results[side] = o
            elif o.status == "ok":
                best = o if o.cpu < prev.cpu else prev
                best.rss = max(prev.rss, o.rss)
                best.times = prev.times + o.times
                results[side] = best
    return results


def check(row):
    """Problems with the node counts of a row, as text lines."""
    problems = []
    calc, api, buddy = (row["sides"].get(s) for s in SIDES)
    names = row["outputs"]
    if calc and api and calc.status == api.status == "ok" and calc.counts != api.counts:
        for name, a, b in zip(names, calc.counts, api.counts):
            if a != b:
                problems.append(f"output {name}: boolcalc size/unsigned_size {a}, API {b}")
    gbdd = calc if calc and calc.status == "ok" else api
    if gbdd and buddy and gbdd.status == buddy.status == "ok":
        for name, a, b in zip(names, gbdd.counts, buddy.counts):
            if a[1] != b[0]:
                problems.append(f"output {name}: unsigned_size {a[1]}, BuDDy {b[0]} nodes")
    for o in (calc, api, buddy):
        if o and o.status == "error":
            problems.append(o.message)
    if row.get("solutions") is not None and buddy and buddy.status == "ok":
        got = int(buddy.extra.get("solutions", -1))
        if got != row["solutions"]:
            problems.append(f"BuDDy counts {got} placements, {row['solutions']} expected")
    return problems


def fmt_ms(seconds):
    ms = seconds * 1000.0
    if ms >= 100:
        return f"{ms:.0f}"
    if ms >= 10:
        return f"{ms:.1f}"
    if ms >= 1:
        return f"{ms:.2f}"
    return f"{ms:.3f}"


def cell_time(o, timeout, fmt=None):
    if o is None:
        return ""
    if o.status == "ok":
        return (fmt or fmt_ms)(o.cpu)
    return {"timeout": f"> {timeout:g} s", "memory": "out of memory"}.get(o.status, "ERROR")


def cell_ratio(a, b):
    if a is None or b is None or a.status != "ok" or b.status != "ok" or b.cpu <= 0:
        return ""
    return f"{a.cpu / b.cpu:.2f}"


def cell_rss(o):
    if o is None or o.status != "ok" or o.rss is None:
        return ""
    return f"{o.rss:.0f}"


def cell_gc(o):
    if o is None or o.status != "ok" or "gc_seconds" not in o.extra or o.cpu <= 0:
        return ""
    return f"{100.0 * o.extra['gc_seconds'] / o.cpu:.0f} %"


def table_line(row, timeout):
    calc, api, buddy = (row["sides"].get(s) for s in SIDES)
    gbdd = next((o for o in (calc, api) if o and o.status == "ok"), None)
    size = str(sum(c[0] for c in gbdd.counts)) if gbdd else ""
    unsigned = str(sum(c[1] for c in gbdd.counts)) if gbdd else ""
    nodes = str(sum(c[0] for c in buddy.counts)) if buddy and buddy.status == "ok" else ""
    mark = " **MISMATCH**" if row["problems"] else ""
    cells = [row["label"] + mark, str(len(row["outputs"])), size, unsigned, nodes,
             cell_time(calc, timeout), cell_time(api, timeout), cell_time(buddy, timeout),
             cell_ratio(calc, buddy), cell_ratio(api, buddy),
             cell_rss(calc), cell_rss(api), cell_rss(buddy), cell_gc(api)]
    return "| " + " | ".join(cells) + " |"


def fmt_s(seconds):
    return f"{seconds:.2f}" if seconds < 10 else f"{seconds:.1f}"


def cell_time_s(o, timeout):
    return cell_time(o, timeout, fmt_s)


def progress_parts(row, sides, titles, timeout, fmt, unit):
    """Each side's time for the progress line, with its unit when it ran."""
    parts = []
    for side, title in zip(sides, titles):
        o = row["sides"].get(side)
        parts.append(f"{title} {cell_time(o, timeout, fmt)}{unit if o and o.status == 'ok' else ''}")
    return parts


def cell_extra(o, key):
    if o is None or o.status != "ok" or o.extra.get(key) is None:
        return ""
    return str(o.extra[key])


def reorder_line(row, timeout):
    sides = [row["sides"].get(s) for s in REORDER_SIDES]
    calc, _, cudd = sides
    mark = " **MISMATCH**" if row["problems"] else ""
    cells = [row["label"] + mark, str(len(row["outputs"]))]
    cells += [cell_time_s(o, timeout) for o in sides]
    cells += [cell_rss(o) for o in sides]
    cells += [cell_extra(o, "nodes") for o in sides]
    cells += [cell_extra(o, "reorderings") for o in sides]
    cells.append(cell_ratio(calc, cudd))
    both = calc and cudd and calc.status == cudd.status == "ok" and cudd.extra["nodes"] > 0
    cells.append(f"{calc.extra['nodes'] / cudd.extra['nodes']:.2f}" if both else "")
    circuit = row["sides"].get(CIRCUIT_SIDE)
    cells += [cell_time_s(circuit, timeout), cell_extra(circuit, "nodes")]
    return "| " + " | ".join(cells) + " |"


REORDER_HEADER = (
    "| netlist | outputs | boolcalc s | BuDDy s | CUDD s | boolcalc MiB | BuDDy MiB "
    "| CUDD MiB | boolcalc nodes | BuDDy nodes | CUDD nodes | boolcalc reorderings "
    "| BuDDy reorderings | CUDD reorderings | boolcalc / CUDD time "
    "| boolcalc / CUDD nodes | `:circuit` s | `:circuit` nodes |\n"
    "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")

REORDER_NOTES = """\
- Each netlist in its declared input order, built with automatic sifting from the start
  and sifted once more at the end: boolcalc with `:reorder auto;` first and `:reorder;`
  last (the `:circuit` columns: the same, with the netlist read by `:circuit` instead of
  the command file), BuDDy with `bdd_autoreorder(BDD_REORDER_SIFT)` and a final
  `bdd_reorder(BDD_REORDER_SIFT)` (each variable a block of its own, `bdd_varblockall`;
  a node table of 2^20 nodes at start, as the peer runner's), CUDD as
  `cudd_calc --reorder sift` runs the file `calcgen.py circuit` writes (its columns
  are blank when the runner is not there).
- Times are CPU seconds, the best over the rounds (ROUNDS): boolcalc and CUDD the whole
  process, BuDDy building and the final sifting, measured inside the program. Memory:
  peak resident set (MiB).
- Nodes: all outputs together after the final sifting, shared nodes once, counted with
  complement edges on every side (BuDDy's own diagram has none: a node and the node of
  its negation count once). Each side ends in an order of its own, so the counts differ;
  reorderings are the automatic ones, the final sifting not included.
- The check: every output has the same number of satisfying assignments over all the
  inputs on the boolcalc side (`:satcount`) as BuDDy's `bdd_satcount`, and the two
  agree on the output's value under 300 random input assignments (fixed seed), in a
  second, unmeasured boolcalc run of the same file with the check appended. A
  difference makes the run fail; running out of time does not."""


def cell_median(o):
    if o is None or o.status != "ok" or not o.times:
        return ""
    return fmt_ms(median(o.times))


def cell_spread(o):
    if o is None or o.status != "ok" or len(o.times) < 2 or min(o.times) <= 0:
        return ""
    return f"{max(o.times) / min(o.times):.2f}"


def large_line(row, timeout):
    calc, api, buddy = (row["sides"].get(s) for s in SIDES)
    runs = max((len(o.times) for o in (calc, api, buddy) if o and o.status == "ok"),
               default=0)
    cells = [row["label"], str(runs)]
    for o in (calc, api, buddy):
        cells += [cell_median(o) or cell_time(o, timeout), cell_spread(o)]
    ratio = ""
    if calc and buddy and calc.status == buddy.status == "ok" and min(buddy.times) > 0:
        ratio = f"{median(calc.times) / median(buddy.times):.2f}"
    cells += [ratio, cell_rss(calc), cell_rss(api), cell_rss(buddy)]
    peak = calc.extra.get("peak_live") if calc and calc.status == "ok" else None
    cells.append(str(peak) if peak else "")
    cells.append(f"{calc.rss * 2**20 / peak:.1f}" if peak and calc.rss else "")
    return "| " + " | ".join(cells) + " |"


LARGE_HEADER = (
    "| workload | runs | boolcalc median ms | boolcalc spread | GBdd API median ms "
    "| API spread | BuDDy median ms | BuDDy spread | boolcalc / BuDDy (medians) "
    "| boolcalc MiB | API MiB | BuDDy MiB | peak live nodes | bytes per live node |\n"
    "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")

LARGE_NOTES = """\
- The rows of the first table that take the most time and memory, run in
  --large-rounds rounds at least (the sides in turn): the median CPU time of each
  side's runs and their spread, the slowest run's time over the fastest's. A user gets
  the median run.
- Peak live nodes: the calculator's own figure (`:stats` at the end of its command file,
  its "peak live nodes" line; blank when it has none). Bytes per live node: boolcalc's
  peak resident memory over its peak live nodes, the whole process counted."""


HEADER = ("| workload | outputs | GBdd nodes | unsigned_size | BuDDy nodes | boolcalc ms "
          "| GBdd API ms | BuDDy ms | boolcalc / BuDDy | API / BuDDy "
          "| boolcalc MiB | API MiB | BuDDy MiB | API collector |\n"
          "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")


def machine_lines(build):
    cpu = platform.processor() or "unknown processor"
    try:
        with open("/proc/cpuinfo") as f:
            cpu = next(l.split(":", 1)[1].strip() for l in f if l.startswith("model name"))
    except (OSError, StopIteration):
        pass
    mem = ""
    try:
        with open("/proc/meminfo") as f:
            kb = int(next(l.split()[1] for l in f if l.startswith("MemTotal")))
        mem = f", {kb / 2**20:.0f} GiB"
    except (OSError, StopIteration, ValueError):
        pass
    system = platform.system()
    try:
        with open("/etc/os-release") as f:
            system = next(l.split("=", 1)[1].strip().strip('"') for l in f
                          if l.startswith("PRETTY_NAME"))
    except (OSError, StopIteration):
        pass
    compiler = "unknown compiler"
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            cxx = next(l.split("=", 1)[1].strip() for l in f
                       if l.startswith("CMAKE_CXX_COMPILER:"))
        compiler = subprocess.run([cxx, "--version"], capture_output=True,
                                  text=True).stdout.splitlines()[0]
    except (OSError, StopIteration, IndexError):
        pass
    buddy = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", "libbdd-dev"],
                           capture_output=True, text=True).stdout.strip() or "?"
    source = subprocess.run(["git", "-C", ROOT, "describe", "--always", "--dirty"],
                            capture_output=True, text=True).stdout.strip() or "unknown"
    return [f"Source: {source}. Machine: {cpu}, {os.cpu_count()} cores{mem}; {system}; "
            f"{compiler}, CMAKE_BUILD_TYPE=Release; BuDDy from libbdd-dev {buddy}."]


NOTES = """\
- Node counts are sums over the outputs of each output's own count. GBdd nodes: `size`
  (complement edges); unsigned_size: nodes of the same diagram without complement edges,
  which must equal BuDDy's `bdd_nodecount`, output by output. The run fails otherwise.
- Memory: peak resident set of each process (MiB), the largest of its runs. API
  collector: the share of the API side's measured time spent in collections.
- Times are CPU milliseconds, the best of up to 5 runs when a run is short, and the best
  over the rounds (`--rounds`, the sides taken in turn; ROUNDS here). boolcalc: the
  whole process (start-up, reading and parsing the command file, the `size` lines
  included), so rows under a few milliseconds mostly measure the start-up. GBdd API and
  BuDDy: building the functions and counting their nodes, measured inside the program;
  BuDDy's table set-up (`bdd_init`) is not included.
- BuDDy settings: `bdd_init(4000000, 1000000)` (nodes, cache entries),
  `bdd_setmaxincrease(4000000)`, `bdd_setcacheratio(4)` (cache a quarter of the node table
  as it grows), `bdd_setvarnum` with the number of inputs. GBdd runs with its defaults.
- N-queens: rows by `xor(...)`, then columns, diagonals and anti-diagonals by `#(...)`,
  conjoined in that order; variable order row by row. A side stops at the first N that
  takes longer than the time limit.
- Circuits: variable order `decl` (as the netlist declares the inputs) or `df_level`
  (depth-first from the deepest output, deepest operand first); one assignment per gate,
  nets deleted after their last use. Left out: c6288 and c7552 (too large in every order
  tried), c2670 and c5315 in `decl` order.
- Tic-tac-toe N: the 4x4x4 board, exactly N crosses on the 64 cells and every one of the
  76 lines of four holding at least one cross and one nought; variables cell by cell; the
  count built first, then the constraint of each line conjoined to it, one line at a
  time, plane by plane (`bench/tictactoe.py`).
- 3-CNF: random clauses of three distinct variables (fixed seeds), conjoined clause by
  clause; the label gives variables/clauses/seed."""


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build-bench"))
    ap.add_argument("--circuits", default=os.environ.get(
        "BOOLCALC_CIRCUITS", os.path.join(ROOT, "..", "shared", "data", "circuits")))
    ap.add_argument("--timeout", type=float, default=60.0, help="CPU seconds per run")
    ap.add_argument("--only", default="queens,tictactoe,circuits,cnf,reorder")
    ap.add_argument("--queens-max", type=int, default=18)
    ap.add_argument("--queens13", action="store_true",
                    help="also run N-queens 13 without the time limit (minutes, GiBs)")
    ap.add_argument("--rounds", type=int, default=1,
                    help="runs of every side of a row, taken in turn; the best counts")
    ap.add_argument("--large-rounds", type=int, default=3,
                    help="rounds of the large rows at least, for their median and spread")
    ap.add_argument("--reorder-timeout", type=float, default=150.0,
                    help="CPU seconds per run of the reordering rows")
    ap.add_argument("--peers", default=os.path.join(ROOT, "..", "shared", "peers"),
                    help="folder of cudd_calc and calcgen.py (the optional CUDD column)")
    ap.add_argument("--mem-limit", type=float, default=12.0, help="GiB per process")
    ap.add_argument("--output", help="also write the Markdown text here "
                    "(default: BUILD/bench-results.md)")
    args = ap.parse_args()
    families = set(args.only.split(","))
    unknown = families - {"queens", "tictactoe", "circuits", "cnf", "reorder"}
    if unknown:
        ap.error(f"unknown families: {', '.join(sorted(unknown))}")
    runner = Runner(args)
    work = os.path.join(args.build, "work")
    os.makedirs(work, exist_ok=True)

    rows = []

    def finish(row):
        row["problems"] = check(row)
        rows.append(row)
        parts = progress_parts(row, SIDES, TITLES, args.timeout, fmt_ms, " ms")
        done = sum(1 for o in row["sides"].values() if o.status == "ok")
        verdict = ("NODE COUNTS DIFFER OR A SIDE FAILED" if row["problems"]
                   else "node counts agree" if done > 1 else "nothing to compare")
        print(f"{row['label']}: {', '.join(parts)}; {verdict}", file=sys.stderr, flush=True)
        for p in row["problems"]:
            print(f"  {p}", file=sys.stderr, flush=True)

    def rounds_of(large):
        return max(args.rounds, args.large_rounds) if large else args.rounds

    ran_out = set()
    if "queens" in families:
        alive = set(SIDES)
        for n in range(4, args.queens_max + 1):
            if not alive:
                break
            large = n >= LARGE_QUEENS
            path = os.path.join(work, f"queens{n}.cmd")
            with open(path, "w") as f:
                f.write(queens.commands(n) + (STATS if large else ""))
            jobs = {
                "boolcalc": lambda: runner.run_boolcalc(path, 1, stats=large),
                "api": lambda: runner.run_program(runner.api, ["queens", str(n)], 1),
                "buddy": lambda: runner.run_program(runner.buddy, ["queens", str(n)], 1),
            }
            sides = measure_sides([(s, jobs[s]) for s in SIDES if s in alive],
                                  rounds_of(large))
            row = {"label": f"queens {n}", "outputs": ["queens"], "large": large,
                   "solutions": QUEENS_SOLUTIONS.get(n), "sides": sides}
            for side, o in sides.items():
                if o.status != "ok":
                    alive.discard(side)
                    ran_out.add(side)
            finish(row)

    def run_gate_workload(label, gl, stem):
        large = label in LARGE_ROWS
        gates = os.path.join(work, stem + ".gates")
        commands = os.path.join(work, stem + ".cmd")
        gl.write_gate_list(gates)
        with open(commands, "w") as f:
            f.write(gl.commands()[0] + (STATS if large else ""))
        outs = gl.outputs()
        row = {"label": label, "outputs": outs, "large": large, "sides": measure_sides([
            ("boolcalc", lambda: runner.run_boolcalc(commands, len(outs), stats=large)),
            ("api", lambda: runner.run_program(runner.api, ["gates", gates], len(outs))),
            ("buddy", lambda: runner.run_program(runner.buddy, ["gates", gates], len(outs))),
        ], rounds_of(large))}
        finish(row)

    if args.queens13:
        path = os.path.join(work, "queens13.cmd")
        with open(path, "w") as f:
            f.write(queens.commands(13) + STATS)
        saved, runner.timeout = runner.timeout, 3600.0
        row = {"label": "queens 13 (no time limit)", "outputs": ["queens"], "large": True,
               "solutions": QUEENS_SOLUTIONS[13], "sides": measure_sides([
                   ("boolcalc", lambda: runner.run_boolcalc(path, 1, stats=True)),
                   ("api", lambda: runner.run_program(runner.api, ["queens", "13"], 1)),
                   ("buddy", lambda: runner.run_program(runner.buddy, ["queens", "13"], 1)),
               ], rounds_of(True))}
        runner.timeout = saved
        finish(row)

    if "tictactoe" in families:
        for n in TICTACTOE:
            run_gate_workload(f"tic-tac-toe {n}", tictactoe.convert(n), f"tictactoe{n}")

    if "circuits" in families:
        for name, order in CIRCUITS:
            path = os.path.join(args.circuits, name)
            try:
                gl = circuit.convert(path, order)
            except (OSError, ValueError) as e:
                rows.append({"label": f"{name} {order}", "outputs": [], "sides": {},
                             "problems": [f"cannot convert: {e}"]})
                print(f"  {name}: cannot convert: {e}", file=sys.stderr, flush=True)
                continue
            stem = f"{name.replace('.', '_')}_{order}"
            run_gate_workload(f"{name} {order}", gl, stem)

    if "cnf" in families:
        for nvars, nclauses, seed in CNF:
            gl = cnf3.convert(nvars, nclauses, seed)
            run_gate_workload(f"3-CNF {nvars}/{nclauses}/{seed}", gl,
                              f"cnf_{nvars}_{nclauses}_{seed}")

    reorder_rows = []
    if "reorder" in families:
        saved, runner.timeout = runner.timeout, args.reorder_timeout
        for name in REORDER_CIRCUITS:
            row = run_reorder_row(runner, args.circuits, name, work)
            reorder_rows.append(row)
            parts = progress_parts(row, REORDER_SIDES, REORDER_TITLES, args.reorder_timeout,
                                   fmt_s, " s")
            checked = row.get("checked")
            verdict = ("FUNCTIONS DIFFER OR A SIDE FAILED" if row["problems"]
                       else "functions agree" if checked and checked.status == "ok"
                       and row["sides"]["buddy"].status == "ok" else "nothing to compare")
            print(f"{row['label']} (reordering): {', '.join(parts)}; {verdict}",
                  file=sys.stderr, flush=True)
            for p in row["problems"]:
                print(f"  {p}", file=sys.stderr, flush=True)
        runner.timeout = saved

    notes = NOTES.replace("ROUNDS", str(args.rounds))
    lines = machine_lines(args.build)
    if rows:
        lines += ["", HEADER] + [table_line(r, args.timeout) for r in rows] + ["", notes]
    text = "\n".join(lines) + "\n"
    reached = []
    if "queens" in families:
        for side, title in zip(SIDES, TITLES):
            done = [int(r["label"].split()[1]) for r in rows if r["label"].startswith("queens")
                    and r["sides"].get(side) and r["sides"][side].status == "ok"]
            best = str(max(done)) if done else "-"
            if side not in ran_out:
                best += " (not limited by time: --queens-max)"
            reached.append(f"{title} {best}")
        text += (f"\nLargest N-queens within {args.timeout:g} s of CPU time: "
                 + ", ".join(reached) + ".\n")
    large_rows = [r for r in rows if r.get("large")]
    if large_rows:
        text += "\n".join(["", "Large rows:", "", LARGE_HEADER]
                          + [large_line(r, args.timeout) for r in large_rows]
                          + ["", LARGE_NOTES]) + "\n"
    if reorder_rows:
        text += "\n".join(["", "Reordering:", "", REORDER_HEADER]
                          + [reorder_line(r, args.reorder_timeout) for r in reorder_rows]
                          + ["", REORDER_NOTES.replace("ROUNDS", str(args.rounds))]) + "\n"
    print(text, end="")
    output = args.output or os.path.join(args.build, "bench-results.md")
    with open(output, "w") as f:
        f.write(text)

    bad = [r for r in rows + reorder_rows if r["problems"]]
    if bad:
        print(f"\nFAILED: {len(bad)} workload(s) with differing node counts or errors:",
              file=sys.stderr)
        for r in bad:
            for p in r["problems"]:
                print(f"  {r['label']}: {p}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
