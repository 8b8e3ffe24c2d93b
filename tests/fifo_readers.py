#!/usr/bin/env python3
"""Every reader refuses a FIFO at once, without waiting for a writer to open
it: :circuit, :cnf, exec and :load. The timeout only guards against a hang."""
import os
import shutil
import subprocess
import sys
import tempfile


def main():
    program = sys.argv[1]
    folder = tempfile.mkdtemp(prefix="boolcalc-fifo-")
    try:
        os.mkfifo(os.path.join(folder, "pipe"))
        commands = ':circuit "pipe";\n:cnf f "pipe";\nexec "pipe";\n:load "pipe";\nlist;\n'
        out = subprocess.run([program], input=commands.encode(), capture_output=True,
                             timeout=100, cwd=folder)
        want = (b'can\'t open "pipe": not a regular file\n' * 4 +
                b"arguments are:\nvariables are:\nfunctions are:\n")
        if out.stdout != want or out.returncode != 0:
            sys.exit("status %d, output %r" % (out.returncode, out.stdout))
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
