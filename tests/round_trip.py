#!/usr/bin/env python3
"""Printed forms read back: for random functions, the disjunctive, conjunctive
and Reed-Muller forms the calculator prints, fed back to it, denote the
function they were printed from; so does the sum of the solutions :allsat
lists, which are products in the variables' order, no two of them true at
once. A second pass does the same after :order has moved the variables."""
import random
import subprocess
import sys

NAMES = ["a", "b", "c", "d", "e"]
MOVED = ["d", "b", "e", "a", "c"]  # the order after ":order d b e;"


def expression(rng, depth):
    if depth == 0 or rng.random() < 0.2:
        return rng.choice(NAMES + ["0", "1"])
    kind = rng.randrange(7)
    if kind == 0:
        return "not " + expression(rng, depth - 1)
    if kind <= 4:
        op = ["and", "or", "=>", "=", "xor"][kind - 1]
        return "(%s %s %s)" % (expression(rng, depth - 1), op, expression(rng, depth - 1))
    if kind == 5:
        return "if %s then %s else (%s)" % tuple(expression(rng, depth - 1) for _ in range(3))
    ops = ", ".join(expression(rng, depth - 1) for _ in range(rng.randrange(1, 4)))
    return "%s(%s)" % (rng.choice(["xor", "#", "nor"]), ops)


def run(program, text):
    out = subprocess.run([program], input=text.encode(), capture_output=True, timeout=120)
    if out.returncode != 0:
        sys.exit("status %d on:\n%s\n%s" % (out.returncode, text, out.stderr.decode()))
    return out.stdout.decode().splitlines()


END = '"allsat_end" is undefined'


def allsat_checks(program, declare, exprs, order_names):
    """Lists the solutions of each expression; returns the commands that read
    them back: their sum equals the expression, and at most one is true."""
    lines = run(program, declare + "".join(":allsat %s;\nprint allsat_end\n" % e
                                           for e in exprs))[len(NAMES):]
    checks = []
    for e in exprs:
        if END not in lines:
            sys.exit("the solutions of %s end early: %r" % (e, lines))
        end = lines.index(END)
        cubes, lines = lines[:end], lines[end + 1:]
        if not cubes:
            sys.exit("no line listed for %s" % e)
        for cube in cubes:
            order = [order_names.index(lit.lstrip("-")) for lit in cube.split(".")
                     if lit not in ("0", "1")]
            if order != sorted(set(order)):
                sys.exit("solutions of %s out of order: %r" % (e, cubes))
        checks.append("compare(%s, %s);\n" % (e, " + ".join(cubes)))
        checks.append("#(%s);\n" % ", ".join(cubes))
    return checks


def check_forms(program, exprs, reordered):
    """The number of forms read back; exits at the first that does not."""
    declare = "".join(n + ";\n" for n in NAMES)
    if reordered:
        declare += ":order d b e;\n"  # prints nothing
    lines = run(program, declare + "".join(
        "dnf %s;\ncnf %s;\nreed %s;\n" % (e, e, e) for e in exprs))[len(NAMES):]
    if len(lines) != 3 * len(exprs):
        sys.exit("expected %d printed forms, got %d" % (3 * len(exprs), len(lines)))
    checks = []
    for k, e in enumerate(exprs):
        for form in lines[3 * k: 3 * k + 3]:
            checks.append("compare(%s, %s);\n" % (e, form))
    checks += allsat_checks(program, declare, exprs, MOVED if reordered else NAMES)
    answers = run(program, declare + "".join(checks))[len(NAMES):]
    bad = [(c, a) for c, a in zip(checks, answers) if a != "1"]
    if len(answers) != len(checks) or bad:
        sys.exit("forms that do not read back%s:\n" % (" after :order" if reordered else "")
                 + "".join("%s-> %s\n" % b for b in bad[:10]))
    return len(checks)


def main():
    program = sys.argv[1]
    rng = random.Random(2026)
    exprs = [expression(rng, 4) for _ in range(300)]
    count = check_forms(program, exprs, False) + check_forms(program, exprs, True)
    print("%d printed forms and solution lists read back to their functions" % count)


if __name__ == "__main__":
    main()
