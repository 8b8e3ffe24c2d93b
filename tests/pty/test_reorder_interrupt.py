"""Ctrl-C during :reorder ends the command and not the session: every function
keeps its value, every argument keeps a level, and the next :reorder still
reaches the linear order."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import check, run

PAIRS = 19  # with the xs first, 2^20 - 2 nodes: sifting them takes seconds
XS = ["x%d" % i for i in range(1, PAIRS + 1)]
YS = ["y%d" % i for i in range(1, PAIRS + 1)]
SUM = " + ".join("%s.%s" % pair for pair in zip(XS, YS))


def test(start):
    s = start()
    s.expect(">>")
    s.send("noecho\nd := %s;\nd := 0;\nf := %s;\n" % (" + ".join(XS + YS), SUM))
    for _ in range(4):
        s.expect(">>")
    s.send(":reorder;\n")
    time.sleep(1)
    s.interrupt()
    s.expect_after_progress("interrupted\r\n>>")
    before = len(s.output())
    s.send(":satcount f;\n:order;\n:reorder;\n")
    out = s.wait_output("reorder: ", since=before, timeout=90)
    s.wait_output(" nodes\n", since=len(out) - 10)
    lines = s.output()[before:].decode().splitlines()
    check(lines[0] == str(2 ** (2 * PAIRS) - 3 ** PAIRS), ":satcount after: %r" % lines[:1])
    order = [line.split(" ", 1)[1] for line in lines[1:1 + 2 * PAIRS]]
    check(sorted(order) == sorted(XS + YS), ":order after: %r" % order)
    check(lines[-1].endswith("-> %d nodes" % (2 * PAIRS)), "the next :reorder: %r" % lines[-1])
    s.end_of_input()
    check(s.wait_exit() == 0, "exit status")


run(test)
