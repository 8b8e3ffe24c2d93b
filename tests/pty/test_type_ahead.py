"""What is typed while a command runs waits for it and is read after it,
Ctrl-D included: the session then ends once the typed commands have run, and
gives the terminal back in line mode."""
import os
import shutil
import sys
import tempfile
import termios

import pexpect

sys.path.insert(0, os.path.dirname(__file__))
from harness import check, queens, run


def test(start):
    folder = tempfile.mkdtemp(prefix="boolcalc-type-ahead-")
    try:
        with open(os.path.join(folder, "long.cmd"), "w") as f:
            f.write("help\nsize %s;\n" % queens(9))
        s = start(cwd=folder)
        s.expect(">>")
        s.send('exec "long.cmd"\n')
        # The help text is on the console when the file's long command starts.
        s.expect("for the commands that begin with \":\"\r\n")
        s.send("x := a or\nb;\n")
        s.child.sendeof()
        s.child.expect(pexpect.EOF)
        mode = termios.tcgetattr(s.child.child_fd)[3]
        check(mode & termios.ICANON, "the terminal left in character mode")
        check(s.wait_exit() == 0, "exit status")
        out = s.output()
        check(out.startswith(b"reading \"long.cmd\"\n") and
              out.endswith(b" bdd nodes)\nx := a + b\n"), "output: %r" % out[-200:])
    finally:
        shutil.rmtree(folder)


run(test)
