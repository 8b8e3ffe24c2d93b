""":allsat asks before listing more than 10000 solutions, as printing asks
before more than 10000 terms, and a count of at most 10000 never asks; Ctrl-C
ends a listing after a whole line and gives the prompt back."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import check, run

QUESTION = b"huge output (more than 10000 terms) print it anyway ? [N,y]?"
# 100 times 100 solutions (201 nodes); "+ c" adds 101 more.
PRODUCT = "(%s).(%s)" % ("+".join("a%d" % i for i in range(100)),
                         "+".join("b%d" % i for i in range(100)))
# 2^24 solutions on 24 nodes.
PARITY = " <> ".join("p%d" % i for i in range(24))


def command(s, text):
    """Sends text and waits for the next prompt; returns what it printed."""
    before = len(s.output())
    s.send(text)
    s.expect(">>")
    return s.output()[before:]


def asked(s, text, answer):
    """Sends text, answers the question; returns what was printed after it."""
    before = len(s.output())
    s.send(text)
    s.wait_output(QUESTION, since=before)
    s.send(answer)
    s.expect(">>")
    new = s.output()[before:]
    check(new.startswith(QUESTION), "question: %r" % new[:80])
    return new[len(QUESTION):]


def test(start):
    s = start()
    s.expect(">>")
    command(s, "noecho\n")
    out = command(s, ":allsat %s;\n" % PRODUCT)
    check(QUESTION not in out and out.count(b"\n") == 10000, "10000 lines at once")
    first = ".".join(["-a%d" % i for i in range(99)] + ["a99"] +
                     ["-b%d" % i for i in range(99)] + ["b99"])
    check(out.startswith(first.encode() + b"\n") and out.endswith(b"\na0.b0\n"),
          "low branches first: %r ... %r" % (out[:40], out[-40:]))
    out = asked(s, ":allsat %s + c;\n" % PRODUCT, "y\n")
    check(out.count(b"\n") == 10101, "yes: %d lines" % out.count(b"\n"))
    check(asked(s, ":allsat %s + c;\n" % PRODUCT, "\n") == b"", "no")
    out = command(s, ":allsat %s + c 10000;\n" % PRODUCT)
    check(QUESTION not in out and out.count(b"\n") == 10001, "at most 10000: no question")
    check(out.endswith(b"\n(more solutions exist)\n"), "the cut is said: %r" % out[-40:])

    before = len(s.output())
    s.send(":allsat %s;\n" % PARITY)
    s.wait_output(QUESTION, since=before)
    s.send("y\n")
    s.wait_output(b"\n-p0.-p1", since=before + len(QUESTION))
    s.interrupt()
    s.expect_exactly("interrupted\r\n>>")
    out = command(s, ":allsat a0.b0;\n")
    listed = s.output()[before:]
    check(out == b"a0.b0\n", "after the interrupt: %r" % out)
    check(listed.count(b"\n") < 2 ** 24 and
          all(line.count(b"p") == 24 for line in listed[len(QUESTION):-len(out)].splitlines()),
          "the listing ends after a whole line: %r" % listed[-120:])
    s.end_of_input()
    check(s.wait_exit() == 0, "exit status")


run(test)
