#!/usr/bin/env python3
"""What :save writes, :load reads: for every way an expression nests, a
function whose body nests as deep as typing accepts is saved, loaded into a
fresh session and saved again, byte for byte the same file."""
import os
import shutil
import subprocess
import sys
import tempfile

# name: (the text before the innermost operand, repeated; the innermost
# operand; the text after it, repeated)
KINDS = {
    "exist": ("exist y ", "x", ""),
    "forall": ("forall y ", "x", ""),
    "exist list": ("exist (y, x) ", "x", ""),
    "not exist": ("not exist y ", "x", ""),
    "forall not": ("forall x not ", "y", ""),
    "not": ("not ", "x", ""),
    "minus": ("-", "x", ""),
    "parentheses": ("(", "x", ")"),
    "and right": ("x and (", "y", ")"),
    "or left": ("(", "x", " or y)"),
    "implies": ("x => ", "y", ""),
    "equivalence": ("x = ", "y", ""),
    "xor infix": ("x xor (", "y", ")"),
    "else": ("if x then y else ", "x", ""),
    "then": ("if x then ", "y", " else x"),
    "condition": ("if ", "x", " then y else x"),
    "let body": ("let v := x in ", "v", ""),
    "let value": ("let v := ", "x", " in v"),
    "xor list": ("xor(y, ", "x", ")"),
    "nor list": ("nor(", "x", ", y)"),
    "at most one": ("#(x, ", "y", ")"),
    "call": ("ite(x, y, ", "x", ")"),
}


def run(program, text, cwd):
    out = subprocess.run([program], input=text.encode(), capture_output=True, timeout=300,
                         cwd=cwd)
    return out.stdout.decode(errors="replace")


def definition(kind, depth, name="f"):
    before, inner, after = KINDS[kind]
    return "%s(x, y) := %s%s%s;\n" % (name, before * depth, inner, after * depth)


def deepest(program, kind, cwd):
    """The deepest nesting of the kind that typing accepts: a run tries a
    spread of depths at once, each a function of its own, and the next run
    looks between the deepest accepted and the shallowest refused."""
    low, high = 1, 12001  # typed at low, refused at high: the stack holds 10000
    while high - low > 1:
        step = max(1, (high - low) // 64)
        depths = list(range(low + step, high, step))
        text = "".join(definition(kind, d, "f%d" % d) for d in depths)
        out = run(program, text, cwd)
        accepted = [d for d in depths if "--new function: f%d," % d in out]
        refused = [d for d in depths if d not in accepted]
        if accepted:
            low = max(accepted)
        high = min([d for d in refused if d > low] + [high])
    return low


def main():
    program = sys.argv[1]
    folder = tempfile.mkdtemp(prefix="boolcalc-deep-definitions-")
    failed = []
    try:
        for kind in KINDS:
            depth = deepest(program, kind, folder)
            saved = run(program, definition(kind, depth) + ':save "first.bcs";\n', folder)
            again = run(program, ':load "first.bcs";\n:save "again.bcs";\n', folder)
            with open(os.path.join(folder, "first.bcs"), "rb") as f:
                first = f.read()
            with open(os.path.join(folder, "again.bcs"), "rb") as f:
                second = f.read()
            ok = ("saved \"first.bcs\"" in saved and again.startswith("loaded") and
                  first == second)
            print("%-12s depth %5d: %s" % (kind, depth, "reads back" if ok else "FAILS"))
            if not ok:
                failed.append("%s at depth %d: %s" % (kind, depth, again[:200]))
            for name in ("first.bcs", "again.bcs"):
                os.remove(os.path.join(folder, name))
    finally:
        shutil.rmtree(folder)
    if failed:
        sys.exit("\n".join(failed))


if __name__ == "__main__":
    main()
