#!/usr/bin/env python3
"""Checks the extension commands whose output is not fixed bytes.

    analysis_output.py BOOLCALC

:dot output rendered by Graphviz's dot has one node per diagram node plus the
leaf, both on standard output and written to a file; :time on puts a time line
on standard error after each command until :time off; :stats gives every figure
of the store, in bounds, and the memory limit in force.
"""
import os
import re
import subprocess
import sys
import tempfile


def run(program, commands, args=()):
    return subprocess.run([program, *args], input=commands.encode(), capture_output=True,
                          timeout=100)


def diagram_nodes(dot_text):
    """The diagram's nodes (n0 the leaf, n1, ...) that Graphviz laid out."""
    plain = subprocess.run(["dot", "-Tplain"], input=dot_text, capture_output=True, check=True)
    return [line for line in plain.stdout.decode().splitlines()
            if re.match(r"node n\d+ ", line)]


STATS = re.compile(
    r"(?P<live>\d+)\n"
    r"peak live nodes: (?P<peak_live>\d+)\n"
    r"node slots: (?P<slots>\d+)\n"
    r"bytes per node: (?P<bytes>\d+)\n"
    r"unique-table buckets: (?P<buckets>\d+)\n"
    r"computed-table entries: (?P<entries>\d+)\n"
    r"computed-table hit rate: \d+\.\d% \((?P<hits>\d+) of (?P<lookups>\d+) lookups\)\n"
    r"collections: (?P<collections>\d+) \(\d+\.\d{3} s\)\n"
    r"reorderings: (?P<reorderings>\d+) \(\d+\.\d{3} s\)\n"
    r"automatic reordering: (?:(?P<auto_on>on)|off)\n"
    r"store arrays allocated: (?P<store>\d+) kB\n"
    r"package memory held: (?P<held>\d+) kB \(peak (?P<held_peak>\d+) kB\)\n"
    r"program memory outside the package: (?P<outside>\d+) kB\n"
    r"package memory limit: (?:(?P<limit>\d+) kB|none)\n"
    r"process peak resident memory: (?P<peak>\d+) kB\n")


def parse_stats(text):
    """The figures of one :stats report, from after its "live nodes: "; None if malformed."""
    m = STATS.fullmatch(text)
    if not m:
        return None
    return {k: (v == "on" if k == "auto_on" else int(v)) if v else None
            for k, v in m.groupdict().items()}


def main():
    program = sys.argv[1]
    failures = []

    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "f.dot")
        for exp in ["a . -b", "(a <> b <> c) + d . -e", "1", "0", "#(a, b, c, d, e)"]:
            out = run(program, 'noecho\n:dot %s;\n:dot %s "%s";\nsize %s;\n'
                      % (exp, exp, path, exp)).stdout
            text, after = out.rsplit(b"}\n", 1)
            text += b"}\n"
            wrote, size_line = after.split(b"\n", 1)
            size = int(re.match(rb"\((\d+) bdd nodes\)", size_line).group(1))
            said = b'wrote "%s": %d node%s' % (path.encode(), size, b"" if size == 1 else b"s")
            if wrote != said:
                failures.append("%s: the file written is confirmed as %r" % (exp, wrote))
            nodes = diagram_nodes(text)
            if len(nodes) != size + 1:
                failures.append("%s: %d nodes rendered, size %d" % (exp, len(nodes), size))
            with open(path, "rb") as f:
                if f.read() != text:
                    failures.append("%s: the file differs from standard output" % exp)

    proc = run(program, "a;\n:time on;\nb;\na . b;\n:time off;\nc;\n")
    times = proc.stderr.decode().splitlines()
    if len(times) != 2 or not all(re.fullmatch(r"time: \d+\.\d{3} s", t) for t in times):
        failures.append("time lines: %r" % times)

    # Figures before and after a function of 8 variables is kept: the live
    # nodes grow, and every figure stays within its bounds.
    proc = run(program, "noecho;\n:stats;\nx := #(a, b, c, d, e, f, g, h) <> a.b + c.d;\n"
               ":stats;\n")
    reports = [parse_stats(part)
               for part in re.split(r"(?m)^live nodes: ", proc.stdout.decode())[1:]]
    if len(reports) != 2 or None in reports:
        failures.append(":stats: %r" % proc.stdout.decode())
    else:
        before, after = reports
        if not before["live"] < after["live"] <= after["slots"]:
            failures.append("live nodes: %r, then %r" % (before, after))
        if not (before["live"] <= before["peak_live"] <= after["peak_live"]
                and after["live"] <= after["peak_live"] <= after["slots"]):
            failures.append("peak live nodes: %r, then %r" % (before, after))
        if not (after["hits"] <= after["lookups"] and after["lookups"] > 0
                and after["bytes"] > 0 and after["buckets"] > 0 and after["entries"] > 0):
            failures.append(":stats figures: %r" % after)
        # Without --max-memory the limit is the system's, and in force.
        if not (after["store"] <= after["held"] <= after["held_peak"] <= after["limit"]):
            failures.append(":stats memory figures: %r" % after)

    # Reorderings are counted, whoever asks for them, and --reorder starts with
    # the automatic ones on.
    proc = run(program, "noecho;\nx := a.b + c.d;\n:reorder;\n:order b a;\n:stats;\n",
               ["--reorder"])
    report = parse_stats(re.split(r"(?m)^live nodes: ", proc.stdout.decode(), maxsplit=1)[-1])
    if report is None or report["reorderings"] != 2 or not report["auto_on"]:
        failures.append(":stats after reorderings: %r" % proc.stdout.decode())

    # An explicit limit is the one shown, and the package holds no more.
    proc = run(program, "noecho;\nx := #(a, b, c, d, e, f, g, h) <> a.b + c.d;\n:stats;\n",
               ["--max-memory", "300K"])
    report = parse_stats(re.split(r"(?m)^live nodes: ", proc.stdout.decode(), maxsplit=1)[-1])
    if report is None or report["limit"] != 300 or not report["held_peak"] <= 300:
        failures.append(":stats under --max-memory 300K: %r" % proc.stdout.decode())

    for f in failures:
        print(f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
