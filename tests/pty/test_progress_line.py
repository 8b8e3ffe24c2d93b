"""Long work shows one progress line on the terminal, redrawn in place and
wiped before the result, which alone reaches standard output; a build in the
declared order that passes a million nodes says once that reordering may help."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from harness import check, run

PAIRS = 20  # with the xs first, 2^21 - 2 nodes once the last pair is in
C7552 = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "c7552.bench")
HINT = b'over a million nodes in the declared order: ":reorder auto" or --reorder may help\r\n'


def pairs_bench(path, s):
    """The sum of the pairs, its partial sums named s and a number."""
    with open(path, "w") as f:
        for name in ["x%d" % i for i in range(PAIRS)] + ["y%d" % i for i in range(PAIRS)]:
            f.write("INPUT(%s)\n" % name)
        f.write("OUTPUT(%s%d)\n" % (s, PAIRS - 1))
        for i in range(PAIRS):
            f.write("p%d = AND(x%d, y%d)\n" % (i, i, i))
        f.write("%s0 = BUFF(p0)\n" % s)
        for i in range(1, PAIRS):
            f.write("%s%d = OR(%s%d, p%d)\n" % (s, i, s, i - 1, i))


def test(start):
    with tempfile.TemporaryDirectory() as folder:
        bench = os.path.join(folder, "pairs.bench")
        pairs_bench(bench, "s")
        other = os.path.join(folder, "other.bench")
        pairs_bench(other, "t")
        s = start(["--reorder"])
        s.expect(">>")
        s.send(':circuit "%s";\n' % C7552)
        said = s.expect_after_progress(">>")
        out = s.wait_output("outputs\n")
        check(b"\x1b" not in out and b"gates" not in out, "standard output: %r" % out[-200:])
        if said:  # a fast machine builds it within the second
            check(b":circuit: " in said and b" of 3512 gates, " in said, "progress: %r" % said)
            check(said.endswith(b"\r\x1b[K"), "the line is wiped at the end: %r" % said[-40:])
        s.send("quit\n")
        check(s.wait_exit() == 0, "exit status")

        s = start()
        s.expect(">>")
        s.send(':circuit "%s";\n' % bench)
        before = s.expect(HINT)
        check(b"\n" not in before, "the hint is a line of its own: %r" % before[-80:])
        said = s.expect_after_progress(">>")
        s.send(':circuit "%s";\n' % other)
        again = s.expect_after_progress(">>")
        check(HINT not in again, "the hint is said once")
        s.send(":reorder;\n")
        said = s.expect_after_progress(">>")
        out = s.wait_output("reorder: ")
        s.wait_output(" nodes\n", since=len(out) - 10)
        check(b"swaps" not in s.output(), "standard output holds no progress")
        if said:
            check(b":reorder: " in said and b" swaps, " in said, "progress: %r" % said)
        s.send("quit\n")
        check(s.wait_exit() == 0, "exit status")


run(test)
