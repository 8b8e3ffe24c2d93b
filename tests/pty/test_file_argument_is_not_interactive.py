"""A command file given as argument is never interactive, even on a terminal;
"-" after it reads the terminal interactively, in the same session."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from harness import check, run


def test(start):
    with tempfile.NamedTemporaryFile("w", suffix=".cmd", delete=False) as f:
        f.write("a;\n$;\nhelp\nb;\n")
    try:
        s = start(args=(f.name,))
        check(s.wait_exit() == 0, "exit status")
        # No banner, prompt or console message: only the located error line.
        want = ("%s:2: unknown character '$' (36)\r\n" % f.name).encode()
        check(s.child.before == want, "terminal output: %r" % s.child.before)
        check(s.output() == b"a\nb\n", "results: %r" % s.output())

        with open(f.name, "w") as g:
            g.write("v := a or b;\n")
        t = start(args=(f.name, "-"))
        t.expect_exactly("version 2.0e\r\nType \"help\" for informations\r\n>>")
        t.send("v and c;\n")
        t.expect_exactly(">>")
        t.end_of_input()
        check(t.wait_exit() == 0, "exit status")
        want = b"v := a + b\na.c + b.c\n"
        check(t.output() == want, "results: %r" % t.output())
    finally:
        os.unlink(f.name)


run(test)
