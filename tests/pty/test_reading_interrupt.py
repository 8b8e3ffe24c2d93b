"""Ctrl-C ends every reading loop: a netlist and a CNF file being read, and the
recovery that skips a bad command file up to the next ";". Each file here is
sparse, of NUL bytes only, so that reading it through would take long; the
prompt comes back with nothing defined."""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from harness import check, run

SPARSE_BYTES = 1 << 30


def sparse(path):
    with open(path, "wb") as f:
        f.truncate(SPARSE_BYTES)


def test(start):
    folder = tempfile.mkdtemp(prefix="boolcalc-reading-interrupt-")
    try:
        for name in ("big.bench", "big.cnf", "big.cmd"):
            sparse(os.path.join(folder, name))
        for name, command in (("circuit.cmd", ':circuit "big.bench";'),
                              ("cnf.cmd", ':cnf f "big.cnf";')):
            with open(os.path.join(folder, name), "w") as f:
                f.write("help\n%s\nnever_read;\n" % command)
        s = start(cwd=folder)
        s.expect(">>")
        for name in ("circuit.cmd", "cnf.cmd"):
            s.send('exec "%s"\n' % name)
            s.expect("for the commands that begin with \":\"\r\n")
            s.interrupt()
            s.expect_exactly("interrupted\r\n>>")
        s.send('exec "big.cmd"\n')
        s.expect("lexical error : unknown char")
        s.interrupt()
        s.expect("interrupted\r\n>>")
        s.send("list\n")
        s.expect(">>")
        out = s.wait_output("functions are:\n")
        check(out == b'reading "circuit.cmd"\nreading "cnf.cmd"\nreading "big.cmd"\n'
              b"arguments are:\nvariables are:\nfunctions are:\n",
              "after the interrupts: %r" % out[:300])
        s.end_of_input()
        check(s.wait_exit() == 0, "exit status")
    finally:
        shutil.rmtree(folder)


run(test)
