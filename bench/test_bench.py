"""Checks of the bench's own parts, run by `make bench` before it measures.

The three sides of the bench check one another, but all of them read what
circuit.py made of a netlist; these cases check that against functions written
out by hand, by evaluating the gate list on every input assignment. The last
ones check that differing node counts are caught.
"""

import itertools
import os
import tempfile
import unittest

import circuit
import random
import run
import tictactoe


def evaluate(gl, values, nets=None):
    """Output values of a GateList under an input assignment (name -> bool); the
    value of every net is left in `nets` when it is given."""
    nets = {} if nets is None else nets
    nets.update(values)

    def lit(a):
        return not nets[a[1:]] if a.startswith("!") else nets[a]

    results = []
    for it in gl.items:
        if it[0] == "o":
            results.append((it[1], nets[it[1]]))
            continue
        _, name, op, args = it
        v = [lit(a) for a in args]
        nets[name] = {
            "and": lambda: all(v), "nand": lambda: not all(v),
            "or": lambda: any(v), "nor": lambda: not any(v),
            "xor": lambda: sum(v) % 2 == 1, "xnor": lambda: sum(v) % 2 == 0,
            "buf": lambda: v[0], "not": lambda: not v[0],
            "const0": lambda: False, "const1": lambda: True,
            "ite": lambda: v[1] if v[0] else v[2],
        }[op]()
    return results


def convert_text(text, suffix, order="decl"):
    with tempfile.NamedTemporaryFile("w", suffix=suffix, delete=False) as f:
        f.write(text)
    try:
        return circuit.convert(f.name, order)
    finally:
        os.unlink(f.name)


def check_table(case, gl, expected):
    """expected: output name -> function of a dict of input values."""
    for bits in itertools.product([False, True], repeat=len(gl.inputs)):
        values = dict(zip(gl.inputs, bits))
        for name, got in evaluate(gl, values):
            case.assertEqual(got, expected[name](values), f"{name} under {values}")


BLIF = """\
.model covers
# comment line
.inputs a b \\
 c
.outputs on off multi zero one a
.names a b c on
1-0 1
.names a b off
11 0
.names a b c multi
11- 1
--1 1
.names zero
.names one
 1
.end
"""

BENCH = """\
# operands are defined after their readers, and one gate is read by nobody
INPUT(a)
INPUT(b)
INPUT(c)
OUTPUT(p)
OUTPUT(q)
p = XOR(a, b, c)
q = NAND(r, s)
r = NOR(a, n)
n = NOT(b)
s = XNOR(c, a)
dead = AND(a, b)
"""


class Readers(unittest.TestCase):
    def test_blif_covers(self):
        gl = convert_text(BLIF, ".blif")
        self.assertEqual(gl.inputs, ["a", "b", "c"])
        self.assertEqual(sorted(gl.outputs()), sorted(["on", "off", "multi", "zero", "one", "a"]))
        check_table(self, gl, {
            "on": lambda v: v["a"] and not v["c"],
            "off": lambda v: not (v["a"] and v["b"]),
            "multi": lambda v: (v["a"] and v["b"]) or v["c"],
            "zero": lambda v: False,
            "one": lambda v: True,
            "a": lambda v: v["a"],
        })

    def test_bench_gates_sorted_and_pruned(self):
        gl = convert_text(BENCH, ".bench")
        gates = [it[1] for it in gl.items if it[0] == "g"]
        self.assertNotIn("dead", gates)
        self.assertLess(gates.index("n"), gates.index("r"))
        check_table(self, gl, {
            "p": lambda v: v["a"] ^ v["b"] ^ v["c"],
            "q": lambda v: not ((not (v["a"] or not v["b"])) and v["c"] == v["a"]),
        })

    def test_df_level_enters_deepest_operand_first(self):
        # y = AND(a, t) with t = OR(b, c) one level deeper: b and c come before a;
        # the deeper output y is walked before x = BUF(d).
        gl = convert_text("INPUT(a)\nINPUT(b)\nINPUT(c)\nINPUT(d)\nINPUT(e)\n"
                          "OUTPUT(x)\nOUTPUT(y)\n"
                          "x = BUFF(d)\ny = AND(a, t)\nt = OR(b, c)\n", ".bench", "df_level")
        self.assertEqual(gl.inputs, ["b", "c", "a", "d", "e"])

    def test_undefined_net_is_refused(self):
        with self.assertRaises(ValueError):
            convert_text("INPUT(a)\nOUTPUT(z)\nz = AND(a, nowhere)\n", ".bench")


