"""Ctrl-C during a :load ends it like any command: the prompt comes back and
nothing of the file is defined."""
import os
import shutil
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(__file__))
from harness import check, run


def residue_session(n, m):
    """A session file of one variable, "the count of true arguments is a
    multiple of m", over n arguments: a node for each level and residue, some
    n * m nodes, long to load."""
    lines = [b"boolcalc-session 1", b"arguments " + b" ".join(b"x%d" % i for i in range(n)),
             b"order " + b" ".join(b"x%d" % i for i in range(n))]
    nodes = []
    below = {0: b"T"}  # residue -> reference, at the level under the current one
    below.update({r: b"F" for r in range(1, m)})
    for level in range(n - 1, -1, -1):
        here = {}
        for r in range(min(level, m - 1) + 1):
            nodes.append(b"%d %s %s" % (level, below[r], below[(r + 1) % m]))
            here[r] = b"%d" % len(nodes)
        below = here
    lines += [b"nodes %d" % len(nodes)] + nodes + [b"variable count " + below[0]]
    body = b"\n".join(lines) + b"\n"
    return body + b"crc %08x\n" % (zlib.crc32(body) & 0xffffffff)


def test(start):
    folder = tempfile.mkdtemp(prefix="boolcalc-load-interrupt-")
    try:
        with open(os.path.join(folder, "big.bcs"), "wb") as f:
            f.write(residue_session(3000, 400))
        with open(os.path.join(folder, "load.cmd"), "w") as f:
            f.write('help\n:load "big.bcs";\nnever_read;\n')
        s = start(cwd=folder)
        s.expect(">>")
        s.send('exec "load.cmd"\n')
        s.expect("for the commands that begin with \":\"\r\n")
        s.interrupt()
        s.expect_exactly("interrupted\r\n>>")
        s.send("list\n")
        s.expect(">>")
        out = s.wait_output("functions are:\n")
        check(out == b'reading "load.cmd"\narguments are:\nvariables are:\nfunctions are:\n',
              "after the interrupt: %r" % out[:300])
        s.end_of_input()
        check(s.wait_exit() == 0, "exit status")
    finally:
        shutil.rmtree(folder)


run(test)
