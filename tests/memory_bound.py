#!/usr/bin/env python3
"""The memory limit bounds the process, not only the diagrams: a command line
of 12.5 MB, whose expression tree alone took over 300 MB, ends with the limit
message with the resident peak within the limit and a generous margin for the
program and the sanitizers; a count whose memo outgrows what the limit leaves
ends with the limit message too (its resident peak is left unchecked: under
the sanitizers the package's own build before it takes more than the margin).
No bound on time."""
import subprocess
import sys

LIMIT = "16M"
# 16 MiB of limit, 4 MiB of slack past it for the program's own structures,
# and room for the program, its libraries and the sanitizers' shadow memory.
RESIDENT_BOUND_KB = 160 * 1024


def long_line():
    names = ["a%d" % k for k in range(64)]
    terms, size, k = [], 0, 0
    while size < 12_500_000:
        term = "%s.%s" % (names[k % 64], names[(k * 7 + 3) % 64])
        terms.append(term)
        size += len(term) + 3
        k += 1
    return ("noecho\n" + "".join("%s;\n" % n for n in names) + "f := " + " + ".join(terms) +
            ";\nlist;\n")


def many_counts():
    """Pairs of arguments declared far apart: a diagram of 2^18 nodes that the
    limit lets the store build, and a count whose memo it does not."""
    n = 17
    names = ["a%d" % k for k in range(n)] + ["b%d" % k for k in range(n)]
    text = "noecho\n" + "".join("%s;\n" % x for x in names)
    text += "f := %s;\n" % " + ".join("a%d.b%d" % (k, k) for k in range(n))
    return text + ":satcount f;\n"


def run(program, text):
    """The run's output and its resident peak in kB, measured in a process of
    its own, since the peak of children is the greatest of them all."""
    measure = ("import resource, subprocess, sys\n"
               "out = subprocess.run(sys.argv[1:], stdin=sys.stdin, capture_output=True)\n"
               "sys.stdout.buffer.write(out.stdout)\n"
               "sys.stderr.write('%d %d' % (out.returncode,\n"
               "                 resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss))\n")
    out = subprocess.run([sys.executable, "-c", measure, program, "--max-memory", LIMIT],
                         input=text.encode(), capture_output=True, timeout=600)
    status, peak = (int(w) for w in out.stderr.split()[-2:])
    return out.stdout.decode(), status, peak


def main():
    program = sys.argv[1]
    failed = []
    for name, text, bounded in (("a 12.5 MB command line", long_line(), True),
                                ("a count past the limit", many_counts(), False)):
        said, status, peak = run(program, text)
        if "memory limit reached (%s)" % LIMIT not in said or status != 0:
            failed.append("%s: status %d, said %r" % (name, status, said[:300]))
        if bounded and peak > RESIDENT_BOUND_KB:
            failed.append("%s: resident peak %d kB past %d kB" % (name, peak, RESIDENT_BOUND_KB))
        print("%s under --max-memory %s: resident peak %d kB" % (name, LIMIT, peak))
    if failed:
        sys.exit("\n".join(failed))


if __name__ == "__main__":
    main()