class TicTacToe(unittest.TestCase):
    def test_lines_are_the_76_lines_of_the_cube(self):
        lines = tictactoe.lines()
        self.assertEqual(len({frozenset(l) for l in lines}), 76)
        for l in lines:
            points = [(c // 16, c // 4 % 4, c % 4) for c in l]
            steps = {tuple(b[a] - p[a] for a in range(3)) for p, b in zip(points, points[1:])}
            self.assertEqual(len(steps), 1)  # four cells on one straight line

    def test_gate_list_is_the_definition(self):
        # The count and every line constraint on their own (the output is their
        # conjunction, and nearly every random position breaks some line).
        n = 20
        gl = tictactoe.convert(n)
        rng = random.Random(5)
        lines = tictactoe.lines()
        for _ in range(200):
            crosses = set(rng.sample(range(64), n + rng.choice((-1, 0, 1))))
            nets = {}
            [(_, got)] = evaluate(gl, {gl.inputs[c]: c in crosses for c in range(64)}, nets)
            self.assertEqual(nets[f"e_0_{n}"], len(crosses) == n)
            for m, l in enumerate(lines, 1):
                k = sum(c in crosses for c in l)
                self.assertEqual((nets[f"some{m}"], nets[f"notall{m}"]), (k > 0, k < 4))
            mixed = all(0 < sum(c in crosses for c in l) < 4 for l in lines)
            self.assertEqual(got, len(crosses) == n and mixed)


class CommandFile(unittest.TestCase):
    def test_nets_deleted_after_last_use_and_names_reused(self):
        gl = convert_text(BENCH, ".bench")
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "c.cmd")
            gl.write_commands(path)
            with open(path) as f:
                lines = f.read().splitlines()
        self.assertEqual(lines[1], "noecho")
        live = set()
        for line in lines[2:]:
            if line.startswith("del "):
                name = line.split()[1]
                self.assertIn(name, live, line)
                self.assertTrue(name.startswith("t"), "inputs are never deleted")
                live.remove(name)
            elif ":=" in line:
                name = line.split()[0]
                self.assertNotIn(name, live, f"{line}: name still in use")
                live.add(name)
        self.assertEqual(live, set())
        names = {line.split()[0] for line in lines if ":=" in line}
        self.assertLess(len(names), sum(1 for it in gl.items if it[0] == "g"))


    def test_kept_outputs_live_to_the_end(self):
        # p and q are read by no gate: normally deleted right after their sizes.
        gl = convert_text(BENCH, ".bench")
        text, names = gl.commands(keep_outputs=True, first=[":reorder auto;"])
        lines = text.splitlines()
        self.assertEqual(lines[1:3], ["noecho", ":reorder auto;"])
        assigned = [l.split()[0] for l in lines if ":=" in l]
        deleted = {l.split()[1] for l in lines if l.startswith("del ")}
        self.assertEqual(len(names), 2)
        for name in names:
            self.assertIn(name, assigned)
            self.assertNotIn(name, deleted)
        self.assertFalse(any(l.startswith(("size", "unsigned_size")) for l in lines))


class CalculatorOutput(unittest.TestCase):
    STATS = ["live nodes: 8907", "computed-table hit rate: 39.3% (38264 of 97452 lookups)",
             "reorderings: 6 (0.173 s)", "process peak resident memory: 5168 kB"]

    def test_stats_lines_are_set_apart(self):
        sizes = ["(12 bdd nodes)", "(13 Shannon DAG nodes)"]
        self.assertEqual(run.split_stats(sizes + self.STATS), (sizes, {"reorderings": 6}))
        kept, extra = run.split_stats(sizes + self.STATS + ["peak live nodes: 20631"])
        self.assertEqual((kept, extra["peak_live"]), (sizes, 20631))

    def test_reordering_row_output(self):
        extra = run.parse_reorder_output(
            "\n".join(["reorder: 10097 nodes -> 8869 nodes"] + self.STATS) + "\n")
        self.assertEqual((extra["nodes"], extra["reorderings"]), (8869, 5))
        for bad in (self.STATS, ["(12 bdd nodes)", "reorder: 3 nodes -> 2 nodes"]):
            with self.assertRaises(ValueError):
                run.parse_reorder_output("\n".join(bad))

    def test_check_lines_read_back_per_output(self):
        cmds = run.check_commands(["t1", "x0"], 2, ["01", "11", "00"]).splitlines()
        self.assertEqual(cmds[:3], [":reorder off;", ":satcount t1;", ":satcount x0;"])
        self.assertIn("check_cube := -x0 . x1;", cmds)
        # Under each assignment in turn, t1 then x0: t1 is 1 1 0, x0 is 0 1 0.
        out = "3\n2\n1\n0\n1\n1\n0\n0\n"
        self.assertEqual(run.parse_check_output(out, 2, 3), ([3, 2], ["110", "010"]))
        with self.assertRaises(ValueError):
            run.parse_check_output(out + "1\n", 2, 3)

    def test_cudd_runner_figures(self):
        out = "(2709 bdd nodes)\nshared nodes before final sift: 12587\nshared nodes: 7726\n"
        err = "peer=cudd vars=60 reorderings=7 reorder_seconds=0.130 shared_size=7726\n"
        self.assertEqual(run.parse_cudd_output(out, err), {"nodes": 7726, "reorderings": 7})


class ReorderCheck(unittest.TestCase):
    LINE = "reorder: 9 nodes -> 5 nodes"

    def row(self, calc_sat, calc_eval, buddy_sat, buddy_eval, buddy_status="ok"):
        calc = run.Outcome("ok", extra={"reorder_line": self.LINE, "nodes": 5})
        checked = run.Outcome("ok", extra={"reorder_line": self.LINE, "sat": calc_sat,
                                           "eval": calc_eval})
        buddy = run.Outcome(buddy_status, extra={
            "order": ["p", "q"], "sat": dict(zip("pq", buddy_sat)),
            "eval": dict(zip("pq", buddy_eval))})
        return {"outputs": ["p", "q"], "checked": checked,
                "sides": {"boolcalc": calc, "buddy": buddy}}

    def test_agreement_and_each_kind_of_difference(self):
        big = 3 * 2**200 + 1  # BuDDy's double cannot hold it exactly
        cases = [
            ([4, big], ["01", "10"], [4.0, float(big)], ["01", "10"], None),
            ([4, 2**53 + 1], ["01", "10"], [4.0, float(2**53 + 1)], ["01", "10"], None),
            ([4, 7], ["01", "10"], [4.0, 6.0], ["01", "10"], "output q: 7 satisfying"),
            ([4, big], ["01", "10"], [4.0, 1.001 * big], ["01", "10"], "output q"),
            ([4, 7], ["01", "10"], [4.0, 7.0], ["00", "10"], "output p: value 1 under "
                                                              "assignment 2"),
        ]
        for calc_sat, calc_eval, buddy_sat, buddy_eval, problem in cases:
            problems = run.check_reorder(self.row(calc_sat, calc_eval, buddy_sat, buddy_eval))
            if problem is None:
                self.assertEqual(problems, [])
            else:
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(problem, problems[0])

    def test_timeout_is_no_failure_and_another_order_is(self):
        row = self.row([4, 7], ["01", "10"], [], [], buddy_status="timeout")
        self.assertEqual(run.check_reorder(row), [])
        row = self.row([4, 7], ["01", "10"], [4.0, 7.0], ["01", "10"])
        row["checked"].extra["reorder_line"] = "reorder: 9 nodes -> 6 nodes"
        self.assertEqual(len(run.check_reorder(row)), 1)


class LargeRows(unittest.TestCase):
    def test_median_and_spread(self):
        o = run.Outcome("ok", cpu=2.0)
        for times, med, spread in [([2.0], "2000", ""), ([4.0, 2.0], "3000", "2.00"),
                                   ([3.0, 2.0, 5.0], "3000", "2.50")]:
            o.times = times
            self.assertEqual((run.cell_median(o), run.cell_spread(o)), (med, spread))

    def test_bytes_per_live_node_blank_without_the_figure(self):
        calc = run.Outcome("ok", [(1, 1)], cpu=1.0, extra={"peak_live": 2**20})
        calc.rss, calc.times = 64.0, [1.0, 1.5]
        buddy = run.Outcome("ok", [(1,)], cpu=2.0)
        buddy.rss, buddy.times = 100.0, [2.0, 2.0]
        row = {"label": "queens 11", "sides": {"boolcalc": calc, "buddy": buddy}}
        def cells():
            return [c.strip() for c in run.large_line(row, 60).split("|")[1:-1]]

        self.assertEqual(cells()[-2:], [str(2**20), "64.0"])
        self.assertEqual(cells()[8], "0.62")  # median 1.25 s over 2 s
        calc.extra = {}
        self.assertEqual(cells()[-2:], ["", ""])


class NodeCountCheck(unittest.TestCase):
    def row(self, calc, api, buddy, solutions=None):
        return {"outputs": ["p", "q"], "solutions": solutions, "sides": {
            "boolcalc": calc, "api": api, "buddy": buddy}}

    def test_agreeing_counts_pass(self):
        ok = run.Outcome("ok", [(3, 4), (1, 1)])
        self.assertEqual(run.check(self.row(ok, ok, run.Outcome("ok", [(4,), (1,)]))), [])

    def test_each_kind_of_difference_is_reported(self):
        calc = run.Outcome("ok", [(3, 4), (1, 1)])
        cases = [
            # the API disagrees with the calculator on q
            (calc, run.Outcome("ok", [(3, 4), (2, 2)]), run.Outcome("ok", [(4,), (1,)]), "q"),
            # BuDDy's count is the size with complement edges, not the unsigned one
            (calc, calc, run.Outcome("ok", [(3,), (1,)]), "p"),
            # only the API and BuDDy finished, and they differ
            (run.Outcome("timeout"), calc, run.Outcome("ok", [(4,), (5,)]), "q"),
        ]
        for c, a, b, name in cases:
            problems = run.check(self.row(c, a, b))
            self.assertEqual(len(problems), 1, problems)
            self.assertIn(f"output {name}", problems[0])

    def test_failed_side_and_wrong_solution_count_are_reported(self):
        ok = run.Outcome("ok", [(3, 4), (1, 1)])
        failed = run.Outcome("error", message="exit status 1: GBdd and:: out of nodes")
        self.assertEqual(run.check(self.row(failed, ok, run.Outcome("ok", [(4,), (1,)]))),
                         [failed.message])
        buddy = run.Outcome("ok", [(4,), (1,)], extra={"solutions": "91"})
        self.assertEqual(len(run.check(self.row(ok, ok, buddy, solutions=92))), 1)


if __name__ == "__main__":
    unittest.main()
